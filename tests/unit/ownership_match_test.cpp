// The ownership walk of matches, closures and defer, the places protected
// while a loop iterates them or a match arm borrows them, and the rules on
// values with destructors. Programs are clean for semantic analysis; the
// annotations analysis would leave are set by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/syntax/ast.h"
#include "support/ownership_run.h"
#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

using kest::testing::check_ownership;
using kest::testing::nth_node;
using kest::testing::OwnershipSetup;

// A type with a destructor, as analysis would report it.
const char* const kRes =
    "struct Res { id: i32 }\n"
    "impl Drop for Res { fn drop(&mut self) { } }\n"
    "fn take(r: Res) { }\n";

// Shared setup for the tests whose only annotation is that `Res` has a destructor. It replaces the
// whole `drop_types` set, so a test that needs further annotations passes its own callback and
// names `Res` there again.
void with_res(AstModule&, OwnershipSetup& setup) { setup.drop_types = {"Res"}; }

// The loop protects `v` only while it runs: the push in the body is refused, and the same call
// after the closing brace adds no error. Both positions are the dot of a method call, 4:10 in
// `v.push(1)` and 3:15 in `v.iter()`.
TEST(OwnershipIteration, MutatingTheIteratedCollection) {
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let mut v: Vec<i32> = vec![1, 2]\n"
                              "    for x in v.iter() {\n"
                              "        v.push(1)\n"
                              "    }\n"
                              "    v.push(3)\n"
                              "}\n"),
              "4:10 cannot call 'push' on 'v' while iterating over it\n"
              "  note 3:15 the loop iterates over 'v' here");
}

// Protection is per place, not per variable. With `a.items` iterated, assigning the sibling field
// `a.count` is accepted, but assigning `a` would replace the iterated vector along with it, so
// that is refused. The protected place is found through the whole `iter().rev()` chain, and the
// note points at the last call in it, the dot at 8:28. An element write such as `v[0] = 0` counts
// as an assignment to `v`.
TEST(OwnershipIteration, AssigningAnElementOrTheOwnerOfAField) {
    EXPECT_EQ(check_ownership("struct Bag { items: Vec<i32>, count: i32 }\n"
                              "fn main() {\n"
                              "    let mut v: Vec<i32> = vec![1, 2]\n"
                              "    for x in &v {\n"
                              "        v[0] = 0\n"
                              "    }\n"
                              "    let mut a: Bag = Bag { items: vec![1], count: 0 }\n"
                              "    for x in a.items.iter().rev() {\n"
                              "        a.count = 2\n"
                              "        a = Bag { items: vec![], count: 1 }\n"
                              "    }\n"
                              "}\n"),
              "5:10 cannot assign to 'v' while iterating over it\n"
              "  note 4:14 the loop iterates over 'v' here\n"
              "10:9 cannot assign to 'a' while iterating over 'a.items'\n"
              "  note 8:28 the loop iterates over 'a.items' here");
}

// None of these loops iterates over a variable's own storage: `v.clone()` gives a separate vector,
// `0..3` is a range and `make()` returns a new value. Pushing to `v` in the body must therefore
// stay allowed, even where `v` appears in the loop header.
TEST(OwnershipIteration, LoopsThatProtectNothing) {
    EXPECT_EQ(check_ownership("fn make() -> Vec<i32> { return vec![1] }\n"
                              "fn main() {\n"
                              "    let mut v: Vec<i32> = vec![1, 2]\n"
                              "    for x in v.clone() {\n"
                              "        v.push(x)\n"
                              "    }\n"
                              "    for i in 0..3 {\n"
                              "        v.push(i)\n"
                              "    }\n"
                              "    for x in make() {\n"
                              "        v.push(x)\n"
                              "    }\n"
                              "}\n"),
              "");
}

// An arm that runs under `match &opt` may hold `r`, a borrow into `opt`, so overwriting `opt`
// there is refused. The same assignment after the match gives no error, which shows that the
// borrow ends with the match and not with the function.
TEST(OwnershipMatch, AssigningTheBorrowedSubjectInAnArm) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        setup.drop_types = {"Res"};
        // Semantic analysis does not run here, so the flag it would leave on the match is set by
        // hand. Without an index, `nth_node` returns the first node of the type.
        nth_node<AstMatchExpr>(m)->subject_holds_drop = true;
    };
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn main() {\n"
                                  "    let mut opt: Option<Res> = None\n"
                                  "    match &opt {\n"
                                  "        Some(r) => { opt = None },\n"
                                  "        None => { }\n"
                                  "    }\n"
                                  "    opt = None\n"
                                  "}\n",
                              annotate),
              "7:22 cannot assign to 'opt' while a match arm borrows 'opt'\n"
              "  note 6:11 the match borrows 'opt' here");
}

