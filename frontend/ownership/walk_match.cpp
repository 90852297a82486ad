// The expressions whose parts do not all run, or not where they stand: matches
// (one path per arm), if and `or` expressions, blocks and loops used as
// values, and closures, whose bodies are checked in isolation.
#include <algorithm>
#include <set>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/node_cast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

bool is_generated_subject(const std::string& name) { return name.size() >= 6 && name.compare(0, 6, "__pat_") == 0; }

}  // namespace

bool OwnershipChecker::arm_takes_ownership(const AstMatchExpr* match, std::size_t arm_index) {
    const MatchArm& arm = match->arms[arm_index];
    if (is_generated_subject(arm.subject_name)) {
        if (!arm.body) return false;
        const std::size_t n = std::min(arm.binding_count, arm.body->stmts.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto* let = as_var_decl(arm.body->stmts[i].get());
            if (!let || is_generated_subject(let->name) || let->name == "_") continue;
            const int32_t v = decl_var_of(let);
            if (v >= 0 && vars[v].moves) return true;
        }
        return false;
    }
    if (binding_takes_ownership(&arm.subject_name)) return true;
    for (const auto& pattern : arm.patterns) {
        if (const auto* opt = as_option_pattern(pattern.get())) {
            if (binding_takes_ownership(&opt->binding)) return true;
        } else if (const auto* en = as_enum_pattern(pattern.get())) {
            for (const std::string& b : en->tuple_bindings) {
                if (binding_takes_ownership(&b)) return true;
            }
            for (const auto& fb : en->field_bindings) {
                if (binding_takes_ownership(&fb.second)) return true;
            }
        }
    }
    return false;
}

// A destructuring arm whose moving bindings all read fields or tuple elements
// of the subject moves only those parts: after `(n, s) => ...`, the subject's
// other parts can still be read. Their paths go to `parts`; false when the arm
// moves nothing, or something that is not such a part (an Option's or a
// variant's payload), which moves the whole subject.
bool OwnershipChecker::arm_moves_parts(const AstMatchExpr* match, std::size_t arm_index,
                                       std::vector<std::string>& parts) {
    parts.clear();
    const MatchArm& arm = match->arms[arm_index];
    if (!is_generated_subject(arm.subject_name) || !arm.body) return false;
    const std::size_t n = std::min(arm.binding_count, arm.body->stmts.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto* let = as_var_decl(arm.body->stmts[i].get());
        if (!let || is_generated_subject(let->name) || let->name == "_") continue;
        const int32_t v = decl_var_of(let);
        if (v < 0 || !vars[v].moves) continue;
        std::vector<std::string> components;
        const AstExpr* e = let->init.get();
        while (e && (e->kind == AstNodeKind::TupleIndexExpr || e->kind == AstNodeKind::MemberAccessExpr)) {
            if (e->kind == AstNodeKind::TupleIndexExpr) {
                const auto* t = static_cast<const AstTupleIndexExpr*>(e);
                components.push_back(std::to_string(t->index));
                e = t->object.get();
            } else {
                const auto* m = static_cast<const AstMemberAccessExpr*>(e);
                components.push_back(m->member);
                e = m->object.get();
            }
        }
        if (!e || e->kind != AstNodeKind::IdentifierExpr || components.empty() ||
            static_cast<const AstIdentifierExpr*>(e)->name != arm.subject_name) {
            parts.clear();
            return false;
        }
        std::string path;
        for (auto c = components.rbegin(); c != components.rend(); ++c) path += (path.empty() ? "" : ".") + *c;
        parts.push_back(path);
    }
    return !parts.empty();
}

// The names an arm binds are new each time the arm runs: a value moved out of
// one in an earlier pass of a loop says nothing about the next binding.
void OwnershipChecker::rebind_arm_names(const MatchArm& arm) {
    auto rebind = [this](const void* node) {
        const int32_t v = decl_var_of(node);
        if (v < 0 || v >= static_cast<int32_t>(vars.size())) return;
        var_states.reset(v);
        clear_origins(v);
    };
    if (!arm.subject_name.empty()) rebind(&arm.subject_name);
    for (const auto& pattern : arm.patterns) {
        if (const auto* opt = as_option_pattern(pattern.get())) {
            if (!opt->binding.empty()) rebind(&opt->binding);
        } else if (const auto* en = as_enum_pattern(pattern.get())) {
            for (const std::string& b : en->tuple_bindings) rebind(&b);
            for (const auto& fb : en->field_bindings) rebind(&fb.second);
        }
    }
}

// A loop's lent element, or a name bound by a match over a borrowed value, is
// typed by analysis as the value itself while the checker holds it as a
// borrow: matching it only borrows, as matching through a reference does.
bool OwnershipChecker::names_lent_drop_value(const AstExpr* subject) const {
    if (!holds_drop || !subject || subject->kind != AstNodeKind::IdentifierExpr) return false;
    const int32_t v = var_of_node(subject);
    if (v < 0 || v >= static_cast<int32_t>(vars.size()) || !vars[v].is_ref) return false;
    std::string t = vars[v].type;
    if (t.find('(') != std::string::npos) return false;  // a function type
    t.erase(0, t.compare(0, 5, "&mut ") == 0 ? 5 : 1);
    return holds_drop(trim_spaces(std::move(t)));
}

