// Hostile nesting: 100,000 levels of every recursive construct, and 100,000-term
// operator and postfix chains. Each gives exactly one error, and neither the
// parse nor the destruction of the tree runs out of stack (the sanitizer build
// runs these too).
#include <gtest/gtest.h>

#include <string>

#include "frontend/diagnostics.h"
#include "support/parse_helpers.h"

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
    {"sum chain", "x = 1" + repeat("+1", kDepth)},
    {"statement chain", "1" + repeat(" * 1", kDepth)},
    {"power chain", "x = 2" + repeat(" ** 2", kDepth)},
    {"coalesce chain", "x = a" + repeat(" ?? a", kDepth)},
    {"comparison chain", "x = a" + repeat(" < a", kDepth)},
    {"member chain", "x = a" + repeat(".b", kDepth)},
    {"call chain", "x = f" + repeat("()", kDepth)},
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

}  // namespace
