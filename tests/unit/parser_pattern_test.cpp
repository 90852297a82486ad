// Destructuring patterns: the tests, generated bindings and shapes they lower
// to, their errors, and the nesting bound on patterns and nested matches.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using namespace kest::frontend;
using kest::testing::parse_source;
using kest::testing::print_statements;
using kest::testing::print_shape;
using kest::testing::print_statements;

// Lowered code read back as source, so expectations look like what they mean.
std::string source_of(const AstNode* node);

// Joins call arguments with a comma and a space, as in `"E", "V", "1"`. It calls source_of for
// each argument and is called by it for method calls, which is why source_of is declared ahead of
// both.
std::string args_of(const AstExprList& args) {
    std::string out;
    for (const auto& arg : args) {
        // The text is still empty before the first argument, so no separator is put in front of
        // it.
        if (!out.empty()) out += ", ";
        out += source_of(arg.get());
    }
    return out;
}

// Renders a node by recursion, choosing the cast by the node's kind. A null pointer gives
// `<null>`, which the tests use to expect a missing condition or body. No parentheses are written,
// so an `&&` chain reads the same however it is grouped; a test that cares about the grouping must
// look at the nodes.
std::string source_of(const AstNode* node) {
    if (!node) return "<null>";
    switch (node->kind) {
        case AstNodeKind::IdentifierExpr:
            return static_cast<const AstIdentifierExpr*>(node)->name;
        // Strings and characters get their quotes back, while numbers and booleans are printed
        // bare. This keeps the string argument `"1"` of a __variant_is call apart from the number
        // in `== 1`.
        case AstNodeKind::LiteralExpr: {
            auto* e = static_cast<const AstLiteralExpr*>(node);
            if (e->is_string) return "\"" + e->text + "\"";
            if (e->is_char) return "'" + e->text + "'";
            return e->text;
        }
        case AstNodeKind::MethodCallExpr: {
            auto* e = static_cast<const AstMethodCallExpr*>(node);
            return source_of(e->receiver.get()) + "." + e->method + "(" + args_of(e->args) + ")";
        }
        case AstNodeKind::MemberAccessExpr: {
            auto* e = static_cast<const AstMemberAccessExpr*>(node);
            return source_of(e->object.get()) + "." + e->member;
        }
        case AstNodeKind::TupleIndexExpr: {
            auto* e = static_cast<const AstTupleIndexExpr*>(node);
            return source_of(e->object.get()) + "." + std::to_string(e->index);
        }
        case AstNodeKind::BinaryExpr: {
            auto* e = static_cast<const AstBinaryExpr*>(node);
            return source_of(e->lhs.get()) + " " + e->op + " " + source_of(e->rhs.get());
        }
        // A block used as an expression prints exactly like the block statement it holds, so the
        // two kinds cannot be told apart in the text.
        case AstNodeKind::BlockExpr:
            return source_of(static_cast<const AstBlockExpr*>(node)->block.get());
        // Each statement is followed by a semicolon and a space, so a block holding only `a` reads
        // `{ a; }`, and an empty one `{ }`.
        case AstNodeKind::BlockStmt: {
            std::string out = "{ ";
            for (const auto& stmt : static_cast<const AstBlockStmt*>(node)->stmts) {
                out += source_of(stmt.get()) + "; ";
            }
            return out + "}";
        }
        case AstNodeKind::ExprStmt:
            return source_of(static_cast<const AstExprStmt*>(node)->expr.get());
        case AstNodeKind::VarDeclStmt: {
            auto* s = dynamic_cast<const AstVarDeclStmt*>(node);
            // A node of this kind that is not an AstVarDeclStmt leaves the switch and ends in the
            // fallback text.
            if (!s) break;
            std::string out = "let " + s->name;
            if (!s->type_text.empty()) out += ": " + s->type_text;
            // Lowered bindings must be flagged as generated. The marker appears in none of the
            // expected strings, so a declaration that lacks the flag fails the comparison.
            if (!s->is_generated) out += " (not generated)";
            return out + " = " + source_of(s->init.get());
        }
        default:
            break;
    }
    // A kind not handled above shows up by its number in the failed comparison instead of being
    // dropped silently.
    return "<kind " + std::to_string(static_cast<int>(node->kind)) + ">";
}

