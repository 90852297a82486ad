// The pre-pass over a function body: variables and their scopes, program
// points in source order, the uses of every variable and the range of every
// loop. The flow walk then resolves names through these tables alone.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/limits.h"
#include "frontend/ownership/node_cast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Adds a variable and returns its number, which is its index in vars. The type text must be final,
// with any & added, before the copy and destructor answers are looked up under it.
int32_t OwnershipChecker::declare_var(const std::string& name, const std::string& type_text, const void* node,
                                      int32_t line, int32_t column) {
    const auto number = static_cast<int32_t>(vars.size());
    if (spare_vars.empty()) {
        vars.emplace_back();
    } else {
        vars.push_back(std::move(spare_vars.back()));
        spare_vars.pop_back();
        vars.back().reuse();
    }
    // Nothing below adds a variable, so the reference stays good.
    VarInfo& info = vars.back();
    info.name = name;
    const std::string* type = &type_text;
    if (node && node_types) {
        // A type recorded for the node wins over the text passed in; destructured names come with
        // an empty text and have no other source.
        auto it = node_types->find(node);
        if (it != node_types->end()) type = &it->second;
    }
    info.type = *type;
    // pre_stmt sets bind_as_borrow for a generated name bound to a part of a borrowed value, and
    // the & turns that name into a reference. It is added only now because a recorded type would
    // have replaced it.
    if (bind_as_borrow && holds_drop && !info.type.empty() && info.type[0] != '&' && holds_drop(info.type)) {
        info.type = "&" + info.type;
    }
    info.is_ref = is_reference_type(info.type);
    // One look-up of the text for both answers.
    TypeAnswers& answers = type_answers[info.type];
    info.moves = !copy_answer(answers, info.type);
    // A type that counts as copyable still moves when a destructor is found for it.
    if (!info.moves && holds_drop) {
        info.destructor = destructor_answer(answers, info.type);
        info.moves = info.destructor != 0;
    }
    info.deferred_depth = deferred_depth;
    info.decl_point = take_point();
    info.line = line;
    info.col = column;
    if (!scope_starts.empty()) {
        info.name_entry = bound_names.entry_of(name);
        int32_t& innermost = bound_names.value(info.name_entry);
        // Saves the number the name had before taking its place, so that close_scope can put it
        // back. With an outer x at 0 and an inner x at 3, the name reads 3 until the scope closes
        // and 0 afterwards.
        info.shadowed = innermost;
        innermost = number;
        scope_bindings.push_back(number);
    }
    if (node) decl_vars.set(node, number);
    if (!pre_blocks.empty()) open_block_vars.push_back(number);
    return number;
}

// Gives the type of the part when init is a field or tuple chain on a reference variable and the
// part holds something to drop, otherwise an empty text. With p of type &mut Pair, p.a gives the
// type of field a in Pair. The root is found through var_of_node, so pre_expr must have walked
// init first.
std::string OwnershipChecker::lent_part_type(const AstExpr* init) const {
    std::vector<std::string> components;
    const AstExpr* e = init;
    while (e && (e->kind == AstNodeKind::MemberAccessExpr || e->kind == AstNodeKind::TupleIndexExpr)) {
        if (e->kind == AstNodeKind::MemberAccessExpr) {
            const auto* m = static_cast<const AstMemberAccessExpr*>(e);
            components.push_back(m->member);
            e = m->object.get();
        } else {
            const auto* t = static_cast<const AstTupleIndexExpr*>(e);
            components.push_back("#" + std::to_string(t->index));
            e = t->object.get();
        }
    }
    if (!holds_drop || !e || components.empty() || e->kind != AstNodeKind::IdentifierExpr) return "";
    const int32_t v = var_of_node(e);
    if (v < 0 || v >= static_cast<int32_t>(vars.size()) || !vars[v].is_ref) return "";
    std::string owner = vars[v].type;
    // Removes the reference mark, 5 characters for the mutable form and 1 for a plain &, since
    // place_type starts from the owner's own type.
    owner.erase(0, owner.compare(0, 5, "&mut ") == 0 ? 5 : 1);
    std::reverse(components.begin(), components.end());
    std::string part = place_type(trim_spaces(std::move(owner)), components);
    return !part.empty() && holds_drop(part) ? part : "";
}

