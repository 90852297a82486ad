// Whether a type holds a destructor value or a resource.
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

bool SemanticAnalyzer::holds_drop_value(const std::string&, int) { return false; }

}  // namespace kest::frontend
