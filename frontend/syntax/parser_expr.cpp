// Operator expressions (one method per precedence level, lowest first) and the
// postfix forms that bind tighter than every prefix operator.
#include <charconv>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// The left-associative binary levels, loosest first. Levels up to kComparisonLevel
// take shift-or-range operands; the additive and multiplicative ones take power
// operands (shift-or-range sits between the two groups).
constexpr int kComparisonLevel = 6;
constexpr int kAdditiveLevel = 7;
constexpr int kMultiplicativeLevel = 8;

// The level of a binary operator token, or -1.
int binary_level(TokenKind kind) {
    switch (kind) {
        case TokenKind::OrOr: return 0;
        case TokenKind::AndAnd: return 1;
        case TokenKind::Or: return 2;
        case TokenKind::Caret: return 3;
        case TokenKind::And: return 4;
        case TokenKind::EqualEqual:
        case TokenKind::BangEqual: return 5;
        case TokenKind::Less:
        case TokenKind::LessEqual:
        case TokenKind::Greater:
        case TokenKind::GreaterEqual: return kComparisonLevel;
        case TokenKind::Plus:
        case TokenKind::Minus: return kAdditiveLevel;
        case TokenKind::Star:
        case TokenKind::Slash:
        case TokenKind::Percent: return kMultiplicativeLevel;
        default: return -1;
    }
}

}  // namespace

// expression: null-coalesce ['or' (return [expr] | break | continue | block | null-coalesce)]
AstExprPtr Parser::parse_expression() {
    NestingGuard guard(*this);
    if (!guard.ok()) {
        if (seeded_operand) return std::move(seeded_operand);
        return error_literal(peek());
    }
    AstExprPtr value = parse_null_coalesce();
    if (!check(TokenKind::KwOr)) return value;
    const Token& or_token = advance();
    auto node = std::make_unique<AstOrExpr>(or_token.line, or_token.column);
    node->value = std::move(value);
    if (check(TokenKind::KwReturn)) {
        const Token& ret = advance();
        auto stmt = std::make_unique<AstReturnStmt>(ret.line, ret.column);
        const Token& next = peek();
        const bool bare = next.kind == TokenKind::EndOfFile || next.kind == TokenKind::RBrace ||
                          next.kind == TokenKind::Semicolon || next.kind == TokenKind::Comma ||
                          next.line != ret.line;
        if (!bare) stmt->value = parse_expression();
        node->fallback_stmt = std::move(stmt);
    } else if (check(TokenKind::KwBreak)) {
        const Token& brk = advance();
        node->fallback_stmt = std::make_unique<AstBreakStmt>(brk.line, brk.column);
    } else if (check(TokenKind::KwContinue)) {
        const Token& cont = advance();
        node->fallback_stmt = std::make_unique<AstContinueStmt>(cont.line, cont.column);
    } else if (check(TokenKind::LBrace)) {
        node->fallback_block = parse_block();
    } else {
        node->fallback_expr = parse_null_coalesce();
    }
    return node;
}

// Every left-associative level from `min_level` to the tightest of its group, by
// precedence climbing: one call per operand instead of one per level, and the same
// tree the levels' own loops would build. A chain is read by the loop, not by
// recursion (which goes at most one call per level deeper), and its tree is
// left-deep: every later walk follows such a left spine iteratively, so a long
// chain (a generated table, a long message) costs no nesting.
AstExprPtr Parser::parse_binary_from(int min_level) {
    const int top = min_level <= kComparisonLevel ? kComparisonLevel : kMultiplicativeLevel;
    AstExprPtr lhs = top == kComparisonLevel ? parse_shift_or_range() : parse_power();
    while (true) {
        const Token& next = peek();
        const int level = binary_level(next.kind);
        if (level < min_level || level > top) break;
        // A '*' that begins a new line starts a statement of its own (`*p = 5`).
        if (next.kind == TokenKind::Star && next.line > previous().line) break;
        const Token& op = advance();
        auto node = std::make_unique<AstBinaryExpr>(op.text, op.line, op.column);
        node->lhs = std::move(lhs);
        if (level < top) {
            node->rhs = parse_binary_from(level + 1);
        } else {
            node->rhs = top == kComparisonLevel ? parse_shift_or_range() : parse_power();
        }
        lhs = std::move(node);
    }
    return lhs;
}

