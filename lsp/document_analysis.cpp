// Analysis of one stored document and the diagnostics notification it publishes.
#include "lsp/document_analysis.h"

#include <utility>

#include "frontend/diagnostics.h"
#include "frontend/lexer.h"
#include "frontend/parser.h"
#include "frontend/semantic_analyzer.h"
#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

using frontend::Diagnostic;
using frontend::DiagnosticEngine;
using frontend::DiagnosticKind;

namespace {

// Every range covers 11 characters from the diagnostic's column, whatever its length.
LspDiagnostic to_lsp(const Diagnostic& d, int32_t severity) {
    LspDiagnostic out;
    out.start_line = d.line - 1;
    out.start_character = d.column - 1;
    out.end_line = out.start_line;
    out.end_character = d.column + 10;
    out.severity = severity;
    out.message = d.message;
    return out;
}

void append_kind(std::vector<LspDiagnostic>& out, const DiagnosticEngine& engine, DiagnosticKind kind,
                 int32_t severity) {
    for (const Diagnostic& d : engine.diagnostics) {
        if (d.kind == kind) out.push_back(to_lsp(d, severity));
    }
}

}  // namespace

DocumentAnalysis analyze_text(const std::string& text) {
    DocumentAnalysis result;

    frontend::Lexer lexer(text, true);
    frontend::TokenList tokens = lexer.tokenize();

    DiagnosticEngine parse_engine;
    std::unique_ptr<frontend::AstModule> module;
    {
        frontend::Parser parser(tokens, &parse_engine);
        module = parser.parse_module();
    }
    // Warnings of the parse (an unknown attribute) are not published.
    append_kind(result.diagnostics, parse_engine, DiagnosticKind::Error, 1);
    if (!module || parse_engine.has_errors()) return result;

    DiagnosticEngine analysis_engine;
    {
        frontend::SemanticAnalyzer analyzer(&analysis_engine);
        analyzer.analyze(module.get());
    }
    append_kind(result.diagnostics, analysis_engine, DiagnosticKind::Error, 1);
    append_kind(result.diagnostics, analysis_engine, DiagnosticKind::Warning, 2);
    result.module = std::move(module);
    return result;
}

std::string publish_diagnostics_body(const std::string& uri, const std::vector<LspDiagnostic>& diagnostics) {
    std::string body =
        "{\"jsonrpc\": \"2.0\", \"method\": \"textDocument/publishDiagnostics\", \"params\": {\"uri\": \"";
    body += uri;
    body += "\", \"diagnostics\": [";
    bool first = true;
    for (const LspDiagnostic& d : diagnostics) {
        if (!first) body += ',';
        first = false;
        body += "{\"range\": {\"start\": {\"line\": ";
        body += std::to_string(d.start_line);
        body += ", \"character\": ";
        body += std::to_string(d.start_character);
        body += "}, \"end\": {\"line\": ";
        body += std::to_string(d.end_line);
        body += ", \"character\": ";
        body += std::to_string(d.end_character);
        body += "}}, \"severity\": ";
        body += std::to_string(d.severity);
        body += ", \"source\": \"";
        body += d.source;
        body += "\", \"message\": ";
        body += json_quote(d.message);
        body += '}';
    }
    body += "]}}";
    return body;
}

void LspServer::analyze_document(const std::string& uri) {
    auto found = documents.find(uri);
    if (found == documents.end()) return;
    const std::string text = found->second;

    DocumentAnalysis analysis = analyze_text(text);
    if (analysis.module) modules[uri] = std::move(analysis.module);
    send(publish_diagnostics_body(uri, analysis.diagnostics));
}

}  // namespace kest::lsp
