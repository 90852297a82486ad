// Control-flow statements: if / else-if / else, `if let`, while, `while let`,
// the three `for` forms, and the bodies of match arms.
//
// A simple option or result pattern (`Some(x)`, `None`, `Ok(v)`, ...) stays in
// the if or while node. Every other pattern is lowered to a two-armed match: the
// pattern's tokens are spelled into a small synthetic `match` and parsed by a
// second parser, so one pattern grammar serves match arms and let forms alike.
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

const std::unordered_set<std::string>& simple_pattern_names() {
    static const std::unordered_set<std::string> names{"Some", "Ok", "Err", "None", "some", "ok", "err"};
    return names;
}

bool opens_bracket(TokenKind kind) {
    return kind == TokenKind::LParen || kind == TokenKind::LBrace || kind == TokenKind::LBracket;
}

bool closes_bracket(TokenKind kind) {
    return kind == TokenKind::RParen || kind == TokenKind::RBrace || kind == TokenKind::RBracket;
}

Token synthetic(TokenKind kind, const char* text, int32_t line, int32_t column) {
    Token token;
    token.kind = kind;
    token.text = text;
    token.line = line;
    token.column = column;
    return token;
}

// condition: name (before '{') | logical_or   -- no struct literals, no top-level `??` or `or`
AstExprPtr parse_condition(Parser& p) {
    if (p.check(TokenKind::Identifier) && p.check_next(TokenKind::LBrace)) {
        const Token& name = p.advance();
        return std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
    }
    const bool saved = p.no_struct_literal;
    p.no_struct_literal = true;
    AstExprPtr cond = p.parse_logical_or();
    p.no_struct_literal = saved;
    return cond;
}

// simple_let: Name ('(' binding ')')? '=' condition   -- the tokens were checked by at_simple_option_pattern
void parse_simple_let(Parser& p, std::string& pattern_name, std::string& binding, AstExprPtr& subject) {
    pattern_name = p.advance().text;
    if (p.match(TokenKind::LParen)) {
        binding = p.advance().text;
        p.advance();  // ')'
    }
    p.advance();  // '='
    subject = parse_condition(p);
}

// for_iterable: name (before '{') | expression   -- no struct literals: `0..MAX {` opens the body
AstExprPtr parse_for_iterable(Parser& p) {
    if (p.check(TokenKind::Identifier) && p.check_next(TokenKind::LBrace)) {
        const Token& name = p.advance();
        return std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
    }
    const bool saved = p.no_struct_literal;
    p.no_struct_literal = true;
    AstExprPtr iterable = p.parse_expression();
    p.no_struct_literal = saved;
    return iterable;
}

}  // namespace

// simple_let_pattern: (Some | Ok | Err | None | some | ok | err) ('(' name ')')? '='
bool Parser::at_simple_option_pattern() const {
    const Token& first = peek();
    // `None` arrives as a keyword, not as a name.
    const bool named = first.kind == TokenKind::KwNone ||
                       (first.kind == TokenKind::Identifier && simple_pattern_names().count(first.text) > 0);
    if (!named) return false;
    if (peek_at(1).kind == TokenKind::Assign) return true;
    return peek_at(1).kind == TokenKind::LParen && peek_at(2).kind == TokenKind::Identifier &&
           peek_at(3).kind == TokenKind::RParen && peek_at(4).kind == TokenKind::Assign;
}

// let_pattern_match: pattern '=' subject   (lowered to: match subject { pattern => { } _ => { } })
std::unique_ptr<AstMatchExpr> Parser::parse_let_pattern_match(int32_t origin) {
    const Token& first = peek();
    const int32_t pattern_line = first.line;
    const int32_t pattern_column = first.column;

    TokenList spelled;
    spelled.push_back(synthetic(TokenKind::KwMatch, "match", pattern_line, pattern_column));
    spelled.push_back(synthetic(TokenKind::Identifier, "__let_subject", pattern_line, pattern_column));
    spelled.push_back(synthetic(TokenKind::LBrace, "{", pattern_line, pattern_column));
    int depth = 0;
    while (!is_at_end() && !(depth == 0 && check(TokenKind::Assign))) {
        const Token& token = peek();
        if (opens_bracket(token.kind)) ++depth;
        if (closes_bracket(token.kind)) --depth;
        spelled.push_back(token);
        advance();
    }
    const int32_t assign_line = peek().line;
    const int32_t assign_column = peek().column;
    expect(TokenKind::Assign, "expected '=' after pattern");

    static const TokenKind tail[] = {TokenKind::FatArrow, TokenKind::LBrace, TokenKind::RBrace,
                                     TokenKind::Underscore, TokenKind::FatArrow, TokenKind::LBrace,
                                     TokenKind::RBrace, TokenKind::RBrace};
    static const char* const tail_text[] = {"=>", "{", "}", "_", "=>", "{", "}", "}"};
    for (size_t i = 0; i < sizeof tail / sizeof tail[0]; ++i) {
        spelled.push_back(synthetic(tail[i], tail_text[i], assign_line, assign_column));
    }
    spelled.push_back(synthetic(TokenKind::EndOfFile, "", assign_line, assign_column));

    AstExprPtr parsed;
    {
        Parser sub(spelled, diagnostics);
        sub.pos = 1;  // as if `match` had been consumed
        sub.temp_counter = temp_counter;
        sub.nesting_depth = nesting_depth;
        parsed = sub.parse_match_expression(false);
        temp_counter = sub.temp_counter;
        take_nesting_state_from(sub);
    }

    if (!parsed || parsed->kind != AstNodeKind::MatchExpr) return nullptr;
    std::unique_ptr<AstMatchExpr> match(static_cast<AstMatchExpr*>(parsed.release()));
    if (match->arms.size() != 2) return nullptr;

    match->line = pattern_line;
    match->column = pattern_column;
    match->pattern_line = pattern_line;
    match->pattern_column = pattern_column;
    match->assign_line = assign_line;
    match->assign_column = assign_column;
    match->match_origin = origin;
    match->subject = parse_condition(*this);
    for (MatchArm& arm : match->arms) {
        if (!arm.body) arm.body = std::make_unique<AstBlockStmt>(arm.line, arm.column);
    }
    return match;
}

