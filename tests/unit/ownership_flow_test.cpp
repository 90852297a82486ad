// The ownership flow walk: moves and uses, partial moves, branches and loops,
// borrows and their conflicts, borrows that outlive their owner and returned
// references. Every program is clean for semantic analysis; the annotations
// analysis would leave are set by hand where a case needs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/syntax/ast.h"
#include "support/ownership_run.h"

namespace kest::frontend {
namespace {

using kest::testing::check_ownership;
using kest::testing::nth_node;
using kest::testing::OwnershipSetup;

// Pairs one program with the complete text the ownership check should report for it. Entries of
// kFlowCases go through check_ownership with no setup function, so they cover only what the walk
// can tell without annotations set by hand. Cases that need some are separate tests further down,
// which pass a callback as the second argument.
struct FlowCase {
    // Only printed, never used to build the test name, so it has no limits on its characters. Keep
    // it unique all the same, since it is what identifies a failing entry.
    const char* name;
    const char* source;
    // The whole report as one string. An error starts with its line:column, its notes follow on
    // lines indented by two spaces, and lines are joined by \\n with none after the last. An empty
    // string means that nothing may be reported. No severity is written, unlike in the published
    // form.
    const char* expected;
};

// Has to share a namespace with FlowCase for googletest to find it. The table is instantiated
// without a name generator, so this output is what links a numbered test to its entry.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: each test gets its program and its expected text from the parameter alone.
class OwnershipFlow : public ::testing::TestWithParam<FlowCase> {};

// The notes are compared along with the errors, so a case also fixes where the walk remembers the
// move or borrow, and not just where it finds the conflict.
TEST_P(OwnershipFlow, Reports) {
    EXPECT_EQ(check_ownership(GetParam().source), GetParam().expected) << GetParam().source;
}

// Many entries come in pairs that differ in one detail, so a change that fixes one can break its
// partner. A move in one branch gives \"possibly-moved\", a move in both gives \"moved\" with the
// note on the first branch, and a moving branch that returns gives nothing. Likewise a move in a
// while body is an error at 6:14 whose note is also 6:14, since the earlier move is the same
// expression one pass before, but adding a break removes it.
const FlowCase kFlowCases[] = {
    {"use_after_move",
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let t: string = s\n"
     "    print(s)\n"
     "}\n",
     "4:11 use of moved value: 's'\n"
     "  note 3:21 value moved here"},
    {"move_into_call_twice",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    take(s)\n"
     "    take(s)\n"
     "}\n",
     "5:10 use of moved value: 's'\n"
     "  note 4:10 value moved here"},
    {"reference_parameter_only_reads",
     "fn look(x: &string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    look(&s)\n"
     "    look(&s)\n"
     "    print(s)\n"
     "}\n",
     ""},
    {"copy_values_never_move",
     "fn take(x: i32) { }\n"
     "fn main() {\n"
     "    let n: i32 = 1\n"
     "    take(n)\n"
     "    take(n)\n"
     "    let t: (i32, bool) = (n, true)\n"
     "    let u: (i32, bool) = t\n"
     "    print(t.0)\n"
     "}\n",
     ""},
    {"tuple_with_string_moves",
     "fn take(x: (string, i32)) { }\n"
     "fn main() {\n"
     "    let t: (string, i32) = (\"a\", 1)\n"
     "    take(t)\n"
     "    take(t)\n"
     "}\n",
     "5:10 use of moved value: 't'\n"
     "  note 4:10 value moved here"},
    {"result_of_strings_moves",
     "fn take(x: Result<string, string>) { }\n"
     "fn main() {\n"
     "    let r: Result<string, string> = Ok(\"a\")\n"
     "    take(r)\n"
     "    take(r)\n"
     "}\n",
     "5:10 use of moved value: 'r'\n"
     "  note 4:10 value moved here"},
    {"clone_keeps_the_original",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    take(s.clone())\n"
     "    take(s.clone())\n"
     "    take(s)\n"
     "}\n",
     ""},
    {"reassigned_after_move",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let mut s: string = \"a\"\n"
     "    take(s)\n"
     "    s = \"b\"\n"
     "    take(s)\n"
     "}\n",
     ""},
    {"partial_move_of_field",
     "struct P { name: string, age: i32 }\n"
     "fn main() {\n"
     "    let p: P = P { name: \"a\", age: 1 }\n"
     "    let n: string = p.name\n"
     "    print(p.age)\n"
     "    print(p.name)\n"
     "    let q: P = p\n"
     "}\n",
     "6:11 use of moved value: 'p.name'\n"
     "  note 4:21 field moved here\n"
     "7:16 use of partially moved value: 'p'\n"
     "  note 4:21 field moved here"},
    {"destructuring_moves_only_the_parts_it_binds",
     "struct P { name: string, age: i32 }\n"
     "fn main() {\n"
     "    let pair: (i32, string) = (1, \"sum\")\n"
     "    let (n, s) = pair\n"
     "    print(pair.0)\n"
     "    print(pair.1)\n"
     "    let p: P = P { name: \"a\", age: 1 }\n"
     "    let P { name, age } = p\n"
     "    print(p.age)\n"
     "    let q: P = p\n"
     "}\n",
     "6:11 use of moved value: 'pair.1'\n"
     "  note 4:18 field moved here\n"
     "10:16 use of partially moved value: 'p'\n"
     "  note 8:27 field moved here"},
    {"destructuring_only_copy_parts_leaves_the_whole",
     "struct P { name: string, age: i32 }\n"
     "fn main() {\n"
     "    let p: P = P { name: \"a\", age: 1 }\n"
     "    let P { age } = p\n"
     "    let q: P = p\n"
     "}\n",
     ""},
    {"field_assigned_again_is_whole",
     "struct P { name: string, age: i32 }\n"
     "fn main() {\n"
     "    let mut p: P = P { name: \"a\", age: 1 }\n"
     "    let n: string = p.name\n"
     "    p.name = \"b\"\n"
     "    let q: P = p\n"
     "}\n",
     ""},
    {"possibly_moved_after_if",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let c: bool = true\n"
     "    if c {\n"
     "        take(s)\n"
     "    }\n"
     "    print(s)\n"
     "}\n",
     "8:11 use of possibly-moved value: 's'\n"
     "  note 6:14 value moved here, on a path that may have run"},
    {"moved_on_both_branches",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let c: bool = true\n"
     "    if c {\n"
     "        take(s)\n"
     "    } else {\n"
     "        take(s)\n"
     "    }\n"
     "    print(s)\n"
     "}\n",
     "10:11 use of moved value: 's'\n"
     "  note 6:14 value moved here"},
    {"moving_branch_returns",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let c: bool = true\n"
     "    if c {\n"
     "        take(s)\n"
     "        return\n"
     "    }\n"
     "    print(s)\n"
     "}\n",
     ""},
    {"possibly_moved_after_match",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let n: i32 = 2\n"
     "    match n {\n"
     "        1 => take(s),\n"
     "        _ => print(n)\n"
     "    }\n"
     "    print(s)\n"
     "}\n",
     "9:11 use of possibly-moved value: 's'\n"
     "  note 6:19 value moved here, on a path that may have run"},
    {"moved_in_previous_iteration",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let mut i: i32 = 0\n"
     "    while i < 3 {\n"
     "        take(s)\n"
     "        i = i + 1\n"
     "    }\n"
     "}\n",
     "6:14 use of moved value: 's'\n"
     "  note 6:14 value moved here, in the previous iteration of the loop"},
    {"move_then_break",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    let mut i: i32 = 0\n"
     "    while i < 3 {\n"
     "        take(s)\n"
     "        break\n"
     "    }\n"
     "}\n",
     ""},
    {"loop_moves_then_breaks_moved_after",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    loop {\n"
     "        take(s)\n"
     "        break\n"
     "    }\n"
     "    print(s)\n"
     "}\n",
     "8:11 use of moved value: 's'\n"
     "  note 5:14 value moved here"},
    {"loop_without_break_ends_the_path",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    loop {\n"
     "        print(1)\n"
     "    }\n"
     "    take(s)\n"
     "    take(s)\n"
     "}\n",
     ""},
    {"statements_after_return_not_walked",
     "fn take(x: string) { }\n"
     "fn main() {\n"
     "    let s: string = \"a\"\n"
     "    take(s)\n"
     "    return\n"
     "    take(s)\n"
     "}\n",
     ""},
    {"assign_while_borrowed",
     "fn main() {\n"
     "    let mut x: i32 = 1\n"
     "    let r: &i32 = &x\n"
     "    x = 2\n"
     "    print(r)\n"
     "}\n",
     "4:5 cannot assign to 'x' while it is borrowed\n"
     "  note 3:19 borrow of 'x' here, held by 'r'\n"
     "  note 5:11 borrow later used here"},
    {"assign_after_last_use_of_borrow",
     "fn main() {\n"
     "    let mut x: i32 = 1\n"
     "    let r: &i32 = &x\n"
     "    print(r)\n"
     "    x = 2\n"
     "    print(x)\n"
     "}\n",
     ""},
    {"read_while_mutably_borrowed",
     "fn main() {\n"
     "    let mut x: i32 = 1\n"
     "    let r: &mut i32 = &mut x\n"
     "    print(x)\n"
     "    print(r)\n"
     "}\n",
     "4:11 cannot use 'x' while it is mutably borrowed\n"
     "  note 3:23 mutable borrow of 'x' here, held by 'r'\n"
     "  note 5:11 borrow later used here"},
    {"two_shared_borrows",
     "fn main() {\n"
     "    let x: i32 = 1\n"
     "    let a: &i32 = &x\n"
     "    let b: &i32 = &x\n"
     "    print(x)\n"
     "    print(a)\n"
     "    print(b)\n"
     "}\n",
     ""},
    {"second_mutable_borrow",
     "fn main() {\n"
     "    let mut x: i32 = 1\n"
     "    let a: &mut i32 = &mut x\n"
     "    let b: &mut i32 = &mut x\n"
     "    print(a)\n"
     "    print(b)\n"
     "}\n",
     "4:28 cannot borrow 'x' as mutable more than once at a time\n"
     "  note 3:23 mutable borrow of 'x' here, held by 'a'\n"
     "  note 5:11 borrow later used here"},
    {"borrow_held_across_loop",
     "fn main() {\n"
     "    let mut x: i32 = 1\n"
     "    let r: &i32 = &x\n"
     "    let mut i: i32 = 0\n"
     "    while i < 2 {\n"
     "        print(r)\n"
     "        x = i\n"
     "        i = i + 1\n"
     "    }\n"
     "}\n",
     "7:9 cannot assign to 'x' while it is borrowed\n"
     "  note 3:19 borrow of 'x' here, held by 'r'\n"
     "  note 6:15 borrow later used here"},
    {"two_mutable_borrows_in_one_call",
     "fn both(a: &mut i32, b: &mut i32) { }\n"
     "fn main() {\n"
     "    let mut v: i32 = 1\n"
     "    both(&mut v, &mut v)\n"
     "}\n",
     "4:18 cannot borrow 'v' as mutable more than once in the same call\n"
     "  note 4:10 first borrow of 'v' here"},
    {"shared_then_mutable_in_one_call",
     "fn both(a: &i32, b: &mut i32) { }\n"
     "fn main() {\n"
     "    let mut v: i32 = 1\n"
     "    both(&v, &mut v)\n"
     "}\n",
     "4:14 cannot borrow 'v' as mutable because it is also borrowed as immutable in the same call\n"
     "  note 4:10 first borrow of 'v' here"},
    {"mutable_then_shared_in_one_call",
     "fn both(a: &mut i32, b: &i32) { }\n"
     "fn main() {\n"
     "    let mut v: i32 = 1\n"
     "    both(&mut v, &v)\n"
     "}\n",
     "4:18 cannot borrow 'v' as immutable because it is also borrowed as mutable in the same call\n"
     "  note 4:10 first borrow of 'v' here"},
    {"two_shared_in_one_call",
     "fn both(a: &i32, b: &i32) { }\n"
     "fn main() {\n"
     "    let v: i32 = 1\n"
     "    both(&v, &v)\n"
     "}\n",
     ""},
    {"does_not_live_long_enough",
     "fn main() {\n"
     "    let y: i32 = 1\n"
     "    let mut r: &i32 = &y\n"
     "    {\n"
     "        let x: i32 = 5\n"
     "        r = &x\n"
     "    }\n"
     "    print(r)\n"
     "}\n",
     "6:13 'x' does not live long enough\n"
     "  note 8:11 borrow later used here, after 'x' is gone"},
    {"inner_borrow_not_used_after_block",
     "fn main() {\n"
     "    let y: i32 = 1\n"
     "    let mut r: &i32 = &y\n"
     "    {\n"
     "        let x: i32 = 5\n"
     "        r = &x\n"
     "        print(r)\n"
     "    }\n"
     "}\n",
     ""},
    {"return_reference_to_local",
     "fn make(v: &i32) -> &i32 {\n"
     "    let x: i32 = 1\n"
     "    return &x\n"
     "}\n",
     "3:5 cannot return a reference to local variable 'x'\n"
     "  note 2:9 'x' is declared here"},
    {"return_reference_to_owned_parameter",
     "fn make(v: &i32, w: string) -> &string {\n"
     "    return &w\n"
     "}\n",
     "2:5 cannot return a reference to parameter 'w', which this function owns\n"
     "  note 1:18 'w' is declared here"},
    {"lifetime_mismatch",
     "fn pick<'a, 'b>(a: &'a str, b: &'b str) -> &'a str {\n"
     "    return b\n"
     "}\n",
     "2:5 lifetime mismatch: the returned reference must live for 'a, but it borrows from 'b', whose lifetime "
     "is 'b"},
    {"lifetime_mismatch_unannotated",
     "fn pick<'a>(a: &'a str, b: &mut str) -> &'a str {\n"
     "    return b\n"
     "}\n",
     "2:5 lifetime mismatch: the returned reference must live for 'a, but it borrows from 'b', which has no "
     "lifetime annotation"},
    {"return_borrowed_parameter",
     "fn first(v: &Vec<i32>) -> &i32 {\n"
     "    return &v[0]\n"
     "}\n",
     ""},
    {"static_return_from_parameter",
     "fn name(s: &'static str) -> &'static str {\n"
     "    return s\n"
     "}\n",
     "2:5 cannot return data borrowed from 's' as 'static"},
};

INSTANTIATE_TEST_SUITE_P(Table, OwnershipFlow, ::testing::ValuesIn(kFlowCases));

// Method calls that analysis resolved to the user type Point.
void resolve_methods_to_point(AstModule& module, OwnershipSetup&) {
    // Asks for the call with index 0, 1, 2 and so on until nth_node returns null, which ends the
    // loop. Every method call is marked, whatever its receiver, so in the clean program below
    // names.len() and names[0].clone() also carry Point although Point declares neither method.
    for (std::size_t i = 0; auto* call = nth_node<AstMethodCallExpr>(module, i); ++i) call->lookup_type = "Point";
}

const char* const kPoint =
    "struct Point { x: i32 }\n"
    "impl Point {\n"
    "    fn show(&self) { }\n"
    "    fn grow(&mut self) { }\n"
    "    fn consume(self) { }\n"
    "    fn absorb(&mut self, s: string) { }\n"
    "}\n";

// A moved receiver is worded as a borrow of a moved value, not as a use, even though consume takes
// self by value.
TEST(OwnershipFlowMethods, MovedValueAsReceiver) {
    EXPECT_EQ(check_ownership(std::string(kPoint) +
                                  "fn main() {\n"
                                  "    let p: Point = Point { x: 1 }\n"
                                  "    let q: Point = p\n"
                                  "    p.consume()\n"
                                  "}\n",
                              resolve_methods_to_point),
              "11:5 borrow of moved value: 'p'\n"
              "  note 10:20 value moved here");
}

// The signature found through lookup_type has to decide what happens to the argument: absorb
// borrows its receiver but takes s by value.
TEST(OwnershipFlowMethods, ByValueParameterOfMethodMovesTheArgument) {
    EXPECT_EQ(check_ownership(std::string(kPoint) +
                                  "fn main() {\n"
                                  "    let mut p: Point = Point { x: 1 }\n"
                                  "    let s: string = \"a\"\n"
                                  "    p.absorb(s)\n"
                                  "    print(s)\n"
                                  "}\n",
                              resolve_methods_to_point),
              "12:11 use of moved value: 's'\n"
              "  note 11:14 value moved here");
}

// The receiver of a &mut self method counts as a mutable borrow although the call has no &mut
// written in it.
TEST(OwnershipFlowMethods, MutatingMethodWhileSharedBorrowIsUsed) {
    EXPECT_EQ(check_ownership(std::string(kPoint) +
                                  "fn main() {\n"
                                  "    let mut p: Point = Point { x: 1 }\n"
                                  "    let r: &Point = &p\n"
                                  "    p.grow()\n"
                                  "    r.show()\n"
                                  "}\n",
                              resolve_methods_to_point),
              "11:5 cannot borrow 'p' as mutable because it is also borrowed as immutable\n"
              "  note 10:21 borrow of 'p' here, held by 'r'\n"
              "  note 12:5 borrow later used here");
}

// The receiver and the arguments belong to one call, so they are checked against each other just
// like two arguments of a plain function.
TEST(OwnershipFlowMethods, MutatingReceiverWithBorrowedArgument) {
    EXPECT_EQ(check_ownership(std::string(kPoint) +
                                  "impl Point { fn add(&mut self, other: &Point) { } }\n"
                                  "fn main() {\n"
                                  "    let mut p: Point = Point { x: 1 }\n"
                                  "    p.add(&p)\n"
                                  "}\n",
                              resolve_methods_to_point),
              "11:11 cannot borrow 'p' as immutable because it is also borrowed as mutable in the same call\n"
              "  note 11:5 first borrow of 'p' here");
}

// Guards against false errors: short borrows by method calls must end with the call, so that p can
// be borrowed again on the next line.
TEST(OwnershipFlowMethods, CleanProgramWithMethodsAndBorrows) {
    // r is last used by r.show(), so the second p.grow() is allowed. Cloning names[0] leaves the
    // vector whole, which is why names.len() is still accepted afterwards.
    EXPECT_EQ(check_ownership(std::string(kPoint) +
                                  "fn main() {\n"
                                  "    let mut p: Point = Point { x: 1 }\n"
                                  "    p.show()\n"
                                  "    p.grow()\n"
                                  "    let r: &Point = &p\n"
                                  "    r.show()\n"
                                  "    p.grow()\n"
                                  "    let names: Vec<string> = vec![\"a\", \"b\"]\n"
                                  "    let first: string = names[0].clone()\n"
                                  "    print(names.len())\n"
                                  "    print(first)\n"
                                  "}\n",
                              resolve_methods_to_point),
              "");
}

// Checks that the loop variable starts each pass unmoved, unlike a variable declared outside the
// loop, while two moves within one pass remain an error.
TEST(OwnershipFlowLoops, ForLoopVariableIsFreshEachIteration) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        auto* loop = nth_node<AstForInStmt>(m);
        // The type is keyed by the address of the var_name member inside the tree, so the entry
        // fits only this very node. The type has to be string for the test to mean anything,
        // because a copied type such as i32 could be passed to take twice without an error.
        setup.node_types[&loop->var_name] = "string";
    };
    const std::string head =
        "fn take(x: string) { }\n"
        "fn main() {\n"
        "    let names: Vec<string> = vec![\"a\"]\n"
        "    for name in names {\n";
    // One move per pass is clean. Reading names after the loop is clean as well, because
    // consumes_iterable is not set here; the next test sets it and expects the opposite.
    EXPECT_EQ(check_ownership(head + "        take(name)\n    }\n    print(names)\n}\n", annotate), "");
    // The second take, at 6:14, is blamed on the one at 5:14 in the same pass, so the note must
    // not speak of a previous iteration.
    EXPECT_EQ(check_ownership(head + "        take(name)\n        take(name)\n    }\n}\n", annotate),
              "6:14 use of moved value: 'name'\n"
              "  note 5:14 value moved here");
}

// Whether a for loop takes its iterable is read from a flag on the loop node, which this test sets
// by hand in the callback.
TEST(OwnershipFlowLoops, LoopOverOwnedVariableConsumesIt) {
    // The move is placed at the iterable in the loop header, 3:17, and not at the loop body, so
    // the later read at 6:11 points back to where names was given up.
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let names: Vec<string> = vec![\"a\"]\n"
                              "    for name in names {\n"
                              "        print(name)\n"
                              "    }\n"
                              "    print(names)\n"
                              "}\n",
                              [](AstModule& m, OwnershipSetup&) { nth_node<AstForInStmt>(m)->consumes_iterable = true; }),
              "6:11 use of moved value: 'names'\n"
              "  note 3:17 value moved here");
}

// A match on a plain variable takes its content only when the pattern fits, so the state after the
// if is a mix of a path that moved o and one that did not.
TEST(OwnershipFlowBranches, IfLetMovesThePlainSubject) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        // Gives the binding v an owned type, keyed by the member's address in the tree as for the
        // loop variable above.
        setup.node_types[&nth_node<AstIfStmt>(m)->binding] = "string";
    };
    // If o is Some, its string moves into v at 3:22; if it is None, nothing moves. Joining the two
    // paths after the block gives \"possibly-moved\" at 6:11, not \"moved\".
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let o: Option<string> = Some(\"a\")\n"
                              "    if let Some(v) = o {\n"
                              "        print(v)\n"
                              "    }\n"
                              "    print(o)\n"
                              "}\n",
                              annotate),
              "6:11 use of possibly-moved value: 'o'\n"
              "  note 3:22 value moved here, on a path that may have run");
}

// The realistic programs of the corpus that list no error: the checker finds
// nothing in them either (no false error on clean code).
TEST(OwnershipClean, CorpusPrograms) {
    namespace fs = std::filesystem;
    // With an error code, a directory that cannot be opened gives an empty iteration instead of an
    // exception, and the count at the end then turns that into a failure.
    std::error_code ec;
    int checked = 0;
    // Looks only at files directly in programs, not in folders below it, so a program placed in a
    // subfolder is not checked here.
    for (const auto& entry : fs::directory_iterator(fs::path(KEST_FIXTURES_DIR) / "programs", ec)) {
        if (entry.path().extension() != ".kest") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // A single error marker anywhere in the text excludes the whole file, since this test can
        // only state that a program has no report at all.
        if (text.str().find("//~ error") != std::string::npos) continue;
        // No setup function is passed, so these programs run without annotations set by hand. The
        // path is printed because all files share this one test, and the loop goes on after a
        // failure to show every file that has a false error.
        EXPECT_EQ(check_ownership(text.str()), "") << entry.path();
        ++checked;
    }
    // Without this check the test would pass when the folder is missing, empty or holds only
    // programs with error markers.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kest::frontend
