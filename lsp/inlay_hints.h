// Type hints after the name of a `let` binding whose initialiser starts with a literal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/text/source_map.h"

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

// Where the line's first `let` in code (not in a comment or string) that the binding
// pattern matches binds its name; `lets` are the byte columns of the line's code `let`
// words, in order.
bool match_code_let_binding(std::string_view line, const std::vector<int32_t>& lets, LetBinding& binding);

// The JSON array of hints for a whole text. `analysed` is the tree of this very text
// after analysis, or null when the text does not parse; `positions` maps its positions
// back to the text. With a tree, a hint shows the type the analysis gave the binding
// (none where it found no type); without one, the type the literal suggests.
std::string compute_inlay_hints(const std::string& text, const frontend::AstModule* analysed = nullptr,
                                const frontend::SourceMap* positions = nullptr);

}  // namespace kest::lsp
