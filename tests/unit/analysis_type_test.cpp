/*
 * Checks Type as a plain value: how it prints and when two of them are equal. The Types are built
 * directly with the factory functions, so no analyzer or table is involved and the tests share no
 * state. Equality is looser than the printed text: numbers of one kind agree across widths, and
 * unknown parts match whatever stands in their place. Code that has to tell i32 from i64 must
 * therefore compare to_string() and not use ==.
 */
#include <gtest/gtest.h>

#include "frontend/analysis/type.h"

namespace kest::frontend {
namespace {

Type of(TypeKind k) { return Type::of_kind(k); }

TEST(AnalysisType, PrintsEveryForm) {
    // An Int or Float whose width was not set still has to print a usable name, and it falls to
    // the 32-bit one.
    Type width_less = of(TypeKind::Int);
    Type float_less = of(TypeKind::Float);
    Type beyond;
    // A kind outside the named forms must reach the fallback text and not print as something
    // valid.
    beyond.kind = static_cast<TypeKind>(14);
    const struct {
        Type type;
        const char* text;
    } rows[] = {
        {of(TypeKind::Void), "void"},
        {Type::make_i32(), "i32"},
        {Type::make_i64(), "i64"},
        {width_less, "i32"},
        {Type::make_f32(), "f32"},
        {Type::make_f64(), "f64"},
        {float_less, "f32"},
        {of(TypeKind::Bool), "bool"},
        {of(TypeKind::String), "string"},
        {Type::make_struct("Point"), "Point"},
        {Type::make_enum("Color"), "Color"},
        {Type::make_tuple("(i32, string)"), "(i32, string)"},
        {Type::make_array("i32", 3), "[3]i32"},
        {Type::make_pointer("void"), "cptr"},
        {Type::make_pointer("u8"), "*u8"},
        {Type::make_ref("Vec<i32>"), "&Vec<i32>"},
        {Type::make_mut_ref("Vec<i32>"), "&mut Vec<i32>"},
        {Type::make_fn("i32, i32", "bool"), "fn(i32, i32) -> bool"},
        {Type(), "<unknown>"},
        {beyond, "<unknown>"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.type.to_string(), row.text);
    // For a function type, elem holds the return type, separately from the parameter list.
    EXPECT_EQ(Type::make_fn("i32, i32", "bool").elem, "bool");
    EXPECT_TRUE(Type().is_unknown());
}

TEST(AnalysisType, EqualityGoesByKindForScalarsAndOther) {
    // Both names are set on default Types, so the two share the default kind. They compare equal
    // to each other and to an empty Type, which means == cannot tell one library collection from
    // another.
    Type vec;
    vec.name = "Vec<i32>";
    Type map;
    map.name = "HashMap<string, i32>";
    EXPECT_EQ(Type::make_i32(), Type::make_i64());
    EXPECT_EQ(Type::make_f32(), Type::make_f64());
    EXPECT_EQ(vec, map);
    EXPECT_EQ(vec, Type());
    EXPECT_NE(Type::make_i32(), Type::make_f32());
    // The kind is compared as well as the name, so a struct and an enum both called A stay
    // different.
    EXPECT_NE(Type::make_struct("A"), Type::make_enum("A"));
    EXPECT_NE(Type::make_struct("A"), Type::make_struct("B"));
    EXPECT_EQ(Type::make_array("i32", 3), Type::make_array("i32", 3));
    EXPECT_NE(Type::make_array("i32", 3), Type::make_array("i32", 4));
    EXPECT_NE(Type::make_array("i32", 3), Type::make_array("f32", 3));
    EXPECT_NE(Type::make_pointer("void"), Type::make_pointer("u8"));
    EXPECT_NE(Type::make_ref("T"), Type::make_mut_ref("T"));
    EXPECT_EQ(Type::make_fn("i32", "bool"), Type::make_fn("i32", "bool"));
    EXPECT_NE(Type::make_fn("i32", "bool"), Type::make_fn("string", "bool"));
}

// A compound type is compared part by part with the scalars' rule: numbers of
// one kind agree whatever their widths, anything else must match; a slice
// takes an array of its element type of any length.
TEST(AnalysisType, CompoundsCompareTheirPartsAsScalarsDo) {
    // Parts are paired by position at every depth. Map<i64, Vec<(f64, u8)>> equals Map<i32,
    // Vec<(f32, i32)>> because i64/i32, f64/f32 and u8/i32 each agree in kind. (i64, i64) and
    // (f32, f32) differ, since integers and floats are separate kinds. Names are compared whole,
    // so Point does not match Pointer despite the shared start.
    const struct {
        Type a;
        Type b;
        bool equal;
    } rows[] = {
        {Type::make_tuple("(f64, f64)"), Type::make_tuple("(f32, f32)"), true},
        {Type::make_tuple("(i64, string)"), Type::make_tuple("(i32, string)"), true},
        {Type::make_tuple("(i64, i64)"), Type::make_tuple("(i32, string)"), false},
        {Type::make_tuple("(i64, i64)"), Type::make_tuple("(f32, f32)"), false},
        {Type::make_tuple("(i64, i64)"), Type::make_tuple("(i64, i64, i64)"), false},
        {Type::make_array("f64", 3), Type::make_array("f32", 3), true},
        {Type::make_array("f64", 3), Type::make_array("f64", 2), false},
        {Type::make_array("[2]i64", 2), Type::make_array("[2]i32", 2), true},
        {Type::make_array("[2]i64", 2), Type::make_array("[3]i32", 2), false},
        {Type::make_ref("Pair<f64>"), Type::make_ref("Pair<f32>"), true},
        {Type::make_ref("Pair<f64>"), Type::make_ref("Pair<string>"), false},
        {Type::make_struct("Map<i64, Vec<(f64, u8)>>"), Type::make_struct("Map<i32, Vec<(f32, i32)>>"), true},
        {Type::make_struct("Pair<Point>"), Type::make_struct("Pair<Pointer>"), false},
        {Type::make_ref("(f64, f64)"), Type::make_ref("(i32, i32)"), false},
        {Type::make_fn("f64, i64", "f64"), Type::make_fn("f32, i32", "f32"), true},
        {Type::make_array("i32", Type::kSliceLength), Type::make_array("i32", 3), true},
        {Type::make_array("i32", Type::kSliceLength), Type::make_array("i64", 0), true},
        {Type::make_array("i32", Type::kSliceLength), Type::make_array("string", 3), false},
        {Type::make_ref("[]i32"), Type::make_ref("[5]i64"), true},
        {Type::make_ref("[]i32"), Type::make_ref("[5]bool"), false},
    };
    // Each pair is tried in both orders because the slice rule is stated from one side only; []
    // against [3] must give the same answer whichever operand is the slice.
    for (const auto& r : rows) {
        EXPECT_EQ(r.a == r.b, r.equal) << r.a.to_string() << " vs " << r.b.to_string();
        EXPECT_EQ(r.b == r.a, r.equal) << r.b.to_string() << " vs " << r.a.to_string();
    }
    // The slice marker is stored in the length field but must print as empty brackets, not as a
    // number.
    EXPECT_EQ(Type::make_array("u8", Type::kSliceLength).to_string(), "[]u8");
}

// A part that is not known (the unknown type, one still to infer, an open None)
// fits any text in its place; every known part is still compared.
TEST(AnalysisType, UnknownPartsFitAnyText) {
    EXPECT_EQ(Type::make_ref("<unknown>"), Type::make_ref("i32"));
    // The unknown part takes a whole nested argument: Box<Node>, with its own brackets, stands
    // against one <unknown>.
    EXPECT_EQ(Type::make_ref("Option<Box<Node>>"), Type::make_ref("Option<<unknown>>"));
    EXPECT_EQ(Type::make_array("auto", 2), Type::make_array("Option<i32>", 2));
    EXPECT_EQ(Type::make_tuple("(None, i32)"), Type::make_tuple("(Option<string>, i32)"));
    EXPECT_EQ(Type::make_struct("Pair<<unknown>, bool>"), Type::make_struct("Pair<i32, bool>"));
    EXPECT_EQ(Type::make_fn("<unknown>", "i32"), Type::make_fn("f64", "i32"));
    // The unknown first part matches f64, but i32 against bool still decides the result. The next
    // line shows that an unknown part does not absorb extra elements: two parts never equal three.
    EXPECT_NE(Type::make_tuple("(<unknown>, i32)"), Type::make_tuple("(f64, bool)"));
    EXPECT_NE(Type::make_tuple("(<unknown>, i32)"), Type::make_tuple("(f64, i32, i32)"));
    EXPECT_NE(Type::make_array("<unknown>", 2), Type::make_array("i32", 3));
    EXPECT_NE(Type::make_ref("Vec<<unknown>>"), Type::make_ref("HashMap<<unknown>>"));
    // The & outside the unknown part is known text and has to be matched, so &<unknown> does not
    // fit i32.
    EXPECT_NE(Type::make_mut_ref("&<unknown>"), Type::make_mut_ref("i32"));
    // Automaton merely begins with the letters of auto, so it must be read as an ordinary name and
    // not as a wildcard.
    EXPECT_NE(Type::make_struct("Automaton"), Type::make_struct("Other"));
}

}  // namespace
}  // namespace kest::frontend
