// Function, global, struct, alias and use declarations, through the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::published_diagnostics;
using Lines = std::vector<std::string>;

using Row = testing::PublishedRow;
using testing::expect_rows;

// What stands behind the reference decides. Numbers, bool, cptr, an extern struct and a Vec of u8
// pass; a Vec of bool or cptr, a string, an array and a plain struct are refused. Point passes
// because it is declared extern, and Node fails because it is not. A refusal points at the
// parameter's name, and one signature can give several: in the last row the names s, a and n stand
// at columns 13, 25 and 37.
TEST(AnalysisDeclChecks, ExternParameters) {
    expect_rows({
        {"extern struct Point { x: i32 }\n"
         "extern fn f(a: &i32, b: &mut f64, c: &cptr, d: &Vec<u8>, e: &mut Point, g: &bool, h: i32, s: cstr)\n"
         "fn main() { }\n",
         {}},
        {"extern fn f(p: &Vec<bool>)\nfn main() { }\n", {"error 1:13 C cannot take '&Vec<bool>' (parameter 'p' of 'f')"}},
        {"extern fn f(p: &Vec<cptr>)\nfn main() { }\n", {"error 1:13 C cannot take '&Vec<cptr>' (parameter 'p' of 'f')"}},
        {"struct Node { x: i32 }\nextern fn f(s: &string, a: &[3]i32, n: &Node)\nfn main() { }\n",
         {"error 2:13 C cannot take '&string' (parameter 's' of 'f')",
          "error 2:25 C cannot take '&[3]i32' (parameter 'a' of 'f')",
          "error 2:37 C cannot take '&Node' (parameter 'n' of 'f')"}},
    });
    // The rows carry severity, position and message but no help text, so the help is read from the
    // engine after a separate analysis. `at(0)` throws when nothing was reported, so the test then
    // fails instead of reading past the end.
    auto p = testing::analyze_program("extern fn f(p: &Vec<bool>)\nfn main() { }\n");
    EXPECT_EQ(p->engine.diagnostics.at(0).help,
              "a reference parameter of an extern fn is a C pointer to a number, bool, cptr or extern struct, or to "
              "the elements of a Vec of numbers or extern structs; pass a string as 'cstr'");
}

// The position tells which part of the signature is at fault: column 6 is the parameter name in
// `fn f(m: ...`, column 4 the function name for a bad result type, and column 21 the name before
// the colon in the where clause. An unknown type parameter and an unknown trait in one clause give
// two errors at that same place. In the last row Show is declared by the program, while Display is
// accepted without a declaration.
TEST(AnalysisDeclChecks, SignatureRules) {
    expect_rows({
        {"fn f(m: Mutex<i32>) { }\nfn main() { }\n",
         {"error 1:6 a Mutex cannot be copied; parameter 'm' must borrow it"}},
        {"fn f(c: Channel<i32>) { }\nfn main() { }\n",
         {"error 1:6 a Channel cannot be copied; parameter 'c' must borrow it"}},
        {"fn f(m: &Mutex<i32>) { }\nfn main() { }\n", {}},
        {"fn f(s: cstr) { }\nfn main() { }\n",
         {"error 1:6 'cstr' can only be used in an extern fn; use 'string' for parameter 's'"}},
        {"fn f() -> cstr { return \"\" }\nfn main() { }\n",
         {"error 1:4 'cstr' can only be used in an extern fn; return 'string' from 'f'"}},
        {"fn f<T>(x: T) where U: Show { }\nfn main() { }\n",
         {"error 1:21 where clause references unknown type parameter 'U'",
          "error 1:21 where clause references unknown trait 'Show'"}},
        {"trait Show { }\nfn f<T>(x: T) where T: Show + Display { }\nfn main() { }\n", {}},
    });
    // The help is built from the parameter's own name and type: `m` and `Mutex<i32>` become `m:
    // &Mutex<i32>`.
    auto p = testing::analyze_program("fn f(m: Mutex<i32>) { }\nfn main() { }\n");
    EXPECT_EQ(p->engine.diagnostics.at(0).help, "write 'm: &Mutex<i32>'");
}