// Answers for the scopes open at this moment of the pre-pass. Once they have closed, a node's
// variable is found through var_of_node instead.
int32_t OwnershipChecker::lookup_var(const std::string& name) const {
    return bound_names.find(name);
}

// Undoes bindings last to first. If one scope binds x twice, as 2 and then 5, undoing 5 gives back
// 2 and undoing 2 gives back the outer value; the other order would leave x bound to 2.
void OwnershipChecker::close_scope() {
    const std::size_t start = scope_starts.back();
    scope_starts.pop_back();
    while (scope_bindings.size() > start) {
        const VarInfo& info = vars[static_cast<std::size_t>(scope_bindings.back())];
        bound_names.value(info.name_entry) = info.shadowed;
        scope_bindings.pop_back();
    }
}

int32_t OwnershipChecker::var_of_node(const void* node) const {
    const int32_t* found = node_vars.find(node);
    return found ? *found : -1;
}

int32_t OwnershipChecker::point_of_node(const void* node) const {
    const int32_t* found = node_points.find(node);
    return found ? *found : 0;
}

// Finds the variable a node declares, while var_of_node finds the one a node uses or assigns.
int32_t OwnershipChecker::decl_var_of(const void* node) const {
    const int32_t* found = decl_vars.find(node);
    return found ? *found : -1;
}

// Walks a block in its own scope. start is the first point the block can hand out and depth is its
// index in pre_blocks, 0 for the outermost; both go into each reassignment so that
// reassignment_horizon can tell whether a path must pass it.
void OwnershipChecker::pre_block(const AstBlockStmt* block) {
    if (!block) return;
    open_scope();
    pre_blocks.push_back(block);
    const std::size_t first_var = open_block_vars.size();
    const int32_t start = next_point;
    const auto depth = static_cast<int32_t>(pre_blocks.size()) - 1;
    for (const auto& stmt : block->stmts) {
        pre_stmt(stmt.get());
        // Only assignments of a whole variable standing directly in this block are recorded here;
        // a nested block records its own. They are appended in rising point order, which the
        // binary search in reassignment_horizon needs.
        if (stmt && stmt->kind == AstNodeKind::AssignStmt && !static_cast<const AstAssignStmt*>(stmt.get())->target) {
            const int32_t v = var_of_node(stmt.get());
            if (v >= 0) vars[v].reassignments.push_back(Reassignment{point_of_node(stmt.get()), start, depth, deferred_depth});
        }
    }
    block_end_points.set(block, take_point());
    // Nested blocks have already cut their own variables off open_block_vars, so what lies past
    // first_var belongs to this block. The range is half open: with one entry already in
    // block_var_list and two variables here, it is 1 to 3. A block without variables gets no
    // range.
    if (open_block_vars.size() > first_var) {
        block_var_range.set(block, static_cast<int32_t>(block_var_ranges.size()));
        const auto list_start = static_cast<int32_t>(block_var_list.size());
        block_var_list.insert(block_var_list.end(), open_block_vars.begin() + static_cast<std::ptrdiff_t>(first_var),
                              open_block_vars.end());
        block_var_ranges.emplace_back(list_start, static_cast<int32_t>(block_var_list.size()));
        open_block_vars.resize(first_var);
    }
    pre_blocks.pop_back();
    close_scope();
}

