// Destructuring patterns of match arms, lowered into tests, generated bindings
// and a pattern shape for coverage checking.
//
// A destructuring arm binds the matched value to a generated "__pat_N" name;
// every part of the pattern then becomes ordinary code over that name: method
// calls (`is_some`, `unwrap`, `__variant_is`, `__variant_field`), tuple indexes,
// member accesses and `==` comparisons. One value is needed in several tests and
// `let`s, and every node has one owner, so values are carried as accessors that
// build a fresh copy of their expression on each call.
#include <memory>
#include <string>
#include <utility>

#include "frontend/limits.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// Accessors nest one level per pattern level; sharing the inner accessor keeps a
// copy of the outer one cheap however deep the pattern is.
using SharedAccessor = std::shared_ptr<const ExprAccessor>;

// The tests of one arm are joined into a single '&&' chain, which makes the
// tree one level deeper per test: like an operator chain, its length counts
// against the nesting bound, and past it the parse stops.
bool test_fits(Parser& p, const AstExprList& tests) {
    // The 1 stands for the test about to be added, so callers ask before they push it. With
    // nesting_depth 3 and four tests already collected, a fifth needs 3 + 4 + 1 = 8 to be within
    // kMaxNestingDepth. On false the error is already reported and the caller just leaves the test
    // out.
    if (p.nesting_depth + static_cast<int>(tests.size()) + 1 <= kMaxNestingDepth) return true;
    p.report_too_deep();
    return false;
}

// Only ASCII 'A' to 'Z' count, whatever the locale; an empty text or a leading underscore gives
// false.
bool starts_with_capital(const std::string& text) {
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

}  // namespace

// The two flags after the text tell literal kinds apart: true, false is a string, false, true a
// character, and false, false a number or a boolean.
AstExprPtr Parser::make_string_literal(std::string text, int32_t line, int32_t column) {
    return std::make_unique<AstLiteralExpr>(std::move(text), true, false, line, column);
}

// Wraps one accessor in another: calling the result first asks the inner one for a new receiver,
// then puts the method call around it. Two nested "unwrap" bindings over a name therefore give
// name.unwrap().unwrap(), built anew each time, so the tree in a test and the tree in a let never
// share a node.
ExprAccessor Parser::make_method_binding(ExprAccessor inner, std::string method, int32_t line, int32_t column) {
    SharedAccessor receiver = std::make_shared<const ExprAccessor>(std::move(inner));
    return [receiver, method = std::move(method), line, column]() -> AstExprPtr {
        auto call = std::make_unique<AstMethodCallExpr>(line, column);
        call->receiver = (*receiver)();
        call->method = method;
        return call;
    };
}

// The key says which field is read: tuple forms pass the position as text, such as "0", and brace
// forms pass the field name. The enum and variant names travel along as string literals, because
// the generated call carries all it needs in its arguments.
ExprAccessor Parser::make_variant_field_binding(ExprAccessor inner, std::string enum_name, std::string variant,
                                                int32_t line, int32_t column, std::string key) {
    SharedAccessor receiver = std::make_shared<const ExprAccessor>(std::move(inner));
    return [receiver, enum_name = std::move(enum_name), variant = std::move(variant), key = std::move(key), line,
            column]() -> AstExprPtr {
        auto call = std::make_unique<AstMethodCallExpr>(line, column);
        call->receiver = (*receiver)();
        call->method = "__variant_field";
        call->args.push_back(make_string_literal(enum_name, line, column));
        call->args.push_back(make_string_literal(variant, line, column));
        call->args.push_back(make_string_literal(key, line, column));
        // arg_names runs parallel to args, so each of the three positional arguments needs its
        // empty entry.
        call->arg_names.assign(3, "");
        return call;
    };
}

ExprAccessor Parser::make_member_binding(ExprAccessor inner, std::string field, int32_t line, int32_t column) {
    SharedAccessor object = std::make_shared<const ExprAccessor>(std::move(inner));
    return [object, field = std::move(field), line, column]() -> AstExprPtr {
        auto access = std::make_unique<AstMemberAccessExpr>(line, column);
        access->object = (*object)();
        access->member = field;
        return access;
    };
}

