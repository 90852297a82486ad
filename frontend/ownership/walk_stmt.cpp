// The statement walk: every statement of a body in source order, the control
// flow of if, loops, jumps and defer, borrows stored into variables, and at
// each block's end the borrows that outlive what they borrow from.
#include <algorithm>
#include <set>
#include <span>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/node_cast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Carries the checker's state through a body in source order: what is moved, what is on loan and
// which variables hold borrows. walk_stmt hands each kind of statement to its method, and these
// come back to it for nested bodies. Branches and deferred bodies start from a snapshot, and
// `diverged` stops a block after a jump, since nothing behind it is reached. walk_blocks holds the
// open blocks, so that walk_defer can tie its reads to the innermost one. end_block comes last,
// when the block's variables go out of scope.
void OwnershipChecker::walk_block(const AstBlockStmt* block) {
    if (!block) return;
    walk_blocks.push_back(block);
    for (const auto& stmt : block->stmts) {
        if (diverged) break;
        walk_stmt(stmt.get());
    }
    walk_blocks.pop_back();
    std::erase_if(defer_reads, [block](const DeferRead& d) { return d.block == block; });
    end_block(block);
}

void OwnershipChecker::walk_stmt(const AstStmt* stmt) {
    if (!stmt) return;
    switch (stmt->kind) {
        case AstNodeKind::BlockStmt: walk_block(static_cast<const AstBlockStmt*>(stmt)); return;
        case AstNodeKind::IfStmt: walk_if_stmt(static_cast<const AstIfStmt*>(stmt)); return;
        case AstNodeKind::WhileStmt: walk_while(static_cast<const AstWhileStmt*>(stmt)); return;
        case AstNodeKind::ForStmt: {
            const auto* s = static_cast<const AstForStmt*>(stmt);
            // The init runs once, ahead of the loop. A missing condition passes the same flag that
            // walk_while passes for `while true`.
            walk_stmt(s->init.get());
            walk_loop(s->cond.get(), s->body.get(), s->step.get(), s->cond == nullptr, Ctx::Read);
            return;
        }
        case AstNodeKind::ForInStmt: walk_for_in(static_cast<const AstForInStmt*>(stmt)); return;
        case AstNodeKind::LoopStmt:
            walk_loop(nullptr, static_cast<const AstLoopStmt*>(stmt)->body.get(), nullptr, true, Ctx::Read);
            return;
        case AstNodeKind::BreakStmt:
            walk_expr(static_cast<const AstBreakStmt*>(stmt)->value.get(), Ctx::Read);
            // The state at the jump is kept for the innermost loop, after the break's value has
            // been walked. In a defer body, outside a loop of its own, loop_stack is empty and
            // nothing is recorded.
            if (!loop_stack.empty()) loop_stack.back().breaks.push_back(snapshot());
            diverged = true;
            return;
        case AstNodeKind::ContinueStmt:
            if (!loop_stack.empty()) loop_stack.back().continues.push_back(snapshot());
            diverged = true;
            return;
        case AstNodeKind::ReturnStmt: {
            const auto* s = static_cast<const AstReturnStmt*>(stmt);
            const Origins returned = walk_expr(s->value.get(), Ctx::Move);
            check_return(returned, s->line, s->column);
            diverged = true;
            return;
        }
        case AstNodeKind::ExprStmt: walk_expr(static_cast<const AstExprStmt*>(stmt)->expr.get(), Ctx::Read); return;
        case AstNodeKind::ScopeStmt: {
            const auto* s = static_cast<const AstScopeStmt*>(stmt);
            walk_expr(s->value.get(), Ctx::Move);
            walk_stmt(s->body.get());
            return;
        }
        case AstNodeKind::VarDeclStmt:
            // Variable declarations and destructuring share their kind.
            if (const auto* v = as_var_decl(stmt)) {
                walk_var_decl(v);
            } else if (const auto* d = as_destructure(stmt)) {
                walk_destructure(d);
            }
            return;
        case AstNodeKind::AssignStmt: walk_assign(static_cast<const AstAssignStmt*>(stmt)); return;
        case AstNodeKind::DeferStmt: walk_defer(static_cast<const AstDeferStmt*>(stmt)); return;
        default: return;
    }
}

