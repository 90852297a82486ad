// Match and when expressions: subjects, simple patterns, alternatives, guards,
// separators, the destructuring decision, and every error at its position.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_cases.h"
#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using kest::testing::parse_source;
using kest::testing::print_statements;

using kest::testing::ParseCase;
using kest::testing::check_parse_cases;

// Pins how a subject is read up to the opening brace and when arms need a comma between them. A
// value arm needs a comma before the next arm, a braced arm may be followed by the next one
// directly, and the last arm needs none. A braced arm is stored as body=(BlockStmt ...) and a bare
// expression as value=, so the tree keeps the two forms apart.
TEST(ParserMatch, SubjectsAndSeparators) {
    // Rows hold the source, the printed tree and the diagnostics, where an empty last string means
    // nothing is reported. Positions are line:column counted from 1: in `match x { 1 => a }` the
    // subject stands at 1:7 and the arm at 1:11. A binary expression written in the source carries
    // the position of its operator, so the sum in `match (a + b) % SIZE` prints as 1:10 although
    // `a` is at column 8. A method call carries the position of its dot.
    const ParseCase cases[] = {
        {"match x { }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x)))",
         ""},
        {"match x { 1 => a, 2 => b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] value=(IdentifierExpr 1:16 a)) (Arm 1:19 patterns=[(LiteralExpr 1:19 \"2\")] value=(IdentifierExpr 1:24 b))))",
         ""},
        {"match x { 1 => { a } 2 => { b } }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] body=(BlockStmt 1:16 end=1 (ExprStmt 1:18 (IdentifierExpr 1:18 a)))) (Arm 1:22 patterns=[(LiteralExpr 1:22 \"2\")] body=(BlockStmt 1:27 end=1 (ExprStmt 1:29 (IdentifierExpr 1:29 b))))))",
         ""},
        {"match x { 1 => a }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] value=(IdentifierExpr 1:16 a))))",
         ""},
        {"match (x) { _ => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:8 x) (Arm 1:13 patterns=[(IdentifierExpr 1:13 _)] value=(LiteralExpr 1:18 \"0\"))))",
         ""},
        // A leading '(' starts an operand like any other, and the brace after it
        // still opens the arms.
        {"match (a, b) { (1, 2) => 0, _ => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (TupleExpr 1:7 (IdentifierExpr 1:8 a) (IdentifierExpr 1:11 b)) (Arm 1:16 subject=__pat_0 cond=(BinaryExpr 1:16 && (BinaryExpr 1:17 \"==\" (TupleIndexExpr 1:16 0 (IdentifierExpr 1:16 __pat_0)) (LiteralExpr 1:17 \"1\")) (BinaryExpr 1:20 \"==\" (TupleIndexExpr 1:16 1 (IdentifierExpr 1:16 __pat_0)) (LiteralExpr 1:20 \"2\"))) guard_at=1:23 shape=()2(=1,=2) value=(LiteralExpr 1:26 \"0\")) (Arm 1:29 patterns=[(IdentifierExpr 1:29 _)] value=(LiteralExpr 1:34 \"1\"))))",
         ""},
        {"match (a + b) % SIZE { _ => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (BinaryExpr 1:15 % (BinaryExpr 1:10 + (IdentifierExpr 1:8 a) (IdentifierExpr 1:12 b)) (IdentifierExpr 1:17 SIZE)) (Arm 1:24 patterns=[(IdentifierExpr 1:24 _)] value=(LiteralExpr 1:29 \"0\"))))",
         ""},
        {"match p.kind() { _ => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (MethodCallExpr 1:8 kind (IdentifierExpr 1:7 p)) (Arm 1:18 patterns=[(IdentifierExpr 1:18 _)] value=(LiteralExpr 1:23 \"0\"))))",
         ""},
        {"match { 1 => 2 }",
         "(ExprStmt 1:1 (LiteralExpr 1:1 \"0\"))",
         "1:1 'match' needs a value to match, e.g. 'match x { ... }'"},
    };
    // The row without a subject also fixes the recovery: one error at the keyword, a literal 0
    // standing in for the match, and no further statement or error from the braces. An empty arm
    // list, as in `match x { }`, is accepted by the parser without a diagnostic.
    check_parse_cases(cases);
}

