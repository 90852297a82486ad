// Match coverage through the server: the missing pattern a match names, arms
// that no value reaches, `if let` and `while let` patterns that always match,
// guards, nested constructors, the depth limits and the work bound, and clean
// programs whose matches are all exhaustive.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

struct CoverageCase {
    const char* name;
    std::string source;
    std::vector<std::string> expected;
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, PublishesExactly) {
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

std::string repeat_joined(const std::string& item, int count, const std::string& separator) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : separator) + item;
    return out;
}

const char* const kShape = "enum Shape { Circle(f64), Rect { w: f64, h: f64 } }\n";
const char* const kColor = "enum Color { Red, Green, Blue }\n";

const std::string kMissing = "non-exhaustive match: missing ";
const std::string kUnreachable = "unreachable pattern: the arms above already match every value it matches";

// One function whose match stands on line 2 after one line of declarations,
// column 5; its arms follow from the next line.
std::string in_function(const std::string& declarations, const std::string& params, const std::string& arms) {
    return declarations + "fn f(" + params + ") {\n    match v {\n" + arms + "    }\n}\n";
}

std::string missing_at(int line, const std::string& witness) {
    return "warning " + std::to_string(line) + ":5 " + kMissing + witness;
}

const std::vector<CoverageCase>& witness_cases() {
    const int d = 1;  // lines the declarations take
    static const std::vector<CoverageCase> cases = {
        {"some_without_none", in_function("", "v: Option<i32>", "        Some(x) => println(\"{x}\"),\n"),
         {missing_at(2, "None")}},
        {"none_without_some", in_function("", "v: Option<i32>", "        None => println(\"none\"),\n"),
         {missing_at(2, "Some(_)")}},
        {"ok_without_err", in_function("", "v: Result<i32, string>", "        Ok(n) => println(\"{n}\"),\n"),
         {missing_at(2, "Err(_)")}},
        {"true_without_false", in_function("", "v: bool", "        true => println(\"yes\"),\n"),
         {missing_at(2, "false")}},
        // A guarded arm counts neither for coverage nor for reachability.
        {"guarded_some",
         in_function("", "v: Option<i32>",
                     "        Some(x) if x > 0 => println(\"{x}\"),\n        None => println(\"none\"),\n"),
         {missing_at(2, "Some(_)")}},
        {"first_missing_variant", in_function(kColor, "v: Color", "        Color::Green => println(\"g\"),\n"),
         {missing_at(2 + d, "Color::Red")}},
        {"struct_variant_missing", in_function(kShape, "v: Shape", "        Shape::Circle(r) => println(\"{r}\"),\n"),
         {missing_at(2 + d, "Shape::Rect { .. }")}},
        {"tuple_variant_missing",
         in_function(kShape, "v: Shape", "        Shape::Rect { w, h } => println(\"{w} {h}\"),\n"),
         {missing_at(2 + d, "Shape::Circle(_)")}},
        {"struct_field_literal",
         in_function("struct P { x: i32, y: i32 }\n", "v: P", "        P { x: 0, .. } => println(\"zero\"),\n"),
         {missing_at(2 + d, "P { .. }")}},
        {"pair_of_bools",
         in_function("", "v: (bool, bool)", "        (true, _) => println(\"a\"),\n        (_, true) => println(\"b\"),\n"),
         {missing_at(2, "(false, false)")}},
        {"triple_of_literals", in_function("", "v: (i32, i32, i32)", "        (1, 2, 3) => println(\"a\"),\n"),
         {missing_at(2, "(_, _, _)")}},
        {"every_arm_guarded",
         in_function("", "v: Option<i32>",
                     "        Some(x) if x > 0 => println(\"{x}\"),\n        n if n.is_none() => println(\"none\"),\n"),
         {missing_at(2, "_")}},
        // The head that sorts first and has known siblings decides: Err, so Ok is missing.
        {"heads_of_two_types",
         in_function("", "v: Result<i32, string>",
                     "        Err(e) => println(e),\n        Some(x) => println(\"{x}\"),\n"),
         {missing_at(2, "Ok(_)")}},
        {"struct_without_fields",
         in_function("struct S {}\n", "v: (S, bool)", "        (S {}, true) => println(\"a\"),\n"),
         {missing_at(2 + d, "(S {  }, false)")}},
        // Nested constructors: the witness goes inside the arm that covers only part.
        {"nested_variant",
         in_function(kShape, "v: Option<Shape>",
                     "        Some(Shape::Circle(r)) => println(\"{r}\"),\n        None => println(\"none\"),\n"),
         {missing_at(2 + d, "Some(Shape::Rect { .. })")}},
        {"nested_options",
         in_function("", "v: Option<Option<bool>>",
                     "        Some(Some(true)) => println(\"a\"),\n        Some(None) => println(\"b\"),\n"
                     "        None => println(\"c\"),\n"),
         {missing_at(2, "Some(Some(false))")}},
        // Printing a variant inside the same variant reads its field names twice at once.
        {"variant_inside_itself",
         in_function("enum T { Leaf, Node { left: T, right: T } }\n", "v: T",
                     "        T::Leaf => println(\"leaf\"),\n        T::Node { left: T::Leaf, right } => println(\"node\"),\n"),
         {missing_at(2 + d, "T::Node { left: T::Node { .. }, .. }")}},
        {"when_with_subject",
         std::string(kColor) + "fn f(v: Color) {\n    when v {\n        Color::Red -> println(\"r\"),\n    }\n}\n",
         {missing_at(2 + d, "Color::Green")}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Witnesses, Coverage, ::testing::ValuesIn(witness_cases()));

const std::vector<CoverageCase>& unreachable_cases() {
    static const std::vector<CoverageCase> cases = {
        {"wildcard_after_every_variant",
         in_function(kColor, "v: Color",
                     "        Color::Red => println(\"r\"),\n        Color::Green => println(\"g\"),\n"
                     "        Color::Blue => println(\"b\"),\n        _ => println(\"other\"),\n"),
         {"warning 7:9 " + kUnreachable}},
        {"literals_only", in_function("", "v: i32", "        1 => println(\"a\"),\n        2 => println(\"b\"),\n"), {}},
        {"literal_after_binding",
         in_function("", "v: i32", "        x => println(\"{x}\"),\n        1 => println(\"b\"),\n"),
         {"warning 4:9 " + kUnreachable}},
        // The first arm is never reported; each later copy of it is.
        {"identical_arms",
         in_function("", "v: Option<i32>",
                     "        None => println(\"a\"),\n        None => println(\"b\"),\n        None => println(\"c\"),\n"),
         {"warning 4:9 " + kUnreachable, "warning 5:9 " + kUnreachable, missing_at(2, "Some(_)")}},
        {"same_literal_twice_in_one_arm",
         in_function("", "v: i32", "        1 | 1 => println(\"a\"),\n        _ => println(\"b\"),\n"),
         {"warning 3:9 " + kUnreachable}},
        {"fields_in_another_order",
         in_function("struct P { x: i32, y: i32 }\n", "v: P",
                     "        P { y: 1, x: 0 } => println(\"a\"),\n        P { x: 0, y: 1 } => println(\"b\"),\n"
                     "        _ => println(\"c\"),\n"),
         {"warning 5:9 " + kUnreachable}},
        {"wildcard_after_complete_tuple",
         in_function("", "v: (bool, bool)",
                     "        (true, _) => println(\"a\"),\n        (false, x) => println(\"{x}\"),\n"
                     "        _ => println(\"c\"),\n"),
         {"warning 5:9 " + kUnreachable}},
        // A guarded arm is never reported, and the arm after it is still needed.
        {"guarded_arm_never_covers",
         in_function("", "v: Option<i32>",
                     "        None => println(\"a\"),\n        Some(x) if x > 1 => println(\"{x}\"),\n"
                     "        Some(y) => println(\"{y}\"),\n"),
         {}},
        {"struct_arm_covers_later_arms",
         in_function("struct P { x: i32, y: i32 }\n", "v: P",
                     "        P { x, y } => println(\"{x} {y}\"),\n        P { x: 0, .. } => println(\"b\"),\n"),
         {"warning 5:9 " + kUnreachable}},
        {"match_without_arms", in_function("", "v: Option<i32>", ""), {}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Unreachable, Coverage, ::testing::ValuesIn(unreachable_cases()));

// The lowered `if let` and `while let` report at the pattern's first token.
const std::vector<CoverageCase>& lowered_cases() {
    static const std::vector<CoverageCase> cases = {
        {"if_let_tuple",
         "fn f(pair: (i32, i32)) {\n    if let (a, b) = pair {\n        println(\"{a} {b}\")\n    }\n}\n",
         {"warning 2:12 this 'if let' pattern always matches, so its else branch never runs; use 'let' to destructure"}},
        {"while_let_binding",
         "fn next() -> i32 { return 1 }\nfn f() {\n    while let x = next() {\n        println(\"{x}\")\n"
         "        break\n    }\n}\n",
         {"warning 3:15 this 'while let' pattern always matches, so the loop only ends with 'break'; use 'loop' "
          "instead"}},
        {"if_let_struct",
         "struct P { x: i32, y: i32 }\nfn f(p: P) {\n    if let P { x, y } = p {\n        println(\"{x} {y}\")\n"
         "    }\n}\n",
         {"warning 3:12 this 'if let' pattern always matches, so its else branch never runs; use 'let' to "
          "destructure"}},
        // Patterns that can fail are silent.
        {"if_let_refutable",
         std::string(kColor) +
             "fn f(v: Option<(i32, i32)>, c: Color, s: Option<Color>) {\n"
             "    if let Some((a, 0)) = v {\n        println(\"{a}\")\n    }\n"
             "    if let Color::Red = c {\n        println(\"red\")\n    }\n"
             "    while let Some(Color::Blue) = s {\n        break\n    }\n"
             "    if let (1, b) = (1, 2) {\n        println(\"{b}\")\n    } else {\n        println(\"no\")\n    }\n"
             "}\n",
         {}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LoweredLets, Coverage, ::testing::ValuesIn(lowered_cases()));

// Unknown constructors have no siblings: their column is never complete and
// no value is missing.
const std::vector<CoverageCase>& unknown_cases() {
    static const std::vector<CoverageCase> cases = {
        // Imported types: their fields cannot be put in order, and their
        // variants are not known here.
        {"imported_struct_fields",
         "use shapes::Point\nuse shapes::Mode\n"
         "fn f(p: Point, m: Mode) -> i32 {\n"
         "    let a = match p {\n        Point { x: 0, y } => y,\n        Point { x, y } => x + y,\n    }\n"
         "    let b = match m {\n        Mode::Fast => 1,\n        Mode::Slow => 2,\n    }\n"
         "    return a + b\n}\n",
         {}},
        // Paths through `Self` and through an alias name no declared enum.
        {"self_and_alias_paths",
         std::string(kColor) +
             "impl Color {\n    fn name(&self) -> string {\n        return match self {\n"
             "            Self::Red => \"red\",\n            Self::Green => \"green\",\n"
             "            Self::Blue => \"blue\",\n        }\n    }\n}\n"
             "type C = Color\n"
             "fn alias(c: C) -> i32 {\n    return match c {\n        C::Red => 1,\n        C::Green => 2,\n"
             "        C::Blue => 3,\n    }\n}\n",
         {}},
        {"strings_with_wildcard",
         in_function("", "v: string", "        \"a\" => println(\"a\"),\n        \"b\" => println(\"b\"),\n"
                                     "        _ => println(\"other\"),\n"),
         {}},
        {"strings_without_wildcard",
         in_function("", "v: string", "        \"a\" => println(\"a\"),\n"), {}},
        {"ranges_and_numbers",
         in_function("", "v: i32", "        0..10 => println(\"small\"),\n        10 => println(\"ten\"),\n"
                                  "        n => println(\"{n}\"),\n"),
         {}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Unknown, Coverage, ::testing::ValuesIn(unknown_cases()));

// A tuple of `n` integer literals, as a pattern.
std::string literal_tuple(int n) { return "(" + repeat_joined("1", n, ", ") + ")"; }
std::string int_tuple_type(int n) { return "(" + repeat_joined("i32", n, ", ") + ")"; }

// Each level of a pattern takes one column of the search; past the limits
// an arm counts as useful and no value as missing.
const std::vector<CoverageCase>& depth_cases() {
    static const std::vector<CoverageCase> cases = {
        {"repeated_64_tuple",
         in_function("", "v: " + int_tuple_type(64),
                     "        " + literal_tuple(64) + " => println(\"a\"),\n        " + literal_tuple(64) +
                         " => println(\"b\"),\n        _ => println(\"c\"),\n"),
         {"warning 4:9 " + kUnreachable}},
        {"repeated_65_tuple",
         in_function("", "v: " + int_tuple_type(65),
                     "        " + literal_tuple(65) + " => println(\"a\"),\n        " + literal_tuple(65) +
                         " => println(\"b\"),\n        _ => println(\"c\"),\n"),
         {}},
        {"single_64_tuple",
         in_function("", "v: " + int_tuple_type(64), "        " + literal_tuple(64) + " => println(\"a\"),\n"),
         {missing_at(2, "(" + repeat_joined("_", 64, ", ") + ")")}},
        {"single_65_tuple",
         in_function("", "v: " + int_tuple_type(65), "        " + literal_tuple(65) + " => println(\"a\"),\n"), {}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Depth, Coverage, ::testing::ValuesIn(depth_cases()));

// An enum of `count` unit variants V0 ... and a match naming the first `arms` of them.
std::string wide_enum_match(int count, int arms, bool catch_all) {
    std::string text = "enum E {";
    for (int i = 0; i < count; ++i) text += (i == 0 ? " V" : ", V") + std::to_string(i);
    text += " }\nfn f(v: E) -> i32 {\n    return match v {\n";
    for (int i = 0; i < arms; ++i) text += "        E::V" + std::to_string(i) + " => " + std::to_string(i) + ",\n";
    if (catch_all) text += "        _ => -1,\n";
    return text + "    }\n}\n";
}

// `match_text` (a function ending in its match) with `arm` after its last arm.
std::string with_last_arm(const std::string& match_text, const std::string& arm) {
    const std::string end = "    }\n}\n";
    return match_text.substr(0, match_text.size() - end.size()) + arm + end;
}

// An enum of 20 unit variants and a struct-like `Pair { a: bool, b: bool }`, with a
// match naming every unit variant and then `pair_arms`: fields are found by name in
// a wide enum as in a narrow one.
std::string wide_enum_with_fields(const std::string& pair_arms) {
    std::string text = "enum W {";
    for (int i = 0; i < 20; ++i) text += " V" + std::to_string(i) + ",";
    text += " Pair { a: bool, b: bool } }\nfn f(v: W) -> i32 {\n    return match v {\n";
    for (int i = 0; i < 20; ++i) text += "        W::V" + std::to_string(i) + " => " + std::to_string(i) + ",\n";
    return text + pair_arms + "    }\n}\n";
}

// A tuple of 24 bools whose every column is complete and whose one missing
// value the search only reaches after trying every other: arm i fixes column
// i and the last column (true, true), (true, false) and (false, true), so
// (false, ..., false) is missing. Each arm's usefulness and the witness search
// branch at every column.
std::string every_column_complete_match() {
    const int n = 24;
    auto row = [n](int i, const char* at_i, const char* last) {
        std::string cells;
        for (int c = 0; c < n; ++c) cells += std::string(c == 0 ? "" : ", ") + (c == i ? at_i : c == n - 1 ? last : "_");
        return "        (" + cells + ") => 1,\n";
    };
    std::string text = "fn f(v: (" + repeat_joined("bool", n, ", ") + ")) -> i32 {\n    return match v {\n";
    for (int i = 0; i < n - 1; ++i) text += row(i, "true", "true") + row(i, "true", "false") + row(i, "false", "true");
    return text + "    }\n}\n";
}

const std::vector<CoverageCase>& budget_cases() {
    static const std::vector<CoverageCase> cases = {
        {"wide_enum_missing_last", wide_enum_match(500, 499, false), {"warning 3:12 " + kMissing + "E::V499"}},
        {"wide_enum_complete_then_wildcard", wide_enum_match(500, 500, true), {"warning 504:9 " + kUnreachable}},
        {"wide_enum_complete", wide_enum_match(500, 500, false), {}},
        // Rows found by their head keep their place among the wildcard rows.
        {"wide_enum_arm_after_wildcard",
         with_last_arm(wide_enum_match(20, 18, true), "        E::V18 => 18,\n"),
         {"warning 23:9 " + kUnreachable}},
        {"wide_enum_fields_in_any_order",
         wide_enum_with_fields("        W::Pair { b: true, a: true } => 20,\n        W::Pair { a: false, .. } => 21,\n"),
         {"warning 3:12 " + kMissing + "W::Pair { a: true, b: false }"}},
        {"wide_enum_fields_repeated",
         wide_enum_with_fields("        W::Pair { .. } => 20,\n        W::Pair { b: false, a: true } => 21,\n"),
         {"warning 25:9 " + kUnreachable}},
        // Past the work bound the match reports nothing, neither the arms nor
        // the missing value it would have found.
        {"bools_past_the_work_bound", every_column_complete_match(), {}},
        // A trailing wildcard row ends the search at once, however wide.
        {"bools_with_wildcard",
         "fn f(v: (" + repeat_joined("bool", 24, ", ") + ")) -> i32 {\n    return match v {\n" + "        (" +
             repeat_joined("true", 24, ", ") + ") => 1,\n        (" + repeat_joined("false", 24, ", ") +
             ") => 2,\n        _ => 3,\n        (" + repeat_joined("true", 24, ", ") + ") => 4,\n    }\n}\n",
         {"warning 6:9 " + kUnreachable}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WorkBound, Coverage, ::testing::ValuesIn(budget_cases()));

// Exhaustive matches of every kind the check knows publish nothing.
TEST(CoverageClean, ExhaustiveMatchesPublishNothing) {
    const std::string source =
        "enum Color { Red, Green, Blue }\n"
        "enum Shape { Circle(f64), Rect { w: f64, h: f64 }, Empty }\n"
        "struct P { x: i32, y: i32 }\n"
        "fn color_name(c: Color) -> string {\n"
        "    return match c {\n        Color::Red => \"red\",\n        Color::Green => \"green\",\n"
        "        Color::Blue => \"blue\",\n    }\n}\n"
        "fn area(s: Shape) -> f64 {\n"
        "    match s {\n        Shape::Circle(r) => return r * r * 3.14,\n"
        "        Shape::Rect { w, h } => return w * h,\n        Shape::Empty => return 0.0,\n    }\n}\n"
        "fn nested(s: Option<Shape>) -> i32 {\n"
        "    return match s {\n        Some(Shape::Circle(_)) => 1,\n        Some(Shape::Rect { w: _, h }) => 2,\n"
        "        Some(Shape::Empty) => 3,\n        None => 0,\n    }\n}\n"
        "fn parse(text: string) -> Result<i32, string> {\n"
        "    match text.parse_int() {\n        Some(n) => return Ok(n),\n        None => return Err(\"bad\"),\n    }\n}\n"
        "fn words(w: string) -> i32 {\n"
        "    return match w {\n        \"one\" => 1,\n        \"two\" => 2,\n        _ => 0,\n    }\n}\n"
        "fn both(a: bool, b: bool) -> i32 {\n"
        "    let pair = (a, b)\n"
        "    return match pair {\n        (true, true) => 3,\n        (true, false) => 2,\n"
        "        (false, true) => 1,\n        (false, false) => 0,\n    }\n}\n"
        "fn flag(a: bool) -> i32 {\n    return match a {\n        true => 1,\n        false => 0,\n    }\n}\n"
        "fn point(p: P) -> i32 {\n"
        "    return match p {\n        P { x: 0, y } => y,\n        P { y: 0, x } => x,\n        P { x, y } => x + y,\n"
        "    }\n}\n"
        "fn main() {\n"
        "    println(color_name(Color::Green))\n"
        "    println(area(Shape::Circle(1.0)))\n"
        "    println(nested(None))\n"
        "    let r = parse(\"12\")\n"
        "    match r {\n        Ok(v) => println(\"{v}\"),\n        Err(e) => println(e),\n    }\n"
        "    println(words(\"one\") + both(true, false) + flag(true) + point(P { x: 1, y: 2 }))\n"
        "    let n = 7\n"
        "    match n {\n        0 => println(\"zero\"),\n        k if k < 0 => println(\"negative\"),\n"
        "        _ => println(\"positive\"),\n    }\n"
        "    let pair = Some((1, 2))\n"
        "    if let Some((a, b)) = pair {\n        println(\"{a} {b}\")\n    }\n"
        "    let mut stack = vec![Some(1), None]\n"
        "    while let Some(Some(top)) = stack.pop() {\n        println(\"{top}\")\n    }\n"
        "    let label = when n {\n        0 -> \"none\",\n        _ -> \"some\",\n    }\n"
        "    println(label)\n"
        "}\n";
    EXPECT_EQ(published_diagnostics(source), std::vector<std::string>{}) << source;
}

// The check works on copies: the shapes the parser gave the arms keep their
// written field order, so a match typed again is checked the same way.
TEST(CoverageShapes, ArmShapesStayAsWritten) {
    const std::string source =
        "struct P { x: i32, y: i32 }\n"
        "fn f(p: P) -> i32 {\n    return match p {\n        P { y: 1, x } => x,\n        P { x, y } => x + y,\n"
        "    }\n}\n";
    const auto run = analyze_source(source);
    ASSERT_TRUE(run->module);
    EXPECT_EQ(run->published(), std::vector<std::string>{});
    const auto* fn = dynamic_cast<const frontend::AstFuncDecl*>(run->module->decls.at(1).get());
    ASSERT_NE(fn, nullptr);
    const auto* ret = dynamic_cast<const frontend::AstReturnStmt*>(fn->body->stmts.at(0).get());
    ASSERT_NE(ret, nullptr);
    const auto* match = dynamic_cast<const frontend::AstMatchExpr*>(ret->value.get());
    ASSERT_NE(match, nullptr);
    const frontend::PatShape& first = *match->arms.at(0).shape;
    EXPECT_EQ(first.field_names, (std::vector<std::string>{"y", "x"}));
    ASSERT_EQ(first.args.size(), 2u);
    EXPECT_EQ(first.args[0].name, "=1");
    EXPECT_EQ(first.args[1].kind, 0);
}

}  // namespace
}  // namespace kest::testing
