/*
 * Walks a parsed module depth first and hands each statement it pops to a callback. The
 * declarations seed a stack; the loop pops a node, step() sorts it into declaration, statement or
 * expression, and the matching code pushes that node's children for later turns. Expressions are
 * walked though not reported, because closures, match arms and block expressions can hold
 * statements. The stack keeps plain pointers into the tree, so the module must stay alive and
 * unchanged until the walk returns.
 */
#include "lsp/syntax_walk.h"

#include <vector>

namespace kest::lsp {

using namespace frontend;

namespace {

class Walk {
public:
    // Keeps a reference to the callable, not a copy, so the callable must outlive the walk;
    // for_each_statement runs the whole walk within one expression.
    explicit Walk(const std::function<void(const AstStmt&)>& visit) : visit_(visit) {}

    void module(const AstModule& m) {
        for (const auto& d : m.decls) push(d.get());
        // The last node pushed is the first popped, so siblings come out in reverse: of an `if`
        // with both branches, the else branch and what lies below it are visited before the then
        // block. A parent still comes before its own children.
        while (!stack_.empty()) {
            const AstNode* node = stack_.back();
            // The node has to leave the stack before step() runs, or pop_back() would remove a
            // child just pushed instead.
            stack_.pop_back();
            step(node);
        }
    }

private:
    void push(const AstNode* node) {
        // Optional children, such as a missing else branch, are null and are dropped here. Callers
        // therefore push without checking, and step() can read node->kind at once.
        if (node != nullptr) stack_.push_back(node);
    }
    // A template because the lists hold pointers to different node types; each needs only a get()
    // whose result converts to const AstNode*.
    template <class Ptr>
    void push_all(const std::vector<Ptr>& nodes) {
        for (const auto& n : nodes) push(n.get());
    }
    void params(const std::vector<Param>& list) {
        for (const Param& p : list) push(p.default_value.get());
    }

    void step(const AstNode* node) {
        // The declarations listed here return from their case, so they are not reported. Other
        // kinds break out to the casts below.
        switch (node->kind) {
            case AstNodeKind::FuncDecl: {
                const auto* f = static_cast<const AstFuncDecl*>(node);
                params(f->params);
                push(f->body.get());
                return;
            }
            case AstNodeKind::GlobalVarDecl: push(static_cast<const AstGlobalVarDecl*>(node)->var.get()); return;
            case AstNodeKind::StructDecl:
                for (const FieldDecl& f : static_cast<const AstStructDecl*>(node)->fields) push(f.default_value.get());
                return;
            case AstNodeKind::TraitDecl:
                for (const TraitMethod& m : static_cast<const AstTraitDecl*>(node)->methods) {
                    params(m.params);
                    push(m.default_body.get());
                }
                return;
            case AstNodeKind::ImplDecl: {
                const auto* impl = static_cast<const AstImplDecl*>(node);
                // Methods go on the stack as nodes of their own; their parameters and bodies are
                // reached when they are popped and handled by kind.
                for (const auto& m : impl->methods) push(m.get());
                // Associated constants are held as a list of Param, so their values are reached
                // through default_value.
                params(impl->assoc_consts);
                return;
            }
            default: break;
        }
        // The casts find the family of a node without a second list of kinds. A node that is
        // neither statement nor expression is dropped, with nothing pushed.
        if (const auto* stmt = dynamic_cast<const AstStmt*>(node)) {
            // A compound statement is reported as well as its contents: a block holding one
            // `return` gives two calls, first the block, then the return.
            visit_(*stmt);
            statement(stmt);
        } else if (const auto* expr = dynamic_cast<const AstExpr*>(node)) {
            expression(expr);
        }
    }

    void statement(const AstStmt* node) {
        // A kind with children needs its own case: a statement of an unlisted kind is still
        // reported, but nothing below it is reached.
        switch (node->kind) {
            case AstNodeKind::BlockStmt: push_all(static_cast<const AstBlockStmt*>(node)->stmts); return;
            case AstNodeKind::IfStmt: {
                const auto* s = static_cast<const AstIfStmt*>(node);
                push(s->cond.get());
                push(s->subject.get());
                push(s->then_block.get());
                push(s->else_branch.get());
                return;
            }
            case AstNodeKind::WhileStmt: {
                const auto* s = static_cast<const AstWhileStmt*>(node);
                push(s->cond.get());
                push(s->subject.get());
                push(s->body.get());
                return;
            }
            case AstNodeKind::ForStmt: {
                const auto* s = static_cast<const AstForStmt*>(node);
                // The header parts go back through step() like the body, so one that is a
                // statement is reported too.
                push(s->init.get());
                push(s->cond.get());
                push(s->step.get());
                push(s->body.get());
                return;
            }
            case AstNodeKind::ForInStmt: {
                const auto* s = static_cast<const AstForInStmt*>(node);
                push(s->iterable.get());
                push(s->body.get());
                return;
            }
            case AstNodeKind::BreakStmt: push(static_cast<const AstBreakStmt*>(node)->value.get()); return;
            case AstNodeKind::DeferStmt: push(static_cast<const AstDeferStmt*>(node)->body.get()); return;
            case AstNodeKind::AssignStmt: {
                const auto* s = static_cast<const AstAssignStmt*>(node);
                push(s->target.get());
                push(s->value.get());
                return;
            }
            case AstNodeKind::VarDeclStmt:  // also DestructureStmt
                // Two classes share this kind, so the kind alone does not justify a static_cast,
                // which would be undefined behaviour on the wrong class. The dynamic_cast tells
                // them apart.
                if (const auto* let = dynamic_cast<const AstVarDeclStmt*>(node)) {
                    push(let->init.get());
                } else if (const auto* d = dynamic_cast<const AstDestructureStmt*>(node)) {
                    push(d->init.get());
                }
                return;
            case AstNodeKind::ScopeStmt: {
                const auto* s = static_cast<const AstScopeStmt*>(node);
                push(s->value.get());
                push(s->body.get());
                return;
            }
            case AstNodeKind::ReturnStmt: push(static_cast<const AstReturnStmt*>(node)->value.get()); return;
            case AstNodeKind::ExprStmt: push(static_cast<const AstExprStmt*>(node)->expr.get()); return;
            case AstNodeKind::LoopStmt: push(static_cast<const AstLoopStmt*>(node)->body.get()); return;
            default: return;
        }
    }

