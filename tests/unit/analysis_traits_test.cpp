// Trait queries, trait bounds, assignability and operator methods, asked of an
// analyzer that has analysed a small program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::analyze_program;

// The declarations are paired so that a yes row has a near-identical no row: Printable has a
// to_string method and Plain has none, Circle implements Shape and Square does not, Flag has bare
// variants and Payload carries a value. Editing one of them shifts expectations in several tests
// at once, including the operator and mismatch tests.
const char* kProgram =
    "struct Plain { x: i32 }\n"
    "struct Printable { x: i32 }\n"
    "fn Printable.to_string() -> string { return \"p\" }\n"
    "enum Flag { On, Off }\n"
    "enum Payload { A(i32), B }\n"
    "trait Shape { fn area(self) -> f64 }\n"
    "struct Circle { r: f64 }\n"
    "struct Square { s: f64 }\n"
    "impl Shape for Circle { fn area(self) -> f64 { return 1.0 } }\n"
    "impl Shape for i32 { fn area(self) -> f64 { return 1.0 } }\n"
    "struct unknown_id { }\n"
    "struct Vec2 { x: f64 }\n"
    "impl Vec2 {\n fn add(self, o: Vec2) -> Vec2 { return o }\n fn eq(self, o: Vec2) -> bool { return true } }\n"
    "struct Pair<T> { a: T }\n"
    "fn Pair.add(o: i32) -> i32 { return o }\n"
    "fn main() { }\n";

// GoogleTest builds a new fixture object for each TEST_F, so the program is analysed afresh every
// time. That lets a test write into the analyzer's tables (structs, methods, generic_params)
// without undoing it afterwards.
class AnalysisTraits : public ::testing::Test {
protected:
    // Must stay declared before a: members are initialised in declaration order, and a is bound by
    // dereferencing p.
    std::unique_ptr<testing::AnalyzedProgram> p = analyze_program(kProgram);
    SemanticAnalyzer& a = *p->analyzer;
};

// An empty type text and a Vec of an unknown element hold for the trait asked, so a type that
// could not be worked out causes no follow-on error. Containers are not judged by their element
// here: Vec<Plain> has Display although Plain has not. A bare enum such as Flag gets Copy,
// PartialEq and Hash but neither Eq nor Ord, and a payload variant takes Copy and PartialEq away.
TEST_F(AnalysisTraits, TypeImplementsTrait) {
    const struct {
        const char* type;
        const char* trait;
        bool holds;
    } rows[] = {
        {"", "Anything", true},
        {"Vec<<unknown>>", "Hash", true},
        // Mend: a user type whose name contains "unknown" is no unknown type.
        {"unknown_id", "Shape", false},
        {"unknown_id", "Copy", false},
        {"i32", "Add", false},  // i32 has a user impl now: its table row no longer answers
        {"i32", "Shape", true},
        {"i32", "Clone", true},
        {"i32", "Copy", true},
        {"i64", "Add", true},
        {"i64", "Rem", true},
        {"i64", "Eq", true},
        {"i64", "Ord", true},
        {"i64", "Hash", true},
        {"i64", "Default", true},
        {"i64", "Display", true},
        {"f64", "Add", true},
        {"f64", "Ord", true},
        {"f64", "Eq", true},
        {"f64", "Rem", false},
        {"f64", "Hash", false},
        {"bool", "Eq", true},
        {"bool", "PartialEq", true},
        {"bool", "Copy", true},
        {"bool", "Hash", true},
        {"bool", "Default", true},
        {"bool", "Ord", false},
        {"bool", "Add", false},
        {"string", "Eq", true},
        {"string", "Ord", true},
        {"string", "Clone", true},
        {"string", "Display", true},
        {"string", "Hash", true},
        {"string", "Default", true},
        {"string", "Copy", false},
        {"str", "PartialEq", true},
        {"str", "Eq", false},
        {"char", "Eq", false},
        {"char", "Copy", true},
        {"Vec<Plain>", "Display", true},
        {"Option<Plain>", "Debug", true},
        {"Vec<Plain>", "Default", true},
        {"HashMap<string, i32>", "Default", true},
        {"HashMap<string, i32>", "Display", false},
        {"Plain", "Clone", true},
        {"Plain", "Copy", false},
        {"Plain", "Add", false},
        {"Plain", "Display", false},
        {"Printable", "Display", true},
        {"Flag", "Copy", true},
        {"Flag", "PartialEq", true},
        {"Flag", "Hash", true},
        {"Flag", "Eq", false},
        {"Flag", "Ord", false},
        {"Payload", "Copy", false},
        {"Payload", "PartialEq", false},
        {"Circle", "Shape", true},
        {"Square", "Shape", false},
        {"Circle", "Drop", false},
        {"Nope", "Iterator", false},
        // A tuple is Copy exactly when each of its elements is, nested ones too.
        {"(i32, bool)", "Copy", true},
        {"(f64, (char, Flag))", "Copy", true},
        {"(i32, string)", "Copy", false},
        {"((i32, Plain), i32)", "Copy", false},
    };
    // EXPECT_EQ lets the loop go on after a failing row, and the streamed type and trait are what
    // identify that row in the output.
    for (const auto& r : rows) EXPECT_EQ(a.type_implements_trait(r.type, r.trait), r.holds) << r.type << " " << r.trait;
}

