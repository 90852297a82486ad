// Primary expressions: the operands at the bottom of the expression grammar,
// and the argument list shared by every kind of call.
#include <cctype>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// The cast is needed because std::isupper has undefined behaviour for negative values, which a
// plain char can hold for non-ASCII bytes. An empty text gives false.
bool starts_upper(const std::string& text) {
    return !text.empty() && std::isupper(static_cast<unsigned char>(text[0])) != 0;
}

// Not the opposite of starts_upper: a name that begins with an underscore is neither, so it counts
// neither as a module step nor as a type name.
bool starts_lower(const std::string& text) {
    return !text.empty() && std::islower(static_cast<unsigned char>(text[0])) != 0;
}

// The largest std::size_t marks a bracket without a partner in the result of matching_bracket; it
// must be tested before anything is added to it, as adding 1 wraps to 0.
constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

}  // namespace

// primary: literal | if-expr | 'true' | 'false' | 'self' | 'match' ... | 'when' ... | 'move' closure | 'None'
//        | 'loop' block | '(' ... ')' | '{' json-or-block '}' | capture-closure | closure | 'vec' '!' array
//        | name-expr | array
AstExprPtr Parser::parse_primary() {
    // Lives until the operand is complete, so brackets, blocks and closures nested in it are
    // counted as deeper levels. When the bound is reached nothing is consumed.
    NestingGuard guard(*this);
    if (!guard.ok()) return error_literal(peek());
    const Token& token = peek();
    switch (token.kind) {
        case TokenKind::IntLiteral:
        case TokenKind::FloatLiteral:
            advance();
            return std::make_unique<AstLiteralExpr>(token.text, false, false, token.line, token.column);
        case TokenKind::StringLiteral:
        // Raw and multi-line strings become the same node as ordinary ones; from here on only the
        // token text counts.
        case TokenKind::RawStringLiteral:
        case TokenKind::MultiLineStringLiteral:
            advance();
            return std::make_unique<AstLiteralExpr>(token.text, true, false, token.line, token.column);
        case TokenKind::UnterminatedString:
            advance();
            // The friendly setting changes only the wording. Either way the token is kept as a
            // string literal, so parsing goes on behind it.
            if (diagnostics->friendly) {
                error_with_help_at(token, "This text needs a closing quote.", "Add a `\"` at the end of the text.");
            } else {
                error_at(token, "unterminated string literal");
            }
            return std::make_unique<AstLiteralExpr>(token.text, true, false, token.line, token.column);
        case TokenKind::UnterminatedInterpolationString:
            advance();
            error_with_help_at(token, "a string inside \"{...}\" is not closed",
                               "close it before the '}': \"{greet(\"bob\")}\"");
            // The rest of the line is what the unclosed string swallowed.
            while (!is_at_end() && peek().line == token.line) advance();
            return std::make_unique<AstLiteralExpr>("", true, false, token.line, token.column);
        case TokenKind::CharLiteral:
            advance();
            return std::make_unique<AstLiteralExpr>(token.text, false, true, token.line, token.column);
        case TokenKind::FStringLiteral:
            advance();
            error_with_help_at(token, "f-strings were removed", "drop the f: every string interpolates, \"x = {x}\"");
            return error_literal(token);
        case TokenKind::KwIf:
            // The keyword is left unread, because parse_if_expression takes an 'if' at the top of
            // each round. The move closure, '(' and '{' cases also leave their first token to the
            // method they call, while match, when and loop consume it here.
            return parse_if_expression();
        case TokenKind::KwTrue:
        case TokenKind::KwFalse:
            advance();
            return std::make_unique<AstLiteralExpr>(token.kind == TokenKind::KwTrue ? "true" : "false", false, false,
                                                    token.line, token.column);
        case TokenKind::KwSelf:
            advance();
            return std::make_unique<AstSelfExpr>(token.line, token.column);
        case TokenKind::KwMatch:
            advance();
            // The flag is what separates the two keywords: false for 'match', true for 'when'.
            return parse_match_expression(false);
        case TokenKind::KwWhen:
            advance();
            return parse_match_expression(true);
        case TokenKind::KwMove:
            return parse_move_closure();
        case TokenKind::KwNone:
            advance();
            return std::make_unique<AstNoneExpr>(token.line, token.column);
        case TokenKind::KwLoop: {
            advance();
            auto loop = std::make_unique<AstBlockExpr>(token.line, token.column);
            loop->block = parse_block();
            // A loop used as a value shares its node type with a plain block expression, and this
            // flag is the only thing set to tell them apart.
            loop->is_loop = true;
            return loop;
        }
        case TokenKind::LParen:
            return parse_paren_expression();
        case TokenKind::LBrace:
            return parse_brace_expression();
        default:
            // Closures found this way have no 'move' in front, so they capture by reference.
            return parse_other_primary(true);
    }
}

