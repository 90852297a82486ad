// `match` and `when` expressions: subjects, arms, simple patterns, alternatives,
// guards and separators. Arms that destructure are lowered in parser_pattern.cpp.
#include <memory>
#include <string>
#include <utility>

#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

bool is_option_name(const std::string& name) {
    return name == "Some" || name == "some" || name == "Ok" || name == "ok" || name == "Err" || name == "err";
}

bool is_number(TokenKind kind) { return kind == TokenKind::IntLiteral || kind == TokenKind::FloatLiteral; }

bool starts_with_upper(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

// Consumes tokens up to and including the first brace group at the cursor's
// level; stops before a '}' that closes an enclosing group, and at the end.
void skip_brace_group(Parser& p) {
    int depth = 0;
    while (!p.is_at_end()) {
        if (p.check(TokenKind::LBrace)) {
            ++depth;
        } else if (p.check(TokenKind::RBrace)) {
            if (depth == 0) return;
            if (--depth == 0) {
                p.advance();
                return;
            }
        }
        p.advance();
    }
}

// Whether the pattern at the cursor needs real destructuring; looks ahead only.
// `Some(_)` is one among alternatives (`Some(_) | None`, `None | Some(_)`): there
// it stays a pattern node, so that the arm keeps one node per alternative.
bool arm_destructures(const Parser& p, bool alternative) {
    const Token& first = p.peek();
    if (first.kind == TokenKind::LParen) return true;
    if (first.kind != TokenKind::Identifier) return false;

    const std::string& name = first.text;
    if ((name == "Some" || name == "Ok" || name == "Err") && p.check_next(TokenKind::LParen)) {
        const TokenKind inner = p.peek_at(2).kind;
        const bool wildcard =
            inner == TokenKind::Underscore && (alternative || p.peek_at(4).kind == TokenKind::Or);
        const bool single_name = (inner == TokenKind::Identifier || wildcard) && p.peek_at(3).kind == TokenKind::RParen;
        return !single_name;
    }
    if (p.check_next(TokenKind::ColonColon) && p.peek_at(2).kind == TokenKind::Identifier) {
        // `m::Enum::Variant`: the opener follows the path's last step.
        std::size_t after = 3;
        while (p.peek_at(after).kind == TokenKind::ColonColon && p.peek_at(after + 1).kind == TokenKind::Identifier)
            after += 2;
        const TokenKind opener = p.peek_at(after).kind;
        if (opener != TokenKind::LParen && opener != TokenKind::LBrace) return false;
        const bool brace = opener == TokenKind::LBrace;
        const TokenKind closer = brace ? TokenKind::RBrace : TokenKind::RParen;
        // Stops at the first token that is not a plain binding list, so the scan
        // never runs past what the arm itself consumes.
        const TokenList& tokens = *p.token_list;
        for (std::size_t i = p.pos + after + 1; i < tokens.size(); ++i) {
            const TokenKind kind = tokens[i].kind;
            if (kind == closer || kind == TokenKind::EndOfFile) return false;
            const bool plain = kind == TokenKind::Identifier || kind == TokenKind::Comma ||
                               kind == TokenKind::Underscore || (brace && kind == TokenKind::Colon);
            if (!plain) return true;
        }
        return false;
    }
    return starts_with_upper(name) && p.check_next(TokenKind::LBrace);
}

// variant_bindings: '(' (name | '_') (',' ...)* ')' | '{' field (':' name)? (',' ...)* '}'
void parse_enum_pattern_bindings(Parser& p, AstEnumPattern& pattern) {
    // Each list stops at the first token it cannot read (one error): going round
    // again there would read nothing and push a binding per pass for ever.
    if (p.check(TokenKind::LBrace)) {
        p.advance();
        pattern.is_tuple = false;
        while (!p.is_at_end() && !p.check(TokenKind::RBrace)) {
            if (!p.expect(TokenKind::Identifier, "expected field name in pattern")) break;
            std::string field = p.previous().text;
            std::string binding = field;
            if (p.check(TokenKind::Colon)) {
                p.advance();
                if (!p.expect(TokenKind::Identifier, "expected binding name after ':'")) break;
                binding = p.previous().text;
            }
            pattern.field_bindings.emplace_back(field, binding);
            if (p.check(TokenKind::RBrace)) break;
            if (!p.expect(TokenKind::Comma, "expected ',' between field bindings")) break;
        }
        p.expect(TokenKind::RBrace, "expected '}' after field bindings");
        return;
    }
    if (p.check(TokenKind::LParen)) {
        p.advance();
        pattern.is_tuple = true;
        while (!p.is_at_end() && !p.check(TokenKind::RParen)) {
            if (p.match(TokenKind::Underscore)) {
                pattern.tuple_bindings.emplace_back("_");
            } else if (p.expect(TokenKind::Identifier, "expected binding name in pattern")) {
                pattern.tuple_bindings.push_back(p.previous().text);
            } else {
                return;
            }
            if (p.check(TokenKind::RParen)) break;
            if (!p.expect(TokenKind::Comma, "expected ',' between pattern bindings")) return;
        }
        p.expect(TokenKind::RParen, "expected ')' after pattern bindings");
    }
}

// simple_pattern: '_' | None | name | Opt '(' (name | '_') ')' | (module '::')* Enum '::' Variant bindings?
//               | number (('..' | '..=') number)? | string | true | false
// A bare name before 'if' or the arrow binds the subject, except after '|'.
// Returns false when no pattern starts here (reported).
bool parse_simple_arm_pattern(Parser& p, MatchArm& arm, bool is_when, bool alternative) {
    const Token& first = p.peek();
    const int32_t line = first.line;
    const int32_t column = first.column;
    switch (first.kind) {
        case TokenKind::Underscore:
            p.advance();
            arm.patterns.push_back(std::make_unique<AstIdentifierExpr>("_", line, column));
            return true;
        case TokenKind::KwNone:
            p.advance();
            arm.patterns.push_back(std::make_unique<AstOptionPattern>("None", "", line, column));
            return true;
        case TokenKind::Identifier: {
            std::string name = p.advance().text;
            if (name == "_") {
                arm.patterns.push_back(std::make_unique<AstIdentifierExpr>("_", line, column));
                return true;
            }
            if (is_option_name(name) && p.check(TokenKind::LParen)) {
                p.advance();
                std::string binding = "_";
                if (!p.match(TokenKind::Underscore)) {
                    p.expect(TokenKind::Identifier, "expected binding variable name in pattern");
                    binding = p.previous().text;
                }
                p.expect(TokenKind::RParen, "expected ')' after binding variable");
                arm.patterns.push_back(std::make_unique<AstOptionPattern>(name, binding, line, column));
                return true;
            }
            if (!alternative &&
                (p.check(TokenKind::KwIf) || p.check(TokenKind::FatArrow) || (is_when && p.check(TokenKind::Arrow)))) {
                arm.subject_name = name;
                return true;
            }
            if (p.check(TokenKind::ColonColon)) {
                p.advance();
                p.expect(TokenKind::Identifier, "expected variant name after '::'");
                // Earlier steps of a longer path are the enum's modules: `m::Kind::Player`.
                std::string variant = p.previous().text;
                while (p.check(TokenKind::ColonColon) && p.peek_at(1).kind == TokenKind::Identifier) {
                    p.advance();
                    name += "::" + variant;
                    variant = p.advance().text;
                }
                auto pattern = std::make_unique<AstEnumPattern>(name, variant, line, column);
                parse_enum_pattern_bindings(p, *pattern);
                arm.patterns.push_back(std::move(pattern));
                return true;
            }
            arm.patterns.push_back(std::make_unique<AstIdentifierExpr>(name, line, column));
            return true;
        }
        case TokenKind::IntLiteral:
        case TokenKind::FloatLiteral: {
            std::string text = p.advance().text;
            if (!p.check(TokenKind::DotDot) && !p.check(TokenKind::DotDotEqual)) {
                arm.patterns.push_back(std::make_unique<AstLiteralExpr>(text, false, false, line, column));
                return true;
            }
            auto range = std::make_unique<AstRangeExpr>(line, column);
            range->inclusive = p.advance().kind == TokenKind::DotDotEqual;
            range->start = std::make_unique<AstLiteralExpr>(text, false, false, line, column);
            if (is_number(p.peek().kind)) {
                const Token& end = p.advance();
                range->end = std::make_unique<AstLiteralExpr>(end.text, false, false, end.line, end.column);
            } else {
                p.error_at(p.peek(), "expected number after range operator");
            }
            arm.patterns.push_back(std::move(range));
            return true;
        }
        case TokenKind::StringLiteral:
            arm.patterns.push_back(std::make_unique<AstLiteralExpr>(p.advance().text, true, false, line, column));
            return true;
        case TokenKind::KwTrue:
        case TokenKind::KwFalse:
            p.advance();
            arm.patterns.push_back(std::make_unique<AstLiteralExpr>(first.kind == TokenKind::KwTrue ? "true" : "false",
                                                                    false, false, line, column));
            return true;
        default:
            p.error_at(first, alternative ? "expected pattern after '|'" : "expected pattern in match arm");
            return false;
    }
}

// alternatives: ('|' simple_pattern)*
// Each alternative is read as the same pattern would be alone, a bare name
// included (it never binds here), and becomes one more node of `patterns`.
void parse_arm_alternatives(Parser& p, MatchArm& arm, bool is_when) {
    while (p.check(TokenKind::Or)) {
        p.advance();
        if (arm_destructures(p, true)) {
            // An arm has one shape, so a second destructuring pattern has no place
            // in it. It is read all the same, into lists that are dropped, so that
            // parsing goes on after it with one error.
            p.error_with_help_at(p.peek(), "a destructuring pattern cannot follow '|'",
                                 "give this pattern an arm of its own");
            const ExprAccessor unused = []() -> AstExprPtr { return std::make_unique<AstIdentifierExpr>("_", 0, 0); };
            AstExprList tests;
            PatternBindings bindings;
            PatShape shape;
            if (!p.parse_sub_pattern(unused, tests, bindings, shape)) return;
            continue;
        }
        if (!parse_simple_arm_pattern(p, arm, is_when, true)) return;
    }
}

// when_arms: '{' ((condition | '_' | 'else') '->' arm_body ','?)* '}'
void parse_when_conditions(Parser& p, AstMatchExpr& match) {
    p.advance();  // '{'
    match.subject = std::make_unique<AstLiteralExpr>("true", false, false, match.line, match.column);
    match.check_coverage = false;
    while (!p.is_at_end() && !p.check(TokenKind::RBrace)) {
        MatchArm arm;
        arm.line = p.peek().line;
        arm.column = p.peek().column;
        const bool catch_all = p.check(TokenKind::Underscore) || p.check(TokenKind::KwElse) ||
                               (p.check(TokenKind::Identifier) && p.peek().text == "_");
        if (catch_all) {
            p.advance();
        } else {
            arm.condition = p.parse_expression();
        }
        arm.patterns.push_back(std::make_unique<AstIdentifierExpr>("_", arm.line, arm.column));
        p.expect(TokenKind::Arrow, "expected '->' after condition");
        p.parse_arm_body(arm);
        if (catch_all) match.has_catch_all = true;
        match.arms.push_back(std::move(arm));
        if (p.check(TokenKind::Comma)) p.advance();
    }
    p.expect(TokenKind::RBrace, "expected '}' after when arms");
}

}  // namespace