// null-coalesce: logical-or ('??' logical-or)*
AstExprPtr Parser::parse_null_coalesce() {
    AstExprPtr lhs = parse_logical_or();
    int32_t chain = 0;
    while (check(TokenKind::QuestionQuestion)) {
        const Token& op = advance();
        if (!deepen_chain(chain)) break;
        auto node = std::make_unique<AstNullCoalesceExpr>(op.line, op.column);
        node->lhs = std::move(lhs);
        node->rhs = parse_logical_or();
        lhs = std::move(node);
    }
    nesting_depth -= chain;
    return lhs;
}

// logical-or: logical-and ('||' logical-and)*
AstExprPtr Parser::parse_logical_or() { return parse_binary_from(0); }

// logical-and: bit-or ('&&' bit-or)*
AstExprPtr Parser::parse_logical_and() { return parse_binary_from(1); }

// bit-or: bit-xor ('|' bit-xor)*
AstExprPtr Parser::parse_bit_or() { return parse_binary_from(2); }

// bit-xor: bit-and ('^' bit-and)*
AstExprPtr Parser::parse_bit_xor() { return parse_binary_from(3); }

// bit-and: equality ('&' equality)*
AstExprPtr Parser::parse_bit_and() { return parse_binary_from(4); }

// equality: comparison (('==' | '!=') comparison)*
AstExprPtr Parser::parse_equality() { return parse_binary_from(5); }

// comparison: shift-or-range (('<' | '<=' | '>' | '>=') shift-or-range)*
AstExprPtr Parser::parse_comparison() { return parse_binary_from(kComparisonLevel); }

bool Parser::value_ends_here(const Token& anchor) const {
    const Token& current = peek();
    if (current.line != anchor.line) return true;
    switch (current.kind) {
        case TokenKind::EndOfFile:
        case TokenKind::RParen:
        case TokenKind::LBrace:
        case TokenKind::RBrace:
        case TokenKind::RBracket:
        case TokenKind::Comma:
        case TokenKind::Semicolon:
            return true;
        default:
            return false;
    }
}

// The part of a range after its start: ('..' | '..=') [additive]
AstExprPtr Parser::parse_range_rest(AstExprPtr start) {
    const Token& op = advance();
    auto range = std::make_unique<AstRangeExpr>(op.line, op.column);
    range->start = std::move(start);
    range->inclusive = op.kind == TokenKind::DotDotEqual;
    if (range->inclusive || !value_ends_here(op)) range->end = parse_additive();
    return range;
}

// shift-or-range: ('..' | '..=') [additive] | additive (('..' | '..=') [additive] | (('<<' | '>>') additive)*)
AstExprPtr Parser::parse_shift_or_range() {
    const bool seeded = seeded_operand != nullptr;
    if (!seeded && (check(TokenKind::DotDot) || check(TokenKind::DotDotEqual))) return parse_range_rest(nullptr);
    AstExprPtr lhs = parse_additive();
    if (check(TokenKind::DotDot) || check(TokenKind::DotDotEqual)) return parse_range_rest(std::move(lhs));
    while (check(TokenKind::LessLess) || check(TokenKind::GreaterGreater)) {
        const Token& op = advance();
        auto node = std::make_unique<AstBinaryExpr>(op.text, op.line, op.column);
        node->lhs = std::move(lhs);
        node->rhs = parse_additive();
        lhs = std::move(node);
    }
    return lhs;
}

// additive: multiplicative (('+' | '-') multiplicative)*
AstExprPtr Parser::parse_additive() { return parse_binary_from(kAdditiveLevel); }

// multiplicative: power (('*' | '/' | '%') power)*, a '*' only on the line of the token before it
AstExprPtr Parser::parse_multiplicative() { return parse_binary_from(kMultiplicativeLevel); }

