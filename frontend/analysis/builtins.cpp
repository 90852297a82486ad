// The builtin functions and values every program may use without declaring them.
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::register_builtins() {}

}  // namespace kest::frontend
