// The ownership checker's module pass, its type classification and the
// lifetime rules of signatures and struct fields.
#include <gtest/gtest.h>

#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"
#include "support/ownership_run.h"
#include "support/parse_helpers.h"

namespace kest::frontend {
namespace {

using kest::testing::check_ownership;
using kest::testing::OwnershipSetup;

// Runs the ownership checker over small pieces of source and compares its answers and reports with
// literal expectations. The classification tests go through indexed(), which parses the
// declarations below and hands them to check_module, so that later queries on type texts can tell
// a declared struct or enum from an unknown name. The rule table takes the shorter path through
// check_ownership, which turns one source into one report string. The remaining tests build the
// engine and checker by hand, where they need to alter the tree or read the engine afterwards.
const char* const kTypes =
    "struct Point { x: i32, y: i32 }\n"
    "impl Copy for Point { }\n"
    "struct Named { name: string }\n"
    "struct Holder<'a> { r: &'a i32 }\n"
    "struct Vec { items: i32 }\n"
    "enum Color { Red, Green }\n"
    "enum Shape { Circle(f64), Square { side: f64 } }\n"
    "impl Copy for Shape { }\n"
    "struct Res { id: i32 }\n"
    "fn generic<T>(x: T) { }\n";

// Keeps the tree, the engine and the checker alive together. The checker is given the engine's
// address, so it is declared last and is therefore destroyed first, before the engine and the tree
// it was run on.
struct Indexed {
    std::unique_ptr<kest::testing::ParseResult> parsed;
    DiagnosticEngine engine;
    std::unique_ptr<OwnershipChecker> checker;
};

// Returns the bundle through a pointer because the engine's address must not change once the
// checker has it; moving an Indexed by value would leave that address behind.
std::unique_ptr<Indexed> indexed(bool with_drop) {
    auto out = std::make_unique<Indexed>();
    out->parsed = kest::testing::parse_source(kTypes);
    out->checker = std::make_unique<OwnershipChecker>(&out->engine, CheckerOptions{});
    // With no hook installed the checker has no source for drop information, and HasDestructor
    // expects false even for Res.
    if (with_drop) {
        // The hook answers from the type text alone, with Res as the one name that drops.
        out->checker->holds_drop = [](const std::string& t) {
            return kest::testing::text_holds_drop_type(t, {"Res"});
        };
    }
    // Runs after the hook is in place, so the pass and the later queries see the same drop rule.
    out->checker->check_module(out->parsed->module.get());
    return out;
}

// One type text and the yes or no expected for it; the three classification tables share this
// shape.
struct TypeCase {
    const char* type;
    bool expected;
};

// Names the checker cannot place, such as T or auto, count as Copy, and so does the unclosed
// '[i32'. Arrays follow their element, so '[4]String' moves, but the prefix form needs a positive
// literal length: '[4]i32' copies while '[0]i32', '[n]i32' and '[]i32' do not. A struct needs an
// impl of Copy (Point against Named), whereas an enum without data, like Color, needs none.
TEST(OwnershipClassification, IsCopy) {
    auto ix = indexed(false);
    const TypeCase cases[] = {
        {"i32", true},
        {"&Vec<String>", true},
        {"(i32, bool)", true},
        {"()", true},
        {"*u8", true},
        {"fn(i32) -> i32", true},
        {"", true},
        {"auto", true},
        {"String", false},
        {"string", false},
        {"Vec<i32>", false},  // the user struct named Vec has no Copy impl
        {"HashMap<i32, i32>", false},
        {"Box<T>", false},
        {"Mutex<i32>", false},
        {"Future<i32>", false},
        {"[i32; 4]", true},
        {"[4]i32", true},
        {"[String; 4]", false},
        {"[4]String", false},
        {"[]i32", false},
        {"[0]i32", false},
        {"[n]i32", false},
        {"[i32", true},
        {"Option<i32>", true},
        {"Option<String>", false},
        {"Option", true},
        {"Point", true},
        {"Named", false},
        {"Color", true},
        {"Shape", false},  // carries data: an impl of Copy does not make it Copy
        {"&'a T", true},
        {"Holder<'a>", false},
        {"Rc<String>", true},
        {"Arc<String>", true},
        {"T", true},
        // A tuple, Option or Result is copied exactly when what it carries is.
        {"(string, i32)", false},
        {"(i32, (bool, string))", false},
        {"(i32, fn(i32) -> i32)", true},
        {"Result<string, string>", false},
        {"Result<i32, bool>", true},
        {"Option<(i32, string)>", false},
        {"Result", true},
    };
    // The type text is streamed into the message because the whole table shares this one assertion
    // line.
    for (const TypeCase& c : cases) EXPECT_EQ(ix->checker->is_copy(c.type), c.expected) << c.type;
}

// Containers and tuples pass on the destructor of what they hold, so 'Vec<Res>' and '(i32, Res)'
// have one. A reference, a raw pointer or an Arc stops the search, and their answer is false
// although Res is named inside.
TEST(OwnershipClassification, HasDestructor) {
    auto without = indexed(false);
    EXPECT_FALSE(without->checker->has_destructor("Res"));
    auto ix = indexed(true);
    const TypeCase cases[] = {
        {"Res", true},     {"Vec<Res>", true}, {"(i32, Res)", true}, {"&Res", false},
        {"*Res", false},   {"i32", false},     {"", false},          {"Arc<Res>", false},
        {"T", false},  // no function is being checked, so no type parameter is in scope
    };
    for (const TypeCase& c : cases) EXPECT_EQ(ix->checker->has_destructor(c.type), c.expected) << c.type;
}

// Holder counts even when written without its lifetime, since the answer comes from its
// declaration. 'Vec<&i32>' is false: a reference within a generic argument is not looked for here,
// and the module pass reports it as an error in fields and signatures.
TEST(OwnershipClassification, TypeHoldsBorrow) {
    auto ix = indexed(false);
    const TypeCase cases[] = {
        {"&i32", true},      {"&'a mut Point", true}, {"Holder<'a>", true}, {"Holder", true},
        {"Point", false},    {"Vec<&i32>", false},    {"Unknown", false},   {"", false},
    };
    for (const TypeCase& c : cases) EXPECT_EQ(ix->checker->type_holds_borrow(c.type), c.expected) << c.type;
}

// Pins the edges that callers may lean on: trimming takes blanks but stops at a tab, the base name
// keeps a leading '&', lifetimes keep their order and duplicates, and stripping drops angle
// brackets that would be left with nothing inside.
TEST(OwnershipClassification, TextHelpers) {
    EXPECT_EQ(base_type_name(" Pair<i32> "), "Pair");
    EXPECT_EQ(base_type_name("&Vec<i32>"), "&Vec");
    EXPECT_EQ(trim_spaces("   "), "");
    EXPECT_EQ(trim_spaces("\t a "), "\t a");
    // The extra parentheses around the vector keep the preprocessor from splitting the macro
    // arguments at the commas in the braces.
    EXPECT_EQ(lifetimes_in("Ref<'a, &'b T, 'a>"), (std::vector<std::string>{"'a", "'b", "'a"}));
    EXPECT_EQ(lifetimes_in("' x"), std::vector<std::string>{});
    EXPECT_EQ(first_lifetime("&'static str"), "'static");
    EXPECT_EQ(first_lifetime("&str"), "");
    EXPECT_TRUE(is_reference_type(" &'a T"));
    EXPECT_FALSE(is_reference_type("Box<&T>"));
    EXPECT_EQ(strip_lifetimes("&'a mut T"), "&mut T");
    EXPECT_EQ(strip_lifetimes("Ref<'a, T>"), "Ref<T>");
    EXPECT_EQ(strip_lifetimes("Pair<T, 'a>"), "Pair<T>");
    EXPECT_EQ(strip_lifetimes("Ref<'a>"), "Ref");
    EXPECT_EQ(strip_lifetimes("T "), "T ");
}

// Two functions are called 'new' here, one in the impl and one free. Only the former returns
// Point, so the return type checked below shows which one the path call found.
TEST(OwnershipClassification, ResolvesCalls) {
    auto parsed = kest::testing::parse_source(
        "struct Point { x: i32 }\n"
        "impl Point { fn new() -> Point { return Point { x: 1 } } fn m(&self) { } }\n"
        "fn new() { }\n"
        "fn compute() { }\n"
        "fn main() { Point::new(); compute(); unknown(); p.m() }\n");
    DiagnosticEngine engine;
    OwnershipChecker checker(&engine, CheckerOptions{});
    checker.check_module(parsed->module.get());
    // The indexes count nodes of one type in source order. 'p.m()' is a method call node, so it
    // does not shift the numbering of the three plain calls in main.
    const auto* path = kest::testing::nth_node<AstCallExpr>(*parsed->module, 0);
    const auto* plain = kest::testing::nth_node<AstCallExpr>(*parsed->module, 1);
    const auto* unknown = kest::testing::nth_node<AstCallExpr>(*parsed->module, 2);
    auto* method = kest::testing::nth_node<AstMethodCallExpr>(*parsed->module, 0);
    ASSERT_TRUE(path && plain && unknown && method);
    ASSERT_NE(checker.resolve_call(path), nullptr);
    EXPECT_EQ(checker.resolve_call(path)->return_type, "Point");
    EXPECT_EQ(checker.resolve_call(plain)->name, "compute");
    EXPECT_EQ(checker.resolve_call(unknown), nullptr);
    // Nothing has set a type on the receiver yet, so there is no impl in which to look for 'm'.
    EXPECT_EQ(checker.resolve_method_call(method), nullptr);
    // Type arguments are dropped for the lookup: 'Point<i32>' finds the method declared on Point.
    method->receiver_type = "Point<i32>";
    ASSERT_NE(checker.resolve_method_call(method), nullptr);
    EXPECT_EQ(checker.resolve_method_call(method)->name, "m");
    // With receiver_type cleared, lookup_type alone must be enough to find the method.
    method->receiver_type = "";
    method->lookup_type = "Point";
    EXPECT_NE(checker.resolve_method_call(method), nullptr);
}

// The expected text holds the reports in order, one per line as line:column and message; a source
// that breaks no rule expects no report.
struct ModuleCase {
    const char* name;
    const char* source;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModuleCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class OwnershipModuleRules : public ::testing::TestWithParam<ModuleCase> {};

// Compares the full report text, so a surplus report fails the case just as a missing one does.
TEST_P(OwnershipModuleRules, Reports) {
    EXPECT_EQ(check_ownership(GetParam().source), GetParam().expected) << GetParam().source;
}

// Positions tell the reports apart: an impl is reported at the word Copy, a field at its own line,
// a parameter at its name and a return type at the function name. Where two fields would block
// Copy, as 'name' and 'tag' do in the first case, only the first is named.
const ModuleCase kModuleCases[] = {
        ModuleCase{"copy_impl_with_string_field",
                   "struct P { id: i32, name: string, tag: string }\n"
                   "impl Copy for P { }\n",
                   "2:6 'P' cannot implement Copy: its field 'name' is a 'string', which is moved, not copied"},
        ModuleCase{"copy_impl_of_copy_struct_declared_later",
                   "struct Outer { inner: Inner }\n"
                   "impl Copy for Outer { }\n"
                   "struct Inner { v: i32 }\n"
                   "impl Copy for Inner { }\n",
                   ""},
        ModuleCase{"copy_impl_of_generic_instance",
                   "struct Wrapper<T> { items: Vec<T> }\n"
                   "impl<T> Copy for Wrapper<T> { }\n",
                   "2:9 'Wrapper' cannot implement Copy: its field 'items' is a 'Vec<T>', which is moved, not copied"},
        ModuleCase{"copy_impl_of_tuple_field",
                   "struct Pair { both: (string, i32) }\n"
                   "impl Copy for Pair { }\n",
                   "2:6 'Pair' cannot implement Copy: its field 'both' is a '(string, i32)', which is moved, not "
                   "copied"},
        ModuleCase{"field_lifetime_undeclared",
                   "struct View {\n    data: &'a i32,\n    fixed: &'static str\n}\n",
                   "2:5 use of undeclared lifetime 'a"},
        ModuleCase{"field_lifetime_declared", "struct View<'a> { data: &'a i32 }\n", ""},
        ModuleCase{"reference_inside_generic_field",
                   "struct Bag {\n    items: Vec<&i32>,\n    whole: &Vec<i32>\n}\n",
                   "2:5 a reference cannot be stored inside 'Vec<&i32>'"},
        ModuleCase{"returns_reference_without_source", "fn make() -> &i32 {\n    return &1\n}\n",
                   "1:4 missing lifetime: 'make' returns a reference, but has no reference parameter it could "
                   "borrow from"},
        ModuleCase{"returns_reference_with_two_sources",
                   "fn pick(a: &str, b: &str) -> &str {\n    return a\n}\n",
                   "1:4 missing lifetime: 'pick' returns a reference, but its signature does not say whether it "
                   "borrows from 'a' or 'b'"},
        ModuleCase{"returns_reference_from_one_parameter", "fn first(v: &Vec<i32>) -> &i32 {\n    return &v[0]\n}\n",
                   ""},
        ModuleCase{"returns_named_lifetime", "fn pick<'a>(a: &'a str, b: &str) -> &'a str {\n    return a\n}\n",
                   ""},
        ModuleCase{"signature_lifetime_undeclared_once",
                   "fn pick(a: &'a str, b: &'a str) -> &'a str {\n    return a\n}\n",
                   "1:4 use of undeclared lifetime 'a"},
        ModuleCase{"signature_reference_inside_generic",
                   "fn keep(items: Vec<&i32>) -> Vec<&i32> {\n    return items\n}\n",
                   "1:9 a reference cannot be stored inside 'Vec<&i32>'\n"
                   "1:4 a reference cannot be stored inside 'Vec<&i32>'"},
        ModuleCase{"method_with_self_returns_reference",
                   "struct S { v: i32 }\n"
                   "impl S { fn get(&self, a: &i32, b: &i32) -> &i32 { return &self.v } }\n",
                   ""},
        ModuleCase{"struct_with_lifetime_counts_as_reference",
                   "struct View<'a> { r: &'a i32 }\n"
                   "fn make() -> View {\n    return View { r: &1 }\n}\n",
                   "2:4 missing lifetime: 'make' returns a reference, but has no reference parameter it could "
                   "borrow from"},
        ModuleCase{"extern_and_bodyless_not_checked",
                   "extern { fn puts(s: &'a str) -> &i32; }\n"
                   "trait T { fn f(&self) -> i32 { let a: string = \"x\"; let b: string = a; return a.len() } }\n",
                   ""},
};

// ValuesIn makes one test per row, numbered by position, so inserting a row in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, OwnershipModuleRules, ::testing::ValuesIn(kModuleCases));

// Repeats are dropped only if both position and message agree. The case
// signature_reference_inside_generic keeps two equal messages because they stand at 1:9 and 1:4.
TEST(OwnershipModule, ReportsOncePerPositionAndMessage) {
    // Both parameters name the undeclared lifetime: one report at the function.
    const std::string out = check_ownership("fn f(a: &'a i32, b: &'a i32) { }\n");
    EXPECT_EQ(out, "1:4 use of undeclared lifetime 'a");
}

// Covers a module whose declarations come from more than one file: the report must carry the file
// of the impl, not the one the engine was set to.
TEST(OwnershipModule, CopyImplReportInItsFile) {
    auto parsed = kest::testing::parse_source("struct P { s: string }\nimpl Copy for P { }\n");
    // Index 1 is the impl; the struct at index 0 is left as parsed.
    parsed->module->decls[1]->source_file = "other.kest";
    DiagnosticEngine engine;
    engine.current_file = "main.kest";
    OwnershipChecker checker(&engine, CheckerOptions{});
    checker.check_module(parsed->module.get());
    // Stops the test here if the count differs, since the lines below index the first diagnostic.
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].file, "other.kest");
    EXPECT_EQ(engine.diagnostics[0].help, "remove 'impl Copy', or use .clone() where a copy is needed");
    // The switch to the declaration's file is temporary; left in place, later reports would be
    // filed under the wrong name.
    EXPECT_EQ(engine.current_file, "main.kest");
}

// A null module is accepted and must leave the engine without diagnostics.
TEST(OwnershipModule, NullModuleDoesNothing) {
    DiagnosticEngine engine;
    OwnershipChecker checker(&engine, CheckerOptions{});
    checker.check_module(nullptr);
    EXPECT_TRUE(engine.diagnostics.empty());
}

}  // namespace
}  // namespace kest::frontend