TEST_F(AnalysisTraits, GenericParametersImplementExactlyTheirBounds) {
    // U is in scope but gets no entry in type_param_bounds, which must read as "implements
    // nothing", unlike an unknown type, which passes.
    a.generic_params = {"T", "U"};
    a.type_param_bounds["T"] = {"Display"};
    EXPECT_TRUE(a.type_implements_trait("T", "Display"));
    EXPECT_FALSE(a.type_implements_trait("T", "Clone"));
    EXPECT_FALSE(a.type_implements_trait("U", "Clone"));
}

// Names match with their exact case, so "display" is not "Display". Eq counts as an operator trait
// while Ord does not, although both appear as traits of i64 in the table above.
TEST_F(AnalysisTraits, TraitNames) {
    EXPECT_TRUE(is_builtin_trait("Shl"));
    EXPECT_TRUE(is_builtin_trait("Hash"));
    EXPECT_FALSE(is_builtin_trait("Iterator"));
    EXPECT_TRUE(is_operator_trait("Eq"));
    EXPECT_FALSE(is_operator_trait("Ord"));
    EXPECT_FALSE(is_builtin_trait("display"));
}

TEST_F(AnalysisTraits, CheckTraitBounds) {
    TypeParam param;
    param.name = "T";
    // Differences from this count are compared, not absolute sizes, because analysing the program
    // may already have left diagnostics in the same engine.
    const size_t before = p->engine.diagnostics.size();
    // f32 passes Display and Ord but fails Hash, so three bounds must give one diagnostic, naming
    // Hash and carrying the position 7:3 handed in.
    EXPECT_FALSE(a.check_trait_bounds(param, Type::make_f32(), {"Display", "Hash", "Ord"}, 7, 3));
    ASSERT_EQ(p->engine.diagnostics.size(), before + 1);
    // This reference points into the engine's container, so it is read before the later calls,
    // which could append to the container and move its elements.
    const Diagnostic& d = p->engine.diagnostics.back();
    EXPECT_EQ(d.message, "type 'f32' does not implement trait 'Hash' required by type parameter 'T'");
    EXPECT_EQ(d.line, 7);
    EXPECT_EQ(d.column, 3);
    // Having no bounds, or a type that is unknown, counts as satisfied. The last size check shows
    // that neither call reported anything.
    EXPECT_TRUE(a.check_trait_bounds(param, Type::make_i64(), {}, 1, 1));
    EXPECT_TRUE(a.check_trait_bounds(param, Type(), {"Hash"}, 1, 1));
    EXPECT_EQ(p->engine.diagnostics.size(), before + 1);
}

// Gives a row the Type the analyzer itself derives from a text, so the result depends on what its
// tables hold at the time of the call.
Type text_type(SemanticAnalyzer& a, const char* text) { return a.resolve_type(text); }