// if_stmt: 'if' (condition | 'let' let_pattern) block ('else' ('if' if_stmt | block))?
//
// An else-if chain is read in a loop and hangs flat off its first link, so a chain
// of any length costs no nesting; only a link lowered to a match nests the rest
// of the chain inside it, and counts one level.
AstStmtPtr Parser::parse_if_statement() {
    NestingGuard nesting(*this);
    if (!nesting.ok()) return std::make_unique<AstExprStmt>(previous().line, previous().column);

    AstStmtPtr head;
    AstStmtPtr* slot = &head;                 // where the next link of the chain goes
    AstBlockStmt* lowered_else = nullptr;     // or: the else arm of a lowered link
    int32_t lowered_links = 0;
    while (true) {
        const Token& if_token = previous();
        const int32_t line = if_token.line;
        const int32_t column = if_token.column;
        AstStmtPtr link;
        AstStmtPtr* next_slot = nullptr;
        AstBlockStmt* next_lowered = nullptr;

        const bool is_let = match(TokenKind::KwLet);
        if (is_let && !at_simple_option_pattern()) {
            std::unique_ptr<AstMatchExpr> lowered = parse_let_pattern_match(1);
            AstBlockPtr then_block = parse_block();
            auto stmt = std::make_unique<AstExprStmt>(line, column);
            if (lowered) {
                lowered->arms[0].body->stmts.push_back(std::move(then_block));
                next_lowered = lowered->arms[1].body.get();
                stmt->expr = std::move(lowered);
            }
            link = std::move(stmt);
        } else {
            auto stmt = std::make_unique<AstIfStmt>(line, column);
            if (is_let) {
                stmt->is_if_let = true;
                parse_simple_let(*this, stmt->pattern_name, stmt->binding, stmt->subject);
            } else {
                stmt->cond = parse_condition(*this);
            }
            stmt->then_block = parse_block();
            next_slot = &stmt->else_branch;
            link = std::move(stmt);
        }

        if (lowered_else != nullptr) {
            lowered_else->stmts.push_back(std::move(link));
        } else {
            *slot = std::move(link);
        }
        // A lowering that failed reads no else part.
        if (next_slot == nullptr && next_lowered == nullptr) break;
        if (!match(TokenKind::KwElse)) break;
        if (!check(TokenKind::KwIf)) {
            AstBlockPtr otherwise = parse_block();
            if (next_lowered != nullptr) {
                next_lowered->stmts.push_back(std::move(otherwise));
            } else {
                *next_slot = std::move(otherwise);
            }
            break;
        }
        if (next_lowered != nullptr && !deepen_chain(lowered_links)) break;
        advance();  // 'if'
        slot = next_slot;
        lowered_else = next_lowered;
    }
    nesting_depth -= lowered_links;
    return head;
}

// while_stmt: 'while' (condition | 'let' let_pattern) block
AstStmtPtr Parser::parse_while_statement() {
    const Token& while_token = previous();
    const int32_t line = while_token.line;
    const int32_t column = while_token.column;

    const bool is_let = match(TokenKind::KwLet);
    if (is_let && !at_simple_option_pattern()) {
        std::unique_ptr<AstMatchExpr> lowered = parse_let_pattern_match(2);
        AstBlockPtr body = parse_block();
        if (!lowered) return std::make_unique<AstExprStmt>(line, column);
        lowered->arms[0].body->stmts.push_back(std::move(body));
        lowered->arms[1].body->stmts.push_back(std::make_unique<AstBreakStmt>(line, column));
        auto stmt = std::make_unique<AstExprStmt>(line, column);
        stmt->expr = std::move(lowered);
        auto loop_body = std::make_unique<AstBlockStmt>(line, column);
        loop_body->stmts.push_back(std::move(stmt));
        auto loop = std::make_unique<AstLoopStmt>(line, column);
        loop->body = std::move(loop_body);
        return loop;
    }

    auto stmt = std::make_unique<AstWhileStmt>(line, column);
    if (is_let) {
        stmt->is_while_let = true;
        parse_simple_let(*this, stmt->pattern_name, stmt->binding, stmt->subject);
    } else {
        stmt->cond = parse_condition(*this);
    }
    stmt->body = parse_block();
    return stmt;
}

