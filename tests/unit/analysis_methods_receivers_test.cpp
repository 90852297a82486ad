// Method calls judged by the receiver's type, through the server: type
// parameters and their bounds, Box, Arc and trait objects, user methods with
// did-you-mean, and the builtin receivers (strings, ranges, fixed arrays and
// the generic containers). The annotations a call leaves in the tree are
// checked on the analysed module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// Checks how a method call is resolved from the type before the dot, by complete programs and
// their exact published messages. Two tables, one for user-defined and generic receivers and one
// for built-in ones, drive the same parameterised test. Separate tests cover the whole-word search
// for Self, the help attached to a message, and the fields and rewritten receivers left in the
// tree. The tree checks go through call_in_main, which picks a statement of main by position, so
// their sources and indices must change together.
struct ReceiverCase {
    const char* name;
    const char* source;
    // Compared as a whole and in order. A complaint about a method points at the dot: in a line of
    // four spaces and p.lenght(), p is column 5 and the error is at 6. A mismatch of a let points
    // at the variable's name, column 9 after four spaces and let.
    std::vector<std::string> expected;
};

// Lets GoogleTest print a failing row by its name; the struct has no stream operator of its own.
void PrintTo(const ReceiverCase& c, std::ostream* os) { *os << c.name; }

// Needs no members, as a row brings everything its test uses. The class exists to give the
// instantiations below a name to attach to.
class ReceiverDiagnostics : public ::testing::TestWithParam<ReceiverCase> {};

