// Top-level items: doc comments, attributes, `pub`, the dispatch to the
// declaration parsers, and `extern { ... }` blocks.
#include <utility>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

using ItemAttributes = Parser::ItemAttributes;

// Appends the text of a doc comment token, one line per comment.
void append_doc(std::string& doc, const Token& comment) {
    // The newline goes between comments, not after them: "a" then "b" gives "a\nb". While `doc` is
    // still empty no newline is added, so leading comments without text leave no blank line.
    if (!doc.empty()) doc += "\n";
    doc += comment.text;
}

// Declared here because `parse_item` calls both helpers before their definitions further down.
void read_attribute(Parser& p, ItemAttributes& attrs);
std::unique_ptr<AstDecl> read_extern_block(Parser& p, const Token& extern_token, bool is_pub,
                                           const ItemAttributes& attrs, bool& had_member);

}  // namespace

// doc* attribute* 'pub'? item
std::unique_ptr<AstDecl> Parser::parse_item() {
    // An empty extern block hands over to the item after it; looping instead of
    // recursing keeps a long run of `extern {}` off the stack.
    for (;;) {
        // Declared inside the loop so that each round starts fresh: the docs and attributes of an
        // empty extern block must not reach the item after it.
        ItemAttributes attrs;
        while (check(TokenKind::DocComment)) append_doc(attrs.doc, advance());

        // Tested before attributes and `pub` are read, so an import with either in front of it
        // ends in the "unexpected top-level declaration" error. Doc comments read above an import
        // are not passed on.
        if (check(TokenKind::KwImport)) {
            advance();
            return parse_import();
        }

        while (check(TokenKind::Hash)) read_attribute(*this, attrs);

        // Has to wait until the whole attribute list is read, since `#[ignore] #[test]` is as
        // valid as the reverse order. Parsing goes on after the error, which is placed at the
        // first attribute.
        if (!attrs.test_attr_name.empty() && !attrs.is_test) {
            diagnostics->error("'#[" + attrs.test_attr_name + "]' can only be used on a #[test] function",
                               attrs.attr_line, attrs.attr_column, 1);
        }

        const bool is_pub = match(TokenKind::KwPub);

        std::unique_ptr<AstDecl> decl;
        // Both tests only look ahead, so `parse_global_var` starts at the name itself. The keyword
        // branches below use `match`, and their parsers start after the keyword.
        if (check(TokenKind::Identifier) && check_next(TokenKind::Colon)) {
            decl = parse_global_var();
        } else if (match(TokenKind::KwFn)) {
            // The flags are, in order: public, async, test, extern.
            decl = parse_function(is_pub, false, attrs.is_test, false);
            apply_attributes(decl.get(), attrs);
        } else if (match(TokenKind::KwAsync)) {
            // The result is not tested: if `fn` is missing, the error is reported and the function
            // is still parsed from the current token.
            expect(TokenKind::KwFn, "expected 'fn' after 'async'");
            decl = parse_function(is_pub, true, attrs.is_test, false);
            apply_attributes(decl.get(), attrs);
        } else if (match(TokenKind::KwStruct)) {
            decl = parse_struct(is_pub);
        } else if (match(TokenKind::KwEnum)) {
            decl = parse_enum(is_pub, false);
        } else if (match(TokenKind::KwVariant)) {
            decl = parse_enum(is_pub, true);
        } else if (match(TokenKind::KwTrait)) {
            decl = parse_trait(is_pub);
        } else if (match(TokenKind::KwImpl)) {
            decl = parse_impl();
        } else if (match(TokenKind::KwType)) {
            decl = parse_type_alias(is_pub);
        } else if (match(TokenKind::KwUse)) {
            decl = parse_use(is_pub);
        } else if (match(TokenKind::KwConst)) {
            std::unique_ptr<AstVarDeclStmt> var = parse_const();
            // Takes the position from `var` before the next line moves it away.
            auto global = std::make_unique<AstGlobalVarDecl>(var->line, var->column);
            global->var = std::move(var);
            decl = std::move(global);
        } else if (check(TokenKind::KwExtern)) {
            const Token& extern_token = advance();
            if (match(TokenKind::KwStruct)) {
                decl = parse_extern_struct(is_pub);
                apply_attributes(decl.get(), attrs);
            } else if (check(TokenKind::LBrace)) {
                bool had_member = false;
                decl = read_extern_block(*this, extern_token, is_pub, attrs, had_member);
                if (!had_member) {
                    // `read_extern_block` has already reported the empty block. At the end of
                    // input there is no following item to go round for.
                    if (is_at_end()) return nullptr;
                    continue;
                }
                // The members carry their own docs; the item's doc only fills in.
                if (!attrs.doc.empty() && decl->doc.empty()) decl->doc = attrs.doc;
                // Returns directly because the shared exit below assigns `attrs.doc`
                // unconditionally, which would overwrite the first member's own doc.
                return decl;
            } else {
                expect(TokenKind::KwFn, "expected 'fn', 'struct' or '{' after 'extern'");
                decl = parse_function(is_pub, false, attrs.is_test, true);
                apply_attributes(decl.get(), attrs);
            }
        } else {
            error_at(peek(), "unexpected top-level declaration");
            return nullptr;
        }

        // `decl` can be null here when a declaration parser gave nothing back; the null is passed
        // on to the caller.
        if (decl) decl->doc = attrs.doc;
        return decl;
    }
}

