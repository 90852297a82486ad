// Conditionals, loops, jumps and returns through the whole analysis.
#include <gtest/gtest.h>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

// Runs whole programs through the analysis and compares the diagnostics they publish, text and
// position included, with the list in each row; an empty list means the program must be accepted
// without a warning. The rows cover conditions and loop variables, then break and continue, then
// return. Help texts are not part of these lists, so they are looked up separately by message.
TEST(AnalysisStmtConditions, PublishedLists) {
    // Positions are line:column, counted from 1. A condition of the wrong type is reported at the
    // statement's keyword (2:5 for the if), an undeclared name at the name itself (2:8). In the
    // row with an immutable outer i, the initialiser and the step are each an assignment, hence
    // two errors on one line, at columns 9 and 23. Where i is gone after its loop, even Ok, two
    // edits away, is close enough to be suggested.
    const PublishedCase rows[] = {
        {"fn main() {\n    if 1 {\n        print(1)\n    }\n}\n", {"error 2:5 if condition must be bool, got i32"}},
        // An undeclared condition reports itself, and nothing more.
        {"fn main() {\n    if ready_flag {\n    }\n}\n", {"error 2:8 use of undeclared identifier 'ready_flag'"}},
        {"fn main() {\n    while \"s\" {\n    }\n}\n", {"error 2:5 while condition must be bool, got string"}},
        // The three-clause for accepts an unknown condition.
        {"fn main() {\n    for i = 0; upper_bound < 3; i = i + 1 {\n    }\n}\n",
         {"error 2:16 use of undeclared identifier 'upper_bound'"}},
        {"fn main() {\n    for i = 0; 5; i = i + 1 {\n    }\n}\n", {"error 2:5 for condition must be bool, got i32"}},
        // The generated `let mut i` lives for the loop only.
        {"fn main() {\n    for i = 0; i < 3; i = i + 1 {\n        print(i)\n    }\n    print(i)\n}\n",
         {"error 5:11 use of undeclared identifier 'i'; did you mean 'Ok'?"}},
        {"fn main() {\n    for x in ..5 {\n        print(x)\n    }\n}\n",
         {"error 2:14 cannot iterate a range without a start"}},
        // Loop variables get their element types.
        {"fn main() {\n    let v = [1, 2, 3]\n    for x in v {\n        let y: string = x\n        print(y)\n    }\n}\n",
         {"error 4:13 type mismatch in variable initialization: expected string, got i32"}},
        {"fn main() {\n    for i in 0..10 {\n        let s: string = i\n        print(s)\n    }\n}\n",
         {"error 3:13 type mismatch in variable initialization: expected string, got i32"}},
        // With an `i` in scope the initialiser stays an assignment to it.
        {"fn main() {\n    let mut i = 5\n    for i = 0; i < 3; i = i + 1 {\n    }\n    print(i)\n}\n", {}},
        {"fn main() {\n    let i = 5\n    for i = 0; i < 3; i = i + 1 {\n    }\n    print(i)\n}\n",
         {"error 3:9 cannot assign to immutable variable 'i'", "error 3:23 cannot assign to immutable variable 'i'"}},
        // while-let and tuple loop bindings take the payload and element types.
        {"fn main() {\n    let mut stack = vec![1, 2]\n    while let Some(top) = stack.pop() {\n        let s: string = top\n"
         "        print(s)\n    }\n}\n",
         {"error 4:13 type mismatch in variable initialization: expected string, got i32"}},
        {"fn main() {\n    let names = vec![\"a\", \"b\"]\n    for (i, n) in names.enumerate() {\n        let k: string = i\n"
         "        let m: i32 = n\n        print(k, m)\n    }\n}\n",
         {"error 4:13 type mismatch in variable initialization: expected string, got i32",
          "error 5:13 type mismatch in variable initialization: expected i32, got string"}},
        // if-let bindings are immutable.
        {"fn main() {\n    let o: Option<i32> = Some(1)\n    if let Some(v) = o {\n        v = 2\n    }\n}\n",
         {"error 4:9 cannot assign to immutable variable 'v'"}},
    };
    for (const auto& row : rows) expect_published(row);
}

// The table above covers an exclusive range; the inclusive one gives the same message, and its
// help keeps the ..= form.
TEST(AnalysisStmtConditions, RangeHelp) {
    auto run = analyze_source("fn main() {\n    for x in ..=5 {\n        print(x)\n    }\n}\n");
    EXPECT_EQ(run->help_of("cannot iterate a range without a start"), "give it a start, as in '0..=end'");
}

