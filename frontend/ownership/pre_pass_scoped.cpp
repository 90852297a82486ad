// The pre-pass of the constructs that declare names for a part of themselves:
// if let, while, the C-style for, for-in, closures, match arms and `or`
// fallbacks. Each body runs in a scope of its own.
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/ownership/node_cast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// The match subject as the user wrote it, for the messages about the value an
// arm's pattern takes apart: names, fields, tuple elements, literals, tuples
// and calls of those; "" for anything else or anything deeper.
bool subject_text(const AstExpr* e, int depth, std::string& out) {
    // Four levels below the subject are still written out: in a.b.c.d.e the name a is reached at
    // depth 4, while one more field puts it at 5 and the whole text fails. The length is tested on
    // entry, so the last piece added may take the text past 80 characters.
    if (!e || depth > 4 || out.size() > 80) return false;
    auto list = [&](const AstExprList& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out += ", ";
            if (!subject_text(items[i].get(), depth + 1, out)) return false;
        }
        return true;
    };
    switch (e->kind) {
        case AstNodeKind::IdentifierExpr: out += static_cast<const AstIdentifierExpr*>(e)->name; return true;
        case AstNodeKind::SelfExpr: out += "self"; return true;
        case AstNodeKind::LiteralExpr: {
            const auto* l = static_cast<const AstLiteralExpr*>(e);
            // One string or character literal makes the whole subject fail, so f("x") gives no
            // text. `out` then still holds "f(", which the caller has to throw away.
            if (l->is_string || l->is_char) return false;
            out += l->text;
            return true;
        }
        case AstNodeKind::MemberAccessExpr: {
            const auto* m = static_cast<const AstMemberAccessExpr*>(e);
            if (!subject_text(m->object.get(), depth + 1, out)) return false;
            out += "." + m->member;
            return true;
        }
        case AstNodeKind::TupleIndexExpr: {
            const auto* t = static_cast<const AstTupleIndexExpr*>(e);
            if (!subject_text(t->object.get(), depth + 1, out)) return false;
            out += "." + std::to_string(t->index);
            return true;
        }
        case AstNodeKind::TupleExpr:
            out += "(";
            if (!list(static_cast<const AstTupleExpr*>(e)->elements)) return false;
            out += ")";
            return true;
        case AstNodeKind::CallExpr: {
            const auto* c = static_cast<const AstCallExpr*>(e);
            out += c->callee + "(";
            if (!list(c->args)) return false;
            out += ")";
            return true;
        }
        case AstNodeKind::MethodCallExpr: {
            const auto* c = static_cast<const AstMethodCallExpr*>(e);
            if (!subject_text(c->receiver.get(), depth + 1, out)) return false;
            out += "." + c->method + "(";
            if (!list(c->args)) return false;
            out += ")";
            return true;
        }
        default: return false;
    }
}

}  // namespace

void OwnershipChecker::pre_if_let(const AstIfStmt* stmt) {
    with_scope([&] {
        // The flag is on just for the declaration of the binding. It is cleared before the block
        // is walked, so that variables declared inside are not declared under it as well.
        bind_as_borrow = names_lent_drop_value(stmt->subject.get());
        declare_var(stmt->binding, "", &stmt->binding, stmt->line, stmt->column);
        bind_as_borrow = false;
        pre_block(stmt->then_block.get());
    });
}

void OwnershipChecker::pre_while(const AstWhileStmt* stmt) {
    // Read before the subject and the condition are walked, because both are evaluated again on
    // each turn and so belong to the loop's range.
    const int32_t first = next_point;
    // The number of blocks open outside the loop, so it has to be taken before the body is
    // entered.
    pre_loop_depths.push_back(static_cast<int32_t>(pre_blocks.size()));
    pre_expr(stmt->subject.get());
    pre_expr(stmt->cond.get());
    with_scope([&] {
        if (stmt->is_while_let && !stmt->binding.empty()) {
            bind_as_borrow = names_lent_drop_value(stmt->subject.get());
            declare_var(stmt->binding, "", &stmt->binding, stmt->line, stmt->column);
            bind_as_borrow = false;
        }
        pre_block(stmt->body.get());
    });
    pre_loop_depths.pop_back();
    loop_ranges.emplace_back(first, take_point());
}