// Only the `Some` arm takes the string out of `o`; the `None` arm leaves it alone. Joining the two
// paths makes `o` possibly moved, not moved. The note points at the pattern, 4:9, where the
// payload is bound, and not at the later `print(s)`.
TEST(OwnershipMatch, ArmThatTakesTheSubjectMovesItOnItsPath) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        auto* match = nth_node<AstMatchExpr>(m);
        // The cast relies on `Some(s)` being the first pattern of the first arm, so keep that
        // order when editing the program below.
        auto* some = dynamic_cast<AstOptionPattern*>(match->arms[0].patterns[0].get());
        // Types are looked up by the address of the binding inside the pattern, not by its name.
        // Calling it a `string` makes the binding take its payload instead of copying it.
        setup.node_types[&some->binding] = "string";
    };
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let o: Option<string> = Some(\"a\")\n"
                              "    match o {\n"
                              "        Some(s) => print(s),\n"
                              "        None => print(0)\n"
                              "    }\n"
                              "    print(o)\n"
                              "}\n",
                              annotate),
              "7:11 use of possibly-moved value: 'o'\n"
              "  note 4:9 value moved here, on a path that may have run");
}

// With a destructor payload matched by value, the subject is moved as a whole when the match
// starts. The error therefore says moved, not possibly moved, although the `None` arm takes
// nothing, and the note points at the subject, 6:11, instead of at a pattern as in the string case
// above.
TEST(OwnershipMatch, MatchOnDestructorPayloadMovesTheSubject) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        setup.drop_types = {"Res"};
        auto* match = nth_node<AstMatchExpr>(m);
        // The two flags go together here: the subject contains a value with a destructor, and it
        // is matched by value and not through a reference. The `match &opt` test sets only the
        // first one.
        match->subject_holds_drop = true;
        match->subject_by_value = true;
        auto* some = dynamic_cast<AstOptionPattern*>(match->arms[0].patterns[0].get());
        setup.node_types[&some->binding] = "Res";
    };
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn main() {\n"
                                  "    let o: Option<Res> = None\n"
                                  "    match o {\n"
                                  "        Some(r) => take(r),\n"
                                  "        None => { }\n"
                                  "    }\n"
                                  "    match o {\n"
                                  "        Some(r) => take(r),\n"
                                  "        None => { }\n"
                                  "    }\n"
                                  "}\n",
                              [&](AstModule& m, OwnershipSetup& setup) {
                                  // The shared callback annotates only the first match, so the
                                  // second one, at index 1, gets the same flags and binding type
                                  // here. The second match reports its subject once, and `take(r)`
                                  // in its arm adds no further error.
                                  annotate(m, setup);
                                  auto* second = nth_node<AstMatchExpr>(m, 1);
                                  second->subject_holds_drop = true;
                                  second->subject_by_value = true;
                                  auto* some = dynamic_cast<AstOptionPattern*>(second->arms[0].patterns[0].get());
                                  setup.node_types[&some->binding] = "Res";
                              }),
              "10:11 use of moved value: 'o'\n"
              "  note 6:11 value moved here");
}

// A `[move s]` capture moves `s` when the closure is created, so `print(s)` fails although `f` is
// never called. The move is placed at the opening bracket of the capture list, 3:13. The second
// capture does not become the new origin: its own error still refers back to 3:13.
TEST(OwnershipClosures, MoveCaptureThenUse) {
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let s: string = \"a\"\n"
                              "    let f = [move s] || s.len()\n"
                              "    print(s)\n"
                              "    let g = [move s] || s.len()\n"
                              "}\n"),
              "4:11 use of moved value: 's'\n"
              "  note 3:13 value moved here\n"
              // The second closure takes a value already gone: one error, at
              // the capture, and none for its body, which reads its own value.
              "5:13 use of moved value: 's'\n"
              "  note 3:13 value moved here");
}

