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

// The raw characters (escapes as written) of the JSON string value that starts at
// the first double quote after `key_end`; an unclosed string runs to the end.
// False when no quote follows.
bool find_text_value(std::string_view params, size_t key_end, std::string_view& raw) {
    size_t open = params.find('"', key_end);
    if (open == std::string_view::npos) return false;
    size_t close = json_closing_quote(params, open);
    size_t end = close == std::string_view::npos ? params.size() : close;
    raw = params.substr(open + 1, end - (open + 1));
    return true;
}

constexpr std::string_view kTextKey = "\"text\"";

// The end of the first "text" key at or after `from`: the word in quotes
// followed by optional blanks and a colon, so that a value such as
// "languageId":"text" is not taken for the key. npos when there is none.
size_t find_text_key(std::string_view params, size_t from) {
    for (size_t at = params.find(kTextKey, from); at != std::string_view::npos; at = params.find(kTextKey, at + 1)) {
        size_t i = at + kTextKey.size();
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t' || params[i] == '\n' || params[i] == '\r')) {
            ++i;
        }
        if (i < params.size() && params[i] == ':') return i + 1;
    }
    return std::string_view::npos;
}

// The document text as stored: decoded as JSON defines (a client may write any
// character as an escape, \u00e9 for é, and the analysis and the formatter must
// see the character), without a byte-order mark.
std::string decoded_text(std::string_view raw) {
    std::string text = json_unescape(raw);
    drop_byte_order_mark(text);
    return text;
}

}  // namespace

void LspServer::handle_did_open(const std::string& params) { store_text(params, false, nullptr); }

void LspServer::handle_did_change(const std::string& params) { store_text(params, true, nullptr); }

void LspServer::store_text(std::string_view params, bool change, std::string* message) {
    const std::string uri = json_get_string(params, "uri");
    size_t from = 0;
    if (change) {
        // Full-text synchronisation: the first change carries the whole text.
        from = params.find("\"contentChanges\"");
        if (from == std::string_view::npos) return;
    }
    size_t key = find_text_key(params, from);
    if (key == std::string_view::npos) return;
    std::string_view raw;
    if (!find_text_value(params, key, raw)) return;
    if (defer_analysis_ && message) {
        // Kept as it came, inside its message: a text a later change replaces is
        // never decoded.
        const size_t offset = static_cast<size_t>(raw.data() - message->data());
        undecoded_[uri] = UndecodedText{std::move(*message), offset, raw.size()};
    } else {
        undecoded_.erase(uri);
        documents[uri] = decoded_text(raw);
    }
    document_changed(uri);
}

void LspServer::decode_stored_text(const std::string& uri) {
    auto found = undecoded_.find(uri);
    if (found == undecoded_.end()) return;
    const UndecodedText& waiting = found->second;
    documents[uri] = decoded_text(std::string_view(waiting.message).substr(waiting.offset, waiting.length));
    undecoded_.erase(found);
}

void LspServer::handle_did_close(const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    // A text closed before it was analysed is never published.
    pending_uris_.erase(uri);
    undecoded_.erase(uri);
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
    // An empty list converts nothing: the document is not read.
    Utf16Columns columns(doc == documents.end() || diagnostics.empty() ? std::string_view()
                                                                         : std::string_view(doc->second));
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
