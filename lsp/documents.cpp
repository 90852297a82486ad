// The store of open documents: didOpen, didChange, didClose and the
// publishDiagnostics notification.
#include <string>
#include <string_view>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

namespace {

// The JSON string value that starts at the first double quote after
// `key_at`, decoded; false when no quote follows.
bool read_text_value(const std::string& params, size_t key_end, std::string& text) {
    size_t open = params.find('"', key_end);
    if (open == std::string::npos) return false;
    size_t i = open + 1;
    while (i < params.size()) {
        if (params[i] == '\\') {
            i += 2;
            continue;
        }
        if (params[i] == '"') break;
        ++i;
    }
    size_t end = i < params.size() ? i : params.size();
    // Every JSON escape is decoded: clients escape freely (Neovim writes each
    // "/" as "\/"), and the text must be the document as the user typed it.
    text = json_unescape(std::string_view(params).substr(open + 1, end - (open + 1)));
    return true;
}

constexpr std::string_view kTextKey = "\"text\"";

}  // namespace

void LspServer::handle_did_open(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    size_t key = params.find(kTextKey);
    if (key == std::string::npos) return;
    std::string text;
    if (!read_text_value(params, key + kTextKey.size(), text)) return;
    documents[uri] = std::move(text);
    analyze_document(uri);
}

void LspServer::handle_did_change(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    // Full-text synchronisation: the first change carries the whole text.
    size_t changes = params.find("\"contentChanges\"");
    if (changes == std::string::npos) return;
    size_t key = params.find(kTextKey, changes);
    if (key == std::string::npos) return;
    std::string text;
    if (!read_text_value(params, key + kTextKey.size(), text)) return;
    documents[uri] = std::move(text);
    analyze_document(uri);
}

void LspServer::handle_did_close(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    documents.erase(uri);
    modules.erase(uri);
    publish_diagnostics(uri, {});
}

void LspServer::publish_diagnostics(const std::string& uri, const std::vector<LspDiagnostic>& diagnostics) {
    std::string body =
        "{\"jsonrpc\": \"2.0\", \"method\": \"textDocument/publishDiagnostics\", \"params\": {\"uri\": \"";
    body += uri;
    body += "\", \"diagnostics\": [";
    bool first = true;
    for (const LspDiagnostic& d : diagnostics) {
        if (!first) body += ',';
        first = false;
        body += "{\"range\": {\"start\": {\"line\": ";
        body += std::to_string(d.start_line);
        body += ", \"character\": ";
        body += std::to_string(d.start_character);
        body += "}, \"end\": {\"line\": ";
        body += std::to_string(d.end_line);
        body += ", \"character\": ";
        body += std::to_string(d.end_character);
        body += "}}, \"severity\": ";
        body += std::to_string(d.severity);
        body += ", \"source\": \"kest\", \"message\": ";
        body += json_quote(d.message);
        body += '}';
    }
    body += "]}}";
    send(body);
}

}  // namespace kest::lsp
