#include "frontend/semantic_analyzer.h"

namespace kest::frontend {

SemanticAnalyzer::SemanticAnalyzer(DiagnosticEngine* diagnostics) : diagnostics_(diagnostics) {}

SemanticAnalyzer::~SemanticAnalyzer() = default;

void SemanticAnalyzer::analyze(AstModule* module) {
    (void)module;
    (void)diagnostics_;
}

}  // namespace kest::frontend