// power: unary ['**' power]
AstExprPtr Parser::parse_power() {
    AstExprPtr base = parse_unary();
    if (!check(TokenKind::StarStar)) return base;
    const Token& op = advance();
    NestingGuard guard(*this);
    auto node = std::make_unique<AstBinaryExpr>("**", op.line, op.column);
    node->lhs = std::move(base);
    node->rhs = guard.ok() ? parse_power() : error_literal(op);
    return node;
}

// unary: ('-' | '*' | '!' | '~' | '&' ['mut'] | '**') unary | postfix
AstExprPtr Parser::parse_unary() {
    if (seeded_operand) return parse_postfix();
    const TokenKind kind = peek().kind;
    const bool prefix = kind == TokenKind::Minus || kind == TokenKind::Star || kind == TokenKind::Bang ||
                        kind == TokenKind::Tilde || kind == TokenKind::And || kind == TokenKind::StarStar;
    if (!prefix) return parse_postfix();
    NestingGuard guard(*this);
    if (!guard.ok()) return error_literal(peek());
    const Token& op = advance();
    if (kind == TokenKind::StarStar) {
        auto inner = std::make_unique<AstUnaryExpr>("*", parse_unary(), op.line, op.column + 1);
        return std::make_unique<AstUnaryExpr>("*", std::move(inner), op.line, op.column);
    }
    std::string text = op.text;
    if (kind == TokenKind::And) {
        text = "&";
        if (match(TokenKind::KwMut)) text = "&mut";
    }
    return std::make_unique<AstUnaryExpr>(text, parse_unary(), op.line, op.column);
}

namespace {

// Where a number token such as "0.1" splits into two tuple indexes (the '.'), or
// npos when it is not two plain digit runs.
std::size_t two_index_split(const std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != dot && (text[i] < '0' || text[i] > '9')) return std::string::npos;
    }
    return dot;
}

}  // namespace

// `.N` with N as written; reported at `literal` when N is out of range.
AstExprPtr Parser::make_tuple_index(AstExprPtr object, const std::string& digits, const Token& literal, int32_t line,
                                    int32_t column) {
    int32_t value = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        error_at(literal, "tuple index '" + digits + "' is too large");
    }
    if (result.ec != std::errc() || result.ptr != last) value = 0;
    auto node = std::make_unique<AstTupleIndexExpr>(line, column);
    node->object = std::move(object);
    node->index = value;
    return node;
}

