// Type hints after the name of a `let` binding whose initialiser starts with a literal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kest::lsp {

// The leftmost binding of a line: "let" as a whole word, an optional "mut",
// the name, "=", then the initialiser up to the end of the line or its first
// carriage return.
struct LetBinding {
    size_t name_begin = 0;
    size_t name_end = 0;
    std::string_view init;
};
bool match_let_binding(std::string_view line, LetBinding& binding);

// "string", "bool", "f64" or "i32" for an initialiser that starts with such a
// literal; "" otherwise.
std::string literal_type(std::string_view init);

// The JSON array of hints for a whole text.
std::string compute_inlay_hints(const std::string& text);

}  // namespace kest::lsp