// A `when` builds the same MatchExpr node as a `match`, marked `when`, but its arms use `->` and
// the comma between value arms is optional. Without a subject the node gets a literal `true` at
// the keyword as its subject. Each condition then becomes the cond of a `_` arm, and no_coverage
// is set on the match.
TEST(ParserMatch, WhenForms) {
    // In the subjectless rows `else` and `_` lower to the same thing, a `_` arm with no cond, and
    // that arm is what sets catch_all. The `x > 0` arm has the same `_` pattern but carries a
    // cond, so it cannot count as one. In the last row both arms bind `n` through subject=n, and
    // only the second, unguarded one catches everything.
    const ParseCase cases[] = {
        {"when x { 1 -> a 2 -> b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 when (IdentifierExpr 1:6 x) (Arm 1:10 patterns=[(LiteralExpr 1:10 \"1\")] value=(IdentifierExpr 1:15 a)) (Arm 1:17 patterns=[(LiteralExpr 1:17 \"2\")] value=(IdentifierExpr 1:22 b))))",
         ""},
        {"when { x > 0 -> a, else -> b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 when catch_all no_coverage (LiteralExpr 1:1 \"true\") (Arm 1:8 patterns=[(IdentifierExpr 1:8 _)] cond=(BinaryExpr 1:10 > (IdentifierExpr 1:8 x) (LiteralExpr 1:12 \"0\")) value=(IdentifierExpr 1:17 a)) (Arm 1:20 patterns=[(IdentifierExpr 1:20 _)] value=(IdentifierExpr 1:28 b))))",
         ""},
        {"when { x > 0 -> a _ -> b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 when catch_all no_coverage (LiteralExpr 1:1 \"true\") (Arm 1:8 patterns=[(IdentifierExpr 1:8 _)] cond=(BinaryExpr 1:10 > (IdentifierExpr 1:8 x) (LiteralExpr 1:12 \"0\")) value=(IdentifierExpr 1:17 a)) (Arm 1:19 patterns=[(IdentifierExpr 1:19 _)] value=(IdentifierExpr 1:24 b))))",
         ""},
        {"when x { n if n > 3 -> a, n -> b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 when catch_all (IdentifierExpr 1:6 x) (Arm 1:10 subject=n cond=(BinaryExpr 1:17 > (IdentifierExpr 1:15 n) (LiteralExpr 1:19 \"3\")) value=(IdentifierExpr 1:24 a)) (Arm 1:27 subject=n value=(IdentifierExpr 1:32 b))))",
         ""},
    };
    check_parse_cases(cases);
}

