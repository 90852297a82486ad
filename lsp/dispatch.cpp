// Picks the method, id and params out of a message and calls its handler.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_message(std::string body) {
    // Decoded before comparing: Neovim writes "textDocument\/didOpen".
    const std::string method = json_unescape(json_get_string(body, "method"));
    // A document's text is not copied out of its message.
    if (method == "textDocument/didOpen" || method == "textDocument/didChange") {
        store_text(params_view(body), method == "textDocument/didChange", &body);
        return;
    }
    const std::string params = params_text(body);
    if (method == "textDocument/didClose") {
        handle_did_close(params);
        return;
    }
    const int id = json_get_int(body, "id");
    // Every other message is answered against the text as of its place in the
    // stream, analysed: a burst of changes before it is analysed now.
    analyze_pending();

    if (method == "initialize") {
        handle_initialize(id, params);
    } else if (method == "initialized") {
        initialized = true;
    } else if (method == "shutdown") {
        handle_shutdown(id);
    } else if (method == "exit") {
        running = false;
    } else if (method == "textDocument/hover") {
        handle_hover(id, params);
    } else if (method == "textDocument/completion") {
        handle_completion(id, params);
    } else if (method == "textDocument/definition") {
        handle_definition(id, params);
    } else if (method == "textDocument/references") {
        handle_references(id, params);
    } else if (method == "textDocument/formatting") {
        handle_formatting(id, params);
    } else if (method == "textDocument/rename") {
        handle_rename(id, params);
    } else if (method == "textDocument/codeAction") {
        handle_code_action(id, params);
    } else if (method == "textDocument/inlayHint") {
        handle_inlay_hint(id, params);
    } else if (method == "textDocument/semanticTokens/full") {
        handle_semantic_tokens(id, params);
    } else if (method == "textDocument/foldingRange") {
        handle_folding_range(id, params);
    } else if (!method.empty() && !json_member(body, "id").empty()) {
        // Every request gets an answer: a client that waits for one (Neovim's rename
        // first asks "textDocument/prepareRename") would otherwise wait for ever.
        // Notifications stay unanswered.
        send_error(id, -32601, "method not found: " + method);
    }
}

}  // namespace kest::lsp