// The index counts from 0 in the order the elements are written, as the tuple case of
// parse_sub_pattern hands it out.
ExprAccessor Parser::make_tuple_element_binding(ExprAccessor inner, int32_t index, int32_t line, int32_t column) {
    SharedAccessor object = std::make_shared<const ExprAccessor>(std::move(inner));
    return [object, index, line, column]() -> AstExprPtr {
        auto element = std::make_unique<AstTupleIndexExpr>(line, column);
        element->object = (*object)();
        element->index = index;
        return element;
    };
}

// Takes ownership of the literal but only calls the accessor, so the caller can go on using the
// same value. When the chain has no room left, the finished comparison is dropped here and the
// error comes from test_fits.
void Parser::make_literal_condition(const ExprAccessor& value, AstExprPtr literal, AstExprList& tests,
                                    int32_t line, int32_t column) {
    auto test = std::make_unique<AstBinaryExpr>("==", line, column);
    test->lhs = value();
    test->rhs = std::move(literal);
    if (test_fits(*this, tests)) tests.push_back(std::move(test));
}

bool Parser::parse_nested_pattern(const ExprAccessor& value, AstExprList& tests, PatternBindings& bindings,
                                  PatShape& parent) {
    // The slot is added before the sub-pattern is read, so parent.args gets one entry per
    // sub-pattern even if reading fails. The reference to the new last entry stays valid during
    // the recursion, because deeper levels add to the args of their own shape and not to the
    // parent's.
    parent.args.emplace_back();
    return parse_sub_pattern(value, tests, bindings, parent.args.back());
}

namespace {

// fields: (name (':' pattern)? ','?)* '..'? '}'   -- after the '{' of a variant or struct pattern
// A variant's fields (enum_name set) are read through `__variant_field`, a
// struct's (enum_name empty) as members.
bool parse_field_patterns(Parser& p, const ExprAccessor& value, const std::string& enum_name,
                          const std::string& variant, int32_t line, int32_t column, AstExprList& tests,
                          PatternBindings& bindings, PatShape& shape) {
    const bool of_variant = !enum_name.empty();
    shape.is_struct = true;
    // The check before each round lets an empty list and a trailing comma through, as in `{}` and
    // `{ a, }`.
    while (!p.is_at_end() && !p.check(TokenKind::RBrace)) {
        if (p.match(TokenKind::DotDot)) {
            // Leaves the loop at once, so '..' has to be the last item: the expect below wants '}'
            // right after it, with no comma between.
            shape.has_rest = true;
            break;
        }
        p.expect(TokenKind::Identifier,
                 of_variant ? "expected a field name in variant pattern" : "expected a field name in struct pattern");
        const Token& name_token = p.previous();
        const std::string field = name_token.text;
        // field_names and args must stay in step, since entry i of one belongs to entry i of the
        // other. Each name pushed here is matched by exactly one args entry, added by
        // parse_nested_pattern or by the shorthand branch.
        shape.field_names.push_back(field);
        ExprAccessor accessor = of_variant
                                    ? p.make_variant_field_binding(value, enum_name, variant, line, column, field)
                                    : p.make_member_binding(value, field, name_token.line, name_token.column);
        // `{ x: 3 }` matches the field against a pattern of its own, while the shorthand `{ x }`
        // binds the field under its own name and adds no test.
        if (p.match(TokenKind::Colon)) {
            if (!p.parse_nested_pattern(accessor, tests, bindings, shape)) return false;
        } else {
            // The default shape is what a plain name or '_' leaves behind too, so the shorthand
            // puts no limit on the values covered.
            shape.args.emplace_back();
            bindings.emplace_back(field, std::move(accessor));
        }
        if (p.check(TokenKind::RBrace)) continue;  // taken by the closing expect
        if (p.match(TokenKind::Comma)) continue;
        p.error_at(p.peek(),
                   of_variant ? "expected ',' or '}' in variant pattern" : "expected ',' or '}' in struct pattern");
        return false;
    }
    p.expect(TokenKind::RBrace,
             of_variant ? "expected '}' after variant pattern" : "expected '}' after struct pattern");
    return true;
}

}  // namespace