void OwnershipChecker::pre_stmt(const AstStmt* stmt) {
    if (!stmt) return;
    switch (stmt->kind) {
        case AstNodeKind::BlockStmt: pre_block(static_cast<const AstBlockStmt*>(stmt)); return;
        case AstNodeKind::IfStmt: {
            // An else-if chain link by link, without recursion.
            const AstStmt* link = stmt;
            while (link != nullptr && link->kind == AstNodeKind::IfStmt) {
                const auto* s = static_cast<const AstIfStmt*>(link);
                pre_expr(s->subject.get());
                pre_expr(s->cond.get());
                if (s->is_if_let && !s->binding.empty()) {
                    pre_if_let(s);
                } else {
                    pre_block(s->then_block.get());
                }
                link = s->else_branch.get();
            }
            pre_stmt(link);
            return;
        }
        case AstNodeKind::WhileStmt: pre_while(static_cast<const AstWhileStmt*>(stmt)); return;
        case AstNodeKind::ForStmt: pre_for(static_cast<const AstForStmt*>(stmt)); return;
        case AstNodeKind::ForInStmt: pre_for_in(static_cast<const AstForInStmt*>(stmt)); return;
        case AstNodeKind::LoopStmt: {
            const int32_t first = next_point;
            // Notes the index the body block is about to get in pre_blocks. For a loop directly in
            // the outermost block that is 1, and a break there leaves the blocks at index 1 and
            // deeper.
            pre_loop_depths.push_back(static_cast<int32_t>(pre_blocks.size()));
            pre_block(static_cast<const AstLoopStmt*>(stmt)->body.get());
            pre_loop_depths.pop_back();
            loop_ranges.emplace_back(first, take_point());
            return;
        }
        case AstNodeKind::BreakStmt:
            pre_expr(static_cast<const AstBreakStmt*>(stmt)->value.get());
            note_jump();
            return;
        case AstNodeKind::ContinueStmt: note_jump(); return;
        case AstNodeKind::ReturnStmt: pre_expr(static_cast<const AstReturnStmt*>(stmt)->value.get()); return;
        case AstNodeKind::ExprStmt: pre_expr(static_cast<const AstExprStmt*>(stmt)->expr.get()); return;
        case AstNodeKind::DeferStmt:
            ++deferred_depth;
            // The -1 keeps a break or continue directly in the deferred body from being tied to a
            // loop around the defer; note_jump ignores it.
            pre_loop_depths.push_back(-1);
            pre_stmt(static_cast<const AstDeferStmt*>(stmt)->body.get());
            pre_loop_depths.pop_back();
            --deferred_depth;
            return;
        case AstNodeKind::AssignStmt: {
            const auto* s = static_cast<const AstAssignStmt*>(stmt);
            // The value is walked before the assignment takes its point. In x = x + 1 the read may
            // get 8 and the assignment 9, so the read still belongs to the old value.
            pre_expr(s->value.get());
            if (s->target) {
                pre_expr(s->target.get());
            } else {
                // Assigning a whole variable is not recorded as a use; the node is only linked to
                // the variable, and pre_block reads that link afterwards.
                const int32_t v = lookup_var(s->target_name);
                if (v >= 0) node_vars.set(s, v);
            }
            node_points.set(s, take_point());
            return;
        }
        case AstNodeKind::VarDeclStmt:
            // Variable declarations and destructuring share their kind.
            if (const auto* s = as_var_decl(stmt)) {
                // The initializer is walked before the name is declared, so a declaration of x
                // that reads x finds the outer one.
                pre_expr(s->init.get());
                check_no_ref_in_generic(s->type_text, s->line, s->column);
                // A pattern's name for a part of a borrowed value borrows that part.
                const std::string part = s->is_generated && s->holds_drop ? lent_part_type(s->init.get()) : "";
                bind_as_borrow = !part.empty();
                declare_var(s->name, part.empty() ? s->type_text : part, s, s->line, s->column);
                bind_as_borrow = false;
            } else if (const auto* d = as_destructure(stmt)) {
                pre_expr(d->init.get());
                for (const Binding& b : d->bindings) declare_var(b.name, "", &b, b.line, b.column);
            }
            return;
        case AstNodeKind::ScopeStmt: {
            const auto* s = static_cast<const AstScopeStmt*>(stmt);
            pre_expr(s->value.get());
            with_scope([&] {
                // The key is the address of the name field, so decl_var_of must be asked with that
                // address, not with the statement.
                if (!s->name.empty()) declare_var(s->name, "", &s->name, s->line, s->column);
                pre_stmt(s->body.get());
            });
            return;
        }
        default: return;
    }
}