OwnershipChecker::Origins OwnershipChecker::walk_match(const AstMatchExpr* match, Ctx ctx) {
    // Whether an arm takes a value with a destructor out of the subject.
    bool takes_drop_value = false;
    if (match->subject_by_value && holds_drop && node_types && !match->arms.empty() &&
        !names_lent_drop_value(match->subject.get())) {
        for (const MatchArm& arm : match->arms) {
            if (is_generated_subject(arm.subject_name)) {
                if (arm.body) {
                    const std::size_t n = std::min(arm.binding_count, arm.body->stmts.size());
                    for (std::size_t i = 0; i < n; ++i) {
                        const auto* let = as_var_decl(arm.body->stmts[i].get());
                        if (let && let->holds_drop && !is_generated_subject(let->name)) takes_drop_value = true;
                    }
                }
            } else if (!arm.subject_name.empty() && binding_holds_drop(&arm.subject_name)) {
                takes_drop_value = true;
            }
            for (const auto& pattern : arm.patterns) {
                if (const auto* opt = as_option_pattern(pattern.get())) {
                    if (binding_holds_drop(&opt->binding)) takes_drop_value = true;
                } else if (const auto* en = as_enum_pattern(pattern.get())) {
                    for (const std::string& b : en->tuple_bindings) takes_drop_value |= binding_holds_drop(&b);
                    for (const auto& fb : en->field_bindings) takes_drop_value |= binding_holds_drop(&fb.second);
                }
            }
        }
    }
    walk_expr(match->subject.get(), takes_drop_value ? Ctx::Move : Ctx::Read);

    // Arms that only look at a destructor value borrow the subject's place.
    const std::size_t borrows_before = active_borrows.size();
    if (match->subject_holds_drop && !takes_drop_value && match->subject) {
        const AstExpr* place = match->subject.get();
        if (place->kind == AstNodeKind::UnaryExpr) {
            const auto* u = static_cast<const AstUnaryExpr*>(place);
            if (u->op == "&" || u->op == "&mut") place = u->operand.get();
        }
        ActiveBorrow borrow;
        if (place && place_path(place, borrow.var, borrow.path, borrow.text)) {
            borrow.line = match->subject->line;
            borrow.column = match->subject->column;
            borrow.is_match = true;
            active_borrows.push_back(std::move(borrow));
        }
    }

    int32_t scrutinee = -1;
    if (!takes_drop_value && match->subject && match->subject->kind == AstNodeKind::IdentifierExpr) {
        const int32_t v = var_of_node(match->subject.get());
        if (v >= 0 && v < static_cast<int32_t>(vars.size()) && vars[v].moves && !vars[v].is_ref) {
            scrutinee = v;
        }
    }

    Origins result;
    if (!match->arms.empty()) {
        walk_branches(match->arms.size(), [this, match, scrutinee, ctx, &result](std::size_t i) {
            const MatchArm& arm = match->arms[i];
            rebind_arm_names(arm);
            std::vector<std::string> parts;
            if (scrutinee >= 0 && node_types && deferred_depth == 0 &&
                var_states[scrutinee].whole.state == MoveState::Owned && arm_moves_parts(match, i, parts)) {
                const int32_t point = point_of_node(match->subject.get());
                for (const std::string& part : parts) {
                    check_access(scrutinee, AccessKind::Move, point, arm.line, arm.column, part);
                    const VarState& vs = var_states[scrutinee];
                    if (vs.whole.state == MoveState::Owned && !vs.moved_parts.count(part)) {
                        var_states.mut(scrutinee).moved_parts.emplace(
                            part, MoveInfo{MoveState::Moved, arm.line, arm.column, loop_depth > 0});
                    }
                }
            } else if (scrutinee >= 0 && node_types && arm_takes_ownership(match, i) && deferred_depth == 0 &&
                       var_states[scrutinee].whole.state == MoveState::Owned) {
                check_access(scrutinee, AccessKind::Move, point_of_node(match->subject.get()), arm.line,
                             arm.column, "");
                if (var_states[scrutinee].whole.state == MoveState::Owned) set_moved(scrutinee, arm.line, arm.column);
            }
            const bool saved = in_pattern_test;
            if (is_generated_subject(arm.subject_name)) in_pattern_test = true;
            walk_expr(arm.condition.get(), Ctx::Read);
            in_pattern_test = saved;
            Origins value = walk_expr(arm.value.get(), ctx);
            result.insert(result.end(), value.begin(), value.end());
            if (arm.body) walk_block(arm.body.get());
        });
    }
    active_borrows.resize(std::min(active_borrows.size(), borrows_before));
    return result;
}

