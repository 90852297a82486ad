// Blocks and simple statements. Several forms are lowered here so later stages
// see fewer: `x++` and `t op= e` become plain assignments of a binary
// expression, and a local `fn` becomes an immutable variable holding a closure.
#include <cctype>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

bool is_prefix_operator(TokenKind kind) {
    return kind == TokenKind::Minus || kind == TokenKind::Star || kind == TokenKind::Bang ||
           kind == TokenKind::Tilde || kind == TokenKind::And || kind == TokenKind::StarStar;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

const char* Parser::compound_operator_text(TokenKind kind) {
    switch (kind) {
        case TokenKind::PlusEqual: return "+";
        case TokenKind::MinusEqual: return "-";
        case TokenKind::StarStarEqual: return "**";
        case TokenKind::StarEqual: return "*";
        case TokenKind::SlashEqual: return "/";
        case TokenKind::PercentEqual: return "%";
        case TokenKind::AndEqual: return "&";
        case TokenKind::OrEqual: return "|";
        case TokenKind::CaretEqual: return "^";
        case TokenKind::LessLessEqual: return "<<";
        case TokenKind::GreaterGreaterEqual: return ">>";
        default: return nullptr;
    }
}

// block: '{' statement* '}'
AstBlockPtr Parser::parse_block() {
    NestingGuard guard(*this);
    if (!guard.ok()) return std::make_unique<AstBlockStmt>(peek().line, peek().column);
    if (check(TokenKind::LBrace)) {
        advance();
    } else {
        // `if a = b {`: go on from the '{' later on the line, when there is one.
        expect(TokenKind::LBrace, "expected '{'");
        skip_to_brace_on_line();
        match(TokenKind::LBrace);
    }
    auto block = std::make_unique<AstBlockStmt>(previous().line, previous().column);
    const int32_t owner_indent = unbalanced_braces ? line_indent(pos - 1) : 0;
    std::size_t statement_start = pos;
    while (!is_at_end() && !check(TokenKind::RBrace)) {
        resynchronize(statement_start);
        if (is_at_end() || check(TokenKind::RBrace)) break;
        // In a file with a '}' missing, an item keyword no deeper than the line that
        // opened this block begins the next item: this block is the one left open.
        if (unbalanced_braces && at_item_keyword_line_start(owner_indent)) break;
        statement_start = pos;
        AstStmtPtr stmt = parse_statement();
        if (stmt) {
            block->stmts.push_back(std::move(stmt));
        } else {
            synchronize_statement();
        }
    }
    expect(TokenKind::RBrace, "expected '}'");
    block->end_line = previous().line;
    return block;
}

// statement: local-fn | let | return | if | while | for | break | continue | defer | scope | const
//          | loop | destructuring | block | assignment | increment | expression [';']
AstStmtPtr Parser::parse_statement() {
    NestingGuard guard(*this);
    if (!guard.ok()) return std::make_unique<AstExprStmt>(peek().line, peek().column);
    const Token& token = peek();
    switch (token.kind) {
        case TokenKind::Identifier: {
            const TokenKind next = peek_at(1).kind;
            if (next == TokenKind::Colon) return parse_typed_var_decl();
            if (next == TokenKind::Assign) return parse_assignment();
            if (next == TokenKind::PlusPlus || next == TokenKind::MinusMinus) return parse_increment(true);
            if (compound_operator_text(next)) return parse_compound_assignment(true);
            return parse_target_statement();
        }
        case TokenKind::KwFn: {
            advance();
            AstStmtPtr stmt = parse_local_function();
            skip_semicolon();
            return stmt;
        }
        case TokenKind::KwLet:
            advance();
            return parse_let_statement();
        case TokenKind::KwReturn:
            advance();
            return parse_return_statement();
        case TokenKind::KwIf:
        case TokenKind::KwWhile:
        case TokenKind::KwFor: {
            advance();
            AstStmtPtr stmt = token.kind == TokenKind::KwIf      ? parse_if_statement()
                              : token.kind == TokenKind::KwWhile ? parse_while_statement()
                                                                 : parse_for_statement();
            // A ';' after a statement that ends in a block is harmless: macro
            // bodies put one after every line, a block's closing '}' included.
            skip_semicolon();
            return stmt;
        }
        case TokenKind::KwBreak:
            advance();
            return parse_break_statement();
        case TokenKind::KwContinue:
            advance();
            return parse_continue_statement();
        case TokenKind::KwDefer:
            advance();
            return parse_defer_statement();
        case TokenKind::KwScope:
            advance();
            return parse_scope_statement();
        case TokenKind::KwConst:
            advance();
            return parse_const();
        case TokenKind::KwLoop: {
            advance();
            AstStmtPtr stmt = parse_loop_statement();
            skip_semicolon();
            return stmt;
        }
        case TokenKind::LBrace: {
            if (at_brace_destructure()) return parse_destructure_statement(true);
            AstStmtPtr block = parse_block();
            skip_semicolon();
            return block;
        }
        case TokenKind::LBracket:
            if (at_bracket_destructure()) return parse_destructure_statement(false);
            return parse_expression_statement();
        case TokenKind::KwSelf:
        case TokenKind::Star:
            return parse_target_statement();
        default:
            return parse_expression_statement();
    }
}

// Brace destructuring: exactly '{' name (',' name)* '}' ':'
bool Parser::at_brace_destructure() const {
    std::size_t i = 1;
    if (peek_at(i).kind != TokenKind::Identifier) return false;
    ++i;
    while (peek_at(i).kind == TokenKind::Comma) {
        if (peek_at(i + 1).kind != TokenKind::Identifier) return false;
        i += 2;
    }
    return peek_at(i).kind == TokenKind::RBrace && peek_at(i + 1).kind == TokenKind::Colon;
}

// Bracket destructuring: '[' name, and the first ']' after that name is followed by ':'
bool Parser::at_bracket_destructure() {
    if (peek_at(1).kind != TokenKind::Identifier) return false;
    const std::size_t close = next_close_bracket(pos + 2);
    return close != kNone && close + 1 < token_list->size() && (*token_list)[close + 1].kind == TokenKind::Colon;
}

// expression-statement: expr [';']
std::unique_ptr<AstExprStmt> Parser::parse_expression_statement() {
    const Token& first = peek();
    auto stmt = std::make_unique<AstExprStmt>(first.line, first.column);
    stmt->expr = parse_expression();
    skip_semicolon();
    return stmt;
}

// assign-target: '*' postfix | postfix
AstExprPtr Parser::parse_assign_target() {
    if (check(TokenKind::Star)) {
        const Token& star = advance();
        return std::make_unique<AstUnaryExpr>("*", parse_postfix(), star.line, star.column);
    }
    return parse_postfix();
}

// target-statement: assign-target ('=' expr | compound-op expr) [';'] | expression-statement
//
// The target is read once. When no assignment operator follows, it becomes the
// first operand of the expression statement instead of being read again, so
// statements nested in call arguments (closures, blocks) are parsed once each
// and their errors reported once.
AstStmtPtr Parser::parse_target_statement() {
    const Token& first = peek();
    // `*-x`, `*&x`, ...: the target form would stop at the second operator, so
    // this can only be an expression.
    if (first.kind == TokenKind::Star && is_prefix_operator(peek_at(1).kind)) return parse_expression_statement();

    const std::size_t start = pos;
    AstExprPtr target = parse_assign_target();
    const std::size_t target_end = pos;

    const char* compound = compound_operator_text(peek().kind);
    if (!check(TokenKind::Assign) && !compound) {
        seeded_operand = std::move(target);
        auto stmt = std::make_unique<AstExprStmt>(first.line, first.column);
        stmt->expr = parse_expression();
        seeded_operand.reset();
        skip_semicolon();
        return stmt;
    }

    const int32_t line = target->line;
    const int32_t column = target->column;
    advance();  // the operator
    AstExprPtr value = parse_expression();
    skip_semicolon();

    if (compound) {
        // The left operand needs a tree of its own: read the target again and
        // drop what that second reading reports (it was reported the first time).
        AstExprPtr copy;
        const std::size_t cost = target_end - start;
        if (cost <= target_copy_budget) {
            target_copy_budget -= cost;
            const Mark end = mark();
            pos = start;
            copy = parse_assign_target();
            rewind(end);
        } else {
            if (target_copy_error_line == 0) {
                target_copy_error_line = first.line;
                target_copy_error_column = first.column;
            }
            copy = error_literal(first);
        }
        auto binary = std::make_unique<AstBinaryExpr>(compound, line, column);
        binary->lhs = std::move(copy);
        binary->rhs = std::move(value);
        value = std::move(binary);
    }

    auto assign = std::make_unique<AstAssignStmt>(line, column);
    if (target->kind == AstNodeKind::IdentifierExpr) {
        assign->target_name = static_cast<AstIdentifierExpr*>(target.get())->name;
    } else {
        assign->target = std::move(target);
    }
    assign->value = std::move(value);
    return assign;
}

// increment: name ('++' | '--') [';']
std::unique_ptr<AstAssignStmt> Parser::parse_increment(bool take_semicolon) {
    const Token& name = advance();
    const Token& op = advance();
    if (take_semicolon) skip_semicolon();
    auto binary = std::make_unique<AstBinaryExpr>(op.kind == TokenKind::PlusPlus ? "+" : "-", name.line, name.column);
    binary->lhs = std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
    binary->rhs = std::make_unique<AstLiteralExpr>("1", false, false, name.line, name.column);
    auto assign = std::make_unique<AstAssignStmt>(name.line, name.column);
    assign->target_name = name.text;
    assign->value = std::move(binary);
    return assign;
}

// compound-assignment: name compound-op expr [';']
std::unique_ptr<AstAssignStmt> Parser::parse_compound_assignment(bool take_semicolon) {
    const Token& name = advance();
    const Token& op = advance();
    const char* text = compound_operator_text(op.kind);
    auto binary = std::make_unique<AstBinaryExpr>(text ? text : op.text, name.line, name.column);
    binary->lhs = std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
    binary->rhs = parse_expression();
    if (take_semicolon) skip_semicolon();
    auto assign = std::make_unique<AstAssignStmt>(name.line, name.column);
    assign->target_name = name.text;
    assign->value = std::move(binary);
    return assign;
}

// local-fn: 'fn' name '(' [name ':' type (',' name ':' type)*] ')' ['->' type] block
AstStmtPtr Parser::parse_local_function() {
    const Token& fn = previous();
    expect(TokenKind::Identifier, "expected local function name");
    const Token& name = previous();
    expect(TokenKind::LParen, "expected '(' after local function name");
    auto closure = std::make_unique<AstClosureExpr>(fn.line, fn.column);
    if (!check(TokenKind::RParen)) {
        while (true) {
            expect(TokenKind::Identifier, "expected parameter name");
            Binding param;
            param.name = previous().text;
            param.line = previous().line;
            param.column = previous().column;
            expect(TokenKind::Colon, "expected ':' after parameter name");
            param.type_text = parse_type();
            closure->params.push_back(std::move(param));
            if (!match(TokenKind::Comma)) break;
        }
    }
    expect(TokenKind::RParen, "expected ')' after local function parameters");
    closure->return_type = match(TokenKind::Arrow) ? parse_type() : "void";
    closure->body_block = parse_block();
    return std::make_unique<AstVarDeclStmt>(name.text, "auto", std::move(closure), false, name.line, name.column);
}

// typed-decl: name ':' type '=' expr [';']
std::unique_ptr<AstVarDeclStmt> Parser::parse_typed_var_decl() {
    const Token& name = advance();
    advance();  // ':'
    std::string type = parse_type();
    expect(TokenKind::Assign, "expected '='");
    AstExprPtr init = parse_expression();
    skip_semicolon();
    // Written without `let`, a declaration is mutable.
    return std::make_unique<AstVarDeclStmt>(name.text, std::move(type), std::move(init), true, name.line,
                                            name.column);
}

// assignment: name '=' expr [';']
std::unique_ptr<AstAssignStmt> Parser::parse_assignment() {
    const Token& name = advance();
    advance();  // '='
    auto assign = std::make_unique<AstAssignStmt>(name.line, name.column);
    assign->target_name = name.text;
    assign->value = parse_expression();
    skip_semicolon();
    return assign;
}

// let: 'let' ['mut'] ( '(' [name (',' name)*] ')' [':' type] | Name '{' fields '}' | (name | '_') [':' type] ) '=' expr [';']
AstStmtPtr Parser::parse_let_statement() {
    const bool is_mut = match(TokenKind::KwMut);

    if (check(TokenKind::LParen)) {
        const Token& open = advance();
        auto stmt = std::make_unique<AstDestructureStmt>(open.line, open.column);
        stmt->is_tuple = true;
        if (!check(TokenKind::RParen)) {
            for (int index = 0;; ++index) {
                // Each place is a name or a `_`, which binds nothing but keeps its place,
                // so the names after it take the right elements.
                if (!match(TokenKind::Underscore)) {
                    expect(TokenKind::Identifier, "expected variable name in tuple pattern");
                }
                stmt->bindings.push_back(
                    Binding{previous().text, std::to_string(index), previous().line, previous().column});
                if (!match(TokenKind::Comma)) break;
            }
        }
        expect(TokenKind::RParen, "expected ')' after tuple pattern");
        stmt->type_text = match(TokenKind::Colon) ? parse_type() : "auto";
        expect(TokenKind::Assign, "expected '='");
        stmt->init = parse_expression();
        skip_semicolon();
        return stmt;
    }

    if (check(TokenKind::Identifier) && !peek().text.empty() &&
        std::isupper(static_cast<unsigned char>(peek().text[0])) != 0 && check_next(TokenKind::LBrace)) {
        const Token& type_name = advance();
        advance();  // '{'
        auto stmt = std::make_unique<AstDestructureStmt>(type_name.line, type_name.column);
        stmt->type_text = type_name.text;
        stmt->is_brace = true;
        stmt->is_field_pattern = true;
        while (!is_at_end() && !check(TokenKind::RBrace)) {
            expect(TokenKind::Identifier, "expected a field name");
            Binding binding{previous().text, previous().text, previous().line, previous().column};
            if (match(TokenKind::Colon)) {
                expect(TokenKind::Identifier, "expected a variable name after ':'");
                binding.name = previous().text;
            }
            stmt->bindings.push_back(std::move(binding));
            if (!match(TokenKind::Comma)) break;
        }
        expect(TokenKind::RBrace, "expected '}' after struct pattern");
        expect(TokenKind::Assign, "expected '=' after struct pattern");
        stmt->init = parse_expression();
        skip_semicolon();
        return stmt;
    }

    // `let _ = f()` evaluates and drops: `_` lexes as its own token and binds nothing.
    if (!match(TokenKind::Underscore)) expect(TokenKind::Identifier, "expected variable name after 'let'");
    const Token& name = previous();
    std::string type = match(TokenKind::Colon) ? parse_type() : "auto";
    expect(TokenKind::Assign, "expected '='");
    AstExprPtr init = parse_expression();
    skip_semicolon();
    return std::make_unique<AstVarDeclStmt>(name.text, std::move(type), std::move(init), is_mut, name.line,
                                            name.column);
}

// destructuring: '{' name (',' name)* '}' ':' type '=' expr | '[' name (',' name)* ']' ':' type '=' expr
std::unique_ptr<AstDestructureStmt> Parser::parse_destructure_statement(bool is_brace) {
    auto stmt = std::make_unique<AstDestructureStmt>(peek().line, peek().column);
    stmt->is_brace = is_brace;
    if (is_brace) {
        advance();  // '{'
        while (!is_at_end() && !check(TokenKind::RBrace)) {
            const Token& name = advance();
            stmt->bindings.push_back(Binding{name.text, name.text, name.line, name.column});
            if (!match(TokenKind::Comma)) break;
        }
        match(TokenKind::RBrace);
    } else {
        advance();  // '['
        for (int index = 0; !is_at_end() && !check(TokenKind::RBracket); ++index) {
            expect(TokenKind::Identifier, "expected variable name");
            stmt->bindings.push_back(
                Binding{previous().text, std::to_string(index), previous().line, previous().column});
            if (!match(TokenKind::Comma)) break;
        }
        expect(TokenKind::RBracket, "expected ']' after destructuring pattern");
    }
    expect(TokenKind::Colon, "expected ':' after destructuring pattern");
    stmt->type_text = parse_type();
    expect(TokenKind::Assign, "expected '=' in destructuring statement");
    stmt->init = parse_expression();
    skip_semicolon();
    return stmt;
}

// return: 'return' [expr on the same line] [';']
std::unique_ptr<AstReturnStmt> Parser::parse_return_statement() {
    const Token& keyword = previous();
    auto stmt = std::make_unique<AstReturnStmt>(keyword.line, keyword.column);
    const Token& next = peek();
    // A ',' ends a match arm (`None => return,`), so the return has no value there.
    if (next.kind != TokenKind::EndOfFile && next.kind != TokenKind::RBrace && next.kind != TokenKind::Semicolon &&
        next.kind != TokenKind::Comma && next.line == keyword.line) {
        stmt->value = parse_expression();
    }
    skip_semicolon();
    return stmt;
}

// break: 'break' [expr on the same line] [';']
std::unique_ptr<AstBreakStmt> Parser::parse_break_statement() {
    const Token& keyword = previous();
    auto stmt = std::make_unique<AstBreakStmt>(keyword.line, keyword.column);
    bool bare = peek().line != keyword.line;
    switch (peek().kind) {
        case TokenKind::EndOfFile:
        case TokenKind::KwLet:
        case TokenKind::KwReturn:
        case TokenKind::KwIf:
        case TokenKind::KwWhile:
        case TokenKind::KwFor:
        case TokenKind::KwBreak:
        case TokenKind::KwContinue:
        case TokenKind::RBrace:
        case TokenKind::Comma:
        case TokenKind::Semicolon:
            bare = true;
            break;
        default:
            break;
    }
    if (!bare) stmt->value = parse_expression();
    skip_semicolon();
    return stmt;
}

// continue: 'continue' [';']
std::unique_ptr<AstContinueStmt> Parser::parse_continue_statement() {
    const Token& keyword = previous();
    skip_semicolon();
    return std::make_unique<AstContinueStmt>(keyword.line, keyword.column);
}

// loop: 'loop' block
std::unique_ptr<AstLoopStmt> Parser::parse_loop_statement() {
    const Token& keyword = previous();
    auto stmt = std::make_unique<AstLoopStmt>(keyword.line, keyword.column);
    stmt->body = parse_block();
    return stmt;
}

// defer: 'defer' (block | statement)
std::unique_ptr<AstDeferStmt> Parser::parse_defer_statement() {
    const Token& first = peek();
    if (check(TokenKind::LBrace)) {
        auto stmt = std::make_unique<AstDeferStmt>(first.line, first.column);
        stmt->body = parse_block();
        skip_semicolon();  // as after every statement that ends in a block
        return stmt;
    }
    AstStmtPtr inner = parse_statement();
    if (!inner) return nullptr;
    auto block = std::make_unique<AstBlockStmt>(first.line, first.column);
    block->stmts.push_back(std::move(inner));
    auto stmt = std::make_unique<AstDeferStmt>(first.line, first.column);
    stmt->body = std::move(block);
    stmt->single_statement = true;
    return stmt;
}

// scope: 'scope' name '=' expr [';']
std::unique_ptr<AstScopeStmt> Parser::parse_scope_statement() {
    expect(TokenKind::Identifier, "expected scope name");
    const Token& name = previous();
    expect(TokenKind::Assign, "expected '='");
    auto stmt = std::make_unique<AstScopeStmt>(name.line, name.column);
    stmt->name = name.text;
    stmt->value = parse_expression();
    skip_semicolon();
    return stmt;
}

// block-expr: block, read as a value (struct literals allowed inside)
AstExprPtr Parser::parse_block_expr() {
    const bool saved = no_struct_literal;
    no_struct_literal = false;
    AstBlockPtr block = parse_block();
    no_struct_literal = saved;
    return block_to_expr(std::move(block));
}

namespace {

// An `if` with a condition and an else part reads as an if expression.
bool becomes_if_expression(const AstStmt* stmt) {
    if (stmt == nullptr || stmt->kind != AstNodeKind::IfStmt) return false;
    const auto* ifs = static_cast<const AstIfStmt*>(stmt);
    return ifs->else_branch && ifs->cond && !ifs->is_if_let;
}

}  // namespace

AstExprPtr Parser::block_to_expr(AstBlockPtr block) {
    if (!block->stmts.empty() && becomes_if_expression(block->stmts.back().get())) {
        // An else-if chain turns into a chain of if expressions link by link, in a
        // loop: a chain may be as long as the user likes.
        const AstStmt* head = block->stmts.back().get();
        auto stmt = std::make_unique<AstExprStmt>(head->line, head->column);
        AstStmtPtr link = std::move(block->stmts.back());
        AstExprPtr* slot = &stmt->expr;
        while (true) {
            if (!becomes_if_expression(link.get())) {
                *slot = stmt_to_expr(std::move(link));
                break;
            }
            auto* ifs = static_cast<AstIfStmt*>(link.get());
            auto if_expr = std::make_unique<AstIfExpr>(ifs->line, ifs->column);
            if_expr->cond = std::move(ifs->cond);
            if_expr->then_branch = stmt_to_expr(std::move(ifs->then_block));
            AstStmtPtr rest = std::move(ifs->else_branch);
            *slot = std::move(if_expr);
            slot = &static_cast<AstIfExpr*>(slot->get())->else_branch;
            if (rest->kind == AstNodeKind::IfStmt) {
                link = std::move(rest);
                continue;
            }
            *slot = stmt_to_expr(std::move(rest));
            break;
        }
        block->stmts.back() = std::move(stmt);
    }
    if (block->stmts.size() == 1) {
        auto* only = dynamic_cast<AstExprStmt*>(block->stmts.front().get());
        if (only && only->expr) return std::move(only->expr);
    }
    auto expr = std::make_unique<AstBlockExpr>(block->line, block->column);
    expr->block = std::move(block);
    return expr;
}

AstExprPtr Parser::stmt_to_expr(AstStmtPtr stmt) {
    if (!stmt) return nullptr;
    if (stmt->kind == AstNodeKind::BlockStmt) {
        return block_to_expr(AstBlockPtr(static_cast<AstBlockStmt*>(stmt.release())));
    }
    auto block = std::make_unique<AstBlockStmt>(stmt->line, stmt->column);
    block->stmts.push_back(std::move(stmt));
    return block_to_expr(std::move(block));
}

}  // namespace kest::frontend