// What a closure body does to an outside name does not change that name's state outside. `take(s)`
// inside `g` leaves `s` usable for the later `take(s)`, and `h` may read `i` in a loop that goes
// on to assign it. This holds for a `string`; for a type with a destructor the move inside the
// body is itself refused, as `MoveInsideClosureAndStructBase` shows.
TEST(OwnershipClosures, BodyIsCheckedInIsolation) {
    EXPECT_EQ(check_ownership("fn take(x: string) { }\n"
                              "fn main() {\n"
                              "    let s: string = \"a\"\n"
                              "    let n: i32 = 2\n"
                              "    let f = |x: i32| x + n\n"
                              "    let g = || { take(s) }\n"
                              "    let mut i: i32 = 0\n"
                              "    while i < 3 {\n"
                              "        let h = || { print(i) }\n"
                              "        i = i + 1\n"
                              "    }\n"
                              "    take(s)\n"
                              "    print(f(1))\n"
                              "}\n"),
              "");
}

// A closure marked as a C callback may not use any variable from outside it. The body uses two,
// yet one error is expected, placed at the closure itself. It names `a` although the body reads
// `b` first, so the choice does not follow the order of use.
TEST(OwnershipClosures, ClosurePassedToC) {
    EXPECT_EQ(check_ownership("fn main() {\n"
                              "    let a: i32 = 1\n"
                              "    let b: i32 = 2\n"
                              "    let f = || b + a\n"
                              "}\n",
                              [](AstModule& m, OwnershipSetup&) { nth_node<AstClosureExpr>(m)->is_c_callback = true; }),
              "4:13 a closure passed to C as a function pointer cannot use 'a' from outside it");
}

// The defer runs at the end of the scope, after `take(r)` would have given `r` away, so the move
// is refused even though the defer stands earlier in the text. The error is at the moved argument,
// 7:10, and the note at the block of the defer, 6:11.
TEST(OwnershipDestructors, DeferReadsThenMove) {
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn main() {\n"
                                  "    let r: Res = Res { id: 1 }\n"
                                  "    defer { print(r.id) }\n"
                                  "    take(r)\n"
                                  "}\n",
                              with_res),
              "7:10 cannot move 'r': a `defer` in this scope still reads it\n"
              "  note 6:11 the defer that reads 'r'");
}

// Counterpart of the test above: this defer belongs to the inner block and has already run when
// that block closes. Its hold on `r` must end there too, or the later `take(r)` would be refused.
TEST(OwnershipDestructors, DeferReaderEndsWithItsBlock) {
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn main() {\n"
                                  "    let r: Res = Res { id: 1 }\n"
                                  "    {\n"
                                  "        defer { print(r.id) }\n"
                                  "    }\n"
                                  "    take(r)\n"
                                  "}\n",
                              with_res),
              "");
}

// The refused `drop(r)` must leave `x` untouched, since otherwise `drop(x)` on the next line would
// report a moved value. `drop(x)` then counts as an ordinary move, so reading `x.id` afterwards is
// an error whose note points at the argument, 8:10.
TEST(OwnershipDestructors, DropOfABorrow) {
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn main() {\n"
                                  "    let x: Res = Res { id: 1 }\n"
                                  "    let r: &Res = &x\n"
                                  "    drop(r)\n"
                                  "    drop(x)\n"
                                  "    print(x.id)\n"
                                  "}\n",
                              with_res),
              "7:5 drop() takes ownership of a value; 'r' is a borrow\n"
              "9:11 use of moved value: 'x'\n"
              "  note 8:10 value moved here");
}

// Three ways to take a value from something that does not give it up: a borrowed parameter, a
// vector element and a dereference. Each has its own wording. The parameter needs no extra
// annotation, as `drop_types` is enough for it, while the other two expressions must be listed in
// `drop_places`.
TEST(OwnershipDestructors, MovesOutOfPlacesAndBorrows) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        setup.drop_types = {"Res"};
        setup.drop_places.insert(nth_node<AstIndexExpr>(m));
        // Index 1, because `&x` on the line before is the first unary expression. Adding another
        // one earlier in the program shifts this number.
        setup.drop_places.insert(nth_node<AstUnaryExpr>(m, 1));  // the dereference
    };
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn keep(r: &Res) {\n"
                                  "    take(r)\n"
                                  "}\n"
                                  "fn main() {\n"
                                  "    let v: Vec<Res> = vec![]\n"
                                  "    let first: Res = v[0]\n"
                                  "    let x: Res = Res { id: 1 }\n"
                                  "    let b: &Res = &x\n"
                                  "    let y: Res = *b\n"
                                  "}\n",
                              annotate),
              "5:10 cannot move 'r': it is a borrow of a value with a destructor\n"
              "9:23 cannot move a value with a destructor out of a field, element or reference\n"
              "12:18 cannot move a value with a destructor out of a reference");
}