// postfix: primary ('as' type | '(' args ')' | '[' index-or-slice ']' | '.' ('await' | int | name ['(' args ')'])
//          | '?' | '?.' name ['(' args ')'])*
AstExprPtr Parser::parse_postfix() {
    AstExprPtr expr = seeded_operand ? std::move(seeded_operand) : parse_primary();
    int32_t chain = 0;
    while (true) {
        const TokenKind kind = peek().kind;
        const bool postfix = kind == TokenKind::KwAs || kind == TokenKind::LParen || kind == TokenKind::LBracket ||
                             kind == TokenKind::Dot || kind == TokenKind::Question || kind == TokenKind::QuestionDot;
        if (!postfix) break;
        // A '(' on a later line begins something else, normally a new statement.
        if (kind == TokenKind::LParen && peek().line != previous().line) break;
        // A method call (or a call of a value) makes a flat chain, which later walks
        // follow iteratively; every other postfix form nests one level deeper.
        const bool call = kind == TokenKind::LParen ||
                          (kind == TokenKind::Dot && peek_at(1).kind == TokenKind::Identifier &&
                           peek_at(2).kind == TokenKind::LParen && peek_at(2).line == peek_at(1).line);
        if (!call && !deepen_chain(chain)) break;
        const Token& op = advance();
        switch (kind) {
            case TokenKind::KwAs: {
                auto cast = std::make_unique<AstCastExpr>(op.line, op.column);
                cast->operand = std::move(expr);
                cast->type_text = parse_type();
                expr = std::move(cast);
                break;
            }
            case TokenKind::LParen: {
                auto call = std::make_unique<AstMethodCallExpr>(op.line, op.column);
                call->receiver = std::move(expr);
                call->method = "__call";
                StructLiteralFlag literals(no_struct_literal, false);
                while (!check(TokenKind::RParen) && !is_at_end()) {
                    call->args.push_back(parse_expression());
                    call->arg_names.emplace_back();
                    if (!match(TokenKind::Comma)) break;
                }
                expect(TokenKind::RParen, "expected ')' after arguments");
                expr = std::move(call);
                break;
            }
            case TokenKind::LBracket: {
                StructLiteralFlag literals(no_struct_literal, false);
                AstExprPtr index;
                if (check(TokenKind::DotDot) || check(TokenKind::DotDotEqual)) {
                    const Token& range_op = advance();
                    auto range = std::make_unique<AstRangeExpr>(range_op.line, range_op.column);
                    range->inclusive = range_op.kind == TokenKind::DotDotEqual;
                    if (!(check(TokenKind::RBracket) && !range->inclusive)) range->end = parse_additive();
                    index = std::move(range);
                } else {
                    index = parse_expression();
                }
                expect(TokenKind::RBracket, "expected ']'");
                if (index && index->kind == AstNodeKind::RangeExpr) {
                    auto* range = static_cast<AstRangeExpr*>(index.get());
                    auto slice = std::make_unique<AstSliceExpr>(op.line, op.column);
                    slice->base = std::move(expr);
                    slice->start = std::move(range->start);
                    slice->end = std::move(range->end);
                    slice->inclusive = range->inclusive;
                    expr = std::move(slice);
                } else {
                    auto node = std::make_unique<AstIndexExpr>(op.line, op.column);
                    node->base = std::move(expr);
                    node->index = std::move(index);
                    expr = std::move(node);
                }
                break;
            }
            case TokenKind::Dot: {
                if (match(TokenKind::KwAwait)) {
                    auto await = std::make_unique<AstAwaitExpr>(op.line, op.column);
                    await->operand = std::move(expr);
                    expr = std::move(await);
                    break;
                }
                if (check(TokenKind::IntLiteral)) {
                    const Token& literal = advance();
                    expr = make_tuple_index(std::move(expr), literal.text, literal, op.line, op.column);
                    break;
                }
                // `p.0.1`: the lexer reads `0.1` as one number; after a '.' it is two indexes.
                if (check(TokenKind::FloatLiteral)) {
                    const std::size_t dot = two_index_split(peek().text);
                    if (dot != std::string::npos) {
                        const Token& literal = advance();
                        expr = make_tuple_index(std::move(expr), literal.text.substr(0, dot), literal, op.line,
                                                op.column);
                        if (!deepen_chain(chain)) break;
                        const int32_t inner_column = literal.column + static_cast<int32_t>(dot);
                        expr = make_tuple_index(std::move(expr), literal.text.substr(dot + 1), literal, literal.line,
                                                inner_column);
                        break;
                    }
                }
                expect(TokenKind::Identifier, "expected member name after '.'");
                const Token& name = previous();
                if (check(TokenKind::LParen) && peek().line == name.line) {
                    advance();
                    auto call = std::make_unique<AstMethodCallExpr>(op.line, op.column);
                    call->receiver = std::move(expr);
                    call->method = name.text;
                    parse_call_arguments(call->args, call->arg_names);
                    expect(TokenKind::RParen, "expected ')'");
                    expr = std::move(call);
                } else {
                    auto member = std::make_unique<AstMemberAccessExpr>(op.line, op.column);
                    member->object = std::move(expr);
                    member->member = name.text;
                    expr = std::move(member);
                }
                break;
            }
            case TokenKind::Question: {
                auto node = std::make_unique<AstTryExpr>(op.line, op.column);
                node->operand = std::move(expr);
                expr = std::move(node);
                break;
            }
            case TokenKind::QuestionDot: {
                expect(TokenKind::Identifier, "expected identifier after '?.'");
                auto chain_node = std::make_unique<AstOptionalChainExpr>(op.line, op.column);
                chain_node->object = std::move(expr);
                chain_node->member = previous().text;
                if (match(TokenKind::LParen)) {
                    chain_node->is_call = true;
                    parse_call_arguments(chain_node->args, chain_node->arg_names);
                    expect(TokenKind::RParen, "expected ')'");
                }
                expr = std::move(chain_node);
                break;
            }
            default:
                break;
        }
    }
    nesting_depth -= chain;
    return expr;
}

}  // namespace kest::frontend
