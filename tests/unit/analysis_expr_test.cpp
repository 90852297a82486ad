// Expression typing through the whole analysis: leaves, operators, places,
// value blocks, if and `or`, closures. A `let` with a written type that does
// not fit shows the Type an expression got.
#include <gtest/gtest.h>

#include <string>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

// `fn main() { <body> }` with the body's lines indented.
std::string in_main(const std::string& body) { return "fn main() {\n" + body + "}\n"; }

TEST(AnalysisExprLeaves, PublishedLists) {
    const PublishedCase rows[] = {
        {"fn main() {\n    let counter = 3\n    print(countr)\n}\n",
         {"error 3:11 use of undeclared identifier 'countr'; did you mean 'counter'?",
          "warning 2:9 unused variable 'counter' (prefix with '_' to silence)"}},
        // Ties go to the outer scope first: the builtin global height beats the
        // local length, both two edits from lenght.
        {"fn main() {\n    let length = 3\n    print(lenght, length)\n}\n",
         {"error 3:11 use of undeclared identifier 'lenght'; did you mean 'height'?"}},
        {"fn main() {\n    print(qqqqqqqqq)\n}\n", {"error 2:11 use of undeclared identifier 'qqqqqqqqq'"}},
        {"fn f() {\n    print(self)\n}\nfn main() {\n    f()\n}\n", {"error 2:11 'self' used outside of method"}},
        {"fn main() {\n    let x = 5\n    let y = x.await\n    print(y)\n}\n",
         {"error 3:14 await requires an async task, got i32"}},
        {"fn main() {\n    let t = (1, 2.5)\n    let s: string = t\n    print(s)\n}\n",
         {"error 3:9 type mismatch in variable initialization: expected string, got (i32, f32)"}},
        // A variable named none is itself; the undeclared word none is the empty option.
        {"fn main() {\n    let o = none\n    print(o)\n}\n", {}},
        {"fn main() {\n    let x = 'a'\n    let y: string = x\n    print(y)\n}\n", {}},
    };
    for (const auto& row : rows) expect_published(row);
}

TEST(AnalysisExprOperators, PublishedLists) {
    const PublishedCase rows[] = {
        {in_main("    let n = \"a\" as i32\n    print(n)\n"), {"error 2:17 cannot convert a 'string' with 'as'"}},
        {in_main("    let s = 1 as string\n    let n: i32 = s\n    print(n)\n"),
         {"error 2:15 cannot convert to 'string' with 'as'",
          "error 3:9 type mismatch in variable initialization: expected i32, got string"}},
        {in_main("    let x = \"a\" + 1\n    print(x)\n"),
         {"error 2:17 invalid binary operator operands: cannot apply '+' to string and i32"}},
        {in_main("    let b = true && 1\n    print(b)\n"),
         {"error 2:18 right operand of '&&' must be bool, got i32"}},
        {in_main("    let b = nothing_here || true\n    print(b)\n"),
         {"error 2:13 use of undeclared identifier 'nothing_here'"}},
        // A refused operand is reported once along a chain, which stays bool.
        {in_main("    let c = true\n    let b = 1 && c && c && c\n    let s: string = b\n    print(s)\n"),
         {"error 3:15 left operand of '&&' must be bool, got i32",
          "error 4:9 type mismatch in variable initialization: expected string, got bool"}},
        // A literal adapts to the other operand; a float literal widens an integer.
        {in_main("    let x: i64 = 5\n    let y = x + 1\n    let s: string = y\n    print(s)\n"),
         {"error 4:9 type mismatch in variable initialization: expected string, got i64"}},
        {in_main("    let i = 3\n    let y = i * 2.5\n    let s: string = y\n    print(s)\n"),
         {"error 4:9 type mismatch in variable initialization: expected string, got f32"}},
        {in_main("    let x = 5\n    let y = *x\n    print(y)\n"), {"error 3:13 cannot dereference non-pointer type i32"}},
        {in_main("    let x = 5\n    let r = &x\n    let y = *r + 1\n    print(y)\n"), {}},
        {"struct V { x: i32 }\nfn main() {\n    let a = V { x: 1 }\n    let b = V { x: 2 }\n    let c = a + b\n"
         "    print(c.x)\n}\n",
         {"error 5:15 cannot apply '+' to V and V"}},
    };
    for (const auto& row : rows) expect_published(row);

    auto run = analyze_source(
        "struct V { x: i32 }\nfn main() {\n    let a = V { x: 1 }\n    let b = V { x: 2 }\n    let c = a + b\n"
        "    print(c.x)\n}\n");
    EXPECT_EQ(run->help_of("cannot apply '+' to V and V"), "implement it: 'impl Add for V { fn add(self, other: V) -> V { ... } }'");
    run = analyze_source(in_main("    let n = \"a\" as i32\n    print(n)\n"));
    EXPECT_EQ(run->help_of("cannot convert a 'string' with 'as'"), "'as' converts between numbers, char and bool");
}

