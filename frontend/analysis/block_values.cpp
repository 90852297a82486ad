// The value of a block used as a value, and the type text of an expression
// where its Type alone says only "auto" (`None`, `Some(..)`).
#include <string>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

Type SemanticAnalyzer::block_type(AstBlockStmt* block) {
    if (!block) return Type::of_kind(TypeKind::Void);
    const AstStmt* saved_tail = block_tail_stmt;
    const AstStmt* last = block->stmts.empty() ? nullptr : block->stmts.back().get();
    const bool ends_in_expression = last && last->kind == AstNodeKind::ExprStmt;
    block_tail_stmt = ends_in_expression ? last : nullptr;
    block_tail_type = Type::of_kind(TypeKind::Void);
    visit_stmt(block);
    block_tail_stmt = saved_tail;
    // The last statement is read again: checking may have rewritten it.
    last = block->stmts.empty() ? nullptr : block->stmts.back().get();
    if (ends_in_expression && last && last->kind == AstNodeKind::ExprStmt) {
        // An `if let` made into a match is checked as a statement, so its Type
        // says nothing of the values its arms end with.
        const auto* tail = static_cast<const AstExprStmt*>(last)->expr.get();
        const bool lowered_if_let = tail && tail->kind == AstNodeKind::MatchExpr &&
                                    static_cast<const AstMatchExpr*>(tail)->match_origin != 0;
        if (lowered_if_let && block_tail_type.kind == TypeKind::Void && ends_with_value(block)) return Type{};
        return block_tail_type;
    }
    if (stmt_diverges(block)) return Type{};
    // A block that ends with `if c { a } else { b }` produces a value on every
    // path; its branches are checked as statements, so the value's Type is not
    // known here, but it is no void (that would refuse `let n: i32 = { if .. }`).
    if (ends_with_value(block)) return Type{};
    return Type::of_kind(TypeKind::Void);
}

// The argument of `Some(x)` has been typed with the call; its Type was kept
// then and is reused here, so the argument is never typed a second time.
std::string SemanticAnalyzer::expr_type_text(const AstExpr* expr, const Type& type) {
    std::string text = type_annotation_text(type);
    if (text != "auto" || !expr) return text;
    if (expr->kind == AstNodeKind::IdentifierExpr && static_cast<const AstIdentifierExpr*>(expr)->name == "None")
        return "None";
    if (expr->kind != AstNodeKind::CallExpr) return "auto";
    const auto* call = static_cast<const AstCallExpr*>(expr);
    if (call->callee != "Some" || call->args.size() != 1 || !call->args[0]) return "auto";
    const AstExpr* argument = call->args[0].get();
    Type argument_type;
    auto kept = some_argument_types.find(argument);
    if (kept != some_argument_types.end() && kept->second) {
        argument_type = *kept->second;
    } else {
        // Never typed yet (a caller outside the walk): type it now, once.
        argument_type = visit_expr(const_cast<AstExpr*>(argument));
        some_argument_types[argument] = argument_type;
        note_some_argument_node(argument);
    }
    const std::string inner = expr_type_text(argument, argument_type);
    if (inner != "None" && inner.find("auto") == std::string::npos) return "Option<" + inner + ">";
    return "auto";
}

}  // namespace kest::frontend
