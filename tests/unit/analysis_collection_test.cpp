// The builtin catalogue, declaration collection and impl registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::analyze_program;
using testing::published_diagnostics;
using Lines = std::vector<std::string>;

// Checks the tables a SemanticAnalyzer holds after registering builtins and after collecting
// declarations and impls. Some tests drive the analyzer by hand, pushing a scope, registering the
// builtins and then collecting declarations, because the global scope no longer exists once a full
// analysis ends. Others analyze a whole program and read the tables that outlive it, or compare
// the exact diagnostics published for it.
TEST(AnalysisBuiltins, CatalogueCounts) {
    DiagnosticEngine engine;
    SemanticAnalyzer a(&engine);
    // The scope has to exist before registration, since the catalogue lands in the innermost
    // scope, which is the one counted below.
    a.push_scope();
    a.register_builtins();
    // The two counts differ by 49: names that have a symbol in scope but are not in builtin_names.
    // Adding a builtin changes the first count, and the second as well if the name joins the set.
    EXPECT_EQ(a.scopes.back().size(), 204u);
    EXPECT_EQ(a.builtin_names.size(), 155u);
    // Shows that builtin_names is a subset of the scope, which the two counts alone would not
    // prove.
    for (const auto& [name, in_set] : a.builtin_names) {
        EXPECT_TRUE(in_set);
        EXPECT_TRUE(a.scopes.back().count(name)) << name;
    }
    EXPECT_TRUE(engine.diagnostics.empty());
}

TEST(AnalysisBuiltins, ResultTypes) {
    DiagnosticEngine engine;
    SemanticAnalyzer a(&engine);
    a.push_scope();
    a.register_builtins();
    // The type is the one stored on the symbol, not the result of a particular call: sqrt is f32
    // here, though a call with an i64 argument gives f64. in_set separates names held in
    // builtin_names from those that are just declared, such as width and assert_eq.
    const struct {
        const char* name;
        const char* type;
        bool in_set;
    } rows[] = {
        {"print", "void", true},        {"width", "i32", false},          {"height", "i32", false},
        {"time", "f64", false},         {"frame", "i32", false},          {"mouse", "PlayMouse", false},
        {"crc32", "i32", true},         {"null_ptr", "cptr", true},       {"parse_float", "Option<f32>", true},
        {"env", "Option<string>", true}, {"env_get", "Option<string>", true}, {"sqrt", "f32", false},
        {"assert_true", "void", true},  {"assert_eq", "void", false},     {"Some", "<unknown>", true},
        {"Vec_new", "<unknown>", false}, {"String_new", "string", false}, {"zip_read", "Result<(Vec<string>, Vec<string>), string>", true},
        {"gamepad", "Gamepad", true},   {"random", "f64", true},          {"is_null", "bool", true},
        {"format", "string", true},     {"spawn", "<unknown>", true},
    };
    for (const auto& r : rows) {
        const Symbol* s = a.find_symbol(r.name);
        // This has to be an ASSERT, because the lines after it dereference s.
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_EQ(s->type.to_string(), r.type) << r.name;
        EXPECT_EQ(a.builtin_names.count(r.name) > 0, r.in_set) << r.name;
        EXPECT_TRUE(s->module.empty());
    }
}

// A user function takes over a builtin still in the set, once; declared-only
// builtins stay.
TEST(AnalysisCollection, BuiltinTakeover) {
    auto p = analyze_program(
        "fn print(x: i32) -> bool { return true }\n"
        "fn sqrt(x: i32) -> bool { return true }\n"
        "fn assert_true() -> string { return \"\" }\n"
        "fn assert_false() -> string { return \"\" }\n"
        "fn spawn() { }\n"
        "fn main() { }\n");
    auto& a = *p->analyzer;
    EXPECT_FALSE(a.builtin_names.count("print"));
    EXPECT_FALSE(a.builtin_names.count("assert_true"));
    EXPECT_FALSE(a.builtin_names.count("spawn"));
    // sqrt was not in the set to begin with, as ResultTypes shows, so the next check is the one
    // that proves the user's version was recorded.
    EXPECT_FALSE(a.builtin_names.count("sqrt"));
    EXPECT_EQ(a.functions.count("sqrt"), 1u);
    // The catalogue starts with 155 names; print, assert_true and spawn leave it, which gives 152.
    // The other functions declared here do not lower the count.
    EXPECT_EQ(a.builtin_names.size(), 152u);
}

