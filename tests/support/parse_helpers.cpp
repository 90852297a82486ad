/*
 * Turns a source text into a module plus diagnostics, and both into strings for parser tests. The
 * lexer's tokens go to a parser that reports into the engine of the same ParseResult, so tree and
 * errors travel together.
 */
#include "support/parse_helpers.h"

#include <gtest/gtest.h>

#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/tree_printer.h"

namespace kest::testing {

using namespace kest::frontend;

std::string ParseResult::diagnostics() const {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        if (!out.empty()) out += "\n";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " ";
        if (d.kind == DiagnosticKind::Warning) out += "warning: ";
        out += d.message;
    }
    return out;
}

TokenList lex_for_test(const std::string& source) {
    Lexer lexer(source, false);
    return lexer.tokenize();
}

std::unique_ptr<ParseResult> parse_source(const std::string& source) {
    auto result = std::make_unique<ParseResult>();
    // The parser gets a pointer to the engine, which already sits in its final place on the heap,
    // so returning the result does not move it.
    Parser parser(lex_for_test(source), &result->engine);
    result->module = parser.parse_module();
    return result;
}

// Prints the body as one tree, block included, and passes over a `main` that has a receiver.
std::string print_main_body(const AstModule& module) {
    for (const auto& decl : module.decls) {
        const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (func && func->name == "main" && func->receiver.empty()) return print_tree(func->body.get());
    }
    return "no main";
}

// Prints each statement of the first `main` with a body, without the enclosing block. An empty
// body gives an empty string, not "no main".
std::string print_statements(const AstModule& module) {
    for (const auto& decl : module.decls) {
        const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (!func || func->name != "main" || !func->body) continue;
        std::string out;
        for (const auto& stmt : func->body->stmts) {
            if (!out.empty()) out += "\n";
            out += print_tree(stmt.get());
        }
        return out;
    }
    return "no main";
}

void expect_statements(const StatementCase& row) {
    auto result = parse_source(row.source);
    EXPECT_EQ(print_statements(*result->module), row.statements) << "source: " << row.source;
    EXPECT_EQ(result->diagnostics(), row.diagnostics) << "source: " << row.source;
}

}  // namespace kest::testing
