// One macro mistake, one error: a program that uses every kind of macro, with one
// mistake planted at a time, publishes exactly the error of that mistake through the
// whole analysis of an open document; what a rejected definition or a failed call
// leaves behind is taken by every later stage in silence.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/macros/macro_expander.h"
#include "frontend/syntax/parser.h"
#include "support/published_diagnostics.h"

namespace kf = kest::frontend;

namespace {

std::string correct_program() {
    std::ifstream in(std::string(KEST_FIXTURES_DIR) + "/programs/macro_kinds.kest", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Mistake {
    const char* what;
    const char* written;  // a piece of the correct program
    const char* instead;  // what the mistake puts there
    const char* expected;
};

const Mistake kMistakes[] = {
    // Rejected definitions: the definition's error stands for every call of it
    // (square is also called inside cube and inside an argument of twice).
    {"a misspelt parameter kind", "macro square($x: expr)", "macro square($x: int)",
     "error 3:18 unknown macro parameter kind 'int': use expr, ident, type or tokens"},
    {"a rest parameter before the last, with a body over several lines", "macro log_all($msgs: expr...) {",
     "macro log_all($msgs: expr..., $tail: expr) {",
     "error 10:38 only the last macro parameter can take the remaining arguments ('...')"},
    {"a parameter without its '$'", "macro field_of($p: expr", "macro field_of(p: expr",
     "error 9:16 expected a macro parameter such as '$x: expr'"},
    {"a parameter without its kind, of a statement macro", "macro twice($s: tokens)", "macro twice($s)",
     "error 23:15 expected ':' and a kind (expr, ident, type, tokens) after '$s'"},
    {"'=' for '=>'", "macro square($x: expr) =>", "macro square($x: expr) =",
     "error 3:24 expected '=>' or '{' after the parameters of macro 'square'"},
    {"a definition written twice", "macro cube(", "macro square($x: expr) => $x * $x\nmacro cube(",
     "error 4:1 macro 'square' is defined twice"},
    // Failed calls: a placeholder stands where the call was.
    {"an expression macro given too many arguments", "square!(a + 1)", "square!(a, 1)",
     "error 43:13 macro 'square' takes 1 argument(s) but 2 were given"},
    {"a statement macro given too few arguments", "show_pair!(k, a)", "show_pair!(k)",
     "error 52:5 macro 'show_pair' takes 2 argument(s) but 1 were given"},
    {"an empty argument", "max3!(4, 9, 2)", "max3!(4, , 2)", "error 45:13 argument 2 of macro 'max3' is empty"},
    {"a name argument that is no name", "field_of!(p, x)", "field_of!(p, 1)",
     "error 50:30 argument 2 of macro 'field_of' must be a name ('$f: ident')"},
    {"a body that uses a parameter it does not declare", "max2!($b, $c)", "max2!($b, $d)",
     "error 6:65 macro 'max3' has no parameter '$d'"},
    {"a rest parameter used without '...'", "vec![$rest...]", "vec![$rest]",
     "error 7:70 '$rest' takes several arguments: write '$rest...'"},
    {"an unclosed call, on one line", "square!(a + 1)", "square!(a + 1",
     "error 43:13 unclosed call of macro 'square': expected ')'"},
    {"an unclosed call of a statement macro", "show_pair!(k, a)", "show_pair!(k, a",
     "error 52:5 unclosed call of macro 'show_pair': expected ')'"},
    // Met inside an expansion: told at the call in the definition.
    {"a recursion without a base case", "vec![$rest...]", "vec![sum_all!($rest...)]",
     "error 7:70 macro 'sum_all' takes 1 or more argument(s) but 0 were given"},
    {"a macro that calls itself for ever", "macro cube($x: expr) => square!($x)", "macro cube($x: expr) => cube!($x)",
     "error 44:13 macro 'cube' expands too deeply (does it call itself?)"},
    {"a call of a macro the file defines nowhere", "cube!(2)", "cubed!(2)", "error 44:13 unknown macro 'cubed'"},
};

std::string with_mistake(const std::string& program, const Mistake& m) {
    std::string text = program;
    const std::size_t at = text.find(m.written);
    EXPECT_NE(at, std::string::npos) << m.what;
    if (at != std::string::npos) text.replace(at, std::string(m.written).size(), m.instead);
    return text;
}

}  // namespace

TEST(MacroMistakes, EachPublishesItsOneError) {
    const std::string program = correct_program();
    ASSERT_FALSE(program.empty());
    std::vector<kest::testing::PublishedRow> rows;
    std::vector<std::string> texts;
    texts.reserve(std::size(kMistakes) + 1);
    texts.push_back(program);
    rows.push_back({texts.back().c_str(), {}});
    for (const Mistake& m : kMistakes) {
        texts.push_back(with_mistake(program, m));
        rows.push_back({texts.back().c_str(), {m.expected}});
    }
    kest::testing::expect_rows(rows);
}

// The analysis and the ownership check never run on a document with a syntax error;
// they are given what the expansion left all the same, and say nothing about it.
TEST(MacroMistakes, PlaceholdersPassTheLaterStagesInSilence) {
    const std::string text =
        "macro sq($x: expr) => $x * $x\n"
        "macro bad($x: int) => $x\n"
        "macro show($x: expr) {\n"
        "    println($x)\n"
        "}\n"
        "struct P {\n"
        "    v: Vec<i32>,\n"
        "}\n"
        "fn takes(s: string) -> string {\n"
        "    s\n"
        "}\n"
        "fn main() {\n"
        "    let a = sq!(1, 2)\n"
        "    let b: string = sq!()\n"
        "    let c = a + bad!(3) * 2\n"
        "    let d = takes(sq!(1, 2)).len()\n"
        "    if sq!() > 3 {\n"
        "        show!()\n"
        "    }\n"
        "    let p = P { v: vec![bad!(1), 2] }\n"
        "    for x in sq!() {\n"
        "        println(x)\n"
        "    }\n"
        "    bad!(1)\n"
        "    show!(1, 2)\n"
        "    println(\"{a} {b} {c} {d} {p.v.len()} {sq!()}\")\n"
        "    let e = sq!(1\n"
        "    println(e)\n"
        "}\n";
    kf::DiagnosticEngine expansion;
    kf::TokenList expanded = kf::expand_macros(kf::Lexer(text, true).tokenize(), &expansion);
    // bad's definition, and one error for each failed call of sq and show.
    EXPECT_EQ(expansion.diagnostics.size(), 10u);

    kf::DiagnosticEngine parse;
    kf::Parser parser(std::move(expanded), &parse);
    std::unique_ptr<kf::AstModule> module = parser.parse_module();
    ASSERT_TRUE(module);
    for (const auto& d : parse.diagnostics) ADD_FAILURE() << "parse: " << d.line << ":" << d.column << " " << d.message;

    kf::DiagnosticEngine analysis;
    kf::SemanticAnalyzer analyzer(&analysis);
    kest::frontend::analyze_module(analyzer, module.get());
    for (const auto& d : analysis.diagnostics)
        ADD_FAILURE() << "analysis: " << d.line << ":" << d.column << " " << d.message;
}