// The single match of a one-statement program.
const AstMatchExpr* only_match(const kest::testing::ParseResult& parsed) {
    // The match is looked for in the module's last declaration, which has to exist and be a
    // function. The returned pointer refers into the parsed tree, so the parse result must outlive
    // it.
    const auto* main = dynamic_cast<const AstFuncDecl*>(parsed.module->decls.back().get());
    // More than one statement also gives null, which is how tokens left over after a broken match
    // would show up here.
    if (!main || !main->body || main->body->stmts.size() != 1) return nullptr;
    const auto* stmt = dynamic_cast<const AstExprStmt*>(main->body->stmts[0].get());
    if (!stmt || !stmt->expr || stmt->expr->kind != AstNodeKind::MatchExpr) return nullptr;
    return static_cast<const AstMatchExpr*>(stmt->expr.get());
}

// Follows one nested pattern through every field of its arm. `Some((a, 0))` yields a test for the
// option, a test for the literal and one binding, each reached by a path that starts at the
// generated subject name.
TEST(ParserPattern, OptionOfTupleExample) {
    auto parsed = parse_source("match o { Some((a, 0)) => a }");
    ASSERT_EQ(parsed->diagnostics(), "");
    const AstMatchExpr* match = only_match(*parsed);
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(match->arms.size(), 1u);
    const MatchArm& arm = match->arms[0];

    EXPECT_EQ(arm.subject_name, "__pat_0");
    // The is_some test stands to the left of the comparison that unwraps the value. The name `a`
    // adds no test.
    EXPECT_EQ(source_of(arm.condition.get()), "__pat_0.is_some() && __pat_0.unwrap().1 == 0");
    EXPECT_EQ(arm.guard, nullptr);
    // The arm's value `a` was moved into this block behind the generated declaration, which is why
    // value is null and value_wrapped is set below.
    EXPECT_EQ(source_of(arm.body.get()), "{ let a = __pat_0.unwrap().0; a; }");
    EXPECT_EQ(arm.value, nullptr);
    EXPECT_TRUE(arm.value_wrapped);
    // Counts the name `a` only; the literal 0 is tested but binds nothing.
    EXPECT_EQ(arm.binding_count, 1u);
    ASSERT_NE(arm.shape, nullptr);
    EXPECT_EQ(print_shape(*arm.shape), "Some(()2(_,=0))");
    ASSERT_EQ(arm.shape->args.size(), 1u);
    // Shape arguments keep the order of the pattern: args[0] is the tuple inside `Some`, whose
    // first argument is the name and whose second is the literal 0.
    EXPECT_EQ(arm.shape->args[0].args[1].kind, 1);
    EXPECT_EQ(arm.shape->args[0].args[0].kind, 0);
    // The whole pattern went into the condition, bindings and shape, so no pattern node is left on
    // the arm.
    EXPECT_TRUE(arm.patterns.empty());
    // The formatter reprints the pattern from the source between the arm and this position (the `=>`).
    EXPECT_EQ(arm.line, 1);
    EXPECT_EQ(arm.column, 11);
    EXPECT_EQ(arm.guard_line, 1);
    // Without a guard this is the position of `=>`, column 24 here.
    EXPECT_EQ(arm.guard_column, 24);
}

// Adds a guard to a lowered pattern. The guard needs `w`, but the body's declarations are not
// visible in the condition, so the binding is generated twice: once in a block around the guard
// and once in the body.
TEST(ParserPattern, StructVariantWithGuardExample) {
    auto parsed = parse_source("match s { Shape::Rect { w, h: 0 } if w > 1 => w }");
    ASSERT_EQ(parsed->diagnostics(), "");
    const AstMatchExpr* match = only_match(*parsed);
    ASSERT_NE(match, nullptr);
    ASSERT_EQ(match->arms.size(), 1u);
    const MatchArm& arm = match->arms[0];

    EXPECT_EQ(arm.subject_name, "__pat_0");
    EXPECT_EQ(source_of(arm.condition.get()),
              "__pat_0.__variant_is(\"Shape\", \"Rect\") && "
              "__pat_0.__variant_field(\"Shape\", \"Rect\", \"h\") == 0 && "
              "{ let w = __pat_0.__variant_field(\"Shape\", \"Rect\", \"w\"); w > 1; }");
    // Tests on the left, the guard block on the right.
    const auto* top = static_cast<const AstBinaryExpr*>(arm.condition.get());
    ASSERT_EQ(top->op, "&&");
    EXPECT_EQ(top->rhs->kind, AstNodeKind::BlockExpr);
    ASSERT_NE(arm.guard, nullptr);
    // The guard is also reachable by itself, in the form it was written and without the generated
    // declarations.
    EXPECT_EQ(source_of(arm.guard), "w > 1");
    const auto* guard_block = static_cast<const AstBlockExpr*>(top->rhs.get());
    // It must be the very node that ends the guard block, not a copy: the block owns the
    // expression and arm.guard only points at it.
    EXPECT_EQ(static_cast<const AstExprStmt*>(guard_block->block->stmts.back().get())->expr.get(), arm.guard);
    EXPECT_EQ(source_of(arm.body.get()), "{ let w = __pat_0.__variant_field(\"Shape\", \"Rect\", \"w\"); w; }");
    EXPECT_TRUE(arm.value_wrapped);
    EXPECT_EQ(arm.binding_count, 1u);
    ASSERT_NE(arm.shape, nullptr);
    EXPECT_EQ(print_shape(*arm.shape), "Shape::Rect{w:_,h:=0}");
    EXPECT_TRUE(arm.shape->is_struct);
    // Lists the fields in source order, whether they bind a name like `w` or are tested like `h`.
    EXPECT_EQ(arm.shape->field_names, (std::vector<std::string>{"w", "h"}));
    EXPECT_EQ(arm.guard_column, 35);  // the `if`
}

