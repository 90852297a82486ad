// How the formatting request reads a text, and the check of the formatter's output
// before it replaces a document.
#pragma once

#include <memory>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/lexer/token.h"

namespace kest::lsp {

// The tokens of `text` grouped as the analysis groups them, each string kept as written:
// the lexer without rewriting, every interpolated string put in the parentheses that the
// rewriting lexer puts around its expansion. There `greet "dear {name}"` is a call of
// `greet`, and so it must be here too, or formatting would split it into two statements.
frontend::TokenList lex_as_analysed(const std::string& text);

// A text read for formatting: refused (formatting leaves it alone: beginner syntax,
// macro definitions or calls, what the tree cannot hold), broken (it does not parse), or
// parsed, with its tree. Strings are kept as written, and grouped as the analysis groups
// them.
struct FormattingReading {
    enum Status { Refused, Broken, Parsed } status = Refused;
    std::unique_ptr<frontend::AstModule> module;
};

FormattingReading read_for_formatting(const std::string& text);

// The last guard before an edit is sent: `output`, read the same way as the input was,
// must be formatted too and give the input's tree but for the layout (positions, line
// numbers, the numbers of generated names, how bounds are split). A printer fault that
// would change the program then leaves the document as it is.
bool reads_as_same_program(const frontend::AstModule* input, const std::string& output);

}  // namespace kest::lsp