// An else-if chain is walked link by link, without recursion: each branch starts from
// the state its own test leaves, and all of them join once at the end, which is what
// joining the nested branches one level at a time gives.
void OwnershipChecker::walk_if_stmt(const AstIfStmt* stmt) {
    // One state for each way out of the chain. `if a {} else if b {}` collects three: the end of
    // the first branch, the state after b's test for when neither holds, and the end of the second
    // branch.
    std::vector<CheckerState> exits;
    while (true) {
        const bool moves_subject = stmt->moves_subject && !names_lent_drop_value(stmt->subject.get());
        walk_expr(stmt->subject.get(), moves_subject ? Ctx::Move : Ctx::Read);
        walk_expr(stmt->cond.get(), Ctx::Read);

        // An if let that binds a non-Copy value out of a plain owned variable moves
        // the variable on the then path.
        int32_t moved = -1;
        if (!moves_subject && stmt->is_if_let && !stmt->binding.empty() && node_types && stmt->subject &&
            stmt->subject->kind == AstNodeKind::IdentifierExpr) {
            const int32_t v = var_of_node(stmt->subject.get());
            if (v >= 0 && vars[v].moves && !vars[v].is_ref) {
                // node_types is keyed by address: the binding's type sits under the address of its
                // name string in the tree, so a copy of that string would not be found.
                auto it = node_types->find(&stmt->binding);
                if (it != node_types->end() && !is_copy(it->second)) moved = v;
            }
        }

        // Taken after the subject and the condition, which run whichever way the test goes, but
        // before the then path's move, so that the else path still owns the variable.
        const CheckerState at_test = snapshot();
        if (!stmt->else_branch) exits.push_back(at_test);
        diverged = false;
        // The binding is new each time the branch runs, in a loop too.
        if (stmt->is_if_let && !stmt->binding.empty()) {
            const int32_t b = decl_var_of(&stmt->binding);
            if (b >= 0 && b < static_cast<int32_t>(vars.size())) {
                var_states.reset(b);
                clear_origins(b);
            }
        }
        // Inside a defer body this move is not recorded. Elsewhere the access is checked against
        // the old state first, and set_moved is skipped for a variable already moved, which keeps
        // the place of the first move.
        if (moved >= 0 && deferred_depth == 0) {
            const AstExpr* subject = stmt->subject.get();
            check_access(moved, AccessKind::Move, point_of_node(subject), subject->line, subject->column, "");
            if (var_states[moved].whole.state == MoveState::Owned) set_moved(moved, subject->line, subject->column);
        }
        walk_stmt(stmt->then_block.get());
        exits.push_back(snapshot());

        restore(at_test);
        diverged = false;
        const AstStmt* rest = stmt->else_branch.get();
        if (rest == nullptr) break;
        if (rest->kind == AstNodeKind::IfStmt) {
            stmt = static_cast<const AstIfStmt*>(rest);
            continue;
        }
        walk_stmt(rest);
        exits.push_back(snapshot());
        break;
    }
    restore(join_states(exits));
}

// Settles what walk_loop needs: the expression tested on each pass (the subject for a `while
// let`), whether only a break ends the loop, and whether the test moves the subject or reads it.
// Only the bare literal `true` counts as a test that cannot fail.
void OwnershipChecker::walk_while(const AstWhileStmt* stmt) {
    const AstExpr* cond = stmt->is_while_let ? stmt->subject.get() : stmt->cond.get();
    bool break_only = false;
    if (!stmt->is_while_let && stmt->cond && stmt->cond->kind == AstNodeKind::LiteralExpr) {
        break_only = static_cast<const AstLiteralExpr*>(stmt->cond.get())->text == "true";
    }
    Ctx ctx = Ctx::Read;
    if (stmt->is_while_let && holds_drop && stmt->subject && stmt->subject->kind == AstNodeKind::IdentifierExpr &&
        node_types) {
        auto it = node_types->find(&stmt->binding);
        if (it != node_types->end() && holds_drop(it->second) && !names_lent_drop_value(stmt->subject.get())) {
            ctx = Ctx::Move;
        }
    }
    // The binding is made afresh on every pass.
    if (stmt->is_while_let && !stmt->binding.empty()) {
        const int32_t v = decl_var_of(&stmt->binding);
        if (v >= 0) loop_rebound_vars.push_back(v);
    }
    walk_loop(cond, stmt->body.get(), nullptr, break_only, ctx);
}

