// Questions about the shape of statement trees (does it always leave, does it
// end with a value, has it a bare return) and the two rewrites that follow
// from them: trailing expressions become returns, annotated generic literals
// take the annotation.
#include <memory>
#include <string>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

// Returns null for a null statement as well as for another kind, so callers can test the result
// alone. The static_cast is valid only because the kind tag was checked first.
const AstExprStmt* as_expr_stmt(const AstStmt* s) {
    return s && s->kind == AstNodeKind::ExprStmt ? static_cast<const AstExprStmt*>(s) : nullptr;
}

// The same checked downcast for matches. It accepts null, which lets callers pass an expression
// statement's `expr` without testing it first.
const AstMatchExpr* as_match(const AstExpr* e) {
    return e && e->kind == AstNodeKind::MatchExpr ? static_cast<const AstMatchExpr*>(e) : nullptr;
}

// Declared ahead because the two walkers call each other: expressions can hold blocks and match
// arms, and statements hold expressions.
bool stmt_may_break(const AstStmt* s);

// Whether an expression may hold a `break` that leaves the loop around it. Only
// the forms that commonly carry one are looked into; any other form that has
// sub-expressions counts as breaking, so a loop is never taken for leaving on a guess.
bool expr_may_break(const AstExpr* e) {
    // Each case either answers or moves `e` to one remaining child and goes round again. A missing
    // child makes `e` null, which ends the loop with false, so optional parts need no check of
    // their own.
    while (e) {
        switch (e->kind) {
            case AstNodeKind::LiteralExpr:
            case AstNodeKind::IdentifierExpr:
            case AstNodeKind::SelfExpr:
            case AstNodeKind::NoneExpr:
            case AstNodeKind::ClosureExpr:  // its breaks would leave only its own loops
                return false;
            // For `a + b + c`, parsed as `(a + b) + c`, the loop recurses into `c`, steps to `a +
            // b`, recurses into `b` and steps to `a`. Stack depth therefore does not grow with the
            // length of the chain.
            case AstNodeKind::BinaryExpr: {  // left spine in a loop: chains are long
                auto* b = static_cast<const AstBinaryExpr*>(e);
                if (expr_may_break(b->rhs.get())) return true;
                e = b->lhs.get();
                continue;
            }
            // Answers false outright instead of falling to the default, which would make a loop
            // that merely mentions such a path count as one that can be left.
            case AstNodeKind::ScopeAccessExpr: return false;
            case AstNodeKind::UnaryExpr: e = static_cast<const AstUnaryExpr*>(e)->operand.get(); continue;
            case AstNodeKind::CastExpr: e = static_cast<const AstCastExpr*>(e)->operand.get(); continue;
            case AstNodeKind::TryExpr: e = static_cast<const AstTryExpr*>(e)->operand.get(); continue;
            case AstNodeKind::AwaitExpr: e = static_cast<const AstAwaitExpr*>(e)->operand.get(); continue;
            case AstNodeKind::MemberAccessExpr: e = static_cast<const AstMemberAccessExpr*>(e)->object.get(); continue;
            case AstNodeKind::TupleIndexExpr: e = static_cast<const AstTupleIndexExpr*>(e)->object.get(); continue;
            case AstNodeKind::IndexExpr: {
                auto* i = static_cast<const AstIndexExpr*>(e);
                if (expr_may_break(i->index.get())) return true;
                e = i->base.get();
                continue;
            }
            case AstNodeKind::RangeExpr: {
                auto* r = static_cast<const AstRangeExpr*>(e);
                if (expr_may_break(r->start.get())) return true;
                e = r->end.get();
                continue;
            }
            case AstNodeKind::NullCoalesceExpr: {
                auto* n = static_cast<const AstNullCoalesceExpr*>(e);
                if (expr_may_break(n->rhs.get())) return true;
                e = n->lhs.get();
                continue;
            }
            case AstNodeKind::TupleExpr: {
                for (const auto& x : static_cast<const AstTupleExpr*>(e)->elements)
                    if (expr_may_break(x.get())) return true;
                return false;
            }
            case AstNodeKind::ArrayLiteralExpr: {
                auto* a = static_cast<const AstArrayLiteralExpr*>(e);
                for (const auto& x : a->elements)
                    if (expr_may_break(x.get())) return true;
                // Both the listed and the repeated form are covered without asking which one this
                // is, since a null part answers false.
                return expr_may_break(a->repeat_value.get()) || expr_may_break(a->repeat_count.get());
            }
            case AstNodeKind::StructLiteralExpr: {
                auto* l = static_cast<const AstStructLiteralExpr*>(e);
                for (const FieldInit& f : l->fields)
                    if (expr_may_break(f.value.get())) return true;
                // The base expression is optional; when it is null the loop ends and the literal
                // counts as not breaking.
                e = l->base.get();
                continue;
            }
            case AstNodeKind::CallExpr: {
                for (const auto& a : static_cast<const AstCallExpr*>(e)->args)
                    if (expr_may_break(a.get())) return true;
                return false;
            }
            // In `a.f(x).g(y)` the arguments `y` and then `x` are checked by recursion, while the
            // walk steps from `g` to `f` to `a`, so long call chains stay flat on the stack.
            case AstNodeKind::MethodCallExpr: {  // receiver spine in a loop
                auto* m = static_cast<const AstMethodCallExpr*>(e);
                for (const auto& a : m->args)
                    if (expr_may_break(a.get())) return true;
                e = m->receiver.get();
                continue;
            }
            case AstNodeKind::MatchExpr: {
                for (const MatchArm& arm : static_cast<const AstMatchExpr*>(e)->arms) {
                    // An arm may carry a value, a body or both. The walkers accept null, so both
                    // are asked without a test.
                    if (expr_may_break(arm.value.get()) || stmt_may_break(arm.body.get())) return true;
                }
                return false;
            }
            case AstNodeKind::IfExpr: {
                auto* i = static_cast<const AstIfExpr*>(e);
                if (expr_may_break(i->cond.get()) || expr_may_break(i->then_branch.get())) return true;
                e = i->else_branch.get();
                continue;
            }
            case AstNodeKind::BlockExpr: {
                auto* b = static_cast<const AstBlockExpr*>(e);
                // When the block expression is itself a loop, a `break` in it ends that loop and
                // not the one being examined, so the body is not searched.
                return !b->is_loop && stmt_may_break(b->block.get());
            }
            case AstNodeKind::OrExpr: {
                // The fallback can be held as a statement, a block or an expression. All three are
                // searched before the walk continues into the value on the left.
                auto* o = static_cast<const AstOrExpr*>(e);
                if (o->fallback_stmt && stmt_may_break(o->fallback_stmt.get())) return true;
                if (stmt_may_break(o->fallback_block.get()) || expr_may_break(o->fallback_expr.get())) return true;
                e = o->value.get();
                continue;
            }
            // Reached by every expression kind without a case above. Answering true makes
            // `stmt_diverges` say the enclosing loop can end, which is the cautious result; a kind
            // should get its own case only once all its children are searched there.
            default: return true;
        }
    }
    return false;
}

