// The store of open documents: didOpen, didChange, didClose and the
// publishDiagnostics notification.
#include <string>
#include <string_view>

#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"
#include "lsp/workspace.h"

namespace kest::lsp {

namespace {

// The JSON string value that starts at the first double quote after
// `key_end`, decoded; false when no quote follows.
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
    // Decoded as JSON defines: a client may write any character as an escape
    // (\u00e9 for é), and the analysis and the formatter must see the character.
    text = json_unescape(std::string_view(params).substr(open + 1, end - (open + 1)));
    return true;
}

constexpr std::string_view kTextKey = "\"text\"";

// The end of the first "text" key at or after `from`: the word in quotes
// followed by optional blanks and a colon, so that a value such as
// "languageId":"text" is not taken for the key. npos when there is none.
size_t find_text_key(const std::string& params, size_t from) {
    for (size_t at = params.find(kTextKey, from); at != std::string::npos; at = params.find(kTextKey, at + 1)) {
        size_t i = at + kTextKey.size();
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t' || params[i] == '\n' || params[i] == '\r')) {
            ++i;
        }
        if (i < params.size() && params[i] == ':') return i + 1;
    }
    return std::string::npos;
}

}  // namespace

void LspServer::handle_did_open(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    size_t key = find_text_key(params, 0);
    if (key == std::string::npos) return;
    std::string text;
    if (!read_text_value(params, key, text)) return;
    drop_byte_order_mark(text);
    documents[uri] = std::move(text);
    document_changed(uri);
}

void LspServer::handle_did_change(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    // Full-text synchronisation: the first change carries the whole text.
    size_t changes = params.find("\"contentChanges\"");
    if (changes == std::string::npos) return;
    size_t key = find_text_key(params, changes);
    if (key == std::string::npos) return;
    std::string text;
    if (!read_text_value(params, key, text)) return;
    drop_byte_order_mark(text);
    documents[uri] = std::move(text);
    document_changed(uri);
}

void LspServer::handle_did_close(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    // A text closed before it was analysed is never published.
    pending_uris_.erase(uri);
    documents.erase(uri);
    modules.erase(uri);
    module_positions.erase(uri);
    text_parsed.erase(uri);
    stale_modules.erase(uri);
    publish_diagnostics(uri, {});
}

void LspServer::publish_diagnostics(const std::string& uri, const std::vector<LspDiagnostic>& diagnostics) {
    std::string body =
        "{\"jsonrpc\": \"2.0\", \"method\": \"textDocument/publishDiagnostics\", \"params\": {\"uri\": \"";
    body += uri;
    body += "\", \"diagnostics\": [";
    // The records count bytes; the client counts UTF-16 units of the same line.
    // Each range keeps its width from the converted start.
    auto doc = documents.find(uri);
    Utf16Columns columns(doc == documents.end() ? std::string_view() : std::string_view(doc->second));
    bool first = true;
    for (LspDiagnostic d : diagnostics) {
        const int32_t start = columns.to_utf16(d.start_line, d.start_character);
        d.end_character = start + (d.end_character - d.start_character);
        d.start_character = start;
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