namespace {

// Whether an error was reported after the first `from` diagnostics. Only the new
// ones are looked at: counting all of them for every attribute made a file of
// many attributes quadratic.
bool errors_since(const DiagnosticEngine& engine, std::size_t from) {
    // `from` is the list's size at an earlier moment. With `from` 3 and 5 diagnostics now, entries
    // 3 and 4 are checked. Warnings do not count.
    for (std::size_t i = from; i < engine.diagnostics.size(); ++i) {
        if (engine.diagnostics[i].kind == DiagnosticKind::Error) return true;
    }
    return false;
}

// '#' '[' name ( '(' args ')' | '=' string )? ']'
void read_attribute(Parser& p, ItemAttributes& attrs) {
    const Token& hash = p.advance();
    if (attrs.attr_line == 0) {
        attrs.attr_line = hash.line;
        attrs.attr_column = hash.column;
    }
    // Taken before the first `expect`, so that any error inside this attribute is seen by the
    // recovery at the end.
    const std::size_t diagnostics_before = p.diagnostics->diagnostics.size();

    p.expect(TokenKind::LBracket, "expected '[' after '#'");
    p.expect(TokenKind::Identifier, "expected attribute name");
    const Token& name_token = p.previous();
    const std::string& name = name_token.text;

    if (name == "test") {
        // Leaves `test_attr_name` alone: that field names an attribute that needs `#[test]` beside
        // it, which `parse_item` checks once all are read.
        attrs.is_test = true;
    } else if (name == "tag") {
        attrs.test_attr_name = "tag";
        p.expect(TokenKind::LParen, "expected '(' after 'tag': #[tag(\"name\")]");
        // At least one string is required, and a comma must be followed by another. Each further
        // round has consumed a comma, so the loop cannot stall on a bad token. Tags from repeated
        // `#[tag]` attributes add up.
        for (;;) {
            if (p.expect(TokenKind::StringLiteral, "expected a tag name as a string")) {
                attrs.tags.push_back(p.previous().text);
            }
            if (!p.match(TokenKind::Comma)) break;
        }
        p.expect(TokenKind::RParen, "expected ')' to close #[tag(...)]");
    } else if (name == "ignore") {
        attrs.is_ignored = true;
        attrs.test_attr_name = "ignore";
        if (p.match(TokenKind::Assign)) {
            if (p.expect(TokenKind::StringLiteral, "expected the reason as a string: #[ignore = \"reason\"]")) {
                attrs.ignore_reason = p.previous().text;
            }
        }
    } else if (name == "should_panic") {
        attrs.should_panic = true;
        attrs.test_attr_name = "should_panic";
        if (p.match(TokenKind::LParen)) {
            // `expected` is an ordinary identifier to the lexer, not a keyword, so it is
            // recognised by its text.
            if (p.check(TokenKind::Identifier) && p.peek().text == "expected") {
                p.advance();
                p.expect(TokenKind::Assign, "expected '=' after 'expected'");
                if (p.expect(TokenKind::StringLiteral, "expected the expected panic message as a string")) {
                    attrs.expected_panic = p.previous().text;
                }
            } else {
                const Token& here = p.peek();
                p.diagnostics->error("expected 'expected = \"...\"' in #[should_panic(...)]", here.line,
                                   here.column, 1);
            }
            p.expect(TokenKind::RParen, "expected ')' to close #[should_panic(...)]");
        }
    } else if (name == "include" || name == "link") {
        // Only recorded here, because the item's kind is not known yet; `apply_attributes` later
        // rejects it on a function that is not extern.
        attrs.c_attr_name = name;
        p.expect(TokenKind::LParen, "expected '(' after '" + name + "': #[" + name + "(\"...\")]");
        for (;;) {
            if (p.expect(TokenKind::StringLiteral, "expected a string in #[" + name + "(...)]")) {
                const Token& entry = p.previous();
                if (entry.text.empty()) {
                    p.diagnostics->error("#[" + name + "(...)] needs a non-empty name", entry.line, entry.column, 1);
                } else if (name == "include") {
                    attrs.includes.push_back(entry.text);
                } else {
                    attrs.links.push_back(entry.text);
                }
            }
            if (!p.match(TokenKind::Comma)) {
                p.expect(TokenKind::RParen, "expected ')' to close #[" + name + "(...)]");
                break;
            }
        }
    } else {
        p.diagnostics->warning("unknown attribute '#[" + name + "]' is ignored", name_token.line, name_token.column,
                             1);
        // Skip to the `]` that closes the attribute. A closer met with no opener
        // pending (as in `#[foo)]`) also ends the skip, so a stray `)` cannot
        // make the skip run on through the rest of the file.
        int depth = 0;
        while (!p.is_at_end()) {
            const TokenKind kind = p.peek().kind;
            // For `#[foo(a[1])]` the depth goes 1, 2, 1, 0, so the inner `]` is passed over and
            // the last one ends the skip. For `#[foo)]` it is -1 at the `]`, hence `<=` and not
            // `==`.
            if (kind == TokenKind::RBracket && depth <= 0) break;
            if (kind == TokenKind::LParen || kind == TokenKind::LBracket) {
                ++depth;
            } else if (kind == TokenKind::RParen || kind == TokenKind::RBracket) {
                --depth;
            }
            p.advance();
        }
    }

    if (p.match(TokenKind::RBracket)) return;
    // Skips past the next `]`, or stops before `fn` so that the function behind a broken attribute
    // is still parsed.
    if (errors_since(*p.diagnostics, diagnostics_before)) {
        // The attribute already has its error; resynchronise quietly.
        while (!p.is_at_end() && !p.check(TokenKind::KwFn)) {
            if (p.advance().kind == TokenKind::RBracket) break;
        }
        return;
    }
    // Reached when the contents gave no error of their own but the closer is missing, as in
    // `#[test foo]`. An unknown attribute that runs to the end of input also lands here, having
    // produced only a warning.
    p.expect(TokenKind::RBracket, "expected ']' after attribute");
}

// 'extern' '{' ( doc* 'pub'? ( 'struct' extern-struct | 'fn' function ) )* '}'
std::unique_ptr<AstDecl> read_extern_block(Parser& p, const Token& extern_token, bool is_pub,
                                           const ItemAttributes& attrs, bool& had_member) {
    p.advance();  // '{'
    std::unique_ptr<AstDecl> first;
    auto skip_member = [&p] {
        while (!p.is_at_end() && !p.check(TokenKind::KwFn) && !p.check(TokenKind::RBrace)) p.advance();
    };
    // `parse_item` can return just one declaration, so the first member becomes its result and the
    // others queue in `pending_decls` in source order.
    auto keep = [&](std::unique_ptr<AstDecl> member) {
        if (!first) {
            first = std::move(member);
        } else {
            p.pending_decls.push_back(std::move(member));
        }
    };

    while (!p.is_at_end() && !p.check(TokenKind::RBrace)) {
        std::string doc;
        while (p.check(TokenKind::DocComment)) append_doc(doc, p.advance());
        // `match` must stay on the left: with `is_pub` first, `||` would short-circuit in a `pub
        // extern` block and leave a member's own `pub` unread.
        const bool member_pub = p.match(TokenKind::KwPub) || is_pub;

        if (p.match(TokenKind::KwStruct)) {
            std::unique_ptr<AstDecl> member = p.parse_extern_struct(member_pub);
            member->doc = doc;
            p.apply_attributes(member.get(), attrs);
            keep(std::move(member));
            continue;
        }
        if (!p.expect(TokenKind::KwFn, "expected 'fn' or 'struct' in an extern block")) {
            skip_member();
            continue;
        }
        std::unique_ptr<AstFuncDecl> fn = p.parse_function(member_pub, false, false, true);
        if (!fn) {
            skip_member();
            continue;
        }
        fn->doc = doc;
        // `previous()` is the last token the function parser consumed, so this must run before the
        // next member is read.
        fn->end_line = p.previous().line;
        // The block's attributes go to each member: with `#[link("m")]` on a block of two
        // functions, both get "m" in `links`.
        p.apply_attributes(fn.get(), attrs);
        fn->extern_block_line = extern_token.line;
        keep(std::move(fn));
    }
    p.expect(TokenKind::RBrace, "expected '}' to close the extern block");

    // Also false when members were written but none could be parsed; the error below then follows
    // theirs.
    had_member = first != nullptr;
    if (!had_member) {
        p.diagnostics->error("an extern block must declare at least one function", extern_token.line,
                           extern_token.column, 1);
    }
    return first;
}

}  // namespace