// Whether a statement inside a loop body may leave that loop with `break`. Nested
// loops keep their own breaks.
bool stmt_may_break(const AstStmt* s) {
    // Absent blocks, arms and fallbacks come through here from the callers and hold no break.
    if (!s) return false;
    switch (s->kind) {
        case AstNodeKind::BreakStmt: return true;
        // `continue` stays within the loop, and the nested loop statements absorb the breaks in
        // their own bodies, so the search stops at them.
        case AstNodeKind::ContinueStmt:
        case AstNodeKind::WhileStmt:
        case AstNodeKind::ForStmt:
        case AstNodeKind::ForInStmt:
        case AstNodeKind::LoopStmt:
            return false;
        case AstNodeKind::BlockStmt:
            for (const auto& c : static_cast<const AstBlockStmt*>(s)->stmts)
                if (stmt_may_break(c.get())) return true;
            return false;
        case AstNodeKind::IfStmt: {
            // An else-if chain link by link, without recursion.
            const AstStmt* link = s;
            // `link` is never null here: it starts as `s` and moves on only after `else_branch`
            // was found to be set.
            while (link->kind == AstNodeKind::IfStmt) {
                auto* i = static_cast<const AstIfStmt*>(link);
                if (expr_may_break(i->cond.get()) || expr_may_break(i->subject.get()) ||
                    stmt_may_break(i->then_block.get())) {
                    return true;
                }
                if (!i->else_branch) return false;
                link = i->else_branch.get();
            }
            // The chain ended in a plain `else`, whose statement is not an if and is searched in
            // the ordinary way.
            return stmt_may_break(link);
        }
        case AstNodeKind::ExprStmt: return expr_may_break(static_cast<const AstExprStmt*>(s)->expr.get());
        case AstNodeKind::ReturnStmt: return expr_may_break(static_cast<const AstReturnStmt*>(s)->value.get());
        case AstNodeKind::AssignStmt: {
            auto* a = static_cast<const AstAssignStmt*>(s);
            return expr_may_break(a->target.get()) || expr_may_break(a->value.get());
        }
        default:
            // The declaration forms are recognised by class here instead of by kind tag. A
            // statement that matches neither is assumed to break, following the same cautious rule
            // as the expression walker.
            if (auto* v = dynamic_cast<const AstVarDeclStmt*>(s)) return expr_may_break(v->init.get());
            if (auto* d = dynamic_cast<const AstDestructureStmt*>(s)) return expr_may_break(d->init.get());
            return true;
    }
}

