// Statement checking through the whole analysis: each program publishes
// exactly the listed diagnostics (errors, then warnings).
#include <gtest/gtest.h>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

// Checks let, assignment, unused results and unreachable code by running complete programs and
// comparing the published diagnostics with each row's list. Rows often come in pairs that differ
// in one detail, such as a mut or a nested block, so that one is rejected and the other accepted.
// Help texts are checked apart from the lists, by looking up the diagnostic's message in an
// analysed program.
TEST(AnalysisStmtBindings, PublishedLists) {
    // Only the last link of a chain is unused: y reads x and y2 reads y, so the warning is for y2
    // alone. A mismatch in a let is placed at the variable's name (2:9), not at the value. The
    // literal 2 fits an i64, but 1 does not become an f64. A bare None is accepted without a known
    // type, while None inside a tuple is not. Destructuring may leave a field out, as y is here,
    // but may not name one the struct lacks; a third name for a pair gives no error.
    const PublishedCase rows[] = {
        // Unused and redeclared variables.
        {"fn main() {\n    let tmp = 1\n}\n", {"warning 2:9 unused variable 'tmp' (prefix with '_' to silence)"}},
        {"fn main() {\n    let _tmp = 1\n}\n", {}},
        {"fn main() {\n    let x = 1\n    let x = 2\n    print(x)\n}\n",
         {"error 3:9 'x' is already declared in this scope"}},
        {"fn main() {\n    let x = 1\n    {\n        let x = 2\n        print(x)\n    }\n    print(x)\n}\n", {}},
        // The second x is read by nothing: one warning, at the second let.
        {"fn main() {\n    let x = 1\n    let y = x + 1\n    let y2 = y\n}\n",
         {"warning 4:9 unused variable 'y2' (prefix with '_' to silence)"}},
        // `let _` binds nothing, twice in a row, and is never unused.
        {"fn f() -> i32 { return 1 }\nfn main() {\n    let _ = f()\n    let _ = f()\n}\n", {}},
        // Use before the let of the same block.
        {"fn main() {\n    print(x)\n    let x = 1\n    print(x)\n}\n",
         {"error 2:11 use of identifier 'x' before its definition"}},
        // let mismatches.
        {"fn main() {\n    let x: i32 = \"a\"\n    print(x)\n}\n",
         {"error 2:9 type mismatch in variable initialization: expected i32, got string"}},
        {"fn main() {\n    let x: f64 = 1\n    let y: i64 = 2\n    print(x, y)\n}\n",
         {"error 2:9 type mismatch in variable initialization: expected f64, got i32"}},
        {"fn main() {\n    let s: cstr = \"a\"\n    print(s)\n}\n",
         {"error 2:9 'cstr' can only be used in an extern fn; declare 's' as 'string'"}},
        {"fn main() {\n    let t = (None, 1)\n    print(t)\n}\n",
         {"error 2:9 cannot infer the Option type of `None` in 't'"}},
        {"fn main() {\n    let o = None\n    print(o)\n}\n", {}},
        // Destructuring: missing fields, extra tuple names.
        {"struct Point { x: i32, y: i32 }\nfn main() {\n    let p = Point { x: 1, y: 2 }\n"
         "    let Point { x, z } = p\n    print(x)\n}\n",
         {"error 4:20 'Point' has no field 'z'"}},
        {"fn main() {\n    let pair = (1, \"a\")\n    let (a, b, c) = pair\n    print(a + 1, b, c)\n}\n", {}},
    };
    for (const auto& row : rows) expect_published(row);
}

