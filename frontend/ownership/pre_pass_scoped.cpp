// The pre-pass of the constructs that declare names for a part of themselves:
// if let, while, the C-style for, for-in, closures, match arms and `or`
// fallbacks. Each body runs in a scope of its own.
#include <string>

#include "frontend/ast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

void OwnershipChecker::pre_if_let(const AstIfStmt* stmt) {
    with_scope([&] {
        declare_var(stmt->binding, "", &stmt->binding, stmt->line, stmt->column);
        pre_block(stmt->then_block.get());
    });
}

void OwnershipChecker::pre_while(const AstWhileStmt* stmt) {
    const int32_t first = next_point;
    pre_expr(stmt->subject.get());
    pre_expr(stmt->cond.get());
    with_scope([&] {
        if (stmt->is_while_let && !stmt->binding.empty()) {
            declare_var(stmt->binding, "", &stmt->binding, stmt->line, stmt->column);
        }
        pre_block(stmt->body.get());
    });
    loop_ranges.emplace_back(first, take_point());
}

void OwnershipChecker::pre_for(const AstForStmt* stmt) {
    with_scope([&] {
        pre_stmt(stmt->init.get());
        const int32_t first = next_point;
        pre_expr(stmt->cond.get());
        pre_block(stmt->body.get());
        pre_stmt(stmt->step.get());
        loop_ranges.emplace_back(first, take_point());
    });
}

void OwnershipChecker::pre_for_in(const AstForInStmt* stmt) {
    pre_expr(stmt->iterable.get());
    const int32_t first = next_point;
    with_scope([&] {
        if (stmt->is_tuple) {
            for (const std::string& name : stmt->tuple_names) {
                declare_var(name, "", &name, stmt->line, stmt->column);
            }
        } else {
            // A loop that does not consume its collection lends each element.
            bind_as_borrow = stmt->elem_holds_resource && !stmt->consumes_iterable;
            declare_var(stmt->var_name, "", &stmt->var_name, stmt->line, stmt->column);
            bind_as_borrow = false;
        }
        pre_block(stmt->body.get());
    });
    loop_ranges.emplace_back(first, take_point());
}

void OwnershipChecker::pre_match(const AstMatchExpr* match) {
    pre_expr(match->subject.get());
    for (const MatchArm& arm : match->arms) {
        with_scope([&] {
            // Bindings into a value the match only borrows are borrows.
            bind_as_borrow = match->subject_holds_drop && !match->subject_by_value;
            if (!arm.subject_name.empty()) declare_var(arm.subject_name, "", &arm.subject_name, arm.line, arm.column);
            for (const auto& pattern : arm.patterns) {
                if (const auto* opt = dynamic_cast<const AstOptionPattern*>(pattern.get())) {
                    if (!opt->binding.empty()) declare_var(opt->binding, "", &opt->binding, opt->line, opt->column);
                } else if (const auto* en = dynamic_cast<const AstEnumPattern*>(pattern.get())) {
                    for (const std::string& b : en->tuple_bindings) declare_var(b, "", &b, en->line, en->column);
                    for (const auto& fb : en->field_bindings) {
                        declare_var(fb.second, "", &fb.second, en->line, en->column);
                    }
                }
            }
            bind_as_borrow = false;
            pre_expr(arm.condition.get());
            pre_expr(arm.value.get());
            pre_block(arm.body.get());
        });
    }
}

void OwnershipChecker::pre_closure(const AstClosureExpr* closure) {
    for (const Capture& capture : closure->captures) {
        const int32_t v = lookup_var(capture.name);
        if (v >= 0) node_vars[&capture] = v;
    }
    node_points[closure] = take_point();
    ++deferred_depth;
    with_scope([&] {
        for (const Binding& p : closure->params) declare_var(p.name, p.type_text, &p, p.line, p.column);
        pre_expr(closure->body_expr.get());
        pre_block(closure->body_block.get());
    });
    --deferred_depth;
}

void OwnershipChecker::pre_or(const AstOrExpr* expr) {
    pre_expr(expr->value.get());
    // The fallback has a scope of its own; it declares nothing.
    with_scope([&] {
        pre_stmt(expr->fallback_stmt.get());
        pre_block(expr->fallback_block.get());
    });
    pre_expr(expr->fallback_expr.get());
}

}  // namespace kest::frontend