bool is_literal_true(const AstExpr* e) {
    if (!e || e->kind != AstNodeKind::LiteralExpr) return false;
    const auto* literal = static_cast<const AstLiteralExpr*>(e);
    // The text alone is not enough: the string literal "true" carries the same text and is told
    // apart only by its flag.
    return !literal->is_string && !literal->is_char && literal->text == "true";
}

}  // namespace

// A call of panic or exit leaves, unless the program defines its own.
static bool is_leaving_call(const SemanticAnalyzer& a, const AstExpr* e) {
    // Only the expression itself is tested, not its operands, so `1 + panic("x")` does not count
    // as a leaving call.
    if (!e || e->kind != AstNodeKind::CallExpr) return false;
    const std::string& callee = static_cast<const AstCallExpr*>(e)->callee;
    return is_leaving_function(callee) && !a.functions.count(callee);
}

// Walks an else-if chain iteratively; blocks and matches recurse once per
// nesting level of the tree.
bool SemanticAnalyzer::stmt_diverges(const AstStmt* stmt) const {
    // True means control surely does not go past the statement; false means only that this could
    // not be shown. For `loop { if done { break; } }` the body search finds the break, so the
    // answer is false; without the break it is true.
    while (stmt) {
        switch (stmt->kind) {
            case AstNodeKind::ReturnStmt: return true;
            case AstNodeKind::BlockStmt: {
                // One leaving statement is enough wherever it stands in the block, because control
                // cannot get past it.
                for (const auto& s : static_cast<const AstBlockStmt*>(stmt)->stmts)
                    if (stmt_diverges(s.get())) return true;
                return false;
            }
            case AstNodeKind::IfStmt: {
                auto* ifs = static_cast<const AstIfStmt*>(stmt);
                // Without an else the condition may fail and control falls through. In `if a {
                // return 1; } else if b { return 2; }` the first link passes, the second has no
                // else, and the result is false.
                if (!ifs->else_branch || !stmt_diverges(ifs->then_block.get())) return false;
                stmt = ifs->else_branch.get();
                continue;
            }
            case AstNodeKind::ExprStmt: {
                const AstExpr* e = static_cast<const AstExprStmt*>(stmt)->expr.get();
                if (is_leaving_call(*this, e)) return true;
                const AstMatchExpr* m = as_match(e);
                // A match leaves only if some arm is certain to run and every arm leaves. Without
                // a catch-all the arms are not taken as covering every value, and an arm without a
                // body merely yields a value.
                if (!m || !m->has_catch_all || m->arms.empty()) return false;
                for (const MatchArm& arm : m->arms)
                    if (!arm.body || !stmt_diverges(arm.body.get())) return false;
                return true;
            }
            // A `loop` that no `break` leaves never ends normally.
            case AstNodeKind::LoopStmt: return !stmt_may_break(static_cast<const AstLoopStmt*>(stmt)->body.get());
            // So does `while true`: only a `break` gets past it.
            case AstNodeKind::WhileStmt: {
                auto* w = static_cast<const AstWhileStmt*>(stmt);
                // The condition must be the literal `true` itself; no constant folding is done, so
                // a condition such as `1 == 1` counts as one that can fail.
                return !w->is_while_let && is_literal_true(w->cond.get()) && !stmt_may_break(w->body.get());
            }
            default: return false;
        }
    }
    return false;
}

