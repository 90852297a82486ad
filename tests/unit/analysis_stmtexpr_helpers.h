// Running the front end on a source text as the document analysis does, for the
// statement and expression suites: the published list in order (errors, then
// warnings), and the engine itself for help texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"

namespace kest::testing {

struct AnalysisRun {
    std::unique_ptr<frontend::AstModule> module;
    frontend::DiagnosticEngine parse_engine;
    frontend::DiagnosticEngine engine;

    // As the server publishes them: syntax errors alone, or the analysis's
    // errors and then its warnings; each "error 3:5 message" (1-based).
    std::vector<std::string> published() const {
        std::vector<std::string> out;
        auto add = [&out](const frontend::DiagnosticEngine& from, frontend::DiagnosticKind kind, const char* word) {
            for (const auto& d : from.diagnostics)
                if (d.kind == kind)
                    out.push_back(std::string(word) + " " + std::to_string(d.line) + ":" + std::to_string(d.column) +
                                  " " + d.message);
        };
        add(parse_engine, frontend::DiagnosticKind::Error, "syntax");
        if (!parse_engine.has_errors()) {
            add(engine, frontend::DiagnosticKind::Error, "error");
            add(engine, frontend::DiagnosticKind::Warning, "warning");
        }
        return out;
    }

    // The help text of the first diagnostic whose message is `message`.
    std::string help_of(const std::string& message) const {
        for (const auto& d : engine.diagnostics)
            if (d.message == message) return d.help;
        return "<no such diagnostic>";
    }
};

inline std::unique_ptr<AnalysisRun> analyze_source(const std::string& source) {
    auto run = std::make_unique<AnalysisRun>();
    frontend::Lexer lexer(source, true);
    const frontend::TokenList tokens = lexer.tokenize();
    {
        frontend::Parser parser(tokens, &run->parse_engine);
        run->module = parser.parse_module();
    }
    if (run->module && !run->parse_engine.has_errors()) {
        frontend::SemanticAnalyzer analyzer(&run->engine);
        kest::frontend::analyze_module(analyzer, run->module.get());
    }
    return run;
}

// One table row: a program and exactly what it publishes.
struct PublishedCase {
    std::string source;
    std::vector<std::string> expected;
};

inline void expect_published(const PublishedCase& row) {
    const auto run = analyze_source(row.source);
    EXPECT_EQ(run->published(), row.expected) << "source:\n" << row.source;
}

}  // namespace kest::testing
