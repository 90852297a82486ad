// Teardown of long chains. `a + b + c + ...`, `x.f().g()...` and else-if chains are
// read by loops and may hold tens of thousands of links; the default destructors would
// recurse once per link. These take the spine apart one link at a time instead.
#include "frontend/syntax/ast_expr.h"

namespace kest::frontend {

namespace {

// The child along which a chain grows, for every node class that has one such child;
// later stages may wrap chain links in other one-operand nodes (a dereference of a
// receiver), so the teardown follows those too.
AstExprPtr* spine_child(AstExpr& e) {
    switch (e.kind) {
        case AstNodeKind::BinaryExpr: return &static_cast<AstBinaryExpr&>(e).lhs;
        case AstNodeKind::MethodCallExpr: return &static_cast<AstMethodCallExpr&>(e).receiver;
        case AstNodeKind::UnaryExpr: return &static_cast<AstUnaryExpr&>(e).operand;
        case AstNodeKind::MemberAccessExpr: return &static_cast<AstMemberAccessExpr&>(e).object;
        case AstNodeKind::TupleIndexExpr: return &static_cast<AstTupleIndexExpr&>(e).object;
        case AstNodeKind::IndexExpr: return &static_cast<AstIndexExpr&>(e).base;
        case AstNodeKind::SliceExpr: return &static_cast<AstSliceExpr&>(e).base;
        case AstNodeKind::CastExpr: return &static_cast<AstCastExpr&>(e).operand;
        case AstNodeKind::TryExpr: return &static_cast<AstTryExpr&>(e).operand;
        case AstNodeKind::AwaitExpr: return &static_cast<AstAwaitExpr&>(e).operand;
        case AstNodeKind::OptionalChainExpr: return &static_cast<AstOptionalChainExpr&>(e).object;
        case AstNodeKind::NullCoalesceExpr: return &static_cast<AstNullCoalesceExpr&>(e).lhs;
        case AstNodeKind::IfExpr: return &static_cast<AstIfExpr&>(e).else_branch;
        default: return nullptr;
    }
}

// Destroys `head` and the spine below it: each link loses its spine child before it
// is destroyed, so no destructor meets more than one link.
void release_spine(AstExprPtr& head) {
    AstExprPtr link = std::move(head);
    while (link) {
        AstExprPtr* child = spine_child(*link);
        if (child == nullptr) break;  // an ordinary node: its own destructor is shallow
        AstExprPtr next = std::move(*child);
        link.reset();
        link = std::move(next);
    }
}

}  // namespace

AstBinaryExpr::~AstBinaryExpr() { release_spine(lhs); }

AstMethodCallExpr::~AstMethodCallExpr() { release_spine(receiver); }

AstIfExpr::~AstIfExpr() { release_spine(else_branch); }

AstIfStmt::~AstIfStmt() {
    AstStmtPtr link = std::move(else_branch);
    while (link && link->kind == AstNodeKind::IfStmt) {
        AstStmtPtr next = std::move(static_cast<AstIfStmt&>(*link).else_branch);
        link.reset();
        link = std::move(next);
    }
}

}  // namespace kest::frontend
