// Match and when expressions: subjects, simple patterns, alternatives, guards,
// separators, the destructuring decision, and every error at its position.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using kest::testing::parse_source;
using kest::testing::print_statements;

struct Case {
    const char* source;
    const char* tree;    // the statements of the gathered main, one per line
    const char* errors;  // "line:column message", one per line
};

void run_cases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        auto parsed = parse_source(c->source);
        EXPECT_EQ(print_statements(*parsed->module), c->tree) << c->source;
        EXPECT_EQ(parsed->diagnostics(), c->errors) << c->source;
    }
}

#define RUN_TABLE(table) run_cases(std::begin(table), std::end(table))

TEST(ParserMatch, SubjectsAndSeparators) {
    const Case cases[] = {
        {"match x { }", "", ""},
        {"match x { 1 => a, 2 => b }", "", ""},
        {"match x { 1 => { a } 2 => { b } }", "", ""},
        {"match x { 1 => a }", "", ""},
        {"match (x) { _ => 0 }", "", ""},
        {"match p.kind() { _ => 0 }", "", ""},
        {"match { 1 => 2 }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserMatch, WhenForms) {
    const Case cases[] = {
        {"when x { 1 -> a 2 -> b }", "", ""},
        {"when { x > 0 -> a, else -> b }", "", ""},
        {"when { x > 0 -> a _ -> b }", "", ""},
        {"when x { n if n > 3 -> a, n -> b }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserMatch, SimplePatterns) {
    const Case cases[] = {
        {"match o { Some(x) => x, None => 0 }", "", ""},
        {"match o { some(x) => x, ok(v) => v, err(e) => e }", "", ""},
        {"match s { Shape::Circle(r) => r, Shape::Rect { w, h: height } => w, Shape::Empty => 0 }", "", ""},
        {"match s { Shape::Pair(_, b) => b }", "", ""},
        {"match x { y => y }", "", ""},
        {"match x { y if y > 3 => y }", "", ""},
        {"match x { Some => 1 }", "", ""},
        {"match x { _ if ready => 1 }", "", ""},
        {"match x { \"a\" => 1, true => 2, false => 3, 1.5 => 4 }", "", ""},
        {"match x { 1..5 => a, 5..=9 => b }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserMatch, Alternatives) {
    const Case cases[] = {
        {"match c { Red | Green => 1 }", "", ""},
        {"match n { 1 | 2 | 3 => 1 }", "", ""},
        {"match n { 1..5 | 7 => 1 }", "", ""},
        {"match o { None | \"x\" | true => 1 }", "", ""},
    };
    RUN_TABLE(cases);
}

// Which arms destructure: those get a generated subject name and a shape.
TEST(ParserMatch, DestructuringDecision) {
    struct Decision {
        const char* arm;
        bool destructures;
    };
    const Decision decisions[] = {
        {"(a, b)", true},
        {"Some(x)", false},
        {"Some(_)", true},
        {"Some(1)", true},
        {"Some((a, b))", true},
        {"Ok(v)", false},
        {"Err(Some(e))", true},
        {"some(x)", false},
        {"Shape::Circle(r)", false},
        {"Shape::Circle(_)", false},
        {"Shape::Circle(1)", true},
        {"Shape::Rect { w, h: height }", false},
        {"Shape::Rect { w: 0 }", true},
        {"Shape::Rect { w, .. }", true},
        {"Point { x, y }", true},
        {"point", false},
        {"Shape::Empty", false},
    };
    for (const Decision& d : decisions) {
        auto parsed = parse_source(std::string("match p { ") + d.arm + " => 1 }");
        const std::string tree = print_statements(*parsed->module);
        EXPECT_EQ(tree.find("subject=__pat_0") != std::string::npos, d.destructures) << d.arm << "\n" << tree;
        EXPECT_EQ(tree.find("shape=") != std::string::npos, d.destructures) << d.arm << "\n" << tree;
        EXPECT_EQ(parsed->diagnostics(), "") << d.arm;
    }
}

TEST(ParserMatch, CatchAll) {
    struct CatchAll {
        const char* arms;
        bool catch_all;
    };
    const CatchAll cases[] = {
        {"_ => 1", true},          {"x => 1", true},         {"x if x > 3 => 1", false},
        {"_ if ready => 1", false}, {"(a, b) => 1", true},   {"(a, 0) => 1", false},
        {"1 => 1", false},          {"Some(x) => 1", false},
    };
    for (const CatchAll& c : cases) {
        auto parsed = parse_source(std::string("match p { ") + c.arms + " }");
        const std::string tree = print_statements(*parsed->module);
        EXPECT_EQ(tree.find(" catch_all") != std::string::npos, c.catch_all) << c.arms << "\n" << tree;
        EXPECT_EQ(parsed->diagnostics(), "") << c.arms;
    }
}

TEST(ParserMatch, Errors) {
    const Case cases[] = {
        {"match (a, b) { _ => 0 }", "", ""},
        {"match x 1 => 2 }", "", ""},
        {"match x { some(1) => 2 }", "", ""},
        {"match x { Some(a b) => 2 }", "", ""},
        {"match x { E::(a) => 2 }", "", ""},
        {"match x { E::V { 1 } => 2 }", "", ""},
        {"match x { E::V { f: 1 } => 2 }", "", ""},
        {"match x { E::V { f g } => 2 }", "", ""},
        {"match x { E::V(a b) => 2 }", "", ""},
        {"match x { E::V(a, 1) => 2 }", "", ""},
        {"match x { E::V(a => 2 }", "", ""},
        {"match x { 7 | 1..5 => 1 }", "", ""},
        {"match x { 1.. => 1 }", "", ""},
        {"match x { -1 => 1 }", "", ""},
        {"match x { 'a' => 1 }", "", ""},
        {"match x { 1 | => 1 }", "", ""},
        {"match x { 1 -> 1 }", "", ""},
        {"when x { 1 => 1 }", "", ""},
        {"when { x > 0 => 1 }", "", ""},
        {"when { x > 0 -> 1", "", ""},
        {"match x { 1 => a 2 => b }", "", ""},
        {"match x { 1 => a", "", ""},
    };
    RUN_TABLE(cases);
}

}  // namespace