// Simple patterns stay as nodes in the arm's patterns list, with their bindings kept by name and
// no shape. A bare name is different: it becomes the arm's subject name and leaves the patterns
// list out, so `y => y` prints subject=y. `Some` without parentheses is read as such a name too
// and therefore catches everything.
TEST(ParserMatch, SimplePatterns) {
    // A path is split at its last `::`, so `game::config::Level::Hard` means variant `Hard` of
    // `game::config::Level`. The row that wraps this path in `Some(...)` is the one that
    // destructures: it tests is_some, then __variant_is on the unwrapped value, and reads `n`
    // through __variant_field at index 0. Its value is moved into a block behind the generated
    // declaration of `n`, which value_wrapped records.
    const ParseCase cases[] = {
        {"match o { Some(x) => x, None => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 Some binding=x)] value=(IdentifierExpr 1:22 x)) (Arm 1:25 patterns=[(OptionPattern 1:25 None)] value=(LiteralExpr 1:33 \"0\"))))",
         ""},
        {"match o { some(x) => x, ok(v) => v, err(e) => e }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 some binding=x)] value=(IdentifierExpr 1:22 x)) (Arm 1:25 patterns=[(OptionPattern 1:25 ok binding=v)] value=(IdentifierExpr 1:34 v)) (Arm 1:37 patterns=[(OptionPattern 1:37 err binding=e)] value=(IdentifierExpr 1:47 e))))",
         ""},
        {"match s { Shape::Circle(r) => r, Shape::Rect { w, h: height } => w, Shape::Empty => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 s) (Arm 1:11 patterns=[(EnumPattern 1:11 Shape::Circle tuple=[r])] value=(IdentifierExpr 1:31 r)) (Arm 1:34 patterns=[(EnumPattern 1:34 Shape::Rect braces fields=[w:w h:height])] value=(IdentifierExpr 1:66 w)) (Arm 1:69 patterns=[(EnumPattern 1:69 Shape::Empty)] value=(LiteralExpr 1:85 \"0\"))))",
         ""},
        {"match k { entities::Kind::Player => 1, game::config::Level::Hard(n) => n, a::b::Shape::Rect { w } => w }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 k) (Arm 1:11 patterns=[(EnumPattern 1:11 entities::Kind::Player)] value=(LiteralExpr 1:37 \"1\")) (Arm 1:40 patterns=[(EnumPattern 1:40 game::config::Level::Hard tuple=[n])] value=(IdentifierExpr 1:72 n)) (Arm 1:75 patterns=[(EnumPattern 1:75 a::b::Shape::Rect braces fields=[w:w])] value=(IdentifierExpr 1:102 w))))",
         ""},
        {"match o { Some(game::config::Level::Hard(n)) => n, _ => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:7 o) (Arm 1:11 subject=__pat_0 cond=(BinaryExpr 1:11 && (MethodCallExpr 1:11 is_some (IdentifierExpr 1:11 __pat_0)) (MethodCallExpr 1:16 __variant_is (MethodCallExpr 1:11 unwrap (IdentifierExpr 1:11 __pat_0)) (LiteralExpr 1:16 \"game::config::Level\" string) (LiteralExpr 1:16 \"Hard\" string) (LiteralExpr 1:16 \"1\" string))) guard_at=1:46 bindings=1 value_wrapped shape=Some(game::config::Level::Hard(_)) body=(BlockStmt 1:11 (VarDeclStmt 1:11 n:\"\" generated (MethodCallExpr 1:16 __variant_field (MethodCallExpr 1:11 unwrap (IdentifierExpr 1:11 __pat_0)) (LiteralExpr 1:16 \"game::config::Level\" string) (LiteralExpr 1:16 \"Hard\" string) (LiteralExpr 1:16 \"0\" string))) (ExprStmt 1:11 (IdentifierExpr 1:49 n)))) (Arm 1:52 patterns=[(IdentifierExpr 1:52 _)] value=(LiteralExpr 1:57 \"0\"))))",
         ""},
        {"match s { Shape::Pair(_, b) => b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 s) (Arm 1:11 patterns=[(EnumPattern 1:11 Shape::Pair tuple=[_ b])] value=(IdentifierExpr 1:32 b))))",
         ""},
        {"match x { y => y }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:7 x) (Arm 1:11 subject=y value=(IdentifierExpr 1:16 y))))",
         ""},
        {"match x { y if y > 3 => y }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 subject=y cond=(BinaryExpr 1:18 > (IdentifierExpr 1:16 y) (LiteralExpr 1:20 \"3\")) value=(IdentifierExpr 1:25 y))))",
         ""},
        {"match x { Some => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:7 x) (Arm 1:11 subject=Some value=(LiteralExpr 1:19 \"1\"))))",
         ""},
        {"match x { _ if ready => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(IdentifierExpr 1:11 _)] cond=(IdentifierExpr 1:16 ready) value=(LiteralExpr 1:25 \"1\"))))",
         ""},
        {"match x { \"a\" => 1, true => 2, false => 3, 1.5 => 4 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"a\" string)] value=(LiteralExpr 1:18 \"1\")) (Arm 1:21 patterns=[(LiteralExpr 1:21 \"true\")] value=(LiteralExpr 1:29 \"2\")) (Arm 1:32 patterns=[(LiteralExpr 1:32 \"false\")] value=(LiteralExpr 1:41 \"3\")) (Arm 1:44 patterns=[(LiteralExpr 1:44 \"1.5\")] value=(LiteralExpr 1:51 \"4\"))))",
         ""},
        {"match x { 1..5 => a, 5..=9 => b }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(RangeExpr 1:11 start=(LiteralExpr 1:11 \"1\") end=(LiteralExpr 1:14 \"5\"))] value=(IdentifierExpr 1:19 a)) (Arm 1:22 patterns=[(RangeExpr 1:22 inclusive start=(LiteralExpr 1:22 \"5\") end=(LiteralExpr 1:26 \"9\"))] value=(IdentifierExpr 1:31 b))))",
         ""},
    };
    // A guard removes catch_all even where the pattern alone would match anything: `y => y` has
    // the flag, while `y if y > 3` and `_ if ready` do not. The two range rows differ in the
    // `inclusive` mark, which `5..=9` gets and `1..5` does not.
    check_parse_cases(cases);
}