// 'move' ('|' closure | '||' body)
AstExprPtr Parser::parse_move_closure() {
    const Token& move = advance();
    if (check(TokenKind::Or)) {
        AstExprPtr closure = parse_closure();
        // parse_closure takes no capture mode, so the mode is changed afterwards. The kind is
        // checked before the cast, as the result need not be a closure node. The form without
        // parameters gets false directly as an argument instead.
        if (closure && closure->kind == AstNodeKind::ClosureExpr) static_cast<AstClosureExpr*>(closure.get())->by_ref = false;
        return closure;
    }
    if (check(TokenKind::OrOr)) {
        const Token& bars = advance();
        return parse_parameterless_closure(bars, false);
    }
    error_at(move, "expected '|' after 'move' for closure");
    // After the error the operand behind 'move' is still read as if the keyword were not there, so
    // its tokens are not left over for the caller.
    return parse_other_primary(true);
}

// The operands that no keyword or bracket announces, tested in order.
AstExprPtr Parser::parse_other_primary(bool by_ref) {
    // Has to come before the array case further down, which starts with the same '['.
    if (check(TokenKind::LBracket) && at_capture_list()) {
        AstExprPtr closure = parse_capture_closure();
        return closure;
    }
    // Two separate bars, as in `| |`, mean the same empty parameter list as the single '||' token.
    // This must be tested before the lone '|', which would send the first bar to parse_closure.
    if (check(TokenKind::Or) && peek_at(1).kind == TokenKind::Or) {
        advance();
        const Token& second = advance();
        return parse_parameterless_closure(second, by_ref);
    }
    if (check(TokenKind::OrOr)) {
        const Token& bars = advance();
        return parse_parameterless_closure(bars, by_ref);
    }
    bool is_vec = false;
    // `vec` is an ordinary identifier, so all three tokens are needed before it is treated
    // specially; otherwise it goes on as a name. After the two advances the parser stands at '[',
    // and the array case below picks it up.
    if (check(TokenKind::Identifier) && peek().text == "vec" && peek_at(1).kind == TokenKind::Bang &&
        peek_at(2).kind == TokenKind::LBracket) {
        advance();
        advance();
        is_vec = true;
    }
    if (!is_vec && check(TokenKind::Or)) return parse_closure();
    if (!is_vec && check(TokenKind::Identifier)) return parse_name_expression();
    if (check(TokenKind::LBracket)) return parse_array_literal(is_vec);
    const Token& at = peek();
    error_at(at, "expected expression");
    // The unexpected token is consumed so that a caller reading operands in a loop moves forward;
    // at the end of input there is nothing to consume.
    if (!is_at_end()) advance();
    return error_literal(at);
}

// capture list: '[' ('&' | 'move' | name not followed by ';') ... ']' followed by '|' or '||'
bool Parser::at_capture_list() {
    // Only looks ahead and consumes nothing. pos is at the '[', so peek_at(1) is the first token
    // inside. The semicolon test rules out a repeat array such as `[x; 3]` early.
    const Token& first = peek_at(1);
    const bool can_start = first.kind == TokenKind::And || first.kind == TokenKind::KwMove ||
                           (first.kind == TokenKind::Identifier && peek_at(2).kind != TokenKind::Semicolon);
    if (!can_start) return false;
    const std::size_t close = matching_bracket(pos);
    if (close == kNoPartner || close + 1 >= token_list->size()) return false;
    // The token behind the matching ']' decides: `[a, b] |c|` is a capture list, while `[a, b]`
    // followed by a comma is an array.
    const TokenKind after = (*token_list)[close + 1].kind;
    return after == TokenKind::Or || after == TokenKind::OrOr;
}