// `..old` takes the remaining fields from a borrowed value, which is refused for a destructor type
// even though the only field, `id`, is given explicitly. The refused `take(r)` in `f` does not
// mark `r` as moved, so the `[move r]` capture of `g` is accepted, and its body only reads `r.id`.
TEST(OwnershipDestructors, MoveInsideClosureAndStructBase) {
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "fn rebuild(old: &Res) -> Res {\n"
                                  "    return Res { id: 2, ..old }\n"
                                  "}\n"
                                  "fn main() {\n"
                                  "    let r: Res = Res { id: 1 }\n"
                                  "    let f = || { take(r) }\n"
                                  "    let g = [move r] || r.id\n"
                                  "}\n",
                              with_res),
              "5:27 cannot build a value from '..old': it is borrowed, and its type has a destructor\n"
              "9:23 cannot move 'r' inside a closure or defer: it has a destructor");
}

// Taking `self` by value does not allow a method to pass it on when its type has a destructor. The
// error stands at the argument of `take`, 5:28.
TEST(OwnershipDestructors, SelfOfADestructorTypeIsNotMoved) {
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "impl Res {\n"
                                  "    fn finish(self) { take(self) }\n"
                                  "}\n",
                              with_res),
              "5:28 cannot move 'self' out of a method: its type has a destructor");
}

// A guard against false errors: ordinary borrowing, matching by reference, repeated closure calls
// and changes made after a loan has ended must produce no output at all.
TEST(OwnershipClean, IteratesMatchesByReferenceAndUsesClosures) {
    auto annotate = [](AstModule& m, OwnershipSetup& setup) {
        setup.drop_types = {"Res"};
        // The condition declares the pointer and tests it on each pass, so the loop marks every
        // match and stops when `nth_node` returns null.
        for (std::size_t i = 0; auto* match = nth_node<AstMatchExpr>(m, i); ++i) match->subject_holds_drop = true;
        for (std::size_t i = 0; auto* call = nth_node<AstMethodCallExpr>(m, i); ++i) {
            // Only `describe` gets a lookup type, being the one called method that the program
            // declares itself; `push`, `iter`, `len` and `clear` are left as they are.
            if (call->method == "describe") call->lookup_type = "Res";
        }
    };
    // `items` is lent to `total`, read by `len()` and cleared at the end, so no loan may outlast
    // its call. `scale` and `shout` are called on every pass, so a call must not use up a closure.
    // `take(Res { id: 2 })` moves a fresh value that no variable holds.
    EXPECT_EQ(check_ownership(std::string(kRes) +
                                  "impl Res { fn describe(&self) -> i32 { return self.id } }\n"
                                  "fn total(items: &Vec<Res>) -> i32 {\n"
                                  "    let mut sum: i32 = 0\n"
                                  "    for r in items.iter() {\n"
                                  "        sum = sum + r.describe()\n"
                                  "    }\n"
                                  "    return sum\n"
                                  "}\n"
                                  "fn main() {\n"
                                  "    let mut items: Vec<Res> = vec![]\n"
                                  "    items.push(Res { id: 1 })\n"
                                  "    let n: i32 = total(&items)\n"
                                  "    let best: Option<Res> = None\n"
                                  "    match &best {\n"
                                  "        Some(r) => print(r.id),\n"
                                  "        None => print(n)\n"
                                  "    }\n"
                                  "    let count = items.len()\n"
                                  "    let scale = |x: i32| x * 2\n"
                                  "    for i in 0..count {\n"
                                  "        print(scale(i))\n"
                                  "    }\n"
                                  "    let names: Vec<string> = vec![\"a\"]\n"
                                  "    let shout = |s: &string| s.len()\n"
                                  "    for name in &names {\n"
                                  "        print(shout(name))\n"
                                  "    }\n"
                                  "    items.clear()\n"
                                  "    take(Res { id: 2 })\n"
                                  "}\n",
                              annotate),
              "");
}