TEST(AnalysisExprAccess, PublishedLists) {
    const PublishedCase rows[] = {
        {in_main("    let t = (1, \"a\")\n    print(t.2)\n"),
         {"error 3:12 tuple index out of bounds: index 2 on tuple with 2 elements"}},
        {in_main("    let t = (1, \"a\")\n    let s: i32 = t.1\n    print(s)\n"),
         {"error 3:9 type mismatch in variable initialization: expected i32, got string"}},
        {in_main("    let n = 3\n    print(n.0)\n"), {"error 3:12 tuple index on non-tuple type i32"}},
        {"struct Point { x: i32, y: i32 }\nfn main() {\n    let p = Point { x: 1, y: 2 }\n    print(p.z)\n}\n",
         {"error 4:12 unknown struct member 'z' on type Point"}},
        {"struct Meters(f64)\nfn main() {\n    let m = Meters(1.5)\n    print(m.1)\n}\n",
         {"error 4:12 'Meters' has no field 1 (it has 1)"}},
        {in_main("    let n = 3\n    let s = n[1..2]\n    print(s)\n"), {"error 3:14 cannot slice a value of type 'i32'"}},
        {in_main("    let a = [1, 2, 3]\n    let s = a[0.5..2]\n    print(s)\n"),
         {"error 3:15 slice start must be an integer, found 'f32'"}},
        {in_main("    for i in 0.5..2 {\n        print(i)\n    }\n"),
         {"error 2:14 range start must be an integer, found 'f32'"}},
        // Fields through Box; a generic struct's field takes the argument.
        {"struct Point { x: i32 }\nfn main() {\n    let b: Box<Point> = Box::new(Point { x: 1 })\n"
         "    let s: string = b.x\n    print(s)\n}\n",
         {"error 4:9 type mismatch in variable initialization: expected string, got i32"}},
        {"struct Pair<T> { first: T }\nfn main() {\n    let p: Pair<i64> = Pair { first: 1 }\n"
         "    let s: string = p.first\n    print(s)\n}\n",
         {"error 4:9 type mismatch in variable initialization: expected string, got i64"}},
    };
    for (const auto& row : rows) expect_published(row);
}

TEST(AnalysisExprBlocks, PublishedLists) {
    const PublishedCase rows[] = {
        {in_main("    let c = true\n    let v = if c { 1 } else { \"a\" }\n    print(v)\n"),
         {"error 3:13 if expression branches have different types: i32 and string"}},
        {in_main("    let v = if 1 { 2 } else { 3 }\n    print(v)\n"),
         {"error 2:13 if expression condition must be bool, got i32"}},
        {in_main("    let v = 5 or 0\n    print(v)\n"),
         {"error 2:15 'or' operator requires Result or Option type, got 'i32'"}},
        {"fn log() {\n}\nfn main() {\n    let o: Option<i32> = Some(1)\n    let v = o or {\n        log()\n    }\n"
         "    print(v)\n}\n",
         {"error 5:15 'or' block must not fall through (must return, break, or continue)"}},
        {"fn main() {\n    let o: Option<i64> = Some(1)\n    let v = o or {\n        return\n    }\n"
         "    let s: string = v\n    print(s)\n}\n",
         {"error 6:9 type mismatch in variable initialization: expected string, got i64"}},
        {in_main("    let v = {\n        let a = 1\n        a\n    }\n    let s: string = v\n    print(s)\n"),
         {"error 6:9 type mismatch in variable initialization: expected string, got i32"}},
    };
    for (const auto& row : rows) expect_published(row);
}