// Patterns joined by `|` share one arm and are listed in source order. A bare name behaves
// differently here than on its own: in `Red | Green` both names stay identifier nodes in the list
// and no subject name is set. A guard after the last alternative belongs to the whole arm, so
// `Err(_) | Ok(_) if ready` has one cond for both patterns.
TEST(ParserMatch, Alternatives) {
    // Alternatives do not set catch_all even when one of them is `_` or a name, as `1 | _`, `_ |
    // 2` and `0 | x` show. The `when` row has the flag only because of its separate `_` arm.
    const ParseCase cases[] = {
        {"match c { Red | Green => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 c) (Arm 1:11 patterns=[(IdentifierExpr 1:11 Red) (IdentifierExpr 1:17 Green)] value=(LiteralExpr 1:26 \"1\"))))",
         ""},
        {"match n { 1 | 2 | 3 => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 n) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\") (LiteralExpr 1:15 \"2\") (LiteralExpr 1:19 \"3\")] value=(LiteralExpr 1:24 \"1\"))))",
         ""},
        {"match n { 1..5 | 7 => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 n) (Arm 1:11 patterns=[(RangeExpr 1:11 start=(LiteralExpr 1:11 \"1\") end=(LiteralExpr 1:14 \"5\")) (LiteralExpr 1:18 \"7\")] value=(LiteralExpr 1:23 \"1\"))))",
         ""},
        {"match o { None | \"x\" | true => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 None) (LiteralExpr 1:18 \"x\" string) (LiteralExpr 1:24 \"true\")] value=(LiteralExpr 1:32 \"1\"))))",
         ""},
        // Every form an arm takes alone is also an alternative after '|'.
        {"match c { Color::Red | Color::Green => true, Color::Blue => false }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 c) (Arm 1:11 patterns=[(EnumPattern 1:11 Color::Red) (EnumPattern 1:24 Color::Green)] value=(LiteralExpr 1:40 \"true\")) (Arm 1:46 patterns=[(EnumPattern 1:46 Color::Blue)] value=(LiteralExpr 1:61 \"false\"))))",
         ""},
        {"match s { Shape::Circle(r) | Shape::Ring(r) => r, Shape::Rect { w, h } | Shape::Square { w, h: _h } => w }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 s) (Arm 1:11 patterns=[(EnumPattern 1:11 Shape::Circle tuple=[r]) (EnumPattern 1:30 Shape::Ring tuple=[r])] value=(IdentifierExpr 1:48 r)) (Arm 1:51 patterns=[(EnumPattern 1:51 Shape::Rect braces fields=[w:w h:h]) (EnumPattern 1:74 Shape::Square braces fields=[w:w h:_h])] value=(IdentifierExpr 1:104 w))))",
         ""},
        {"match s { Shape::Empty | Shape::Pair(_, b) => 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 s) (Arm 1:11 patterns=[(EnumPattern 1:11 Shape::Empty) (EnumPattern 1:26 Shape::Pair tuple=[_ b])] value=(LiteralExpr 1:47 \"0\"))))",
         ""},
        {"match o { Some(_) | None => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 Some binding=_) (OptionPattern 1:21 None)] value=(LiteralExpr 1:29 \"1\"))))",
         ""},
        {"match o { None | Some(_) => 1, Some(x) | Ok(x) => 2 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 None) (OptionPattern 1:18 Some binding=_)] value=(LiteralExpr 1:29 \"1\")) (Arm 1:32 patterns=[(OptionPattern 1:32 Some binding=x) (OptionPattern 1:42 Ok binding=x)] value=(LiteralExpr 1:51 \"2\"))))",
         ""},
        {"match n { 1 | _ => 1, _ | 2 => 2 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 n) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\") (IdentifierExpr 1:15 _)] value=(LiteralExpr 1:20 \"1\")) (Arm 1:23 patterns=[(IdentifierExpr 1:23 _) (LiteralExpr 1:27 \"2\")] value=(LiteralExpr 1:32 \"2\"))))",
         ""},
        {"match n { 7 | 1..5 | 10..=20 => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 n) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"7\") (RangeExpr 1:15 start=(LiteralExpr 1:15 \"1\") end=(LiteralExpr 1:18 \"5\")) (RangeExpr 1:22 inclusive start=(LiteralExpr 1:22 \"10\") end=(LiteralExpr 1:27 \"20\"))] value=(LiteralExpr 1:33 \"1\"))))",
         ""},
        {"match n { 0 | x => x }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 n) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"0\") (IdentifierExpr 1:15 x)] value=(IdentifierExpr 1:20 x))))",
         ""},
        {"match r { Err(_) | Ok(_) if ready => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 r) (Arm 1:11 patterns=[(OptionPattern 1:11 Err binding=_) (OptionPattern 1:20 Ok binding=_)] cond=(IdentifierExpr 1:29 ready) value=(LiteralExpr 1:38 \"1\"))))",
         ""},
        {"when c { Color::Red | Color::Blue -> 1, _ -> 0 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 when catch_all (IdentifierExpr 1:6 c) (Arm 1:10 patterns=[(EnumPattern 1:10 Color::Red) (EnumPattern 1:23 Color::Blue)] value=(LiteralExpr 1:38 \"1\")) (Arm 1:41 patterns=[(IdentifierExpr 1:41 _)] value=(LiteralExpr 1:46 \"0\"))))",
         ""},
        {"match o { some(_) => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 patterns=[(OptionPattern 1:11 some binding=_)] value=(LiteralExpr 1:22 \"1\"))))",
         ""},
        // The first pattern destructures; simple alternatives stay pattern nodes.
        {"match o { Some(0) | None => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 o) (Arm 1:11 subject=__pat_0 patterns=[(OptionPattern 1:21 None)] cond=(BinaryExpr 1:11 && (MethodCallExpr 1:11 is_some (IdentifierExpr 1:11 __pat_0)) (BinaryExpr 1:16 \"==\" (MethodCallExpr 1:11 unwrap (IdentifierExpr 1:11 __pat_0)) (LiteralExpr 1:16 \"0\"))) guard_at=1:19 shape=Some(=0) value=(LiteralExpr 1:29 \"1\"))))",
         ""},
    };
    // In the `Some(0) | None` row the cond and the shape describe only the first pattern, while
    // `None` remains in the patterns list. Code that reads such an arm has to look at both, since
    // the cond alone would miss the `None` case.
    check_parse_cases(cases);
}

