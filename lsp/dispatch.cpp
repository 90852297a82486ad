// Picks the method, id and params out of a message and calls its handler.
#include <string>

#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/server.h"

namespace kest::lsp {

namespace {

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;

// The members of a message the dispatcher reads, found in one walk over its top level.
struct MessageFields {
    JsonValue method;
    JsonValue id;
    JsonValue params;
    bool is_response = false;  // a "result" or "error" member: an answer, not a request
    bool id_whole = false;     // a member follows the id, or the closing brace does
};

MessageFields read_fields(JsonValue message) {
    MessageFields fields;
    JsonMembers members(message);
    bool after_id = false;
    while (members.next()) {
        if (after_id) fields.id_whole = true;
        after_id = false;
        JsonValue* slot = nullptr;
        if (members.key_is("method")) {
            slot = &fields.method;
        } else if (members.key_is("id")) {
            slot = &fields.id;
            after_id = true;
        } else if (members.key_is("params")) {
            slot = &fields.params;
        } else if (members.key_is("result") || members.key_is("error")) {
            fields.is_response = true;
        }
        // A repeated key: the first one counts.
        if (slot && slot->missing()) *slot = members.value();
    }
    if (after_id && members.closed()) fields.id_whole = true;
    return fields;
}

// An id JSON-RPC allows: a number, a string or null.
bool usable_id(JsonValue id) { return id.is_number() || id.is_string() || id.is_null(); }

// The id for the answer, as written; a string id with raw control bytes or a stray
// escape is re-encoded, since the answer must be JSON.
RequestId answer_id(JsonValue id) {
    if (id.is_string() && !json_is_clean_string(id.raw())) return RequestId::as_written(json_quote(id.string()));
    return RequestId::as_written(id.raw());
}

}  // namespace

void LspServer::handle_message(std::string body) {
    const JsonValue message(body);
    if (!json_is_valid(body)) {
        // The id is still echoed when it was read whole before the text broke off (a
        // length that counted characters, not bytes): the client stops waiting.
        const MessageFields fields = read_fields(message);
        analyze_pending();
        const bool id_known = fields.id_whole && usable_id(fields.id) && json_is_valid(fields.id.raw());
        send_error(id_known ? answer_id(fields.id) : RequestId::null(), kParseError,
                   "parse error: the message is not JSON");
        return;
    }
    if (!message.is_object()) {
        analyze_pending();
        send_error(RequestId::null(), kInvalidRequest, "invalid request: the message is not a JSON object");
        return;
    }
    const MessageFields fields = read_fields(message);
    // Decoded before comparing: Neovim writes "textDocument\/didOpen".
    const std::string method = fields.method.string();
    // A document's text is not copied out of its message.
    if (method == "textDocument/didOpen" || method == "textDocument/didChange") {
        if (fields.params.is_object()) store_text(fields.params.raw(), method == "textDocument/didChange", &body);
        return;
    }
    const std::string params(fields.params.is_object() ? fields.params.raw() : std::string_view("{}"));
    if (method == "textDocument/didClose") {
        handle_did_close(params);
        return;
    }
    // Every other message is answered against the text as of its place in the
    // stream, analysed: a burst of changes before it is analysed now.
    analyze_pending();
    if (method == "initialized") {
        initialized = true;
        return;
    }
    if (method == "exit") {
        running = false;
        return;
    }
    // Without an id a message is a notification: it is never answered.
    if (fields.id.missing() || fields.is_response) return;
    if (!usable_id(fields.id)) {
        send_error(RequestId::null(), kInvalidRequest, "invalid request: an id is a number, a string or null");
        return;
    }
    const RequestId id = answer_id(fields.id);
    if (!fields.method.is_string()) {
        send_error(id, kInvalidRequest, "invalid request: the message has no method");
        return;
    }

    if (method == "initialize") {
        handle_initialize(id, params);
    } else if (method == "shutdown") {
        handle_shutdown(id);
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
    } else {
        // Every request gets an answer: a client that waits for one (Neovim's rename
        // first asks "textDocument/prepareRename") would otherwise wait for ever.
        send_error(id, kMethodNotFound, "method not found: " + method);
    }
}

}  // namespace kest::lsp