// A path is complete when it yields a value or never reaches the end of the body, as with `panic`
// or a loop that nothing leaves. An `if` without `else` leaves the false path open, even when its
// branch returns. The error normally stands at the function's name, column 4; for a body ending in
// a void call it stands at the call, column 17, and names no function. An empty body is accepted
// for `main() -> i32` but not for `g() -> i32`.
TEST(AnalysisDeclChecks, AllPathsReturn) {
    expect_rows({
        {"fn f() -> i32 { 1 }\nfn main() { }\n", {}},
        {"fn f(c: bool) -> i32 { if c { return 1 } }\nfn main() { }\n",
         {"error 1:4 function 'f' does not return a value on all code paths"}},
        // A loop that no break leaves never ends normally, so it owes no value after it.
        {"fn f() -> i32 { loop { } }\nfn main() { }\n", {}},
        {"fn find(v: Vec<i32>, x: i32) -> i32 {\n    let mut i = 0\n    loop {\n        if v[i] == x {\n"
         "            return i\n        }\n        i += 1\n    }\n}\nfn main() { println(find(vec![1], 1)) }\n",
         {}},
        {"fn f(n: i32) -> i32 {\n    let mut i = 0\n    loop {\n        if i > n {\n            break\n        }\n"
         "        i += 1\n    }\n}\nfn main() { println(f(3)) }\n",
         {"error 1:4 function 'f' does not return a value on all code paths"}},
        // A break in a match arm, or in an `or` fallback, leaves the loop; one in an inner loop does not.
        {"fn f(o: Option<i32>) -> i32 {\n    loop {\n        match o {\n            Some(v) => return v,\n"
         "            None => break,\n        }\n    }\n}\nfn main() { println(f(None)) }\n",
         {"error 1:4 function 'f' does not return a value on all code paths"}},
        {"fn f(n: i32) -> i32 {\n    loop {\n        while n > 0 {\n            break\n        }\n        return n\n    }\n}\n"
         "fn main() { println(f(1)) }\n",
         {}},
        {"fn f() -> i32 { panic(\"no\") }\nfn main() { }\n", {}},
        {"fn f(c: bool) -> i32 { if c { return 1 } else { return 2 } }\nfn main() { }\n", {}},
        {"fn main() -> i32 { }\n", {}},
        // The generated return of a void call.
        {"fn f() -> i32 { println(\"x\") }\nfn main() { }\n", {"error 1:17 function does not return a value on all code paths"}},
        {"fn g(o: Option<i32>) -> i32 { if let Some(v) = o { v } else { 0 } }\n"
         "fn h(n: i32) -> i32 { match n { 1 => 10, _ => 20 } }\nfn main() { println(g(None) + h(1)) }\n",
         {}},
        {"fn g() -> i32 { }\nfn main() { }\n", {"error 1:4 function 'g' does not return a value on all code paths"}},
        // Mend: a trailing if statement with an else, and nested blocks, end the function with values.
        {"fn f(c: bool) -> i32 { if c { 1 } else { 2 } }\nfn main() { }\n", {}},
        {"fn f(c: bool, d: bool) -> i32 { if c { 1 } else if d { 2 } else { 3 } }\nfn main() { }\n", {}},
        {"fn f(c: bool) -> i32 { if c { 1 } }\nfn main() { }\n",
         {"error 1:4 function 'f' does not return a value on all code paths"}},
    });
}

// Mend: a method named main owes no value; only the program's main has the implicit result.
TEST(AnalysisDeclChecks, ImplMethodNamedMain) {
    // In the first row a method and the program's entry function are both called main and do not
    // clash. The error in the second stands at the method's name, column 13, and puts the struct
    // in front: 'G::main'.
    expect_rows({
        {"struct G { }\nimpl G { fn main() { } }\nfn main() { }\n", {}},
        {"struct G { }\nimpl G { fn main(self) -> i32 { } }\nfn main() { }\n",
         {"error 2:13 method 'G::main' does not return a value on all code paths"}},
    });
}