// One destructuring arm each: what it tests, what it binds, and its shape.
TEST(ParserPattern, Lowerings) {
    struct Lowering {
        const char* pattern;
        // The tests joined with `&&` in source order, or `<null>` when the pattern cannot fail.
        const char* condition;
        // The generated declarations followed by the arm's value 1, or `<null>` when nothing is
        // bound.
        const char* body;
        // In this notation `=` marks a literal to compare with and `_` stands for a name as well
        // as a wildcard. The number after `()` is the count of tuple elements, so `(1, _, "x")`
        // prints as `()3(=1,_,="x")`.
        const char* shape;
    };
    // The last argument of __variant_is is the number of positional payload patterns: "0" for
    // `E::V()`, "2" for `E::V(x, y)`, and left out for a bare `E::V` or one with braces. A struct
    // pattern such as `Point { x: 0, y }` has no test for its type, just plain member access to
    // its fields.
    const Lowering cases[] = {
        {"(a, b)", "<null>", "{ let a = __pat_0.0; let b = __pat_0.1; 1; }", "()2(_,_)"},
        {"()", "<null>", "<null>", "()0"},
        {"(1, _, \"x\")", "__pat_0.0 == 1 && __pat_0.2 == \"x\"", "<null>", "()3(=1,_,=\"x\")"},
        {"(-1, 'c')", "__pat_0.0 == -1 && __pat_0.1 == 'c'", "<null>", "()2(=-1,='c')"},
        {"(true, None)", "__pat_0.0 == true && __pat_0.1.is_none()", "<null>", "()2(true,None)"},
        {"(1.5, x)", "__pat_0.0 == 1.5", "{ let x = __pat_0.1; 1; }", "()2(=1.5,_)"},
        // A variant pattern of plain names is destructured only inside another pattern.
        {"(E::V(), x)", "__pat_0.0.__variant_is(\"E\", \"V\", \"0\")", "{ let x = __pat_0.1; 1; }", "()2(E::V,_)"},
        {"Some(E::V(x, y))", "__pat_0.is_some() && __pat_0.unwrap().__variant_is(\"E\", \"V\", \"2\")",
         "{ let x = __pat_0.unwrap().__variant_field(\"E\", \"V\", \"0\"); "
         "let y = __pat_0.unwrap().__variant_field(\"E\", \"V\", \"1\"); 1; }",
         "Some(E::V(_,_))"},
        {"E::V(1)", "__pat_0.__variant_is(\"E\", \"V\", \"1\") && __pat_0.__variant_field(\"E\", \"V\", \"0\") == 1",
         "<null>", "E::V(=1)"},
        {"(E::V, b)", "__pat_0.0.__variant_is(\"E\", \"V\")", "{ let b = __pat_0.1; 1; }", "()2(E::V,_)"},
        {"E::V { a, .. }", "__pat_0.__variant_is(\"E\", \"V\")",
         "{ let a = __pat_0.__variant_field(\"E\", \"V\", \"a\"); 1; }", "E::V{a:_,..}"},
        {"Point { x: 0, y }", "__pat_0.x == 0", "{ let y = __pat_0.y; 1; }", "Point{x:=0,y:_}"},
        {"Point { .. }", "<null>", "<null>", "Point{..}"},
        {"Some(Some(x))", "__pat_0.is_some() && __pat_0.unwrap().is_some()",
         "{ let x = __pat_0.unwrap().unwrap(); 1; }", "Some(Some(_))"},
        {"Ok(1)", "__pat_0.is_ok() && __pat_0.unwrap() == 1", "<null>", "Ok(=1)"},
        {"Err(Some(e))", "__pat_0.is_err() && __pat_0.unwrap_err().is_some()",
         "{ let e = __pat_0.unwrap_err().unwrap(); 1; }", "Err(Some(_))"},
    };
    for (const Lowering& c : cases) {
        auto parsed = parse_source(std::string("match p { ") + c.pattern + " => 1 }");
        const AstMatchExpr* match = only_match(*parsed);
        // A null match ends the whole test here, because the lines below read through the pointer.
        ASSERT_NE(match, nullptr) << c.pattern;
        EXPECT_EQ(parsed->diagnostics(), "") << c.pattern;
        ASSERT_EQ(match->arms.size(), 1u) << c.pattern;
        const MatchArm& arm = match->arms[0];
        EXPECT_EQ(arm.subject_name, "__pat_0") << c.pattern;
        EXPECT_EQ(source_of(arm.condition.get()), c.condition) << c.pattern;
        EXPECT_EQ(source_of(arm.body.get()), c.body) << c.pattern;
        ASSERT_NE(arm.shape, nullptr) << c.pattern;
        EXPECT_EQ(print_shape(*arm.shape), c.shape) << c.pattern;
        // The value is moved into a body only when there is something to bind. For `()` it stays
        // in value, the body is null and the flag is off.
        EXPECT_EQ(arm.value_wrapped, arm.body != nullptr) << c.pattern;
    }
}