// Each lookup passes the message text, so rewording a message means changing it here as well as in
// the tables.
TEST(AnalysisStmtBindings, HelpTexts) {
    auto run = analyze_source("fn main() {\n    let x = 1\n    let x = 2\n    print(x)\n}\n");
    EXPECT_EQ(run->help_of("'x' is already declared in this scope"),
              "give the new value another name, or declare it with 'let mut x' and assign: 'x = ...'");
    run = analyze_source("fn main() {\n    let t = (None, 1)\n    print(t)\n}\n");
    // Only the unknown part is left as T: the 1 beside None is already known, so the suggested
    // type reads (Option<T>, i32).
    EXPECT_EQ(run->help_of("cannot infer the Option type of `None` in 't'"),
              "write the type, with T the value type: 'let t: (Option<T>, i32) = ...'");
    run = analyze_source("struct Point { x: i32, y: i32 }\nfn main() {\n    let p = Point { x: 1, y: 2 }\n"
                         "    let Point { x, z } = p\n    print(x)\n}\n");
    // The help lists the fields the struct really has, in the order they are declared.
    EXPECT_EQ(run->help_of("'Point' has no field 'z'"), "struct destructuring binds fields by name; 'Point' has: x, y");
}

// Covers assignment to whole variables first, then to places reached through a field, a reference,
// an index or a box. Whether a place may change depends on how it is reached: through a &mut
// parameter it may, even though the parameter itself is not declared mut, while an Arc forbids it
// even when the variable is mut.
TEST(AnalysisStmtAssignment, PublishedLists) {
    // How often an error repeats differs by target. Assigning x twice gives errors at 3:5 and 4:5,
    // and two field writes through a read-only self give two, but two field writes to an immutable
    // p give only the one at 4:6. Mutability is settled before types: p = 5 on an immutable p of
    // type &mut i32 reports only the immutability, and the type mismatch appears once p is
    // declared mut.
    const PublishedCase rows[] = {
        // Every assignment to an immutable variable is reported.
        {"fn main() {\n    let x = 1\n    x = 2\n    x = 3\n    print(x)\n}\n",
         {"error 3:5 cannot assign to immutable variable 'x'", "error 4:5 cannot assign to immutable variable 'x'"}},
        {"fn main() {\n    let mut x = 1\n    x = 2\n    print(x)\n}\n", {}},
        {"fn main() {\n    let mut count = 0\n    cuont = 1\n    print(count)\n}\n",
         {"error 3:5 assignment to undeclared variable 'cuont'; did you mean 'count'?"}},
        {"fn main() {\n    let mut x = 1\n    x = \"s\"\n    print(x)\n}\n",
         {"error 3:5 type mismatch in assignment: expected i32, got string"}},
        {"fn main() {\n    let mut a = 1\n    let p: &mut i32 = &mut a\n    p = 5\n    print(p)\n}\n",
         {"error 4:5 cannot assign to immutable variable 'p'"}},
        {"fn main() {\n    let mut a = 1\n    let mut p: &mut i32 = &mut a\n    p = 5\n    print(p)\n}\n",
         {"error 4:5 type mismatch in assignment: expected &mut i32, got i32"}},
        // Places: fields of an immutable variable once, through '&', read-only self
        // (a field assignment stands where the parser puts its target, at the '.').
        {"struct P { x: i32 }\nfn main() {\n    let p = P { x: 1 }\n    p.x = 2\n    p.x = 3\n    print(p.x)\n}\n",
         {"error 4:6 cannot assign to a field of immutable variable 'p'; declare it with 'let mut p'"}},
        {"struct P { x: i32 }\nfn set(r: &P) {\n    r.x = 1\n}\nfn main() {\n    let p = P { x: 1 }\n    set(&p)\n}\n",
         {"error 3:6 cannot assign to a field of 'r', which is a '&' reference; it would need to be '&mut P'"}},
        {"struct P { x: i32 }\nfn set(r: &mut P) {\n    r.x = 1\n    *r = P { x: 2 }\n}\n"
         "fn main() {\n    let mut p = P { x: 1 }\n    set(&mut p)\n}\n",
         {}},
        {"struct P { x: i32 }\nimpl P {\n    fn reset(self) {\n        self.x = 0\n        self.x = 1\n    }\n}\n"
         "fn main() {\n    let p = P { x: 1 }\n    p.reset()\n}\n",
         {"error 4:13 cannot assign to a field of 'self' in a method that takes 'self' (read-only); declare the receiver "
          "as 'mut self'",
          "error 5:13 cannot assign to a field of 'self' in a method that takes 'self' (read-only); declare the receiver "
          "as 'mut self'"}},
        {"fn main() {\n    let x = 1\n    let r = &mut x\n    print(r)\n}\n",
         {"error 3:13 cannot borrow immutable variable 'x' as mutable; declare it with 'let mut x'"}},
        // Through an Arc nothing changes, whatever the variable's mutability.
        {"fn main() {\n    let mut a: Arc<Vec<i32>> = Arc::new(vec![1])\n    a[0] = 5\n}\n",
         {"error 3:6 cannot change a value shared through an Arc: every owner can read it at the same time"}},
        {"struct P { x: i32 }\nfn main() {\n    let mut a: Arc<P> = Arc::new(P { x: 1 })\n    a.x = 5\n}\n",
         {"error 4:6 cannot change a value shared through an Arc: every owner can read it at the same time"}},
        // The content of a Box is as changeable as the variable holding it.
        {"fn main() {\n    let b: Box<i32> = Box::new(1)\n    *b = 2\n    print(b)\n}\n",
         {"error 3:5 cannot assign to the value inside immutable variable 'b'; declare it with 'let mut b'"}},
        {"fn main() {\n    let mut b: Box<i32> = Box::new(1)\n    *b = 2\n    print(b)\n}\n", {}},
    };
    for (const auto& row : rows) expect_published(row);
}