// Closure without parameters, after its bars: body-block | expr
AstExprPtr Parser::parse_parameterless_closure(const Token& at, bool by_ref) {
    auto closure = std::make_unique<AstClosureExpr>(at.line, at.column);
    closure->by_ref = by_ref;
    // A brace here is a body block in every case, so the `{}` in `|| {}` is an empty block and not
    // the empty JSON object that parse_brace_expression would make of it.
    if (check(TokenKind::LBrace)) {
        closure->body_block = parse_block();
    } else {
        closure->body_expr = parse_expression();
    }
    return closure;
}

// if-expr: 'if' condition block 'else' (if-expr | block)
// An else-if chain is read in a loop, so its length costs no nesting.
AstExprPtr Parser::parse_if_expression() {
    AstExprPtr head;
    // slot points to the place where the next node belongs: first head, then the else_branch of
    // the node just built. For `if a {1} else if b {2} else {3}` the node for a goes into head,
    // the node for b into its else_branch, and the block with 3 into the else_branch of b.
    AstExprPtr* slot = &head;
    while (true) {
        // Takes the 'if' itself, both the first one and the one seen after an 'else' in the
        // previous round.
        const Token& if_token = advance();
        auto node = std::make_unique<AstIfExpr>(if_token.line, if_token.column);
        // A single name right before '{' is the whole condition, so the brace opens the branch and
        // is never tried as a struct literal.
        if (check(TokenKind::Identifier) && check_next(TokenKind::LBrace)) {
            const Token& name = advance();
            node->cond = std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
        } else {
            // While the condition is read, `Name {` must not start a struct literal, or the then
            // block would be taken for its fields. The inner scope ends this before the block.
            StructLiteralFlag flag(no_struct_literal, true);
            node->cond = parse_logical_or();
        }
        if (!check(TokenKind::LBrace)) expect(TokenKind::LBrace, "expected '{' after if condition");
        {
            // Set to false explicitly, since this whole expression may itself stand in a condition
            // where struct literals are off.
            StructLiteralFlag flag(no_struct_literal, false);
            node->then_branch = block_to_expr(parse_block());
        }
        // The expression has to give a value whichever way the condition goes, so a missing 'else'
        // is an error.
        expect(TokenKind::KwElse, "if expression requires else branch");
        *slot = std::move(node);
        // The node has been moved into its place already, and the reference points into the node
        // on the heap, so it can serve as the next slot after this round ends.
        AstExprPtr& else_branch = static_cast<AstIfExpr*>(slot->get())->else_branch;
        if (check(TokenKind::KwIf)) {
            slot = &else_branch;
            continue;
        }
        if (!check(TokenKind::LBrace)) expect(TokenKind::LBrace, "expected '{' after else");
        StructLiteralFlag flag(no_struct_literal, false);
        else_branch = block_to_expr(parse_block());
        break;
    }
    return head;
}

// '(' ')' | '(' expr ',' [expr (',' expr)* [',']] ')' | '(' expr ')'
AstExprPtr Parser::parse_paren_expression() {
    const Token& open = advance();
    // `()` is the empty tuple, so it must be caught before an expression is asked for.
    if (match(TokenKind::RParen)) return std::make_unique<AstTupleExpr>(open.line, open.column);
    // Inside brackets `Name {` is a struct literal again, also in a condition or a loop head.
    StructLiteralFlag literals(no_struct_literal, false);
    AstExprPtr first = parse_expression();
    if (!match(TokenKind::Comma)) {
        expect(TokenKind::RParen, "expected ')'");
        // `(x)` gives back the inner expression with no node of its own; only a comma makes a
        // tuple, so `(x,)` has one element.
        return first;
    }
    auto tuple = std::make_unique<AstTupleExpr>(open.line, open.column);
    tuple->elements.push_back(std::move(first));
    if (!check(TokenKind::RParen)) {
        tuple->elements.push_back(parse_expression());
        while (match(TokenKind::Comma)) {
            // Lets a trailing comma end the list instead of demanding another element.
            if (check(TokenKind::RParen)) break;
            tuple->elements.push_back(parse_expression());
        }
    }
    expect(TokenKind::RParen, "expected ')' after tuple elements");
    return tuple;
}

