// Method calls as written, through the server: copies and clones of values with
// destructors, the pattern tests of destructuring arms, calls of values,
// closure parameters typed from the receiver, named arguments, the generics of
// user methods, and empty collections that learn their element type from the
// first insertion. Each program publishes exactly the listed diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// One program with the diagnostics it must publish. An empty expected list is a real assertion:
// the program must publish nothing at all.
struct MethodCase {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as MethodCase. It makes a failing case show its name rather than a dump of the struct.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

// The suite has no state of its own. Each table below is attached under its own prefix, and a
// prefix may be used only once for this suite.
class MethodCallDiagnostics : public ::testing::TestWithParam<MethodCase> {};

// Comparing whole vectors makes order and count part of the check: a repeated message, an extra
// follow-up error or a swapped pair fails just as a missing one does. The program text is streamed
// so that a failure can be read without looking up the table.
TEST_P(MethodCallDiagnostics, PublishesExactly) {
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

const MethodCase kDestructorCases[] = {
    // Without any `impl Drop` the copying methods are plain container methods.
    {"no_drop_types_no_rule",
     "struct Item { n: i32 }\n"
     "fn main() {\n"
     "    let list = vec![Item { n: 1 }]\n"
     "    let f = list.first()\n"
     "    let g = list.clone()\n"
     "    println(\"{f} {g}\")\n"
     "}\n",
     {}},
    {"element_copies_and_clones",
     "struct File { name: string }\n"
     "impl Drop for File { fn drop(&mut self) { } }\n"
     "fn main() {\n"
     "    let files = vec![File { name: \"a\" }]\n"
     "    let _f = files.first()\n"
     "    let n = files[0].name\n"
     "    let _c = files.clone()\n"
     "    let one = File { name: \"b\" }\n"
     "    let _d = one.clone()\n"
     "    one.drop()\n"
     "    println(n)\n"
     "}\n",
     {"error 5:19 'first' copies elements of 'Vec<File>', which have a destructor (impl Drop)",
      "error 7:19 cannot clone 'Vec<File>': it holds a value with a destructor (impl Drop), and a copy would release "
      "the same resource twice",
      "error 9:17 cannot clone 'File': it has a destructor (impl Drop), and a copy would release the same resource "
      "twice",
      "error 10:8 drop() is called automatically when a value ends"}},
    // A type that writes its own clone decides what a copy owns.
    {"own_clone_is_a_method",
     "struct File { name: string }\n"
     "impl Drop for File { fn drop(&mut self) { } }\n"
     "impl Clone for File { fn clone(&self) -> File { return File { name: self.name } } }\n"
     "fn main() {\n"
     "    let one = File { name: \"b\" }\n"
     "    let two = one.clone()\n"
     "    println(two.name)\n"
     "}\n",
     {}},
};

// Cases are numbered by their position in the table, so inserting one in the middle shifts the
// numbers of those after it; the printed case name stays stable.
INSTANTIATE_TEST_SUITE_P(Destructors, MethodCallDiagnostics, ::testing::ValuesIn(kDestructorCases));

// Faults of a pattern are placed where the pattern starts, column 9 after eight spaces, even when
// the wrong part is a later value or field. `Shape::Circle(a, 1.0)` lists two values for a variant
// with one, and its guard still uses a without causing a second error. In generic_payload the
// subject is Maybe<i32>, so n and k are i32: binding n to a string fails at 6:33, and the arm
// yielding k disagrees with the string arm before it, reported at 9:57 where that arm begins.
const MethodCase kPatternCases[] = {
    {"pattern_of_another_enum",
     "enum Shape { Circle(f32), Rect { w: f32, h: f32 } }\n"
     "enum Color { Red, Green }\n"
     "fn main() {\n"
     "    let c = Color::Red\n"
     "    let n = match c {\n"
     "        Shape::Circle(0.0) => 1,\n"
     "        _ => 0,\n"
     "    }\n"
     "    println(\"{n}\")\n"
     "}\n",
     {"error 6:9 pattern Shape::Circle cannot match a value of type Color"}},
    // The test and the payload reads of one pattern share its position; each
    // fault of the pattern is reported once, and a refused test is still a bool.
    {"pattern_value_counts_and_fields",
     "enum Shape { Circle(f32), Rect { w: f32, h: f32 }, Dot }\n"
     "fn main() {\n"
     "    let s = Shape::Dot\n"
     "    let n = match s {\n"
     "        Shape::Circle(a, 1.0) if a > 0.0 => 1,\n"
     "        Shape::Rect { w, d: 0.0 } => 2,\n"
     "        Shape::Dot { x: 1 } => 3,\n"
     "        Shape::Oval(1) => 4,\n"
     "        Nope::Thing(1) => 5,\n"
     "        _ => 0,\n"
     "    }\n"
     "    println(\"{n}\")\n"
     "}\n",
     {"error 5:9 Shape::Circle has 1 value(s); this pattern has 2",
      "error 6:9 Shape::Rect has no field 'd'",
      "error 7:9 Shape::Dot has no values to match",
      "error 8:9 enum 'Shape' has no variant 'Oval'", "error 9:9 unknown enum 'Nope' in pattern"}},
    // The payload of a generic enum takes the subject's type argument.
    {"generic_payload",
     "enum Maybe<T> { Just(T), Nothing }\n"
     "fn main() {\n"
     "    let m: Maybe<i32> = Maybe::Just(3)\n"
     "    match m {\n"
     "        Maybe::Just(0) => {}\n"
     "        Maybe::Just(n) => { let _s: string = n }\n"
     "        _ => {}\n"
     "    }\n"
     "    let t: string = match m { Maybe::Just(0) => \"zero\", Maybe::Just(k) => k, _ => \"none\" }\n"
     "    println(t)\n"
     "}\n",
     {"error 6:33 type mismatch in variable initialization: expected string, got i32",
      "error 9:57 match arms have different types"}},
};

INSTANTIATE_TEST_SUITE_P(Patterns, MethodCallDiagnostics, ::testing::ValuesIn(kPatternCases));

// The callee here is an expression instead of a name, so an arity error points at the parenthesis
// opening the faulty call: in `    let a = get_op()(1)` the first pair is columns 19 and 20, and
// the report is at 5:21. A wrong argument type points at the argument itself, 6:25. Each call
// unwraps one function type: `curried()(1)(2)` is an i32 and raises nothing, while `curried()(1)`
// is still `fn(i32) -> i32` and cannot initialize the string g.
const MethodCase kValueCallCases[] = {
    {"value_calls",
     "fn get_op() -> fn(i32, i32) -> i32 { return |a, b| a + b }\n"
     "fn get_zero() -> fn() -> i32 { return || 0 }\n"
     "fn curried() -> fn(i32) -> fn(i32) -> i32 { return |a: i32| |b: i32| a + b }\n"
     "fn main() {\n"
     "    let a = get_op()(1)\n"
     "    let b = get_op()(1, \"x\")\n"
     "    let nums = [1, 2]\n"
     "    let c = nums[0](1)\n"
     "    let d = get_zero()(1)\n"
     "    let e: string = get_op()(1, 2)\n"
     "    let f = curried()(1)(2)\n"
     "    let g: string = curried()(1)\n"
     "    println(\"{a} {b} {c} {d} {e} {f} {g}\")\n"
     "}\n",
     {"error 5:21 this function takes 2 arguments, got 1",
      "error 6:25 argument 2 has type string, expected i32",
      "error 8:20 cannot call a value of type i32",
      "error 10:9 type mismatch in variable initialization: expected string, got i32",
      "error 12:9 type mismatch in variable initialization: expected string, got fn(i32) -> i32"}},
};

INSTANTIATE_TEST_SUITE_P(ValueCalls, MethodCallDiagnostics, ::testing::ValuesIn(kValueCallCases));

// Both errors sit on the operator and name string as the left operand, which is possible only if
// the closure parameter took its type from the receiver. For map on Option<string> that is the
// contained value; for map_err on Result<i32, string> it is the second type argument, so e is a
// string and not an i32.
const MethodCase kClosureCases[] = {
    // The parameters are typed from the receiver, so misuse inside the closure is caught.
    {"closure_params_from_receiver",
     "fn main() {\n"
     "    let v = vec![1, 2, 3]\n"
     "    let a = v.filter(|x| x.len() > 0)\n"
     "    let o: Option<string> = Some(\"a\")\n"
     "    let b = o.map(|s| s - 1)\n"
     "    let r: Result<i32, string> = Ok(1)\n"
     "    let c = r.map_err(|e| e * 2)\n"
     "    let d = v.map(|x: string| x.len())\n"
     "    let m = Mutex::new(0)\n"
     "    println(\"{a} {b} {c} {d} {m}\")\n"
     "}\n",
     {"error 5:25 invalid binary operator operands: cannot apply '-' to string and i32",
      "error 7:29 invalid binary operator operands: cannot apply '*' to string and i32"}},
};

INSTANTIATE_TEST_SUITE_P(Closures, MethodCallDiagnostics, ::testing::ValuesIn(kClosureCases));

// The call `b.scaled(1, w: 3)` shows how the two styles mix: the positional 1 already fills w, so
// naming w again is a duplicate. A call refused for its names gets that one error, with no further
// report about the parameter left unfilled. Argument numbers in messages do not count self, which
// is why by is argument 1 of Counter.plus.
const MethodCase kNamedCases[] = {
    // The impl comes after its use, and the receiver is generic: the names are
    // placed by the method's declaration all the same.
    {"named_arguments_any_order",
     "fn main() {\n"
     "    let b: Box2<i32> = Box2 { w: 1, h: 2 }\n"
     "    let s = b.scaled(h: 2, w: 3)\n"
     "    let t = b.scaled(h: 2, q: 3)\n"
     "    let u = b.scaled(1, w: 3)\n"
     "    let c = Counter { n: 0 }\n"
     "    let d = c.plus(by: \"x\")\n"
     "    println(\"{s} {t} {u} {d}\")\n"
     "}\n"
     "struct Box2<T> { w: T, h: T }\n"
     "impl<T> Box2<T> {\n"
     "    fn scaled(&self, w: i32, h: i32) -> i32 { return w * h }\n"
     "}\n"
     "struct Counter { n: i32 }\n"
     "fn Counter.plus(self, by: i32) -> i32 { return self.n + by }\n",
     {"error 4:14 unknown parameter name 'q'", "error 5:14 duplicate argument for parameter 'w'",
      "error 7:14 argument 1 ('by') of 'Counter.plus' expects 'i32' but got 'string'"}},
};

INSTANTIATE_TEST_SUITE_P(NamedArguments, MethodCallDiagnostics, ::testing::ValuesIn(kNamedCases));

const MethodCase kCollectionCases[] = {
    {"element_type_from_first_insertion",
     "fn main() {\n"
     "    let mut v = Vec::new()\n"
     "    v.push(3)\n"
     "    let s: string = v.pop().unwrap()\n"
     "    let mut m = HashMap::new()\n"
     "    m.insert(\"a\", 1)\n"
     "    let k: string = m.get(\"a\").unwrap()\n"
     "    let mut rows = Vec::new()\n"
     "    rows.push(vec![1, 2])\n"
     "    let w: bool = rows[0].len()\n"
     "    println(\"{s} {k} {w}\")\n"
     "}\n",
     {"error 4:9 type mismatch in variable initialization: expected string, got i32",
      "error 7:9 type mismatch in variable initialization: expected string, got i32",
      "error 10:9 type mismatch in variable initialization: expected bool, got i32"}},
    // An insertion of an unknown value teaches nothing.
    {"nothing_teaches",
     "fn main() {\n"
     "    let mut v = Vec::new()\n"
     "    v.push(nowhere)\n"
     "    let mut u = Vec::new()\n"
     "    println(\"{v} {u}\")\n"
     "}\n",
     {"error 3:12 use of undeclared identifier 'nowhere'", "error 2:13 cannot infer the element type of 'v'",
      "error 4:13 cannot infer the element type of 'u'"}},
    // The heap is still declared after its element was refused.
    {"heap_element_needs_an_order",
     "struct P { n: i32 }\n"
     "fn main() {\n"
     "    let mut h = BinaryHeap::new()\n"
     "    h.push(P { n: 1 })\n"
     "    let mut g = BinaryHeap::new()\n"
     "    g.push(3)\n"
     "    let _t: string = g.pop().unwrap()\n"
     "    let _u: string = h.len()\n"
     "}\n",
     {"error 4:6 BinaryHeap<P> needs an order for its values",
      "error 7:9 type mismatch in variable initialization: expected string, got i32",
      "error 8:9 type mismatch in variable initialization: expected string, got i32"}},
    {"is_ok_on_any_receiver",
     "fn main() {\n"
     "    let n = 3\n"
     "    if n.is_ok() && n.is_none() {\n"
     "        println(\"never\")\n"
     "    }\n"
     "}\n",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Collections, MethodCallDiagnostics, ::testing::ValuesIn(kCollectionCases));

// The declaration is rewritten for later passes, and a heap's constructor
// keeps its element type.
TEST(MethodCallRewrites, EmptyCollectionsTakeTheirElementType) {
    using namespace frontend;
    // The raw pointers taken below point into the tree owned by this result, so run has to live
    // until the last check.
    const auto run = analyze_source(
        "fn main() {\n"
        "    let mut m = HashMap::new()\n"
        "    m.insert(\"a\", 1)\n"
        "    let mut h = BinaryHeap::new()\n"
        "    h.push(2.5)\n"
        "    let v = vec![1, 2]\n"
        "    let _w = v.map(|x| x + 1)\n"
        "    println(\"{m} {h}\")\n"
        "}\n");
    // An error here would make the types checked below meaningless, so the test stops at once.
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    // dynamic_cast gives null when the node is of another kind. Each cast is therefore followed by
    // an ASSERT, which leaves the test before the pointer is used.
    const auto* fn = dynamic_cast<const AstFuncDecl*>(run->module->decls.front().get());
    ASSERT_NE(fn, nullptr);
    const auto& stmts = fn->body->stmts;
    // Statements are picked by position in main: 0 declares m, 2 declares h and 5 declares _w,
    // with the insertions and v between them. Adding a line to the program shifts these indexes.
    const auto* map = dynamic_cast<const AstVarDeclStmt*>(stmts[0].get());
    ASSERT_NE(map, nullptr);
    // The source gives m no annotation, so this text can only have been written by the analysis,
    // from the key "a" and the value 1.
    EXPECT_EQ(map->type_text, "HashMap<string, i32>");
    const auto* heap = dynamic_cast<const AstVarDeclStmt*>(stmts[2].get());
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->type_text, "BinaryHeap<f32>");
    const auto* constructor = dynamic_cast<const AstCallExpr*>(heap->init.get());
    ASSERT_NE(constructor, nullptr);
    // Checked apart from the declaration's text, because the element type has to appear on the
    // constructor call as well.
    EXPECT_EQ(constructor->type_args, "f32");
    const auto* mapped = dynamic_cast<const AstVarDeclStmt*>(stmts[5].get());
    ASSERT_NE(mapped, nullptr);
    const auto* call = dynamic_cast<const AstMethodCallExpr*>(mapped->init.get());
    ASSERT_NE(call, nullptr);
    const auto* closure = dynamic_cast<const AstClosureExpr*>(call->args[0].get());
    ASSERT_NE(closure, nullptr);
    // The parameter x is also unannotated in the source; i32 comes from the elements of v.
    EXPECT_EQ(closure->params[0].type_text, "i32");
}

}  // namespace
}  // namespace kest::testing