// Both elements are plain names, so the condition consists of the guard block alone, with no test
// in front of it.
TEST(ParserPattern, GuardWithTwoBindingsGetsItsOwnLets) {
    auto parsed = parse_source("match p { (a, b) if a > b => { a } }");
    ASSERT_EQ(parsed->diagnostics(), "");
    const MatchArm& arm = only_match(*parsed)->arms[0];
    EXPECT_EQ(source_of(arm.condition.get()), "{ let a = __pat_0.0; let b = __pat_0.1; a > b; }");
    EXPECT_EQ(source_of(arm.body.get()), "{ let a = __pat_0.0; let b = __pat_0.1; a; }");
    // The arm was written with braces, so its own block receives the declarations and no value had
    // to be wrapped.
    EXPECT_FALSE(arm.value_wrapped);
    // The declarations appear in the guard and again in the body, but each name is counted once.
    EXPECT_EQ(arm.binding_count, 2u);
    EXPECT_EQ(source_of(arm.guard), "a > b");
}

// The first error of a malformed pattern, at its position, and whether the arm
// survives: errors met through an expectation let the pattern go on, the others
// drop the arm and end the match (what follows is left to the caller).
TEST(ParserPattern, Errors) {
    struct Error {
        const char* source;
        const char* first_error;
        // Looked up in the printed tree, separately from the message, since a reported error does
        // not by itself mean that the arm is lost.
        bool arm_kept;
    };
    // A missing closing bracket or brace keeps the arm, as in `(1, 2,`, where the trailing comma
    // is accepted and the error at column 17 asks for `)`. A wrong token between elements drops
    // it. Ranges and alternatives are not read inside a tuple, so `(1..5, x)` fails right after
    // the 1. In braces nothing may follow `..`, not even a comma.
    const Error cases[] = {
        {"match p { (1 2) => 1 }", "1:14 expected ',' or ')' in tuple pattern", false},
        {"match p { (1..5, x) => 1 }", "1:13 expected ',' or ')' in tuple pattern", false},
        {"match p { (1 | 2, x) => 1 }", "1:14 expected ',' or ')' in tuple pattern", false},
        {"match p { (x, -y) => 1 }",
         "1:15 expected a pattern: '_', a name, a literal, a tuple '(...)', Some(...), Ok(...), Err(...), None or "
         "Enum::Variant(...)",
         false},
        {"match p { (point { x }) => 1 }", "1:18 expected ',' or ')' in tuple pattern", false},
        // `some(...)` is a binding named `some` followed by a parenthesis.
        {"match p { (Some, some(x)) => 1 }", "1:22 expected ',' or ')' in tuple pattern", false},
        {"match p { E::V { .., a } => 1 }", "1:20 expected '}' after variant pattern", true},
        {"match p { E::V { 1 } => 1 }", "1:18 expected a field name in variant pattern", false},
        {"match p { E::V { a: 1 b } => 1 }", "1:23 expected ',' or '}' in variant pattern", false},
        {"match p { E::V(1 2) => 1 }", "1:18 expected ',' or ')' in variant pattern", false},
        {"match p { E::V(1,", "1:18 expected ')' after variant pattern", true},
        {"match p { Point { 1 } => 1 }", "1:19 expected a field name in struct pattern", false},
        {"match p { Point { x y } => 1 }", "1:21 expected ',' or '}' in struct pattern", false},
        {"match p { Point { x: 0,", "1:24 expected '}' after struct pattern", true},
        {"match p { Some(1", "1:17 expected ')' after pattern", true},
        {"match p { Some((1, 2) => 1 }", "1:23 expected ')' after pattern", true},
        {"match p { (1, 2,", "1:17 expected ')' after tuple pattern", true},
    };
    for (const Error& c : cases) {
        auto parsed = parse_source(c.source);
        const std::string diagnostics = parsed->diagnostics();
        EXPECT_EQ(diagnostics.substr(0, diagnostics.find('\n')), c.first_error) << c.source;
        // The match ends where the pattern failed, and the tokens after it are
        // parsed as whatever they make; only the arm's survival is checked here.
        const std::string tree = print_statements(*parsed->module);
        EXPECT_EQ(tree.find("(Arm ") != std::string::npos, c.arm_kept) << c.source << "\n" << tree;
    }
}

