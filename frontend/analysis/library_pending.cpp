// Stand-ins for the spawned-task, builtin-constructor, time-type and heap forms
// of a call until their own files define them: the arguments are typed, so
// errors inside them are still reported, and the call gets the unknown Type,
// which every later check accepts silently.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

Type type_arguments_only(SemanticAnalyzer& analyzer, AstCallExpr* call) {
    for (AstExprPtr& arg : call->args) analyzer.visit_expr(arg.get());
    return Type();
}

}  // namespace

Type SemanticAnalyzer::visit_spawn(AstCallExpr* call) { return type_arguments_only(*this, call); }
Type SemanticAnalyzer::visit_mutex_new(AstCallExpr* call) { return type_arguments_only(*this, call); }
Type SemanticAnalyzer::visit_arc_new(AstCallExpr* call) { return type_arguments_only(*this, call); }
Type SemanticAnalyzer::visit_channel_new(AstCallExpr* call) { return type_arguments_only(*this, call); }
Type SemanticAnalyzer::visit_box_new(AstCallExpr* call) { return type_arguments_only(*this, call); }

Type SemanticAnalyzer::visit_collection_new(AstCallExpr* call, const std::string& name) {
    (void)name;
    return type_arguments_only(*this, call);
}

Type SemanticAnalyzer::check_time_type_function_call(AstCallExpr* call) { return type_arguments_only(*this, call); }
Type SemanticAnalyzer::check_binary_heap_function_call(AstCallExpr* call) { return type_arguments_only(*this, call); }

// Only the thread rules read what it records.
void SemanticAnalyzer::note_name_use(const std::string& name) { (void)name; }

}  // namespace kest::frontend
