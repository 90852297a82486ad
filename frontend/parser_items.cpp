// Items and attributes. Placeholder until the item parser lands: reads
// functions, constants and typed globals, and reports anything else.
#include "frontend/diagnostics.h"
#include "frontend/parser.h"

namespace kest::frontend {

// item: 'fn' function | 'const' constant | name ':' global
std::unique_ptr<AstDecl> Parser::parse_item() {
    if (check(TokenKind::Identifier) && check_next(TokenKind::Colon)) return parse_global_var();
    if (match(TokenKind::KwFn)) return parse_function(false, false, false, false);
    if (match(TokenKind::KwConst)) {
        auto var = parse_const();
        auto decl = std::make_unique<AstGlobalVarDecl>(var->line, var->column);
        decl->var = std::move(var);
        return decl;
    }
    error_at(peek(), "unexpected top-level declaration");
    return nullptr;
}

void Parser::apply_attributes(AstDecl*, const ItemAttributes&) {}

}  // namespace kest::frontend
