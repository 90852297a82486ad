// Reading fields out of raw JSON text by search, and building reply text.
// The server never builds a JSON tree: messages are searched as text and replies
// are joined from literal pieces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kest::lsp {

// The raw characters of the string value of the first member named `key`
// (escape sequences left as written). "" when the key is missing or its value
// is not a string (null, a number, an object).
std::string json_get_string(std::string_view text, std::string_view key);

// The integer value of the first member named `key`; -1 when the key is
// missing, the value does not start a number, or it does not fit 32 bits.
int json_get_int(std::string_view text, std::string_view key);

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
std::string spaced_head(int id);
std::string compact_head(int id);

// The raw text of the value of member `key` at the top level of the object
// `object` (nested objects are not searched); "" when there is none.
std::string json_member(std::string_view object, std::string_view key);

// The text of the params object of a message: from the first "{" after the
// first "params" key to its matching "}", "{}" when there is none.
std::string params_text(std::string_view body);
// The same without a copy: a view into `body` (or of a literal "{}").
std::string_view params_view(std::string_view body);

// Position of the quote that closes the string opened at `open` (a backslash
// escapes the next byte), or npos when it is never closed.
size_t json_closing_quote(std::string_view text, size_t open);

}  // namespace kest::lsp