// Copies the attribute values into the declaration they were written before.
void Parser::apply_attributes(AstDecl* decl, const ItemAttributes& attrs) {
    // `parse_item` passes the parser's result on unchecked, so null is expected here.
    if (!decl) return;
    if (auto* fn = dynamic_cast<AstFuncDecl*>(decl)) {
        fn->should_panic = attrs.should_panic;
        fn->expected_panic = attrs.expected_panic;
        fn->is_ignored = attrs.is_ignored;
        fn->ignore_reason = attrs.ignore_reason;
        fn->tags = attrs.tags;
        fn->attr_line = attrs.attr_line;
        fn->includes = attrs.includes;
        fn->links = attrs.links;
        if (!attrs.c_attr_name.empty() && !fn->is_extern) {
            diagnostics->error("'#[" + attrs.c_attr_name + "]' can only be used on an extern fn", attrs.attr_line,
                               attrs.attr_column, 1);
        }
        return;
    }
    // The `is_extern` test matters: only an extern struct takes includes.
    if (auto* st = dynamic_cast<AstStructDecl*>(decl); st && st->is_extern) {
        st->includes = attrs.includes;  // links have no meaning on a struct
        return;
    }
    if (!attrs.c_attr_name.empty()) {
        diagnostics->error("'#[" + attrs.c_attr_name + "]' can only be used on an extern fn", attrs.attr_line,
                           attrs.attr_column, 1);
    }
}

}  // namespace kest::frontend
