// Calls through the server: each program publishes exactly the listed
// diagnostics (errors, then warnings). User-function arity and argument errors
// stand at the call, builtin argument errors at the argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// Runs small programs in the tested language through the server and compares everything published
// for each with an exact list. The programs sit in tables of CallCase rows, grouped by what is
// being called: user functions, tuple structs and enum variants, builtins, and a last table whose
// rows all expect nothing. One parameterized test body serves all the tables. Each table is bound
// to it near the end of the file, so a new row becomes a test of its own, while a new table also
// needs its own instantiation.
struct CallCase {
    // Becomes the last part of the test's name, so googletest requires it to be unique within its
    // table and made of ASCII letters, digits and underscores.
    const char* name;
    // A whole program held in one literal, with each line ended by an explicit \n. The expected
    // positions count these lines and their columns from 1, so adding a line or changing an indent
    // shifts them: in "    println(area(" the name area starts at column 13.
    const char* source;
    // One string per diagnostic, written as severity, line:column and message, in the order of
    // publication. An empty list is a real expectation: the program must draw neither errors nor
    // warnings.
    std::vector<std::string> expected;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CallCase. Without it, a parameter would be printed as a dump of the struct's raw bytes in
// test listings and failure messages.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. The parameter is the whole input, so the rows don't depend on each
// other or on their order.
class CallDiagnostics : public ::testing::TestWithParam<CallCase> {};

TEST_P(CallDiagnostics, PublishesExactly) {
    // Vector equality checks the number, order and full text of the messages, so one extra or
    // reworded diagnostic fails the row. The source is streamed after the comparison so that a
    // failure shows the program its positions refer to.
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

// Several rows pin down what is left unreported as well. f(1, a: 2) gives just the duplicate for
// 'a', since 1 already filled that slot, and nothing about the missing b. In f(b: 1, 2,
// nowhere_to_be_found), b is taken by name and 2 falls to a, so the third argument has no slot:
// the arity error counts 3, and the undeclared name is still reported at 4:24. Arguments of an
// undeclared function stay silent, as the qqqqqqqqq row shows. A close name such as frobnicat is
// suggested; qqqqqqqqq gets no suggestion.
const CallCase kUserCalls[] = {
    {"arity_with_default",
     "fn area(w: i32, h: i32 = 1) -> i32 { return w * h }\n"
     "fn main() {\n"
     "    println(area(1, 2, 3))\n"
     "    println(area())\n"
     "    println(area(2))\n"
     "}\n",
     {"error 3:13 'area' takes 1 to 2 argument(s) but 3 were given",
      "error 4:13 'area' takes 1 to 2 argument(s) but 0 were given"}},
    // Every mismatching argument is reported, each at the call.
    {"argument_types_at_the_call",
     "fn pair(a: i32, b: string) { }\n"
     "fn main() {\n"
     "    pair(\"x\", 2)\n"
     "}\n",
     {"error 3:5 argument 1 ('a') of 'pair' expects 'i32' but got 'string'",
      "error 3:5 argument 2 ('b') of 'pair' expects 'string' but got 'i32'"}},
    {"named_arguments",
     "fn f(a: i32, b: i32) -> i32 { return a - b }\n"
     "fn main() {\n"
     "    println(f(b: 1, a: 2))\n"
     "    println(f(1, a: 2))\n"
     "    println(f(c: 1))\n"
     "}\n",
     {"error 4:13 duplicate argument for parameter 'a'", "error 5:13 unknown parameter name 'c'"}},
    // A positional argument with no free slot left is an arity error, and it is
    // still typed, so the errors inside it are reported too.
    {"surplus_positional_with_named",
     "fn f(a: i32, b: i32) -> i32 { return a - b }\n"
     "fn main() {\n"
     "    println(f(1, 2, 3, a: 4))\n"
     "    println(f(b: 1, 2, nowhere_to_be_found))\n"
     "    println(f(q: nothing_named_so))\n"
     "}\n",
     {"error 3:13 duplicate argument for parameter 'a'", "error 3:13 'f' takes 2 argument(s) but 4 were given",
      "error 4:13 'f' takes 2 argument(s) but 3 were given", "error 4:24 use of undeclared identifier 'nowhere_to_be_found'",
      "error 5:13 unknown parameter name 'q'", "error 5:18 use of undeclared identifier 'nothing_named_so'"}},
    {"generic_parameters_are_not_checked",
     "fn first<T>(items: Vec<T>) -> T { return items[0] }\n"
     "fn main() {\n"
     "    let v = vec![1, 2]\n"
     "    println(first(v))\n"
     "    println(first(5))\n"
     "}\n",
     {}},
    {"type_argument_counts",
     "fn id<T>(x: T) -> T { return x }\n"
     "fn plain(x: i32) -> i32 { return x }\n"
     "fn main() {\n"
     "    println(id::<i32, i32>(1))\n"
     "    println(plain::<i32>(1))\n"
     "}\n",
     {"error 4:13 'id' takes 1 type argument(s) but 2 were given",
      "error 5:13 'plain' takes 0 type argument(s) but 1 were given"}},
    {"trait_bound_not_met",
     "trait Speak { fn speak(self) -> string }\n"
     "struct Dog { name: string }\n"
     "impl Speak for Dog { fn speak(self) -> string { return self.name } }\n"
     "fn talk<T: Speak>(x: T) -> i32 { return 1 }\n"
     "fn main() {\n"
     "    println(talk(Dog { name: \"rex\" }))\n"
     "    println(talk(5))\n"
     "}\n",
     {"error 7:13 type 'i32' does not implement trait 'Speak' required by type parameter 'T'"}},
    {"undeclared_function",
     "fn frobnicat(x: i32) -> i32 { return x }\n"
     "fn main() {\n"
     "    println(frobnicate(1))\n"
     "    println(qqqqqqqqq(nowhere_to_be_found))\n"
     "}\n",
     {"error 3:13 call to undeclared function 'frobnicate'; did you mean 'frobnicat'?",
      "error 4:13 call to undeclared function 'qqqqqqqqq'"}},
    {"variadic_c_function",
     "extern fn printf(format: cstr, ...) -> i32\n"
     "struct Point { x: i32 }\n"
     "fn main() {\n"
     "    let s = \"a\"\n"
     "    printf(\"%d %f %s\", 1, 2.5, s)\n"
     "    printf(\"%d\", Point { x: 1 })\n"
     "}\n",
     {"error 6:18 argument 2 of the C function 'printf' cannot be a 'Point'"}},
    // A local holding a function is used by calling it.
    {"function_name_in_a_local",
     "fn twice(x: i32) -> i32 { return x * 2 }\n"
     "fn main() {\n"
     "    let f = twice\n"
     "    println(f(1))\n"
     "}\n",
     {}},
    {"function_value",
     "fn main() {\n"
     "    let f = |x: i32| -> i32 { return x * 2 }\n"
     "    let n: string = f(1)\n"
     "    println(n)\n"
     "}\n",
     {"error 3:9 type mismatch in variable initialization: expected string, got i32"}},
};

// A wrong number of values is reported at the constructor, a wrong type at the value: Wrapper(1,
// 2) fails at 7:13, Wrapper("no") at 9:21. The local named Wrapper doesn't hide the constructor,
// so the call after it is still checked as one. For the generic enums a declared type on the let
// supplies what the variant can't: Maybe::Nothing fails for y but passes for z, declared as
// Maybe<i32>. Printing x and y afterwards adds no further errors, so each failed inference is
// reported once.
const CallCase kTupleStructsAndVariants[] = {
    {"tuple_struct_constructor",
     "struct Point(i32, i32)\n"
     "struct Wrapper(i32)\n"
     "fn main() {\n"
     "    let x = 1.5\n"
     "    let p = Point(x, 2)\n"
     "    let q = Point(1.5, 2)\n"
     "    let w = Wrapper(1, 2)\n"
     "    let Wrapper = 5\n"
     "    let r = Wrapper(\"no\")\n"
     "    println(p.0 + q.0 + w.0 + r.0 + Wrapper)\n"
     "}\n",
     {"error 5:19 type mismatch in 'Point' value 0: expected i32, got f32", "error 7:13 'Wrapper' takes 1 value, got 2",
      "error 9:21 type mismatch in 'Wrapper' value 0: expected i32, got string"}},
    {"variant_constructors",
     "enum Color { Red, Green }\n"
     "enum Shape { Circle(f32), Rect(f32, f32) }\n"
     "fn main() {\n"
     "    let _ = Color::Red(1)\n"
     "    let _ = Shape::Rect(1.0)\n"
     "    let _ = Shape::Square(2.0)\n"
     "    let _ = Shape::Circle(\"r\")\n"
     "}\n",
     {"error 4:13 unit variant 'Red' takes no arguments",
      "error 5:13 wrong number of arguments for enum variant 'Rect': expected 2, got 1",
      "error 6:13 unknown variant 'Square' for enum 'Shape'",
      "error 7:27 argument 1 of 'Shape::Circle' expects 'f32' but got 'string'"}},
    // A brace-form variant value names its fields; the order written does not matter.
    {"struct_variant_by_name",
     "enum Shape { Rect { w: f32, n: i32 } }\n"
     "fn main() {\n"
     "    let a = Shape::Rect { n: 2, w: 1.5 }\n"
     "    let _ = Shape::Rect { w: 1.5, n: \"x\" }\n"
     "    let _ = a\n"
     "}\n",
     {"error 4:38 field 'n' of 'Shape::Rect' expects 'i32' but got 'string'"}},
    {"generic_variants_that_cannot_be_inferred",
     "enum Option2<T> { Some(T), Empty }\n"
     "enum Maybe<T> { Just(T), Nothing }\n"
     "fn main() {\n"
     "    let x = Option2::Empty()\n"
     "    let y = Maybe::Nothing\n"
     "    let z: Maybe<i32> = Maybe::Nothing\n"
     "    let w: Option2<string> = Option2::Empty()\n"
     "    println(x)\n"
     "    println(y)\n"
     "    println(z)\n"
     "    println(w)\n"
     "}\n",
     {"error 4:13 cannot infer the type parameter 'T' of 'Option2' for 'Option2::Empty'",
      "error 5:13 cannot infer the type parameters of 'Maybe' for 'Maybe::Nothing'"}},
    {"generic_variant_type_argument_count",
     "enum Option2<T> { Some(T), Empty }\n"
     "fn main() {\n"
     "    let x = Option2::<i32, i32>::Some(1)\n"
     "    println(x)\n"
     "}\n",
     {"error 3:13 'Option2' takes 1 type argument(s) but 2 were given"}},
};

// Rows that need to see a result type bind the call to a string, and the mismatch message then
// names the type. That is how math_results shows sqrt giving f64 for an i64 but f32 for the
// literal 2, and min(big, 7) staying i64 while min(big, small) becomes f32. In generic_results,
// id::<i64>(1) keeps the written i64, while first::<string>(v) yields i32 from the vector's
// elements. A wrong type passed to exit is reported at the argument, 7:10; once the user defines
// crc32, its error moves to the call, 4:13.
const CallCase kBuiltinCalls[] = {
    {"builtin_parameters",
     "fn main() {\n"
     "    let s = \"abc\"\n"
     "    println(sha256(s, s))\n"
     "    println(uuid(1))\n"
     "    println(sha256(&s))\n"
     "    println(hmac_sha256(key: 1, data: 2))\n"
     "    exit(s)\n"
     "}\n",
     {"error 3:13 'sha256' takes 1 argument(s) but 2 were given",
      "error 4:13 'uuid' takes 0 argument(s) but 1 were given",
      "error 7:10 argument 1 ('code') of 'exit' expects 'i32' but got 'string'"}},
    // A user function of the same name replaces the builtin and its checks.
    {"user_function_replaces_builtin",
     "fn crc32(x: i32) -> i32 { return x }\n"
     "fn main() {\n"
     "    println(crc32(5))\n"
     "    println(crc32(\"a\"))\n"
     "}\n",
     {"error 4:13 argument 1 ('x') of 'crc32' expects 'i32' but got 'string'"}},
    {"values_that_cannot_be_printed",
     "struct Point { x: i32, y: i32 }\n"
     "struct Named { n: i32 }\n"
     "impl Named { fn to_string(self) -> string { return \"n\" } }\n"
     "enum Color { Red }\n"
     "fn main() {\n"
     "    let p = Point { x: 1, y: 2 }\n"
     "    let n = Named { n: 1 }\n"
     "    println(p)\n"
     "    println(n)\n"
     "    print(1, Color::Red)\n"
     "}\n",
     {"error 8:13 'Point' cannot be printed or converted to a string",
      "error 10:14 'Color' cannot be printed or converted to a string"}},
    // The math builtins give the Type their arguments decide.
    {"math_results",
     "fn main() {\n"
     "    let big: i64 = 5\n"
     "    let a: string = abs(big)\n"
     "    let b: string = sqrt(big)\n"
     "    let c: string = sqrt(2)\n"
     "    let d: string = max(1, 2.5)\n"
     "    let small: f32 = 1.5\n"
     "    let e: string = min(big, small)\n"
     "    let f: string = min(big, 7)\n"
     "    let n = 3\n"
     "    let g: string = pow(2.0, n)\n"
     "    println(a + b + c + d + e + f + g)\n"
     "}\n",
     {"error 3:9 type mismatch in variable initialization: expected string, got i64",
      "error 4:9 type mismatch in variable initialization: expected string, got f64",
      "error 5:9 type mismatch in variable initialization: expected string, got f32",
      "error 6:9 type mismatch in variable initialization: expected string, got f32",
      "error 8:9 type mismatch in variable initialization: expected string, got f32",
      "error 9:9 type mismatch in variable initialization: expected string, got i64",
      "error 11:9 type mismatch in variable initialization: expected string, got f32"}},
    // Written type arguments and what the arguments show: an exact parameter keeps
    // the written binding, a wrapper parameter takes the argument's.
    {"generic_results",
     "fn id<T>(x: T) -> T { return x }\n"
     "fn first<T>(v: Vec<T>) -> T { return v[0] }\n"
     "fn main() {\n"
     "    let v = vec![1, 2]\n"
     "    let a: string = id::<i64>(1)\n"
     "    let b: string = first::<string>(v)\n"
     "    println(a + b)\n"
     "}\n",
     {"error 5:9 type mismatch in variable initialization: expected string, got i64",
      "error 6:9 type mismatch in variable initialization: expected string, got i32"}},
    {"drawing_outside_frame_code",
     "fn helper() { circle(1, 2, 3) }\n"
     "fn main() {\n"
     "    circle(1, 2, 3)\n"
     "    play_every_frame(|| { circle(1, 2, 3) })\n"
     "    helper()\n"
     "}\n",
     {"warning 3:5 drawing call outside play frame lifecycle"}},
};

// Realistic programs that must publish nothing.
const CallCase kCleanPrograms[] = {
    {"generic_functions",
     "struct Pair<A, B> { a: A, b: B }\n"
     "fn first<T>(items: Vec<T>) -> T { return items[0] }\n"
     "fn apply<T>(v: T, f: fn(T) -> T) -> T { return f(v) }\n"
     "fn make_pair<A, B>(a: A, b: B) -> Pair<A, B> { return Pair { a: a, b: b } }\n"
     "fn id<T>(x: T) -> T { return x }\n"
     "fn main() {\n"
     "    let nums = vec![1, 2, 3]\n"
     "    let n: i32 = first(nums)\n"
     "    let doubled: i32 = apply(5, |x| x * 2)\n"
     "    let p = make_pair(1, \"one\")\n"
     "    let wide: i64 = id::<i64>(7)\n"
     "    println(n + doubled)\n"
     "    println(p.b)\n"
     "    println(wide)\n"
     "}\n",
     {}},
    {"enums_with_payloads",
     "enum Shape { Circle(f32), Rect { w: f32, h: f32 }, Empty }\n"
     "enum Option2<T> { Some(T), Empty }\n"
     "fn describe(s: Shape) -> string { return \"shape\" }\n"
     "fn wrap(x: i32) -> Option2<i32> { return Option2::Some(x) }\n"
     "fn main() {\n"
     "    let c = Shape::Circle(1.0)\n"
     "    let r = Shape::Rect { w: 2.0, h: 3.0 }\n"
     "    let e = Shape::Empty\n"
     "    let o: Option2<string> = Option2::Empty()\n"
     "    let some = Option2::Some(\"x\")\n"
     "    println(describe(c) + describe(r) + describe(e))\n"
     "    println(wrap(1))\n"
     "    println(o)\n"
     "    println(some)\n"
     "}\n",
     {}},
    {"calls_with_named_arguments_and_defaults",
     "fn greet(name: string, times: i32 = 1, loud: bool = false) -> string { return name }\n"
     "struct Counter { n: i32 }\n"
     "impl Counter {\n"
     "    fn new() -> Counter { return Self::make(0) }\n"
     "    fn make(n: i32) -> Counter { return Counter { n: n } }\n"
     "}\n"
     "fn main() {\n"
     "    println(greet(\"a\"))\n"
     "    println(greet(\"a\", 2))\n"
     "    println(greet(loud: true, name: \"b\"))\n"
     "    let c = Counter::new()\n"
     "    println(c.n)\n"
     "    println(sha256(\"x\") + hex_encode(\"y\"))\n"
     "    println(abs(-5) + max(1, 2))\n"
     "}\n",
     {}},
};

// The tests are named in the form UserCalls/CallDiagnostics.PublishesExactly/arity_with_default.
// Without the lambda the last part would be the row's index, which changes whenever a row is
// inserted above it.
INSTANTIATE_TEST_SUITE_P(UserCalls, CallDiagnostics, ::testing::ValuesIn(kUserCalls),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });
// The same fixture may be instantiated repeatedly as long as each prefix differs, and the prefix
// lets a test filter pick one table.
INSTANTIATE_TEST_SUITE_P(TupleStructsAndVariants, CallDiagnostics, ::testing::ValuesIn(kTupleStructsAndVariants),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });
// Row names need to be unique just within one instantiation, because the prefix already separates
// the tables.
INSTANTIATE_TEST_SUITE_P(BuiltinCalls, CallDiagnostics, ::testing::ValuesIn(kBuiltinCalls),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });
// Every row here expects an empty list, so a failure means that valid code drew a diagnostic. The
// programs combine features that the other tables take one at a time: greet(loud: true, name: "b")
// reorders its arguments and leaves times to its default, and apply(5, |x| x * 2) passes a closure
// whose parameter has no written type.
INSTANTIATE_TEST_SUITE_P(CleanPrograms, CallDiagnostics, ::testing::ValuesIn(kCleanPrograms),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::testing
