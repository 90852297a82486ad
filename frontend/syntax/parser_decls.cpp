// Declarations: import, use, extern struct, functions, structs, enums, traits,
// impls, type aliases, constants and globals.
#include <charconv>
#include <cstdint>
#include <utility>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// A discriminant as written: decimal digits only (the lexer has already turned
// other bases into decimal). False when the text is not a number or leaves i32.
bool parse_discriminant(const std::string& text, int32_t& out) {
    // Only the return value tells whether out is usable: for "12x" from_chars stores 12 and stops
    // at x, so ptr != last and the result is false. 2147483647 is accepted; 2147483648 is out of
    // range and leaves out unchanged.
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && !text.empty();
}

// 'where' name ':' path ( '+' path )* ( ',' name ':' path ( '+' path )* )*
void read_where_clause(Parser& p, std::vector<TypeParam>& bounds) {
    // The caller must have seen 'where', since the first pass consumes a token unchecked. "where
    // T: a::B + C, U: D" adds two entries, T with the bounds "a::B" and "C", and U with "D". They
    // are appended, so bounds already read from the generics stay in front.
    do {
        p.advance();  // 'where' or ','
        p.expect(TokenKind::Identifier, "expected type parameter in where clause");
        TypeParam param;
        param.name = p.previous().text;
        param.line = p.previous().line;
        param.column = p.previous().column;
        p.expect(TokenKind::Colon, "expected ':' after type parameter in where clause");
        do {
            // After a failed expect, previous() is whatever token came before and not a trait
            // name, so path steps are read only when a name was really found.
            const bool named = p.expect(TokenKind::Identifier, "expected trait name in where clause");
            param.bounds.push_back(p.previous().text);
            if (named) p.read_path_steps(param.bounds.back());
        } while (p.match(TokenKind::Plus));
        bounds.push_back(std::move(param));
    } while (p.check(TokenKind::Comma));
}

}  // namespace

// ---------------------------------------------------------------------------
// import, use, extern struct

// 'import' ( string | name ( '::' name )* ) ';'?
std::unique_ptr<AstImportDecl> Parser::parse_import() {
    // The 'import' keyword is already consumed, so the declaration's position is that of the
    // string or the first name. A missing name is reported but still yields a declaration, built
    // from the text of the token before, so the module loop does not have to resynchronize as for
    // a null item.
    const Token& start = peek();
    std::unique_ptr<AstImportDecl> decl;
    if (check(TokenKind::StringLiteral)) {
        const Token& file = advance();
        decl = std::make_unique<AstImportDecl>(file.text, start.line, start.column);
        decl->file = file.text;
        decl->is_file = true;
    } else {
        expect(TokenKind::Identifier, "expected import name");
        std::string path = previous().text;
        // The '::' is consumed before the name behind it is checked, so "import a::" is an error
        // here, whereas read_path_steps would leave the '::' in place.
        while (match(TokenKind::ColonColon)) {
            expect(TokenKind::Identifier, "expected identifier after '::'");
            path += "::" + previous().text;
        }
        decl = std::make_unique<AstImportDecl>(path, start.line, start.column);
    }
    match(TokenKind::Semicolon);
    return decl;
}

// 'use' name ( '::' name )* ( 'as' name | '::' '{' name ( ',' name )* '}' | '::' '*' )? ';'?
std::unique_ptr<AstUseDecl> Parser::parse_use(bool is_pub) {
    const Token& start = peek();
    expect(TokenKind::Identifier, "expected module path");
    auto decl = std::make_unique<AstUseDecl>(previous().text, start.line, start.column);
    decl->is_pub = is_pub;
    // Alias, name list and '*' each end the loop, so at most one of them applies. "use a::b::{c,
    // d}" gives the path "a::b" with names c and d, "use a::b as x" gives the same path with alias
    // x, and "use a::*" gives the path "a" with is_glob set.
    for (;;) {
        if (!check(TokenKind::ColonColon)) {
            if (match(TokenKind::KwAs)) {
                expect(TokenKind::Identifier, "expected alias name");
                decl->alias = previous().text;
            }
            break;
        }
        advance();  // '::'
        if (match(TokenKind::LBrace)) {
            // Asks for a name before testing for a comma, so an empty list and a comma just before
            // the '}' are both reported.
            do {
                expect(TokenKind::Identifier, "expected name in use");
                decl->names.push_back(previous().text);
            } while (match(TokenKind::Comma));
            expect(TokenKind::RBrace, "expected '}' in use");
            break;
        }
        if (match(TokenKind::Star)) {
            decl->is_glob = true;
            break;
        }
        expect(TokenKind::Identifier, "expected identifier after '::''");
        decl->path += "::" + previous().text;
    }
    match(TokenKind::Semicolon);
    return decl;
}

