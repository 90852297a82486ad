// The stages after a parse without errors, in their order: the semantic analysis,
// then, when it reported no error, the ownership checker with what the analysis
// learned. The document analysis of the server, the tests and the benchmarks all
// run them through here, so that no stage starts a later one itself.
#pragma once

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/syntax/ast.h"

namespace kest::frontend {

// Analyses `module` with `analyzer` (whose engine receives every report) and checks
// ownership when the analysis found no error. The caller keeps the analyzer for
// what it learned (types, uses); the module must outlive it.
void analyze_module(SemanticAnalyzer& analyzer, AstModule* module);

}  // namespace kest::frontend
