// Parsing a source text in tests: the tree as text and the diagnostics as text.
#pragma once

#include <memory>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/token.h"

namespace kest::testing {

struct ParseResult {
    std::unique_ptr<frontend::AstModule> module;
    frontend::DiagnosticEngine engine;
    // "line:column message" per diagnostic, joined with "\n"; warnings get a "warning: " prefix.
    std::string diagnostics() const;
};

// Tokens of a source text, from the lexer without source rewriting.
frontend::TokenList lex_for_test(const std::string& source);

// Lexes (without source rewriting) and parses the whole text.
std::unique_ptr<ParseResult> parse_source(const std::string& source);

// The body of the module's `main` (the synthesized one for loose statements),
// printed; "no main" when there is none.
std::string print_main_body(const frontend::AstModule& module);

// The statements of a source gathered into `main`, each printed, joined with "\n".
std::string print_statements(const frontend::AstModule& module);

// One table row: a source, the printed statements of its `main` and the
// diagnostics (both as above).
struct StatementCase {
    const char* source;
    const char* statements;
    const char* diagnostics;
};

// Checks one row; the message names the source.
void expect_statements(const StatementCase& row);

}  // namespace kest::testing
