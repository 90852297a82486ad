// The statement-shape queries and the tail-return rewrite, on parsed trees.
#include <gtest/gtest.h>

#include <string>

#include "support/tree_printer.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::analyze_program;

// The first function's body after analysis (tail returns are made by then).
std::string body_after_analysis(const std::string& source) {
    // The tree is reached through p, so the text is printed while p is still in scope and only the
    // string leaves this function.
    auto p = analyze_program(source);
    // A source that does not parse yields this text, which makes the comparison fail with a
    // readable reason before the tree is touched.
    if (p->parse_engine.has_errors()) return "syntax error";
    // The function under test has to be the first declaration, so main follows it in the sources.
    auto* fn = dynamic_cast<const AstFuncDecl*>(p->module->decls.at(0).get());
    return testing::print_tree(fn->body.get());
}

TEST(AnalysisControlFlow, TailReturns) {
    // The made return takes the position of its expression: in the first row both stand at 1:17.
    // It is marked implicit, which tells it from a written one. An if is rewritten only when an
    // else gives the other path a value too.
    const struct {
        const char* source;
        const char* body;
    } rows[] = {
        {"fn f() -> i32 { 1 }\nfn main() { }\n", "(BlockStmt 1:15 end=1 (ReturnStmt 1:17 implicit (LiteralExpr 1:17 \"1\")))"},
        // A trailing if statement with an else, through an else-if chain.
        {"fn f(c: bool, d: bool) -> i32 { if c { 1 } else if d { 2 } else { 3 } }\nfn main() { }\n",
         "(BlockStmt 1:31 end=1 (IfStmt 1:33 cond=(IdentifierExpr 1:36 c) then=(BlockStmt 1:38 end=1 (ReturnStmt 1:40 "
         "implicit (LiteralExpr 1:40 \"1\"))) else=(IfStmt 1:49 cond=(IdentifierExpr 1:52 d) then=(BlockStmt 1:54 "
         "end=1 (ReturnStmt 1:56 implicit (LiteralExpr 1:56 \"2\"))) else=(BlockStmt 1:65 end=1 (ReturnStmt 1:67 "
         "implicit (LiteralExpr 1:67 \"3\"))))))"},
        // No else: nothing changes.
        {"fn f(c: bool) -> i32 { if c { 1 } }\nfn main() { }\n",
         "(BlockStmt 1:22 end=1 (IfStmt 1:24 cond=(IdentifierExpr 1:27 c) then=(BlockStmt 1:29 end=1 (ExprStmt 1:31 "
         "(LiteralExpr 1:31 \"1\")))))"},
        // A trailing exit stays a call.
        {"fn f() -> i32 { exit(1) }\nfn main() { }\n",
         "(BlockStmt 1:15 end=1 (ExprStmt 1:17 (CallExpr 1:17 exit (LiteralExpr 1:22 \"1\"))))"},
        // A nested block is followed into.
        {"fn f() -> i32 { { 5 } }\nfn main() { }\n",
         "(BlockStmt 1:15 end=1 (BlockStmt 1:17 end=1 (ReturnStmt 1:19 implicit (LiteralExpr 1:19 \"5\"))))"},
    };
    for (const auto& r : rows) EXPECT_EQ(body_after_analysis(r.source), r.body) << r.source;
}