// The iterable is walked once, ahead of the loop, and its borrow is kept in active_borrows while
// the body is walked.
void OwnershipChecker::walk_for_in(const AstForInStmt* stmt) {
    walk_expr(stmt->iterable.get(), stmt->consumes_iterable ? Ctx::Move : Ctx::Read);
    const std::size_t borrows_before = active_borrows.size();
    register_iteration(stmt->iterable.get());
    if (stmt->is_tuple) {
        for (const std::string& name : stmt->tuple_names) {
            const int32_t v = decl_var_of(&name);
            if (v >= 0) loop_rebound_vars.push_back(v);
        }
    } else {
        const int32_t v = decl_var_of(&stmt->var_name);
        if (v >= 0) loop_rebound_vars.push_back(v);
    }
    walk_loop(nullptr, stmt->body.get(), nullptr, false, Ctx::Read);
    // Cuts the list back to its old length. The min keeps resize from adding empty entries when
    // the list is already shorter: with 2 before and 1 now, it stays at 1.
    active_borrows.resize(std::min(active_borrows.size(), borrows_before));
}

// The initializer is walked before the variable is reset, so it is checked against the state that
// stood before the declaration. The reset gives the variable a fresh start when a loop brings the
// walk here again.
void OwnershipChecker::walk_var_decl(const AstVarDeclStmt* stmt) {
    Origins value_origins;
    if (stmt->init) {
        // A generated binding of a destructor value only reads it out of the
        // subject; so does every binding a guard makes, since the arm's body
        // binds the same names again when the guard holds.
        const bool read_only = stmt->is_generated && (stmt->holds_drop || in_pattern_test);
        const bool saved = in_pattern_test;
        in_pattern_test = read_only;
        value_origins = walk_expr(stmt->init.get(), read_only ? Ctx::Read : Ctx::Move);
        in_pattern_test = saved;
    }
    const int32_t v = decl_var_of(stmt);
    if (v < 0) return;
    var_states.reset(v);
    clear_origins(v);
    if (!value_origins.empty()) {
        const AstNode* at = stmt->init ? static_cast<const AstNode*>(stmt->init.get()) : stmt;
        add_origins(v, value_origins, at->line, at->column);
    }
}

// Destructuring an owned variable moves only the parts it binds that are not
// Copy: after `let (n, s) = pair`, pair.0 is still there to read. A value with
// a destructor, or a shape the parts cannot be named for, moves whole.
void OwnershipChecker::walk_destructure(const AstDestructureStmt* stmt) {
    const AstExpr* init = stmt->init.get();
    const int32_t v = init && init->kind == AstNodeKind::IdentifierExpr && (stmt->is_tuple || stmt->is_field_pattern)
                          ? var_of_node(init)
                          : -1;
    if (v < 0 || v >= static_cast<int32_t>(vars.size()) || !vars[v].moves || vars[v].is_ref ||
        (holds_drop && holds_drop(trim_spaces(strip_lifetimes(vars[v].type))))) {
        walk_expr(init, Ctx::Move);
        return;
    }
    struct Part {
        std::string key;
        std::string type;
    };
    // The parts are all named before one is marked. If a later one turns out to have no type, the
    // value moves whole and no half-recorded parts are left behind.
    std::vector<Part> parts;
    for (std::size_t i = 0; i < stmt->bindings.size(); ++i) {
        const Binding& b = stmt->bindings[i];
        if (b.name == "_") continue;
        // A tuple part is keyed by its position: in `let (n, s) = pair`, s has i = 1, so its key
        // is "1" and its type is looked up under "#1". For a field pattern the key comes from
        // type_text.
        const std::string key = stmt->is_tuple ? std::to_string(i) : b.type_text;
        const std::string type = place_type(vars[v].type, {stmt->is_tuple ? "#" + key : key});
        if (type.empty()) {
            walk_expr(init, Ctx::Move);
            return;
        }
        parts.push_back(Part{key, type});
    }
    const int32_t point = point_of_node(init);
    bool moved_any = false;
    for (const Part& part : parts) {
        if (is_copy(part.type)) continue;
        moved_any = true;
        if (deferred_depth == 0) check_mutation_while_borrowed(v, {}, vars[v].name, "move", init->line, init->column);
        check_access(v, AccessKind::Move, point, init->line, init->column, part.key);
        const VarState& vs = var_states[v];
        // A part is marked once, and only while the whole is still owned, so the place of the
        // first move is kept.
        if (deferred_depth == 0 && vs.whole.state == MoveState::Owned && !vs.moved_parts.count(part.key)) {
            var_states.mut(v).moved_parts.emplace(part.key,
                                                  MoveInfo{MoveState::Moved, init->line, init->column, loop_depth > 0});
        }
    }
    // With only Copy parts or `_` nothing is moved, yet the variable is still read, and that read
    // has to be checked.
    if (!moved_any) check_access(v, AccessKind::Use, point, init->line, init->column, "");
}

