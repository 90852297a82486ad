// Checks of top-level declarations.
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::check_decl(AstDecl*) {}

}  // namespace kest::frontend