// Mend: associated functions and constants are known above their impl.
TEST(AnalysisDeclChecks, ImplMembersBeforeTheirImpl) {
    // Here `main` uses both `Point::new` and `Point::MAX` while the impl stands below it, so
    // checking bodies strictly from top to bottom would not find either name.
    expect_rows({
        {"struct Point { x: i32 }\n"
         "fn main() {\n  let p = Point::new(3)\n  let m = Point::MAX\n  println(p.x + m)\n}\n"
         "impl Point {\n  const MAX: i32 = 10\n  fn new(x: i32) -> Point { return Point { x: x } }\n}\n",
         {}},
    });
    // Declaring `p` as i32 forces a mismatch that can name Point only if the result of `new` was
    // known early. Both reports stand at 2:17, the name of `p`: a failed initialization does not
    // silence the unused warning.
    auto p = testing::analyze_program(
        "struct Point { x: i32 }\nfn main() { let p: i32 = Point::new(3) }\n"
        "impl Point { fn new(x: i32) -> Point { return Point { x: x } } }\n");
    // The call's result type is known, so a wrong use is reported as such.
    EXPECT_EQ(p->diagnostics(), (Lines{"error 2:17 type mismatch in variable initialization: expected i32, got Point",
                                       "warning 2:17 unused variable 'p' (prefix with '_' to silence)"}));
}

// A function whose result names an alias is collected before aliases are
// known; once the alias is declared, calls see the type it stands for (an
// unknown result would be refused as a condition or tuple).
TEST(AnalysisDeclChecks, AliasResultsReachCalls) {
    // `Pair<i32, string>` puts i32 for A and string for B, giving `(i32, string)`, so `.0` on the
    // call is an i32. In the second row the message says bool rather than Flag, which shows that
    // the alias was replaced before the comparison.
    expect_rows({
        {"type Flag = bool\ntype Pair<A, B> = (A, B)\n"
         "fn ok() -> Flag { return true }\nfn pick() -> Pair<i32, string> { return (1, \"a\") }\n"
         "fn main() {\n  if ok() { println(pick().0) }\n}\n",
         {}},
        {"type Flag = bool\nfn ok() -> Flag { return true }\nfn main() { let n: i32 = ok()\n println(n) }\n",
         {"error 3:17 type mismatch in variable initialization: expected i32, got bool"}},
    });
}

TEST(AnalysisDeclChecks, UntypedCollections) {
    auto p = testing::analyze_program("fn main() {\n  let v = Vec::new()\n  let m = HashMap::new()\n}\n");
    EXPECT_EQ(p->diagnostics(), (Lines{"error 2:7 cannot infer the element type of 'v'",
                                       "error 3:7 cannot infer the element type of 'm'",
                                       "warning 2:7 unused variable 'v' (prefix with '_' to silence)",
                                       "warning 3:7 unused variable 'm' (prefix with '_' to silence)"}));
    // The suggestion keeps the variable's name and its constructor, and fills in sample element
    // types: i32 for a Vec, string and i32 for a HashMap.
    EXPECT_EQ(p->engine.diagnostics.at(0).help, "give it a type: 'let v: Vec<i32> = Vec::new()'");
    EXPECT_EQ(p->engine.diagnostics.at(1).help, "give it a type: 'let m: HashMap<string, i32> = HashMap::new()'");
    // Type arguments written on the constructor name the element types already.
    auto typed = testing::analyze_program(
        "fn main() {\n  let h = HashMap::<string, i32>::new()\n  let q = BinaryHeap::<i32>::new()\n"
        "  println(h.len() + q.len())\n}\n");
    // The program reads both `h` and `q` in its println; otherwise unused warnings would join the
    // list and it would not be empty.
    EXPECT_EQ(typed->diagnostics(), Lines{});
}