// One body serves both tables, so what is checked for a row depends entirely on its source and its
// expected list.
TEST_P(ReceiverDiagnostics, PublishesExactly) {
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

const ReceiverCase kUserReceivers[] = {
    {"type_parameters",
     "trait Shape { fn area(&self) -> f64 }\n"
     "fn a<T: Clone>(x: T) -> T { let _z = x.area()\n return x.clone() }\n"
     "fn b<T>(x: T) { x.print() }\n"
     "fn c<T: Debug>(x: T) -> string { return x.to_string() }\n"
     "fn d<T: Shape>(x: T) -> f64 { return x.area(1) }\n"
     "fn main() { }\n",
     {"error 2:39 no method 'area' found for type parameter 'T' in its bounds",
      "error 4:18 no method 'print' found for type parameter 'T'; add a trait bound that declares it (e.g. 'T: "
      "SomeTrait')",
      "error 6:39 'T::area' takes 0 argument(s) but 1 were given"}},
    {"trait_objects",
     "trait Shape {\n"
     "    fn area(&self) -> f64\n"
     "    fn grow(&mut self)\n"
     "    fn make() -> i32\n"
     "    fn same(&self, other: &Self) -> bool\n"
     "    fn info(&self, other: SelfInfo) -> string\n"
     "}\n"
     "struct SelfInfo { n: i32 }\n"
     "fn by_ref(s: &dyn Shape, m: &mut dyn Shape, b: Box<dyn Shape>) {\n"
     "    s.grow()\n"
     "    m.grow()\n"
     "    b.grow()\n"
     "    s.make()\n"
     "    s.same(s)\n"
     "    let _i: string = s.info(SelfInfo { n: 1 })\n"
     "    let _a: string = b.area()\n"
     "    s.nothing()\n"
     "}\n"
     "fn other(x: &dyn Missing) { x.go() }\n"
     "fn main() { }\n",
     {"error 10:6 cannot call mutating method 'grow' through a shared reference '&dyn Shape'",
      "error 13:6 'Shape::make' has no 'self' parameter, so it cannot be called on a 'dyn Shape'",
      "error 14:6 method 'same' cannot be called on 'dyn Shape' because its signature mentions 'Self'",
      "error 16:9 type mismatch in variable initialization: expected string, got f64",
      "error 17:6 no method 'nothing' in trait 'Shape'",
      "error 19:30 unknown trait 'Missing' in 'dyn Missing'"}},
    {"box_and_arc",
     "struct Data { n: i32 }\n"
     "impl Data {\n"
     "    fn total(&self) -> i32 { return self.n }\n"
     "    fn bump(&mut self) { self.n = self.n + 1 }\n"
     "}\n"
     "fn main() {\n"
     "    let b: Box<Data> = Box::new(Data { n: 1 })\n"
     "    let _t: string = b.total()\n"
     "    let _c: i32 = b.clone()\n"
     "    let a: Arc<Data> = Arc::new(Data { n: 2 })\n"
     "    let _x: string = a.total()\n"
     "    let _y: string = a.strong_count()\n"
     "    let _z: string = a.strong_count(1)\n"
     "    let _w: i32 = a.clone()\n"
     "    a.bump()\n"
     "}\n",
     {"error 8:9 type mismatch in variable initialization: expected string, got i32",
      "error 11:9 type mismatch in variable initialization: expected string, got i32",
      "error 12:9 type mismatch in variable initialization: expected string, got i32",
      "error 13:23 'strong_count' takes no arguments",
      "error 13:9 type mismatch in variable initialization: expected string, got i32",
      "error 15:6 cannot change a value shared through an Arc: every owner can read it at the same time"}},
    {"user_methods",
     "struct Point { x: i32, on_click: fn(i32) -> string }\n"
     "impl Point {\n"
     "    fn length(&self) -> i32 { return self.x }\n"
     "    fn new() -> Point { return Point { x: 0, on_click: |n: i32| \"{n}\" } }\n"
     "    fn shift(&mut self, by: i32) { self.x = self.x + by }\n"
     "}\n"
     "enum Mode { On, Off }\n"
     "struct Pair<T> { a: T }\n"
     "fn main() {\n"
     "    let p = Point::new()\n"
     "    p.lenght()\n"
     "    p.zzzzzz()\n"
     "    let _q: i32 = p.new()\n"
     "    let _r: i32 = p.on_click(1)\n"
     "    p.shift(\"x\")\n"
     "    Mode::On.flip()\n"
     "    let pair = Pair { a: 1 }\n"
     "    pair.anything()\n"
     "    let n = 5\n"
     "    n.foo()\n"
     "    let t = (1, 2)\n"
     "    t.bar()\n"
     "}\n",
     {"error 11:6 no method named 'lenght' for type 'Point'; did you mean 'length'?",
      "error 12:6 no method named 'zzzzzz' for type 'Point'",
      "error 13:20 'new' is an associated function of 'Point', not a method; call it as Point::new(...)",
      "error 13:9 type mismatch in variable initialization: expected i32, got Point",
      "error 14:9 type mismatch in variable initialization: expected i32, got string",
      "error 15:6 cannot call mutating method 'shift' on immutable variable 'p'; declare it with 'let mut p'",
      "error 15:6 argument 1 ('by') of 'Point.shift' expects 'i32' but got 'string'",
      "error 16:13 no method named 'flip' for type 'Mode'"}},
    // On a generic receiver Self and the impl's parameters stand for the instance.
    {"generic_impl",
     "struct Stack<T> { items: Vec<T> }\n"
     "impl<T> Stack<T> {\n"
     "    fn peek(&self) -> Option<T> { return self.items.last() }\n"
     "    fn merge(&mut self, other: Stack<T>) { }\n"
     "    fn same(&self, other: &Self) -> bool { return true }\n"
     "}\n"
     "fn main() {\n"
     "    let mut s: Stack<i32> = Stack { items: vec![1] }\n"
     "    let t: Stack<i32> = Stack { items: vec![2] }\n"
     "    let _b: bool = s.same(&t)\n"
     "    s.merge(t)\n"
     "    let _p: string = s.peek().unwrap()\n"
     "}\n",
     {"error 12:9 type mismatch in variable initialization: expected string, got i32"}},
};

// Instantiates the fixture for the first table. The prefix has to differ from the one used for the
// built-in receivers, since both belong to the same fixture.
INSTANTIATE_TEST_SUITE_P(User, ReceiverDiagnostics, ::testing::ValuesIn(kUserReceivers));

// Results are again exposed by lets of a wrong type, also through chains: o.map(...).unwrap()
// shows i32 and r.err().unwrap() shows string. Arguments are held against the type the container
// was declared with, so a Mutex of i32 refuses a string in set. A bad argument does not lose the
// result type: contains(\"a\") is reported at column 36, the argument itself, and its bool then
// mismatches the i32. For ranges the missing side matters: len needs an end, while collect on a
// range without a start cannot count. A fixed array refuses push even when mutable, but may be
// sorted in place.
const ReceiverCase kBuiltinReceivers[] = {
    {"strings",
     "fn string.shout(self) -> string { return self }\n"
     "fn main() {\n"
     "    let s = \"abc\"\n"
     "    let _a: bool = s.len()\n"
     "    let _b: i32 = s.trim()\n"
     "    let _c: i32 = s.split(\",\")\n"
     "    s.sha256()\n"
     "    s.whisper()\n"
     "    let _d = s.shout()\n"
     "}\n",
     {"error 4:9 type mismatch in variable initialization: expected bool, got i32",
      "error 5:9 type mismatch in variable initialization: expected i32, got string",
      "error 7:6 no method named 'sha256' for type 'string'", "error 8:6 no method named 'whisper' for type 'string'"}},
    {"ranges",
     "fn main() {\n"
     "    let _a: i32 = (0..10).len()\n"
     "    let _b: string = (0..10).last()\n"
     "    let _c = (5..).len()\n"
     "    let _d = (..5).collect()\n"
     "    let _e: i32 = (0..10).contains(\"a\")\n"
     "    let _f = (0..10).contains(1, 2)\n"
     "}\n",
     {"error 3:9 type mismatch in variable initialization: expected string, got i32",
      "error 4:19 a range without an end has no length, so 'len' cannot be used",
      "error 5:19 a range without a start cannot be counted, so 'collect' cannot be used",
      "error 6:36 a range of 'i32' cannot contain a 'string'",
      "error 6:9 type mismatch in variable initialization: expected i32, got bool",
      "error 7:21 'contains' takes 1 argument(s) but 2 were given"}},
    {"fixed_arrays",
     "fn main() {\n"
     "    let mut a = [3, 1, 2]\n"
     "    a.push(4)\n"
     "    let _b: bool = a.len()\n"
     "    let _c: [3]i32 = a.sorted()\n"
     "    let _d: [3]i32 = a.clone()\n"
     "    let _e: string = a.sum()\n"
     "    a.sort()\n"
     "}\n",
     {"error 3:6 'push' changes the length, but a fixed-size array [i32; N] cannot grow or shrink",
      "error 4:9 type mismatch in variable initialization: expected bool, got i32",
      "error 7:9 type mismatch in variable initialization: expected string, got i32"}},
    {"containers",
     "fn main() {\n"
     "    let v = vec![\"a\"]\n"
     "    v.sort()\n"
     "    let _p: i32 = v.pop().unwrap()\n"
     "    let _j: i32 = v.join(\", \")\n"
     "    let mut m: HashMap<string, i32> = HashMap::new()\n"
     "    let _g: string = m.get(\"a\").unwrap()\n"
     "    let _r: i32 = m.remove(\"a\")\n"
     "    m.insert(\"b\", 2)\n"
     "    let o: Option<i32> = Some(1)\n"
     "    let _x: string = o.ok_or(\"missing\").unwrap_err()\n"
     "    let _y: string = o.map(|x| x + 1).unwrap()\n"
     "    let r: Result<i32, string> = Ok(1)\n"
     "    let _z: i32 = r.err().unwrap()\n"
     "    let mx: Mutex<i32> = Mutex::new(0)\n"
     "    mx.set(\"x\")\n"
     "    mx.lock()\n"
     "    let ch: Channel<i32> = Channel::new()\n"
     "    ch.send(\"x\")\n"
     "    ch.listen()\n"
     "    let h: BinaryHeap<i32> = BinaryHeap::new()\n"
     "    let _k: string = h.peek(1).unwrap()\n"
     "    h.reserve(2.5)\n"
     "    h.push(\"x\")\n"
     "    h.merge(h)\n"
     "    let s: HashSet<i32> = HashSet::new()\n"
     "    s.anything()\n"
     "}\n",
     {"error 3:6 cannot call mutating method 'sort' on immutable variable 'v'; declare it with 'let mut v'",
      "error 4:9 type mismatch in variable initialization: expected i32, got string",
      "error 5:9 type mismatch in variable initialization: expected i32, got string",
      "error 7:9 type mismatch in variable initialization: expected string, got i32",
      "error 8:9 type mismatch in variable initialization: expected i32, got bool",
      "error 12:9 type mismatch in variable initialization: expected string, got i32",
      "error 14:9 type mismatch in variable initialization: expected i32, got string",
      "error 16:7 this Mutex holds i32, got string", "error 17:7 no method named 'lock' for type 'Mutex'",
      "error 19:7 this channel carries i32, got string", "error 20:7 no method named 'listen' for type 'Channel'",
      "error 22:23 'peek' takes 0 arguments, got 1",
      "error 22:9 type mismatch in variable initialization: expected string, got i32",
      "error 23:6 cannot call mutating method 'reserve' on immutable variable 'h'; declare it with 'let mut h'",
      "error 23:6 'reserve' takes an i32 count, got f32", "error 24:6 this heap holds i32, got string",
      "error 25:6 no method named 'merge' for type 'BinaryHeap'"}},
};

// Running the two tables as separate instantiations lets a test filter select either by its
// prefix.
INSTANTIATE_TEST_SUITE_P(Builtin, ReceiverDiagnostics, ::testing::ValuesIn(kBuiltinReceivers));

// A plain substring search would fail here. MySelf and SelfRef need a boundary check on the left
// and on the right, and Self_x needs the underscore to count as part of a word. In the last row
// the first hit, inside SelfX, must be passed over and the search continued to the real Self at
// the end.
TEST(MethodHelpers, MentionsSelfAsAWholeWord) {
    const std::pair<const char*, bool> rows[] = {
        {"Self", true},      {"&Self", true},   {"Vec<Self>", true}, {"Option<Self>", true}, {"SelfRef", false},
        {"MySelf", false},   {"Self_x", false}, {"", false},         {"Sel", false},         {"SelfX, Self", true},
    };
    // EXPECT carries on after a failure, so one run lists all the rows that differ, each with its
    // text.
    for (const auto& [text, expected] : rows) EXPECT_EQ(frontend::mentions_self(text), expected) << text;
}

// The help texts that point the way out.
TEST(MethodHelpers, HelpTexts) {
    // The four faulty calls are kept in one program because help_of is asked by message text. Each
    // message therefore has to match its wording exactly, and rewording a diagnostic means
    // changing the lookup here too.
    const auto run = analyze_source(
        "fn main() {\n"
        "    let s = \"abc\"\n"
        "    s.sha256()\n"
        "    s.whisper()\n"
        "    let a = [1, 2]\n"
        "    a.pop()\n"
        "    let _b = (5..).len()\n"
        "}\n");
    // Both names are unknown as string methods, but sha256 gets advice to call it as a function
    // with the text as first argument, while whisper gets the list of methods.
    EXPECT_EQ(run->help_of("no method named 'sha256' for type 'string'"), "call it as a function: 'sha256(text, ...)'");
    // The list is compared literally, so adding a string method to the help or reordering it needs
    // the same change here.
    EXPECT_EQ(run->help_of("no method named 'whisper' for type 'string'"),
              "string methods: len, is_empty, contains, starts_with, ends_with, find, replace, split, trim, to_upper, "
              "to_lower, repeat, reverse, substr, chars, parse_int, parse_float");
    // The array is not declared mutable either, yet the message asked for is the one about its
    // length. The help fills in the element type, i32, taken from the array.
    EXPECT_EQ(run->help_of("'pop' changes the length, but a fixed-size array [i32; N] cannot grow or shrink"),
              "make it a Vec: 'let mut a: Vec<i32> = [...]' or 'let mut a = vec![...]'");
    EXPECT_EQ(run->help_of("a range without an end has no length, so 'len' cannot be used"),
              "give it an end, as in 'start..end'");
}

// The first statement of main whose expression (an expression statement, or a
// let's initialiser) is a method call.
const frontend::AstMethodCallExpr* call_in_main(const frontend::AstModule& module, std::size_t index) {
    using namespace frontend;
    // Other functions are skipped, and so is a main without a body or with too few statements; the
    // search then runs on to the end and gives null.
    for (const auto& decl : module.decls) {
        const auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get());
        // The size test guards the indexing on the next line.
        if (fn == nullptr || fn->name != "main" || !fn->body || index >= fn->body->stmts.size()) continue;
        const AstStmt* stmt = fn->body->stmts[index].get();
        const AstExpr* expr = nullptr;
        if (const auto* es = dynamic_cast<const AstExprStmt*>(stmt)) expr = es->expr.get();
        if (const auto* let = dynamic_cast<const AstVarDeclStmt*>(stmt)) expr = let->init.get();
        // The statement at the index is the one judged. If its expression is no method call the
        // result is null, and later statements are not tried.
        return dynamic_cast<const AstMethodCallExpr*>(expr);
    }
    return nullptr;
}