// Two facts decide whether a jump is legal: the loops around it and the value-producing blocks
// around it. The value block is what gets reported when both are wrong: a continue in such a block
// with no loop at all gives that message alone, not the one about being outside a loop.
TEST(AnalysisStmtJumps, PublishedLists) {
    // The first break with a value fixes the type of a value loop: after break 1, break "x" is the
    // one reported, and two i32 breaks make r an i32, which the last row shows by assigning it to
    // a string. A break belongs to its nearest loop, so break 5 inside the while cannot supply the
    // outer loop's value. For the loop with a bare break, the error at 3:9 comes before the one at
    // 2:13, because whether a loop ever produces a value is known only after its body.
    const PublishedCase rows[] = {
        {"fn main() {\n    break\n}\n", {"error 2:5 break outside loop"}},
        {"fn main() {\n    continue\n}\n", {"error 2:5 continue outside loop"}},
        // Inside a block used as a value, in a loop or not.
        {"fn main() {\n    loop {\n        let v = {\n            break\n        }\n        print(v)\n    }\n}\n",
         {"error 4:13 'break' cannot be used inside a block that produces a value"}},
        {"fn main() {\n    let v = {\n        continue\n    }\n    print(v)\n}\n",
         {"error 3:9 'continue' cannot be used inside a block that produces a value"}},
        {"fn f() -> i32 {\n    let v = {\n        return 1\n    }\n    return v\n}\nfn main() {\n    print(f())\n}\n",
         {"error 3:9 'return' cannot be used inside a block that produces a value"}},
        // A closure resets the value-block depth; loops are not reset by closures.
        {"fn main() {\n    let v = {\n        let f = |x: i32| {\n            return x\n        }\n        f(1)\n    }\n"
         "    print(v)\n}\n",
         {}},
        {"fn main() {\n    loop {\n        let f = || {\n            break\n        }\n        f()\n        break\n    }\n}\n", {}},
        // Value loops.
        {"fn main() {\n    let c = true\n    let r = loop {\n        if c {\n            break 1\n        }\n"
         "        break \"x\"\n    }\n    print(r)\n}\n",
         {"error 7:9 this 'break' produces string but an earlier one produced i32"}},
        {"fn main() {\n    let r = loop {\n        break\n    }\n    print(r)\n}\n",
         {"error 3:9 'break' in a 'loop' used as a value needs a value",
          "error 2:13 this 'loop' is used as a value but never produces one"}},
        {"fn main() {\n    let c = true\n    let r = loop {\n        while c {\n            break 5\n        }\n"
         "        break 1\n    }\n    print(r)\n}\n",
         {"error 5:13 'break' with a value can only leave a 'loop' used as a value"}},
        {"fn main() {\n    let c = true\n    let r = loop {\n        if c {\n            break 1\n        }\n"
         "        break 2\n    }\n    let s: string = r\n    print(s)\n}\n",
         {"error 9:9 type mismatch in variable initialization: expected string, got i32"}},
    };
    for (const auto& row : rows) expect_published(row);
}

// A function with no declared return type expects void, so returning 1 from it is a mismatch and
// not ignored. Errors stand at the return keyword, or at the trailing expression when there is no
// return.
TEST(AnalysisStmtReturns, PublishedLists) {
    // In the last row the if is the trailing expression and each branch ends in an i32, so the
    // function needs no return statement to satisfy its declared type.
    const PublishedCase rows[] = {
        {"fn f() -> i32 {\n    return \"s\"\n}\nfn main() {\n    print(f())\n}\n",
         {"error 2:5 return type mismatch: expected i32, got string"}},
        {"fn f() {\n    return 1\n}\nfn main() {\n    f()\n}\n",
         {"error 2:5 return type mismatch: expected void, got i32"}},
        // A trailing expression becomes the return value and is checked like one.
        {"fn f() -> bool {\n    1\n}\nfn main() {\n    print(f())\n}\n",
         {"error 2:5 return type mismatch: expected bool, got i32"}},
        {"fn f(c: bool) -> i32 {\n    if c {\n        1\n    } else {\n        2\n    }\n}\nfn main() {\n    print(f(true))\n}\n",
         {}},
    };
    for (const auto& row : rows) expect_published(row);
}

}  // namespace
}  // namespace kest::testing