// 'extern' 'struct' struct
std::unique_ptr<AstDecl> Parser::parse_extern_struct(bool is_pub) {
    // parse_struct returns a node even after syntax errors, so the result can be used without a
    // null test. The whole struct is read first and judged afterwards; the complaint goes straight
    // to diagnostics and the declaration is kept.
    std::unique_ptr<AstStructDecl> decl = parse_struct(is_pub);
    decl->is_extern = true;
    // C interop only knows plain structs with named fields.
    if (!decl->type_params.empty() || decl->is_tuple || decl->is_unit) {
        diagnostics->error_with_help("an extern struct must be a plain struct with named fields",
                                     "declare the C struct's fields: 'extern struct Point { x: f64, y: f64 }'",
                                     decl->line, decl->column, 1);
    }
    return decl;
}

// ---------------------------------------------------------------------------
// functions

// 'self' | 'mut' 'self' | '&' 'self' | '&' 'mut' 'self'
bool Parser::parse_self_receiver(bool& is_mut, bool& is_ref) {
    // Consumes either the whole receiver or nothing: the kinds are examined by look-ahead and the
    // tokens taken only at the end. "mut x" therefore leaves the cursor at 'mut' for the caller.
    // "& mut self" has length 3 and sets both flags; both are reset first, so a false result
    // leaves them false.
    is_mut = false;
    is_ref = false;
    auto kind_at = [this](std::size_t offset) { return peek_at(offset).kind; };
    std::size_t length = 0;
    if (kind_at(0) == TokenKind::KwSelf) {
        length = 1;
    } else if (kind_at(0) == TokenKind::KwMut && kind_at(1) == TokenKind::KwSelf) {
        length = 2;
        is_mut = true;
    } else if (kind_at(0) == TokenKind::And && kind_at(1) == TokenKind::KwSelf) {
        length = 2;
        is_ref = true;
    } else if (kind_at(0) == TokenKind::And && kind_at(1) == TokenKind::KwMut && kind_at(2) == TokenKind::KwSelf) {
        length = 3;
        is_mut = true;
        is_ref = true;
    }
    for (std::size_t i = 0; i < length; ++i) advance();
    return length > 0;
}

