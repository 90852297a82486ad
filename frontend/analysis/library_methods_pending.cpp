// Stand-ins for the time-type methods and the order test of heap elements until
// their own files define them: a time method gets the unknown Type, and every
// element counts as ordered, so neither gives a message of its own.
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

Type SemanticAnalyzer::check_time_type_method_call(AstMethodCallExpr* call, const std::string& type_name,
                                                   const std::vector<Type>& arg_types) {
    (void)call;
    (void)type_name;
    (void)arg_types;
    return Type();
}

bool SemanticAnalyzer::type_has_order(const std::string& type_text, int depth) {
    (void)type_text;
    (void)depth;
    return true;
}

}  // namespace kest::frontend
