// Constant folding of function and method bodies.
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::fold_constants(AstModule*) {}

}  // namespace kest::frontend