void OwnershipChecker::walk_assign(const AstAssignStmt* stmt) {
    // The right side comes first: in `x = f(x)`, x is moved by the call and then given a new
    // value, which leaves it owned again.
    const Origins value_origins = walk_expr(stmt->value.get(), Ctx::Move);
    const AstNode* at = stmt->value ? static_cast<const AstNode*>(stmt->value.get()) : stmt;
    // Without a target the statement itself stands for the variable, and its whole value is
    // replaced: the old move record and the borrows it held both go.
    if (!stmt->target) {
        const int32_t v = var_of_node(stmt);
        if (v < 0) return;
        check_mutation_while_borrowed(v, {}, vars[v].name, "assign to", stmt->line, stmt->column);
        var_states.reset(v);
        check_access(v, AccessKind::Assign, point_of_node(stmt), stmt->line, stmt->column, "");
        clear_origins(v);
        if (!value_origins.empty()) add_origins(v, value_origins, at->line, at->column);
        return;
    }
    // A write through a reference changes what it points to, not the variable, so the root counts
    // as used and the updates to its parts and origins below are skipped.
    bool through_reference = false;
    const AstExpr* root = place_root(stmt->target.get(), through_reference);
    if (!root) {
        walk_expr(stmt->target.get(), Ctx::Read);
        return;
    }
    walk_place_indices(stmt->target.get());
    const int32_t v = var_of_node(root);
    if (v < 0) return;
    check_place_write(stmt->target.get(), "assign to", stmt->line, stmt->column);
    const std::string part = through_reference ? "" : place_text(stmt->target.get(), v, nullptr);
    check_access(v, through_reference ? AccessKind::Use : AccessKind::Assign, point_of_node(root), root->line,
                 root->column, part);
    if (!part.empty() && !var_states[v].moved_parts.empty()) {
        // The part is whole again, with everything below it.
        auto at_or_below = [&part](const auto& entry) {
            const std::string& key = entry.first;
            // With part "a", the keys "a" and "a.b" match, while "ab" does not, since the
            // character after the prefix is no dot.
            return key == part ||
                   (key.size() > part.size() && key.compare(0, part.size(), part) == 0 && key[part.size()] == '.');
        };
        // Only a write that changes the state unshares its chunk.
        const auto& moved_parts = var_states[v].moved_parts;
        if (std::any_of(moved_parts.begin(), moved_parts.end(), at_or_below)) {
            std::erase_if(var_states.mut(v).moved_parts, at_or_below);
        }
    }
    // Origins are added without clearing the old ones, as other parts of the variable may still
    // hold those borrows.
    if (!through_reference && !value_origins.empty()) add_origins(v, value_origins, at->line, at->column);
}