    void expression(const AstExpr* node) {
        // Pushing the operands keeps statements nested in them reachable. For a sum whose right
        // side is a block expression, both operands are pushed, the block expression then pushes
        // its block, and step() reports that block. As with statements, an unlisted kind ends the
        // walk on its branch.
        switch (node->kind) {
            case AstNodeKind::CallExpr: push_all(static_cast<const AstCallExpr*>(node)->args); return;
            case AstNodeKind::MethodCallExpr: {
                const auto* e = static_cast<const AstMethodCallExpr*>(node);
                push(e->receiver.get());
                push_all(e->args);
                return;
            }
            case AstNodeKind::BinaryExpr: {
                const auto* e = static_cast<const AstBinaryExpr*>(node);
                push(e->lhs.get());
                push(e->rhs.get());
                return;
            }
            case AstNodeKind::UnaryExpr: push(static_cast<const AstUnaryExpr*>(node)->operand.get()); return;
            case AstNodeKind::IndexExpr: {
                const auto* e = static_cast<const AstIndexExpr*>(node);
                push(e->base.get());
                push(e->index.get());
                return;
            }
            case AstNodeKind::ArrayLiteralExpr: {
                const auto* e = static_cast<const AstArrayLiteralExpr*>(node);
                push_all(e->elements);
                push(e->repeat_value.get());
                push(e->repeat_count.get());
                return;
            }
            case AstNodeKind::JsonObjectExpr:
                for (const JsonEntry& entry : static_cast<const AstJsonObjectExpr*>(node)->entries) {
                    push(entry.value.get());
                }
                return;
            case AstNodeKind::MemberAccessExpr: push(static_cast<const AstMemberAccessExpr*>(node)->object.get()); return;
            case AstNodeKind::StructLiteralExpr: {
                const auto* e = static_cast<const AstStructLiteralExpr*>(node);
                for (const FieldInit& f : e->fields) push(f.value.get());
                push(e->base.get());
                return;
            }
            case AstNodeKind::MatchExpr: {
                const auto* e = static_cast<const AstMatchExpr*>(node);
                push(e->subject.get());
                // The guard is a part of `condition`, which is walked already.
                for (const MatchArm& arm : e->arms) {
                    push_all(arm.patterns);
                    push(arm.condition.get());
                    push(arm.value.get());
                    push(arm.body.get());
                }
                return;
            }
            case AstNodeKind::ClosureExpr: {
                // A block body is popped as a statement and reported; an expression body is only
                // searched for statements.
                const auto* e = static_cast<const AstClosureExpr*>(node);
                push(e->body_expr.get());
                push(e->body_block.get());
                return;
            }
            case AstNodeKind::TryExpr: push(static_cast<const AstTryExpr*>(node)->operand.get()); return;
            case AstNodeKind::OptionalChainExpr: {
                const auto* e = static_cast<const AstOptionalChainExpr*>(node);
                push(e->object.get());
                push_all(e->args);
                return;
            }
            case AstNodeKind::NullCoalesceExpr: {
                const auto* e = static_cast<const AstNullCoalesceExpr*>(node);
                push(e->lhs.get());
                push(e->rhs.get());
                return;
            }
            case AstNodeKind::AwaitExpr: push(static_cast<const AstAwaitExpr*>(node)->operand.get()); return;
            case AstNodeKind::RangeExpr: {
                const auto* e = static_cast<const AstRangeExpr*>(node);
                push(e->start.get());
                push(e->end.get());
                return;
            }
            case AstNodeKind::TupleExpr: push_all(static_cast<const AstTupleExpr*>(node)->elements); return;
            case AstNodeKind::TupleIndexExpr: push(static_cast<const AstTupleIndexExpr*>(node)->object.get()); return;
            case AstNodeKind::CastExpr: push(static_cast<const AstCastExpr*>(node)->operand.get()); return;
            case AstNodeKind::IfExpr: {
                const auto* e = static_cast<const AstIfExpr*>(node);
                push(e->cond.get());
                push(e->then_branch.get());
                push(e->else_branch.get());
                return;
            }
            case AstNodeKind::SliceExpr: {
                const auto* e = static_cast<const AstSliceExpr*>(node);
                push(e->base.get());
                push(e->start.get());
                push(e->end.get());
                return;
            }
            case AstNodeKind::OrExpr: {
                const auto* e = static_cast<const AstOrExpr*>(node);
                // Whichever fallback forms are null are dropped by push(), so no test of the form
                // in use is needed.
                push(e->value.get());
                push(e->fallback_stmt.get());
                push(e->fallback_block.get());
                push(e->fallback_expr.get());
                return;
            }
            case AstNodeKind::BlockExpr: push(static_cast<const AstBlockExpr*>(node)->block.get()); return;
            default: return;
        }
    }

    const std::function<void(const AstStmt&)>& visit_;
    std::vector<const AstNode*> stack_;
};

}  // namespace

// Each call has its own Walk and stack, so a callback may start another walk, even over the same
// module.
void for_each_statement(const AstModule& module, const std::function<void(const AstStmt&)>& visit) {
    Walk(visit).module(module);
}

}  // namespace kest::lsp