// 'fn' ( name | Type '.' name ) generics? '(' params? ')' ( '->' type )? where? ( block | ';' )
std::unique_ptr<AstFuncDecl> Parser::parse_function(bool is_pub, bool is_async, bool is_test, bool is_extern) {
    expect(TokenKind::Identifier, "expected function name");
    std::string name = previous().text;
    const int32_t line = previous().line;
    const int32_t column = previous().column;
    std::string receiver;
    // For "fn Point.area" the first name turns into the receiver and "area" becomes the name. line
    // and column were taken earlier and keep pointing at Point.
    if (match(TokenKind::Dot)) {
        receiver = name;
        expect(TokenKind::Identifier, "expected method name after '.'");
        name = previous().text;
    }

    std::vector<std::string> type_params;
    std::vector<std::string> lifetimes;
    std::vector<TypeParam> bounds;
    if (check(TokenKind::Less)) {
        // The first pass consumes the '<' and later passes a ',', which is why the loop tests with
        // check and not match: a matched comma would make the advance above swallow the next
        // parameter.
        do {
            advance();  // '<' or ','
            if (check(TokenKind::Lifetime)) {
                lifetimes.push_back(advance().text);
                // Lifetime bounds are accepted and not kept.
                while (match(TokenKind::Colon) || match(TokenKind::Plus)) {
                    expect(TokenKind::Lifetime, "expected lifetime in bound");
                }
                // In a do-while loop, continue goes to the condition, so a lifetime too is
                // followed by the test for a comma.
                continue;
            }
            parse_bounded_type_param(type_params, bounds);
        } while (check(TokenKind::Comma));
        expect(TokenKind::Greater, "expected '>' after type parameters");
    }

    expect(TokenKind::LParen, "expected '('");
    std::vector<Param> params;
    bool has_self = false;
    bool self_mut = false;
    bool self_ref = false;
    bool is_variadic = false;
    if (!check(TokenKind::RParen)) {
        for (;;) {
            bool receiver_mut = false;
            bool receiver_ref = false;
            if (parse_self_receiver(receiver_mut, receiver_ref)) {
                // A misplaced or repeated receiver is reported, yet still recorded, and the last
                // one decides self_mut and self_ref. Parsing goes on, so the remaining parameters
                // are still read.
                if (has_self || !params.empty()) {
                    diagnostics->error("'self' must be the first parameter", previous().line, previous().column, 1);
                }
                has_self = true;
                self_mut = receiver_mut;
                self_ref = receiver_ref;
                if (match(TokenKind::Comma)) continue;
                break;
            }
            // The three dots arrive as a DotDot token followed by a Dot. Nothing may come after
            // them: the loop ends and the next token has to be ')'. is_variadic is set even when
            // the use was reported.
            if (check(TokenKind::DotDot) && check_next(TokenKind::Dot)) {
                const Token& dots = advance();
                advance();
                if (is_extern && params.empty()) {
                    diagnostics->error("a variadic C function needs at least one parameter before '...'", dots.line,
                                       dots.column, 1);
                } else if (!is_extern) {
                    diagnostics->error_with_help("only an extern fn can take a variable number of arguments ('...')",
                                                 "take a Vec or a slice instead", dots.line, dots.column, 1);
                }
                is_variadic = true;
                break;
            }
            expect(TokenKind::Identifier, "expected parameter name");
            Param param;
            param.name = previous().text;
            param.line = previous().line;
            param.column = previous().column;
            expect(TokenKind::Colon, "expected ':' after parameter name");
            param.type_text = parse_type();
            // The default value is stored with its parameter in the order written. No check is
            // made here that later parameters have one as well.
            if (match(TokenKind::Assign)) param.default_value = parse_expression();
            params.push_back(std::move(param));
            if (!match(TokenKind::Comma)) break;
        }
    }
    expect(TokenKind::RParen, "expected ')'");

    std::string return_type;
    bool implicit_return_type = false;
    if (match(TokenKind::Arrow)) {
        return_type = parse_type();
    } else {
        implicit_return_type = true;
        // A function without '->' returns void, except a plain main, which returns i32; "fn
        // Point.main()" has a receiver and gets void. implicit_return_type records that the type
        // was not written.
        if (name == "main" && receiver.empty()) {
            return_type = "i32";
        } else if (check(TokenKind::KwFn) || check(TokenKind::KwWhere) || check(TokenKind::LBrace) ||
                   check(TokenKind::RBrace) || check(TokenKind::Semicolon) ||
                   (is_extern && (is_at_end() || at_item_start()))) {
            return_type = "void";
        } else {
            error_at(peek(), "expected '->' and return type, or '{' to start the function body");
            // Callers must expect null here: parse_impl leaves such a method out of its list.
            return nullptr;
        }
    }

    // Clauses from 'where' join the bounds read between '<' and '>', so later users find both in
    // one list.
    if (check(TokenKind::KwWhere)) read_where_clause(*this, bounds);

    auto decl = std::make_unique<AstFuncDecl>(name, line, column);
    decl->receiver = std::move(receiver);
    decl->type_params = std::move(type_params);
    decl->lifetimes = std::move(lifetimes);
    decl->bounds = std::move(bounds);
    decl->params = std::move(params);
    decl->return_type = std::move(return_type);
    decl->is_pub = is_pub;
    decl->is_async = is_async;
    decl->is_test = is_test;
    decl->is_extern = is_extern;
    decl->is_variadic = is_variadic;
    decl->has_self = has_self;
    decl->self_mut = self_mut;
    decl->self_ref = self_ref;
    decl->implicit_return_type = implicit_return_type;
    if (is_extern) {
        // An extern function has no block to mark its end, and the ';' is optional because the
        // next item can follow at once.
        match(TokenKind::Semicolon);
    } else {
        decl->body = parse_block();
    }
    return decl;
}

