// Type syntax. Types never become nodes: each is read into one canonical text
// ("Map<String, Vec<i32>>", "[4]bool", "&'a mut T", "fn(i32) -> bool") that the
// later stages compare character by character.
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// Keeps the count of open type-argument lists, so a '>>' knows whether an
// enclosing list is waiting for its second '>'.
class OpenList {
public:
    explicit OpenList(Parser& parser) : parser_(parser) { ++parser_.open_type_arg_lists; }
    ~OpenList() { --parser_.open_type_arg_lists; }
    OpenList(const OpenList&) = delete;
    OpenList& operator=(const OpenList&) = delete;

private:
    Parser& parser_;
};

}  // namespace

// type: 'fn' '(' types ')' ['->' type] | 'self' ['::' name] | 'dyn' path | '(' types ')'
//     | '[' ']' type | '[' int ']' type | '[' type ';' int ']' | '*' type | '&' [lifetime] ['mut'] type
//     | name ('::' name)* ['<' type-args '>']
std::string Parser::parse_type() {
    NestingGuard guard(*this);
    if (!guard.ok()) return "";
    switch (peek().kind) {
        case TokenKind::KwFn: {
            advance();
            expect(TokenKind::LParen, "expected '(' after 'fn' in a function type");
            std::string text = "fn(";
            if (!check(TokenKind::RParen)) {
                text += parse_type();
                while (match(TokenKind::Comma)) text += ", " + parse_type();
            }
            expect(TokenKind::RParen, "expected ')' after the parameter types of a function type");
            if (match(TokenKind::Arrow)) return text + ") -> " + parse_type();
            return text + ")";
        }
        case TokenKind::KwSelf: {
            advance();
            std::string text = "Self";
            if (match(TokenKind::ColonColon)) {
                expect(TokenKind::Identifier, "expected associated type name after 'Self::'");
                text += "::" + previous().text;
            }
            return text;
        }
        case TokenKind::KwDyn: {
            advance();
            const bool named = expect(TokenKind::Identifier, "expected trait name after 'dyn'");
            std::string text = "dyn " + previous().text;
            if (named) read_path_steps(text);
            return text;
        }
        case TokenKind::LParen: {
            advance();
            std::string text = "(";
            if (!check(TokenKind::RParen)) {
                text += parse_type();
                while (match(TokenKind::Comma)) text += ", " + parse_type();
            }
            expect(TokenKind::RParen, "expected ')' in tuple type");
            return text + ")";
        }
        case TokenKind::LBracket: {
            advance();
            if (match(TokenKind::RBracket)) return "[]" + parse_type();
            std::string size;
            std::string element;
            if (match(TokenKind::IntLiteral)) {
                size = previous().text;
                expect(TokenKind::RBracket, "expected ']' in array type");
                element = parse_type();
            } else {
                element = parse_type();
                expect(TokenKind::Semicolon, "expected ';' between array element type and size");
                expect(TokenKind::IntLiteral, "expected array size");
                size = previous().text;
                expect(TokenKind::RBracket, "expected ']' in array type");
            }
            return "[" + size + "]" + element;
        }
        case TokenKind::Star:
            advance();
            return "*" + parse_type();
        case TokenKind::And: {
            advance();
            std::string prefix;
            if (match(TokenKind::Lifetime)) prefix = previous().text + " ";
            if (match(TokenKind::KwMut)) return "&" + prefix + "mut " + parse_type();
            return "&" + prefix + parse_type();
        }
        default:
            break;
    }
    expect(TokenKind::Identifier, "expected type name");
    std::string text = previous().text;
    while (match(TokenKind::ColonColon)) {
        const bool named = expect(TokenKind::Identifier, "expected type name after '::'");
        text += "::" + previous().text;
        if (!named) break;
    }
    if (check(TokenKind::Less)) text += parse_type_argument_list();
    return text;
}

// type-args inside a type: '<' (type | lifetime) (',' (type | lifetime))* '>'
std::string Parser::parse_type_argument_list() {
    OpenList open(*this);
    advance();  // '<'
    std::string text = "<" + parse_type_or_lifetime();
    while (true) {
        if (split_greater) {
            split_greater = false;
            return text + ">";
        }
        if (match(TokenKind::Comma)) {
            text += ", " + parse_type_or_lifetime();
            continue;
        }
        if (check(TokenKind::GreaterGreater)) {
            advance();
            // Only an enclosing list can take the second '>'; with none open the
            // flag would close some later, unrelated list early.
            if (open_type_arg_lists > 1) split_greater = true;
            return text + ">";
        }
        expect(TokenKind::Greater, "expected '>' after type arguments");
        return text + ">";
    }
}

// impl type-args: ['<' type (',' type)* '>']
std::string Parser::parse_type_args() {
    if (!check(TokenKind::Less)) return "";
    OpenList open(*this);
    advance();
    std::string text = "<";
    bool first = true;
    while (true) {
        if (!first) text += ", ";
        first = false;
        text += parse_type();
        if (split_greater) {
            split_greater = false;
            break;
        }
        if (match(TokenKind::Comma)) continue;
        expect(TokenKind::Greater, "expected '>' after type arguments");
        break;
    }
    return text + ">";
}

// type-or-lifetime: lifetime | type
std::string Parser::parse_type_or_lifetime() {
    if (match(TokenKind::Lifetime)) return previous().text;
    return parse_type();
}

}  // namespace kest::frontend
