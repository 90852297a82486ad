// Traits and impls: default bodies, targets, conformance to a user trait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::published_diagnostics;
using Lines = std::vector<std::string>;

using Row = testing::PublishedRow;
using testing::expect_rows;

// Rejections are reported at column 6 of the impl line, where the trait name starts after "impl ",
// even when the unknown part is the target, as with i32. Display is accepted although the source
// never declares it.
TEST(AnalysisConformance, TargetsAndTraits) {
    expect_rows({
        // The bodies of a rejected impl are not examined: no error from inside them.
        {"trait Area { fn area(self) -> f64 }\nimpl Area for i32 {\n fn area(self) -> f64 { return nope } }\nfn main() { }\n",
         {"error 2:6 impl for unknown type"}},
        {"struct Point { x: i32 }\nimpl Nope for Point {\n fn f(self) { let y: i32 = \"s\" } }\nfn main() { }\n",
         {"error 2:6 impl for unknown trait"}},
        {"struct Point { x: i32 }\nimpl Display for Point { fn to_string(self) -> string { return \"p\" } }\n"
         "fn main() { }\n",
         {}},
    });
    // An empty impl body is enough here: the pair of type and trait is recorded whether or not
    // to_string is written. This case reads the analyzer's table and makes no claim about what is
    // published.
    auto p = testing::analyze_program(
        "struct Point { x: i32 }\nimpl Display for Point { }\nfn main() { }\n");
    EXPECT_TRUE(p->analyzer->type_traits["Point"].count("Display"));
}

// A missing method has no place of its own, so it is reported at the trait name in the impl
// header, while an extra method is reported at its own name (8:5).
TEST(AnalysisConformance, MissingAndExtraMethods) {
    const char* shape = "trait Shape {\n fn area(self) -> f64\n fn name(self) -> string { return \"shape\" }\n}\n"
                        "struct Sq { s: f64 }\n";
    // The c_str() pointers refer to temporary strings that live until the expect_rows call ends.
    // Building the rows in a named variable first would leave any pointer a row keeps dangling.
    expect_rows({
        {(std::string(shape) + "impl Shape for Sq {\n fn name(self) -> string { return \"sq\" } }\nfn main() { }\n").c_str(),
         {"error 6:6 impl of trait 'Shape' for 'Sq' is missing method 'area'"}},
        {(std::string(shape) + "impl Shape for Sq {\n fn area(self) -> f64 { return 1.0 } }\nfn main() { }\n").c_str(),
         {}},
        {(std::string(shape) +
          "impl Shape for Sq {\n fn area(self) -> f64 { return 1.0 }\n fn g(self) { } }\nfn main() { }\n")
             .c_str(),
         {"error 8:5 method 'g' is not a member of trait 'Shape'"}},
    });
}