// '{' '}' | '{' string ':' ... '}' (JSON object) | block
AstExprPtr Parser::parse_brace_expression() {
    // Two tokens of lookahead are enough: `{}` and `{"a": 1}` are JSON objects, while `{ "a" }`
    // has no colon after the string and is a block.
    const bool json = peek_at(1).kind == TokenKind::RBrace ||
                      (peek_at(1).kind == TokenKind::StringLiteral && peek_at(2).kind == TokenKind::Colon);
    if (!json) return parse_block_expr();
    return parse_json_object();
}

// json: '{' [string ':' expr (',' string ':' expr)* [',']] '}'
AstExprPtr Parser::parse_json_object() {
    const Token& open = advance();
    auto object = std::make_unique<AstJsonObjectExpr>(open.line, open.column);
    StructLiteralFlag literals(no_struct_literal, false);
    // There is no separate check for the end of input: it is not a string either, so it runs into
    // the key error and leaves the loop.
    while (!check(TokenKind::RBrace)) {
        if (!check(TokenKind::StringLiteral)) {
            error_at(peek(), "JSON object keys must be double-quoted strings");
            while (!is_at_end() && !check(TokenKind::RBrace)) advance();
            break;
        }
        JsonEntry entry;
        entry.key = advance().text;
        expect(TokenKind::Colon, "expected ':' after JSON object key");
        entry.value = parse_expression();
        object->entries.push_back(std::move(entry));
        if (!match(TokenKind::Comma)) break;
    }
    expect(TokenKind::RBrace, "expected '}' after JSON object");
    return object;
}

// Type arguments of a turbofish or a generic struct literal, after the '<':
// type (',' type)* '>'; the texts joined with ", ".
std::string Parser::parse_expression_type_args() {
    // The count is raised for as long as this list is open and lowered on the single way out, so
    // nested lists add up. At least one type is required, because parse_type is called before any
    // look at the closing '>'.
    ++open_type_arg_lists;
    std::string text = parse_type();
    while (true) {
        // When this is set, the closing '>' of this list counts as already read. Clearing it here
        // keeps an enclosing list from taking it as its own end too.
        if (split_greater) {
            split_greater = false;
            break;
        }
        if (match(TokenKind::Comma)) {
            // The text is rebuilt with one fixed separator, so `<int,str>` and `<int, str>` both
            // give "int, str".
            text += ", " + parse_type();
            continue;
        }
        expect(TokenKind::Greater, "expected '>' after type arguments");
        break;
    }
    --open_type_arg_lists;
    return text;
}