TEST(AnalysisCollection, TablesAndSymbols) {
    auto p = analyze_program(
        "fn make() -> Pair { return Pair { a: 1 } }\n"
        "struct Pair<T> { a: T }\n"
        "enum Color { Red, Green }\n"
        "trait Show { fn show(self) -> string }\n"
        "async fn load() -> i32 { return 1 }\n"
        "async fn run() { }\n"
        "fn Pair.origin() -> Pair { return Pair { a: 0 } }\n"
        "fn main() { }\n");
    auto& a = *p->analyzer;
    EXPECT_EQ(a.structs.count("Pair"), 1u);
    EXPECT_EQ(a.enums.count("Color"), 1u);
    EXPECT_EQ(a.traits.count("Show"), 1u);
    // The key joins type and method with an underscore. Presence is asserted first because
    // operator[] would insert a default entry for a missing key, and its empty trait_name and
    // module would satisfy the next two checks.
    ASSERT_EQ(a.methods.count("Pair_origin"), 1u);
    EXPECT_TRUE(a.methods["Pair_origin"].trait_name.empty());
    EXPECT_TRUE(a.methods["Pair_origin"].module.empty());
    EXPECT_TRUE(a.methods["Pair_origin"].top_level);
    // The global scope is gone after analyze; the symbols are checked while it lives.
    DiagnosticEngine engine;
    // A second analyzer collects the same declarations by hand and never pops its scope, so
    // find_symbol still works below. It reads the syntax tree owned through p, which must stay
    // alive.
    SemanticAnalyzer b(&engine);
    b.push_scope();
    b.register_builtins();
    // Structs go first because make stands above Pair in the source and names it as its return
    // type; in plain source order that name would be met before the struct was known.
    for (const auto& d : p->module->decls)
        if (d->kind == AstNodeKind::StructDecl) b.collect_decl(d.get());
    for (const auto& d : p->module->decls)
        if (d->kind != AstNodeKind::StructDecl) b.collect_decl(d.get());
    EXPECT_EQ(b.find_symbol("make")->type.to_string(), "Pair");
    EXPECT_EQ(b.find_symbol("make")->type.kind, TypeKind::Struct);
    EXPECT_EQ(b.find_symbol("Pair")->type.to_string(), "Pair");
    EXPECT_EQ(b.find_symbol("Color")->type.kind, TypeKind::Enum);
    // A trait's name gets a symbol too, but one with no type of its own.
    EXPECT_TRUE(b.find_symbol("Show")->type.is_unknown());
    // An async function's symbol carries the wrapped type: a declared i32 becomes Future<i32>, and
    // no declared type becomes Future<void>.
    EXPECT_EQ(b.find_symbol("load")->type.to_string(), "Future<i32>");
    EXPECT_EQ(b.find_symbol("run")->type.to_string(), "Future<void>");
}

TEST(AnalysisCollection, DeclarationsOnlyModulePublishesNothing) {
    EXPECT_EQ(published_diagnostics("struct Point { x: i32, y: i32 }\n"
                                    "enum Shape { Circle(f64), Square { side: f64 } }\n"
                                    "trait Area { fn area(self) -> f64 }\n"
                                    "impl Area for Point { fn area(self) -> f64 { return 1.0 } }\n"
                                    "type Id = i32\n"
                                    "fn Point.origin() -> Point { return Point { x: 0, y: 0 } }\n"
                                    "fn main() { }\n"),
              Lines{});
}