// A block whose last statement is an if/else (or a lowered if-let) with a
// value on every path is not void: `let n: i32 = { if c { 1 } else { 2 } }`
// is ordinary code.
TEST(AnalysisExprBlocks, TrailingIfElseGivesAValue) {
    expect_published({in_main("    let c = true\n    let t = (1, 2)\n    let n: i32 = {\n        if c { 1 } else { 2 }\n    }\n"
                              "    let m: i32 = match c {\n        true => {\n            if c { 3 } else { 4 }\n        }\n"
                              "        false => 5,\n    }\n    let k: i32 = {\n        if let (a, 2) = t { a } else { 0 }\n    }\n"
                              "    print(n, m, k)\n"),
                      {}});
    // Without an else there is no value on every path.
    expect_published({in_main("    let c = true\n    let n: i32 = {\n        if c { 1 }\n    }\n    print(n)\n"),
                      {"error 3:9 type mismatch in variable initialization: expected i32, got void"}});
}

TEST(AnalysisExprClosures, PublishedLists) {
    const PublishedCase rows[] = {
        // The closure's type is inferred from its annotations and its body.
        {in_main("    let f = |a: i32, b: i32| a * b\n    let s: string = f\n    print(s)\n"),
         {"error 3:9 type mismatch in variable initialization: expected string, got fn(i32, i32) -> i32"}},
        {in_main("    let f = |x: i32| {\n        x + 1\n    }\n    let s: string = f\n    print(s)\n"),
         {"error 5:9 type mismatch in variable initialization: expected string, got fn(i32) -> i32"}},
        {in_main("    let f = |x: i32| -> i64 {\n        x\n    }\n    let s: string = f\n    print(s)\n"),
         {"error 5:9 type mismatch in variable initialization: expected string, got fn(i32) -> i64"}},
        // The first typed return gives the result; a later one is not compared.
        {in_main("    let f = |x: i32| {\n        if x > 0 {\n            return 1\n        }\n        return \"s\"\n    }\n"
                 "    let s: string = f\n    print(s)\n"),
         {"error 8:9 type mismatch in variable initialization: expected string, got fn(i32) -> i32"}},
        // The expected function type gives the parameters their types.
        {in_main("    let f: fn(i32) -> i32 = |x| x + 1\n    print(f)\n"), {}},
        {in_main("    let f: fn(string) -> i32 = |x| x + 1\n    print(f)\n"),
         {"error 2:38 invalid binary operator operands: cannot apply '+' to string and i32"}},
        {in_main("    let f = |x: i32| -> i32 {\n        return \"no\"\n    }\n    print(f)\n"),
         {"error 3:9 return type mismatch: expected i32, got string"}},
    };
    for (const auto& row : rows) expect_published(row);
}

// Each expression is typed once: the argument of Some(..) is not typed again
// for the type text, so its error is published once however deep it sits.
TEST(AnalysisExprMends, OneTypingPerExpression) {
    const PublishedCase rows[] = {
        {in_main("    let t = (Some(zzz_missing), 1)\n    print(t)\n"),
         {"error 2:19 use of undeclared identifier 'zzz_missing'"}},
        {in_main("    let o = Some(Some(Some(zzz_missing)))\n    print(o)\n"),
         {"error 2:28 use of undeclared identifier 'zzz_missing'"}},
        // And the type text is still built from the kept Type.
        {in_main("    let t = (Some(1), 2)\n    let s: string = t\n    print(s)\n"),
         {"error 3:9 type mismatch in variable initialization: expected string, got (Option<i32>, i32)"}},
    };
    for (const auto& row : rows) expect_published(row);
}