// name-expr: name '(' args ')' | name '::' path ... | Name ['<' types '>'] '{' entries '}' | name
AstExprPtr Parser::parse_name_expression() {
    const Token& name_token = advance();
    // A copy, because the path loop below extends it step by step.
    std::string name = name_token.text;
    const int32_t line = name_token.line;
    const int32_t column = name_token.column;

    // The '(' must be on the same line as the name. On a later line it is left unread, and the
    // name stands alone instead of becoming a call.
    if (check(TokenKind::LParen) && peek().line == name_token.line) {
        advance();
        auto call = std::make_unique<AstCallExpr>(line, column);
        call->callee = name;
        parse_call_arguments(call->args, call->arg_names);
        expect(TokenKind::RParen, "expected ')'");
        return call;
    }

    if (match(TokenKind::ColonColon)) {
        std::string type_args;
        bool has_type_args = false;
        // Type arguments may be followed by a call at once, `name::<T>(...)`, or by one more step,
        // `name::<T>::member(...)`.
        if (match(TokenKind::Less)) {
            has_type_args = true;
            type_args = parse_expression_type_args();
            if (match(TokenKind::LParen)) {
                auto call = std::make_unique<AstCallExpr>(line, column);
                call->callee = name;
                call->type_args = type_args;
                parse_call_arguments(call->args, call->arg_names);
                expect(TokenKind::RParen, "expected ')'");
                return call;
            }
            expect(TokenKind::ColonColon, "expected '::' or '(' after type arguments");
        }
        expect(TokenKind::Identifier, "expected identifier after '::'");
        std::string member = previous().text;
        // Module steps are lower-case: each one lets the path go on by a step,
        // so `game::config::Level::Easy` has scope `game::config::Level`.
        bool last_is_module = starts_lower(name);
        while (!has_type_args && last_is_module && check(TokenKind::ColonColon) &&
               peek_at(1).kind == TokenKind::Identifier) {
            advance();
            name += "::" + member;
            last_is_module = starts_lower(member);
            member = advance().text;
        }
        // After type arguments only a call makes sense. The message repeats the path as it was
        // read, and parsing goes on with the cases below.
        if (has_type_args && !check(TokenKind::LParen)) {
            error_at(peek(), "expected '(' after '" + name + "::<" + type_args + ">::" + member + "'");
        }
        // Compared with the last token of the path, not with its first, so a path may be spread
        // over lines as long as the '(' stays next to its last name.
        if (check(TokenKind::LParen) && peek().line == previous().line) {
            advance();
            auto call = std::make_unique<AstCallExpr>(line, column);
            call->callee = name + "::" + member;
            call->type_args = type_args;
            parse_call_arguments(call->args, call->arg_names);
            expect(TokenKind::RParen, "expected ')'");
            return call;
        }
        // The braces are taken only when they begin with `name :`. Any other start leaves the '{'
        // unread and gives a plain scope access. Since struct literals are allowed at this point,
        // the field values need no flag of their own.
        if (check(TokenKind::LBrace) && !no_struct_literal && peek_at(1).kind == TokenKind::Identifier &&
            peek_at(2).kind == TokenKind::Colon) {
            advance();
            const std::string full = name + "::" + member;
            // After a module step the member is a struct; after a type, a variant.
            if (last_is_module) {
                auto literal = std::make_unique<AstStructLiteralExpr>(full, line, column);
                literal->named_fields = true;
                while (!check(TokenKind::RBrace) && !is_at_end()) {
                    // The base expression ends the literal: '}' has to follow it directly here.
                    if (match(TokenKind::DotDot)) {
                        literal->base = parse_expression();
                        break;
                    }
                    expect(TokenKind::Identifier, "expected field name");
                    FieldInit field;
                    field.name = previous().text;
                    field.line = previous().line;
                    field.column = previous().column;
                    expect(TokenKind::Colon, "expected ':' after field name");
                    field.value = parse_expression();
                    literal->fields.push_back(std::move(field));
                    if (!match(TokenKind::Comma)) break;
                }
                expect(TokenKind::RBrace, "expected '}'");
                return literal;
            }
            // A variant with named fields becomes a call with brace_form set. `Shape::Rect { w: 1,
            // h: 2 }` has the callee "Shape::Rect", the arg_names "w" and "h", and the values in
            // args in the same written order.
            auto call = std::make_unique<AstCallExpr>(line, column);
            call->callee = full;
            call->brace_form = true;
            while (!check(TokenKind::RBrace) && !is_at_end()) {
                expect(TokenKind::Identifier, "expected field name");
                call->arg_names.push_back(previous().text);
                expect(TokenKind::Colon, "expected ':' after field name");
                call->args.push_back(parse_expression());
                if (!match(TokenKind::Comma)) break;
            }
            expect(TokenKind::RBrace, "expected '}'");
            return call;
        }
        // With neither a call nor a field list behind it, the path itself is the value, such as a
        // variant without fields.
        return std::make_unique<AstScopeAccessExpr>(name, member, line, column);
    }

    // The capital and the flag keep '<' and '{' for others: after a lower-case name, or in a
    // condition, they are left unread, so `Name < x` can still be a comparison there.
    if (starts_upper(name) && !no_struct_literal && (check(TokenKind::Less) || check(TokenKind::LBrace))) {
        std::string type_name = name;
        if (match(TokenKind::Less)) {
            // The arguments become part of the name text, so `Pair<int,str> {` gives a literal of
            // type "Pair<int, str>".
            type_name += "<" + parse_expression_type_args() + ">";
            if (!check(TokenKind::LBrace)) {
                error_at(peek(), "expected '{' after generic type");
                return std::make_unique<AstIdentifierExpr>(name, line, column);
            }
        }
        return parse_struct_literal_body(type_name, name_token);
    }

    return std::make_unique<AstIdentifierExpr>(name, line, column);
}