// Which arms destructure: those get a generated subject name and a shape.
TEST(ParserMatch, DestructuringDecision) {
    // Ties the text of one arm's pattern to whether the parser lowers it into tests and bindings
    // or keeps it as a pattern node.
    struct Decision {
        // Only the pattern side of the arm; the loop appends ` => 1` to it.
        const char* arm;
        // True when the arm must carry both marks of lowering, the generated subject and the
        // shape.
        bool destructures;
    };
    // Neighbouring rows mark the borders of the rule. `Some(x)` stays simple but `Some(_)` is
    // lowered, whereas a variant keeps `_` as a plain binding, so `Shape::Circle(_)` stays simple.
    // A literal or a nested pattern inside the parentheses or braces forces lowering, and so does
    // `..`. Tuples and `Point { x, y }` are lowered even when they hold nothing but names.
    const Decision decisions[] = {
        {"(a, b)", true},
        {"Some(x)", false},
        {"Some(_)", true},
        {"Some(1)", true},
        {"Some((a, b))", true},
        {"Ok(v)", false},
        {"Err(Some(e))", true},
        {"some(x)", false},
        {"Shape::Circle(r)", false},
        {"Shape::Circle(_)", false},
        {"Shape::Circle(1)", true},
        {"Shape::Rect { w, h: height }", false},
        {"Shape::Rect { w: 0 }", true},
        {"Shape::Rect { w, .. }", true},
        {"Point { x, y }", true},
        {"point", false},
        {"Shape::Empty", false},
        // Among alternatives, `Some(_)` stays one pattern node of the arm.
        {"Some(_) | None", false},
        {"Some(0) | None", true},
    };
    // Every row is checked for both marks and for silence, so a pattern that is rejected cannot
    // pass as one that merely does not destructure.
    for (const Decision& d : decisions) {
        // The first piece must be a std::string, because two character pointers cannot be added.
        // The row `(a, b)` becomes `match p { (a, b) => 1 }`.
        auto parsed = parse_source(std::string("match p { ") + d.arm + " => 1 }");
        const std::string tree = print_statements(*parsed->module);
        // The search is for the generated name and not just for `subject=`, because the row
        // `point` prints subject=point without being destructured.
        EXPECT_EQ(tree.find("subject=__pat_0") != std::string::npos, d.destructures) << d.arm << "\n" << tree;
        // The lower-case `shape=` cannot be confused with the enum name `Shape` that several rows
        // use.
        EXPECT_EQ(tree.find("shape=") != std::string::npos, d.destructures) << d.arm << "\n" << tree;
        // Asks for no diagnostics, whichever way the arm is stored.
        EXPECT_EQ(parsed->diagnostics(), "") << d.arm;
    }
}

