// The pre-pass over a function body: variables and their scopes, program
// points in source order, the uses of every variable and the range of every
// loop. The flow walk then resolves names through these tables alone.
#include <algorithm>
#include <string>

#include "frontend/ast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

int32_t OwnershipChecker::declare_var(const std::string& name, const std::string& type_text, const void* node,
                                      int32_t line, int32_t column) {
    VarInfo info;
    info.name = name;
    info.type = type_text;
    if (node && node_types) {
        auto it = node_types->find(node);
        if (it != node_types->end()) info.type = it->second;
    }
    if (bind_as_borrow && holds_drop && !info.type.empty() && info.type[0] != '&' && holds_drop(info.type)) {
        info.type = "&" + info.type;
    }
    info.moves = !is_copy(info.type) || (holds_drop && has_destructor(info.type));
    info.deferred_depth = deferred_depth;
    info.decl_point = take_point();
    info.line = line;
    info.col = column;
    const auto number = static_cast<int32_t>(vars.size());
    vars.push_back(std::move(info));
    if (!scopes.empty()) scopes.back()[name] = number;
    if (node) decl_vars[node] = number;
    if (!pre_blocks.empty()) block_vars[pre_blocks.back()].push_back(number);
    return number;
}

int32_t OwnershipChecker::lookup_var(const std::string& name) const {
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        auto found = it->find(name);
        if (found != it->end()) return found->second;
    }
    return -1;
}

int32_t OwnershipChecker::var_of_node(const void* node) const {
    auto it = node_vars.find(node);
    return it == node_vars.end() ? -1 : it->second;
}

int32_t OwnershipChecker::point_of_node(const void* node) const {
    auto it = node_points.find(node);
    return it == node_points.end() ? 0 : it->second;
}

int32_t OwnershipChecker::decl_var_of(const void* node) const {
    auto it = decl_vars.find(node);
    return it == decl_vars.end() ? -1 : it->second;
}

void OwnershipChecker::with_scope(const std::function<void()>& body) {
    scopes.emplace_back();
    body();
    scopes.pop_back();
}

void OwnershipChecker::pre_block(const AstBlockStmt* block) {
    if (!block) return;
    scopes.emplace_back();
    pre_blocks.push_back(block);
    for (const auto& stmt : block->stmts) pre_stmt(stmt.get());
    block_end_points[block] = take_point();
    pre_blocks.pop_back();
    scopes.pop_back();
}

void OwnershipChecker::pre_stmt(const AstStmt* stmt) {
    if (!stmt) return;
    if (const auto* b = dynamic_cast<const AstBlockStmt*>(stmt)) {
        pre_block(b);
    } else if (const auto* s = dynamic_cast<const AstIfStmt*>(stmt)) {
        pre_expr(s->subject.get());
        pre_expr(s->cond.get());
        if (s->is_if_let && !s->binding.empty()) {
            pre_if_let(s);
        } else {
            pre_block(s->then_block.get());
        }
        pre_stmt(s->else_branch.get());
    } else if (const auto* s = dynamic_cast<const AstWhileStmt*>(stmt)) {
        pre_while(s);
    } else if (const auto* s = dynamic_cast<const AstForStmt*>(stmt)) {
        pre_for(s);
    } else if (const auto* s = dynamic_cast<const AstForInStmt*>(stmt)) {
        pre_for_in(s);
    } else if (const auto* s = dynamic_cast<const AstLoopStmt*>(stmt)) {
        const int32_t first = next_point;
        pre_block(s->body.get());
        loop_ranges.emplace_back(first, take_point());
    } else if (const auto* s = dynamic_cast<const AstBreakStmt*>(stmt)) {
        pre_expr(s->value.get());
    } else if (const auto* s = dynamic_cast<const AstReturnStmt*>(stmt)) {
        pre_expr(s->value.get());
    } else if (const auto* s = dynamic_cast<const AstExprStmt*>(stmt)) {
        pre_expr(s->expr.get());
    } else if (const auto* s = dynamic_cast<const AstDeferStmt*>(stmt)) {
        ++deferred_depth;
        pre_stmt(s->body.get());
        --deferred_depth;
    } else if (const auto* s = dynamic_cast<const AstAssignStmt*>(stmt)) {
        pre_expr(s->value.get());
        if (s->target) {
            pre_expr(s->target.get());
        } else {
            const int32_t v = lookup_var(s->target_name);
            if (v >= 0) node_vars[s] = v;
        }
        node_points[s] = take_point();
    } else if (const auto* s = dynamic_cast<const AstVarDeclStmt*>(stmt)) {
        pre_expr(s->init.get());
        check_no_ref_in_generic(s->type_text, s->line, s->column);
        declare_var(s->name, s->type_text, s, s->line, s->column);
    } else if (const auto* s = dynamic_cast<const AstDestructureStmt*>(stmt)) {
        pre_expr(s->init.get());
        for (const Binding& b : s->bindings) declare_var(b.name, "", &b, b.line, b.column);
    } else if (const auto* s = dynamic_cast<const AstScopeStmt*>(stmt)) {
        pre_expr(s->value.get());
        with_scope([&] {
            if (!s->name.empty()) declare_var(s->name, "", &s->name, s->line, s->column);
            pre_stmt(s->body.get());
        });
    }
}