void OwnershipChecker::pre_for(const AstForStmt* stmt) {
    // One scope holds the whole loop: a variable from the init statement is visible to the
    // condition, the body and the step, and ends with the loop.
    with_scope([&] {
        pre_stmt(stmt->init.get());
        // Taken after the init statement, which runs once and so stays out of the repeated range.
        const int32_t first = next_point;
        pre_loop_depths.push_back(static_cast<int32_t>(pre_blocks.size()));
        pre_expr(stmt->cond.get());
        pre_block(stmt->body.get());
        pre_loop_depths.pop_back();
        // Walked after the body, in the order it runs, and before the range is closed, so that the
        // step still counts as part of the loop.
        pre_stmt(stmt->step.get());
        loop_ranges.emplace_back(first, take_point());
    });
}

void OwnershipChecker::pre_for_in(const AstForInStmt* stmt) {
    // The collection is evaluated once, so it is walked before the range starts. It is also
    // outside the scope: in `for x in x` the second x is the outer variable.
    pre_expr(stmt->iterable.get());
    const int32_t first = next_point;
    pre_loop_depths.push_back(static_cast<int32_t>(pre_blocks.size()));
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
    pre_loop_depths.pop_back();
    loop_ranges.emplace_back(first, take_point());
}

void OwnershipChecker::pre_match(const AstMatchExpr* match) {
    pre_expr(match->subject.get());
    for (const MatchArm& arm : match->arms) {
        // A scope for each arm keeps the bindings of one arm from being found in the next.
        with_scope([&] {
            // Bindings into a value the match only borrows are borrows.
            bind_as_borrow = match->subject_holds_drop &&
                             (!match->subject_by_value || names_lent_drop_value(match->subject.get()));
            if (!arm.subject_name.empty()) {
                const int32_t v = declare_var(arm.subject_name, "", &arm.subject_name, arm.line, arm.column);
                // The name the parser made up for the subject is never shown.
                if (arm.subject_name.compare(0, 6, "__pat_") == 0) {
                    // Starts empty for each arm, since subject_text appends. The subject p.pos.0
                    // is shown as "p.pos.0"; if subject_text gives up, whatever it had written is
                    // dropped for the fixed words.
                    std::string shown;
                    vars[v].name = subject_text(match->subject.get(), 0, shown) ? shown : "the matched value";
                }
            }
            for (const auto& pattern : arm.patterns) {
                // Option and enum patterns are the two kinds that declare names here; any other
                // pattern passes through without a binding.
                if (const auto* opt = as_option_pattern(pattern.get())) {
                    if (!opt->binding.empty()) declare_var(opt->binding, "", &opt->binding, opt->line, opt->column);
                } else if (const auto* en = as_enum_pattern(pattern.get())) {
                    for (const std::string& b : en->tuple_bindings) declare_var(b, "", &b, en->line, en->column);
                    for (const auto& fb : en->field_bindings) {
                        declare_var(fb.second, "", &fb.second, en->line, en->column);
                    }
                }
            }
            // Cleared after the last binding of the arm. The condition, value and body come next
            // because they may use those bindings, but their own declarations must not inherit the
            // flag.
            bind_as_borrow = false;
            pre_expr(arm.condition.get());
            pre_expr(arm.value.get());
            pre_block(arm.body.get());
        });
    }
}

void OwnershipChecker::pre_closure(const AstClosureExpr* closure) {
    // Captures are looked up before the closure's scope opens, so that a captured name means the
    // outer variable even if a parameter has the same name. A name that is not found gets no
    // entry.
    for (const Capture& capture : closure->captures) {
        const int32_t v = lookup_var(capture.name);
        if (v >= 0) node_vars.set(&capture, v);
    }
    node_points.set(closure, take_point());
    // walk_name compares a variable's deferred_depth with this counter to tell outer variables
    // from those of the closure itself, so it is raised before the parameters are declared.
    ++deferred_depth;
    // No block count is negative, so -1 hides the depth of a loop around the closure while the
    // body is walked: the body does not run as part of that loop.
    pre_loop_depths.push_back(-1);
    with_scope([&] {
        for (const Binding& p : closure->params) declare_var(p.name, p.type_text, &p, p.line, p.column);
        pre_expr(closure->body_expr.get());
        pre_block(closure->body_block.get());
    });
    pre_loop_depths.pop_back();
    --deferred_depth;
}

void OwnershipChecker::pre_or(const AstOrExpr* expr) {
    // The value is walked first because the fallback runs only after it has been evaluated.
    pre_expr(expr->value.get());
    // The fallback has a scope of its own; it declares nothing.
    with_scope([&] {
        pre_stmt(expr->fallback_stmt.get());
        pre_block(expr->fallback_block.get());
    });
    pre_expr(expr->fallback_expr.get());
}

}  // namespace kest::frontend