// pattern: '_' | name | literal | '-' number | None | '(' pattern, ... ')'
//        | (Some | Ok | Err) '(' pattern ')' | Struct '{' fields '}'
//        | (module '::')* Enum '::' Variant ('(' pattern, ... ')' | '{' fields '}')?
bool Parser::parse_sub_pattern(const ExprAccessor& value, AstExprList& tests, PatternBindings& bindings,
                               PatShape& shape) {
    // The shape is cleared first; cases that accept any value return without touching it again,
    // and the others set kind to 1 and a name.
    shape = PatShape{};
    // Held until this call returns, so each enclosing pattern adds to nesting_depth, which
    // test_fits then adds to the number of tests.
    NestingGuard nesting(*this);
    if (!nesting.ok()) return false;

    const Token& start = peek();
    // Copied up front, so every node generated for this pattern can point to its first token after
    // the parser has moved on.
    const int32_t line = start.line;
    const int32_t column = start.column;

    // (module '::')* Enum '::' Variant ...
    if (check(TokenKind::Identifier) && check_next(TokenKind::ColonColon) &&
        peek_at(2).kind == TokenKind::Identifier) {
        std::string enum_name = advance().text;
        advance();
        std::string variant = advance().text;
        // Each further step moves the last name into the enum path. For `game::Level::Easy` the
        // first read gives "game" and "Level"; one round turns this into enum_name "game::Level"
        // and variant "Easy".
        while (check(TokenKind::ColonColon) && peek_at(1).kind == TokenKind::Identifier) {
            advance();
            enum_name += "::" + variant;
            variant = advance().text;
        }
        shape.kind = 1;
        shape.name = enum_name + "::" + variant;

        auto variant_test = std::make_unique<AstMethodCallExpr>(line, column);
        // The raw pointer outlives the move into tests: only the owner changes place, even when
        // the list grows, while the node itself stays where it is.
        AstMethodCallExpr* test = variant_test.get();
        // This test goes in before the field patterns are read, so in the joined chain it stands
        // to the left of the tests that read the variant's fields.
        test->receiver = value();
        test->method = "__variant_is";
        test->args.push_back(make_string_literal(enum_name, line, column));
        test->args.push_back(make_string_literal(variant, line, column));
        test->arg_names.assign(2, "");
        // When dropped, the test stays owned here: a tuple form still completes it below.
        if (test_fits(*this, tests)) tests.push_back(std::move(variant_test));

        if (check(TokenKind::LBrace)) {
            advance();
            return parse_field_patterns(*this, value, enum_name, variant, line, column, tests, bindings, shape);
        }
        if (check(TokenKind::LParen)) {
            advance();
            int32_t count = 0;
            // The loop reads a comma and then looks for ')' again, so a trailing comma is fine and
            // empty parentheses give count 0.
            while (!is_at_end() && !check(TokenKind::RParen)) {
                ExprAccessor element =
                    make_variant_field_binding(value, enum_name, variant, line, column, std::to_string(count));
                if (!parse_nested_pattern(element, tests, bindings, shape)) return false;
                ++count;
                if (check(TokenKind::RParen)) {
                    // closed below
                } else if (check(TokenKind::Comma)) {
                    advance();
                } else {
                    error_at(peek(), "expected ',' or ')' in variant pattern");
                    return false;
                }
            }
            expect(TokenKind::RParen, "expected ')' after variant pattern");
            // The number of elements is known only now, after the nested tests have been added,
            // which is why the test is completed through the kept pointer. `Level::Pair(a, 3)`
            // reads fields "0" and "1" and ends with a third argument "2"; the brace and unit
            // forms keep two arguments.
            test->args.push_back(make_string_literal(std::to_string(count), line, column));
            test->arg_names.emplace_back();
            return true;
        }
        return true;  // a unit variant
    }

    switch (start.kind) {
        case TokenKind::Identifier: {
            std::string name = advance().text;
            // The capital is required, so a lower-case name before '{' remains a binding and the
            // brace is left unread. A struct pattern adds no test of its own, only those of its
            // fields; the empty enum name makes parse_field_patterns read members.
            if (starts_with_capital(name) && check(TokenKind::LBrace)) {
                advance();
                shape.kind = 1;
                shape.name = name;
                return parse_field_patterns(*this, value, "", "", line, column, tests, bindings, shape);
            }
            if ((name == "Some" || name == "Ok" || name == "Err") && check(TokenKind::LParen)) {
                advance();
                shape.kind = 1;
                shape.name = name;
                const bool is_err = name == "Err";
                const char* test_method = name == "Some" ? "is_some" : (is_err ? "is_err" : "is_ok");
                // The accessor is called on the spot, as one node is enough here. `Some(3)` over
                // `__pat_0` gives two tests in this order: `__pat_0.is_some()`, then
                // `__pat_0.unwrap() == 3`. The order matters, since the second one unwraps.
                if (test_fits(*this, tests)) tests.push_back(make_method_binding(value, test_method, line, column)());
                ExprAccessor inner = make_method_binding(value, is_err ? "unwrap_err" : "unwrap", line, column);
                if (!parse_nested_pattern(inner, tests, bindings, shape)) return false;
                expect(TokenKind::RParen, "expected ')' after pattern");
                return true;
            }
            if (name == "_") return true;
            // A name matches anything, so it adds a binding and no test. The accessor is stored,
            // not its expression, because finish_match_arm may need the value twice.
            bindings.emplace_back(name, value);
            return true;
        }
        case TokenKind::IntLiteral:
        case TokenKind::FloatLiteral: {
            std::string text = advance().text;
            shape.kind = 1;
            // The '=' and the quotes keep literal shapes apart by name: the number 5 becomes "=5",
            // the string "5" keeps its double quotes and the character its single ones.
            shape.name = "=" + text;
            make_literal_condition(value, std::make_unique<AstLiteralExpr>(text, false, false, line, column), tests,
                                   line, column);
            return true;
        }
        case TokenKind::StringLiteral: {
            std::string text = advance().text;
            shape.kind = 1;
            shape.name = "=\"" + text + "\"";
            make_literal_condition(value, make_string_literal(text, line, column), tests, line, column);
            return true;
        }
        case TokenKind::CharLiteral: {
            std::string text = advance().text;
            shape.kind = 1;
            shape.name = "='" + text + "'";
            make_literal_condition(value, std::make_unique<AstLiteralExpr>(text, false, true, line, column), tests,
                                   line, column);
            return true;
        }
        case TokenKind::KwTrue:
        case TokenKind::KwFalse: {
            std::string text = start.kind == TokenKind::KwTrue ? "true" : "false";
            advance();
            shape.kind = 1;
            // Booleans go without the '=', so their shape names are exactly "true" and "false".
            shape.name = text;
            make_literal_condition(value, std::make_unique<AstLiteralExpr>(text, false, false, line, column), tests,
                                   line, column);
            return true;
        }
        case TokenKind::KwNone:
            advance();
            shape.kind = 1;
            shape.name = "None";
            if (test_fits(*this, tests)) tests.push_back(make_method_binding(value, "is_none", line, column)());
            return true;
        // Parentheses are a tuple here whatever their length: `(x)` is a tuple of one element, not
        // a grouping. The tuple adds no test itself; only its elements can.
        case TokenKind::LParen: {
            advance();
            shape.kind = 1;
            int32_t index = 0;
            while (!is_at_end() && !check(TokenKind::RParen)) {
                ExprAccessor element = make_tuple_element_binding(value, index, line, column);
                if (!parse_nested_pattern(element, tests, bindings, shape)) return false;
                if (check(TokenKind::RParen)) {
                    // closed below
                } else if (check(TokenKind::Comma)) {
                    advance();
                } else {
                    error_at(peek(), "expected ',' or ')' in tuple pattern");
                    return false;
                }
                ++index;
            }
            expect(TokenKind::RParen, "expected ')' after tuple pattern");
            // The length is part of the name, so tuples of different sizes have different shapes:
            // `(a, b)` gives "()2" and `()` gives "()0".
            shape.name = "()" + std::to_string(shape.args.size());
            return true;
        }
        case TokenKind::Underscore:
            advance();
            return true;
        case TokenKind::Minus:
            // The sign and the number are separate tokens and are joined into one literal, so `-5`
            // is compared with "-5" and its shape is "=-5". A minus before anything else is not
            // consumed, and the error below points at it.
            if (check_next(TokenKind::IntLiteral) || check_next(TokenKind::FloatLiteral)) {
                advance();
                std::string text = advance().text;
                shape.kind = 1;
                shape.name = "=-" + text;
                make_literal_condition(value, std::make_unique<AstLiteralExpr>("-" + text, false, false, line, column),
                                       tests, line, column);
                return true;
            }
            break;
        default:
            break;
    }
    error_at(peek(),
             "expected a pattern: '_', a name, a literal, a tuple '(...)', Some(...), Ok(...), Err(...), None or "
             "Enum::Variant(...)");
    return false;
}