// Names, parameter count, parameter types, return type and receiver are compared separately, so
// one method can give several errors. The count leaves self out: f(self, a, b) against f(self, a)
// is reported as 2 against 1.
TEST(AnalysisConformance, Signatures) {
    // Parameter types need not be identical: i32 where the trait says u8 publishes nothing, but
    // string against i32 is an error. That error points at the parameter (6:13) and is listed
    // before the return type's, which points at the method name (6:5). The receiver rows cover a
    // missing and an added mut, then a missing and an added self, each with its own wording.
    expect_rows({
        {"trait Eq2 {\n fn eq(self, other: Self) -> bool\n}\nstruct Sq { }\n"
         "impl Eq2 for Sq { fn eq(self, other: Sq) -> bool { return true } }\nfn main() { }\n",
         {}},
        {"trait T {\n fn f(self, a: u8)\n}\nstruct X { }\nimpl T for X { fn f(self, a: i32) { } }\nfn main() { }\n", {}},
        {"trait T {\n fn f(self, a: i32)\n}\nstruct X { }\nimpl T for X {\n fn f(self, a: i32, b: i32) { } }\n"
         "fn main() { }\n",
         {"error 6:5 method 'f' in impl of 'T' for 'X' takes 2 parameter(s) but the trait declares 1"}},
        {"trait T {\n fn f(self, a: i32) -> i32\n}\nstruct X { }\nimpl T for X {\n fn f(self, a: string) -> bool { return true } }\n"
         "fn main() { }\n",
         {"error 6:13 method 'f' in impl of 'T' for 'X': parameter 'a' has type 'string' but the trait declares 'i32'",
          "error 6:5 method 'f' in impl of 'T' for 'X' returns 'bool' but the trait declares 'i32'"}},
        {"trait T { fn f(mut self) }\nstruct X { }\nimpl T for X {\n fn f(self) { } }\nfn main() { }\n",
         {"error 4:5 method 'f' in impl of 'T' for 'X' must take 'mut self' as the trait declares"}},
        {"trait T { fn f(self) }\nstruct X { }\nimpl T for X {\n fn f(mut self) { } }\nfn main() { }\n",
         {"error 4:5 method 'f' in impl of 'T' for 'X' takes 'mut self' but the trait declares 'self'"}},
        {"trait T { fn f(self) }\nstruct X { }\nimpl T for X {\n fn f() { } }\nfn main() { }\n",
         {"error 4:5 method 'f' in impl of 'T' for 'X' must take 'self'"}},
        {"trait T { fn f() }\nstruct X { }\nimpl T for X {\n fn f(self) { } }\nfn main() { }\n",
         {"error 4:5 method 'f' in impl of 'T' for 'X' must not take 'self'"}},
    });
}

// Self and Self::N inside a signature type stand for the impl's type and binding.
TEST(AnalysisConformance, SelfInsideSignatureTypes) {
    const char* trait = "trait Pairing {\n type Item\n fn both(self, other: &Self) -> bool\n fn items(self) -> Vec<Self::Item>\n}\n"
                        "struct N { v: i32 }\nstruct M { }\n";
    // With Item = i32 in an impl for N, &Self is compared as &N and Vec<Self::Item> as Vec<i32>,
    // so the replacement reaches below references and into type arguments. The messages print the
    // replaced types, not the trait's spelling.
    expect_rows({
        {(std::string(trait) +
          "impl Pairing for N {\n type Item = i32\n fn both(self, other: &N) -> bool { true }\n"
          " fn items(self) -> Vec<i32> { vec![self.v] }\n}\nfn main() { }\n")
             .c_str(),
         {}},
        {(std::string(trait) +
          "impl Pairing for N {\n type Item = i32\n fn both(self, other: &M) -> bool { true }\n"
          " fn items(self) -> Vec<bool> { vec![true] }\n}\nfn main() { }\n")
             .c_str(),
         {"error 10:16 method 'both' in impl of 'Pairing' for 'N': parameter 'other' has type '&M' but the trait "
          "declares '&N'",
          "error 11:5 method 'items' in impl of 'Pairing' for 'N' returns 'Vec<bool>' but the trait declares 'Vec<i32>'"}},
    });
}

// In a generic impl Self is the target with its arguments, as the impl's bodies
// see it; the bare name is accepted too.
TEST(AnalysisConformance, SelfInGenericImpls) {
    const char* trait = "trait Make {\n fn make(x: i32) -> Self\n fn same(self, o: Self) -> bool\n}\nstruct W<T> { v: T }\n";
    // The accepted row uses both spellings, W<T> as make's result and plain W for o. In the error
    // the target is named 'W', but the type expected for Self is printed with its arguments,
    // 'W<T>'.
    expect_rows({
        {(std::string(trait) +
          "impl<T> Make for W<T> {\n fn make(x: i32) -> W<T> { W { v: x } }\n fn same(self, o: W) -> bool { true }\n}\n"
          "fn main() { }\n")
             .c_str(),
         {}},
        {(std::string(trait) +
          "impl<T> Make for W<T> {\n fn make(x: i32) -> i32 { x }\n fn same(self, o: W<T>) -> bool { true }\n}\n"
          "fn main() { }\n")
             .c_str(),
         {"error 7:5 method 'make' in impl of 'Make' for 'W' returns 'i32' but the trait declares 'W<T>'"}},
    });
}

