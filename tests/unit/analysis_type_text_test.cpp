/*
 * Checks the functions that handle types as text, then the resolver that turns such text into a
 * Type. The first tests call free functions that strip, substitute, split and unify strings, with
 * no analyzer needed. The later ones use a fixture whose analyzer has been given no program, so
 * each test fills the alias, struct, enum and parameter tables by hand before resolving. The order
 * of those steps matters: several tests resolve a text, change a table and resolve it again,
 * expecting the second answer to differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {
namespace {

using Texts = std::vector<std::string>;

// Removing a lifetime also removes its comma on either side, and the brackets if nothing is left:
// Ref<'a> becomes Ref. Trailing space goes only when a lifetime was present, so "&'a T " is
// trimmed while "Vec<i32> " comes back unchanged.
TEST(AnalysisTypeText, StripLifetimes) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"&'a T", "&T"},         {"&'a mut T", "&mut T"}, {"Ref<'a, T>", "Ref<T>"}, {"Pair<T, 'a>", "Pair<T>"},
        {"Ref<'a>", "Ref"},      {"'a", ""},              {"&'a T ", "&T"},         {"Vec<i32> ", "Vec<i32> "},
        {"&'static str", "&str"},
    };
    for (const auto& r : rows) EXPECT_EQ(strip_lifetimes(r.in), r.out) << r.in;
}

TEST(AnalysisTypeText, SubstituteSelfAndParams) {
    // Self is replaced as a whole word only, so MySelf stays, and Self::Output is left intact as a
    // path of its own.
    EXPECT_EQ(substitute_self("Self", "Point"), "Point");
    EXPECT_EQ(substitute_self("Self::Output", "Point"), "Self::Output");
    EXPECT_EQ(substitute_self("MySelf", "Point"), "MySelf");
    EXPECT_EQ(substitute_self("Vec<Self>", "Point"), "Vec<Point>");
    // The replacement itself contains Self and must not be scanned again, or the result would grow
    // beyond &Self2.
    EXPECT_EQ(substitute_self("&Self", "Self2"), "&Self2");
    EXPECT_EQ(substitute_self("Sel", "X"), "Sel");
    EXPECT_EQ(substitute_self("(Self, Self)", "SelfA"), "(SelfA, SelfA)");

    const std::unordered_map<std::string, std::string> map = {{"T", "i32"}};
    EXPECT_EQ(substitute_type_params("Vec<T>", map), "Vec<i32>");
    EXPECT_EQ(substitute_type_params("(T, TT)", map), "(i32, TT)");
    // Unlike Self, a type parameter is replaced in front of :: too.
    EXPECT_EQ(substitute_type_params("T::Item", map), "i32::Item");
}

TEST(AnalysisTypeText, SplitGenericArgs) {
    // Commas split only at the outer level, and the > of an arrow does not close a bracket, so
    // fn(i32) -> i32 stays one argument. A text not ending in >, such as Vec<i32>?, is returned
    // whole as the base. Spaces are trimmed unevenly: "i32 " keeps the one before its comma, while
    // the last argument loses its own.
    const struct {
        const char* in;
        const char* base;
        Texts args;
    } rows[] = {
        {"HashMap<string, Vec<i32>>", "HashMap", {"string", "Vec<i32>"}},
        {"Foo<fn(i32) -> i32, bool>", "Foo", {"fn(i32) -> i32", "bool"}},
        {"Vec", "Vec", {}},
        {"Vec<i32>?", "Vec<i32>?", {}},
        {"Foo<>", "Foo", {}},
        {"Foo<a), b>", "Foo", {"a), b"}},
        {"Pair<  i32 ,  bool  >", "Pair", {"i32 ", "bool"}},
        {"", "", {}},
    };
    for (const auto& r : rows) {
        // Both outputs start with leftovers to show that they are overwritten, even for an empty
        // input.
        std::string base = "unset";
        Texts args = {"stale"};
        split_generic_args(r.in, base, args);
        EXPECT_EQ(base, r.base) << r.in;
        EXPECT_EQ(args, r.args) << r.in;
    }
}

TEST(AnalysisTypeText, SplitTypeArgsKeepsTheLastPiece) {
    // An empty text gives one empty piece, whereas split_generic_args gives no arguments for
    // Foo<>. Callers that count arguments have to treat the two differently.
    EXPECT_EQ(split_type_args(""), Texts{""});
    EXPECT_EQ(split_type_args("A, "), (Texts{"A", ""}));
    EXPECT_EQ(split_type_args("string, Vec<(i32, bool)>"), (Texts{"string", "Vec<(i32, bool)>"}));
    EXPECT_EQ(split_type_args("fn(i32) -> i32, bool"), (Texts{"fn(i32) -> i32", "bool"}));
}

TEST(AnalysisTypeText, SplitFnType) {
    Texts params = {"stale"};
    std::string ret = "untouched";
    // On failure the parameter list is cleared but the return text is not written, so only the
    // returned bool tells whether ret is meaningful.
    EXPECT_FALSE(split_fn_type("fun(i32)", params, ret));
    EXPECT_EQ(ret, "untouched");
    EXPECT_TRUE(params.empty());

    ASSERT_TRUE(split_fn_type("fn(i32, Vec<i32>) -> bool", params, ret));
    EXPECT_EQ(params, (Texts{"i32", "Vec<i32>"}));
    EXPECT_EQ(ret, "bool");
    ASSERT_TRUE(split_fn_type("fn()", params, ret));
    EXPECT_TRUE(params.empty());
    EXPECT_EQ(ret, "void");
    // The arrow that counts is the one after the parenthesis matching the first; the inner arrow
    // belongs to the parameter.
    ASSERT_TRUE(split_fn_type("fn(fn(i32) -> i32) -> i32", params, ret));
    EXPECT_EQ(params, Texts{"fn(i32) -> i32"});
    EXPECT_EQ(ret, "i32");
    // A missing closing parenthesis is accepted here, with i32 as the parameter and void as the
    // result. resolve_type answers unknown for the same text, so the splitter's success does not
    // prove a text well formed.
    ASSERT_TRUE(split_fn_type("fn(i32", params, ret));
    EXPECT_EQ(params, Texts{"i32"});
    EXPECT_EQ(ret, "void");
}

TEST(AnalysisTypeText, ReferenceAndBoxPrefixes) {
    EXPECT_EQ(strip_one_ref_prefix("&&T"), "&T");
    EXPECT_EQ(strip_one_ref_prefix("&mut T"), "T");
    // Without a following space, mut is taken as a name, so only the & is removed.
    EXPECT_EQ(strip_one_ref_prefix("&mut"), "mut");
    EXPECT_EQ(strip_one_ref_prefix("T"), "T");
    EXPECT_EQ(strip_ref_prefixes("& &mut T "), "T");
    EXPECT_EQ(strip_ref_prefixes("&mut"), "mut");
    EXPECT_EQ(strip_ref_and_box("&Box<dyn Shape>"), "dyn Shape");
    EXPECT_EQ(strip_ref_and_box("&mut Box<Node>"), "Node");
    // One Box layer is removed per call, so the inner Box<T> survives.
    EXPECT_EQ(strip_ref_and_box("Box<Box<T>>"), "Box<T>");
    EXPECT_EQ(strip_lifetimes_ref_and_box("&'a Box<dyn Shape>"), "dyn Shape");
    // The 5 is the length of "&mut ", the offset at which the name starts. The opening < is part
    // of the match, so a bare Arc is refused, and a text that ends early gives false.
    EXPECT_TRUE(starts_with_arc("&mut Arc<T>", 5));
    EXPECT_FALSE(starts_with_arc("&mut Ar", 5));
    EXPECT_FALSE(starts_with_arc("Arc", 0));
}

TEST(AnalysisTypeText, Unify) {
    // auto is filled in from the other side, and None gives way to an Option: HashMap<string,
    // auto> with HashMap<string, Vec<i32>> yields the latter. An empty result means the texts do
    // not unify. This is stricter than Type equality, since i32 and i64 fail here, and auto inside
    // an array form is not filled.
    const struct {
        const char* a;
        const char* b;
        const char* out;
    } rows[] = {
        {"Vec<auto>", "Vec<i32>", "Vec<i32>"},
        {"None", "Option<string>", "Option<string>"},
        {"Option<auto>", "None", "Option<auto>"},
        {"(auto, bool)", "(i32, bool)", "(i32, bool)"},
        {"HashMap<string, auto>", "HashMap<string, Vec<i32>>", "HashMap<string, Vec<i32>>"},
        {"()", "()", "()"},
        {"", "auto", ""},
        {"i32", "i64", ""},
        {"Vec<i32>", "Vec<bool>", ""},
        {"[3]auto", "[3]i32", ""},
        {"(i32, auto)", "(i32)", ""},
        {"Vec<Option<auto>>", "Vec<None>", "Vec<Option<auto>>"},
    };
    for (const auto& r : rows) EXPECT_EQ(unify_type_text(r.a, r.b), r.out) << r.a << " / " << r.b;
}

class AnalysisResolveType : public ::testing::Test {
protected:
    DiagnosticEngine engine;
    // Takes the address of engine, which is therefore declared above it.
    SemanticAnalyzer a{&engine};
    // Tests store the addresses of these declarations in the analyzer's tables. Lookup goes by the
    // table key, not by the declared name, so box_struct can also serve under "Vec" and
    // pair_struct under "Point".
    AstStructDecl box_struct{"Box", 1, 1};
    AstStructDecl pair_struct{"Pair", 1, 1};
    AstEnumDecl duration_enum{"Duration", 1, 1};

    // The kind number tells apart results that print alike, such as 13 Box<Node> for the builtin
    // and 5 Box<Node> for a user struct. It is the enumerator's value, so reordering TypeKind
    // changes the expected strings in this fixture's tests.
    std::string resolved(const std::string& text) {
        const Type t = a.resolve_type(text);
        return std::to_string(static_cast<int>(t.kind)) + " " + t.to_string();
    }
};

// "<kind number> <printed form>" for each text.
TEST_F(AnalysisResolveType, FormsOfTheTypeText) {
    // Integer names collapse to two widths: i8 and u32 become i32, u64 becomes i64. Inner texts
    // are normalised as well, so &'a mut Vec<str> loses its lifetime and ends as &mut Vec<string>.
    // Matching is exact: "i32 " with a trailing space is unknown. Option is known without
    // arguments, while Mutex and HashSet need them.
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"i8", "1 i32"},
        {"u32", "1 i32"},
        {"u64", "1 i64"},
        {"int", "1 i32"},
        {"float", "2 f32"},
        {"f64", "2 f64"},
        {"bool", "3 bool"},
        {"str", "4 string"},
        {"cstr", "4 string"},
        {"void", "0 void"},
        {"cptr", "9 cptr"},
        {"*u8", "9 *u8"},
        {"auto", "13 <unknown>"},
        {"", "13 <unknown>"},
        {"Self", "13 <unknown>"},
        // char and the library collections are known by their text.
        {"char", "13 char"},
        {"usize", "13 <unknown>"},
        {"i32 ", "13 <unknown>"},
        {"geo::Point", "13 <unknown>"},
        {"io::str", "13 <unknown>"},
        {"&'a mut Vec<str>", "11 &mut Vec<string>"},
        {"&'static str", "10 &string"},
        {"&mut", "10 &mut"},
        {"[3]int", "7 [3]i32"},
        {"[]u8", "7 []u8"},
        {"[i32", "13 <unknown>"},
        {"(i32, bool)", "8 (i32, bool)"},
        {"()", "8 ()"},
        {"fn(int, float)", "12 fn(i32, f32) -> void"},
        {"fn(i32) -> fn(i32) -> i32", "12 fn(i32) -> fn(i32) -> i32"},
        {"fn(Vec<i32>) -> bool", "12 fn(Vec<i32>) -> bool"},
        {"fn(i32", "13 <unknown>"},
        {"HashMap<string, Vec<int>>", "13 HashMap<string, Vec<i32>>"},
        {"Option", "13 Option"},
        {"Mutex", "13 <unknown>"},
        {"Mutex<i32>", "13 Mutex<i32>"},
        {"HashSet<i32>", "13 HashSet<i32>"},
        {"BTreeMap<string, Vec<int>>", "13 BTreeMap<string, Vec<i32>>"},
        {"Deque<i32>", "13 Deque<i32>"},
        {"HashSet", "13 <unknown>"},
        {"Rc<i32>", "13 <unknown>"},
        {"dyn Shape", "13 dyn Shape"},
        {"Instant", "5 Instant"},
        {"Nope", "13 <unknown>"},
    };
    for (const auto& r : rows) EXPECT_EQ(resolved(r.in), r.out) << r.in;
    // Only the first outer arrow splits the text, so the returned function type is kept whole in
    // elem.
    EXPECT_EQ(a.resolve_type("fn(i32) -> fn(i32) -> i32").elem, "fn(i32) -> i32");
}

TEST_F(AnalysisResolveType, UserTypesTakePrecedenceOverBuiltinContainers) {
    // Resolved before the tables are filled, to show the builtin reading that the user
    // declarations then replace.
    EXPECT_EQ(resolved("Box<Node>"), "13 Box<Node>");
    EXPECT_EQ(resolved("Duration"), "5 Duration");
    a.structs["Box"] = &box_struct;
    a.structs["Pair"] = &pair_struct;
    a.enums["Duration"] = &duration_enum;
    EXPECT_EQ(resolved("Box<Node>"), "5 Box<Node>");
    EXPECT_EQ(resolved("Pair<i32>"), "5 Pair<i32>");
    EXPECT_EQ(resolved("Duration"), "6 Duration");
    // A struct named Vec does not hide the builtin Vec.
    a.structs["Vec"] = &box_struct;
    EXPECT_EQ(resolved("Vec<i32>"), "13 Vec<i32>");
}

// A text resolved again once the tables it reads have changed gets the new
// answer, not the one found before the change.
TEST_F(AnalysisResolveType, AnswersFollowTheTablesTheyRead) {
    // Resolving first is essential: an answer remembered from this call would be wrong once the
    // alias exists. The Vec<Meters> line checks the same for a name nested inside another text.
    EXPECT_EQ(resolved("Meters"), "13 <unknown>");
    EXPECT_EQ(resolved("Vec<Meters>"), "13 Vec<Meters>");
    a.type_aliases["Meters"] = "f64";
    EXPECT_EQ(resolved("Meters"), "2 f64");
    EXPECT_EQ(resolved("Vec<Meters>"), "13 Vec<f64>");
    EXPECT_EQ(resolved("Point"), "13 <unknown>");
    a.structs["Point"] = &pair_struct;
    EXPECT_EQ(resolved("Point"), "5 Point");
    a.generic_params = {"Point"};  // a type parameter hides the struct of its name
    EXPECT_EQ(resolved("Point"), "13 Point");
    a.generic_params.clear();
    EXPECT_EQ(resolved("Point"), "5 Point");
}

TEST_F(AnalysisResolveType, GenericParametersInScope) {
    EXPECT_EQ(resolved("T"), "13 <unknown>");
    a.generic_params = {"T"};
    EXPECT_EQ(resolved("T"), "13 T");
}

TEST_F(AnalysisResolveType, AliasesOneLevelDeep) {
    // A stops at B, since the target's text is not looked up as an alias again; B reaches i32 in
    // its single step.
    a.type_aliases["A"] = "B";
    a.type_aliases["B"] = "i32";
    // The alias target keeps its lifetime, although the same text written directly would lose it.
    a.type_aliases["R"] = "&'a T";
    a.type_aliases["Pair"] = "(T, U)";
    // The parameters are paired with the arguments by position, so Pair<i32, bool> becomes (i32,
    // bool). One argument for two parameters gives unknown, while no arguments at all leave T and
    // U in the result.
    a.generic_alias_params["Pair"] = {"T", "U"};
    EXPECT_EQ(resolved("A"), "13 <unknown>");
    EXPECT_EQ(resolved("B"), "1 i32");
    EXPECT_EQ(resolved("R"), "10 &'a T");
    EXPECT_EQ(resolved("Pair<i32, bool>"), "8 (i32, bool)");
    EXPECT_EQ(resolved("Pair<i32>"), "13 <unknown>");
    EXPECT_EQ(resolved("Pair"), "8 (T, U)");
}

// Mend: a cycle of aliases, and a long chain, end at once.
TEST_F(AnalysisResolveType, AliasCyclesAndChainsEnd) {
    a.type_aliases["A"] = "B";
    a.type_aliases["B"] = "A";
    EXPECT_EQ(resolved("A"), "13 <unknown>");
    // Builds links from T0 up to T1000, which has no entry of its own; following them by recursion
    // would go a thousand levels deep.
    for (int i = 0; i < 1000; ++i) a.type_aliases["T" + std::to_string(i)] = "T" + std::to_string(i + 1);
    EXPECT_EQ(resolved("T0"), "13 <unknown>");
    // The element stays as the text Loop and is not expanded, which is what ends the resolution.
    // The assignability check then has to end on such a type too.
    a.type_aliases["Loop"] = "&Loop";
    EXPECT_EQ(resolved("Loop"), "10 &Loop");
    EXPECT_TRUE(a.is_assignable(a.resolve_type("Loop"), a.resolve_type("Loop")));
}

// Mend: a length that does not fit in 32 bits never throws.
TEST_F(AnalysisResolveType, HugeArrayLengthResolves) {
    // Only the kind and the element are checked for this length; the value stored in array_len is
    // left open.
    const Type t = a.resolve_type("[999999999999999999999999999999]i32");
    EXPECT_EQ(t.kind, TypeKind::Array);
    EXPECT_EQ(t.elem, "i32");
    // A length that is not a number gives 0, and the largest signed 32-bit value is still kept
    // exactly.
    EXPECT_EQ(a.resolve_type("[N]i32").array_len, 0);
    EXPECT_EQ(a.resolve_type("[2147483647]i32").array_len, 2147483647);
}

TEST_F(AnalysisResolveType, NormalizeTypeName) {
    // Names are looked up in this map and the result is normalised in turn: Self::Item gives int,
    // which becomes i32.
    const std::unordered_map<std::string, std::string> names = {{"Self", "Point"}, {"Self::Item", "int"}};
    a.structs["Point"] = &pair_struct;
    EXPECT_EQ(normalize_type_name(names, a, "u16"), "i32");
    EXPECT_EQ(normalize_type_name(names, a, "Vec<str>"), "Vec<string>");
    EXPECT_EQ(normalize_type_name(names, a, "Self"), "Point");
    EXPECT_EQ(normalize_type_name(names, a, "Self::Item"), "i32");
    // Names that do not resolve end up as the same text, so two different unknown names cannot be
    // told apart after normalising.
    EXPECT_EQ(normalize_type_name(names, a, "Foo"), normalize_type_name(names, a, "Bar"));
}

}  // namespace
}  // namespace kest::frontend
