// Aggregate literals and scope access through the server, and the annotations
// that calls and literals leave in the tree for the later passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/pipeline.h"
#include "analysis_stmtexpr_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// One row of the table: a name for the test, a whole program, and the diagnostics it has to
// publish, written as "severity line:column message". An empty list means that nothing is
// published.
struct AggregateCase {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AggregateCase; without it a parameter is printed as raw bytes.
void PrintTo(const AggregateCase& c, std::ostream* os) { *os << c.name; }

class AggregateDiagnostics : public ::testing::TestWithParam<AggregateCase> {};

// The whole list is compared, so an extra message, a missing one or a changed order fails the row.
// The source goes into the failure text because the positions refer to it.
TEST_P(AggregateDiagnostics, PublishesExactly) {
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

const AggregateCase kAggregates[] = {
    // Each element that does not fit the first gets its own error naming the first's type.
    {"arrays_of_mixed_elements",
     "fn main() {\n"
     "    let a = [1, 2.5]\n"
     "    let b = [1, \"a\", true]\n"
     "    let c = [Some(1), None]\n"
     "    let d = [Some(1), Some(\"x\")]\n"
     "    let _ = a\n"
     "    let _ = b\n"
     "    let _ = c\n"
     "    let _ = d\n"
     "}\n",
     {"error 2:13 array elements have inconsistent types: i32 vs f32",
      "error 3:13 array elements have inconsistent types: i32 vs string",
      "error 3:13 array elements have inconsistent types: i32 vs bool",
      "error 5:13 array elements have inconsistent types: Option<i32> vs Option<string>"}},
    {"empty_and_repeated",
     "fn main() {\n"
     "    let v: Vec<i32> = vec![]\n"
     "    let w = vec![0; 8]\n"
     "    let a = [0; 8]\n"
     "    let n = 3\n"
     "    let b = [0; n]\n"
     "    let huge = [0; 99999999999]\n"
     "    let _ = v\n"
     "    let _ = w\n"
     "    let _ = a\n"
     "    let _ = b\n"
     "    let _ = huge\n"
     "}\n",
     {}},
    // Missing fields are not reported; unknown, mistyped and surplus ones are. The
    // values of an unknown struct are not typed. (A literal of an undeclared
    // struct without type arguments gets a declaration from the source rewriting.)
    {"struct_literal_fields",
     "struct Point { x: f32, y: f32 }\n"
     "fn main() {\n"
     "    let p = Point { x: 1.0 }\n"
     "    let q = Point { x: 1.0, z: 2.0 }\n"
     "    let r = Point { x: 1, y: 2.0 }\n"
     "    let s = Qq<i32> { x: nowhere_to_be_found }\n"
     "    let t = Point { 1.0, 2.0, 3.0 }\n"
     "    let u = Point { 1, 2.0 }\n"
     "    let _ = p\n"
     "    let _ = q\n"
     "    let _ = r\n"
     "    let _ = s\n"
     "    let _ = t\n"
     "    let _ = u\n"
     "}\n",
     {"error 4:29 unknown struct field", "error 5:21 type mismatch in struct field initialization",
      "error 6:13 unknown struct type 'Qq<i32>'", "error 7:13 too many initializers for struct",
      "error 8:21 type mismatch in struct field initialization"}},
    // `P { b, a }` with locals named like the fields binds them by name.
    {"shorthand_fields",
     "struct P { a: i32, b: string }\n"
     "fn main() {\n"
     "    let b = \"s\"\n"
     "    let a = 1\n"
     "    let p = P { b, a }\n"
     "    let _ = p\n"
     "}\n",
     {}},
    {"struct_base",
     "struct P { a: i32, b: i32 }\n"
     "struct Q { a: i32 }\n"
     "fn main() {\n"
     "    let p = P { a: 1, b: 2 }\n"
     "    let q = Q { a: 1 }\n"
     "    let r = P { a: 3, ..p }\n"
     "    let s = P { a: 3, ..q }\n"
     "    let _ = r\n"
     "    let _ = s\n"
     "}\n",
     {"error 7:25 '..' takes the remaining fields from a 'P', not a 'Q'"}},
    // Written type arguments give the fields their Types; without them the values
    // decide, and a base gives its own.
    {"generic_struct_literals",
     "struct Pair<A, B> { a: A, b: B }\n"
     "fn main() {\n"
     "    let p = Pair<i32, string> { a: \"no\", b: \"x\" }\n"
     "    let q = Pair { a: 1, b: \"x\" }\n"
     "    let r = Pair { a: 2, ..q }\n"
     "    let s: string = r.a\n"
     "    let t: string = q.b\n"
     "    let w: Pair<i32, string> = Pair { a: 1, b: 2 }\n"
     "    let _ = p\n"
     "    let _ = w\n"
     "    println(s + t)\n"
     "}\n",
     {"error 3:33 type mismatch in struct field initialization",
      "error 6:9 type mismatch in variable initialization: expected string, got i32",
      "error 8:45 type mismatch in struct field initialization"}},
    {"scope_access",
     "enum Color { Red, Green }\n"
     "fn main() {\n"
     "    let a = i32::MAX\n"
     "    let b = f64::NAN\n"
     "    let c = i32::EPSILON\n"
     "    let d = Color::Blue\n"
     "    let e: Color = Color::Green\n"
     "    let _ = a\n"
     "    let _ = b\n"
     "    let _ = c\n"
     "    let _ = d\n"
     "    let _ = e\n"
     "}\n",
     {"error 5:13 unknown scope", "error 6:13 unknown enum variant 'Blue' for enum 'Color'"}},
    // Inside an impl, Self names the implementing type in paths too.
    {"self_paths_in_impls",
     "enum Color { Red, Green }\n"
     "impl Color {\n"
     "    fn fallback() -> Color { return Self::Red }\n"
     "}\n"
     "struct Config { n: i32 }\n"
     "impl Config {\n"
     "    const LIMIT: i32 = 10\n"
     "    fn limit() -> i32 { return Self::LIMIT }\n"
     "    fn twice() -> i32 { return Self::limit() * 2 }\n"
     "    fn make() -> Config { return Self { n: Self::LIMIT } }\n"
     "}\n"
     "struct Pair(i32, i32)\n"
     "impl Pair {\n"
     "    fn make() -> Pair { return Self(1, 2) }\n"
     "}\n"
     "fn main() {\n"
     "    println(Config::twice() + Config::LIMIT + Config::make().n + Pair::make().0)\n"
     "    let c = Color::fallback()\n"
     "    let _ = c\n"
     "    let _ = Self::Red\n"
     "}\n",
     {"error 20:13 unknown scope"}},
    {"nested_literals_and_vec",
     "struct Point { x: f32, y: f32 }\n"
     "struct Line { start: Point, stop: Point }\n"
     "struct Pair<A, B> { a: A, b: B }\n"
     "enum Maybe<T> { Just(T), Nothing }\n"
     "fn length(l: Line) -> f32 { return l.stop.x - l.start.x }\n"
     "fn main() {\n"
     "    let line = Line { start: Point { x: 0.0, y: 0.0 }, stop: Point { x: 1.0, y: 2.0 } }\n"
     "    let lines = vec![line, Line { start: Point { x: 1.0, y: 1.0 }, stop: Point { x: 2.0, y: 2.0 } }]\n"
     "    let pair = Pair { a: 1, b: \"x\" }\n"
     "    let wide: Vec<i64> = vec![1, -2, 3]\n"
     "    let maybes: Vec<Maybe<i32>> = vec![Maybe::Just(1), Maybe::Nothing]\n"
     "    let grid = [[0; 3]; 3]\n"
     "    println(lines.len())\n"
     "    println(pair.a)\n"
     "    println(wide.len())\n"
     "    println(maybes.len())\n"
     "    println(grid[0][1])\n"
     "    println(length(Line { start: Point { x: 0.0, y: 0.0 }, stop: Point { x: 3.0, y: 0.0 } }))\n"
     "}\n",
     {}},
};

// The TEST_P body runs for the rows handed over here, under names such as
// Aggregates/AggregateDiagnostics.PublishesExactly/struct_base. googletest wants these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Aggregates, AggregateDiagnostics, ::testing::ValuesIn(kAggregates),
                         [](const ::testing::TestParamInfo<AggregateCase>& info) {
                             return std::string(info.param.name);
                         });

// The statements of `main`, the last declaration of the module.
const std::vector<frontend::AstStmtPtr>& main_statements(const AnalysisRun& run) {
    // The source has to declare main last, or this cast gives null. The returned reference points
    // into run.module and holds only while the run is alive.
    const auto* main = dynamic_cast<const frontend::AstFuncDecl*>(run.module->decls.back().get());
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value, which a function
    // with a result cannot do.
    EXPECT_NE(main, nullptr);
    return main->body->stmts;
}

// The initialiser of statement i of `main`, a `let`, as node class T.
template <class T>
const T* initialiser(const AnalysisRun& run, size_t i) {
    // The index counts every statement of main, also those a test has no interest in, so inserting
    // a line in a source moves the numbers after it.
    const auto& stmts = main_statements(run);
    EXPECT_LT(i, stmts.size());
    const auto* let = dynamic_cast<const frontend::AstVarDeclStmt*>(stmts.at(i).get());
    EXPECT_NE(let, nullptr);
    const auto* node = dynamic_cast<const T*>(let->init.get());
    EXPECT_NE(node, nullptr);
    return node;
}

TEST(CallAnnotations, VecLiteralsRecordTheirElementType) {
    // Statement 2 is the plain "let x = 1", so c and d are statements 3 and 4.
    const auto run = analyze_source(
        "fn main() {\n"
        "    let a: Vec<i64> = vec![1, -2, 3]\n"
        "    let b: Vec<f64> = vec![1, 2]\n"
        "    let x = 1\n"
        "    let c: Vec<i64> = vec![x, 1]\n"
        "    let d: Vec<i64> = vec![0; 8]\n"
        "    let _ = a\n    let _ = b\n    let _ = c\n    let _ = d\n"
        "}\n");
    // b, c and d are accepted although their literals keep i32 as the recorded element type. The
    // type of the variable can therefore not be read off elem_type.
    EXPECT_EQ(run->published(), std::vector<std::string>{});
    // Integer literals take over the declared i64, the negated -2 among them.
    EXPECT_EQ(initialiser<frontend::AstArrayLiteralExpr>(*run, 0)->elem_type, "i64");
    EXPECT_EQ(initialiser<frontend::AstArrayLiteralExpr>(*run, 1)->elem_type, "i32");  // kinds differ
    EXPECT_EQ(initialiser<frontend::AstArrayLiteralExpr>(*run, 3)->elem_type, "i32");  // not all literals
    EXPECT_EQ(initialiser<frontend::AstArrayLiteralExpr>(*run, 4)->elem_type, "i32");  // the repeat form
    EXPECT_TRUE(initialiser<frontend::AstArrayLiteralExpr>(*run, 0)->is_vec);
}

// Inference leaves its result in a different field for each kind of node: type_args for a function
// call, inferred_type for an enum constructor and type_name for a struct literal.
TEST(CallAnnotations, InferredTypeArgumentsAreWrittenIntoTheCall) {
    const auto run = analyze_source(
        "fn first<T>(v: Vec<T>) -> T { return v[0] }\n"
        "fn make<T>() -> Vec<T> { return Vec::new() }\n"
        "enum Opt<T> { Val(T), Empty }\n"
        "struct Pair<A, B> { a: A, b: B }\n"
        "fn main() {\n"
        "    let v = vec![1, 2]\n"
        "    let f = first(v)\n"
        "    let m: Vec<string> = make()\n"
        "    let o = Opt::Val(\"x\")\n"
        "    let p = Pair { a: 1, b: \"x\" }\n"
        "    let _ = f\n    let _ = m\n    let _ = o\n    let _ = p\n"
        "}\n");
    // T comes from the argument: v is a Vec<i32>, matched against Vec<T>.
    EXPECT_EQ(initialiser<frontend::AstCallExpr>(*run, 1)->type_args, "i32");
    // make() has no arguments, so T can come only from the declared Vec<string>.
    EXPECT_EQ(initialiser<frontend::AstCallExpr>(*run, 2)->type_args, "string");
    // A variant with a payload is a call node, and it records the whole enum type rather than the
    // argument list alone.
    EXPECT_EQ(initialiser<frontend::AstCallExpr>(*run, 3)->inferred_type, "Opt<string>");
    // The source says just Pair; the name is overwritten with the full type, where 1 gives i32 and
    // "x" gives string.
    EXPECT_EQ(initialiser<frontend::AstStructLiteralExpr>(*run, 4)->type_name, "Pair<i32, string>");
}

TEST(CallAnnotations, NamedArgumentsArePlacedInParameterOrder) {
    const auto run = analyze_source(
        "fn f(a: i32, b: string, c: i32 = 0) -> i32 { return a }\n"
        "fn main() {\n"
        "    let x = f(b: \"s\", 7)\n"
        "    let _ = x\n"
        "}\n");
    EXPECT_EQ(run->published(), std::vector<std::string>{});
    // b takes slot 1 by its name. The unnamed 7 then takes the free slot of a, although it is
    // written second. c has a default, and its slot stays null instead of receiving a copy of that
    // default.
    const auto* call = initialiser<frontend::AstCallExpr>(*run, 0);
    ASSERT_EQ(call->args.size(), 3u);
    const auto* a = dynamic_cast<const frontend::AstLiteralExpr*>(call->args[0].get());
    const auto* b = dynamic_cast<const frontend::AstLiteralExpr*>(call->args[1].get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->text, "7");
    EXPECT_EQ(b->text, "s");
    EXPECT_EQ(call->args[2], nullptr);  // no argument for c
    // The names are cleared once the arguments stand in parameter order, so code that reads the
    // tree afterwards has to go by position.
    EXPECT_TRUE(call->arg_names.empty());
}

TEST(CallAnnotations, SelfPathsAndTupleStructsAreMarked) {
    const auto run = analyze_source(
        "struct Point { x: i32 }\n"
        "struct Pair(i32, i32)\n"
        "impl Point {\n"
        "    fn origin() -> Point { return Point { x: 0 } }\n"
        "    fn make() -> Point { return Self::origin() }\n"
        "}\n"
        "enum Maybe<T> { Just(T), Nothing }\n"
        "fn main() {\n"
        "    let p = Pair(1, 2)\n"
        "    let m: Maybe<i32> = Maybe::Nothing\n"
        "    let _ = p\n    let _ = m\n"
        "}\n");
    EXPECT_EQ(run->published(), std::vector<std::string>{});
    // Pair(1, 2) has the form of a function call and is held in a call node; this flag marks it as
    // a constructor.
    EXPECT_TRUE(initialiser<frontend::AstCallExpr>(*run, 0)->is_tuple_struct_ctor);
    // Nothing carries no value to infer T from, so the i32 comes from the declared type of m.
    EXPECT_EQ(initialiser<frontend::AstScopeAccessExpr>(*run, 1)->resolved_type, "Maybe<i32>");
    // Declarations keep their source order: Point is 0, Pair is 1 and the impl is 2. Within the
    // impl, make is method 1, after origin.
    const auto* impl = dynamic_cast<const frontend::AstImplDecl*>(run->module->decls.at(2).get());
    ASSERT_NE(impl, nullptr);
    const auto* ret = dynamic_cast<const frontend::AstReturnStmt*>(impl->methods.at(1)->body->stmts.at(0).get());
    ASSERT_NE(ret, nullptr);
    const auto* call = dynamic_cast<const frontend::AstCallExpr*>(ret->value.get());
    ASSERT_NE(call, nullptr);
    // Self has been replaced by the implementing type, so the callee can be read without knowing
    // which impl surrounds it.
    EXPECT_EQ(call->callee, "Point::origin");
}

TEST(CallHelpTexts, FixedAdvice) {
    // One program provokes four errors, and each help text is looked up by the exact wording of
    // its message. Rewording a message therefore breaks this test as well.
    auto run = analyze_source(
        "enum Opt<A, B> { Val(A, B), Empty }\n"
        "enum Maybe<T> { Just(T), Nothing }\n"
        "struct Point { x: i32 }\n"
        "extern fn printf(format: cstr, ...) -> i32\n"
        "fn main() {\n"
        "    let o = Opt::Empty()\n"
        "    let m = Maybe::Nothing\n"
        "    let p = Point { x: 1 }\n"
        "    println(p)\n"
        "    printf(\"%d\", p)\n"
        "    let _ = o\n    let _ = m\n"
        "}\n");
    // Written with parentheses, Opt::Empty() leads to a message about the first parameter, A,
    // while the advice fills in i32 for both A and B.
    EXPECT_EQ(run->help_of("cannot infer the type parameter 'A' of 'Opt' for 'Opt::Empty'"),
              "give the value a type, as in 'let x: Opt<i32, i32> = ...', or name it: 'Opt::<i32, i32>::Empty'");
    // Without parentheses the message speaks of the parameters together, and the advice shows the
    // complete let with its value.
    EXPECT_EQ(run->help_of("cannot infer the type parameters of 'Maybe' for 'Maybe::Nothing'"),
              "give the value a type, as in 'let x: Maybe<i32> = Maybe::Nothing'");
    EXPECT_EQ(run->help_of("'Point' cannot be printed or converted to a string"),
              "implement Display for it: 'impl Display for Point { fn to_string(self) -> string { ... } }'");
    // Arguments count from 1 with format included, so p is argument 2, the first one past the
    // declared parameters.
    EXPECT_EQ(run->help_of("argument 2 of the C function 'printf' cannot be a 'Point'"),
              "after the declared parameters, a C function takes numbers, bool, string (passed as a C string) and "
              "cptr");
}

// The beginner wording of the drawing warning, for an engine that asks for it.
TEST(CallHelpTexts, FriendlyDrawingWarning) {
    // Lexer, parser and analyzer are run by hand here because friendly is set on the engine before
    // the analysis starts.
    frontend::Lexer lexer("fn main() {\n    circle(1, 2, 3)\n}\n", true);
    const frontend::TokenList tokens = lexer.tokenize();
    // Parsing reports to an engine of its own, so the count of one below covers the analysis
    // alone.
    frontend::DiagnosticEngine parse_engine;
    std::unique_ptr<frontend::AstModule> module = frontend::Parser(tokens, &parse_engine).parse_module();
    ASSERT_TRUE(module && !parse_engine.has_errors());
    frontend::DiagnosticEngine engine;
    engine.friendly = true;
    {
        // The block ends the analyzer's life before the results are read; the engine it was given
        // is declared outside and outlives it.
        kest::frontend::SemanticAnalyzer analyzer_of_engine(&engine);
        kest::frontend::analyze_module(analyzer_of_engine, module.get());
    }
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    const frontend::Diagnostic& d = engine.diagnostics[0];
    EXPECT_EQ(d.kind, frontend::DiagnosticKind::Warning);
    EXPECT_EQ(d.message, "Drawing needs an `every frame` block.");
    EXPECT_EQ(d.code, "B0003");
    EXPECT_EQ(d.help, "Wrap this drawing command in `every frame { ... }`.");
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(d.column, 5);
}

TEST(CallAnnotations, ClosuresPassedToCFunctionsAreMarked) {
    // The two closures are identical and only the callee differs: on_event is declared extern,
    // while local has a body in the source.
    const auto run = analyze_source(
        "extern fn on_event(code: i32, handler: fn(i32) -> i32) -> i32\n"
        "fn local(handler: fn(i32) -> i32) -> i32 { return handler(1) }\n"
        "fn main() {\n"
        "    let a = on_event(1, |x: i32| -> i32 { return x })\n"
        "    let b = local(|x: i32| -> i32 { return x })\n"
        "    let _ = a\n    let _ = b\n"
        "}\n");
    EXPECT_EQ(run->published(), std::vector<std::string>{});
    const auto* to_c = initialiser<frontend::AstCallExpr>(*run, 0);
    const auto* to_kest = initialiser<frontend::AstCallExpr>(*run, 1);
    // static_cast does not check the node class, so the indices have to keep pointing at the
    // closures: the second argument of on_event and the first of local.
    EXPECT_TRUE(static_cast<const frontend::AstClosureExpr*>(to_c->args.at(1).get())->is_c_callback);
    EXPECT_FALSE(static_cast<const frontend::AstClosureExpr*>(to_kest->args.at(0).get())->is_c_callback);
}

// What the server publishes for the deepest nesting of `open`/`close` around a
// value that the parser accepts (found by stepping down from past its limit).
std::vector<std::string> deepest_accepted(const std::string& head, const std::string& open, const std::string& value,
                                          const std::string& close) {
    // 300 has to stay above the parser's limit for each shape used below; if it were accepted at
    // once, the tree tried would not be the deepest. Stepping down costs one call of
    // published_diagnostics for each depth tried.
    for (int depth = 300; depth > 0; --depth) {
        std::string text = head + "fn main() {\n    let v = ";
        // Depth 2 with "id(", "1" and ")" gives "let v = id(id(1))".
        for (int i = 0; i < depth; ++i) text += open;
        text += value;
        for (int i = 0; i < depth; ++i) text += close;
        text += "\n    let _ = v\n}\n";
        std::vector<std::string> published = published_diagnostics(text);
        // Only the first diagnostic decides. Other errors are returned as they are, so an
        // unrelated one ends the search and makes the caller's comparison fail.
        if (published.empty() || published[0].find("nested too deeply") == std::string::npos) return published;
    }
    // This must not be an empty list, which the callers take for success.
    return {"nothing accepted"};
}

// Calls and literals nested as deep as the parser allows go through the whole
// analysis (the sanitizer build has the larger frames) and publish nothing.
TEST(CallNesting, DeepestAcceptedTreesAreAnalysed) {
    const std::vector<std::string> none;
    EXPECT_EQ(deepest_accepted("fn id(x: i32) -> i32 { return x }\n", "id(", "1", ")"), none);
    // T is inferred anew at each level, and is i32 each time.
    EXPECT_EQ(deepest_accepted("fn same<T>(x: T) -> T { return x }\n", "same(", "1", ")"), none);
    // Here the type grows with the depth: Opt<i32>, then Opt<Opt<i32>> and so on.
    EXPECT_EQ(deepest_accepted("enum Opt<T> { Val(T), Empty }\n", "Opt::Val(", "1", ")"), none);
    // Each step adds two literals, an array around a vec, so the source nests twice as deep as the
    // counter says.
    EXPECT_EQ(deepest_accepted("", "[vec![", "1", "]]"), none);
    // The type argument of each literal comes from the literal inside it, so the type grows as
    // W<W<i32>> does.
    EXPECT_EQ(deepest_accepted("struct W<T> { v: T }\n", "W { v: ", "1", " }"), none);
}

}  // namespace
}  // namespace kest::testing