// Only `load` and `open` are refused, one for a borrowed parameter and one for a borrowed result.
// `fine` takes a number and a string and returns a Vec, all owned, and must stay unreported.
TEST(AnalysisDeclChecks, AsyncSignatures) {
    const char* source =
        "struct Data { v: i32 }\n"
        "async fn load(p: &Data) -> i32 { return 1 }\n"
        "async fn open(n: i32) -> &Data { return &Data { v: n } }\n"
        "async fn fine(n: i32, s: string) -> Vec<i32> { return vec![n] }\n"
        "fn main() { }\n";
    auto p = testing::analyze_program(source);
    // This has to be an ASSERT: the code below indexes entries 0 and 1 without a bounds check, so
    // the test must stop here if the count differs. The full list is printed on failure.
    ASSERT_EQ(p->engine.diagnostics.size(), 2u) << ::testing::PrintToString(p->diagnostics());
    const Diagnostic& param = p->engine.diagnostics[0];
    EXPECT_EQ(param.line, 2);
    EXPECT_EQ(param.column, 15);
    // `rfind` with position 0 can match only at the start, so a result of 0 means the message
    // begins with this text. The reason after the colon is left open and can be reworded without
    // breaking the test.
    EXPECT_EQ(param.message.rfind("async fn 'load' runs on another thread, so its parameter 'p' cannot be passed to it: ", 0),
              0u)
        << param.message;
    EXPECT_EQ(param.help, "take owned data (numbers, strings, collections of them), or share it with Arc");
    const Diagnostic& ret = p->engine.diagnostics[1];
    EXPECT_EQ(ret.line, 3);
    EXPECT_EQ(ret.message.rfind("async fn 'open' cannot return '&Data' from another thread: ", 0), 0u) << ret.message;
    EXPECT_EQ(ret.help, "return owned data, or open the resource on the thread that uses it");
    // The three async functions are all recorded, including the two with errors; `main` is not. A
    // refused signature therefore does not keep a function out of the list.
    EXPECT_EQ(p->analyzer->thread_entries.size(), 3u);
}

// A plain function adds no entry, so the count is 1 although the program has two functions. The
// entry's description is the wording that begins the messages about async signatures, and its
// `names` hold the bare function name.
TEST(AnalysisDeclChecks, AsyncFunctionsBecomeThreadEntries) {
    auto p = testing::analyze_program("async fn load(n: i32) -> i32 { return n }\nfn main() { }\n");
    ASSERT_EQ(p->analyzer->thread_entries.size(), 1u);
    EXPECT_EQ(p->analyzer->thread_entries[0].description, "async fn 'load'");
    EXPECT_EQ(p->analyzer->thread_entries[0].names.count("load"), 1u);
}

// Defaults are checked against the field's type, with the error at the field's name; the literals
// 5 and 1.5 fit i64 and f32. A repeated alias is reported at the second definition. The module `m`
// is not defined in the program, yet its imported names raise no error, whether used as i32 or as
// string.
TEST(AnalysisDeclChecks, GlobalsStructsAliasesUse) {
    expect_rows({
        {"struct S {\n  x: i32 = \"no\"\n  y: i64 = 5\n  z: f32 = 1.5\n  v: Vec<i32> = 3\n}\nfn main() { }\n",
         {"error 2:3 default value type mismatch for field 'x'"}},
        {"type Id = i32\ntype Id = string\nfn main() { }\n", {"error 2:6 type alias already defined: Id"}},
        {"use m::{a, b}\nfn main() { let x: i32 = a\n let y: string = b\n println(x)\n println(y) }\n", {}},
        {"type Id = i32\nfn main() { let x: Id = 3\n println(x) }\n", {}},
    });
}

}  // namespace
}  // namespace kest::frontend
