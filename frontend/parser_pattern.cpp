// Destructuring patterns. Placeholder until the pattern parser lands.
#include "frontend/diagnostics.h"
#include "frontend/parser.h"

namespace kest::frontend {

// pattern: ...
bool Parser::parse_sub_pattern(const ExprAccessor&, AstExprList&, PatternBindings&, PatShape& shape) {
    // Cleared before the error is reported, so the caller gets an empty shape along with the
    // false.
    shape = PatShape{};
    error_at(peek(), "expected expression");
    return false;
}

bool Parser::parse_nested_pattern(const ExprAccessor& value, AstExprList& tests, PatternBindings& bindings,
                                  PatShape& parent) {
    // The slot is added before the sub-pattern is parsed, so the parent has an entry even on
    // failure. The reference to args.back() holds only while nothing more is added to parent.args.
    parent.args.emplace_back();
    return parse_sub_pattern(value, tests, bindings, parent.args.back());
}

void Parser::finish_match_arm(MatchArm&, AstExprList, PatternBindings) {}

void Parser::prepend_bindings(AstBlockStmt&, const PatternBindings&, int32_t, int32_t) {}

AstExprPtr Parser::make_string_literal(std::string text, int32_t line, int32_t column) {
    return std::make_unique<AstLiteralExpr>(std::move(text), true, false, line, column);
}

}  // namespace kest::frontend