TEST_F(AnalysisTraits, Assignability) {
    // Only the name is set, so the kind stays that of a default Type. A default Type is accepted
    // even where bool is expected, yet this one is refused for Counter: the Arc text in the name
    // decides.
    Type arc_counter;
    arc_counter.name = "Arc<Counter>";
    // The table stores just the address, so this local must stay in scope for all the
    // is_assignable calls below.
    AstStructDecl counter("Counter", 1, 1);
    a.structs["Counter"] = &counter;
    const Type c = Type::make_struct("Counter");
    // Assignability has a direction, hence the separate expected and actual columns: &T takes &mut
    // T but not the reverse. A shared &Counter takes &Arc<Counter>, a mutable one does not. An
    // integer fits f64, while f32 does not fit i32. For &dyn Shape the impl decides, so Circle
    // fits with or without its reference and Square is refused.
    const struct {
        Type expected;
        Type actual;
        bool ok;
    } rows[] = {
        {Type::make_i64(), Type::make_i32(), true},
        {Type::make_i32(), Type::make_i64(), true},
        {Type::make_f64(), Type::make_i32(), true},
        {Type::make_i32(), Type::make_f32(), false},
        {text_type(a, "Vec<i32>"), Type::of_kind(TypeKind::String), true},
        {Type::of_kind(TypeKind::Bool), Type(), true},
        {Type::make_ref("T"), Type::make_mut_ref("T"), true},
        {Type::make_mut_ref("T"), Type::make_ref("T"), false},
        {Type::make_ref("i64"), Type::make_ref("i32"), true},
        {Type::make_ref("i32"), Type::make_ref("string"), false},
        {c, arc_counter, false},
        {Type::make_ref("Counter"), Type::make_ref("Arc<Counter>"), true},
        {Type::make_mut_ref("Counter"), Type::make_mut_ref("Arc<Counter>"), false},
        {Type::make_mut_ref("Arc<Counter>"), Type::make_mut_ref("Arc<Counter>"), true},
        {Type::make_ref("dyn Shape"), Type::make_ref("Circle"), true},
        {text_type(a, "Box<dyn Shape>"), text_type(a, "Box<Circle>"), true},
        {Type::make_ref("dyn Shape"), Type::make_struct("Circle"), true},
        {Type::make_ref("dyn Shape"), Type::make_ref("Square"), false},
        {Type::make_ref("dyn Shape"), Type::make_ref("dyn Shape"), true},
        {Type::make_ref("dyn Shape"), Type::make_ref("dyn Drawable"), false},
        {Type::make_ref("dyn Shape"), Type::make_ref("Vec<i32>"), true},
        {Type::make_fn("i32", "i32"), Type::make_i32(), true},
        {Type::make_i32(), Type::make_fn("i32", "i32"), true},
        {Type::make_i32(), Type::of_kind(TypeKind::String), false},
        {Type::make_array("i32", 3), Type::make_array("i32", 4), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(a.is_assignable(r.expected, r.actual), r.ok) << r.expected.to_string() << " <- " << r.actual.to_string();

    // A user struct named Arc turns the Arc rules off.
    AstStructDecl arc("Arc", 1, 1);
    // Has to come after the loop, since the same pair, Counter from Arc<Counter>, is expected to
    // be refused there and accepted here.
    a.structs["Arc"] = &arc;
    EXPECT_TRUE(a.is_assignable(c, arc_counter));
}

TEST_F(AnalysisTraits, MismatchReport) {
    const size_t before = p->engine.diagnostics.size();
    // The first argument is only the lead-in; the expected and actual types are appended to it.
    // Help is added here because Square lacks the impl that &dyn Shape needs, while the i32 and
    // string pair below gets an empty help text.
    a.report_type_mismatch("type mismatch in assignment", Type::make_ref("dyn Shape"), Type::make_ref("Square"), 4, 2);
    a.report_type_mismatch("return type mismatch", Type::make_i32(), Type::of_kind(TypeKind::String), 5, 1);
    ASSERT_EQ(p->engine.diagnostics.size(), before + 2);
    const Diagnostic& d = p->engine.diagnostics[before];
    EXPECT_EQ(d.message, "type mismatch in assignment: expected &dyn Shape, got &Square");
    EXPECT_EQ(d.help, "'Square' does not implement trait 'Shape'; add 'impl Shape for Square { ... }'");
    EXPECT_EQ(p->engine.diagnostics[before + 1].message, "return type mismatch: expected i32, got string");
    EXPECT_EQ(p->engine.diagnostics[before + 1].help, "");
    // The help builder returns an empty text when both sides are the same dyn reference or when
    // the expected side is no dyn type, so callers can attach its result unconditionally.
    EXPECT_EQ(missing_trait_impl_help("&dyn Shape", "&dyn Shape"), "");
    EXPECT_EQ(missing_trait_impl_help("i32", "Square"), "");
}

// A found method is returned as type name, underscore, method name. The third argument is optional
// and receives the bare method name.
TEST_F(AnalysisTraits, OperatorMethods) {
    std::string name = "untouched";
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Vec2"), "+", &name), "Vec2_add");
    EXPECT_EQ(name, "add");
    // There is no separate method for "!=": it is answered with eq, so the operator and the method
    // name do not map one to one.
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Vec2"), "!=", &name), "Vec2_eq");
    EXPECT_EQ(name, "eq");
    // Reset to a marker so that the next lookup, which finds nothing, can show that the out
    // parameter is left alone on failure.
    name = "untouched";
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Vec2"), "-", &name), "");
    EXPECT_EQ(name, "untouched");
    // Type arguments are dropped before the lookup: Pair<i32> is searched as Pair and gives
    // Pair_add.
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Pair<i32>"), "+"), "Pair_add");
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Vec2"), "&&"), "");
    EXPECT_EQ(a.find_operator_method(Type::make_struct("Vec2"), "**"), "");
    // Even with a matching entry in the method table, a scalar gets no operator method, and
    // neither does a reference to Vec2, though Vec2 itself has one.
    a.methods["i32_add"] = MethodInfo{};
    EXPECT_EQ(a.find_operator_method(Type::make_i32(), "+"), "");
    EXPECT_EQ(a.find_operator_method(Type::make_ref("Vec2"), "+"), "");
}

}  // namespace
}  // namespace kest::frontend