// Calls each accessor once per use, so the same bindings can be put in front of several blocks
// without sharing nodes. The lets keep the order of the names in the pattern and come before all
// statements the block already had.
void Parser::prepend_bindings(AstBlockStmt& block, const PatternBindings& bindings, int32_t line, int32_t column) {
    std::vector<AstStmtPtr> lets;
    lets.reserve(bindings.size() + block.stmts.size());
    for (const auto& [name, accessor] : bindings) {
        auto let = std::make_unique<AstVarDeclStmt>(name, "", accessor(), false, line, column);
        let->is_generated = true;
        lets.push_back(std::move(let));
    }
    for (auto& stmt : block.stmts) lets.push_back(std::move(stmt));
    block.stmts = std::move(lets);
}

// On entry arm.condition holds the written guard, or null. On return it holds the tests joined
// with that guard, and stays null when there are neither, as for an arm that is just a name.
void Parser::finish_match_arm(MatchArm& arm, AstExprList tests, PatternBindings bindings) {
    const int32_t line = arm.line;
    const int32_t column = arm.column;

    AstExprPtr folded;
    // Folds to the left, so tests a, b, c become (a && b) && c. A single test stays as it is, with
    // no '&&' around it.
    for (auto& test : tests) {
        if (!folded) {
            folded = std::move(test);
            continue;
        }
        auto both = std::make_unique<AstBinaryExpr>("&&", line, column);
        both->lhs = std::move(folded);
        both->rhs = std::move(test);
        folded = std::move(both);
    }

    if (arm.condition) {
        // Remembers the guard as written, before any wrapping. The raw pointer stays good because
        // the later steps only pass on ownership of the node.
        arm.guard = arm.condition.get();
        AstExprPtr guard = std::move(arm.condition);
        if (!bindings.empty()) {
            // The guard reads the bound names, so it gets its own copies of the lets.
            auto block = std::make_unique<AstBlockStmt>(line, column);
            auto stmt = std::make_unique<AstExprStmt>(line, column);
            stmt->expr = std::move(guard);
            block->stmts.push_back(std::move(stmt));
            prepend_bindings(*block, bindings, line, column);
            auto wrapped = std::make_unique<AstBlockExpr>(line, column);
            wrapped->block = std::move(block);
            guard = std::move(wrapped);
        }
        if (folded) {
            auto both = std::make_unique<AstBinaryExpr>("&&", line, column);
            // The tests go on the left and the guard on the right, since the guard's lets may
            // unwrap a value that the tests first have to check.
            both->lhs = std::move(folded);
            both->rhs = std::move(guard);
            arm.condition = std::move(both);
        } else {
            arm.condition = std::move(guard);
        }
    } else {
        arm.condition = std::move(folded);
    }

    if (bindings.empty()) return;
    if (!arm.body) {
        auto block = std::make_unique<AstBlockStmt>(line, column);
        // An arm that is a plain value has no block to hold the lets, so the value becomes the
        // block's last statement, and value_wrapped records that the block was made for it. With
        // neither body nor value the block holds just the lets.
        if (arm.value) {
            auto stmt = std::make_unique<AstExprStmt>(line, column);
            stmt->expr = std::move(arm.value);
            block->stmts.push_back(std::move(stmt));
            arm.value_wrapped = true;
        }
        arm.body = std::move(block);
    }
    prepend_bindings(*arm.body, bindings, line, column);
    // Counts the generated lets at the front of arm.body; the copies made for the guard are not
    // included.
    arm.binding_count = bindings.size();
}

}  // namespace kest::frontend