// ---------------------------------------------------------------------------
// structs and enums

// 'struct' name generics? ( '{' fields '}' | '(' types ')' ';'? | ';'? )
std::unique_ptr<AstStructDecl> Parser::parse_struct(bool is_pub) {
    expect(TokenKind::Identifier, "expected struct name");
    auto decl = std::make_unique<AstStructDecl>(previous().text, previous().line, previous().column);

    if (check(TokenKind::Less)) {
        do {
            advance();  // '<' or ','
            if (check(TokenKind::Lifetime)) {
                decl->lifetimes.push_back(advance().text);
            } else {
                expect(TokenKind::Identifier, "expected type parameter name");
                decl->type_params.push_back(previous().text);
            }
        } while (check(TokenKind::Comma));
        expect(TokenKind::Greater, "expected '>' after type parameters");
    }
    decl->is_pub = is_pub;

    if (match(TokenKind::LBrace)) {
        for (;;) {
            const std::size_t step_start = pos;
            // The only regular way out of the field list. At the end of input the same expect
            // reports the missing '}', so an unclosed struct still returns the fields read so far.
            if (is_at_end() || check(TokenKind::RBrace)) {
                expect(TokenKind::RBrace, "expected '}' after struct fields");
                break;
            }
            if (match(TokenKind::DocComment)) continue;  // field docs are not kept
            // The next item: the struct's '}' is missing (`pub` before a field name is a field's).
            const bool pub_field = check(TokenKind::KwPub) && check_next(TokenKind::Identifier);
            // The identifier test has to come first, because at_item_start takes "x: f64" for a
            // global and would end the struct at its first field.
            if (!check(TokenKind::Identifier) && !pub_field && at_item_start()) {
                expect(TokenKind::RBrace, "expected '}' after struct fields");
                break;
            }
            const bool field_pub = match(TokenKind::KwPub);
            if (expect(TokenKind::Identifier, "expected field name")) {
                FieldDecl field;
                field.name = previous().text;
                field.line = previous().line;
                field.column = previous().column;
                field.is_pub = field_pub;
                expect(TokenKind::Colon, "expected ':' after field name");
                field.type_text = parse_type();
                if (match(TokenKind::Assign)) field.default_value = parse_expression();
                decl->fields.push_back(std::move(field));
                // A line break separates fields as well as a comma does.
                if (!check(TokenKind::RBrace) && !match(TokenKind::Comma) && !match(TokenKind::Semicolon) &&
                    peek().line <= previous().line) {
                    error_at(peek(), "expected ',' or '}' after field");
                }
            }
            // An iteration that consumed nothing would repeat forever on the same token, so that
            // token is dropped.
            if (pos == step_start && !is_at_end()) advance();
        }
    } else if (match(TokenKind::LParen)) {
        decl->is_tuple = true;
        // Tuple fields get names from their position: "(i32, pub f64)" gives _0 and _1, the second
        // one public. The ')' is tested before each field, so an empty list and a trailing comma
        // are accepted.
        for (int index = 0; !is_at_end() && !check(TokenKind::RParen); ++index) {
            FieldDecl field;
            field.is_pub = match(TokenKind::KwPub);
            field.line = peek().line;
            field.column = peek().column;
            field.name = "_" + std::to_string(index);
            field.type_text = parse_type();
            decl->fields.push_back(std::move(field));
            if (!match(TokenKind::Comma)) break;
        }
        expect(TokenKind::RParen, "expected ')' after tuple struct fields");
        match(TokenKind::Semicolon);
    } else {
        // With neither '{' nor '(' after the name the struct has no fields at all, and even the
        // ';' may be missing.
        decl->is_unit = true;
        match(TokenKind::Semicolon);
    }
    return decl;
}

