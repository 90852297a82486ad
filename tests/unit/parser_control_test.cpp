// Control-flow statements: the trees they build, their lowerings, and their errors.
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

TEST(ParserControl, IfChainsAndConditions) {
    const Case cases[] = {
        {"if ready { }", "", ""},
        {"if Flag { x } { }", "", ""},
        {"if a < b { x() } else if c { y() } else { z() }", "", ""},
        {"if a ?? b { }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, SimpleLetForms) {
    const Case cases[] = {
        {"if let Some(v) = cache.get(k) { } else { }", "", ""},
        {"if let None = x { }", "", ""},
        {"if let some(v) = x { }", "", ""},
        {"if let Err(e) = r { }", "", ""},
        {"if a { } else if let Some(x) = y { }", "", ""},
        {"while let Some(top) = stack.pop() { }", "", ""},
        {"while let None = x { }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, GeneralLetFormsBecomeMatches) {
    const Case cases[] = {
        {"if let Shape::Circle(r) = s { a } else if c { b } else { d }", "", ""},
        {"if let Some(_) = x { a() }", "", ""},
        {"if let Some((a, b)) = pair { }", "", ""},
        {"if let none = x { }", "", ""},
        {"if a { } else if let Some(1) = y { }", "", ""},
        {"while let Node::Link(next) = cur { cur = next }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, GeneratedNamesContinueAcrossLetLowering) {
    auto parsed = parse_source(
        "match a { (x, y) => 1 }\n"
        "if let Some((p, q)) = b { }\n"
        "while let (m, 0) = c { }\n"
        "match d { (u, v) => 2 }\n");
    const std::string tree = print_statements(*parsed->module);
    for (const char* name : {"__pat_0", "__pat_1", "__pat_2", "__pat_3"}) {
        EXPECT_NE(tree.find(std::string("subject=") + name), std::string::npos) << name << "\n" << tree;
    }
    EXPECT_EQ(tree.find("__pat_4"), std::string::npos) << tree;
    EXPECT_EQ(parsed->diagnostics(), "");
}

TEST(ParserControl, LetPatternErrors) {
    const Case cases[] = {
        // No '=' outside brackets: the pattern runs to the end of the input.
        {"if let Some(x) { }", "", ""},
        // A later '=' at depth 0 ends the pattern there instead.
        {"if let Some(x) { }\ny = 1", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, ForForms) {
    const Case cases[] = {
        {"for x in items { }", "", ""},
        {"for x in 0..n { }", "", ""},
        {"for (k, v) in pairs { }", "", ""},
        {"for () in xs { }", "", ""},
        {"for i = 0; i < 10; i++ { }", "", ""},
        {"for i: i32 = 0; i < n; i += 2 { }", "", ""},
        {"for i = 1; i < n; i **= 2 { }", "", ""},
        {"for i = n; i > 0; i-- { }", "", ""},
        {"for ; i < n; { }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, ForErrors) {
    const Case cases[] = {
        {"for i = 0; i < n; step(i) { }", "", ""},
        {"for (k, 1) in pairs { }", "", ""},
        {"for (k, v in pairs { }", "", ""},
        {"for (k, v) pairs { }", "", ""},
        {"for i: i32 0; i < n; i++ { }", "", ""},
        {"for i = 0 i < n; i++ { }", "", ""},
        {"for i = 0; i < n i++ { }", "", ""},
    };
    RUN_TABLE(cases);
}

TEST(ParserControl, ArmBodies) {
    const Case cases[] = {
        {"match x { 1 => return y, _ => { } }", "", ""},
        {"match x { 1 => break, 2 => continue }", "", ""},
        {"match x { 1 => { \"k\": 1 }, _ => x + 1 }", "", ""},
    };
    RUN_TABLE(cases);
}

}  // namespace