namespace {

// The child a chain node reads first: the left operand, the receiver, the
// object. Chains of these (a + b + c, a.f().g()) grow down this child, as long
// as the text is; they are pre-walked without recursion.
const AstExpr* chain_first_child(const AstExpr* e, bool& is_chain) {
    // The flag is separate from the result because a chain node may lack a first child: a range
    // without a start gives true and null.
    is_chain = true;
    switch (e->kind) {
        case AstNodeKind::BinaryExpr: return static_cast<const AstBinaryExpr*>(e)->lhs.get();
        case AstNodeKind::MethodCallExpr: return static_cast<const AstMethodCallExpr*>(e)->receiver.get();
        case AstNodeKind::MemberAccessExpr: return static_cast<const AstMemberAccessExpr*>(e)->object.get();
        case AstNodeKind::TupleIndexExpr: return static_cast<const AstTupleIndexExpr*>(e)->object.get();
        case AstNodeKind::IndexExpr: return static_cast<const AstIndexExpr*>(e)->base.get();
        case AstNodeKind::SliceExpr: return static_cast<const AstSliceExpr*>(e)->base.get();
        case AstNodeKind::UnaryExpr: return static_cast<const AstUnaryExpr*>(e)->operand.get();
        case AstNodeKind::TryExpr: return static_cast<const AstTryExpr*>(e)->operand.get();
        case AstNodeKind::AwaitExpr: return static_cast<const AstAwaitExpr*>(e)->operand.get();
        case AstNodeKind::CastExpr: return static_cast<const AstCastExpr*>(e)->operand.get();
        case AstNodeKind::OptionalChainExpr: return static_cast<const AstOptionalChainExpr*>(e)->object.get();
        case AstNodeKind::NullCoalesceExpr: return static_cast<const AstNullCoalesceExpr*>(e)->lhs.get();
        case AstNodeKind::RangeExpr: return static_cast<const AstRangeExpr*>(e)->start.get();
        default: is_chain = false; return nullptr;
    }
}

}  // namespace

// Walks an expression so that points follow source order. For a.f(x).g(y) the stack takes g, then
// f; a is visited first, then x, then y. A null expression does nothing, so callers pass optional
// parts unchecked.
void OwnershipChecker::pre_expr(const AstExpr* expr) {
    // The chain goes on a stack shared with the nested calls, each of which
    // takes its own part off again: a chain allocates nothing of its own.
    const std::size_t base = pre_chain.size();
    const AstExpr* e = expr;
    while (e) {
        bool is_chain = false;
        const AstExpr* first = chain_first_child(e, is_chain);
        if (!is_chain) break;
        pre_chain.push_back(e);
        e = first;
    }
    if (e) pre_expr_node(e);
    // The rest of each chain node, innermost first: its later operands.
    for (std::size_t k = pre_chain.size(); k-- > base;) {
        // Read by index and copied out, because nested calls push onto the same stack and may move
        // its storage.
        const AstExpr* n = pre_chain[k];
        switch (n->kind) {
            case AstNodeKind::BinaryExpr: pre_expr(static_cast<const AstBinaryExpr*>(n)->rhs.get()); break;
            case AstNodeKind::MethodCallExpr:
                for (const auto& a : static_cast<const AstMethodCallExpr*>(n)->args) pre_expr(a.get());
                break;
            case AstNodeKind::IndexExpr: pre_expr(static_cast<const AstIndexExpr*>(n)->index.get()); break;
            case AstNodeKind::SliceExpr:
                pre_expr(static_cast<const AstSliceExpr*>(n)->start.get());
                pre_expr(static_cast<const AstSliceExpr*>(n)->end.get());
                break;
            case AstNodeKind::OptionalChainExpr:
                for (const auto& a : static_cast<const AstOptionalChainExpr*>(n)->args) pre_expr(a.get());
                break;
            case AstNodeKind::NullCoalesceExpr: pre_expr(static_cast<const AstNullCoalesceExpr*>(n)->rhs.get()); break;
            case AstNodeKind::RangeExpr: pre_expr(static_cast<const AstRangeExpr*>(n)->end.get()); break;
            default: break;
        }
    }
    pre_chain.resize(base);
}

