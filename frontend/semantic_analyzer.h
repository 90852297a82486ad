// Semantic analysis of one parsed module.
#pragma once

namespace kest::frontend {

class DiagnosticEngine;
struct AstModule;

// Checks one module and reports into an engine it does not own; the engine must
// outlive the analyzer. The checks themselves are not written yet, so for now
// analysis reports nothing and leaves the module as it is.
class SemanticAnalyzer {
public:
    explicit SemanticAnalyzer(DiagnosticEngine* diagnostics);
    ~SemanticAnalyzer();

    SemanticAnalyzer(const SemanticAnalyzer&) = delete;
    SemanticAnalyzer& operator=(const SemanticAnalyzer&) = delete;

    // The module stays owned by the caller and valid after the analyzer is gone.
    void analyze(AstModule* module);

private:
    DiagnosticEngine* diagnostics_;
};

}  // namespace kest::frontend
