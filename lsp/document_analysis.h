// The analysis of one document's text into the diagnostics the editor is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/ast.h"

namespace kest::lsp {

// One entry of a published list. Positions are 0-based and count bytes.
struct LspDiagnostic {
    int32_t start_line = 0;
    int32_t start_character = 0;
    int32_t end_line = 0;
    int32_t end_character = 0;
    int32_t severity = 1;  // 1 error, 2 warning
    std::string message;
    std::string source = "kest";
};

struct DocumentAnalysis {
    std::vector<LspDiagnostic> diagnostics;
    // Set only when the text parsed without a syntax error: the tree to keep.
    std::unique_ptr<frontend::AstModule> module;
};

// The whole front end over one text: rewriting, lexing, macro expansion and
// parsing, then, for a clean parse, semantic analysis. Publishes either the
// syntax errors, or the analysis errors followed by its warnings.
DocumentAnalysis analyze_text(const std::string& text);

// The body of the "textDocument/publishDiagnostics" notification; the URI is
// written exactly as received.
std::string publish_diagnostics_body(const std::string& uri, const std::vector<LspDiagnostic>& diagnostics);

}  // namespace kest::lsp
