// A value meets a declared type in the same way whatever road it took: compound
// types are compared part by part with the scalars' rule (numbers of one kind agree
// whatever their widths), a slice takes an array of any length, and a generic
// struct's literal carries its type arguments also when the struct has lifetimes.
// Each row is a whole program and the exact list the server publishes for it.
#include <gtest/gtest.h>

#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

using testing::expect_rows;

// Values of default width (a tuple, an array, a generic struct bound by a `let`)
// passed as arguments and method arguments, returned, bound, assigned, stored in
// fields and in array elements, where the declared type names other widths.
TEST(AnalysisCompoundTypes, WidthsInsideCompoundsDoNotMatter) {
    expect_rows({
        {
         "struct Pair<T> { a: T, b: T }\n"
         "struct Segment { ends: (f64, f64), weights: [f64; 2] }\n"
         "struct Walker { at: (f64, f64) }\n"
         "impl Walker {\n"
         "    fn step(mut self, by: (f64, f64)) {\n"
         "        self.at = by\n"
         "    }\n"
         "}\n"
         "fn dist(p: (f64, f64)) -> f64 {\n"
         "    p.0 + p.1\n"
         "}\n"
         "fn span() -> (i64, i64) {\n"
         "    let lo = 1\n"
         "    let hi = 9\n"
         "    return (lo, hi)\n"
         "}\n"
         "fn halves() -> [f64; 2] {\n"
         "    let h = [0.5, 0.5]\n"
         "    h\n"
         "}\n"
         "fn unit() -> Pair<f64> {\n"
         "    let p = Pair { a: 1.0, b: 1.0 }\n"
         "    p\n"
         "}\n"
         "fn sum(p: &Pair<f64>) -> f64 {\n"
         "    p.a + p.b\n"
         "}\n"
         "fn mean(t: [f64; 3]) -> f64 {\n"
         "    t[0]\n"
         "}\n"
         "fn main() {\n"
         "    let q = (6.0, 8.0)\n"
         "    let t = [1.0, 2.0, 3.0]\n"
         "    let p = Pair { a: 1.5, b: 2.5 }\n"
         "    let w = [0.25, 0.75]\n"
         "    println(dist(q) + sum(&p) + mean(t) + halves()[0] + unit().a)\n"
         "    println(span().1)\n"
         "    let r: (f64, f64) = q\n"
         "    let mut s = Segment { ends: q, weights: w }\n"
         "    s.ends = q\n"
         "    let mut far: (i64, i64) = (0, 0)\n"
         "    let lo = 2\n"
         "    far = (lo, lo)\n"
         "    s.weights = halves()\n"
         "    let pts: [(f64, f64); 2] = [q, (1.0, 2.0)]\n"
         "    let mut walker = Walker { at: q }\n"
         "    walker.step(q)\n"
         "    let big: [i64; 2] = [span().0, span().1]\n"
         "    let copy: [i64; 2] = big\n"
         "    println(s.ends.0 + pts[1].0 + walker.at.1)\n"
         "    println(copy[0] + far.0 + r.1)\n"
         "}\n",
         {}},
    });
}

