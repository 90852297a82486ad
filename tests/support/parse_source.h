// Parses a source text as a whole file, for parser tests that compare the
// statements of the gathered `main` and the reported syntax errors as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/ast.h"
#include "frontend/diagnostics.h"
#include "frontend/lexer.h"
#include "frontend/parser.h"
#include "support/tree_printer.h"

namespace kest::testing {

struct ParsedSource {
    std::unique_ptr<frontend::AstModule> module;
    frontend::DiagnosticEngine engine;

    // The loose statements, gathered into the synthesized main: one printed tree per line.
    std::string statements() const {
        std::string out;
        for (const auto& decl : module->decls) {
            const auto* func = dynamic_cast<const frontend::AstFuncDecl*>(decl.get());
            if (!func || !func->is_implicit_main || !func->body) continue;
            for (const auto& stmt : func->body->stmts) {
                if (!out.empty()) out += '\n';
                out += print_tree(stmt.get());
            }
        }
        return out;
    }

    // Every diagnostic as "line:column message", one per line.
    std::string errors() const {
        std::string out;
        for (const auto& d : engine.diagnostics) {
            if (!out.empty()) out += '\n';
            out += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
        }
        return out;
    }
};

inline std::unique_ptr<ParsedSource> parse_source(const std::string& text) {
    auto parsed = std::make_unique<ParsedSource>();
    frontend::TokenList tokens = frontend::Lexer(text, false).tokenize();
    frontend::Parser parser(tokens, &parsed->engine);
    parsed->module = parser.parse_module();
    return parsed;
}

}  // namespace kest::testing