// struct literal, at '{': '{' [entry (',' entry)* [',']] ['..' base] '}'
AstExprPtr Parser::parse_struct_literal_body(std::string type_name, const Token& at) {
    advance();  // '{'
    auto literal = std::make_unique<AstStructLiteralExpr>(std::move(type_name), at.line, at.column);
    if (!check(TokenKind::RBrace)) {
        // Named entries are told from positional ones before reading: a '..' or
        // a `name:` at the start or after a ',' at the literal's own level.
        literal->named_fields = struct_literal_names_fields(pos);

        while (true) {
            if (literal->named_fields && check(TokenKind::DotDot)) {
                advance();
                literal->base = parse_expression();
                // One comma after the base is allowed, but nothing else may come before the '}'.
                match(TokenKind::Comma);
                if (!check(TokenKind::RBrace)) {
                    error_at(peek(), "'..base' must be the last item of a struct literal");
                }
                break;
            }
            FieldInit field;
            // Taken before the entry is read, so named and positional fields alike point to their
            // first token.
            field.line = peek().line;
            field.column = peek().column;
            if (literal->named_fields) {
                expect(TokenKind::Identifier, "expected field name");
                const Token& name = previous();
                field.name = name.text;
                if (match(TokenKind::Colon)) {
                    field.value = parse_expression();
                } else {
                    // The shorthand `x` means `x: x`, so the value is an identifier with the
                    // field's name and position.
                    field.value = std::make_unique<AstIdentifierExpr>(name.text, name.line, name.column);
                }
            } else {
                field.value = parse_expression();
            }
            literal->fields.push_back(std::move(field));
            if (!match(TokenKind::Comma)) break;
            // A trailing comma ends the list here, before another entry is asked for.
            if (check(TokenKind::RBrace)) break;
        }
    }
    expect(TokenKind::RBrace, "expected '}'");
    return literal;
}

// array: '[' [expr (';' expr | (',' expr)* [','])] ']'
AstExprPtr Parser::parse_array_literal(bool is_vec) {
    // For a vec the name and the '!' are gone already, so the '[' is the first token in both forms
    // and gives the node its position.
    const Token& open = advance();
    auto array = std::make_unique<AstArrayLiteralExpr>(open.line, open.column);
    array->is_vec = is_vec;
    StructLiteralFlag literals(no_struct_literal, false);
    if (!check(TokenKind::RBracket)) {
        AstExprPtr first = parse_expression();
        if (match(TokenKind::Semicolon)) {
            // `[0; 8]` fills repeat_value and repeat_count and leaves elements empty; `[]` fills
            // none of the three.
            array->repeat_value = std::move(first);
            array->repeat_count = parse_expression();
        } else {
            array->elements.push_back(std::move(first));
            while (match(TokenKind::Comma)) {
                if (check(TokenKind::RBracket)) break;
                array->elements.push_back(parse_expression());
            }
        }
    }
    expect(TokenKind::RBracket, "expected ']'");
    return array;
}

// args: [[name ':'] expr (',' [name ':'] expr)*]
void Parser::parse_call_arguments(AstExprList& args, std::vector<std::string>& arg_names) {
    // The ')' is only looked at and stays for the caller, which expects it after this returns,
    // whether or not there were arguments.
    if (check(TokenKind::RParen)) return;
    StructLiteralFlag literals(no_struct_literal, false);
    while (true) {
        std::string name;
        // The colon must follow the name directly; otherwise the identifier is the start of the
        // value and is not consumed here.
        if (check(TokenKind::Identifier) && check_next(TokenKind::Colon)) {
            name = advance().text;
            advance();
        }
        args.push_back(parse_expression());
        // An entry is added for positional arguments as well, so both lists keep the same length:
        // `f(1, w: 2)` gives the names "" and "w".
        arg_names.push_back(std::move(name));
        // After a comma another argument is always read, so unlike arrays and tuples a call does
        // not take a trailing comma.
        if (!match(TokenKind::Comma)) break;
    }
}

}  // namespace kest::frontend