// The name takes a point even when it resolves to no variable. use_points and use_positions grow
// together, so one index serves both, and the searches below need the points in rising order.
void OwnershipChecker::pre_name_use(const AstExpr* expr, const std::string& name) {
    const int32_t p = take_point();
    node_points.set(expr, p);
    const int32_t v = lookup_var(name);
    if (v < 0) return;
    node_vars.set(expr, v);
    vars[v].use_points.push_back(p);
    vars[v].use_positions.emplace_back(expr->line, expr->column);
}

void OwnershipChecker::pre_expr_node(const AstExpr* expr) {
    switch (expr->kind) {
        case AstNodeKind::IdentifierExpr:
            pre_name_use(expr, static_cast<const AstIdentifierExpr*>(expr)->name);
            return;
        case AstNodeKind::SelfExpr: pre_name_use(expr, "self"); return;
        case AstNodeKind::CallExpr: {
            const auto* call = static_cast<const AstCallExpr*>(expr);
            // The callee is a text, not a node, so calling a local variable is recorded as a use
            // here, ahead of the arguments. The call takes a point only when such a variable is
            // found.
            if (call->callee.find("::") == std::string::npos) {
                const int32_t v = lookup_var(call->callee);
                if (v >= 0) {
                    vars[v].use_points.push_back(take_point());
                    vars[v].use_positions.emplace_back(call->line, call->column);
                }
            }
            for (const auto& a : call->args) pre_expr(a.get());
            return;
        }
        case AstNodeKind::IfExpr: {
            // An else-if chain link by link, without recursion.
            const AstExpr* link = expr;
            while (link != nullptr && link->kind == AstNodeKind::IfExpr) {
                const auto* e = static_cast<const AstIfExpr*>(link);
                pre_expr(e->cond.get());
                pre_expr(e->then_branch.get());
                link = e->else_branch.get();
            }
            pre_expr(link);
            return;
        }
        case AstNodeKind::ArrayLiteralExpr: {
            const auto* a = static_cast<const AstArrayLiteralExpr*>(expr);
            for (const auto& el : a->elements) pre_expr(el.get());
            pre_expr(a->repeat_value.get());
            pre_expr(a->repeat_count.get());
            return;
        }
        case AstNodeKind::TupleExpr:
            for (const auto& el : static_cast<const AstTupleExpr*>(expr)->elements) pre_expr(el.get());
            return;
        case AstNodeKind::JsonObjectExpr:
            for (const JsonEntry& entry : static_cast<const AstJsonObjectExpr*>(expr)->entries) {
                pre_expr(entry.value.get());
            }
            return;
        case AstNodeKind::StructLiteralExpr: {
            const auto* s = static_cast<const AstStructLiteralExpr*>(expr);
            for (const FieldInit& f : s->fields) pre_expr(f.value.get());
            pre_expr(s->base.get());
            return;
        }
        case AstNodeKind::MatchExpr: pre_match(static_cast<const AstMatchExpr*>(expr)); return;
        case AstNodeKind::ClosureExpr: pre_closure(static_cast<const AstClosureExpr*>(expr)); return;
        case AstNodeKind::OrExpr: pre_or(static_cast<const AstOrExpr*>(expr)); return;
        case AstNodeKind::BlockExpr: {
            const auto* b = static_cast<const AstBlockExpr*>(expr);
            if (b->is_loop) pre_loop_depths.push_back(static_cast<int32_t>(pre_blocks.size()));
            pre_block(b->block.get());
            if (b->is_loop) pre_loop_depths.pop_back();
            return;
        }
        default: return;  // literals, scope accesses, None and patterns take no point
    }
}

// A jump carries the next free point without taking it. After a use at 7 it gets 8, and so does an
// assignment of a literal right behind it, which is why reassignment_horizon compares the two with
// <=.
void OwnershipChecker::note_jump() {
    if (!pre_loop_depths.empty() && pre_loop_depths.back() >= 0) jumps.push_back(Jump{next_point, pre_loop_depths.back()});
}