// A general `if let` arrives as a two-arm match; both arms' tails become returns.
TEST(AnalysisControlFlow, LoweredIfLetArms) {
    // The enum is declaration 0, which puts f at index 1 and g at index 2 below. They differ only
    // in the else.
    auto p = analyze_program(
        "enum Shape { Circle(i32), Dot }\n"
        "fn f(s: Shape) -> i32 { if let Shape::Circle(r) = s { r } else { 0 } }\n"
        "fn g(s: Shape) -> i32 { if let Shape::Circle(r) = s { r } }\n"
        "fn main() { }\n");
    ASSERT_FALSE(p->parse_engine.has_errors());
    // Counts occurrences in the printed tree, where each made return prints the word once.
    auto count = [](const std::string& text, const std::string& word) {
        size_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    const std::string f = testing::print_tree(dynamic_cast<const AstFuncDecl*>(p->module->decls.at(1).get())->body.get());
    const std::string g = testing::print_tree(dynamic_cast<const AstFuncDecl*>(p->module->decls.at(2).get())->body.get());
    // One return is made in each arm of f. In g the path without a match has no value, so r stays
    // a plain expression.
    EXPECT_EQ(count(f, "implicit"), 2u) << f;
    EXPECT_EQ(count(g, "implicit"), 0u) << g;
    // The whole list is compared, so f must publish nothing although it contains no written
    // return.
    EXPECT_EQ(p->diagnostics(), (std::vector<std::string>{"error 3:4 function 'g' does not return a value on all code paths"}));
}

// A statement diverges when control cannot run past its end.
TEST(AnalysisControlFlow, Diverges) {
    // An if needs both branches to diverge. A loop or while true diverges unless a break can leave
    // it, even a conditional one, while while c may run zero times and so never counts, whatever
    // its body does.
    const struct {
        const char* source;
        bool diverges;
    } rows[] = {
        {"fn f(c: bool) { if c { return } }", false},
        {"fn f() { loop { } }", true},
        {"fn f(c: bool) { loop { if c { break } } }", false},
        {"fn f() { while true { return } }", true},
        {"fn f(c: bool) { while true { if c { break } } }", false},
        {"fn f(c: bool) { while c { return } }", false},
        {"fn f() { panic(\"x\") }", true},
        {"fn f() { exit(1) }", true},
        {"fn f(a: bool, b: bool) { if a { return } else if b { return } else { panic(\"x\") } }", true},
        {"fn f() { { return } }", true},
        {"fn f() { }", false},
    };
    for (const auto& r : rows) {
        auto p = analyze_program(std::string(r.source) + "\nfn main() { }\n");
        auto* fn = dynamic_cast<const AstFuncDecl*>(p->module->decls.at(0).get());
        EXPECT_EQ(p->analyzer->stmt_diverges(fn->body.get()), r.diverges) << r.source;
    }
    // A panic declared by the program is an ordinary function that returns, so the name alone does
    // not decide. The declaration comes first here, which moves f to index 1.
    auto own = analyze_program("fn panic(m: string) { }\nfn f() { panic(\"x\") }\nfn main() { }\n");
    auto* fn = dynamic_cast<const AstFuncDecl*>(own->module->decls.at(1).get());
    EXPECT_FALSE(own->analyzer->stmt_diverges(fn->body.get()));
    EXPECT_FALSE(own->analyzer->stmt_diverges(nullptr));
}

// The two queries are independent: the first looks only at the tail, the second searches the whole
// body. With if c { return } 3 both are true.
TEST(AnalysisControlFlow, EndsWithValueAndBareReturn) {
    // A return inside a closure leaves the closure, not f, so the search does not enter it; it
    // does enter loops, branches and match arms.
    const struct {
        const char* source;
        bool value;
        bool bare;
    } rows[] = {
        {"fn f() { 1 }", true, false},
        {"fn f() { }", false, false},
        {"fn f(c: bool) { if c { 1 } else { 2 } }", true, false},
        {"fn f(c: bool) { if c { 1 } }", false, false},
        {"fn f() { let x = 1 }", false, false},
        {"fn f(c: bool) { while c { return } }", false, true},
        {"fn f(c: bool) { if c { return } 3 }", true, true},
        {"fn f() { let g = || { return }\n 1 }", true, false},
        {"fn f(n: i32) { match n { 1 => { return } _ => { } } }", false, true},
    };
    for (const auto& r : rows) {
        auto p = testing::analyze_program(std::string(r.source) + "\nfn main() { }\n");
        // A row that fails to parse stops the test here, since its tree would say nothing about
        // the queries.
        ASSERT_FALSE(p->parse_engine.has_errors()) << r.source;
        auto* fn = dynamic_cast<const AstFuncDecl*>(p->module->decls.at(0).get());
        EXPECT_EQ(ends_with_value(fn->body.get()), r.value) << r.source;
        EXPECT_EQ(has_bare_return(fn->body.get()), r.bare) << r.source;
    }
    EXPECT_FALSE(has_bare_return(nullptr));
}

TEST(AnalysisControlFlow, AdoptAnnotatedGenericType) {
    // One literal goes through every call, so each step starts from the name the previous one
    // left.
    AstStructLiteralExpr lit("Pair", 1, 1);
    // Pair appears only as an argument of Box, and the annotation's outer name has to match.
    adopt_annotated_generic_type(&lit, "Box<Pair>");
    EXPECT_EQ(lit.type_name, "Pair");
    // Pairs begins with Pair, but the next character is not '<', so a bare prefix test would adopt
    // it wrongly.
    adopt_annotated_generic_type(&lit, "Pairs<i32>");
    EXPECT_EQ(lit.type_name, "Pair");
    adopt_annotated_generic_type(&lit, "Pair<i32>");
    EXPECT_EQ(lit.type_name, "Pair<i32>");
    // The name already carries arguments, so a later annotation does not replace them.
    adopt_annotated_generic_type(&lit, "Pair<bool>");
    EXPECT_EQ(lit.type_name, "Pair<i32>");
}

}  // namespace
}  // namespace kest::frontend
