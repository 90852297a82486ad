// The store of open documents: didOpen, didChange, didClose and the
// publishDiagnostics notification.
#include <string>
#include <string_view>

#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"
#include "lsp/workspace.h"

namespace kest::lsp {

namespace {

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
    const std::string uri = text_document_uri(params);
    JsonValue text = JsonValue(params)["textDocument"]["text"];
    if (change) {
        // Full-text synchronisation: each change carries the whole text, so the last one counts.
        text = JsonValue();
        for (JsonElements changes{JsonValue(params)["contentChanges"]}; changes.next();) {
            if (const JsonValue whole = changes.value()["text"]; whole.is_string()) text = whole;
        }
    }
    if (!text.is_string()) return;
    const std::string_view raw = text.string_raw();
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
    const std::string uri = text_document_uri(params);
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
