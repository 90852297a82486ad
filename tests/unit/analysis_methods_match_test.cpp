// Match expressions through the server: the names arms bind and their Types,
// arms of different types, arms that leave from inside a larger expression,
// and the fields a match writes into the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// Runs small programs through the analyser and checks what comes out, in two ways. The tables feed
// one parameterised test, which hands each row's source to published_diagnostics and compares the
// whole returned list. The annotation test instead keeps the analysed module, picks statements of
// main by index and reads the fields set on their match nodes. The last test generates its own
// source and grows it until the parser objects. No state passes between tests, so a row can be
// added or moved on its own.
struct MatchCase {
    const char* name;
    const char* source;
    // The full list in the order it is published, which is not source order: returned_match
    // expects 7:2 before 6:40. An empty list means the program must publish nothing.
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it a
// failing row would be shown as raw bytes instead of its name.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchDiagnostics : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchDiagnostics, PublishesExactly) {
    // The source is streamed into the failure text so that the line and column in a message can be
    // looked up at once.
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

const MatchCase kArmTypes[] = {
    // Widths do not part arm types; the first arm's width is kept.
    {"value_and_statement",
     "fn main() {\n"
     "    let k = 1\n"
     "    let a: i64 = 5\n"
     "    let n = match k { 1 => a, _ => 20 }\n"
     "    let _m: bool = n\n"
     "    let _x = match k { 1 => 10, _ => \"x\" }\n"
     "    match k { 1 => 10, _ => \"x\" }\n"
     "}\n",
     {"error 5:9 type mismatch in variable initialization: expected bool, got i64",
      "error 6:33 match arms have different types"}},
    // An arm body without a value coming first makes the value arms mismatch.
    {"void_arm_first",
     "fn main() {\n"
     "    let k = 1\n"
     "    let _v = match k {\n"
     "        1 => { println(\"one\") }\n"
     "        _ => 2,\n"
     "    }\n"
     "}\n",
     {"error 5:9 match arms have different types"}},
    {"when_conditions",
     "fn main() {\n"
     "    let x = 3\n"
     "    let s = when { x > 2 -> \"big\", else -> 1 }\n"
     "    let t: string = when { x > 2 -> \"big\", else -> \"small\" }\n"
     "    println(\"{s} {t}\")\n"
     "}\n",
     {"error 3:36 match arms have different types"}},
};

// The prefix must be unique among the instantiations of this fixture. Test names end in the row's
// index, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(ArmTypes, MatchDiagnostics, ::testing::ValuesIn(kArmTypes));

const MatchCase kLeavingArms[] = {
    {"let_match_may_leave",
     "fn f(o: Option<i32>) -> i32 {\n"
     "    let v = match o { Some(x) => x, None => return 0 }\n"
     "    return v\n"
     "}\n"
     "fn main() { println(f(Some(1))) }\n",
     {}},
    {"match_inside_a_call",
     "fn g(n: i32) -> i32 { return n }\n"
     "fn f(o: Option<i32>) -> i32 {\n"
     "    return g(match o { Some(x) => x, None => return 0 })\n"
     "}\n"
     "fn main() { println(f(Some(1))) }\n",
     {"error 3:14 a match arm cannot use return when the match is part of a larger expression"}},
    {"returned_match",
     "fn f(o: Option<i32>) -> i32 {\n"
     "    return match o { Some(x) => x, None => return 0 }\n"
     "}\n"
     "fn g(o: Option<i32>) -> i32 {\n"
     "    for i in 0..3 {\n"
     "        return match o { Some(x) => x, None => { if i > 1 { return 1 }\n break } }\n"
     "    }\n"
     "    return 0\n"
     "}\n"
     "fn main() { println(f(Some(1)) + g(None)) }\n",
     {"error 6:16 a match arm cannot use break or continue when the match is part of a larger expression",
      "error 7:2 break outside loop", "error 6:40 match arms have different types"}},
    // An arm that may break has no value of its own, so it mismatches nothing.
    {"breaking_arm_in_a_loop",
     "fn main() {\n"
     "    let o = Some(3)\n"
     "    let c = true\n"
     "    loop {\n"
     "        let v = match o { Some(x) => { x }, None => { if c { break } } }\n"
     "        println(\"{v}\")\n"
     "        break\n"
     "    }\n"
     "}\n",
     {}},
    // A statement match may leave as it likes.
    {"statement_match_leaves",
     "fn main() {\n"
     "    let o = Some(3)\n"
     "    while true {\n"
     "        match o { Some(_) => break, None => continue }\n"
     "    }\n"
     "}\n",
     {}},
};

INSTANTIATE_TEST_SUITE_P(LeavingArms, MatchDiagnostics, ::testing::ValuesIn(kLeavingArms));

const MatchCase kBindings[] = {
    {"option_and_result_payloads",
     "fn main() {\n"
     "    let o: Option<i64> = Some(1)\n"
     "    match o { Some(x) => { let _s: string = x }, None => {} }\n"
     "    let r: Result<HashMap<string, i32>, string> = Err(\"no\")\n"
     "    match r {\n"
     "        Ok(m) => { let _t: string = m.len() }\n"
     "        Err(e) => { let _u: i32 = e }\n"
     "    }\n"
     "    let q = &o\n"
     "    match q { Some(y) => { let _w: string = y }, None => {} }\n"
     "    match nothing { Some(z) => { let _v: string = z }, None => {} }\n"
     "}\n",
     {"error 3:32 type mismatch in variable initialization: expected string, got i64",
      "error 6:24 type mismatch in variable initialization: expected string, got i32",
      "error 7:25 type mismatch in variable initialization: expected i32, got string",
      "error 10:32 type mismatch in variable initialization: expected string, got i64",
      "error 11:11 use of undeclared identifier 'nothing'"}},
    {"enum_payloads",
     "enum Shape { Circle(f32), Rect { w: f32, h: f32 } }\n"
     "enum Maybe<T> { Just(T), Nothing }\n"
     "fn main() {\n"
     "    let s = Shape::Circle(1.0)\n"
     "    match s {\n"
     "        Shape::Circle(r) => { let _a: string = r }\n"
     "        Shape::Rect { w: a, h: b } => { let _b: bool = a + b }\n"
     "    }\n"
     "    match s { Shape::Circle(_) => println(\"{r}\"), _ => {} }\n"
     "    let m: Maybe<string> = Maybe::Just(\"x\")\n"
     "    match m { Maybe::Just(t) => { let _c: i32 = t }, Maybe::Nothing => {} }\n"
     "    match m { Other::Thing(q) => println(\"{q}\"), _ => {} }\n"
     "}\n",
     {"error 6:35 type mismatch in variable initialization: expected string, got f32",
      "error 7:45 type mismatch in variable initialization: expected bool, got f32",
      "error 9:45 use of undeclared identifier 'r'; did you mean 's'?",
      "error 11:39 type mismatch in variable initialization: expected i32, got string",
      "error 12:44 use of undeclared identifier 'q'; did you mean 's'?"}},
    // A bare name binds the subject, with its Type; a guard sees the bindings.
    {"names_and_guards",
     "fn main() {\n"
     "    let k = 5\n"
     "    match k {\n"
     "        n if n > 3 => { let _t: string = n }\n"
     "        _ => {}\n"
     "    }\n"
     "}\n",
     {"error 4:29 type mismatch in variable initialization: expected string, got i32"}},
};

INSTANTIATE_TEST_SUITE_P(Bindings, MatchDiagnostics, ::testing::ValuesIn(kBindings));

// The index counts all statements of main from zero, not just matches, and both a let and an
// expression statement will do. The result is null when main is absent, has too few statements, or
// has something else at that index. The pointer refers into the module and must not outlive it.
const frontend::AstMatchExpr* match_of_let(const frontend::AstModule& module, std::size_t index) {
    using namespace frontend;
    for (const auto& decl : module.decls) {
        const auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get());
        // The bounds check has to come before the element access below.
        if (fn == nullptr || fn->name != "main" || !fn->body || index >= fn->body->stmts.size()) continue;
        const AstStmt* stmt = fn->body->stmts[index].get();
        const AstExpr* expr = nullptr;
        if (const auto* es = dynamic_cast<const AstExprStmt*>(stmt)) expr = es->expr.get();
        if (const auto* let = dynamic_cast<const AstVarDeclStmt*>(stmt)) expr = let->init.get();
        // If neither cast above succeeded, expr is still null, and dynamic_cast of a null pointer
        // gives null.
        return dynamic_cast<const AstMatchExpr*>(expr);
    }
    return nullptr;
}

