// Type syntax: every written form reads into one canonical text.
#include <gtest/gtest.h>

#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"
#include "support/parse_helpers.h"

namespace {

using namespace kest::frontend;
using namespace kest::testing;

// Joins the reports as "line:column message" in the order the engine holds them, with a newline
// between two and none at the end. No reports give "", which is what the rows without an error
// compare against.
std::string messages(const DiagnosticEngine& engine) {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        if (!out.empty()) out += "\n";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
    }
    return out;
}

// One source text and everything a single parse_type call must leave behind. The diagnostics field
// holds the whole joined text from messages(), so one report too many fails a row just as a
// missing one does.
struct TypeCase {
    const char* source;
    const char* text;
    const char* rest;  // text of the token the cursor stops at ("" = end)
    const char* diagnostics;
};

class TypeText : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeText, ReadsCanonicalText) {
    const TypeCase& c = GetParam();
    DiagnosticEngine engine;
    Parser parser(lex_for_test(c.source), &engine);
    // parse_type runs once and need not use up the input: "dyn Fn(i32)" reads as "dyn Fn" and
    // leaves the cursor on "(", which the next check compares.
    EXPECT_EQ(parser.parse_type(), c.text) << c.source;
    EXPECT_EQ(parser.peek().text, c.rest) << c.source;
    EXPECT_EQ(messages(engine), c.diagnostics) << c.source;
    // The flag marks a '>>' of which only one '>' has been used. "Vec<Vec<i32>>" closes two lists
    // with that one token, so by the time the outer list is closed the flag must be down again.
    EXPECT_FALSE(parser.split_greater) << c.source;
}

// Different spellings share one text: "[i32; 3]" and "[3]i32" both give "[3]i32", and "(i32,bool)"
// gains a space after the comma. In the failing rows the text of the token before the cursor fills
// the place of the missing part: "dyn 5" gives "dyn dyn", "geo::" gives "geo::::" and "(i32,)"
// gives "(i32, ,)". A missing '>' is still written, as in "Vec<i32" to "Vec<i32>". Changing how
// parse_type recovers therefore changes these texts as well as the messages.
INSTANTIATE_TEST_SUITE_P(
    Parser, TypeText,
    ::testing::Values(
        TypeCase{"i32", "i32", "", ""},
        TypeCase{"geo::Point", "geo::Point", "", ""},
        // A path through modules keeps every step.
        TypeCase{"a::b::C", "a::b::C", "", ""},
        TypeCase{"studio::game::config::Level<T>", "studio::game::config::Level<T>", "", ""},
        TypeCase{"dyn geo::flat::Area", "dyn geo::flat::Area", "", ""},
        TypeCase{"Vec<Vec<i32>>", "Vec<Vec<i32>>", "", ""},
        TypeCase{"Vec<Vec<Vec<i32>>>", "Vec<Vec<Vec<i32>>>", "", ""},
        TypeCase{"Map<String,Vec<i32>>", "Map<String, Vec<i32>>", "", ""},
        TypeCase{"HashMap<String,i32>", "HashMap<String, i32>", "", ""},
        TypeCase{"Ref<'a, T>", "Ref<'a, T>", "", ""},
        TypeCase{"Ref<T, 'a>", "Ref<T, 'a>", "", ""},
        TypeCase{"self", "Self", "", ""},
        TypeCase{"self::Item", "Self::Item", "", ""},
        TypeCase{"Self::Output", "Self::Output", "", ""},
        TypeCase{"Self<T>", "Self<T>", "", ""},
        TypeCase{"dyn Shape", "dyn Shape", "", ""},
        TypeCase{"dyn Fn(i32)", "dyn Fn", "(", ""},
        TypeCase{"()", "()", "", ""},
        TypeCase{"(i32)", "(i32)", "", ""},
        TypeCase{"(i32,bool)", "(i32, bool)", "", ""},
        TypeCase{"(i32,)", "(i32, ,)", "", "1:6 expected type name"},
        TypeCase{"fn()", "fn()", "", ""},
        TypeCase{"fn(i32, i32) -> bool", "fn(i32, i32) -> bool", "", ""},
        TypeCase{"fn(i32) -> fn() -> bool", "fn(i32) -> fn() -> bool", "", ""},
        TypeCase{"[i32; 3]", "[3]i32", "", ""},
        TypeCase{"[3]i32", "[3]i32", "", ""},
        TypeCase{"[]i32", "[]i32", "", ""},
        // The size expectation fails at the same ']' and so moves past it.
        TypeCase{"[i32]", "[]]i32", "",
                 "1:5 expected ';' between array element type and size"},
        TypeCase{"[i32; n]", "[;]i32", "]", "1:7 expected array size"},
        TypeCase{"*Node", "*Node", "", ""},
        TypeCase{"&str", "&str", "", ""},
        TypeCase{"&mut Buffer", "&mut Buffer", "", ""},
        TypeCase{"&'a T", "&'a T", "", ""},
        TypeCase{"&'a mut T", "&'a mut T", "", ""},
        // `&&` is one token, not two references; nothing stands before it to name the type.
        TypeCase{"&&T", "", "&&", "1:1 expected type name"},
        TypeCase{"Vec<i32", "Vec<i32>", "", "1:8 expected '>' after type arguments"},
        TypeCase{"fn i32", "fn(i32)", "", "1:4 expected '(' after 'fn' in a function type"},
        TypeCase{"dyn 5", "dyn dyn", "5", "1:5 expected trait name after 'dyn'"},
        TypeCase{"geo::", "geo::::", "", "1:6 expected type name after '::'"},
        TypeCase{"self::", "Self::::", "", "1:7 expected associated type name after 'Self::'"}));