// Checks the body where the defer stands, then puts the state back, since the body does not run
// yet. What stays is a DeferRead for each captured outer variable whose type holds a destructor,
// kept until walk_block finishes the enclosing block.
void OwnershipChecker::walk_defer(const AstDeferStmt* stmt) {
    const CheckerState before = snapshot();
    // The enclosing loops are set aside so that a break or continue in the body is not recorded as
    // theirs. The clear() is needed because a moved-from vector has no promised content.
    std::vector<LoopContext> loops = std::move(loop_stack);
    loop_stack.clear();
    ++deferred_depth;
    capture_frames.push_back(CaptureFrame{deferred_depth, {}, {}});
    walk_stmt(stmt->body.get());
    const std::set<int32_t> outer = std::move(capture_frames.back().outer_vars);
    capture_frames.pop_back();
    --deferred_depth;
    loop_stack = std::move(loops);
    restore(before);
    if (!holds_drop || walk_blocks.empty()) return;
    for (int32_t v : outer) {
        // The body's own block has been popped by now, so back() is the block that holds the
        // defer.
        if (holds_drop(vars[v].type)) defer_reads.push_back(DeferRead{v, walk_blocks.back(), stmt->line, stmt->column});
    }
}

// Reports the loans whose owner ends here while a holder from outside is used later, then removes
// the loans and origins that name a variable of this block. The reports read the loans, so they
// have to come first. After a jump only the removal is done.
void OwnershipChecker::end_block(const AstBlockStmt* block) {
    const int32_t* range = block_var_range.find(block);
    if (!range) return;
    // Ascending and without repeats: variables are numbered in declaration order.
    const auto [first, last] = block_var_ranges[static_cast<std::size_t>(*range)];
    const std::span<const int32_t> declared(block_var_list.data() + first, block_var_list.data() + last);
    const auto is_declared = [&declared](int32_t v) { return std::binary_search(declared.begin(), declared.end(), v); };
    const int32_t* end_found = block_end_points.find(block);
    const int32_t end = end_found ? *end_found : next_point;

    if (!diverged) {
        for (const Loan& loan : loans) {
            // In `{ let x = 1; r = &x; }` with r declared outside, the owner x goes and the holder
            // r stays, so the loan is looked at further. A holder from the same block ends
            // together with the owner.
            if (!is_declared(loan.owner) || is_declared(loan.holder)) continue;
            if (loan.holder < 0 || loan.holder >= static_cast<int32_t>(vars.size())) continue;
            if (loan.owner < 0 || loan.owner >= static_cast<int32_t>(vars.size())) continue;
            const VarInfo& holder = vars[loan.holder];
            // The later use: after the block, or in a later pass of a loop
            // around it that began after the holder was declared, before the
            // holder is given a new value.
            const int32_t use = live_use_after(loan.holder, end);
            if (use < 0) continue;
            const std::string& owner = vars[loan.owner].name;
            if (error("'" + owner + "' does not live long enough",
                      "'" + holder.name + "' still uses this borrow after '" + owner +
                          "' goes out of scope; declare '" + owner + "' in an outer scope, or stop using '" +
                          holder.name + "' after this block",
                      loan.line, loan.col)) {
                // `use` is an index into the holder's use_positions. The note joins the last
                // error, so it is added only when that error was emitted.
                const auto& pos = holder.use_positions[use];
                if (pos.first > 0 && last_error_emitted) {
                    engine->add_related(pos.first, pos.second, 1, "borrow later used here, after '" + owner + "' is gone");
                }
            }
        }
    }
    std::erase_if(loans, [&is_declared](const Loan& l) { return is_declared(l.owner) || is_declared(l.holder); });
    // Only a block whose variables the origins name unshares them.
    const auto names_declared = [&is_declared](const Origins& list) {
        return std::any_of(list.begin(), list.end(), [&is_declared](const Origin& o) { return is_declared(o.var); });
    };
    bool touched = false;
    for (const auto& [holder, list] : origins.all()) touched = touched || is_declared(holder) || names_declared(list);
    if (touched) {
        OriginTable::Map& map = origins.mut();
        for (int32_t v : declared) map.erase(v);
        for (auto& [holder, list] : map) {
            std::erase_if(list, [&is_declared](const Origin& o) { return is_declared(o.var); });
        }
    }
}

}  // namespace kest::frontend