// Deep nesting gives one clear error and no stack overflow, in parsing and in
// destroying the tree.
TEST(ParserPattern, NestingBound) {
    const int depth = 100000;
    // Builds a string of count copies, reserving the final size first so that the long inputs are
    // not copied again and again while growing.
    auto repeat = [](const std::string& text, int count) {
        std::string out;
        out.reserve(text.size() * count);
        for (int i = 0; i < count; ++i) out += text;
        return out;
    };
    struct Deep {
        // Shown on failure in place of the source, which is far too long to print.
        const char* name;
        std::string source;
    };
    // The rows reach the bound by different routes: nested patterns, long test chains, and matches
    // nested in values, blocks, guards, subjects and `if` bodies. A new construct that can contain
    // itself needs a row of its own.
    const Deep cases[] = {
        {"tuple patterns", "match x { " + repeat("(", depth) + "a" + repeat(")", depth) + " => 1 }"},
        {"option patterns", "match x { " + repeat("Some(", depth) + "1" + repeat(")", depth) + " => 1 }"},
        {"variant patterns", "match x { " + repeat("E::V(", depth) + "1" + repeat(")", depth) + " => 1 }"},
        {"struct patterns", "match x { " + repeat("P { f: ", depth) + "1" + repeat(" }", depth) + " => 1 }"},
        // Not nested, but its tests form one '&&' chain as deep as it is long.
        {"flat tuple of literals", "match x { (" + repeat("1, ", depth) + "1) => 1 }"},
        {"flat variant of literals", "match x { E::V(" + repeat("1, ", depth) + "1) => 1 }"},
        {"if let pattern", "if let " + repeat("Some(", depth) + "(a, 1)" + repeat(")", depth) + " = x { }"},
        {"while let pattern", "while let " + repeat("(", depth) + "1" + repeat(")", depth) + " = x { }"},
        {"match in arm values", repeat("match a { _ => ", depth) + "0" + repeat(" }", depth)},
        {"match in arm blocks", repeat("match a { _ => { ", depth) + "0" + repeat(" } }", depth)},
        {"match in guards", repeat("match a { _ if ", depth) + "c" + repeat(" => 0 }", depth)},
        {"match as subject", repeat("match ", depth) + "x" + repeat(" { }", depth)},
        {"when in arms", repeat("when { c -> ", depth) + "0" + repeat(" }", depth)},
        {"if in if", repeat("if a { ", depth) + repeat("} ", depth)},
        {"if let in if let", repeat("if let Some(1) = a { ", depth) + repeat("} ", depth)},
    };
    for (const Deep& c : cases) {
        auto parsed = parse_source(c.source);
        const auto& diagnostics = parsed->engine.diagnostics;
        // Exactly one diagnostic is allowed, so the levels left open when parsing gives up must
        // not each add their own error. The printed text is cut to 2000 characters in case there
        // are thousands.
        ASSERT_EQ(diagnostics.size(), 1u) << c.name << "\n" << parsed->diagnostics().substr(0, 2000);
        EXPECT_EQ(diagnostics[0].message, "this code is nested too deeply to parse") << c.name;
        // Destroys the tree inside the loop, so a crash in the destructors happens while this case
        // is running. The diagnostics reference must not be used after this.
        parsed.reset();
    }
}

}  // namespace