// Bindings are checked in both directions: a declared type left unbound is reported at the trait
// name in the header, and a binding the trait does not declare at its own name (8:7).
TEST(AnalysisConformance, AssociatedTypes) {
    const char* iter = "trait Iter {\n type Item\n fn next(mut self) -> Self::Item\n}\nstruct C { n: i32 }\n";
    // In the second row Item is unbound and next returns i32; only the missing type is expected,
    // with no further error about the return type. In the third, the extra Other does not disturb
    // the check of next against Item = i32.
    expect_rows({
        {(std::string(iter) + "impl Iter for C {\n type Item = i32\n fn next(mut self) -> i32 { return 1 } }\nfn main() { }\n")
             .c_str(),
         {}},
        {(std::string(iter) + "impl Iter for C {\n fn next(mut self) -> i32 { return 1 } }\nfn main() { }\n").c_str(),
         {"error 6:6 missing associated type 'Item' in impl for Iter"}},
        {(std::string(iter) +
          "impl Iter for C {\n type Item = i32\n type Other = i32\n fn next(mut self) -> i32 { return 1 } }\nfn main() { }\n")
             .c_str(),
         {"error 8:7 unknown associated type 'Other' in impl for Iter"}},
    });
}

// The check covers inherent methods and the default bodies inside traits, even when no impl uses
// the trait. The two are worded differently: 'Sq::area' against default method 'twice' of trait
// 'T'.
TEST(AnalysisConformance, ReturnPaths) {
    // An if without an else leaves a path on which big is false and nothing is returned. A
    // trailing expression such as 2.0 counts as the returned value, so those rows are silent.
    expect_rows({
        {"struct Sq { big: bool }\nimpl Sq {\n fn area(self) -> f64 { if self.big { return 1.0 } } }\nfn main() { }\n",
         {"error 3:5 method 'Sq::area' does not return a value on all code paths"}},
        {"struct Sq { }\nimpl Sq {\n fn area(self) -> f64 { 2.0 } }\nfn main() { }\n", {}},
        {"trait T {\n fn twice(self) -> i32 { }\n}\nfn main() { }\n",
         {"error 2:5 default method 'twice' of trait 'T' does not return a value on all code paths"}},
        {"trait T {\n fn twice(self) -> i32 { 2 }\n}\nfn main() { }\n", {}},
    });
}

// A realistic program: a trait with a default, two impls, generic bounds.
TEST(AnalysisConformance, CleanProgram) {
    // Circle leaves out describe and takes the default, while Rect replaces it. The impl bodies
    // end in plain expressions, so this also guards against false reports of missing returns, and
    // square shows an inherent function called through the type name.
    expect_rows({
        {"trait Shape {\n"
         "  fn area(self) -> f64\n"
         "  fn describe(self) -> string { return \"a shape\" }\n"
         "}\n"
         "struct Circle { r: f64 }\n"
         "struct Rect { w: f64, h: f64 }\n"
         "impl Shape for Circle {\n"
         "  fn area(self) -> f64 { 3.14 * self.r * self.r }\n"
         "}\n"
         "impl Shape for Rect {\n"
         "  fn area(self) -> f64 { self.w * self.h }\n"
         "  fn describe(self) -> string { \"a rectangle\" }\n"
         "}\n"
         "impl Rect {\n"
         "  fn square(s: f64) -> Rect { Rect { w: s, h: s } }\n"
         "}\n"
         "fn main() {\n"
         "  let c = Circle { r: 2.0 }\n"
         "  let r = Rect::square(3.0)\n"
         "  println(c.area())\n"
         "  println(r.describe())\n"
         "}\n",
         {}},
    });
}

}  // namespace
}  // namespace kest::frontend