// An else-if chain link by link, without recursion, joined once (see walk_if_stmt).
OwnershipChecker::Origins OwnershipChecker::walk_if_expr(const AstIfExpr* expr, Ctx ctx) {
    Origins result;
    std::vector<CheckerState> exits;
    while (true) {
        walk_expr(expr->cond.get(), Ctx::Read);
        const CheckerState at_test = snapshot();
        if (!expr->else_branch) exits.push_back(at_test);
        diverged = false;
        Origins then_origins = walk_expr(expr->then_branch.get(), ctx);
        result.insert(result.end(), then_origins.begin(), then_origins.end());
        exits.push_back(snapshot());

        restore(at_test);
        diverged = false;
        const AstExpr* rest = expr->else_branch.get();
        if (rest == nullptr) break;
        if (rest->kind == AstNodeKind::IfExpr) {
            expr = static_cast<const AstIfExpr*>(rest);
            continue;
        }
        Origins else_origins = walk_expr(rest, ctx);
        result.insert(result.end(), else_origins.begin(), else_origins.end());
        exits.push_back(snapshot());
        break;
    }
    restore(join_states(exits));
    return result;
}

OwnershipChecker::Origins OwnershipChecker::walk_or(const AstOrExpr* expr) {
    walk_expr(expr->value.get(), Ctx::Read);
    // Two paths: without the fallback, and through it.
    walk_branches(2, [this, expr](std::size_t i) {
        if (i == 0) return;
        walk_stmt(expr->fallback_stmt.get());
        walk_block(expr->fallback_block.get());
        walk_expr(expr->fallback_expr.get(), Ctx::Read);
    });
    return {};
}

OwnershipChecker::Origins OwnershipChecker::walk_block_expr(const AstBlockExpr* expr) {
    if (expr->is_loop) {
        walk_loop(nullptr, expr->block.get(), nullptr, true, Ctx::Read);
    } else {
        walk_block(expr->block.get());
    }
    return {};
}

// The closure or defer level a variable belongs to: where it was declared, or
// the innermost spawned task it moved into.
int32_t OwnershipChecker::owner_depth(int32_t var) const {
    for (auto frame = capture_frames.rbegin(); frame != capture_frames.rend(); ++frame) {
        if (frame->owned.count(var)) return frame->depth;
    }
    return vars[var].deferred_depth;
}

OwnershipChecker::Origins OwnershipChecker::walk_closure(const AstClosureExpr* closure) {
    const bool is_task = closure == task_closure;
    task_closure = nullptr;
    // The variables a `move` entry takes in are checked at the capture, before
    // the body: inside it they are the closure's own values, so a value moved
    // before the capture is one fault, reported at the capture only.
    std::set<int32_t> moved_in;
    for (const Capture& capture : closure->captures) {
        if (capture.mode != 2) continue;
        const int32_t v = var_of_node(&capture);
        if (v < 0 || v >= static_cast<int32_t>(vars.size())) continue;
        moved_in.insert(v);
        if (!vars[v].moves) continue;
        check_mutation_while_borrowed(v, {}, vars[v].name, "move", closure->line, closure->column);
        check_access(v, AccessKind::Move, point_of_node(closure), closure->line, closure->column, "");
    }

    const CheckerState before = snapshot();
    for (int32_t v : moved_in) {
        if (vars[v].moves) var_states.reset(v);
    }
    std::vector<LoopContext> loops = std::move(loop_stack);
    loop_stack.clear();
    ++deferred_depth;
    // A task runs once, so it may consume what moved into it; any other
    // closure may run again, and finds the value gone.
    capture_frames.push_back(CaptureFrame{deferred_depth, {}, is_task ? moved_in : std::set<int32_t>{}});
    walk_expr(closure->body_expr.get(), Ctx::Read);
    if (closure->body_block) {
        diverged = false;
        walk_block(closure->body_block.get());
    }
    const std::set<int32_t> outer = std::move(capture_frames.back().outer_vars);
    capture_frames.pop_back();
    --deferred_depth;
    loop_stack = std::move(loops);
    restore(before);

    if (closure->is_c_callback && !outer.empty()) {
        const int32_t first = *outer.begin();
        error("a closure passed to C as a function pointer cannot use '" + vars[first].name + "' from outside it",
              "C calls it as a plain function; pass the value through the C function's own data argument (a cptr), "
              "or use a named function",
              closure->line, closure->column);
    }

    for (int32_t v : moved_in) {
        if (vars[v].moves && deferred_depth == 0 && var_states[v].whole.state == MoveState::Owned) {
            set_moved(v, closure->line, closure->column);
        }
    }

    Origins result;
    if (!holds_drop) return result;
    for (int32_t t : outer) {
        if (moved_in.count(t) || !holds_drop(vars[t].type)) continue;
        result.push_back(Origin{t, false});
    }
    return result;
}

}  // namespace kest::frontend