TEST(TypeArgs, ImplHeaderArgumentsCloseAShiftToken) {
    DiagnosticEngine engine;
    // The inner list takes the first half of '>>' and the outer list the second, so the cursor has
    // to end on '{'. Stopping earlier would leave part of the header in front of the body.
    Parser parser(lex_for_test("<Vec<i32>> {"), &engine);
    EXPECT_EQ(parser.parse_type_args(), "<Vec<i32>>");
    EXPECT_EQ(parser.peek().text, "{");
    EXPECT_FALSE(parser.split_greater);
    EXPECT_TRUE(engine.diagnostics.empty());
}

TEST(TypeArgs, ImplHeaderArgumentsAreTypesOnly) {
    DiagnosticEngine engine;
    Parser parser(lex_for_test("<'a, T>"), &engine);
    // The result is ignored; only the report matters. parse_type accepts a lifetime among the
    // arguments, as in "Ref<'a, T>", while this routine reports it at its own column, 2, and
    // reports nothing more for the rest of the list.
    parser.parse_type_args();
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "expected type name");
    EXPECT_EQ(engine.diagnostics[0].column, 2);
}

// With no '<' at the cursor the answer is "" and no token is consumed, so a caller can ask for
// arguments without checking first and read on from the same token.
TEST(TypeArgs, NoListWithoutLess) {
    DiagnosticEngine engine;
    Parser parser(lex_for_test("for"), &engine);
    EXPECT_EQ(parser.parse_type_args(), "");
    EXPECT_EQ(parser.pos, 0u);
}

TEST(TypeArgs, LifetimeOrType) {
    DiagnosticEngine engine;
    // Both calls share one parser: the first must stop right after 'a, or the second would not
    // start at Vec.
    Parser parser(lex_for_test("'a Vec<T>"), &engine);
    EXPECT_EQ(parser.parse_type_or_lifetime(), "'a");
    EXPECT_EQ(parser.parse_type_or_lifetime(), "Vec<T>");
}

// A '>>' that closes the outermost list owes its second '>' to nobody: the
// next, unrelated type must not close its list early.
TEST(TypeArgs, StrayShiftLeavesNoSplitStateBehind) {
    // The first '>' closes Vec and the second has no open list to close. The initializer found at
    // 1:20 shows that the whole '>>' was passed, and "Map<K, V>" on the next line shows that no
    // half of it was carried over.
    auto result = parse_source("let a: Vec<i32>> = 1\nlet b: Map<K, V> = 2");
    EXPECT_EQ(print_statements(*result->module),
              "(VarDeclStmt 1:5 a:Vec<i32> (LiteralExpr 1:20 \"1\"))\n"
              "(VarDeclStmt 2:5 b:\"Map<K, V>\" (LiteralExpr 2:20 \"2\"))");
    EXPECT_EQ(result->diagnostics(), "");
}

}  // namespace