// A different kind inside stays refused, and so do other lengths and an integer
// where a float is declared.
TEST(AnalysisCompoundTypes, OtherKindsInsideStayRefused) {
    expect_rows({
        {
         "struct Pair<T> { a: T, b: T }\n"
         "fn dist(p: (i64, i64)) -> i64 {\n"
         "    p.0\n"
         "}\n"
         "fn mean(t: [f64; 3]) -> f64 {\n"
         "    t[0]\n"
         "}\n"
         "fn sum(p: &Pair<f64>) -> f64 {\n"
         "    p.a\n"
         "}\n"
         "fn halves() -> (f64, f64) {\n"
         "    let h = (1, 2)\n"
         "    h\n"
         "}\n"
         "fn main() {\n"
         "    let q = (1, \"a\")\n"
         "    println(dist(q))\n"
         "    let t: [f64; 2] = [1.0, 2.0]\n"
         "    println(mean(t))\n"
         "    let p = Pair { a: \"x\", b: \"y\" }\n"
         "    println(sum(&p))\n"
         "    let whole = (6, 8)\n"
         "    let r: (f64, f64) = whole\n"
         "    let mut f: [f64; 2] = [0.0, 0.0]\n"
         "    f = [1, 2]\n"
         "    println(halves().0 + r.0 + f[0])\n"
         "}\n",
         {"error 13:5 return type mismatch: expected (f64, f64), got (i32, i32)",
          "error 17:13 argument 1 ('p') of 'dist' expects '(i64, i64)' but got '(i32, string)'",
          "error 19:13 argument 1 ('t') of 'mean' expects '[3]f64' but got '[2]f64'",
          "error 21:13 argument 1 ('p') of 'sum' expects '&Pair<f64>' but got '&Pair<string>'",
          "error 23:9 type mismatch in variable initialization: expected (f64, f64), got (i32, i32)",
          "error 25:5 type mismatch in assignment: expected [2]f64, got [2]i32"}},
    });
}

// A `[]T` slot (a let, a parameter, behind a reference, a field) takes an array of
// T of any length; an array of another element type stays refused, and a slice
// prints as written.
TEST(AnalysisCompoundTypes, SlicesTakeArraysOfAnyLength) {
    expect_rows({
        {
         "fn total(xs: &[]i32) -> i32 {\n"
         "    xs[0]\n"
         "}\n"
         "fn spread(xs: []f64) -> f64 {\n"
         "    xs[0]\n"
         "}\n"
         "struct Bag { items: []string }\n"
         "fn main() {\n"
         "    let slice: []i32 = [1, 2, 3]\n"
         "    let pair = [4, 5]\n"
         "    let three = [1.0, 2.0, 3.0]\n"
         "    let bag = Bag { items: [\"a\", \"b\"] }\n"
         "    println(total(&slice) + total(&pair) + total(&[7]))\n"
         "    println(spread(three) + spread([0.5]))\n"
         "    println(bag.items[0])\n"
         "}\n",
         {}},
        {
         "fn total(xs: &[]i32) -> i32 {\n"
         "    xs[0]\n"
         "}\n"
         "fn main() {\n"
         "    let words: []string = [1, 2]\n"
         "    let halves = [0.5, 0.5]\n"
         "    println(total(&halves))\n"
         "    println(total(halves))\n"
         "    println(words[0])\n"
         "}\n",
         {"error 5:9 type mismatch in variable initialization: expected []string, got [2]i32",
          "error 7:13 argument 1 ('xs') of 'total' expects '&[]i32' but got '&[2]f32'",
          "error 8:13 argument 1 ('xs') of 'total' expects '&[]i32' but got '[2]f32'"}},
    });
}

// A struct with a lifetime parameter: its literal's type names the type arguments
// its fields gave, as any generic struct literal's does.
TEST(AnalysisCompoundTypes, LifetimesDoNotHideTypeArguments) {
    expect_rows({
        {
         "struct Window<'a, T> { items: &'a Vec<T>, lo: i32 }\n"
         "fn total<'a>(w: &Window<'a, i32>) -> i32 {\n"
         "    w.lo + w.items[0]\n"
         "}\n"
         "fn main() {\n"
         "    let data = vec![1, 2]\n"
         "    let w = Window { items: &data, lo: 1 }\n"
         "    println(total(&w))\n"
         "    let names = vec![\"a\"]\n"
         "    let v = Window { items: &names, lo: 0 }\n"
         "    println(total(&v))\n"
         "}\n",
         {"error 11:13 argument 1 ('w') of 'total' expects '&Window<i32>' but got '&Window<string>'"}},
    });
}

}  // namespace
}  // namespace kest::frontend
