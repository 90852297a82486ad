// Stand-ins for expression cases whose owners have not landed yet: each types
// the sub-expressions (so that their names count as used and their own errors
// are reported) and gives the unknown Type, which every check accepts. Each
// goes away when its real definition arrives.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::check_mutable_global_use(const std::string&, int, int) {}

std::size_t SemanticAnalyzer::scope_level_of(const std::string& name) const {
    for (std::size_t i = scopes.size(); i > 0; --i)
        if (scopes[i - 1].count(name)) return i - 1;
    return scopes.size();
}

bool SemanticAnalyzer::is_task_capture(const std::string&) const { return false; }

}  // namespace kest::frontend