TEST(AnalysisImpls, DropShapes) {
    // An accepted impl has a struct as its target and exactly one method, drop, taking &mut self
    // or mut self, with no other parameter and no return type. Column 6 is the trait name after
    // "impl ". The two checks are independent, so an empty impl on an enum gets both errors, the
    // target's first. In the last row the refused enum doesn't count as a Drop type, so its Copy
    // impl draws no second error.
    const struct {
        const char* source;
        Lines expected;
    } rows[] = {
        {"struct S { }\nimpl Drop for S { fn drop(&mut self) { } }\nfn main() { }\n", {}},
        {"struct S { }\nimpl Drop for S { fn drop(mut self) { } }\nfn main() { }\n", {}},
        {"enum E { A }\nimpl Drop for E { fn drop(&mut self) { } }\nfn main() { }\n",
         {"error 2:6 Drop can be implemented only for structs; 'E' is not one"}},
        {"struct S { }\nimpl Drop for S { fn drop(&self) { } }\nfn main() { }\n",
         {"error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        {"struct S { }\nimpl Drop for S { fn drop(&mut self, x: i32) { } }\nfn main() { }\n",
         {"error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        {"struct S { }\nimpl Drop for S { fn drop(&mut self) -> i32 { return 1 } }\nfn main() { }\n",
         {"error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        {"struct S { }\nimpl Drop for S { }\nfn main() { }\n",
         {"error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        {"struct S { }\nimpl Drop for S { fn drop(&mut self) { }\n fn other(self) { } }\nfn main() { }\n",
         {"error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        {"enum E { A }\nimpl Drop for E { }\nfn main() { }\n",
         {"error 2:6 Drop can be implemented only for structs; 'E' is not one",
          "error 2:6 impl Drop must have exactly one method, fn drop(&mut self)"}},
        // Drop and Copy together, in either order: one error at the Copy impl.
        {"struct S { }\nimpl Copy for S { }\nimpl Drop for S { fn drop(&mut self) { } }\nfn main() { }\n",
         {"error 2:6 'S' implements Drop and cannot implement Copy"}},
        {"struct S { }\nimpl Drop for S { fn drop(&mut self) { } }\nimpl Copy for S { }\nfn main() { }\n",
         {"error 3:6 'S' implements Drop and cannot implement Copy"}},
        {"enum E { A }\nimpl Drop for E { fn drop(&mut self) { } }\nimpl Copy for E { }\nfn main() { }\n",
         {"error 2:6 Drop can be implemented only for structs; 'E' is not one"}},
    };
    for (const auto& r : rows) EXPECT_EQ(published_diagnostics(r.source), r.expected) << r.source;

    auto p = analyze_program("struct S { }\nimpl Drop for S { fn drop(&mut self) { } }\nfn main() { }\n");
    EXPECT_TRUE(p->analyzer->drop_types.count("S"));
    EXPECT_EQ(p->analyzer->methods["S_drop"].trait_name, "Drop");
}

TEST(AnalysisImpls, DuplicateMethods) {
    // The definition that comes later in the source is reported, and the message says where the
    // earlier one came from. The sources break the line before the second method so that its
    // position, column 6 of its own line, can't be confused with the first. A function written as
    // fn T.size() counts as an inherent method.
    const struct {
        const char* source;
        Lines expected;
    } rows[] = {
        {"struct T { }\nimpl T { fn size(self) -> i32 { return 1 } }\nimpl T {\n  fn size(self) -> i32 { return 2 } }\n"
         "fn main() { }\n",
         {"error 4:6 duplicate method 'size' for type 'T' (also defined by an inherent impl)"}},
        {"struct T { }\ntrait Display2 { fn show(self) }\nimpl T { fn show(self) { } }\n"
         "impl Display2 for T {\n  fn show(self) { } }\nfn main() { }\n",
         {"error 5:6 duplicate method 'show' for type 'T' (also defined by an inherent impl)"}},
        {"struct T { }\ntrait Display2 { fn show(self) }\nimpl Display2 for T { fn show(self) { } }\n"
         "impl T {\n  fn show(self) { } }\nfn main() { }\n",
         {"error 5:6 duplicate method 'show' for type 'T' (also defined by trait 'Display2')"}},
        {"struct T { }\nfn T.size() -> i32 { return 1 }\nimpl T {\n  fn size(self) -> i32 { return 2 } }\n"
         "fn main() { }\n",
         {"error 4:6 duplicate method 'size' for type 'T' (also defined by an inherent impl)"}},
    };
    for (const auto& r : rows) EXPECT_EQ(published_diagnostics(r.source), r.expected) << r.source;
}

TEST(AnalysisImpls, InheritedDefaults) {
    // T takes describe from both traits, and the impl that comes first wins. U has an empty trait
    // impl followed by its own describe, which replaces the inherited default without a duplicate
    // error.
    auto p = analyze_program(
        "trait Describe { fn describe(self) -> string { return \"thing\" } }\n"
        "trait Other { fn describe(self) -> string { return \"other\" }\n fn extra(self) { } }\n"
        "struct T { }\nstruct U { }\n"
        "impl Describe for T { }\nimpl Other for T { }\n"
        "impl Describe for U { }\nimpl U { fn describe(self) -> string { return \"u\" } }\n"
        "fn main() { }\n");
    auto& m = p->analyzer->methods;
    ASSERT_TRUE(m.count("T_describe"));
    // An inherited method has no declaration of its own; default_source is set instead. U_describe
    // below is the opposite case, with decl set.
    EXPECT_EQ(m["T_describe"].decl, nullptr);
    ASSERT_NE(m["T_describe"].default_source, nullptr);
    EXPECT_EQ(m["T_describe"].trait_name, "Describe");
    EXPECT_EQ(m["T_extra"].trait_name, "Other");
    ASSERT_TRUE(m.count("U_describe"));
    EXPECT_NE(m["U_describe"].decl, nullptr);
    EXPECT_EQ(p->engine.diagnostics.size(), 0u);
}

}  // namespace
}  // namespace kest::frontend
