// The builtin library types, spawned tasks and the thread rules through the
// server: each program publishes exactly the listed diagnostics (errors, then
// warnings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_frame_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// A program with the complete list of what it must publish. The list is compared as a whole, so a
// missing, extra or reordered diagnostic fails the case just as a changed word does.
struct LibraryCase {
    const char* name;
    const char* source;
    // Each entry reads as severity, line:column and message, with both numbers counted from 1. In
    // "    let b = Duration::seconds(1.5)" the call starts at column 13 and is 18 characters long
    // up to its parenthesis, so the argument is at column 31. Errors are not sorted by position:
    // an error at 2:29 can come before one at 2:13, because the argument is reported before the
    // function it is passed to.
    std::vector<std::string> expected;
};

// Prints the case name in failure output in place of the bytes of the struct. It has to share a
// namespace with LibraryCase to be found.
void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.name; }

// One fixture serves all the case arrays below. Each array is instantiated under its own prefix,
// so case names have to be unique only within one array, and a new array runs nothing until it has
// an instantiation of its own.
class LibraryDiagnostics : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryDiagnostics, PublishesExactly) {
    // The vectors must match in length, order and text. An empty expected list therefore states
    // that the program is correct, as for the program that declares its own Duration.
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

// Shared name generator for the LibraryDiagnostics instantiations. The result becomes part of a
// GoogleTest test name, so the name field may hold only letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<LibraryCase>& info) { return info.param.name; }

// A wrong argument count is reported at the start of the call and a wrong argument type at the
// argument itself. For DateTime::from_parts(1, true, 3, "x", 5, 6) the call starts at column 13
// and its first argument at 34, which puts true at 37 and "x" at 46. For methods the count error
// sits at the dot: in "let n: i64 = d.as_secs(1)" that is column 19. A call with a bad argument
// still has its result type, so using a, b or d afterwards adds no second error.
const LibraryCase kTimeTypes[] = {
    {"function_arguments",
     "fn main() {\n"
     "    let a = Duration::seconds(5)\n"
     "    let b = Duration::seconds(1.5)\n"
     "    let c = Instant::now(1)\n"
     "    let d = Duration::days()\n"
     "    let e = DateTime::from_parts(2024, 1, 2)\n"
     "    let f: i64 = a.as_secs() + b.as_secs() + d.as_secs()\n"
     "    println(\"{f} {c} {e}\")\n"
     "}\n",
     {"error 3:31 argument 1 of 'Duration::seconds' must be i64, got f32",
      "error 4:13 'Instant::now' takes 0 arguments, got 1", "error 5:13 'Duration::days' takes 1 argument, got 0",
      "error 6:13 'DateTime::from_parts' takes 6 arguments, got 3"}},
    // The unknown function is reported with the type's list; its argument is still typed.
    {"unknown_function_lists_the_functions",
     "fn main() {\n"
     "    let w = Duration::weeks(missing)\n"
     "    let n = Instant::later()\n"
     "    let t = DateTime::today()\n"
     "}\n",
     {"error 2:29 use of undeclared identifier 'missing'", "error 2:13 'Duration' has no function 'weeks'",
      "error 3:13 'Instant' has no function 'later'", "error 4:13 'DateTime' has no function 'today'",
      "warning 2:9 unused variable 'w' (prefix with '_' to silence)",
      "warning 3:9 unused variable 'n' (prefix with '_' to silence)",
      "warning 4:9 unused variable 't' (prefix with '_' to silence)"}},
    {"methods",
     "fn main() {\n"
     "    let d = Duration::millis(20)\n"
     "    let n: i64 = d.as_secs(1)\n"
     "    let e = d.plus(5)\n"
     "    let t = DateTime::now()\n"
     "    let y = t.years()\n"
     "    let s = Instant::now()\n"
     "    let q = s.elapsed().is_zero()\n"
     "    println(\"{n} {e} {y} {q}\")\n"
     "}\n",
     {"error 3:19 'as_secs' takes 0 arguments, got 1", "error 4:20 argument 1 of 'plus' must be Duration, got i32",
      "error 6:14 no method named 'years' for type 'DateTime'"}},
    // Two wrong arguments: two errors, each at its argument.
    {"each_argument_at_its_place",
     "fn main() {\n"
     "    let t = DateTime::from_parts(1, true, 3, \"x\", 5, 6)\n"
     "    println(\"{t}\")\n"
     "}\n",
     {"error 2:37 argument 2 of 'DateTime::from_parts' must be i32, got bool",
      "error 2:46 argument 4 of 'DateTime::from_parts' must be i32, got string"}},
    // A program's own Duration is an ordinary struct.
    {"user_duration_is_not_builtin",
     "struct Duration { n: i32 }\n"
     "impl Duration {\n"
     "    fn seconds(n: i32) -> Duration { return Duration { n: n } }\n"
     "}\n"
     "fn main() {\n"
     "    let d = Duration::seconds(1)\n"
     "    println(d.n)\n"
     "}\n",
     {}},
};
// Runs the fixture's single test body once per entry, giving names such as
// TimeTypes/LibraryDiagnostics.PublishesExactly/methods.
INSTANTIATE_TEST_SUITE_P(TimeTypes, LibraryDiagnostics, ::testing::ValuesIn(kTimeTypes), case_name);

const LibraryCase kHeaps[] = {
    {"element_type_not_known",
     "fn main() {\n"
     "    let a = BinaryHeap::new_min()\n"
     "    let v = vec![1, 2]\n"
     "    let b = BinaryHeap::from_vec(5)\n"
     "    let c = BinaryHeap::from_vec(v)\n"
     "    let d = BinaryHeap::with_order(5)\n"
     "    println(\"{a} {b} {c} {d}\")\n"
     "}\n",
     // An empty min-heap waits for a push to learn its element type; none comes.
     {"error 4:13 'BinaryHeap::from_vec' takes a Vec, got i32",
      "error 6:13 'BinaryHeap::with_order' takes a function of two values",
      "error 2:9 cannot infer the element type of 'a'"}},
    {"unknown_function_and_arity",
     "fn main() {\n"
     "    let a = BinaryHeap::peek()\n"
     "    let b = BinaryHeap::new(1)\n"
     "    let c = BinaryHeap::from_vec()\n"
     "    println(\"{a} {b} {c}\")\n"
     "}\n",
     {"error 2:13 'BinaryHeap' has no function 'peek'", "error 3:13 'BinaryHeap::new' takes 0 arguments, got 1",
      "error 4:13 'BinaryHeap::from_vec' takes 1 argument, got 0"}},
    {"orders",
     "struct Point { x: i32 }\n"
     "struct Job { priority: i32 }\n"
     "impl Job {\n"
     "    fn lt(&self, other: &Job) -> bool { return self.priority < other.priority }\n"
     "}\n"
     "type Score = i64\n"
     "fn main() {\n"
     "    let a: BinaryHeap<Point> = BinaryHeap::new()\n"
     "    let b: BinaryHeap<Job> = BinaryHeap::new()\n"
     "    let c: BinaryHeap<(i32, string)> = BinaryHeap::new()\n"
     "    let d: BinaryHeap<(i32, Point)> = BinaryHeap::new()\n"
     "    let e: BinaryHeap<Vec<i32>> = BinaryHeap::new()\n"
     "    let f: BinaryHeap<Score> = BinaryHeap::new()\n"
     "    let g: BinaryHeap<Point> = BinaryHeap::<i32>::new()\n"
     "    println(\"{a} {b} {c} {d} {e} {f} {g}\")\n"
     "}\n",
     {"error 8:32 BinaryHeap<Point> needs an order for Point",
      "error 11:39 BinaryHeap<(i32, Point)> needs an order for (i32, Point)",
      "error 12:35 BinaryHeap<Vec<i32>> needs an order for Vec<i32>"}},
    // An order function makes any element type usable, but must give a bool.
    {"with_order",
     "struct Job { priority: i32 }\n"
     "fn main() {\n"
     "    let mut a = BinaryHeap::with_order(|x: Job, y: Job| x.priority < y.priority)\n"
     "    let mut b = BinaryHeap::with_order(|x: Job, y: Job| x.priority - y.priority)\n"
     "    a.push(Job { priority: 1 })\n"
     "    b.push(Job { priority: 2 })\n"
     "}\n",
     {"error 4:17 the order given to 'BinaryHeap::with_order' must return bool, not i32"}},
};
// The prefix must differ from those of the other instantiations of this fixture, as GoogleTest
// builds the full test name from it.
INSTANTIATE_TEST_SUITE_P(Heaps, LibraryDiagnostics, ::testing::ValuesIn(kHeaps), case_name);

// The wording differs between types ('Mutex::new' takes the starting value, 'Box::new' takes 1
// argument(s)), and the cases hold each text literally. Channel::new(5) gives two errors at one
// place, because the surplus argument does not tell the channel its element type. An annotation
// does, so the first channel passes. Errors from set and send are placed at the dot of the call:
// column 6 after m, column 7 after ch.
const LibraryCase kConstructors[] = {
    {"argument_counts",
     "fn main() {\n"
     "    let a = Mutex::new()\n"
     "    let b = Mutex::new(1, 2)\n"
     "    let c = Arc::new()\n"
     "    let d = Box::new()\n"
     "    let e = Vec::<i32>::new(3)\n"
     "    println(\"{a} {b} {c} {d} {e}\")\n"
     "}\n",
     {"error 2:13 'Mutex::new' takes the starting value", "error 3:13 'Mutex::new' takes the starting value",
      "error 4:13 'Arc::new' takes the value to share", "error 5:13 'Box::new' takes 1 argument(s) but 0 were given",
      "error 6:13 'Vec::new' takes no arguments"}},
    {"channels_need_their_element_type",
     "fn main() {\n"
     "    let a: Channel<i32> = Channel::new()\n"
     "    let b = Channel::new()\n"
     "    let c = Channel::new(5)\n"
     "    a.send(1)\n"
     "    println(\"{b} {c}\")\n"
     "}\n",
     {"error 3:13 cannot infer the element type of the channel", "error 4:13 'Channel::new' takes no arguments",
      "error 4:13 cannot infer the element type of the channel"}},
    {"arc_of_a_reference",
     "fn main() {\n"
     "    let x = 5\n"
     "    let a = Arc::new(&x)\n"
     "    println(\"{a}\")\n"
     "}\n",
     {"error 3:13 an Arc must own its value, not a reference (&i32)"}},
    // The element types the constructors give reach the methods called later.
    {"element_types_reach_the_methods",
     "fn main() {\n"
     "    let m = Mutex::new(0)\n"
     "    m.set(\"x\")\n"
     "    let ch: Channel<string> = Channel::new()\n"
     "    ch.send(1)\n"
     "}\n",
     {"error 3:6 this Mutex holds i32, got string", "error 5:7 this channel carries string, got i32"}},
};
INSTANTIATE_TEST_SUITE_P(Constructors, LibraryDiagnostics, ::testing::ValuesIn(kConstructors), case_name);

// Refused captures are reported at the spawn call, in the order the closure first uses them, while
// self and mutable globals are reported where they are used. In "let t = spawn(|| COUNT + 1)" the
// spawn is at column 13 and the error at 22. The type decides and not the value: s holds
// Slot::Empty and is still refused, because the variant Ptr could hold a raw pointer. A closure
// that ends in a refused variable gives two errors, one for the capture and one for the result, as
// in keep.
const LibraryCase kSpawn[] = {
    // Every refused capture gives its own error, all at the spawn.
    {"captures_that_cannot_cross",
     "fn main() { }\n"
     "fn start(p: *i32) {\n"
     "    let n = 5\n"
     "    let r = &n\n"
     "    let f = |x: i32| x + 1\n"
     "    let m = Mutex::new(0)\n"
     "    let t = spawn(|| {\n"
     "        println(r)\n"
     "        println(p)\n"
     "        println(f(1))\n"
     "        println(m.get())\n"
     "    })\n"
     "    t.await\n"
     "}\n",
     {"error 7:13 spawned task cannot capture 'r': it is a reference (&i32); the task may run after the value it "
      "points to is gone",
      "error 7:13 spawned task cannot capture 'p': it is a raw pointer",
      "error 7:13 spawned task cannot capture 'f': it is a function value, which can refer to the caller's variables",
      "error 7:13 spawned task cannot capture 'm': it is a Mutex; a task cannot share it directly"}},
    {"captures_with_parts_that_cannot_cross",
     "struct Holder { lock: Mutex<i32> }\n"
     "struct View<'a> { text: &'a string }\n"
     "enum Slot { Empty, Ptr(*i32) }\n"
     "fn keep<T>(value: T) {\n"
     "    let t = spawn(|| value)\n"
     "}\n"
     "fn main() {\n"
     "    let h = Holder { lock: Mutex::new(1) }\n"
     "    let s = Slot::Empty\n"
     "    let locks: Vec<Mutex<i32>> = Vec::new()\n"
     "    let t = spawn(|| {\n"
     "        println(h.lock.get())\n"
     "        println(locks.len())\n"
     "        match s {\n"
     "            Slot::Empty => println(\"empty\"),\n"
     "            Slot::Ptr(q) => println(q),\n"
     "        }\n"
     "    })\n"
     "    t.await\n"
     "}\n",
     {"error 5:13 spawned task cannot capture 'value': it has the generic type 'T', which may hold references or "
      "native handles",
      "error 5:13 a task cannot return 'T': it has the generic type 'T', which may hold references or native "
      "handles",
      "error 11:13 spawned task cannot capture 'h': its field 'lock' holds a Mutex that is not inside an Arc",
      "error 11:13 spawned task cannot capture 'locks': it holds a Mutex that is not inside an Arc",
      "error 11:13 spawned task cannot capture 's': its variant 'Ptr' holds a raw pointer (*i32)"}},
    // Each reason a part of a type gives, found through fields, payloads,
    // arguments and the types implementing a trait (Circle passes, Probe not);
    // a Node that refers back to itself passes, as its fields do.
    {"reasons_found_inside_types",
     "trait Shape { fn area(&self) -> f64 }\n"
     "struct Circle { r: f64 }\n"
     "struct Probe { at: *i32 }\n"
     "impl Shape for Circle { fn area(&self) -> f64 { return self.r } }\n"
     "impl Shape for Probe { fn area(&self) -> f64 { return 0.0 } }\n"
     "struct View<'a> { text: &'a string }\n"
     "struct Hook { call: fn(i32) -> i32 }\n"
     "struct W<T> { v: T }\n"
     "struct Node { next: Option<Box<Node>> }\n"
     "fn run(view: View, hook: Hook, w: W, node: Node, refs: Vec<&i32>, shape: Box<dyn Shape>, rc: Rc<i32>,\n"
     "       ok: W<i32>, shared: Arc<Mutex<Vec<i32>>>) {\n"
     "    let t = spawn(|| {\n"
     "        println(view.text)\n"
     "        println(hook.call(1))\n"
     "        println(w.v)\n"
     "        println(node.next)\n"
     "        println(refs.len())\n"
     "        println(shape.area())\n"
     "        println(rc)\n"
     "        println(ok.v)\n"
     "        println(shared.get().len())\n"
     "    })\n"
     "    t.await\n"
     "}\n"
     "fn main() { }\n",
     {"error 12:13 spawned task cannot capture 'view': it holds references (struct View has lifetimes)",
      "error 12:13 spawned task cannot capture 'hook': its field 'call' holds a function value, which can refer to "
      "the caller's variables",
      "error 12:13 spawned task cannot capture 'w': its field 'v' has the generic type 'T', which may hold "
      "references or native handles",
      "error 12:13 spawned task cannot capture 'refs': it holds a reference (&i32)",
      "error 12:13 spawned task cannot capture 'shape': it holds a trait object (dyn Shape), and 'Probe' implements "
      "it: its field 'at' holds a raw pointer (*i32)",
      // Rc has no Type of its own in the analysis, so it cannot be judged.
      "error 12:13 spawned task cannot capture 'rc': it has a type the compiler could not determine, so it cannot "
      "be checked; give it a type annotation"}},
    // The parameters and the result of an async function cross threads too.
    {"async_parameters_and_result",
     "async fn fetch(a: &i32, c: Vec<Mutex<i32>>, d: Arc<Mutex<i32>>, e: i32, f: string) -> &i32 {\n"
     "    return a\n"
     "}\n"
     "fn main() { }\n",
     {"error 1:16 async fn 'fetch' runs on another thread, so its parameter 'a' cannot be passed to it: it is a "
      "reference (&i32); the other thread may use it after the value is gone",
      "error 1:25 async fn 'fetch' runs on another thread, so its parameter 'c' cannot be passed to it: it holds a "
      "Mutex that is not inside an Arc",
      "error 1:10 async fn 'fetch' cannot return '&i32' from another thread: it is a reference (&i32); the other "
      "thread may use it after the value is gone"}},
    {"capture_list_and_forms",
     "fn worker(n: i32) -> i32 { return n }\n"
     "fn job() { }\n"
     "fn main() {\n"
     "    let x = 1\n"
     "    let a = spawn([x] || x)\n"
     "    let b = spawn(worker)\n"
     "    let job = 3\n"
     "    let c = spawn(job)\n"
     "    let d = spawn(5)\n"
     "    println(\"{a} {b} {c} {d}\")\n"
     "}\n",
     {"error 5:13 a closure passed to spawn cannot have a capture list",
      "error 6:13 spawn runs 'worker' with no arguments, but it takes 1",
      "error 8:13 spawn needs a closure written in place or the name of a function",
      "error 9:13 spawn needs a closure written in place or the name of a function"}},
    {"self_mutable_global_and_the_result",
     "COUNT: i32 = 0\n"
     "struct Box2 { v: i32 }\n"
     "impl Box2 {\n"
     "    fn run(&self) {\n"
     "        let t = spawn(|| println(self.v))\n"
     "        t.await\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let n = 5\n"
     "    let t = spawn(|| COUNT + 1)\n"
     "    let u = spawn(|| { return &n })\n"
     "    t.await\n"
     "    u.await\n"
     "}\n",
     {"error 5:34 spawned task cannot use 'self': it refers to the caller's value, which may be gone or changing "
      "while the task runs",
      "error 11:22 a spawned task cannot use the mutable global 'COUNT': other threads could change it at the same "
      "time",
      "error 12:13 a task cannot return '&i32': it holds a reference (&i32)"}},
    {"moved_from_outside_the_enclosing_closure",
     "fn consume(v: Vec<i32>) { }\n"
     "fn main() {\n"
     "    let buf = vec![1, 2]\n"
     "    let items = vec![1, 2, 3]\n"
     "    items.for_each(|it| {\n"
     "        let t = spawn(|| consume(buf))\n"
     "        t.await\n"
     "    })\n"
     "}\n",
     {"error 6:17 spawned task cannot take 'buf' from outside the closure it is started in: the task moves the "
      "value, and the closure can run again after it is gone"}},
    // A task started inside another task's closure may take what that task
    // took: a task's closure runs once.
    {"task_inside_a_task",
     "fn main() {\n"
     "    let v = vec![1, 2]\n"
     "    let t = spawn(|| {\n"
     "        let u = spawn(|| v.len())\n"
     "        u.await\n"
     "    })\n"
     "    let n = t.await\n"
     "    let items = vec![3]\n"
     "    items.for_each(|it| {\n"
     "        let w = spawn(|| {\n"
     "            let z = spawn(|| v.len() + it)\n"
     "            z.await\n"
     "        })\n"
     "        w.await\n"
     "    })\n"
     "    println(n)\n"
     "}\n",
     {"error 10:17 spawned task cannot take 'v' from outside the closure it is started in: the task moves the "
      "value, and the closure can run again after it is gone"}},
};
// The cases cover closures, functions passed by name and async functions, since the values each of
// them takes in or returns cross threads in the same way.
INSTANTIATE_TEST_SUITE_P(Spawn, LibraryDiagnostics, ::testing::ValuesIn(kSpawn), case_name);

const LibraryCase kThreadEntries[] = {
    {"async_fn_uses_the_global_itself",
     "COUNTER: i32 = 0\n"
     "async fn bump() {\n"
     "    COUNTER = COUNTER + 1\n"
     "}\n"
     "fn main() { }\n",
     {"error 2:10 async fn 'bump' cannot use the mutable global 'COUNTER': it runs on another thread, and other "
      "threads could change it at the same time"}},
    {"async_fn_through_a_chain",
     "COUNTER: i32 = 0\n"
     "fn update() { COUNTER = 1 }\n"
     "fn step() { update() }\n"
     "async fn worker() { step() }\n"
     "fn main() { }\n",
     {"error 4:10 async fn 'worker' cannot use the mutable global 'COUNTER': it calls worker -> step -> update, "
      "which uses it, and other threads could change it at the same time"}},
    // The first callee in name order wins; the global is the smallest name.
    {"spawned_task_through_calls_and_methods",
     "Z: i32 = 0\n"
     "A: i32 = 0\n"
     "struct Counter { n: i32 }\n"
     "impl Counter {\n"
     "    fn bump(&self) { Z = self.n }\n"
     "}\n"
     "fn b() { Z = 1 }\n"
     "fn a() { Z = 2\n A = 3 }\n"
     "fn main() {\n"
     "    let c = Counter { n: 1 }\n"
     "    let t = spawn(|| { b()\n a() })\n"
     "    let u = spawn(|| c.bump())\n"
     "    t.await\n"
     "    u.await\n"
     "}\n",
     {"error 12:13 a spawned task cannot use the mutable global 'A': it calls a, which uses it, and other threads "
      "could change it at the same time",
      "error 14:13 a spawned task cannot use the mutable global 'Z': it calls Counter::bump, which uses it, and "
      "other threads could change it at the same time"}},
    {"spawned_function_and_recursion",
     "G: i32 = 0\n"
     "fn touch() { G = 1 }\n"
     "fn spin(n: i32) -> i32 { if n == 0 { return 0 }\n return spin(n - 1) }\n"
     "fn main() {\n"
     "    let t = spawn(touch)\n"
     "    let u = spawn(|| spin(3))\n"
     "    let local_g = 2\n"
     "    let v = spawn(|| local_g)\n"
     "    G = 5\n"
     "    t.await\n"
     "    u.await\n"
     "    v.await\n"
     "}\n",
     {"error 6:13 a task cannot use the mutable global 'G': it calls touch, which uses it, and other threads could "
      "change it at the same time"}},
    // a1 is searched first: through f it meets g, whose only callee f is then
    // on the path, so g learns nothing there; a2, which starts at g, still
    // reaches G through f and is reported with the shortest chain.
    {"a_call_cycle_does_not_hide_a_global",
     "G: i32 = 0\n"
     "fn f() { g()\n h() }\n"
     "fn g() { f() }\n"
     "fn h() { G = 1 }\n"
     "async fn a1() { f() }\n"
     "async fn a2() { g() }\n"
     "fn main() { }\n",
     {"error 6:10 async fn 'a1' cannot use the mutable global 'G': it calls a1 -> f -> h, which uses it, and other "
      "threads could change it at the same time",
      "error 7:10 async fn 'a2' cannot use the mutable global 'G': it calls a2 -> g -> f -> h, which uses it, and "
      "other threads could change it at the same time"}},
};
// These names appear under ThreadEntries, apart from the Spawn group, which checks what a task
// captures and returns and not what its calls reach.
INSTANTIATE_TEST_SUITE_P(ThreadEntries, LibraryDiagnostics, ::testing::ValuesIn(kThreadEntries), case_name);

}  // namespace
}  // namespace kest::testing