TEST(ParserMatch, CatchAll) {
    // Pairs the arm text with the flag expected on the whole match, since catch_all is printed on
    // the MatchExpr and not on the arm.
    struct CatchAll {
        // Complete arm text, including `=>` and the value, so that a guard can be part of it; the
        // `Decision` table above leaves that part to its loop.
        const char* arms;
        bool catch_all;
    };
    // An arm counts when its pattern tests nothing and it has no guard. The tuple rows show this
    // for lowered patterns: `(a, b)` only binds and sets the flag, while `(a, 0)` compares its
    // second element and does not. `Some(x)` binds a name too, but it still depends on which
    // option the value is.
    const CatchAll cases[] = {
        {"_ => 1", true},          {"x => 1", true},         {"x if x > 3 => 1", false},
        {"_ if ready => 1", false}, {"(a, b) => 1", true},   {"(a, 0) => 1", false},
        {"1 => 1", false},          {"Some(x) => 1", false},
    };
    // Each row holds a single arm, so the flag found in the tree can only come from that arm.
    for (const CatchAll& c : cases) {
        auto parsed = parse_source(std::string("match p { ") + c.arms + " }");
        const std::string tree = print_statements(*parsed->module);
        // Both directions are compared: a missing flag fails the rows marked true, and a stray one
        // fails the rows marked false.
        EXPECT_EQ(tree.find(" catch_all") != std::string::npos, c.catch_all) << c.arms << "\n" << tree;
        EXPECT_EQ(parsed->diagnostics(), "") << c.arms;
    }
}