// The last statement of each block on the tail path: an expression statement
// becomes a generated return; an if with an else, a nested block, and the two
// arms of a lowered `if let` are followed into.
void SemanticAnalyzer::make_tail_return(AstStmt* stmt) {
    // For `{ if c { 1 } else { 2 } }` the loop steps from the block to its if, recurses into the
    // then block, which becomes `return 1`, and carries on into the else block, which becomes
    // `return 2`.
    while (stmt) {
        if (stmt->kind == AstNodeKind::BlockStmt) {
            auto* block = static_cast<AstBlockStmt*>(stmt);
            if (block->stmts.empty()) return;
            // A reference to the owning slot in the block, not a copy, so that the assignment
            // further down replaces the statement inside the tree.
            AstStmtPtr& last = block->stmts.back();
            if (!last) return;
            if (last->kind == AstNodeKind::IfStmt || last->kind == AstNodeKind::BlockStmt) {
                stmt = last.get();
                continue;
            }
            if (last->kind != AstNodeKind::ExprStmt) return;
            auto* es = static_cast<AstExprStmt*>(last.get());
            if (!es->expr) return;
            // Origin 1 marks a match lowered from `if let`. Its arms are rewritten one by one,
            // whereas any other match in tail position becomes the value of a single return as a
            // whole.
            if (const AstMatchExpr* m = as_match(es->expr.get()); m && m->match_origin == 1) {
                // An empty second arm yields no value, so the whole match is left as a statement
                // and the first arm gets no return either.
                if (m->arms.size() == 2 && m->arms[1].body && !m->arms[1].body->stmts.empty()) {
                    make_tail_return(m->arms[0].body.get());
                    make_tail_return(m->arms[1].body.get());
                }
                return;
            }
            // The call does not come back, so there is no value to return and the statement stays
            // as it is.
            if (is_leaving_call(*this, es->expr.get())) return;
            // Position and expression must be taken from `es` before the slot is overwritten,
            // because that assignment destroys the statement `es` points to.
            auto ret = std::make_unique<AstReturnStmt>(es->line, es->column);
            ret->value = std::move(es->expr);
            // Sets the generated return apart from one written in the source.
            ret->is_implicit = true;
            last = std::move(ret);
            return;
        }
        if (stmt->kind == AstNodeKind::IfStmt) {
            auto* ifs = static_cast<AstIfStmt*>(stmt);
            // With no else one path yields nothing, so the then block is not rewritten either.
            if (!ifs->else_branch) return;
            make_tail_return(ifs->then_block.get());
            stmt = ifs->else_branch.get();
            continue;
        }
        return;
    }
}