TEST(MatchAnnotations, ValueTypesAndSubjects) {
    using namespace frontend;
    const auto run = analyze_source(
        "struct File { n: i32 }\n"
        "impl Drop for File { fn drop(&mut self) { } }\n"
        "fn main() {\n"
        "    let k = 1\n"
        "    let a = match k { 1 => 10, _ => 20 }\n"
        "    let b = match k { 1 => { \"one\" }, _ => { \"many\" } }\n"
        "    let f = File { n: 1 }\n"
        "    match f { File { n: 0 } => {}, _ => {} }\n"
        "    let r = &f\n"
        "    match r { x => println(\"{x.n}\") }\n"
        "    println(\"{a} {b}\")\n"
        "}\n");
    // The annotations are read from a program without complaints, so an error in the source stops
    // the test here.
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    // Index 0 is k, 1 is a, 2 is b, 3 is f, 4 the match on f, 5 is r and 6 the match on r. Adding
    // a statement to the source shifts these.
    const AstMatchExpr* numeric = match_of_let(*run->module, 1);
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->numeric_type, "i32");
    EXPECT_FALSE(numeric->subject_holds_drop);
    const AstMatchExpr* text = match_of_let(*run->module, 2);
    ASSERT_NE(text, nullptr);
    // Despite the field's name it holds the match's result type even when that is no number.
    EXPECT_EQ(text->numeric_type, "string");
    const AstMatchExpr* owned = match_of_let(*run->module, 4);
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(owned->is_statement);
    // File has a Drop impl, whereas the i32 subject above has none.
    EXPECT_TRUE(owned->subject_holds_drop);
    EXPECT_TRUE(owned->subject_by_value);
    const AstMatchExpr* borrowed = match_of_let(*run->module, 6);
    ASSERT_NE(borrowed, nullptr);
    // The Drop is seen through the reference too; subject_by_value is what tells the borrowed
    // subject from the owned one.
    EXPECT_TRUE(borrowed->subject_holds_drop);
    EXPECT_FALSE(borrowed->subject_by_value);
}

