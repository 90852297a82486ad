// Hostile nesting: 100,000 levels of every recursive construct, and 100,000-term
// chains of the postfix forms that nest. Each gives exactly one error, and neither the
// parse nor the destruction of the tree runs out of stack (the sanitizer build runs
// these too). Flat chains (operators, calls, interpolations, else-if) are ordinary code: they
// parse without a message, however long, and every walk of their trees keeps to the
// stack.
#include <gtest/gtest.h>

#include <string>

#include "fmt/formatter.h"
#include "frontend/syntax/ast_arena.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using namespace kest::testing;

constexpr int kDepth = 100000;

std::string repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

struct HostileCase {
    const char* name;
    std::string source;
};

HostileCase hostile_cases[] = {
    {"parentheses", "x = " + repeat("(", kDepth) + "1" + repeat(")", kDepth)},
    {"tuples", "x = " + repeat("(1, ", kDepth) + "1" + repeat(")", kDepth)},
    {"arrays", "x = " + repeat("[", kDepth) + "1" + repeat("]", kDepth)},
    {"blocks", repeat("{", kDepth) + repeat("}", kDepth)},
    {"block values", "x = " + repeat("{ ", kDepth) + "1" + repeat(" }", kDepth)},
    {"closures", "x = " + repeat("|| ", kDepth) + "1"},
    {"closures with parameters", "x = " + repeat("|a| ", kDepth) + "a"},
    {"closure blocks", "x = " + repeat("|| { ", kDepth) + "1" + repeat(" }", kDepth)},
    {"calls of closures", repeat("f(|| { ", kDepth) + "1" + repeat(" })", kDepth)},
    {"prefix minus", "x = " + repeat("- ", kDepth) + "1"},
    {"prefix not", "x = " + repeat("!", kDepth) + "1"},
    {"prefix minus over parentheses", "x = " + repeat("-(", kDepth) + "1" + repeat(")", kDepth)},
    {"if expressions", "x = " + repeat("if ", kDepth) + "a"},
    {"defer", repeat("defer ", kDepth) + "x"},
    {"or return", "x" + repeat(" or return x", kDepth)},
    {"power chain", "x = 2" + repeat(" ** 2", kDepth)},
    {"coalesce chain", "x = a" + repeat(" ?? a", kDepth)},
    {"member chain", "x = a" + repeat(".b", kDepth)},
    {"index chain", "x = a" + repeat("[0]", kDepth)},
    {"cast chain", "x = a" + repeat(" as i32", kDepth)},
    {"try chain", "x = a" + repeat(" ?", kDepth)},
    {"generic types", "let x: " + repeat("Vec<", kDepth) + "i32" + repeat(">", kDepth) + " = 1"},
    {"generic types closed by shifts", "let x: " + repeat("Vec<", kDepth) + "i32" + repeat(">>", kDepth / 2) + " = 1"},
    {"reference types", "let x: " + repeat("& ", kDepth) + "i32 = 1"},
    {"function types", "let x: " + repeat("fn() -> ", kDepth) + "i32 = 1"},
    {"array types", "let x: " + repeat("[", kDepth) + "i32" + repeat("; 1]", kDepth) + " = 1"},
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, OneErrorAndNoStackOverflow) {
    const HostileCase& c = GetParam();
    auto result = parse_source(c.source);
    ASSERT_EQ(result->engine.diagnostics.size(), 1u) << c.name << ":\n" << result->diagnostics().substr(0, 400);
    EXPECT_EQ(result->engine.diagnostics[0].message, "this code is nested too deeply to parse") << c.name;
    EXPECT_EQ(result->engine.diagnostics[0].help, "split it into smaller expressions, blocks or functions");
    result.reset();  // destroys the tree
}

INSTANTIATE_TEST_SUITE_P(Parser, Hostile, ::testing::ValuesIn(hostile_cases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += ch == ' ' ? '_' : ch;
                             return name;
                         });

// Nesting well inside the bound is ordinary code and parses without a message.
TEST(HostileBound, ModerateNestingIsAccepted) {
    auto result = parse_source("x = " + repeat("(", 60) + "1" + repeat(")", 60) + "\ny = 1" + repeat(" + 1", 100));
    EXPECT_EQ(result->diagnostics(), "");
}

// What came before the nesting error is still reported; what the open rules
// would report while winding up after it is not.
TEST(HostileBound, EarlierErrorsStay) {
    auto result = parse_source("let = 1\nx = " + repeat("(", kDepth));
    ASSERT_EQ(result->engine.diagnostics.size(), 2u) << result->diagnostics().substr(0, 400);
    EXPECT_EQ(result->engine.diagnostics[0].message, "expected variable name after 'let'");
    EXPECT_EQ(result->engine.diagnostics[1].message, "this code is nested too deeply to parse");
    EXPECT_EQ(result->engine.diagnostics[1].line, 2);
}

constexpr int kChain = 100000;

struct FlatChainCase {
    const char* name;
    std::string source;
    bool interpolate = false;  // lexed with source rewriting, which expands interpolations
};

