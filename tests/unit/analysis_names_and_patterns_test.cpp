// Everyday programs around names and patterns: what is declared where (globals,
// owner-typed functions, `scope` names, functions named like builtins), which
// faults of a match pattern are reported and how often, and what a
// did-you-mean may name. Each row is a whole program and exactly what it
// publishes.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

TEST(AnalysisNamesAndPatterns, GlobalsAndConstantsAreKnownInBodiesAboveThem) {
    const PublishedCase rows[] = {
        {"fn main() {\n    println(LIMIT)\n    COUNT = COUNT + 1\n}\nconst LIMIT: i32 = 10\nCOUNT: i32 = 0\n", {}},
        // The thread rules see a mutable global declared below its use too.
        {"async fn bump() {\n    COUNT = COUNT + 1\n}\nfn main() {\n}\nCOUNT: i32 = 0\n",
         {"error 1:10 async fn 'bump' cannot use the mutable global 'COUNT': it runs on another thread, and other "
          "threads could change it at the same time"}},
        // Methods and trait defaults see them as well.
        {"struct Box2 { w: i32 }\nimpl Box2 {\n    fn wide(self) -> bool { self.w > MAX_W }\n}\n"
         "fn main() {\n    let b = Box2 { w: 3 }\n    println(b.wide())\n}\nconst MAX_W: i32 = 5\n",
         {}},
        // The global keeps its declared type in the body above it.
        {"fn main() {\n    let s: string = LIMIT\n    println(s)\n}\nconst LIMIT: i32 = 10\n",
         {"error 2:9 type mismatch in variable initialization: expected string, got i32"}},
        // Among globals the order still holds, so no cycle can pass.
        {"const A: i32 = B + 1\nconst B: i32 = A + 1\nfn main() {\n    println(A + B)\n}\n",
         {"error 1:16 use of undeclared identifier 'B'; did you mean 'A'?"}},
        {"const A: i32 = 1\nconst B: i32 = A + 1\nfn main() {\n    println(B)\n}\n", {}},
        // A name no one declares is still undeclared.
        {"fn main() {\n    println(LIMT)\n}\nconst LIMIT: i32 = 10\n",
         {"error 2:13 use of undeclared identifier 'LIMT'; did you mean 'LIMIT'?"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, OwnerTypedFunctionIsCalledThroughItsType) {
    const PublishedCase rows[] = {
        {"struct Point { x: i32, y: i32 }\nfn Point.origin() -> Point {\n    Point { x: 0, y: 0 }\n}\n"
         "fn main() {\n    let p = Point::origin()\n    println(p.x + p.y)\n}\n",
         {}},
        // The result type comes with it.
        {"struct Point { x: i32, y: i32 }\nfn Point.at(x: i32) -> Point {\n    Point { x: x, y: 0 }\n}\n"
         "fn main() {\n    let n: string = Point::at(1)\n    println(n)\n}\n",
         {"error 6:9 type mismatch in variable initialization: expected string, got Point"}},
        {"struct Point { x: i32 }\nfn Point.origin() -> Point {\n    Point { x: 0 }\n}\n"
         "fn main() {\n    let p = Point::orign()\n    println(p.x)\n}\n",
         {"error 6:13 call to undeclared function 'Point::orign'; did you mean 'Point::origin'?"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, UserFunctionNamedLikeABuiltinIsTheOneCalled) {
    const PublishedCase rows[] = {
        // `log` is a math builtin giving f32; the user's gives bool.
        {"fn log(msg: string) -> bool {\n    println(msg)\n    true\n}\n"
         "fn main() {\n    if log(\"start\") {\n        println(\"ok\")\n    }\n}\n",
         {}},
        {"fn sqrt(x: i32) -> i32 {\n    x / 2\n}\nfn main() {\n    let r: i32 = sqrt(16)\n    println(r)\n}\n", {}},
        // Its own parameters are checked, not the builtin's.
        {"fn max(a: string, b: string) -> string {\n    a\n}\nfn main() {\n    println(max(\"a\", 2))\n}\n",
         {"error 5:13 argument 2 ('b') of 'max' expects 'string' but got 'i32'"}},
        // A user's `line` is no drawing call, nor is a local closure of that name.
        {"fn line(width: i32) -> string {\n    \"-\"\n}\nfn main() {\n    println(line(3))\n}\n", {}},
        {"fn main() {\n    let circle = |r: i32| r * 2\n    println(circle(3))\n}\n", {}},
        // The builtin still draws.
        {"fn main() {\n    line(0, 0, 10, 10)\n}\n", {"warning 2:5 drawing call outside play frame lifecycle"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, ScopeStatementDeclaresItsName) {
    const PublishedCase rows[] = {
        {"fn open_db(name: string) -> string {\n    name\n}\n"
         "fn main() {\n    scope db = open_db(\"main\")\n    println(db)\n}\n",
         {}},
        // Held for its lifetime: never read is not unused.
        {"fn open_db(name: string) -> string {\n    name\n}\nfn main() {\n    scope db = open_db(\"main\")\n}\n", {}},
        // Its value is checked, and the name has the value's type.
        {"fn main() {\n    scope db = nosuch()\n}\n", {"error 2:16 call to undeclared function 'nosuch'"}},
        {"fn open_db(name: string) -> string {\n    name\n}\n"
         "fn main() {\n    scope db = open_db(\"main\")\n    let n: i32 = db\n    println(n)\n}\n",
         {"error 6:9 type mismatch in variable initialization: expected i32, got string"}},
        // The name lives to the end of its block.
        {"fn main() {\n    {\n        scope connection = 1\n    }\n    println(connection)\n}\n",
         {"error 5:13 use of undeclared identifier 'connection'"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, SuggestionIsWhatTheUserWouldWriteAndNeverTheNameItself) {
    const PublishedCase rows[] = {
        // An associated function is suggested as its path, not its table key.
        {"struct T { x: i32 }\nimpl T {\n    fn from_c(c: i32) -> T {\n        T { x: c }\n    }\n}\n"
         "fn main() {\n    let t = T::from_cc(3)\n    println(t.x)\n}\n",
         {"error 8:13 call to undeclared function 'T::from_cc'; did you mean 'T::from_c'?"}},
        {"fn main() {\n    let v = Vec::neww()\n    println(v)\n}\n",
         {"error 2:13 call to undeclared function 'Vec::neww'; did you mean 'Vec::new'?"}},
        // A name that is known but not a struct is not suggested for itself;
        // the next closest is.
        {"enum Circle {\n    Big\n}\nfn main() {\n    let c = Circle { r: 1 }\n    println(c)\n}\n",
         {"error 5:13 unknown struct type 'Circle'; did you mean 'circle'?"}},
        {"enum Quadrilateral {\n    Big\n}\nfn main() {\n    let c = Quadrilateral { r: 1 }\n    println(c)\n}\n",
         {"error 5:13 unknown struct type 'Quadrilateral'"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, PatternOfAnotherTypeIsReportedAndCountsForNothing) {
    const PublishedCase rows[] = {
        // The one arm that matches is not called unreachable.
        {"enum Color {\n    Red,\n    Green\n}\nenum Shape {\n    Circle(f64)\n}\n"
         "fn pick(c: Color) -> i32 {\n    match c {\n        Shape::Circle(r) => 1,\n        _ => 2,\n    }\n}\n"
         "fn main() {\n    println(pick(Color::Red))\n}\n",
         {"error 10:9 pattern Shape::Circle cannot match a value of type Color"}},
        // With a payload test the arm is reported once too, and the arms that
        // can match are judged among themselves.
        {"enum Color {\n    Red,\n    Green\n}\nenum Shape {\n    Circle(f64),\n    Square(f64)\n}\n"
         "fn pick(c: &Color) -> i32 {\n    match c {\n        Shape::Circle(2.0) => 1,\n        Color::Red => 2,\n"
         "        Color::Red => 3,\n        _ => 4,\n    }\n}\nfn main() {\n    println(pick(&Color::Red))\n}\n",
         {"error 11:9 pattern Shape::Circle cannot match a value of type Color",
          "warning 13:9 unreachable pattern: the arms above already match every value it matches"}},
        // Nor is a match with such an arm said to miss a value.
        {"enum Color {\n    Red,\n    Green\n}\nenum Shape {\n    Circle(f64)\n}\n"
         "fn pick(c: Color) -> i32 {\n    match c {\n        Color::Red => 1,\n        Shape::Circle(r) => 2,\n"
         "    }\n}\nfn main() {\n    println(pick(Color::Red))\n}\n",
         {"error 11:9 pattern Shape::Circle cannot match a value of type Color"}},
        {"enum Shape {\n    Circle(f64)\n}\nfn main() {\n    let n = 3\n    if let Shape::Circle(r) = n {\n"
         "        println(r)\n    }\n}\n",
         {"error 6:12 pattern Shape::Circle cannot match a value of type i32"}},
        // A pattern of the subject's own enum is fine, through a reference too.
        {"enum Shape {\n    Circle(f64),\n    Dot\n}\nfn area(s: &Shape) -> f64 {\n    match s {\n"
         "        Shape::Circle(r) => r * r,\n        Shape::Dot => 0.0,\n    }\n}\n"
         "fn main() {\n    println(area(&Shape::Dot))\n}\n",
         {}},
        // A wrong count of values: one error, and `_` still reachable.
        {"enum E {\n    A(i32)\n}\nfn pick(e: E) -> i32 {\n    match e {\n        E::A(x, 0) => x,\n        _ => 2,\n"
         "    }\n}\nfn main() {\n    println(pick(E::A(1)))\n}\n",
         {"error 6:9 E::A has 1 value(s); this pattern has 2"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

// An if-let binding has its payload's type whatever the subject is: a call's
// Option, or a reference to one (the binding then refers into it).
TEST(AnalysisNamesAndPatterns, IfLetBindingHasThePayloadsType) {
    const std::string head =
        "struct Person {\n    name: string,\n}\nfn find(people: &Vec<Person>) -> Option<Person> {\n    return None\n}\n"
        "fn main() {\n    let people = vec![Person { name: \"Ana\" }]\n    let maybe = find(&people)\n";
    const PublishedCase rows[] = {
        {head + "    if let Some(p) = find(&people) {\n        println(p.nam)\n    }\n    println(maybe)\n}\n",
         {"error 11:18 unknown struct member 'nam' on type Person"}},
        {head + "    if let Some(r) = &maybe {\n        println(r.nam)\n    }\n}\n",
         {"error 11:18 unknown struct member 'nam' on type Person"}},
        {head + "    if let Some(r) = &maybe {\n        let n: string = r.name\n        println(n)\n    }\n}\n", {}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

TEST(AnalysisNamesAndPatterns, EachFaultOnceAndNamedAsWritten) {
    const PublishedCase rows[] = {
        // The guard and the body both read the field; the fault is one.
        {"struct P {\n    x: i32,\n    y: i32\n}\nfn pick(p: P) -> i32 {\n    match p {\n"
         "        P { x: 0, zz } if zz > 1 => 1,\n        _ => 2,\n    }\n}\n"
         "fn main() {\n    println(pick(P { x: 0, y: 1 }))\n}\n",
         {"error 7:19 unknown struct member 'zz' on type P"}},
        // A local of a macro body is named as the macro wrote it; a user's own
        // name that merely looks generated stays as written.
        {"macro twice($x: expr) => {\n    let before = $x\n    $x + $x\n}\nfn main() {\n    let a__m2 = 1\n"
         "    println(twice!(3))\n}\n",
         {"warning 6:9 unused variable 'a__m2' (prefix with '_' to silence)",
          "warning 7:13 unused variable 'before' (prefix with '_' to silence)"}},
        {"macro keep($x: expr) => {\n    let kept = $x\n    let again = kept\n    println(kept)\n}\n"
         "fn main() {\n    keep!(vec![1, 2])\n}\n",
         {"error 7:5 use of moved value: 'kept'",
          "warning 7:5 unused variable 'again' (prefix with '_' to silence)"}},
    };
    for (const PublishedCase& row : rows) expect_published(row);
}

// The method did-you-mean searches only names of nearby lengths and passes
// over names too different to be close; the answer is still the first
// declared of the closest methods within two edits, never the name itself.
// Names from a small alphabet make many ties and near misses.
TEST(AnalysisNamesAndPatterns, MethodSuggestionIsTheFirstDeclaredOfTheClosest) {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % bound;
    };
    auto random_name = [&](std::size_t length) {
        std::string name(1, "abc"[next(3)]);
        while (name.size() < length) name += "abc_"[next(4)];
        return name;
    };
    std::vector<std::string> methods;
    std::set<std::string> seen;
    while (methods.size() < 300) {
        std::string name = random_name(3 + next(8));
        if (seen.insert(name).second) methods.push_back(name);
    }
    std::vector<std::string> typos;
    for (int i = 0; i < 200; ++i) {
        std::string typo = methods[next(static_cast<std::uint32_t>(methods.size()))];
        const int edits = static_cast<int>(next(4));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = next(static_cast<std::uint32_t>(typo.size()));
            if (next(2) == 0 && typo.size() > 1)
                typo.erase(at, 1);
            else
                typo.insert(at, 1, "abc"[next(3)]);
        }
        if (seen.count(typo) == 0) typos.push_back(typo);
    }
    std::string source = "struct W {\n    n: i32\n}\nimpl W {\n";
    for (const std::string& m : methods) source += "    fn " + m + "(&self) -> i32 {\n        1\n    }\n";
    source += "}\nfn main() {\n    let w = W { n: 1 }\n";
    std::vector<std::string> expected;
    const int first_line = 4 + 3 * static_cast<int>(methods.size()) + 4;
    for (std::size_t i = 0; i < typos.size(); ++i) {
        source += "    println(w." + typos[i] + "())\n";
        std::string answer;
        int best = 3;
        for (const std::string& m : methods) {
            if (m == typos[i]) continue;
            const int d = frontend::edit_distance(typos[i], m);
            if (d < best) {
                best = d;
                answer = m;
            }
        }
        std::string message = "error " + std::to_string(first_line + static_cast<int>(i)) + ":14 no method named '" +
                              typos[i] + "' for type 'W'";
        if (!answer.empty()) message += "; did you mean '" + answer + "'?";
        expected.push_back(message);
    }
    source += "}\n";
    const auto run = analyze_source(source);
    EXPECT_EQ(run->published(), expected);
}

}  // namespace
}  // namespace kest::testing