// Through the server, with the annotations of the real analysis: an arm or a
// `let` that destructures a variable moves only the parts it binds by value.
TEST(OwnershipDestructuring, MovesOnlyTheBoundParts) {
    // The integers `v`, `age` and `a` are copied, so `pair.0` and `p.age` stay readable; the
    // strings `n`, `name`, `b` and `c` are moved. That leaves `pair.1` moved and `p` only
    // partially moved when it is used whole. In `t`, `b` takes the string inside the inner tuple,
    // and using `t.0` as a whole is then reported as moved. The last line adds no error of its
    // own, although it reads from `q` and `inner`.
    EXPECT_EQ(kest::testing::published_diagnostics("struct P {\n"
                                                   "    name: string,\n"
                                                   "    age: i32,\n"
                                                   "}\n"
                                                   "fn main() {\n"
                                                   "    let pair = (3, \"sum\")\n"
                                                   "    match pair {\n"
                                                   "        (v, n) => println(\"{v} {n}\"),\n"
                                                   "    }\n"
                                                   "    println(pair.0)\n"
                                                   "    let p = P { name: \"a\", age: 1 }\n"
                                                   "    let P { name, age } = p\n"
                                                   "    println(\"{name} {age} {p.age}\")\n"
                                                   "    let t = ((1, \"x\"), \"y\")\n"
                                                   "    match t {\n"
                                                   "        ((a, b), c) => println(\"{a} {b} {c}\"),\n"
                                                   "    }\n"
                                                   "    println(pair.1)\n"
                                                   "    let q = p\n"
                                                   "    let inner = t.0\n"
                                                   "    println(q.age + inner.0)\n"
                                                   "}\n"),
              (std::vector<std::string>{"error 18:13 use of moved value: 'pair.1'",
                                        "error 19:13 use of partially moved value: 'p'",
                                        "error 20:17 use of moved value: 't.0'"}));
}

// A match of thousands of guarded arms, each binding a name, then one moving
// values declared past the first group of variables: after it a value moved on
// some arms is possibly moved (shown where the first such arm moves it), one
// moved on every arm or before the match is moved (t, while most arms share its
// state and one changes another variable beside it), and a field moved on some
// arms is possibly moved.
TEST(OwnershipMatch, WideMatchJoinsEveryArm) {
    // The program is generated, so the expected positions are computed along with it. `t` and `v`
    // are declared here, ahead of the thousands of bindings of the first match, while `s`, `u`,
    // `q` and `p` come after them; the second match has to join the state of both groups.
    std::string source =
        "struct Pair { name: string, tag: string }\n"
        "fn take(s: string) { }\n"
        "fn main() {\n"
        "    let n: i32 = 5\n"
        "    let t: string = \"t\"\n"
        "    let v: string = \"v\"\n";
    // Holds the number of the last line written so far, six at this point. Each piece of text
    // appended below must advance it by its count of newlines, or the expected positions drift.
    int line = 6;
    const int first_arms = 4200;
    source += "    let a: i32 = match n {\n";
    ++line;
    // Each arm binds a name of its own, for example `b7 if b7 == 7 => b7,`, so this loop adds 4200
    // variables, one per line.
    for (int i = 0; i < first_arms; ++i, ++line) {
        const std::string k = "b" + std::to_string(i);
        source += "        " + k + " if " + k + " == " + std::to_string(i) + " => " + k + ",\n";
    }
    source += "        _ => 0,\n    }\n";
    line += 2;
    source += "    let s: string = \"s\"\n    let u: string = \"u\"\n";
    source += "    let q: string = \"q\"\n    let p: Pair = Pair { name: \"a\", tag: \"b\" }\n";
    source += "    take(t)\n";
    line += 5;
    // Taken before the next line is added, so it is the line of `take(t)`: 6 + 1 + 4200 + 2 + 5 =
    // 4214.
    const int t_moved = line;
    source += "    let r: i32 = match n {\n";
    ++line;
    const int arms = 300;
    // Zero means that no move has been written yet. It cannot be mistaken for a position, since
    // lines count from 1.
    int first_s = 0;
    int first_q = 0;
    int first_name = 0;
    int u_moved = 0;
    int v_moved = 0;
    for (int i = 0; i < arms; ++i) {
        const std::string k = "k" + std::to_string(i);
        source += "        " + k + " if " + k + " == " + std::to_string(i) + " => {\n";
        ++line;
        // Writes one `take(...)` line and remembers its number only the first time for each value,
        // because the expected note names the first arm that moves it.
        auto move = [&](const std::string& what, int& first) {
            source += "            take(" + what + ")\n";
            ++line;
            if (first == 0) first = line;
        };
        // Which arms move what decides the expected wording. `s` goes in arms 2, 7, 12 and so on,
        // `p.name` in 4, 15, 26 and so on, `u` and `v` in a single arm each, and `q` in all of
        // them. Arm 0 takes four lines, starting at 4216, so `first_q` is 4217; arm 2 starts at
        // 4224, so `first_s` is 4225.
        if (i % 5 == 2) move("s", first_s);
        if (i == 250) move("u", u_moved);
        if (i % 11 == 4) move("p.name", first_name);
        if (i == 7) move("v", v_moved);
        move("q", first_q);
        source += "            " + k + "\n        },\n";
        line += 2;
    }
    // The fallback arm must move `q` as well. If it did not, one path would leave `q` in place and
    // the error would say possibly moved.
    source += "        _ => {\n            take(q)\n            0\n        },\n    }\n";
    line += 5;
    source += "    print(a)\n    print(r)\n    print(s)\n    print(t)\n    print(u)\n    print(v)\n";
    source += "    print(q)\n    print(p.name)\n    print(p.tag)\n}\n";
    // `line` still stands at the closing brace of the match, so `print(a)` and `print(r)` are one
    // and two lines further on, and `print(s)` is the third. Those first two expect no error.
    const int uses = line + 3;  // the line of print(s)
    // The columns passed in follow from the indentation: an argument of `take(` starts at 18
    // inside an arm and at 10 in the function body, and an argument of `print(` starts at 11.
    const auto at = [](int l, int c) { return std::to_string(l) + ":" + std::to_string(c); };
    // Ends with a newline because another error follows each use of it. The last expected entry is
    // spelled out instead, as it says field and has no newline after it.
    const std::string maybe = " value moved here, on a path that may have run\n";
    // Errors are expected in the order of the uses, one per line from `print(s)` to
    // `print(p.name)`. `print(p.tag)` comes next and is absent, since moving `p.name` leaves the
    // other field usable.
    EXPECT_EQ(check_ownership(source),
              at(uses, 11) + " use of possibly-moved value: 's'\n  note " + at(first_s, 18) + maybe +
                  at(uses + 1, 11) + " use of moved value: 't'\n  note " + at(t_moved, 10) + " value moved here\n" +
                  at(uses + 2, 11) + " use of possibly-moved value: 'u'\n  note " + at(u_moved, 18) + maybe +
                  at(uses + 3, 11) + " use of possibly-moved value: 'v'\n  note " + at(v_moved, 18) + maybe +
                  at(uses + 4, 11) + " use of moved value: 'q'\n  note " + at(first_q, 18) + " value moved here\n" +
                  at(uses + 5, 11) + " use of possibly-moved value: 'p.name'\n  note " + at(first_name, 18) +
                  " field moved here, on a path that may have run");
}