bool ends_with_value(const AstStmt* stmt) {
    // Follows the last statement down to its end. Unlike `make_tail_return` it changes nothing and
    // looks into the arms of every match, not only those lowered from `if let`.
    while (stmt) {
        if (stmt->kind == AstNodeKind::BlockStmt) {
            auto* block = static_cast<const AstBlockStmt*>(stmt);
            if (block->stmts.empty()) return false;
            stmt = block->stmts.back().get();
            continue;
        }
        if (stmt->kind == AstNodeKind::IfStmt) {
            auto* ifs = static_cast<const AstIfStmt*>(stmt);
            // Both branches must end with a value: `if c { 1 } else { }` gives false because the
            // empty else block has no last statement.
            if (!ifs->else_branch || !ends_with_value(ifs->then_block.get())) return false;
            stmt = ifs->else_branch.get();
            continue;
        }
        if (const AstExprStmt* es = as_expr_stmt(stmt)) {
            if (!es->expr) return false;
            if (const AstMatchExpr* m = as_match(es->expr.get())) {
                // Arms without a body are skipped and do not count against the match; one body
                // that does not end with a value is enough to reject it.
                for (const MatchArm& arm : m->arms)
                    if (arm.body && !ends_with_value(arm.body.get())) return false;
            }
            return true;
        }
        // Any other last statement gives no value, an explicit `return` included.
        return false;
    }
    return false;
}

bool has_bare_return(const AstStmt* stmt) {
    while (stmt) {
        switch (stmt->kind) {
            // `return;` gives true and `return x;` false. Finding a valued return does not settle
            // the whole tree, since the callers higher up go on to the other statements.
            case AstNodeKind::ReturnStmt: return !static_cast<const AstReturnStmt*>(stmt)->value;
            case AstNodeKind::BlockStmt:
                for (const auto& s : static_cast<const AstBlockStmt*>(stmt)->stmts)
                    if (has_bare_return(s.get())) return true;
                return false;
            case AstNodeKind::IfStmt: {
                auto* ifs = static_cast<const AstIfStmt*>(stmt);
                if (has_bare_return(ifs->then_block.get())) return true;
                stmt = ifs->else_branch.get();
                continue;
            }
            // Loop bodies are entered here, unlike in the break search, because a return inside a
            // loop still leaves the function.
            case AstNodeKind::WhileStmt: stmt = static_cast<const AstWhileStmt*>(stmt)->body.get(); continue;
            case AstNodeKind::ForStmt: stmt = static_cast<const AstForStmt*>(stmt)->body.get(); continue;
            case AstNodeKind::ForInStmt: stmt = static_cast<const AstForInStmt*>(stmt)->body.get(); continue;
            case AstNodeKind::LoopStmt: stmt = static_cast<const AstLoopStmt*>(stmt)->body.get(); continue;
            case AstNodeKind::ExprStmt: {
                // Only a match standing directly as a statement is entered, through its arm
                // bodies. Returns nested in other expressions, such as closures, are not looked
                // for.
                const AstMatchExpr* m = as_match(static_cast<const AstExprStmt*>(stmt)->expr.get());
                if (!m) return false;
                for (const MatchArm& arm : m->arms)
                    if (has_bare_return(arm.body.get())) return true;
                return false;
            }
            default: return false;
        }
    }
    return false;
}

void adopt_annotated_generic_type(AstExpr* expr, const std::string& annotation) {
    // Anything but a struct literal, including a missing initialiser, is left untouched.
    if (!expr || expr->kind != AstNodeKind::StructLiteralExpr) return;
    auto* lit = static_cast<AstStructLiteralExpr*>(expr);
    const std::size_t open = annotation.find('<');
    if (annotation.empty() || open == std::string::npos) return;
    // Type arguments written on the literal itself win over the annotation.
    if (lit->type_name.find('<') != std::string::npos) return;
    // The literal must name exactly what precedes the `<`. With annotation `Pair<i32, string>`,
    // `open` is 4, so a literal `Pair` takes the whole annotation as its type name, while `Pai` or
    // `Pairs` keeps its own.
    if (annotation.compare(0, open, lit->type_name) != 0 || lit->type_name.size() != open) return;
    lit->type_name = annotation;
}

}  // namespace kest::frontend