namespace kest::testing {
namespace {

// The closure given to the spawn call that initialises `let <name>` in main.
const frontend::AstClosureExpr* spawned_closure(const frontend::AstModule& module, const std::string& name) {
    // Walks the declarations of the module until it finds main. The result points into this tree,
    // so the analyzed program has to stay alive for as long as the closure is used.
    for (const auto& decl : module.decls) {
        const auto* fn = dynamic_cast<const frontend::AstFuncDecl*>(decl.get());
        // Declarations that are not functions give a null cast, and a function may have no body,
        // so both are ruled out before the statements are read.
        if (fn == nullptr || fn->name != "main" || !fn->body) continue;
        // Only the outermost statements of main are searched. A let inside a nested block or
        // closure is not found, so a test has to put its spawn directly in main.
        for (const auto& stmt : fn->body->stmts) {
            const auto* let = dynamic_cast<const frontend::AstVarDeclStmt*>(stmt.get());
            if (let == nullptr || let->name != name) continue;
            // A let without an initialiser is harmless here, as a dynamic_cast of a null pointer
            // gives null and the next check catches it.
            const auto* call = dynamic_cast<const frontend::AstCallExpr*>(let->init.get());
            // The variable has been found at this point, so an initialiser of another form ends
            // the search with null and does not go on to a later let of the same name.
            if (call == nullptr || call->callee != "spawn" || call->args.size() != 1) return nullptr;
            // Null as well when spawn was given a function name in place of a closure. The tests
            // assert that the result is not null before they read it.
            return dynamic_cast<const frontend::AstClosureExpr*>(call->args[0].get());
        }
    }
    // Reached when there is no main with a body or when main has no such variable.
    return nullptr;
}

// Turns the capture list into strings such as "x copy", so that one vector comparison checks
// names, modes and order together and a failure can be read directly.
std::vector<std::string> captures_of(const frontend::AstClosureExpr& closure) {
    std::vector<std::string> out;
    // Mode 1 is a copy and mode 2 a move. Any other value is shown as a borrow, so a capture that
    // was left in another mode stands out in a failure.
    for (const frontend::Capture& c : closure.captures)
        out.push_back(c.name + (c.mode == 1 ? " copy" : c.mode == 2 ? " move" : " borrow"));
    return out;
}

// The task's closure becomes a moving closure listing the outer variables it
// uses, in the order of first use: numbers, Arc and Channel handles are
// copied, everything else moved; its own locals and functions are not listed.
TEST(SpawnedClosure, BecomesAMovingClosureWithItsCaptures) {
    // Analyzes the program directly and not through the published diagnostics, because the test
    // needs the syntax tree as the analysis leaves it. The variable x is used twice, the second
    // time inside the closure given to update, and must still be listed once, at its first use.
    const auto program = analyze_program(
        "fn work(n: i32) -> i32 { return n }\n"
        "fn main() {\n"
        "    let x = 5\n"
        "    let v = vec![1, 2]\n"
        "    let c: Channel<i32> = Channel::new()\n"
        "    let shared = Arc::new(Mutex::new(0))\n"
        "    let name = \"job\"\n"
        "    let t = spawn(|| {\n"
        "        let local = work(x)\n"
        "        c.send(local + v.len())\n"
        "        shared.update(|n| n + x)\n"
        "        println(name)\n"
        "    })\n"
        "    t.await\n"
        "}\n");
    // A program with errors would make the capture list meaningless, so the test stops here. The
    // message reads element 0 only if the assertion fails, and then the list has at least one
    // element.
    ASSERT_TRUE(program->diagnostics().empty()) << program->diagnostics()[0];
    const frontend::AstClosureExpr* closure = spawned_closure(*program->module, "t");
    // Has to be an assertion that ends the test, since the checks below dereference the pointer.
    ASSERT_NE(closure, nullptr);
    // The source writes plain || with no list, and a list written by hand is refused for spawn.
    // The flag can therefore only have been set by the analysis.
    EXPECT_TRUE(closure->has_capture_list);
    // A closure that took its variables by reference would still point into the frame of main
    // while the task runs.
    EXPECT_FALSE(closure->by_ref);
    // The order follows the body: work(x) gives x, then c.send(local + v.len()) gives c before v,
    // then shared and last name. The names work, local and the parameter n of the inner closure
    // must not show up.
    EXPECT_EQ(captures_of(*closure),
              (std::vector<std::string>{"x copy", "c copy", "v move", "shared copy", "name move"}));
}

// A refused capture gets no entry; the others are still listed.
TEST(SpawnedClosure, ARefusedCaptureIsLeftOut) {
    // The closure uses one variable that may cross, the number n, and one that may not, the
    // reference r. Reading through *r does not help, since the closure would still have to hold
    // the reference.
    const auto program = analyze_program(
        "fn main() {\n"
        "    let n = 1\n"
        "    let r = &n\n"
        "    let t = spawn(|| n + *r)\n"
        "    t.await\n"
        "}\n");
    // Exactly one error is expected, the one for r. The tree is still there and can be inspected
    // although the analysis reported an error.
    ASSERT_EQ(program->diagnostics().size(), 1u);
    const frontend::AstClosureExpr* closure = spawned_closure(*program->module, "t");
    ASSERT_NE(closure, nullptr);
    // An entry for r would show that a refused variable had still been handed to the task. Losing
    // n would show that one refusal had dropped the whole list.
    EXPECT_EQ(captures_of(*closure), (std::vector<std::string>{"n copy"}));
}

}  // namespace
}  // namespace kest::testing

