// Analysis of one stored document: the whole front end over its text, and the
// notification that publishes what it found.
#include <optional>
#include <utility>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "lsp/server.h"

namespace kest::lsp {

using frontend::Diagnostic;
using frontend::DiagnosticEngine;
using frontend::DiagnosticKind;

namespace {

// Positions are reported at the text the user wrote, not at the rewritten one.
void append_kind(std::vector<LspDiagnostic>& out, const DiagnosticEngine& engine, DiagnosticKind kind,
                 int severity, const frontend::SourceMap& positions) {
    for (const Diagnostic& d : engine.diagnostics) {
        if (d.kind != kind) continue;
        frontend::SourceMap::Position at = positions.to_written(d.line, d.column);
        out.push_back(make_lsp_diagnostic(at.line, at.column, severity, d.message));
    }
}

}  // namespace

// Publishes either the syntax errors, or the errors and then the warnings of
// the analysis. Only a parse without errors replaces the stored tree, so the
// request handlers keep answering from the last good one while the user types.
void LspServer::analyze_document(const std::string& uri) {
    decode_stored_text(uri);
    auto found = documents.find(uri);
    if (found == documents.end()) return;
    const std::string& text = found->second;

    // Everything this analysis leaves behind (the parser and its tokens, the
    // analyzer, the replaced tree) is destroyed only once the client has its
    // diagnostics: freeing a large tree takes a few milliseconds.
    frontend::Lexer lexer(text, true);

    DiagnosticEngine parse_engine;
    frontend::Parser parser(lexer.tokenize(), &parse_engine);
    std::unique_ptr<frontend::AstModule> module = parser.parse_module();

    text_parsed[uri] = module && !parse_engine.has_errors();
    std::vector<LspDiagnostic> published;
    // Warnings of the parse (an unknown attribute) are not published.
    append_kind(published, parse_engine, DiagnosticKind::Error, 1, lexer.source_map);
    DiagnosticEngine analysis_engine;
    std::optional<frontend::SemanticAnalyzer> analyzer;
    frontend::SourceMap replaced_positions;
    if (module && !parse_engine.has_errors()) {
        analyzer.emplace(&analysis_engine);
        frontend::analyze_module(*analyzer, module.get());
        append_kind(published, analysis_engine, DiagnosticKind::Error, 1, lexer.source_map);
        append_kind(published, analysis_engine, DiagnosticKind::Warning, 2, lexer.source_map);
        modules[uri].swap(module);
        replaced_positions = std::exchange(module_positions[uri], std::move(lexer.source_map));
        stale_modules.erase(uri);
    } else {
        stale_modules.insert(uri);
    }
    KnownErrors& known = known_errors_[uri];
    known.text_hash = std::hash<std::string>{}(text);
    known.messages.clear();
    for (const LspDiagnostic& d : published)
        if (d.severity == 1) known.messages.push_back(d.message);
    publish_diagnostics(uri, published);
}

}  // namespace kest::lsp