// Each error at its position. Where the arm or the match is given up, what
// follows is left to the enclosing statement's recovery, so only the first
// error is this table's business; `alone` marks inputs that report nothing else.
TEST(ParserMatch, Errors) {
    // Describes one malformed source, the first line of its diagnostics and whether that line is
    // the only one.
    struct Error {
        const char* source;
        // Position and message together, in the form the diagnostics text uses, so a right message
        // at a wrong column also fails.
        const char* first_error;
        // True in each row of the present table, which means that a second, follow-up error from
        // any of these inputs fails the test.
        bool alone;
    };
    // The position is that of the token found where another was expected: in `match (a, b { _ => 0
    // }` the `{` at column 13 stands where `)` should be. For input that simply ends, it is one
    // past the last character, so `match x { 1 => a` reports 1:17. The last two rows differ in
    // what is missing there: a value arm still wants its comma, while after a braced arm the
    // closing brace is asked for.
    const Error cases[] = {
        {"match (a, b { _ => 0 }", "1:13 expected ')' after tuple elements", true},
        {"match x 1 => 2 }", "1:9 expected '{' after match value", true},
        {"match x { some(1) => 2 }", "1:16 expected binding variable name in pattern", true},
        {"match x { Some(a b) => 2 }", "1:18 expected ')' after pattern", true},
        {"match x { some(x y) => 2 }", "1:18 expected ')' after binding variable", true},
        {"match x { E::(a) => 2 }", "1:14 expected variant name after '::'", true},
        {"match x { E::V { 1 } => 2 }", "1:18 expected a field name in variant pattern", true},
        {"match x { E::V { f g } => 2 }", "1:20 expected ',' between field bindings", true},
        {"match x { E::V { , } => 2 }", "1:18 expected field name in pattern", true},
        {"match x { E::V { f: } => 2 }", "1:21 expected binding name after ':'", true},
        {"match x { E::V { f, ", "1:21 expected '}' after field bindings", true},
        {"match x { E::V(a, , b) => 2 }", "1:19 expected binding name in pattern", true},
        {"match x { E::V(a,", "1:18 expected ')' after pattern bindings", true},
        {"match x { E::V(a b) => 2 }", "1:18 expected ',' between pattern bindings", true},
        {"match x { E::V(a => 2 }", "1:18 expected ',' or ')' in variant pattern", true},
        {"match x { None | Some(0) => 1 }", "1:18 a destructuring pattern cannot follow '|'", true},
        {"match x { 1 | (a, b) | 2 => a }", "1:15 a destructuring pattern cannot follow '|'", true},
        {"match x { 1 | Point { x } => 1 }", "1:15 a destructuring pattern cannot follow '|'", true},
        {"match x { 1 | - => 1 }", "1:15 expected pattern after '|'", true},
        {"match x { 1 | 2.. => 1 }", "1:19 expected number after range operator", true},
        {"match x { 1.. => 1 }", "1:15 expected number after range operator", true},
        {"match x { -1 => 1 }", "1:11 expected pattern in match arm", true},
        {"match x { 'a' => 1 }", "1:11 expected pattern in match arm", true},
        {"match x { 1 | => 1 }", "1:15 expected pattern after '|'", true},
        {"match x { 1 -> 1 }", "1:13 expected '=>' after pattern", true},
        {"when x { 1 => 1 }", "1:12 expected '->' after pattern", true},
        {"when { x > 0 => 1 }", "1:14 expected '->' after condition", true},
        {"when { x > 0 -> 1", "1:18 expected '}' after when arms", true},
        {"match x { 1 => a 2 => b }", "1:18 expected ',' after match arm", true},
        {"match x { 1 => a", "1:17 expected ',' after match arm", true},
        {"match x { 1 => { a }", "1:21 expected '}' after match arms", true},
    };
    for (const Error& c : cases) {
        auto parsed = parse_source(c.source);
        // Kept as one string with a line per diagnostic; the two checks below split it at the
        // first line break.
        const std::string diagnostics = parsed->diagnostics();
        // When there is no line break, find returns npos and substr takes the whole text, so a
        // single diagnostic needs no special case. If nothing was reported, the empty string fails
        // the comparison.
        EXPECT_EQ(diagnostics.substr(0, diagnostics.find('\n')), c.first_error) << c.source;
        // The full diagnostics are printed on failure, because the useful part is then the extra
        // lines that the first comparison cuts off.
        EXPECT_EQ(diagnostics.find('\n') == std::string::npos, c.alone) << c.source << "\n" << diagnostics;
    }
}

}  // namespace