namespace kest::testing {
namespace {

// A message and the advice that belongs to it. The published strings compared above hold only
// severity, position and message, so help texts need a case type and a test of their own.
struct HelpCase {
    const char* source;
    // Must equal the whole message, without the severity and position that the published form puts
    // in front of it.
    const char* message;
    const char* help;
};

// These cases have no name, so the message is what identifies a failing one in the output.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.message; }

// Kept apart from LibraryDiagnostics because a parameterized fixture is bound to one parameter
// type.
class LibraryHelp : public ::testing::TestWithParam<HelpCase> {};

// The help text that goes with a message, read from the analysis itself.
TEST_P(LibraryHelp, CarriesItsHelp) {
    // The analysis is run directly here, since its engine keeps the help text next to each
    // message.
    const auto program = analyze_program(GetParam().source);
    // The marker separates a message that was never reported from one that was reported with an
    // empty help text. Both would otherwise look the same in a failure.
    std::string help = "<no such diagnostic>";
    // Other diagnostics of the program are passed over, such as the warning for a variable that is
    // declared and not used. If a message occurs more than once, the help of the last one is
    // compared.
    for (const auto& d : program->engine.diagnostics) {
        if (d.message == GetParam().message) help = d.help;
    }
    // One side is a std::string, so the texts are compared and not the addresses of the
    // characters.
    EXPECT_EQ(help, GetParam().help) << GetParam().source;
}

// The help for an unknown function or method lists the names of the type in alphabetical order.
// Adding a function to Duration, for example, changes the expected text here, and the new name has
// to go in at its sorted place. Programs can be this short because a case looks for a single
// message and does not need the rest of the program to be free of diagnostics.
const HelpCase kHelps[] = {
    {"fn main() { let d = Duration::weeks(2) }", "'Duration' has no function 'weeks'",
     "Duration functions: days, hours, micros, millis, minutes, nanos, seconds"},
    {"fn main() { let d = Instant::then() }", "'Instant' has no function 'then'", "Instant functions: now"},
    {"fn main() { let d = DateTime::at(1) }", "'DateTime' has no function 'at'",
     "DateTime functions: from_parts, from_unix, from_unix_millis, now, parse"},
    {"fn main() { let d = Duration::days(1).weeks() }", "no method named 'weeks' for type 'Duration'",
     "Duration methods: abs, as_hours, as_micros, as_millis, as_minutes, as_nanos, as_secs, as_secs_f64, clone, div, "
     "is_negative, is_zero, minus, plus, times, to_string"},
    {"fn main() { let d = Instant::now().later() }", "no method named 'later' for type 'Instant'",
     "Instant methods: clone, duration_since, elapsed, minus, plus"},
    {"fn main() { let d = DateTime::now().years() }", "no method named 'years' for type 'DateTime'",
     "DateTime methods: clone, date_string, day, day_of_year, hour, minus, minute, month, nanosecond, plus, second, "
     "since, to_iso, to_string, unix, unix_millis, weekday, year"},
    {"fn main() { let h = BinaryHeap::peek() }", "'BinaryHeap' has no function 'peek'",
     "BinaryHeap is made with new(), new_min(), from_vec(v) or with_order(|a, b| ...)"},
    {"fn main() { let h = BinaryHeap::new_min() }", "cannot infer the element type of 'h'",
     "give it a type: 'let h: BinaryHeap<i32> = BinaryHeap::new_min()'"},
    {"fn main() { let h = BinaryHeap::with_order(|a, b| true) }", "the element type of this BinaryHeap is not known",
     "declare it: 'let h: BinaryHeap<i32> = BinaryHeap::with_order(...)'"},
    {"struct P { x: i32 }\nfn main() { let h: BinaryHeap<P> = BinaryHeap::new() }", "BinaryHeap<P> needs an order for P",
     "implement 'lt' for it, or use BinaryHeap::with_order(|a, b| ...)"},
    {"fn main() { let c = Channel::new() }", "cannot infer the element type of the channel",
     "write the type: 'let ch: Channel<string> = Channel::new()'"},
    {"fn main() {\n let m = Mutex::new(0)\n let t = spawn(|| m.get())\n}",
     "spawned task cannot capture 'm': it is a Mutex; a task cannot share it directly",
     "share it: 'let m = Arc::new(Mutex::new(...))', then each task uses its own copy of the Arc"},
    {"fn main() {\n let n = 1\n let r = &n\n let t = spawn(|| *r)\n}",
     "spawned task cannot capture 'r': it is a reference (&i32); the task may run after the value it points to is gone",
     "move the value itself into the task (clone it first if you still need it), or share it with Arc"},
    {"fn f(p: *i32) {\n let t = spawn(|| p)\n}\nfn main() { }", "spawned task cannot capture 'p': it is a raw pointer",
     "move an owned value into the task, or share it with Arc::new(...)"},
    {"fn main() {\n let x = 1\n let t = spawn([x] || x)\n}", "a closure passed to spawn cannot have a capture list",
     "drop the list: the variables it uses move into the task"},
    {"fn w(n: i32) { }\nfn main() { let t = spawn(w) }", "spawn runs 'w' with no arguments, but it takes 1",
     "write 'spawn(|| w(...))'"},
    {"G: i32 = 0\nfn main() { let t = spawn(|| G) }",
     "a spawned task cannot use the mutable global 'G': other threads could change it at the same time",
     "pass the value into the task, or keep it in an Arc<Mutex<T>>"},
    {"G: i32 = 0\nasync fn a() { G = 1 }\nfn main() { }",
     "async fn 'a' cannot use the mutable global 'G': it runs on another thread, and other threads could change it "
     "at the same time",
     "pass the value in and return the result, or keep it in an Arc<Mutex<T>>"},
};
// No name generator is given, so GoogleTest numbers the tests from 0, as in
// Helps/LibraryHelp.CarriesItsHelp/0. An entry inserted in the middle renumbers those after it,
// which matters to anyone who selects a test by its full name.
INSTANTIATE_TEST_SUITE_P(Helps, LibraryHelp, ::testing::ValuesIn(kHelps));

}  // namespace
}  // namespace kest::testing