FlatChainCase flat_chains[] = {
    {"sum", "x = 1" + repeat("+1", kChain)},
    {"statement", "1" + repeat(" * 1", kChain)},
    {"comparisons", "x = a" + repeat(" < a", kChain)},
    {"logical and", "x = a" + repeat(" && a", kChain)},
    {"shifts", "x = a" + repeat(" << 1 >> 1", kChain / 2)},
    {"string concatenation", "message = \"a\"" + repeat(" + \"b\"", kChain)},
    {"method calls", "x = s" + repeat(".trim()", kChain)},
    {"method calls with arguments", "x = b" + repeat(".add(1 + 2)", kChain)},
    {"calls of values", "x = f" + repeat("()", kChain)},
    {"sum of calls", "x = f(1)" + repeat(" + g(2).h()", kChain)},
    {"receiver in parentheses", "x = (a + b)" + repeat(".m()", kChain)},
    {"interpolations", "x = \"" + repeat("{a} and ", kChain) + "\"", true},
    {"else if chain", "if a { x() }" + repeat(" else if b { y() }", kChain) + " else { z() }"},
    {"else if chain of simple lets", "if let Some(v) = a { }" + repeat(" else if let None = b { }", kChain)},
    {"else if values", "x = if a { 1 }" + repeat(" else if b { 2 }", kChain) + " else { 3 }"},
    {"else if chain ending a block value", "x = { if a { 1 }" + repeat(" else if b { 2 }", kChain) + " else { 3 } }"},
};

class FlatChain : public ::testing::TestWithParam<FlatChainCase> {};

TEST_P(FlatChain, ParsesPrintsFormatsAndIsDestroyed) {
    const FlatChainCase& c = GetParam();
    kest::frontend::Lexer lexer(c.source, c.interpolate);
    kest::frontend::DiagnosticEngine engine;
    std::unique_ptr<kest::frontend::AstModule> module;
    {
        kest::frontend::Parser parser(lexer.tokenize(), &engine);
        module = parser.parse_module();
    }
    ASSERT_FALSE(engine.has_errors()) << c.name << ": " << engine.diagnostics[0].message;
    EXPECT_GT(print_tree(module.get()).size(), static_cast<std::size_t>(kChain));
    if (!c.interpolate) {
        kest::fmt::Formatter formatter(kest::fmt::FormatOptions{});
        const std::string once = formatter.format(module.get(), c.source);
        auto again = parse_source(once);
        EXPECT_EQ(again->diagnostics(), "") << c.name;
        kest::fmt::Formatter second(kest::fmt::FormatOptions{});
        EXPECT_TRUE(second.format(again->module.get(), once) == once) << c.name;
    }
    module.reset();  // destroys the tree
}

INSTANTIATE_TEST_SUITE_P(Parser, FlatChain, ::testing::ValuesIn(flat_chains),
                         [](const ::testing::TestParamInfo<FlatChainCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += ch == ' ' ? '_' : ch;
                             return name;
                         });

// The chains that still nest: a long chain of member accesses or `??` reports once, and a
// binary chain whose operands nest keeps the bound for their nesting.
TEST(HostileBound, FlatChainsKeepTheBoundOfWhatTheyHold) {
    auto deep_operand = parse_source("x = 1 + " + repeat("(", kDepth) + "1" + repeat(")", kDepth) + " + 2");
    ASSERT_EQ(deep_operand->engine.diagnostics.size(), 1u);
    EXPECT_EQ(deep_operand->engine.diagnostics[0].message, "this code is nested too deeply to parse");
    auto mixed = parse_source("x = a" + repeat(".b.c()", kDepth));
    ASSERT_EQ(mixed->engine.diagnostics.size(), 1u);
    EXPECT_EQ(mixed->engine.diagnostics[0].message, "this code is nested too deeply to parse");
}

// Half-typed enum-pattern bindings: each list stops at the first token it cannot read,
// with one error there, instead of going round at it for ever.
TEST(HostileBound, HalfTypedEnumBindingsGiveOneError) {
    const struct {
        const char* source;
        const char* diagnostics;
    } cases[] = {
        {"match b{B::(\"\"}", "1:12 expected variant name after '::'"},
        {"match b{B::(x}", "1:12 expected variant name after '::'"},
        {"fn f() {\n    match s {\n        Shape::(\n    }\n}", "3:16 expected variant name after '::'"},
        {"match b{B::V(\"\"}", "1:16 expected ',' or ')' in variant pattern"},
        {"match b{B::V(x}", "1:15 expected ',' or ')' in variant pattern"},
        {"match b{B::V(1}", "1:15 expected ',' or ')' in variant pattern"},
        {"match b{B::V(x, 2)}", "1:19 expected '=>' after pattern"},
        {"match b{B::V{1}", "1:14 expected a field name in variant pattern"},
        {"match b{B::V{x: 1}", "1:19 expected '=>' after pattern"},
        {"fn f() {\n    match s {\n        Shape::Circle(r, \n    }\n}", "4:5 expected a pattern: '_', a name, a literal, a tuple '(...)', Some(...), Ok(...), Err(...), None or "
         "Enum::Variant(...)"},
        {"match b{B::V(x", "1:15 expected ',' between pattern bindings"},
        {"match b{B::V(x,", "1:16 expected ')' after pattern bindings"},
        {"match b{B::V{x", "1:15 expected ',' between field bindings"},
        {"match b{B::V{x:", "1:16 expected binding name after ':'"},
    };
    for (const auto& c : cases) {
        auto result = parse_source(c.source);
        EXPECT_EQ(result->diagnostics(), c.diagnostics) << c.source;
    }
}

// A parse whose tree outgrows its share of nodes stops with one error at once: here
// the share is made tiny, so an ordinary program meets it.
TEST(HostileBound, TreeOutgrowingItsNodeLimitStopsWithOneError) {
    auto arena = std::make_shared<kest::frontend::AstArena>();
    arena->set_node_limit(40);
    kest::frontend::AstArena::Scope scope(arena.get());
    std::string program;
    for (int i = 0; i < 200; ++i) program += "fn f" + std::to_string(i) + "(a: i32) -> i32 { return a + " + std::to_string(i) + " }\n";
    kest::frontend::DiagnosticEngine engine;
    kest::frontend::Parser parser(lex_for_test(program), &engine);
    auto module = parser.parse_module();
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "this code is too large to parse");
    EXPECT_LT(arena->node_count(), 80u);
}

}  // namespace
