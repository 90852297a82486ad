// Expressions that produce a value through control flow: blocks and loops used
// as values, if expressions, and `or`.
#include <string>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

bool keeps_value_text(const Type& type) {
    return type.kind != TypeKind::Void && type.kind != TypeKind::Fn && type.kind != TypeKind::Other;
}

bool ends_in_expression(const AstBlockStmt* block) {
    return block && !block->stmts.empty() && block->stmts.back() &&
           block->stmts.back()->kind == AstNodeKind::ExprStmt;
}

}  // namespace

Type SemanticAnalyzer::visit_block_expr(AstBlockExpr* expr) {
    const int saved_loop_depth = loop_depth;
    loop_depth = 0;
    ++value_context_depth;
    ++value_block_depth;
    Type result = block_type(expr->block.get());
    --value_block_depth;
    --value_context_depth;
    loop_depth = saved_loop_depth;
    if (keeps_value_text(result)) expr->value_type = type_annotation_text(result);
    expr->has_value = result.kind != TypeKind::Void && ends_in_expression(expr->block.get());
    return result;
}

// The breaks inside the body feed the context pushed here (the break rule of
// the statement checker); the loop's value is what they carried.
Type SemanticAnalyzer::visit_loop_expr(AstBlockExpr* expr) {
    const int saved_loop_depth = loop_depth;
    ++value_context_depth;
    loop_depth = 1;
    ++value_block_depth;
    LoopValueContext context;
    context.loop_depth = 1;
    context.value_context_depth = value_context_depth;
    loop_values.push_back(context);

    push_scope();
    visit_stmt(expr->block.get());
    pop_scope();

    const Type value = loop_values.back().value_type;
    const bool has_value = loop_values.back().has_value;
    loop_values.pop_back();
    --value_block_depth;
    loop_depth = saved_loop_depth;
    --value_context_depth;

    if (has_value) {
        if (keeps_value_text(value)) expr->value_type = type_annotation_text(value);
        expr->has_value = true;
        return value;
    }
    engine->error_with_help("this 'loop' is used as a value but never produces one", "end it with 'break <value>'",
                            expr->line, expr->column, 1);
    return Type{};
}

Type SemanticAnalyzer::visit_if_expr(AstIfExpr* expr) {
    // An else-if chain is walked link by link, without recursion: the conditions and
    // then branches in order, then the last else, then each link's type from the
    // innermost out, as a recursive walk would report them.
    std::vector<std::pair<AstIfExpr*, Type>> links;
    AstExpr* rest = expr;
    while (rest != nullptr && rest->kind == AstNodeKind::IfExpr) {
        auto* link = static_cast<AstIfExpr*>(rest);
        const Type condition = visit_expr(link->cond.get());
        if (condition.kind != TypeKind::Bool && condition.kind != TypeKind::Other) {
            engine->error("if expression condition must be bool, got " + condition.to_string(), link->line,
                          link->column, 1);
        }
        links.emplace_back(link, visit_expr(link->then_branch.get()));
        rest = link->else_branch.get();
    }
    Type else_type = visit_expr(rest);
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        const Type& then_type = it->second;
        if (then_type.kind == TypeKind::Other) continue;  // the link's type is its else branch's
        if (else_type.kind != TypeKind::Other && then_type != else_type) {
            engine->error("if expression branches have different types: " + then_type.to_string() + " and " +
                              else_type.to_string(),
                          it->first->line, it->first->column, 1);
            else_type = Type{};
            continue;
        }
        else_type = then_type;
    }
    return else_type;
}

Type SemanticAnalyzer::visit_or_expr(AstOrExpr* expr) {
    const Type value = visit_expr(expr->value.get());
    const std::string text = value.to_string();
    const bool is_result = text.compare(0, 7, "Result<") == 0;
    const bool is_option = text.compare(0, 7, "Option<") == 0;

    if (!is_result && !is_option) {
        if (!value.is_unknown()) {
            engine->error("'or' operator requires Result or Option type, got '" + text + "'", expr->line,
                          expr->column, 1);
            return Type{};
        }
        if (expr->fallback_block) {
            visit_stmt(expr->fallback_block.get());
            return Type{};
        }
        if (expr->fallback_stmt) {
            visit_stmt(expr->fallback_stmt.get());
            return Type{};
        }
        return visit_expr(expr->fallback_expr.get());
    }

    if (expr->fallback_block) {
        visit_stmt(expr->fallback_block.get());
        if (!always_leaves(expr->fallback_block.get()))
            engine->error("'or' block must not fall through (must return, break, or continue)", expr->line,
                          expr->column, 1);
    } else if (expr->fallback_stmt) {
        visit_stmt(expr->fallback_stmt.get());
    } else {
        visit_expr(expr->fallback_expr.get());
    }

    // The payload is the first type argument, split by depth so that a payload
    // holding a comma (`Result<HashMap<K, V>, E>`) stays whole.
    std::string base;
    std::vector<std::string> args;
    split_generic_args(text, base, args);
    if (args.empty()) return Type{};
    return resolve_type(args[0]);
}

// One walk that decides what `stmt_diverges` and the structural rules would
// decide together: a statement that diverges also always leaves, and each rule
// of the one has the same shape in the other, so the answer needs no second
// descent per level.
bool SemanticAnalyzer::always_leaves(const AstStmt* stmt) const {
    if (!stmt) return false;
    switch (stmt->kind) {
        case AstNodeKind::BreakStmt:
        case AstNodeKind::ContinueStmt:
        case AstNodeKind::ReturnStmt: return true;
        case AstNodeKind::BlockStmt: {
            for (const auto& inner : static_cast<const AstBlockStmt*>(stmt)->stmts)
                if (always_leaves(inner.get())) return true;
            return false;
        }
        case AstNodeKind::IfStmt: {
            // An else-if chain link by link, without recursion.
            const AstStmt* link = stmt;
            while (link->kind == AstNodeKind::IfStmt) {
                const auto* branch = static_cast<const AstIfStmt*>(link);
                if (!branch->else_branch || !always_leaves(branch->then_block.get())) return false;
                link = branch->else_branch.get();
            }
            return always_leaves(link);
        }
        case AstNodeKind::ExprStmt: {
            const AstExpr* expr = static_cast<const AstExprStmt*>(stmt)->expr.get();
            if (!expr) return false;
            if (expr->kind == AstNodeKind::CallExpr) {
                const std::string& callee = static_cast<const AstCallExpr*>(expr)->callee;
                return is_leaving_function(callee) && functions.count(callee) == 0;
            }
            if (expr->kind == AstNodeKind::MatchExpr) {
                const auto* match = static_cast<const AstMatchExpr*>(expr);
                if (!match->has_catch_all || match->arms.empty()) return false;
                for (const MatchArm& arm : match->arms)
                    if (!arm.body || !always_leaves(arm.body.get())) return false;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

}  // namespace kest::frontend