// The vec! form types its node again as an array; the repetition is refused
// once, by that typing.
TEST(AnalysisExprMends, RepetitionRefusedOnce) {
    const PublishedCase rows[] = {
        {in_main("    let m: Mutex<i32> = Mutex::new(1)\n    let v = vec![m; 3]\n    print(v)\n"),
         {"error 3:17 cannot repeat a value that cannot be copied (Mutex<i32>): [value; n] would copy it"}},
        {in_main("    let m: Mutex<i32> = Mutex::new(1)\n    let v = [m; 3]\n    print(v)\n"),
         {"error 3:13 cannot repeat a value that cannot be copied (Mutex<i32>): [value; n] would copy it"}},
        {in_main("    let v = [0; 3]\n    print(v)\n"), {}},
        {"struct Guard { id: i32 }\nimpl Drop for Guard {\n    fn drop(mut self) {\n    }\n}\nfn main() {\n"
         "    let g = Guard { id: 1 }\n    let v = [g; 2]\n    print(v)\n}\n",
         {"error 8:13 cannot repeat a value with a destructor: [value; n] would copy it"}},
    };
    for (const auto& row : rows) expect_published(row);
}

TEST(AnalysisExprMends, SelfContainingBoxAliasEnds) {
    expect_published({"type Node = Box<Node>\nfn walk(n: Node) {\n    print(n.next)\n}\nfn main() {\n}\n", {}});
    // A generic alias that grows at every layer ends too.
    expect_published(
        {"type Grow<T> = Box<Grow<Arc<T>>>\nfn walk(g: Grow<i32>) {\n    print(g.next)\n}\nfn main() {\n}\n", {}});
}

TEST(AnalysisExprMends, ResultPayloadWithACommaStaysWhole) {
    const PublishedCase rows[] = {
        {"fn load() -> Result<(i32, string), string> {\n    return Ok((1, \"a\"))\n}\n"
         "fn run() -> Result<i32, string> {\n    let m = load()?\n    let s: string = m\n    print(s)\n    return Ok(1)\n}\n"
         "fn main() {\n    print(run())\n}\n",
         {"error 6:9 type mismatch in variable initialization: expected string, got (i32, string)"}},
        {"fn load() -> Result<(i32, string), string> {\n    return Ok((1, \"a\"))\n}\n"
         "fn main() {\n    let m = load() or return\n    let s: string = m\n    print(s)\n}\n",
         {"error 6:9 type mismatch in variable initialization: expected string, got (i32, string)"}},
    };
    for (const auto& row : rows) expect_published(row);
}

TEST(AnalysisExprMends, LetUnderscoreParsesAndBindsNothing) {
    expect_published({"fn f() -> i32 {\n    return 1\n}\nfn main() {\n    let _ = f()\n    let _: i32 = f()\n}\n", {}});
    // The value is still typed.
    expect_published({"fn main() {\n    let _ = missing_value\n}\n",
                      {"error 2:13 use of undeclared identifier 'missing_value'"}});
}

// The parser reads one tuple pattern through several generated tuple indexes
// at the pattern's position: a pattern that does not fit is reported once,
// and not at all when the matched value is already unknown.
TEST(AnalysisExprMends, TuplePatternFaultReportedOnce) {
    expect_published({in_main("    let p = 5\n    match p {\n        (a, b) => print(a, b),\n    }\n"
                              "    match missing_value {\n        (c, 1) => print(c),\n        _ => print(0),\n    }\n"),
                      {"error 4:9 tuple index on non-tuple type i32",
                       "error 6:11 use of undeclared identifier 'missing_value'"}});
}

TEST(AnalysisExprMends, PatternBindingsAreNotUnusedVariables) {
    expect_published({"enum Shape { Circle(f64), Square(f64) }\nfn area(s: Shape) -> f64 {\n    match s {\n"
                      "        Shape::Circle(r) => 3.14 * r * r,\n        Shape::Square(w) => w * w,\n    }\n}\n"
                      "fn main() {\n    let p = (1, 2)\n    match p {\n        (a, b) => print(a),\n    }\n"
                      "    print(area(Shape::Square(2.0)))\n}\n",
                      {}});
}

}  // namespace
}  // namespace kest::testing
