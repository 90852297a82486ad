// An analyzer kept alive after analysing a source text, so that tests can ask
// its queries (trait tables, resources, type resolution) about that program.
#pragma once

#include <memory>
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"

namespace kest::testing {

struct AnalyzedProgram {
    std::unique_ptr<frontend::AstModule> module;
    frontend::DiagnosticEngine parse_engine;
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::SemanticAnalyzer> analyzer;

    // Every analysis diagnostic as "error 3:5 message" / "warning 3:5 message".
    std::vector<std::string> diagnostics() const {
        std::vector<std::string> out;
        for (const auto& d : engine.diagnostics)
            out.push_back(std::string(d.kind == frontend::DiagnosticKind::Error ? "error " : "warning ") +
                          std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message);
        return out;
    }
};

// Parses (with source rewriting, as the server does) and analyses; the analyzer
// stays alive. A syntax error leaves it unanalysed and shows in parse_engine.
inline std::unique_ptr<AnalyzedProgram> analyze_program(const std::string& source) {
    auto p = std::make_unique<AnalyzedProgram>();
    frontend::Lexer lexer(source, true);
    const frontend::TokenList tokens = lexer.tokenize();
    {
        frontend::Parser parser(tokens, &p->parse_engine);
        p->module = parser.parse_module();
    }
    p->analyzer = std::make_unique<frontend::SemanticAnalyzer>(&p->engine);
    if (p->module && !p->parse_engine.has_errors()) kest::frontend::analyze_module(*p->analyzer, p->module.get());
    return p;
}

}  // namespace kest::testing