// ( 'enum' | 'variant' ) name generics? '{' ( name ( '=' int | '(' types ')' | '{' fields '}' )? ',' )* '}'
std::unique_ptr<AstEnumDecl> Parser::parse_enum(bool is_pub, bool is_variant_keyword) {
    expect(TokenKind::Identifier, "expected enum name");
    // A reference into the token list, not a copy. It stays good while the cursor moves because
    // the rules read the list without changing it, and it is still needed after the generics are
    // parsed.
    const Token& name_token = previous();

    std::vector<std::string> type_params;
    if (check(TokenKind::Less)) {
        do {
            advance();  // '<' or ','
            expect(TokenKind::Identifier, "expected type parameter name");
            type_params.push_back(previous().text);
        } while (check(TokenKind::Comma));
        expect(TokenKind::Greater, "expected '>' after type parameters");
    }
    expect(TokenKind::LBrace, "expected '{' after enum name");
    auto decl = std::make_unique<AstEnumDecl>(name_token.text, name_token.line, name_token.column);
    decl->type_params = std::move(type_params);
    decl->is_variant_keyword = is_variant_keyword;

    // A variant name followed by ':' would look like a global to at_item_start, so identifiers are
    // excluded here. Any other item start means that the enum's '}' is missing.
    auto starts_other_item = [this] { return !check(TokenKind::Identifier) && at_item_start(); };

    // Counted in 64 bits: the value after i32's largest wraps instead of overflowing.
    int64_t counter = 0;
    for (;;) {
        if (is_at_end() || check(TokenKind::RBrace)) break;
        if (match(TokenKind::DocComment)) continue;
        if (starts_other_item()) break;  // the missing '}' is reported below
        if (!expect(TokenKind::Identifier, "expected variant name")) {
            // Drops the rest of a broken variant so that the next one is read normally. The scan
            // halts in front of a '}' or another item and leaves it for the loop above to judge; a
            // ',' is consumed.
            while (!is_at_end() && !check(TokenKind::RBrace) && !check(TokenKind::Comma) && !starts_other_item()) {
                advance();
            }
            match(TokenKind::Comma);
            continue;
        }

        EnumVariant variant;
        variant.name = previous().text;
        variant.line = previous().line;
        variant.column = previous().column;
        // The implicit value, replaced below if one is written. In "A, B = 5, C" the variants get
        // 0, 5 and 6. After a variant with 2147483647 the counter is 2147483648, which becomes
        // -2147483648 as an int32_t.
        variant.value = static_cast<int32_t>(counter);

        if (match(TokenKind::Assign)) {
            variant.has_value = true;
            if (expect(TokenKind::IntLiteral, "expected integer value for enum variant")) {
                const Token& literal = previous();
                // A separate variable, because parse_discriminant may store a partial number
                // before failing. If the number does not fit, the variant keeps its implicit
                // value: in "A, B = 3000000000, C" an error is reported, B stays 1 and C becomes
                // 2.
                int32_t value = 0;
                if (parse_discriminant(literal.text, value)) {
                    variant.value = value;
                } else {
                    diagnostics->error("enum value '" + literal.text + "' does not fit in i32", literal.line,
                                       literal.column, 1);
                }
            }
        } else if (match(TokenKind::LBrace)) {
            // There is no progress check of its own here. On a token that is no name, the first
            // expect reports and the next one, for ':', steps over it, so the loop advances; a '}'
            // or the end of input leaves it.
            for (;;) {
                if (is_at_end() || check(TokenKind::RBrace)) {
                    expect(TokenKind::RBrace, "expected '}' after struct variant fields");
                    break;
                }
                if (match(TokenKind::DocComment)) continue;
                expect(TokenKind::Identifier, "expected field name in struct variant");
                FieldDecl field;
                field.name = previous().text;
                field.line = previous().line;
                field.column = previous().column;
                expect(TokenKind::Colon, "expected ':' after field name");
                field.type_text = parse_type();
                variant.fields.push_back(std::move(field));
                // Returns to the top, where the '}' is consumed, so no separator is required after
                // the last field.
                if (check(TokenKind::RBrace)) continue;
                if (match(TokenKind::Semicolon)) {
                    match(TokenKind::Comma);
                } else {
                    expect(TokenKind::Comma, "expected ',' after struct variant field");
                }
            }
        } else if (match(TokenKind::LParen)) {
            // "Name()" is accepted and leaves tuple_types empty, the same as a variant without
            // parentheses.
            if (!check(TokenKind::RParen)) {
                do {
                    variant.tuple_types.push_back(parse_type());
                } while (match(TokenKind::Comma));
            }
            expect(TokenKind::RParen, "expected ')' after tuple variant types");
        }

        // Continues from the value actually stored, explicit or implicit, not from the number of
        // variants read.
        counter = static_cast<int64_t>(variant.value) + 1;
        decl->variants.push_back(std::move(variant));
        // The comma may be left out only before the '}'. One written after the last variant is
        // fine, since the loop tests for '}' before it asks for another name.
        if (!check(TokenKind::RBrace)) expect(TokenKind::Comma, "expected ',' after enum variant");
    }
    expect(TokenKind::RBrace, "expected '}' after enum variants");
    decl->is_pub = is_pub;
    return decl;
}

