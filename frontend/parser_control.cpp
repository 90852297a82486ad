// Control-flow statements. Placeholder until the control-flow parser lands:
// `if`, `while` and `for` report "expected expression".
#include "frontend/diagnostics.h"
#include "frontend/parser.h"

namespace kest::frontend {

namespace {

AstStmtPtr not_yet(Parser& parser) {
    const Token& at = parser.peek();
    parser.error_at(at, "expected expression");
    return std::make_unique<AstExprStmt>(at.line, at.column);
}

}  // namespace

// 'if' ...
AstStmtPtr Parser::parse_if_statement() { return not_yet(*this); }

// 'while' ...
AstStmtPtr Parser::parse_while_statement() { return not_yet(*this); }

// 'for' ...
AstStmtPtr Parser::parse_for_statement() { return not_yet(*this); }

bool Parser::at_simple_option_pattern() const { return false; }

std::unique_ptr<AstMatchExpr> Parser::parse_let_pattern_match(int32_t) { return nullptr; }

// arm body: block | expr
bool Parser::parse_arm_body(MatchArm& arm) {
    if (check(TokenKind::LBrace)) {
        arm.body = parse_block();
        return true;
    }
    arm.value = parse_expression();
    return false;
}

}  // namespace kest::frontend