namespace {

// The child a chain node reads first: the left operand, the receiver, the
// object. Chains of these (a + b + c, a.f().g()) grow down this child, as long
// as the text is; they are pre-walked without recursion.
const AstExpr* chain_first_child(const AstExpr* e, bool& is_chain) {
    is_chain = true;
    if (const auto* b = dynamic_cast<const AstBinaryExpr*>(e)) return b->lhs.get();
    if (const auto* m = dynamic_cast<const AstMethodCallExpr*>(e)) return m->receiver.get();
    if (const auto* m = dynamic_cast<const AstMemberAccessExpr*>(e)) return m->object.get();
    if (const auto* t = dynamic_cast<const AstTupleIndexExpr*>(e)) return t->object.get();
    if (const auto* i = dynamic_cast<const AstIndexExpr*>(e)) return i->base.get();
    if (const auto* s = dynamic_cast<const AstSliceExpr*>(e)) return s->base.get();
    if (const auto* u = dynamic_cast<const AstUnaryExpr*>(e)) return u->operand.get();
    if (const auto* t = dynamic_cast<const AstTryExpr*>(e)) return t->operand.get();
    if (const auto* a = dynamic_cast<const AstAwaitExpr*>(e)) return a->operand.get();
    if (const auto* c = dynamic_cast<const AstCastExpr*>(e)) return c->operand.get();
    if (const auto* o = dynamic_cast<const AstOptionalChainExpr*>(e)) return o->object.get();
    if (const auto* n = dynamic_cast<const AstNullCoalesceExpr*>(e)) return n->lhs.get();
    if (const auto* r = dynamic_cast<const AstRangeExpr*>(e)) return r->start.get();
    is_chain = false;
    return nullptr;
}

}  // namespace

void OwnershipChecker::pre_expr(const AstExpr* expr) {
    std::vector<const AstExpr*> chain;
    const AstExpr* e = expr;
    while (e) {
        bool is_chain = false;
        const AstExpr* first = chain_first_child(e, is_chain);
        if (!is_chain) break;
        chain.push_back(e);
        e = first;
    }
    if (e) pre_expr_node(e);
    // The rest of each chain node, innermost first: its later operands.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const AstExpr* n = *it;
        if (const auto* b = dynamic_cast<const AstBinaryExpr*>(n)) {
            pre_expr(b->rhs.get());
        } else if (const auto* m = dynamic_cast<const AstMethodCallExpr*>(n)) {
            for (const auto& a : m->args) pre_expr(a.get());
        } else if (const auto* i = dynamic_cast<const AstIndexExpr*>(n)) {
            pre_expr(i->index.get());
        } else if (const auto* s = dynamic_cast<const AstSliceExpr*>(n)) {
            pre_expr(s->start.get());
            pre_expr(s->end.get());
        } else if (const auto* o = dynamic_cast<const AstOptionalChainExpr*>(n)) {
            for (const auto& a : o->args) pre_expr(a.get());
        } else if (const auto* c = dynamic_cast<const AstNullCoalesceExpr*>(n)) {
            pre_expr(c->rhs.get());
        } else if (const auto* r = dynamic_cast<const AstRangeExpr*>(n)) {
            pre_expr(r->end.get());
        }
    }
}