// for_stmt: 'for' (name | '_') 'in' iterable block
//         | 'for' '(' (name | '_'), ... ')' 'in' iterable block
//         | 'for' (name ':' type '=' expr | name '=' expr)? ';' expr ';' step? block
AstStmtPtr Parser::parse_for_statement() {
    const Token& for_token = previous();
    const int32_t line = for_token.line;
    const int32_t column = for_token.column;

    // `for _ in 0..3` repeats without naming the element; `_` binds like a name nothing reads.
    if ((check(TokenKind::Identifier) || check(TokenKind::Underscore)) && check_next(TokenKind::KwIn)) {
        auto stmt = std::make_unique<AstForInStmt>(line, column);
        stmt->var_name = advance().text;
        advance();  // 'in'
        stmt->iterable = parse_for_iterable(*this);
        stmt->body = parse_block();
        return stmt;
    }
    if (check(TokenKind::LParen)) {
        advance();
        auto stmt = std::make_unique<AstForInStmt>(line, column);
        stmt->is_tuple = true;
        while (!is_at_end() && !check(TokenKind::RParen)) {
            // A `_` keeps its place, so the names after it take the right elements.
            if (!match(TokenKind::Underscore)) expect(TokenKind::Identifier, "expected variable name in destructuring");
            stmt->tuple_names.push_back(previous().text);
            if (!check(TokenKind::Comma)) break;
            advance();
        }
        expect(TokenKind::RParen, "expected ')' after destructuring pattern");
        expect(TokenKind::KwIn, "expected 'in' after destructuring pattern");
        stmt->iterable = parse_for_iterable(*this);
        stmt->body = parse_block();
        return stmt;
    }

    auto stmt = std::make_unique<AstForStmt>(line, column);
    // The whole head reads no struct literal: a step such as `i = i + STEP {` ends at the body.
    const bool saved_flag = no_struct_literal;
    no_struct_literal = true;
    if (check(TokenKind::Identifier) && check_next(TokenKind::Colon)) {
        const Token& name = advance();
        advance();  // ':'
        std::string type_text = parse_type();
        expect(TokenKind::Assign, "expected '='");
        AstExprPtr init = parse_expression();
        stmt->init = std::make_unique<AstVarDeclStmt>(name.text, type_text, std::move(init), true, name.line,
                                                      name.column);
    } else if (check(TokenKind::Identifier) && check_next(TokenKind::Assign)) {
        const Token& name = advance();
        advance();  // '='
        auto assign = std::make_unique<AstAssignStmt>(name.line, name.column);
        assign->target_name = name.text;
        assign->value = parse_expression();
        stmt->init = std::move(assign);
    }
    expect(TokenKind::Semicolon, "expected ';' after for init");
    stmt->cond = parse_expression();
    expect(TokenKind::Semicolon, "expected ';' after for condition");

    if (check(TokenKind::Identifier)) {
        const TokenKind after = peek_at(1).kind;
        if (after == TokenKind::Assign) {
            const Token& name = advance();
            advance();
            auto assign = std::make_unique<AstAssignStmt>(name.line, name.column);
            assign->target_name = name.text;
            assign->value = parse_expression();
            stmt->step = std::move(assign);
        } else if (after == TokenKind::PlusPlus || after == TokenKind::MinusMinus) {
            stmt->step = parse_increment(false);
        } else if (compound_operator_text(after) != nullptr) {
            stmt->step = parse_compound_assignment(false);
        }
    }
    no_struct_literal = saved_flag;
    stmt->body = parse_block();
    return stmt;
}

// arm_body: ('return' | 'break' | 'continue') statement | block | expression
bool Parser::parse_arm_body(MatchArm& arm) {
    if (check(TokenKind::KwReturn) || check(TokenKind::KwBreak) || check(TokenKind::KwContinue)) {
        auto block = std::make_unique<AstBlockStmt>(peek().line, peek().column);
        if (AstStmtPtr stmt = parse_statement()) block->stmts.push_back(std::move(stmt));
        arm.value.reset();
        arm.body = std::move(block);
        return true;
    }
    const bool json_object = peek_at(1).kind == TokenKind::StringLiteral && peek_at(2).kind == TokenKind::Colon;
    if (check(TokenKind::LBrace) && !json_object) {
        arm.value.reset();
        arm.body = parse_block();
        return true;
    }
    arm.body.reset();
    arm.value = parse_expression();
    return false;
}

}  // namespace kest::frontend