// Each level opens three braces, for the match, the arm and the if, and each closing line ends the
// same three around an empty fallback arm. With depth 2 the println sits inside two matches and
// two ifs.
std::string nested_matches(int depth) {
    std::string source = "fn main() {\nlet k = 1\nlet c = true\n";
    for (int i = 0; i < depth; ++i) source += "match k { 1 => { if c {\n";
    source += "println(\"deep\")\n";
    for (int i = 0; i < depth; ++i) source += "} } _ => {} }\n";
    return source + "}\n";
}

// Each enclosing match asks again what its arms may do; the answers are kept.
// The deepest nest of matches the parser accepts (each arm an if holding the
// next match) is analysed cleanly.
TEST(MatchDeep, NestedMatchesInArms) {
    // The loop probes one level further than depth, so it ends on the last depth that parsed: if
    // 12 is refused and 11 was not, depth is 11. It relies on the parser having a nesting limit.
    int depth = 1;
    while (analyze_source(nested_matches(depth + 1))->parse_engine.diagnostics.empty()) ++depth;
    // Without this, a parser refusing the second level would leave depth at 1 and the check below
    // would prove next to nothing.
    ASSERT_GT(depth, 10);
    EXPECT_EQ(analyze_source(nested_matches(depth))->published(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kest::testing
