// Declarations. Placeholder until the declaration parsers land: a function
// reads `name(params) [-> T] { body }`, a constant `NAME[: T] = e`.
#include "frontend/diagnostics.h"
#include "frontend/parser.h"

namespace kest::frontend {

// function: name '(' (name ':' type),* ')' ['->' type] block
std::unique_ptr<AstFuncDecl> Parser::parse_function(bool is_pub, bool is_async, bool is_test, bool is_extern) {
    // The caller has already taken the `fn` keyword, so the name is the next token.
    expect(TokenKind::Identifier, "expected function name");
    auto func = std::make_unique<AstFuncDecl>(previous().text, previous().line, previous().column);
    func->is_pub = is_pub;
    func->is_async = is_async;
    func->is_test = is_test;
    func->is_extern = is_extern;
    expect(TokenKind::LParen, "expected '(' after function name");
    // The end test keeps an unclosed list from looping forever. A trailing comma is accepted:
    // after `(a: i32,` the loop sees the `)` and stops.
    while (!check(TokenKind::RParen) && !is_at_end()) {
        expect(TokenKind::Identifier, "expected parameter name");
        Param param;
        param.name = previous().text;
        param.line = previous().line;
        param.column = previous().column;
        expect(TokenKind::Colon, "expected ':' after parameter name");
        param.type_text = parse_type();
        func->params.push_back(std::move(param));
        // Without a comma the list is over, and the check for `)` below reports anything else that
        // stands there.
        if (!match(TokenKind::Comma)) break;
    }
    expect(TokenKind::RParen, "expected ')' after parameters");
    if (match(TokenKind::Arrow)) {
        func->return_type = parse_type();
    } else {
        // With no arrow, `main` gets i32 and every other function void; the flag tells such a type
        // from a written one.
        func->implicit_return_type = true;
        func->return_type = func->name == "main" ? "i32" : "void";
    }
    func->body = parse_block();
    return func;
}

// const: NAME [':' type] '=' expr [';']
std::unique_ptr<AstVarDeclStmt> Parser::parse_const() {
    expect(TokenKind::Identifier, "expected constant name");
    // Kept as a copy, because previous() moves on while the type and the value are parsed, and the
    // node needs the name's text and position.
    const Token name = previous();
    std::string type = "auto";
    if (match(TokenKind::Colon)) type = parse_type();
    expect(TokenKind::Assign, "expected '='");
    auto init = parse_expression();
    skip_semicolon();
    auto var = std::make_unique<AstVarDeclStmt>(name.text, type, std::move(init), false, name.line, name.column);
    var->is_const = true;
    return var;
}

// global: name ':' type '=' expr
std::unique_ptr<AstGlobalVarDecl> Parser::parse_global_var() {
    auto var = parse_typed_var_decl();
    // The position is read while `var` still owns the node; once moved from, it is null.
    auto decl = std::make_unique<AstGlobalVarDecl>(var->line, var->column);
    decl->var = std::move(var);
    return decl;
}

}  // namespace kest::frontend