// Names bound by a match arm, an `if let` or a `while let` are bound afresh on
// every pass of a loop: moving one is no use of the next pass's binding.
TEST(OwnershipDestructuring, PatternBindingsAreNewOnEveryPass) {
    // `s`, `pair` and `o` are declared inside the loop, and `list.pop()` yields a new value for
    // each pass, so moving `x`, `n`, `y` or `w` harms nothing later. `kept` is declared outside
    // its loop: the first pass moves its payload, and the second finds it gone. The error falls on
    // the subject, 23:26, and not on the binding `z`.
    EXPECT_EQ(kest::testing::published_diagnostics("fn take(s: string) { }\n"
                                                   "fn main() {\n"
                                                   "    for i in 0..2 {\n"
                                                   "        let s = \"a{i}\"\n"
                                                   "        match s {\n"
                                                   "            x => take(x),\n"
                                                   "        }\n"
                                                   "        let pair = (i, \"b\")\n"
                                                   "        match pair {\n"
                                                   "            (v, n) => take(n),\n"
                                                   "        }\n"
                                                   "        let o = Some(\"c\")\n"
                                                   "        if let Some(y) = o {\n"
                                                   "            take(y)\n"
                                                   "        }\n"
                                                   "    }\n"
                                                   "    let mut list = vec![\"a\", \"b\"]\n"
                                                   "    while let Some(w) = list.pop() {\n"
                                                   "        take(w)\n"
                                                   "    }\n"
                                                   "    let kept = Some(\"d\")\n"
                                                   "    for j in 0..2 {\n"
                                                   "        if let Some(z) = kept {\n"
                                                   "            take(z)\n"
                                                   "        }\n"
                                                   "    }\n"
                                                   "}\n"),
              (std::vector<std::string>{"error 23:26 use of moved value: 'kept'"}));
}

}  // namespace
}  // namespace kest::frontend