// ---------------------------------------------------------------------------
// traits and impls

// 'trait' name '{' ( 'type' name ';'? | 'fn' name '(' params ')' ( '->' type )? ( ';' | block )? )* '}'
std::unique_ptr<AstTraitDecl> Parser::parse_trait(bool is_pub) {
    expect(TokenKind::Identifier, "expected trait name");
    auto decl = std::make_unique<AstTraitDecl>(previous().text, previous().line, previous().column);
    expect(TokenKind::LBrace, "expected '{' after trait name");

    // The loop is left only at a '}' or the end of input, and the declaration is returned from
    // there. A broken member therefore costs that member and not the whole trait.
    for (;;) {
        const std::size_t step_start = pos;
        if (is_at_end() || check(TokenKind::RBrace)) {
            expect(TokenKind::RBrace, "expected '}' after trait methods");
            decl->is_pub = is_pub;
            return decl;
        }
        if (match(TokenKind::KwType)) {
            expect(TokenKind::Identifier, "expected associated type name");
            TraitAssocType assoc;
            assoc.name = previous().text;
            assoc.line = previous().line;
            assoc.column = previous().column;
            decl->assoc_types.push_back(std::move(assoc));
            match(TokenKind::Semicolon);
        } else {
            expect(TokenKind::KwFn, "expected 'fn' or 'type' in trait body");
            expect(TokenKind::Identifier, "expected method name");
            TraitMethod method;
            method.name = previous().text;
            method.line = previous().line;
            method.column = previous().column;
            expect(TokenKind::LParen, "expected '('");
            if (!check(TokenKind::RParen)) {
                for (;;) {
                    bool receiver_mut = false;
                    bool receiver_ref = false;
                    if (parse_self_receiver(receiver_mut, receiver_ref)) {
                        // has_self covers a second receiver and the parameter list covers one that
                        // comes too late. After the report the flags are still set, so the method
                        // is treated as having a receiver.
                        if (method.has_self || !method.params.empty()) {
                            diagnostics->error("'self' must be the first parameter", previous().line,
                                               previous().column, 1);
                        }
                        method.has_self = true;
                        method.self_mut = receiver_mut;
                        method.self_ref = receiver_ref;
                        if (!check(TokenKind::RParen) && !check(TokenKind::Comma)) {
                            diagnostics->error("'self' must be first parameter", peek().line, peek().column, 1);
                        }
                    } else {
                        expect(TokenKind::Identifier, "expected parameter name");
                        Param param;
                        param.name = previous().text;
                        param.line = previous().line;
                        param.column = previous().column;
                        expect(TokenKind::Colon, "expected ':' after parameter name");
                        param.type_text = parse_type();
                        method.params.push_back(std::move(param));
                    }
                    if (!match(TokenKind::Comma)) break;
                }
            }
            expect(TokenKind::RParen, "expected ')'");
            // Without an arrow the return type is simply void: the special case for main and the
            // check for a forgotten '->' in parse_function have no counterpart here.
            method.return_type = match(TokenKind::Arrow) ? parse_type() : std::string("void");
            // A ';' ends the method, and the short circuit then keeps a following '{' from being
            // read as its body. Without either, the method is just a signature and default_body is
            // not set.
            if (!match(TokenKind::Semicolon) && check(TokenKind::LBrace)) method.default_body = parse_block();
            decl->methods.push_back(std::move(method));
        }
        if (pos == step_start && !is_at_end()) advance();
    }
}