// A variable that holds a &mut can be pointed elsewhere or written through. Assigning a plain i32
// to it suggests the second was meant, so the help shows the form with the star and the variable's
// own name.
TEST(AnalysisStmtAssignment, MutRefHelp) {
    auto run = analyze_source("fn main() {\n    let mut a = 1\n    let mut p: &mut i32 = &mut a\n    p = 5\n    print(p)\n}\n");
    EXPECT_EQ(run->help_of("type mismatch in assignment: expected &mut i32, got i32"),
              "to change the value it points to, write '*p = ...'");
}

// What matters is where the call stands. As a plain statement its new collection is lost, and the
// warning is placed at the dot (3:6). As the last expression of a block that gives u its value,
// the same call is used.
TEST(AnalysisStmtBlocks, UnusedCollectionResult) {
    const PublishedCase rows[] = {
        {"fn main() {\n    let v = vec![3, 1, 2]\n    v.sorted()\n    print(v)\n}\n",
         {"warning 3:6 'sorted()' returns a new collection; the result is unused"}},
        // Kept, or the value of a block, it is used.
        {"fn main() {\n    let v = vec![3, 1, 2]\n    let w = v.sorted()\n    let u = {\n        v.sorted()\n    }\n"
         "    print(w, u)\n}\n",
         {}},
    };
    for (const auto& row : rows) expect_published(row);
    const auto run = analyze_source("fn main() {\n    let v = vec![3, 1, 2]\n    v.sorted()\n    print(v)\n}\n");
    // The receiver's name is repeated in the help, so the suggested line can be typed as it
    // stands.
    EXPECT_EQ(run->help_of("'sorted()' returns a new collection; the result is unused"),
              "keep it: 'v = v.sorted()', or 'let r = v.sorted()'");
}

// A statement after a return or a break in the same block gets the warning, which names the line
// of the jump.
TEST(AnalysisStmtBlocks, UnreachableCode) {
    // In the first row y is declared nowhere and x is never read, yet neither is reported, which
    // shows that checking stops at the warning. Its position is 3:9 and not 3:5 because a let is
    // placed at its variable's name.
    const PublishedCase rows[] = {
        // One warning, at the first unreachable statement; the rest is not visited.
        {"fn f() -> i32 {\n    return 1\n    let x = 2\n    y\n}\nfn main() {\n    print(f())\n}\n",
         {"warning 3:9 unreachable code after line 2"}},
        {"fn main() {\n    loop {\n        break\n        print(1)\n    }\n}\n",
         {"warning 4:9 unreachable code after line 3"}},
        // A call of panic does not lead to the warning.
        {"fn main() {\n    panic(\"x\")\n    print(1)\n}\n", {}},
    };
    for (const auto& row : rows) expect_published(row);
}

}  // namespace
}  // namespace kest::testing