// match_expr: ('match' | 'when') subject '{' (pattern alternatives ('if' expr)? ('=>' | '->') arm_body ','?)* '}'
//           | 'when' '{' conditions '}'
AstExprPtr Parser::parse_match_expression(bool is_when) {
    const Token& keyword = previous();
    const int32_t line = keyword.line;
    const int32_t column = keyword.column;

    NestingGuard nesting(*this);
    if (!nesting.ok()) return error_literal(keyword);

    auto node = std::make_unique<AstMatchExpr>(is_when, line, column);

    if (is_when && check(TokenKind::LBrace)) {
        parse_when_conditions(*this, *node);
        return node;
    }

    if (check(TokenKind::LBrace)) {
        error_with_help_at(keyword, "'match' needs a value to match, e.g. 'match x { ... }'",
                           "to choose between conditions, use 'if cond { ... } else if cond { ... } else { ... }'");
        skip_brace_group(*this);
        return error_literal(keyword);
    } else if (check(TokenKind::Identifier) && check_next(TokenKind::LBrace)) {
        const Token& name = advance();
        node->subject = std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
    } else {
        // `match x + OFFSET {`: the brace opens the arms, never a struct literal. A leading
        // '(' is an operand like any other: `match (a, b) {`, `match (a + b) % 3 {`.
        const bool saved = no_struct_literal;
        no_struct_literal = true;
        node->subject = parse_logical_or();
        no_struct_literal = saved;
    }
    expect(TokenKind::LBrace, "expected '{' after match value");

    std::size_t arm_start = pos;
    while (!is_at_end() && !check(TokenKind::RBrace)) {
        // After a broken arm, the next one begins at a ',' or on a new line.
        if (suppress_errors) {
            resynchronize(arm_start);
            if (match(TokenKind::Comma)) continue;
            if (is_at_end() || check(TokenKind::RBrace)) break;
        }
        if (unbalanced_braces && at_line_start_item()) break;
        arm_start = pos;
        MatchArm arm;
        arm.line = peek().line;
        arm.column = peek().column;

        const bool destructures = arm_destructures(*this, false);
        AstExprList tests;
        PatternBindings bindings;
        if (destructures) {
            const int32_t number = temp_counter++;
            arm.subject_name = "__pat_" + std::to_string(number);
            const std::string subject_name = arm.subject_name;
            const int32_t arm_line = arm.line;
            const int32_t arm_column = arm.column;
            ExprAccessor subject = [subject_name, arm_line, arm_column]() -> AstExprPtr {
                return std::make_unique<AstIdentifierExpr>(subject_name, arm_line, arm_column);
            };
            auto shape = std::make_shared<PatShape>();
            // A broken pattern that read something costs its arm only: the loop's head
            // skips to the next one, and the match's own '}' is still read as its end.
            if (!parse_sub_pattern(subject, tests, bindings, *shape)) {
                if (pos > arm_start) continue;
                return node;
            }
            arm.shape = std::move(shape);
            arm.guard_line = peek().line;
            arm.guard_column = peek().column;
        } else if (!parse_simple_arm_pattern(*this, arm, is_when, false)) {
            return node;
        }

        parse_arm_alternatives(*this, arm, is_when);

        if (match(TokenKind::KwIf)) arm.condition = parse_expression();
        if (is_when) {
            expect(TokenKind::Arrow, "expected '->' after pattern");
        } else {
            expect(TokenKind::FatArrow, "expected '=>' after pattern");
        }
        const bool block_body = parse_arm_body(arm);
        if (destructures) finish_match_arm(arm, std::move(tests), std::move(bindings));
        node->arms.push_back(std::move(arm));

        if (!check(TokenKind::RBrace)) {
            if (block_body || is_when) {
                if (check(TokenKind::Comma)) advance();
            } else {
                expect(TokenKind::Comma, "expected ',' after match arm");
            }
        }
    }
    expect(TokenKind::RBrace, "expected '}' after match arms");

    for (const MatchArm& arm : node->arms) {
        if (arm.condition) continue;
        const bool wildcard = arm.patterns.size() == 1 && arm.patterns[0]->kind == AstNodeKind::IdentifierExpr &&
                              static_cast<const AstIdentifierExpr&>(*arm.patterns[0]).name == "_";
        if (!arm.subject_name.empty() || wildcard) {
            node->has_catch_all = true;
            break;
        }
    }
    return node;
}

}  // namespace kest::frontend