// name ( ':' path ( '+' path )* )?  — one generic parameter of a function or impl
void Parser::parse_bounded_type_param(std::vector<std::string>& names, std::vector<TypeParam>& bounds) {
    expect(TokenKind::Identifier, "expected type parameter name");
    const Token& param_token = previous();
    // Every parameter goes into names, but bounds gets an entry only when a ':' follows. "T:
    // a::Show + Eq, U" leaves names with T and U, and bounds with a single entry for T.
    names.push_back(param_token.text);
    if (!match(TokenKind::Colon)) return;
    TypeParam param;
    param.name = param_token.text;
    param.line = param_token.line;
    param.column = param_token.column;
    do {
        const bool named = expect(TokenKind::Identifier, "expected trait name in type parameter bound");
        param.bounds.push_back(previous().text);
        if (named) read_path_steps(param.bounds.back());
    } while (match(TokenKind::Plus));
    bounds.push_back(std::move(param));
}

// 'impl' generics? path type-args? ( 'for' path type-args? )? where? '{' impl-items '}'
std::unique_ptr<AstImplDecl> Parser::parse_impl() {
    std::vector<std::string> type_params;
    std::vector<TypeParam> bounds;
    if (check(TokenKind::Less)) {
        do {
            advance();  // '<' or ','
            parse_bounded_type_param(type_params, bounds);
        } while (check(TokenKind::Comma));
        expect(TokenKind::Greater, "expected '>' after the impl's type parameters");
    }

    // Whether this is a trait or a type is known only once 'for' has been seen or not, so the name
    // and its arguments are kept aside until then.
    const bool first_named = expect(TokenKind::Identifier, "expected trait or type name");
    const Token& first = previous();
    // A name of another file keeps its module steps: `entities::Describe`.
    std::string first_name = first.text;
    if (first_named) read_path_steps(first_name);
    const std::string first_args = parse_type_args();

    auto decl = std::make_unique<AstImplDecl>(first.line, first.column);
    decl->type_params = type_params;
    // "impl Show for Vec<T>" gives trait_name "Show", type_name "Vec" and type_text "Vec<T>".
    // Without 'for' the first name is the type itself, and trait_name is not set.
    if (match(TokenKind::KwFor)) {
        decl->trait_name = first_name;  // the trait's own arguments are not kept
        const bool named = expect(TokenKind::Identifier, "expected type name after 'for'");
        decl->type_name = previous().text;
        if (named) read_path_steps(decl->type_name);
        decl->type_text = decl->type_name + parse_type_args();
    } else {
        decl->type_name = first_name;
        decl->type_text = first_name + first_args;
    }

    const std::string& name = decl->type_name;
    const std::string& text = decl->type_text;
    // Arguments on the type with nothing declared after 'impl'. The length test ensures there are
    // two brackets to strip: for "Vec<T>" the text has 6 characters and the name 3, so substr(4,
    // 1) yields "T" and the message proposes "impl<T> Vec<T>".
    if (type_params.empty() && text != name && text.size() >= name.size() + 2) {
        const std::string args = text.substr(name.size() + 1, text.size() - name.size() - 2);
        diagnostics->error("declare the type parameters of this impl: impl<" + args + "> " + text, decl->line,
                           decl->column, 1);
    }

    // Must be read before the body, because the methods below receive a copy of the complete
    // bounds list.
    if (check(TokenKind::KwWhere)) read_where_clause(*this, bounds);
    expect(TokenKind::LBrace, "expected '{' after impl");

    for (;;) {
        const std::size_t step_start = pos;
        if (is_at_end() || check(TokenKind::RBrace)) {
            expect(TokenKind::RBrace, "expected '}' after impl methods");
            return decl;
        }
        if (match(TokenKind::KwConst)) {
            expect(TokenKind::Identifier, "expected constant name");
            // A Param carries the constant: its default_value holds the constant's value, which is
            // mandatory here.
            Param constant;
            constant.name = previous().text;
            constant.line = previous().line;
            constant.column = previous().column;
            expect(TokenKind::Colon, "expected ':' after constant name");
            constant.type_text = parse_type();
            expect(TokenKind::Assign, "expected '=' after constant type");
            constant.default_value = parse_expression();
            match(TokenKind::Semicolon);
            decl->assoc_consts.push_back(std::move(constant));
        } else if (match(TokenKind::KwType)) {
            expect(TokenKind::Identifier, "expected associated type name");
            Binding assoc;
            assoc.name = previous().text;
            assoc.line = previous().line;
            assoc.column = previous().column;
            expect(TokenKind::Assign, "expected '=' after associated type name");
            assoc.type_text = parse_type();
            match(TokenKind::Semicolon);
            decl->assoc_types.push_back(std::move(assoc));
        } else {
            // The order is fixed: 'pub' comes before 'static', and both before 'fn'.
            // parse_function gets false for all its flags, and the real values are set on the
            // method afterwards.
            const bool method_pub = match(TokenKind::KwPub);
            const bool method_static = match(TokenKind::KwStatic);
            expect(TokenKind::KwFn, "expected 'fn', 'const', 'type', or 'static' in impl block");
            // Null means the signature could not be read; the method is skipped and the loop goes
            // on behind whatever was consumed.
            if (std::unique_ptr<AstFuncDecl> method = parse_function(false, false, false, false)) {
                // Stamp the method so that later stages can treat it as a function of its own.
                method->receiver = decl->type_name;
                method->is_static = method_static;
                method->is_pub = method_pub;
                // The impl's parameters go in front of the method's own: in "impl<T> Box<T>" a
                // method "map<U>" ends up with T, U. They are copied, not moved, because the next
                // method needs them too.
                method->type_params.insert(method->type_params.begin(), type_params.begin(), type_params.end());
                method->bounds.insert(method->bounds.begin(), bounds.begin(), bounds.end());
                decl->methods.push_back(std::move(method));
            }
        }
        if (pos == step_start && !is_at_end()) advance();
    }
}

