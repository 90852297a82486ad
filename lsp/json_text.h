// Small readers of a message's fields (over JsonValue) and the pieces reply text
// is built from. The server never builds a JSON tree: fields are read where they
// stand and replies are joined from literal pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::lsp {

// The raw characters (escape sequences left as written) of the string value of
// member `key` of the object `text`. "" when there is no such member or its value
// is not a string (null, a number, an object).
std::string json_get_string(std::string_view text, std::string_view key);

// The integer value of member `key` of the object `text`; -1 when there is no
// such member, its value is not a number, or it does not fit 32 bits.
int json_get_int(std::string_view text, std::string_view key);

// The document a request or notification is about: params.textDocument.uri as
// written (escapes not decoded; re-encoded when it is not clean JSON), "" when there
// is none.
std::string text_document_uri(std::string_view params);

// A request's id exactly as the client wrote it: a number with all its digits, a
// string with its quotes and escapes, or null; empty for a notification, which
// gets no reply.
class RequestId {
public:
    RequestId() = default;
    // Plain numbers, for the server's own callers.
    RequestId(int32_t number) : text_(std::to_string(number)) {}
    static RequestId as_written(std::string_view raw) {
        RequestId id;
        id.text_ = std::string(raw);
        return id;
    }
    // The id of an answer to a message whose id could not be read.
    static RequestId null() { return as_written("null"); }
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

// The text as a JSON string literal, quotes included.
std::string json_quote(std::string_view text);

// JSON escape sequences decoded as JSON defines: \uXXXX becomes the character's
// UTF-8 bytes, a surrogate pair one four-byte character, a lone surrogate U+FFFD;
// \" \\ \/ \b \f \n \r \t their characters. Every string read from the client is
// decoded so before use; malformed escapes stay as written.
std::string json_unescape(std::string_view text);

// A one-line range in the compact style.
std::string range_json(int line, int character, int length);

// The lines of a text, cut at line feeds; a carriage return before the line
// feed stays on its line; no empty last line for a text ending in a line feed.
std::vector<std::string> split_lines(std::string_view text);
// Line `index` of split_lines(text), found without splitting the text; false when
// there is no such line.
bool line_at(std::string_view text, size_t index, std::string_view& line);

// Reply heads, id included: `{"jsonrpc": "2.0", "id": 7` and `{"jsonrpc":"2.0","id":7`.
std::string spaced_head(const RequestId& id);
std::string compact_head(const RequestId& id);

// The raw text of the value of member `key` of the object `object` (nested
// objects are not searched); "" when there is none.
std::string json_member(std::string_view object, std::string_view key);

// The text of the params object of a message, "{}" when the message has no
// params member or its value is not an object.
std::string params_text(std::string_view body);
// The same without a copy: a view into `body` (or of a literal "{}").
std::string_view params_view(std::string_view body);

// Position of the quote that closes the string opened at `open` (a backslash
// escapes the next byte), or npos when it is never closed.
size_t json_closing_quote(std::string_view text, size_t open);

}  // namespace kest::lsp
