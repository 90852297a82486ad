// Closures with parameter bars, with or without a capture list. The primary
// parser decides which form stands at the cursor and applies `move`.
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

// params: param (',' param)*, param: ('_' | name) [':' type]
void Parser::parse_closure_params(AstClosureExpr& closure) {
    int32_t unused = 0;
    while (true) {
        Binding param;
        param.line = peek().line;
        param.column = peek().column;
        if (match(TokenKind::Underscore)) {
            param.name = "_unused_" + std::to_string(unused++);
        } else {
            expect(TokenKind::Identifier, "expected parameter name or '_'");
            param.name = previous().text;
        }
        if (match(TokenKind::Colon)) param.type_text = parse_type();
        closure.params.push_back(std::move(param));
        if (!match(TokenKind::Comma)) break;
    }
}

// body: ['->' type] (block | expr)
void Parser::parse_closure_body(AstClosureExpr& closure) {
    if (match(TokenKind::Arrow)) closure.return_type = parse_type();
    if (check(TokenKind::LBrace)) {
        closure.body_block = parse_block();
    } else {
        closure.body_expr = parse_expression();
    }
}

// closure: '|' [params] '|' body
AstExprPtr Parser::parse_closure() {
    expect(TokenKind::Or, "expected '|' to start closure");
    auto closure = std::make_unique<AstClosureExpr>(previous().line, previous().column);
    if (!check(TokenKind::Or)) parse_closure_params(*closure);
    expect(TokenKind::Or, "expected '|' after closure parameters");
    parse_closure_body(*closure);
    return closure;
}

// capture-closure: '[' [capture (',' capture)*] ']' ('||' | '|' [params] '|') body,
// capture: name | 'move' name | '&' name
AstExprPtr Parser::parse_capture_closure() {
    expect(TokenKind::LBracket, "expected '[' for capture list");
    auto closure = std::make_unique<AstClosureExpr>(previous().line, previous().column);
    closure->has_capture_list = true;
    if (!check(TokenKind::RBracket)) {
        while (true) {
            Capture capture;
            if (check(TokenKind::Identifier)) {
                capture.name = advance().text;
                capture.mode = 1;
            } else if (match(TokenKind::KwMove)) {
                capture.mode = 2;
                expect(TokenKind::Identifier, "expected identifier after 'move' in capture");
                capture.name = previous().text;
            } else if (match(TokenKind::And)) {
                capture.mode = 0;
                expect(TokenKind::Identifier, "expected identifier after '&' in capture");
                capture.name = previous().text;
            } else {
                error_at(peek(), "expected capture specification");
                break;
            }
            closure->captures.push_back(std::move(capture));
            if (!match(TokenKind::Comma)) break;
        }
    }
    expect(TokenKind::RBracket, "expected ']' after capture list");
    if (!match(TokenKind::OrOr)) {
        expect(TokenKind::Or, "expected '|' after capture list");
        if (!check(TokenKind::Or)) parse_closure_params(*closure);
        expect(TokenKind::Or, "expected '|' after closure parameters");
    }
    parse_closure_body(*closure);
    return closure;
}

}  // namespace kest::frontend