// ---------------------------------------------------------------------------
// type aliases, constants, globals

// 'type' name ( '<' names? '>' )? '=' type ';'?
std::unique_ptr<AstTypeAliasDecl> Parser::parse_type_alias(bool is_pub) {
    const Token& start = peek();
    expect(TokenKind::Identifier, "expected type alias name");
    const std::string name = previous().text;

    std::vector<std::string> type_params;
    if (check(TokenKind::Less)) {
        do {
            advance();  // '<' or ','
            // Accepts an empty list "<>" and a comma before the '>', and stops at the end of input
            // instead of asking for another name.
            if (check(TokenKind::Greater) || is_at_end()) break;
            expect(TokenKind::Identifier, "expected a type parameter name");
            type_params.push_back(previous().text);
        } while (check(TokenKind::Comma));
        expect(TokenKind::Greater, "expected '>' after type parameters");
    }
    expect(TokenKind::Assign, "expected '=' after type alias name");
    // The alias keeps its target as text, with the parameter names inside it as written;
    // type_params lists those names beside it.
    std::string target = parse_type();
    match(TokenKind::Semicolon);

    auto decl = std::make_unique<AstTypeAliasDecl>(name, target, start.line, start.column);
    decl->type_params = std::move(type_params);
    decl->is_pub = is_pub;
    return decl;
}

// 'const' name ( ':' type )? '=' expr ';'?
std::unique_ptr<AstVarDeclStmt> Parser::parse_const() {
    expect(TokenKind::Identifier, "expected variable name after 'const'");
    // Refers to the token in the list, so it still denotes the constant's name after the type and
    // the value have moved the cursor on.
    const Token& name = previous();
    // The text "auto" stands for a type that was not written, so a constant without ':' still
    // carries a type text.
    std::string type_text = "auto";
    if (match(TokenKind::Colon)) type_text = parse_type();
    expect(TokenKind::Assign, "expected '='");
    std::unique_ptr<AstExpr> init = parse_expression();
    match(TokenKind::Semicolon);
    auto var = std::make_unique<AstVarDeclStmt>(name.text, type_text, std::move(init), false, name.line, name.column);
    var->is_const = true;
    return var;
}

// name ':' type '=' expr ';'?
std::unique_ptr<AstGlobalVarDecl> Parser::parse_global_var() {
    std::unique_ptr<AstVarDeclStmt> var = parse_typed_var_decl();
    // The position is read from var before ownership passes to the declaration.
    // parse_typed_var_decl has to return a node even after a syntax error, since it is used here
    // at once.
    auto decl = std::make_unique<AstGlobalVarDecl>(var->line, var->column);
    decl->var = std::move(var);
    return decl;
}

}  // namespace kest::frontend
