// Closure expressions: parameter and result types from the closure's own
// annotations, else from the function type its context expects, else from
// its body.
#include <string>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

// Types a closure and returns a function type built from its parameter text and its result text.
// The steps depend on their order: a scope is opened and its index recorded, the return type is
// settled, closure_params declares the parameters, and then the body is visited, since it may name
// them. The current return type and the value block depth are saved on the way in and put back at
// the end, so the enclosing function is checked on as before.
Type SemanticAnalyzer::visit_closure(AstClosureExpr* expr) {
    push_scope();
    closure_scopes.push_back(scopes.size() - 1);
    // `return` leaves the closure, not an enclosing block used as a value.
    const int saved_value_block_depth = value_block_depth;
    value_block_depth = 0;

    std::vector<std::string> expected_params;
    std::string expected_return;
    // The expected type counts only when it was set for this very node, so a closure nested deeper
    // does not take its parameters from it.
    if (expected_type_node == expr && expected_type.kind == TypeKind::Fn)
        split_fn_type(expected_type.name, expected_params, expected_return);

    const Type saved_return_type = current_return_type;
    const std::string& declared_text = !expr->return_type.empty() ? expr->return_type : expected_return;
    const Type declared = declared_text.empty() ? Type{} : resolve_type(declared_text);
    current_return_type = declared;

    const std::string param_text = closure_params(expr, expected_params);

    Type result;
    if (expr->body_block) {
        AstBlockStmt* body = expr->body_block.get();
        if (!declared_text.empty()) {
            if (declared.kind != TypeKind::Void) make_tail_return(body);
        } else if (ends_with_value(body) && !has_bare_return(body)) {
            make_tail_return(body);
        }
        // Void is the result unless the visit changes this entry. The tail rewrite above comes
        // first because the visit must see the rewritten body.
        closure_return_types.push_back(Type::of_kind(TypeKind::Void));
        visit_stmt(body);
        const Type returned = closure_return_types.back();
        closure_return_types.pop_back();
        result = declared_text.empty() ? returned : declared;
    } else {
        result = visit_expr(expr->body_expr.get());
    }

    closure_scopes.pop_back();
    pop_scope();
    current_return_type = saved_return_type;
    value_block_depth = saved_value_block_depth;
    return Type::make_fn(param_text, result.to_string());
}

// Declares the parameters in the closure's scope and gives the parameter text
// of its signature.
[[gnu::noinline]] std::string SemanticAnalyzer::closure_params(AstClosureExpr* expr,
                                                               const std::vector<std::string>& expected) {
    std::string text;
    for (size_t i = 0; i < expr->params.size(); ++i) {
        const Binding& param = expr->params[i];
        Type type;
        if (!param.type_text.empty()) {
            type = resolve_type(param.type_text);
        } else if (i < expected.size()) {
            type = resolve_type(expected[i]);
        }
        if (i > 0) text += ", ";
        // The text is taken before the type is moved into the symbol. With expected parameters
        // bool and String and the second one annotated char, it reads "bool, char".
        text += type.to_string();
        Symbol symbol;
        symbol.name = param.name;
        symbol.type = std::move(type);
        symbol.is_mutable = true;
        declare(param.name, std::move(symbol));
    }
    return text;
}

}  // namespace kest::frontend