void OwnershipChecker::pre_name_use(const AstExpr* expr, const std::string& name) {
    const int32_t p = take_point();
    node_points[expr] = p;
    const int32_t v = lookup_var(name);
    if (v < 0) return;
    node_vars[expr] = v;
    vars[v].use_points.push_back(p);
    vars[v].use_positions.emplace_back(expr->line, expr->column);
}

void OwnershipChecker::pre_expr_node(const AstExpr* expr) {
    if (const auto* id = dynamic_cast<const AstIdentifierExpr*>(expr)) {
        pre_name_use(id, id->name);
    } else if (dynamic_cast<const AstSelfExpr*>(expr)) {
        pre_name_use(expr, "self");
    } else if (const auto* call = dynamic_cast<const AstCallExpr*>(expr)) {
        if (call->callee.find("::") == std::string::npos) {
            const int32_t v = lookup_var(call->callee);
            if (v >= 0) {
                vars[v].use_points.push_back(take_point());
                vars[v].use_positions.emplace_back(call->line, call->column);
            }
        }
        for (const auto& a : call->args) pre_expr(a.get());
    } else if (const auto* e = dynamic_cast<const AstIfExpr*>(expr)) {
        pre_expr(e->cond.get());
        pre_expr(e->then_branch.get());
        pre_expr(e->else_branch.get());
    } else if (const auto* a = dynamic_cast<const AstArrayLiteralExpr*>(expr)) {
        for (const auto& el : a->elements) pre_expr(el.get());
        pre_expr(a->repeat_value.get());
        pre_expr(a->repeat_count.get());
    } else if (const auto* t = dynamic_cast<const AstTupleExpr*>(expr)) {
        for (const auto& el : t->elements) pre_expr(el.get());
    } else if (const auto* j = dynamic_cast<const AstJsonObjectExpr*>(expr)) {
        for (const JsonEntry& entry : j->entries) pre_expr(entry.value.get());
    } else if (const auto* s = dynamic_cast<const AstStructLiteralExpr*>(expr)) {
        for (const FieldInit& f : s->fields) pre_expr(f.value.get());
        pre_expr(s->base.get());
    } else if (const auto* m = dynamic_cast<const AstMatchExpr*>(expr)) {
        pre_match(m);
    } else if (const auto* c = dynamic_cast<const AstClosureExpr*>(expr)) {
        pre_closure(c);
    } else if (const auto* o = dynamic_cast<const AstOrExpr*>(expr)) {
        pre_or(o);
    } else if (const auto* b = dynamic_cast<const AstBlockExpr*>(expr)) {
        pre_block(b->block.get());
    }
    // Literals, scope accesses, None and patterns take no point.
}

std::optional<std::pair<int32_t, int32_t>> OwnershipChecker::next_use_after(int32_t var, int32_t point) const {
    if (var < 0 || var >= static_cast<int32_t>(vars.size())) return std::nullopt;
    const VarInfo& info = vars[var];
    auto later = std::upper_bound(info.use_points.begin(), info.use_points.end(), point);
    if (later != info.use_points.end()) return info.use_positions[later - info.use_points.begin()];
    for (const auto& [first, last] : loop_ranges) {
        if (!(first <= point && point <= last) || !(info.decl_point < first)) continue;
        const int32_t i = first_use_within(info, first, last);
        if (i >= 0) return info.use_positions[i];
    }
    return std::nullopt;
}

int32_t OwnershipChecker::first_use_within(const VarInfo& info, int32_t first, int32_t last) const {
    auto it = std::lower_bound(info.use_points.begin(), info.use_points.end(), first);
    if (it == info.use_points.end() || *it > last) return -1;
    return static_cast<int32_t>(it - info.use_points.begin());
}

}  // namespace kest::frontend
