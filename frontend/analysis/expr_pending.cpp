// Stand-ins for expression cases whose owners have not landed yet: each types
// the sub-expressions (so that their names count as used and their own errors
// are reported) and gives the unknown Type, which every check accepts. Each
// goes away when its real definition arrives.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

Type SemanticAnalyzer::visit_method_call(AstMethodCallExpr* call) {
    visit_expr(call->receiver.get());
    for (auto& arg : call->args) visit_expr(arg.get());
    return Type{};
}

// The arms' subject names (with the subject's Type, which the generated tests
// and bindings read) and pattern binding names are declared.
Type SemanticAnalyzer::visit_match(AstMatchExpr* match) {
    if (value_match == match) value_match = nullptr;
    const Type subject = visit_expr(match->subject.get());
    auto bind = [this](const std::string& name, const Type& type) {
        if (name.empty() || name == "_") return;
        Symbol symbol;
        symbol.name = name;
        symbol.type = type;
        symbol.is_mutable = true;
        declare(name, symbol);
    };
    for (MatchArm& arm : match->arms) {
        push_scope();
        bind(arm.subject_name, subject);
        for (const auto& pattern : arm.patterns) {
            if (auto* option = dynamic_cast<const AstOptionPattern*>(pattern.get())) bind(option->binding, Type{});
            if (auto* variant = dynamic_cast<const AstEnumPattern*>(pattern.get())) {
                for (const std::string& name : variant->tuple_bindings) bind(name, Type{});
                for (const auto& field : variant->field_bindings) bind(field.second, Type{});
            }
        }
        visit_expr(arm.condition.get());
        visit_expr(arm.value.get());
        visit_stmt(arm.body.get());
        pop_scope();
    }
    return Type{};
}

void SemanticAnalyzer::check_mutable_global_use(const std::string&, int, int) {}

std::size_t SemanticAnalyzer::scope_level_of(const std::string& name) const {
    for (std::size_t i = scopes.size(); i > 0; --i)
        if (scopes[i - 1].count(name)) return i - 1;
    return scopes.size();
}

bool SemanticAnalyzer::is_task_capture(const std::string&) const { return false; }

}  // namespace kest::frontend
