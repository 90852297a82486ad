// Constant folding rewrites the tree; it reports nothing, so the tests read the
// rewritten tree back, and check that later readers (formatting) still take it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fmt/formatter.h"
#include "support/tree_printer.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::analyze_program;

// The initialiser of `let v = <expr>` after analysis: the literal's text (with
// " string" for a string literal), or "unfolded" when it is no literal.
std::string folded(const std::string& expr) {
    // The lookups below rely on the shape of this text: declaration 0 is `main` and statement 0 of
    // its body is the `let`. The println gives `v` a use.
    auto p = analyze_program("fn main() {\n  let v = " + expr + "\n  println(v)\n}\n");
    // Must come before the tree is read: after a syntax error the program is left unanalysed. The
    // separate text keeps a row that fails to parse from passing as "unfolded".
    if (p->parse_engine.has_errors()) return "syntax error";
    auto* fn = dynamic_cast<const AstFuncDecl*>(p->module->decls.at(0).get());
    auto* let = dynamic_cast<const AstVarDeclStmt*>(fn->body->stmts.at(0).get());
    // Folding replaces the initialiser node itself, so the node's kind tells whether it happened.
    // The check also makes the static_cast below valid.
    if (!let || !let->init || let->init->kind != AstNodeKind::LiteralExpr) return "unfolded";
    auto* lit = static_cast<const AstLiteralExpr*>(let->init.get());
    // The suffix keeps a string apart from a number or character with the same text: `"ab" + "cd"`
    // reads "abcd string", while `'a'` reads just "a".
    return lit->text + (lit->is_string ? " string" : "");
}

// Integer results wrap at 64 bits, also inside `**`: 3 ** 9223372036854775807 gives
// -6148914691236517205, which times 3 is 1 modulo 2^64. Division truncates toward zero, so -7 / 2
// is -3 and -7 % 2 is -1. A lone literal is respelled too, 0x1F as 31 and 1e3 as 1000.0, unless
// its value does not fit, as with 99999999999999999999.
TEST(AnalysisFolding, Table) {
    const struct {
        const char* expr;
        // Compared as exact text in the form folded() returns, so `1.5 * 2` has to read 3.0 and
        // not 3.
        const char* result;
    } rows[] = {
        {"1 + 2 * 3", "7"},
        {"(2 + 3) * 4", "20"},
        {"10 / 4", "2"},
        {"-7 / 2", "-3"},
        {"-7 % 2", "-1"},
        {"10 / 0", "unfolded"},
        {"10 % 0", "unfolded"},
        {"1.0 / 0.0", "unfolded"},
        {"1.5 * 2", "3.0"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"2.5e20 * 10.0", "2.5e+21"},
        {"0x1F", "31"},
        {"0b101", "5"},
        {"0o17", "15"},
        {"1e3", "1000.0"},
        {"0.1", "0.10000000000000001"},
        {"99999999999999999999", "99999999999999999999"},
        {"9223372036854775807 + 1", "-9223372036854775808"},
        {"2 ** 10", "1024"},
        {"2 ** 0", "1"},
        {"2 ** -3", "1"},
        {"2 ** 64", "0"},
        {"3 ** 9223372036854775807", "-6148914691236517205"},
        {"2.0 ** 2", "unfolded"},
        {"1 < 2", "true"},
        {"2.5 >= 2", "true"},
        {"true && false", "false"},
        {"false || true", "true"},
        {"!true", "false"},
        {"true == false", "false"},
        {"\"ab\" + \"cd\"", "abcd string"},
        {"\"a\" == \"a\"", "unfolded"},
        {"1 == true", "unfolded"},
        {"7 & 3", "unfolded"},
        {"1 << 2", "unfolded"},
        {"-(-9223372036854775807 - 1)", "-9223372036854775808"},
        // No 64-bit or finite result: left as written.
        {"(-9223372036854775807 - 1) / -1", "unfolded"},
        {"(-9223372036854775807 - 1) % -1", "unfolded"},
        {"1e308 * 10.0", "unfolded"},
        {"1e400", "1e400"},
        {"'a'", "a"},
    };
    for (const auto& r : rows) EXPECT_EQ(folded(r.expr), r.result) << r.expr;
}

TEST(AnalysisFolding, WhereFoldingReaches) {
    auto p = analyze_program(
        "fn f(x: i32) -> i32 { return x + 2 * 3 }\n"
        "fn g(x: i32) -> i32 { return f(1 + 2) }\n"
        "fn main() {\n"
        "  if 1 < 2 { println(1 + 1) } else { println(2 + 2) }\n"
        "  let mut y = 0\n"
        "  y = 3 + 4\n"
        "  loop { println(5 + 5)\n break }\n"
        "  println(f(y) + g(1))\n"
        "}\n"
        "struct P { }\nimpl P { fn h(self) -> i32 { return 6 * 7 } }\n");
    ASSERT_FALSE(p->parse_engine.has_errors());
    std::string all;
    // The declarations are joined into one string, and the line:column in each fragment ties it to
    // its place in the source.
    for (const auto& d : p->module->decls) all += testing::print_tree(d.get()) + "\n";
    // A folded literal takes the position of the operator it replaces: in `return 6 * 7` the `*`
    // stands at 12:39, and so does the literal 42.
    const char* expected[] = {
        "(ReturnStmt 1:23 (BinaryExpr 1:32 + (IdentifierExpr 1:30 x) (LiteralExpr 1:36 \"6\")))",
        // Calls are not entered.
        "(CallExpr 2:30 f (BinaryExpr 2:34 + (LiteralExpr 2:32 \"1\") (LiteralExpr 2:36 \"2\")))",
        "cond=(LiteralExpr 4:8 \"true\")",
        // Assignments and loop bodies are not folded.
        "(AssignStmt 6:3 y (BinaryExpr 6:9 + (LiteralExpr 6:7 \"3\") (LiteralExpr 6:11 \"4\")))",
        "(BinaryExpr 7:20 + (LiteralExpr 7:18 \"5\") (LiteralExpr 7:22 \"5\"))",
        "(ReturnStmt 12:30 (LiteralExpr 12:39 \"42\"))",
    };
    for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\n" << all;
}

