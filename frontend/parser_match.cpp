// Match and when expressions. Placeholder until the match parser lands.
#include "frontend/diagnostics.h"
#include "frontend/parser.h"

namespace kest::frontend {

// 'match' subject '{' arms '}' | 'when' ...
AstExprPtr Parser::parse_match_expression(bool) {
    const Token& at = peek();
    error_at(at, "expected expression");
    return error_literal(at);
}

}  // namespace kest::frontend
