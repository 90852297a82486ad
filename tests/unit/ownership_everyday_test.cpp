// Ownership on the code a new user writes every day, through the server with
// the annotations of the real analysis: guarded arms that take their subject
// apart, reference variables pointed at a new value, and faults that the walk
// meets more than once (two passes of a loop, a closure body) published once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// Pairs one program with the full list of diagnostics the server should publish for it. Each table
// below is an array of these, its INSTANTIATE line hands them to the fixture, and PublishesExactly
// runs once per entry, so a new case needs only a new entry. The pointers refer to string
// literals, which live for the whole run.
struct EverydayCase {
    // Becomes the last part of the test's name through the lambda on each INSTANTIATE line.
    // googletest accepts only letters, digits and underscores there and refuses duplicates, so a
    // name must be unique within its table, though two tables may use the same one.
    const char* name;
    // The expected positions count lines and columns of this text from 1, and each \n ends a line.
    // Adding a line to a program shifts the line number of every fault below it, and changing the
    // indentation shifts the columns, so edit the source and the expected list together.
    const char* source;
    // One entry per diagnostic: severity, line:column, message. Warnings count too, so {} demands
    // a program without even an unused variable. The lists are compared element by element, so
    // order matters, and it is not source order: move_in_a_branch_of_a_loop lists 11:17 before
    // 9:21.
    std::vector<std::string> expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// EverydayCase. Without it a failing case would be printed as the raw bytes of the struct instead
// of its name.
void PrintTo(const EverydayCase& c, std::ostream* os) { *os << c.name; }

// The fixture keeps no state of its own, which lets four tables share it. The first argument of
// each INSTANTIATE line tells them apart in test names, so one case can be run with a filter such
// as GuardedArms/OwnershipEveryday.PublishesExactly/struct_fields.
class OwnershipEveryday : public ::testing::TestWithParam<EverydayCase> {};

// Comparing the whole list, instead of searching it for one message, makes an extra diagnostic
// fail the case just as a missing one does. The cases where the walk meets a fault twice depend on
// this: a repeated error would make the list one entry too long.
TEST_P(OwnershipEveryday, PublishesExactly) {
    // The program is added to the failure message so that the line:column pairs in both lists can
    // be looked up without opening the table.
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

// A guard reads the arm's bindings; the body binds them again, once, when the
// guard holds. Falling through to the next arm binds them there instead.
const EverydayCase kGuardedArms[] = {
    {"struct_fields",
     "struct Reading {\n"
     "    sensor: string,\n"
     "    value: i32,\n"
     "}\n"
     "fn describe(r: Reading) -> string {\n"
     "    return match r {\n"
     "        Reading { sensor, value } if value > 100 => \"high on {sensor}\",\n"
     "        Reading { sensor, value } => \"{sensor} reads {value}\",\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    println(describe(Reading { sensor: \"attic\", value: 120 }))\n"
     "}\n",
     {}},
    {"tuple_of_a_parameter",
     "fn classify(person: (string, i32)) -> string {\n"
     "    match person {\n"
     "        (n, a) if a >= 18 => {\n"
     "            return \"{n} is an adult\"\n"
     "        }\n"
     "        (n, a) => {\n"
     "            return \"{n} is {a}\"\n"
     "        }\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    println(classify((\"ann\", 20)))\n"
     "}\n",
     {}},
    {"tuple_literal_subject",
     "fn main() {\n"
     "    let name = \"bob\"\n"
     "    let age = 12\n"
     "    let label = match (name, age) {\n"
     "        (n, a) if a >= 18 => \"adult {n}\",\n"
     "        (n, _) => \"child {n}\",\n"
     "    }\n"
     "    println(label)\n"
     "}\n",
     {}},
    {"struct_holding_a_drop_type",
     "struct Handle {\n"
     "    id: i32,\n"
     "}\n"
     "impl Drop for Handle {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"closing {self.id}\")\n"
     "    }\n"
     "}\n"
     "struct Job {\n"
     "    name: string,\n"
     "    handle: Handle,\n"
     "    weight: i32,\n"
     "}\n"
     "fn run(job: Job) {\n"
     "    match job {\n"
     "        Job { name, handle, weight } if weight > 10 => {\n"
     "            println(\"heavy {name} on {handle.id}\")\n"
     "        }\n"
     "        Job { name, handle, weight } => {\n"
     "            println(\"light {name} on {handle.id} ({weight})\")\n"
     "        }\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    run(Job { name: \"build\", handle: Handle { id: 1 }, weight: 12 })\n"
     "}\n",
     {}},
    {"option_of_a_tuple_in_a_loop",
     "fn consume(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let orders: Vec<Option<(string, i32)>> = vec![Some((\"tea\", 2)), None]\n"
     "    for order in orders {\n"
     "        match order {\n"
     "            Some((item, n)) if n > 1 => consume(item),\n"
     "            Some((item, _)) => println(\"one {item}\"),\n"
     "            None => println(\"nothing\"),\n"
     "        }\n"
     "    }\n"
     "}\n",
     {}},
    // What the arms take stays taken, and a body that moves a binding twice
    // is still wrong; the messages name what the user wrote.
    {"subject_read_after_the_arms_took_it",
     "struct Reading {\n"
     "    sensor: string,\n"
     "    value: i32,\n"
     "}\n"
     "fn consume(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let r = Reading { sensor: \"attic\", value: 120 }\n"
     "    match r {\n"
     "        Reading { sensor, value } if value > 100 => {\n"
     "            consume(sensor)\n"
     "            consume(sensor)\n"
     "        }\n"
     "        Reading { sensor, value } => println(\"{sensor} {value}\"),\n"
     "    }\n"
     "    println(r.value)\n"
     "    println(r.sensor)\n"
     "}\n",
     {"error 13:21 use of moved value: 'sensor'", "error 18:13 use of moved value: 'r.sensor'"}},
    // The parser's name for a subject it had to hold is never shown: the
    // message speaks of the subject as written.
    {"field_bound_twice_from_a_call",
     "struct P {\n"
     "    name: string,\n"
     "    age: i32,\n"
     "}\n"
     "fn make() -> P {\n"
     "    return P { name: \"a\", age: 1 }\n"
     "}\n"
     "fn main() {\n"
     "    match make() {\n"
     "        P { name: first, name: second, age } => println(\"{first} {second} {age}\"),\n"
     "    }\n"
     "}\n",
     {"error 10:9 use of moved value: 'make().name'"}},
};

INSTANTIATE_TEST_SUITE_P(GuardedArms, OwnershipEveryday, ::testing::ValuesIn(kGuardedArms),
                         [](const auto& info) { return std::string(info.param.name); });

// A reference variable given a new value no longer holds what it held: only on
// the paths through the assignment, and only for that variable.
const EverydayCase kReassignedHolders[] = {
    {"after_a_block",
     "fn main() {\n"
     "    let fallback = \"none\"\n"
     "    let mut shown = &fallback\n"
     "    {\n"
     "        let inner = \"inner value\"\n"
     "        shown = &inner\n"
     "        println(shown)\n"
     "    }\n"
     "    shown = &fallback\n"
     "    println(shown)\n"
     "}\n",
     {}},
    {"after_a_push",
     "fn main() {\n"
     "    let mut names = vec![\"a\", \"b\"]\n"
     "    let mut cur = &names[0]\n"
     "    println(cur)\n"
     "    names.push(\"c\")\n"
     "    cur = &names[1]\n"
     "    println(cur)\n"
     "}\n",
     {}},
    {"previous_element_in_a_loop",
     "fn main() {\n"
     "    let mut values = vec![3, 1, 4, 1, 5]\n"
     "    let mut previous = &values[0]\n"
     "    for i in 1..5 {\n"
     "        println(\"{previous}\")\n"
     "        values.push(i)\n"
     "        previous = &values[i]\n"
     "    }\n"
     "    println(previous)\n"
     "}\n",
     {}},
    {"while_loop_with_a_break_after_the_assignment",
     "fn main() {\n"
     "    let mut log = vec![\"start\"]\n"
     "    let mut last = &log[0]\n"
     "    let mut i = 0\n"
     "    while i < 3 {\n"
     "        println(last)\n"
     "        log.push(\"step\")\n"
     "        last = &log[0]\n"
     "        if i == 2 {\n"
     "            break\n"
     "        }\n"
     "        i = i + 1\n"
     "    }\n"
     "    println(last)\n"
     "}\n",
     {}},
    // Still errors: another variable keeps the old borrow, or a path skips
    // the assignment.
    {"copy_kept_in_another_variable",
     "fn main() {\n"
     "    let fallback = \"none\"\n"
     "    let mut a = &fallback\n"
     "    let mut b = &fallback\n"
     "    {\n"
     "        let inner = \"inner value\"\n"
     "        a = &inner\n"
     "        b = a\n"
     "    }\n"
     "    a = &fallback\n"
     "    println(b)\n"
     "    println(a)\n"
     "}\n",
     {"error 8:13 'inner' does not live long enough"}},
    {"assigned_on_one_branch_only",
     "fn main() {\n"
     "    let c = true\n"
     "    let fallback = \"none\"\n"
     "    let mut a = &fallback\n"
     "    {\n"
     "        let inner = \"inner value\"\n"
     "        a = &inner\n"
     "    }\n"
     "    if c {\n"
     "        a = &fallback\n"
     "    }\n"
     "    println(a)\n"
     "}\n",
     {"error 7:13 'inner' does not live long enough"}},
    {"assigned_inside_a_branch_of_the_block",
     "fn main() {\n"
     "    let c = true\n"
     "    let fallback = \"none\"\n"
     "    let mut a = &fallback\n"
     "    {\n"
     "        let inner = \"inner value\"\n"
     "        a = &inner\n"
     "        if c {\n"
     "            a = &fallback\n"
     "        }\n"
     "    }\n"
     "    println(a)\n"
     "}\n",
     {"error 7:13 'inner' does not live long enough"}},
    {"used_before_the_assignment",
     "fn main() {\n"
     "    let mut names = vec![\"a\", \"b\"]\n"
     "    let mut cur = &names[0]\n"
     "    names.push(\"c\")\n"
     "    println(cur)\n"
     "    cur = &names[1]\n"
     "    println(cur)\n"
     "}\n",
     {"error 4:5 cannot borrow 'names' as mutable because it is also borrowed as immutable"}},
    {"continue_skips_the_assignment",
     "fn main() {\n"
     "    let mut values = vec![3, 1, 4]\n"
     "    let mut previous = &values[0]\n"
     "    for i in 1..5 {\n"
     "        println(\"{previous}\")\n"
     "        values.push(i)\n"
     "        if i == 3 {\n"
     "            continue\n"
     "        }\n"
     "        previous = &values[i]\n"
     "    }\n"
     "}\n",
     {"error 6:9 cannot borrow 'values' as mutable because it is also borrowed as immutable"}},
    {"break_skips_the_assignment",
     "fn main() {\n"
     "    let stop = true\n"
     "    let mut values = vec![3, 1, 4]\n"
     "    let mut previous = &values[0]\n"
     "    loop {\n"
     "        values.push(1)\n"
     "        if stop {\n"
     "            break\n"
     "        }\n"
     "        previous = &values[1]\n"
     "        println(previous)\n"
     "    }\n"
     "    println(previous)\n"
     "}\n",
     {"error 6:9 cannot borrow 'values' as mutable because it is also borrowed as immutable"}},
};

INSTANTIATE_TEST_SUITE_P(ReassignedHolders, OwnershipEveryday, ::testing::ValuesIn(kReassignedHolders),
                         [](const auto& info) { return std::string(info.param.name); });

// One fault, one error.
const EverydayCase kOneFaultOneError[] = {
    // The read after the branch is possibly moved on every pass; the move in
    // the branch meets the value moved by the pass before.
    {"move_in_a_branch_of_a_loop",
     "fn consume(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let s = \"text\"\n"
     "    let mut i = 0\n"
     "    while i < 3 {\n"
     "        if i == 1 {\n"
     "            consume(s)\n"
     "        }\n"
     "        println(s)\n"
     "        i = i + 1\n"
     "    }\n"
     "}\n",
     {"error 11:17 use of possibly-moved value: 's'", "error 9:21 use of moved value: 's'"}},
    {"moved_then_captured_by_move",
     "fn consume(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let s = \"text\"\n"
     "    consume(s)\n"
     "    let show = [move s] || {\n"
     "        println(s)\n"
     "        println(s)\n"
     "    }\n"
     "    show()\n"
     "}\n",
     {"error 7:16 use of moved value: 's'"}},
    {"spawned_task_in_a_loop",
     "fn main() {\n"
     "    let s = \"text\"\n"
     "    for i in 0..3 {\n"
     "        let task = spawn(|| {\n"
     "            println(s)\n"
     "        })\n"
     "        println(i)\n"
     "    }\n"
     "}\n",
     {"error 4:26 use of moved value: 's'", "warning 4:13 unused variable 'task' (prefix with '_' to silence)"}},
};

// How the counts come about: in spawned_task_in_a_loop the closure takes s on the first pass, so
// the next pass finds it moved, and the error stands at the closure, 4:26, once and not again at
// the println in its body. In moved_then_captured_by_move the capture list at 7:16 is reported,
// and the two reads in the body add nothing. The unused task variable is a separate fault, so its
// warning stays in the list.
INSTANTIATE_TEST_SUITE_P(OneFaultOneError, OwnershipEveryday, ::testing::ValuesIn(kOneFaultOneError),
                         [](const auto& info) { return std::string(info.param.name); });

// A moved field is reported at its variable's first letter, however the field
// is taken and however it is read again.
const EverydayCase kMovedFieldPositions[] = {
    {"let_then_read",
     "struct Person {\n"
     "    name: string,\n"
     "    age: i32,\n"
     "}\n"
     "fn take(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let p = Person { name: \"ann\", age: 3 }\n"
     "    let first = p.name\n"
     "    println(first)\n"
     "    println(p.name)\n"
     "}\n",
     {"error 12:13 use of moved value: 'p.name'"}},
    {"argument_twice",
     "struct Person {\n"
     "    name: string,\n"
     "    age: i32,\n"
     "}\n"
     "fn take(s: string) {\n"
     "    println(s)\n"
     "}\n"
     "fn main() {\n"
     "    let q = Person { name: \"bob\", age: 4 }\n"
     "    take(q.name)\n"
     "    take(q.name)\n"
     "}\n",
     {"error 11:10 use of moved value: 'q.name'"}},
    {"let_twice",
     "struct Person {\n"
     "    name: string,\n"
     "    age: i32,\n"
     "}\n"
     "fn main() {\n"
     "    let r = Person { name: \"cy\", age: 5 }\n"
     "    let c = r.name\n"
     "    let d = r.name\n"
     "    println(\"{c} {d}\")\n"
     "}\n",
     {"error 8:13 use of moved value: 'r.name'"}},
};

INSTANTIATE_TEST_SUITE_P(MovedFieldPositions, OwnershipEveryday, ::testing::ValuesIn(kMovedFieldPositions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::testing