// The formatter prints the folded tree as source text.
TEST(AnalysisFolding, FoldedTreeStillFormats) {
    const std::string source =
        "fn main() {\n  let v = 2 * 3 + 1\n  let s = \"a\" + \"b\"\n  let f = 0.5 + 1\n  println(v)\n  println(s)\n"
        "  println(f)\n}\n";
    auto p = analyze_program(source);
    ASSERT_FALSE(p->parse_engine.has_errors());
    fmt::Formatter formatter{fmt::FormatOptions{}};
    const std::string text = formatter.format(p->module.get(), source);
    // The source gives these variables no type, yet the formatted text is expected to show one
    // beside the folded value.
    EXPECT_NE(text.find("let v: i32 = 7"), std::string::npos) << text;
    // The folded literal holds its text without quotes, so the formatter has to put them back.
    EXPECT_NE(text.find("let s: string = \"ab\""), std::string::npos) << text;
    EXPECT_NE(text.find("let f: f32 = 1.5"), std::string::npos) << text;
}

// How literal texts are read, on texts as the parser may hold them.
TEST(AnalysisFolding, LiteralReading) {
    DiagnosticEngine engine;
    SemanticAnalyzer a(&engine);
    const struct {
        const char* text;
        int kind;
        // Unused in NotConstant rows. Float values are written without a fraction and `true` as 1,
        // to match the conversion in the loop below.
        const char* value;
    } rows[] = {
        {"0x1F", ConstValue::Int, "31"},   {"0b101", ConstValue::Int, "5"},
        {"0o17", ConstValue::Int, "15"},   {"0xE5", ConstValue::Float, "229"},
        {"12abc", ConstValue::Int, "12"},  {"99999999999999999999", ConstValue::NotConstant, ""},
        {"-9223372036854775808", ConstValue::Int, "-9223372036854775808"},
        {"0b", ConstValue::Int, "0"},      {"x", ConstValue::NotConstant, ""},
        {"1.5e3", ConstValue::Float, "1500"}, {"1e999", ConstValue::NotConstant, ""},
        {"true", ConstValue::Bool, "1"},
    };
    for (const auto& r : rows) {
        AstLiteralExpr lit(r.text, false, false, 1, 1);
        ConstValue v;
        const bool constant = a.eval_const_expr(&lit, v);
        EXPECT_EQ(constant, r.kind != ConstValue::NotConstant) << r.text;
        // `v` is read only after a successful evaluation.
        if (!constant) continue;
        EXPECT_EQ(v.kind, r.kind) << r.text;
        const std::string got = v.kind == ConstValue::Int     ? std::to_string(v.int_value)
                                : v.kind == ConstValue::Float ? std::to_string(static_cast<long long>(v.float_value))
                                                              : std::to_string(v.bool_value);
        EXPECT_EQ(got, r.value) << r.text;
    }
}

// A long left-leaning chain is folded without recursion per operator.
TEST(AnalysisFolding, LongChains) {
    DiagnosticEngine engine;
    SemanticAnalyzer a(&engine);
    for (bool foldable : {true, false}) {
        AstExprPtr chain = std::make_unique<AstLiteralExpr>("1", false, false, 1, 1);
        // An identifier as the innermost operand leaves every sum above it without a constant left
        // side, so nothing in the chain can fold.
        if (!foldable) chain = std::make_unique<AstIdentifierExpr>("x", 1, 1);
        for (int i = 0; i < 10000; ++i) {
            auto bin = std::make_unique<AstBinaryExpr>("+", 1, 1);
            // Each pass puts the chain so far on the left of a new `+`, so the tree grows one
            // level deeper per pass: ((1 + 1) + 1) and so on.
            bin->lhs = std::move(chain);
            bin->rhs = std::make_unique<AstLiteralExpr>("1", false, false, 1, 1);
            chain = std::move(bin);
        }
        a.fold_const_expr(chain);
        if (foldable) {
            ASSERT_EQ(chain->kind, AstNodeKind::LiteralExpr);
            // The starting 1 plus 10,000 added ones.
            EXPECT_EQ(static_cast<AstLiteralExpr*>(chain.get())->text, "10001");
        } else {
            EXPECT_EQ(chain->kind, AstNodeKind::BinaryExpr);
            // Take the chain apart from the top, so its destruction does not recurse 10,000 deep.
            while (chain && chain->kind == AstNodeKind::BinaryExpr) {
                // The left side is moved out before `chain` is reassigned. The assignment then
                // destroys a node whose left side is already empty, so only that node and its
                // right-hand literal go.
                AstExprPtr next = std::move(static_cast<AstBinaryExpr*>(chain.get())->lhs);
                chain = std::move(next);
            }
        }
    }
}

}  // namespace
}  // namespace kest::frontend