// One program holds a call of each kind, so the positions matter: b is 0, _a is 1, d is 2, _e is
// 3, c is 4, _f is 5, _g is 6, r is 7 and _h is 8. Inserting a statement into main means
// renumbering the lookups below.
TEST(MethodAnnotations, ReceiversAndLookups) {
    using namespace frontend;
    const auto run = analyze_source(
        "trait Shape { fn area(&self) -> f64 }\n"
        "struct Circle { r: f64, cb: fn() -> i32 }\n"
        "impl Shape for Circle { fn area(&self) -> f64 { return self.r } }\n"
        "impl Circle { fn pick<U>(&self, u: U) -> U { return u } }\n"
        "fn main() {\n"
        "    let b: Box<Circle> = Box::new(Circle { r: 1.0, cb: || 1 })\n"
        "    let _a = b.area()\n"
        "    let d: Box<dyn Shape> = Box::new(Circle { r: 2.0, cb: || 2 })\n"
        "    let _e = d.area()\n"
        "    let c = Circle { r: 3.0, cb: || 3 }\n"
        "    let _f = c.pick(\"x\")\n"
        "    let _g = c.cb()\n"
        "    let r = &c\n"
        "    let _h = r.area()\n"
        "}\n");
    // A program with complaints would make the annotations meaningless, so the test ends here if
    // anything is published.
    ASSERT_EQ(run->published(), std::vector<std::string>{});

    const AstMethodCallExpr* boxed = call_in_main(*run->module, 1);
    // Stops the test before a null pointer is used, in case the index no longer lands on a method
    // call.
    ASSERT_NE(boxed, nullptr);
    // The Box is gone from both types: the method is looked up on what it holds.
    EXPECT_EQ(boxed->receiver_type, "Circle");
    EXPECT_EQ(boxed->lookup_type, "Circle");
    // The analysis has put a dereference around the receiver, so b.area() now stands in the tree
    // as a call on *b.
    const auto* deref = dynamic_cast<const AstUnaryExpr*>(boxed->receiver.get());
    ASSERT_NE(deref, nullptr);
    EXPECT_EQ(deref->op, "*");
    // The two flags tell which kind of owner is dereferenced, which the operator text alone
    // cannot, being a star in either case.
    EXPECT_TRUE(deref->derefs_box);
    EXPECT_FALSE(deref->derefs_arc);
    // The operand is the variable itself, which shows that exactly one dereference was added.
    EXPECT_NE(dynamic_cast<const AstIdentifierExpr*>(deref->operand.get()), nullptr);

    const AstMethodCallExpr* dyn = call_in_main(*run->module, 3);
    ASSERT_NE(dyn, nullptr);
    // Here the Box holds a trait object, so the call is marked as dynamic and the receiver is left
    // as it was written, unlike the boxed Circle above.
    EXPECT_TRUE(dyn->is_dyn_call);
    EXPECT_NE(dynamic_cast<const AstIdentifierExpr*>(dyn->receiver.get()), nullptr);  // no dereference node

    const AstMethodCallExpr* generic = call_in_main(*run->module, 5);
    ASSERT_NE(generic, nullptr);
    // The call names no type argument; U is worked out from the argument \"x\".
    EXPECT_EQ(generic->type_args, "string");

    const AstMethodCallExpr* field = call_in_main(*run->module, 6);
    ASSERT_NE(field, nullptr);
    // Circle has no method cb, only a field holding a function, and this flag is what sets such a
    // call apart from a method call.
    EXPECT_TRUE(field->calls_field_fn);

    const AstMethodCallExpr* through_ref = call_in_main(*run->module, 8);
    ASSERT_NE(through_ref, nullptr);
    // The reference is stripped from the recorded type, so r.area() has the same receiver type as
    // a call on the Circle itself.
    EXPECT_EQ(through_ref->receiver_type, "Circle");
}

}  // namespace
}  // namespace kest::testing