std::optional<std::pair<int32_t, int32_t>> OwnershipChecker::next_use_after(int32_t var, int32_t point) const {
    const int32_t i = live_use_after(var, point);
    if (i < 0) return std::nullopt;
    return vars[var].use_positions[i];
}

// Returns the index in use_points of a use that may still see the value var holds at point, or -1.
// A use at point itself is not a later one, but a loop can come back to it: with x declared at 2,
// a loop over 3 to 6 and the only use at 4, asking at 4 finds that same use on the next pass.
int32_t OwnershipChecker::live_use_after(int32_t var, int32_t point) const {
    if (var < 0 || var >= static_cast<int32_t>(vars.size())) return -1;
    const VarInfo& info = vars[var];
    const int32_t horizon = reassignment_horizon(var, point);
    auto later = std::upper_bound(info.use_points.begin(), info.use_points.end(), point);
    // Uses inside the new value stay below the horizon: in x = f(x) the read comes before the
    // assignment's point and still sees the old value.
    if (later != info.use_points.end() && *later < horizon) return static_cast<int32_t>(later - info.use_points.begin());
    // A variable declared inside the loop is new on each pass. One declared as the first thing in
    // it has decl_point equal to first, so that comparison must be strict.
    for (const auto& [first, last] : loop_ranges) {
        // A loop that reaches past the reassignment holds it: its next pass
        // comes back only through the new value.
        if (!(first <= point && point <= last) || !(info.decl_point < first) || last >= horizon) continue;
        const int32_t i = first_use_within(info, first, last);
        if (i >= 0) return i;
    }
    return -1;
}

// Returns the point of the nearest later reassignment that control must pass on its way to the
// code after it, or INT32_MAX if none is found. An assignment at 15 in a block starting at 10 can
// bound a query from 12, but not one from 8. The answer also depends on deferred_depth, the
// nesting at which the checker stands when asking.
int32_t OwnershipChecker::reassignment_horizon(int32_t var, int32_t point) const {
    const VarInfo& info = vars[var];
    auto it = std::upper_bound(info.reassignments.begin(), info.reassignments.end(), point,
                               [](int32_t p, const Reassignment& r) { return p < r.point; });
    // Each candidate costs a look at the jumps before it; past the budget the
    // old value counts as still in use, as it did without the rule.
    int budget = kReassignmentLookups;
    for (; it != info.reassignments.end() && budget > 0; ++it, --budget) {
        const Reassignment& r = *it;
        // Only from inside the assignment's own block, at the same closure
        // nesting: from outside, or from a body run at another time, a path
        // may reach what follows without passing it.
        if (r.block_start > point || r.deferred_depth != deferred_depth) continue;
        // A break or continue between here and there that leaves the block
        // skips the assignment.
        bool skipped = false;
        auto j = std::upper_bound(jumps.begin(), jumps.end(), point,
                                  [](int32_t p, const Jump& jump) { return p < jump.point; });
        for (; j != jumps.end() && j->point <= r.point; ++j) {
            // A jump leaves the blocks at index loop_depth and deeper. A break in a loop of depth
            // 1 skips an assignment in the loop body, at 1, but not one after the loop, at 0.
            // Running out of budget counts as skipped too, so the search then ends with INT32_MAX.
            if (j->loop_depth <= r.block_depth || --budget <= 0) {
                skipped = true;
                break;
            }
        }
        if (!skipped) return r.point;
    }
    return INT32_MAX;
}

// Both ends count as inside. With uses at 4 and 9, the range 5 to 9 gives index 1 and 5 to 8 gives
// -1.
int32_t OwnershipChecker::first_use_within(const VarInfo& info, int32_t first, int32_t last) const {
    auto it = std::lower_bound(info.use_points.begin(), info.use_points.end(), first);
    if (it == info.use_points.end() || *it > last) return -1;
    return static_cast<int32_t>(it - info.use_points.begin());
}

}  // namespace kest::frontend
