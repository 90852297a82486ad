// Names of other files: what `use` and `import` bring in is accepted as
// written, through the server, and what is checkable in this file still is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

using testing::published_diagnostics;
using Lines = std::vector<std::string>;

// One source text and the diagnostics the server should publish for it. The text is a complete
// file, so the positions in `expected` count from its first line.
struct Row {
    // Printed with the source when the row fails; it plays no part in the comparison.
    const char* what;
    std::string source;
    // The full list in published order, each entry as severity, line:column and message. An empty
    // list demands that nothing is published, warnings included.
    Lines expected;
};

void expect_rows(const std::vector<Row>& rows) {
    // Whole lists are compared, so an extra warning, a missing error or a changed order fails the
    // row. EXPECT_EQ lets the remaining rows run after a failure.
    for (const Row& r : rows) EXPECT_EQ(published_diagnostics(r.source), r.expected) << r.what << "\n" << r.source;
}

// Every variable below is used only inside a call, a struct literal or a path
// of an imported name, so a construct that is not typed shows up as a warning.
TEST(ImportedNames, EachFormIsClean) {
    // The rows also fix which prefixes a header makes valid. `import "lib/shapes.kest"` allows
    // `shapes::`, the file name without folder and extension. `import std::io` allows both
    // `io::read_line` and the full `std::io::read_all`. `use geo::shapes::Circle` allows `geo::`
    // and `shapes::` as well as the bare `Circle`. Under the glob, names the file spells out
    // nowhere else, such as `PI` and `area`, have to be accepted.
    expect_rows({
        {"use of one name",
         "use shapes::Circle\n"
         "fn main() {\n"
         "    let r = 2.0\n"
         "    let c = Circle { radius: r }\n"
         "    let unit = Circle::new(1.0)\n"
         "    println(c)\n"
         "    println(unit)\n"
         "}\n",
         {}},
        {"use with an alias",
         "use shapes::Circle as Round\n"
         "fn main() {\n"
         "    let r = 2.0\n"
         "    let c = Round { radius: r }\n"
         "    println(Round::new(r * 2.0))\n"
         "    println(c)\n"
         "}\n",
         {}},
        {"use of names in braces, with an enum and a function",
         "use shapes::{Circle, Shape, area}\n"
         "fn size(s: Shape) -> f64 {\n"
         "    return match s {\n"
         "        Shape::Round(c) => area(c),\n"
         "        Shape::Boxed { width, height } => width * height,\n"
         "        _ => 0.0,\n"
         "    }\n"
         "}\n"
         "fn inner(o: Option<Shape>) -> f64 {\n"
         "    return match o {\n"
         "        Some(Shape::Round(c)) => area(c),\n"
         "        _ => 0.0,\n"
         "    }\n"
         "}\n"
         "fn main() {\n"
         "    let r = 1.5\n"
         "    let s = Shape::Round(Circle { radius: r })\n"
         "    if let Shape::Round(c) = s {\n"
         "        println(area(c))\n"
         "    }\n"
         "    println(size(s))\n"
         "    println(size(Shape::Empty))\n"
         "    println(inner(None))\n"
         "}\n",
         {}},
        {"import of a module, with paths of every kind",
         "import geometry\n"
         "fn length(a: geometry::Point, b: geometry::Point) -> f64 {\n"
         "    return geometry::distance(a, b)\n"
         "}\n"
         "fn main() {\n"
         "    let x = 3.0\n"
         "    let p = geometry::Point { x: x, y: 4.0 }\n"
         "    let o = geometry::ORIGIN\n"
         "    let k = geometry::Kind::Flat\n"
         "    println(length(p, o))\n"
         "    println(k)\n"
         "}\n",
         {}},
        {"import of a file and of a nested module",
         "import \"lib/shapes.kest\"\n"
         "import std::io\n"
         "fn main() {\n"
         "    let r = 1.0\n"
         "    let c = shapes::Circle { radius: r }\n"
         "    let line = io::read_line()\n"
         "    let raw = std::io::read_all()\n"
         "    println(shapes::area(c))\n"
         "    println(line)\n"
         "    println(raw)\n"
         "}\n",
         {}},
        {"a module named in a use is a path too",
         "use geo::shapes::Circle\n"
         "fn main() {\n"
         "    let r = 1.0\n"
         "    println(geo::Point { x: r, y: r })\n"
         "    println(shapes::area(Circle::new(r)))\n"
         "}\n",
         {}},
        {"a task running another file's function",
         "import jobs\n"
         "use jobs::{worker}\n"
         "fn main() {\n"
         "    let a = spawn(worker)\n"
         "    let b = spawn(jobs::cleaner)\n"
         "    println(a)\n"
         "    println(b)\n"
         "}\n",
         {}},
        {"loose statements beside a use",
         "use shapes::{Circle, area}\n"
         "let r = 2.0\n"
         "let c = Circle { radius: r }\n"
         "say area(c)\n",
         {}},
        {"glob",
         "use shapes::*\n"
         "fn main() {\n"
         "    let r = 2.0\n"
         "    let c = Circle { radius: r }\n"
         "    let s = Shape::Round(Circle::new(r))\n"
         "    println(area(c) * PI)\n"
         "    println(s)\n"
         "    println(Shape::Empty)\n"
         "}\n",
         {}},
    });
}

// The counterpart of the clean rows: accepting unknown names must not switch off the checks around
// them. Each row places an error this file alone can prove next to an imported name and expects
// exactly that error.
TEST(ImportedNames, WhatThisFileSaysIsStillChecked) {
    expect_rows({
        {"a type error inside an imported call's argument",
         "use shapes::{area}\n"
         "fn main() {\n"
         "    let label = \"r\"\n"
         "    println(area(label + 1))\n"
         "}\n",
         {"error 4:24 invalid binary operator operands: cannot apply '+' to string and i32"}},
        {"errors inside the field values and arguments of paths",
         "import shapes\n"
         "use shapes::Circle\n"
         "fn main() {\n"
         "    let a = Circle { radius: nothing_named_so }\n"
         "    let b = shapes::Circle::new(true - 1)\n"
         "    println(a)\n"
         "    println(b)\n"
         "}\n",
         {"error 4:30 use of undeclared identifier 'nothing_named_so'",
          "error 5:38 invalid binary operator operands: cannot apply '-' to bool and i32"}},
        {"a module the file neither imports nor names in a use",
         "import geometry\n"
         "fn main() {\n"
         "    let a = other::distance(1, 2)\n"
         "    let b = other::Point { x: 1 }\n"
         "    let c = other::ORIGIN\n"
         "    println(a)\n"
         "    println(b)\n"
         "    println(c)\n"
         "}\n",
         {"error 3:13 call to undeclared function 'other::distance'", "error 4:13 unknown struct type 'other::Point'",
          "error 5:13 unknown scope"}},
        {"a name no use brings in, without a glob",
         "use shapes::{Circle}\n"
         "fn main() {\n"
         "    let c = Circle { radius: 1.0 }\n"
         "    let q = Quadrilateral { side: 1.0 }\n"
         "    println(c)\n"
         "    println(q)\n"
         "}\n",
         {"error 4:13 unknown struct type 'Quadrilateral'"}},
        {"the file's own function wins over a use of its name",
         "use shapes::{area}\n"
         "fn area(r: f64) -> f64 {\n"
         "    return r * r\n"
         "}\n"
         "fn main() {\n"
         "    println(area(\"wide\"))\n"
         "}\n",
         {"error 6:13 argument 1 ('r') of 'area' expects 'f64' but got 'string'"}},
        {"a glob does not hide what the language declares, nor a name used before its let",
         "use shapes::*\n"
         "fn main() {\n"
         "    let e = i32::EPSILON\n"
         "    println(total)\n"
         "    let total = e\n"
         "    println(total)\n"
         "}\n",
         {"error 3:13 unknown scope", "error 4:13 use of identifier 'total' before its definition"}},
    });
}

// A local struct that implements a trait another file declares, brought in
// each way a file can name it.
TEST(ImportedTraits, EachWayOfNamingTheTraitIsClean) {
    // One way of bringing the trait in. The program built from it further down is otherwise the
    // same for each form, so a failing row points at the way of naming and not at the code using
    // the trait.
    struct Form {
        const char* what;
        const char* header;  // the lines that bring the trait in
        const char* trait;   // the trait as the impl names it
    };
    // The trait text has to match what its header makes available. The alias row uses only
    // `HasArea`, and the path rows write the whole path because their header is an `import` that
    // does not name the trait. Steps are counted with the trait's own name included: studio, geo,
    // shapes, Area makes four.
    const Form forms[] = {
        {"braces", "use shapes::{Area}\n", "Area"},
        {"one name", "use shapes::Area\n", "Area"},
        {"glob", "use shapes::*\n", "Area"},
        {"alias", "use shapes::Area as HasArea\n", "HasArea"},
        {"module path", "import shapes\n", "shapes::Area"},
        {"four steps", "import studio::geo::shapes\n", "studio::geo::shapes::Area"},
        {"five steps", "import studio::geo::flat::shapes\n", "studio::geo::flat::shapes::Area"},
    };
    std::vector<Row> rows;
    for (const Form& f : forms) {
        // The same spelling goes into five places: the impl, an inline bound, a where clause,
        // `&dyn` and `Box<dyn>` inside a Vec. A form accepted in one place but not in another
        // therefore still fails its row.
        const std::string trait = f.trait;
        // `perimeter` is called but defined nowhere in this program, neither in the impl nor in a
        // local trait. It has to be accepted, both on a Circle and through the bound on T, because
        // the trait's declaration is in another file. The order in main matters too: `d` is
        // borrowed by `biggest` before it goes into the Box, and `c` goes into the last `vec!`
        // only after its borrows. Keep it so when adding lines, as a use after a move would be
        // reported and fail the empty expectation.
        rows.push_back({f.what,
                        std::string(f.header) +
                            "struct Circle {\n"
                            "    r: f32\n"
                            "}\n"
                            "impl " + trait + " for Circle {\n"
                            "    fn area(&self) -> f32 {\n"
                            "        return self.r * self.r * 3.14\n"
                            "    }\n"
                            "}\n"
                            "fn biggest<T: " + trait + ">(a: &T, b: &T) -> f32 {\n"
                            "    return max(a.area(), b.area())\n"
                            "}\n"
                            "fn first<T>(xs: &Vec<T>) -> f32 where T: " + trait + " {\n"
                            "    return xs[0].area() + xs[0].perimeter()\n"
                            "}\n"
                            "fn show(x: &dyn " + trait + ") {\n"
                            "    println(x.area())\n"
                            "}\n"
                            "fn main() {\n"
                            "    let c = Circle { r: 1.0 }\n"
                            "    let d = Circle { r: 2.0 }\n"
                            "    println(biggest(&c, &d))\n"
                            "    println(c.perimeter())\n"
                            "    show(&c)\n"
                            "    let all: Vec<Box<dyn " + trait + ">> = vec![Box::new(d)]\n"
                            "    for s in all {\n"
                            "        println(s.area())\n"
                            "    }\n"
                            "    println(first(&vec![c]))\n"
                            "}\n",
                        {}});
    }
    // Run once after the loop, with `what` naming the form that failed.
    expect_rows(rows);
}

// Here the type or the value comes from elsewhere, not just the trait. Field reads such as
// `self.side` and method calls on an imported type cannot be checked against a declaration in this
// file, so they have to pass without a diagnostic.
TEST(ImportedTraits, ImportedTypesAndValuesAreClean) {
    // `s.loud()` reaches a default method of the local trait through an imported type. In the
    // third row the impl says `shapes::Area` and the function says `dyn Area`; both spellings must
    // count as one trait for `show(&c)` to be accepted. In the last row `max(area_of(m), wide)`
    // has one argument of unknown type and one i64, and its result must fit an i64 variable. With
    // both arguments unknown, as in `larger`, the result must pass as the declared f32.
    expect_rows({
        {"a local trait implemented for an imported type",
         "use shapes::Square\n"
         "import shapes\n"
         "trait Describe {\n"
         "    fn describe(&self) -> string\n"
         "    fn loud(&self) -> string {\n"
         "        return self.describe() + \"!\"\n"
         "    }\n"
         "}\n"
         "impl Describe for Square {\n"
         "    fn describe(&self) -> string {\n"
         "        return \"a square of side {self.side}\"\n"
         "    }\n"
         "}\n"
         "impl Describe for shapes::Circle {\n"
         "    fn describe(&self) -> string {\n"
         "        return \"a circle\"\n"
         "    }\n"
         "}\n"
         "fn main() {\n"
         "    let s = Square::new(2.0)\n"
         "    println(s.describe())\n"
         "    println(s.loud())\n"
         "}\n",
         {}},
        {"an imported trait implemented for an imported type",
         "use shapes::{Area, Square}\n"
         "impl Area for Square {\n"
         "    fn area(&self) -> f32 {\n"
         "        return self.side * self.side\n"
         "    }\n"
         "}\n",
         {}},
        {"the trait named by its path in the impl and through a use elsewhere",
         "import shapes\n"
         "use shapes::Area\n"
         "struct Circle {\n"
         "    r: f32\n"
         "}\n"
         "impl shapes::Area for Circle {\n"
         "    fn area(&self) -> f32 {\n"
         "        return self.r\n"
         "    }\n"
         "}\n"
         "fn show(x: &dyn Area) {\n"
         "    println(x.area())\n"
         "}\n"
         "fn main() {\n"
         "    let c = Circle { r: 1.0 }\n"
         "    show(&c)\n"
         "    let all: Vec<Box<dyn Area>> = vec![Box::new(c)]\n"
         "    println(all.len())\n"
         "}\n",
         {}},
        {"math builtins over imported values follow the known argument",
         "use geo::area_of\n"
         "fn larger(a: f32, b: f32) -> f32 {\n"
         "    return max(area_of(a), area_of(b))\n"
         "}\n"
         "fn main() {\n"
         "    let m: f32 = min(area_of(1.0), 2.0)\n"
         "    let c: f64 = clamp(area_of(m), 0.0, 1.0)\n"
         "    let wide: i64 = 3\n"
         "    let w: i64 = max(area_of(m), wide)\n"
         "    let r: f64 = sqrt(abs(area_of(c)))\n"
         "    println(larger(m, 1.0))\n"
         "    println(w + 1)\n"
         "    println(r)\n"
         "}\n",
         {}},
    });
}

// Paths of four and five steps in every place a path may stand.
TEST(ImportedNames, LongPathsAreClean) {
    // The module part has two or three steps, and a variant path adds two more:
    // `game::config::Level::Easy` has four, and the `studio` form has five.
    const char* modules[] = {"game::config", "studio::game::config"};
    std::vector<Row> rows;
    for (const char* module : modules) {
        // A std::string is needed here because the text below starts with a literal joined to it
        // by `+`, and two C strings cannot be added.
        const std::string m = module;
        // The module is put before a trait and a type in impl headers, before types in a signature
        // and inside Vec and Option, before unit, tuple and struct variants as patterns and as
        // values, and before a struct literal, an associated function, a free function and a
        // constant. One pattern sits inside `Some(...)`, so nested patterns are covered too.
        // Bindings such as `n` and `speed` get their types from the other file, yet are returned
        // or printed here without a complaint.
        rows.push_back({module,
                        "import " + m + "\n"
                        "struct Spot {\n"
                        "    x: i32\n"
                        "}\n"
                        "impl " + m + "::Describe for Spot {\n"
                        "    fn describe(&self) -> string {\n"
                        "        return \"spot {self.x}\"\n"
                        "    }\n"
                        "}\n"
                        "trait Named {\n"
                        "    fn name(&self) -> string\n"
                        "}\n"
                        "impl Named for " + m + "::Player {\n"
                        "    fn name(&self) -> string {\n"
                        "        return \"player\"\n"
                        "    }\n"
                        "}\n"
                        "fn label(l: " + m + "::Level, all: Vec<" + m + "::Level>) -> string {\n"
                        "    println(all.len())\n"
                        "    return match l {\n"
                        "        " + m + "::Level::Easy => \"easy\",\n"
                        "        " + m + "::Level::Hard(n) => \"hard {n}\",\n"
                        "        " + m + "::Level::Custom { speed } => \"custom {speed}\",\n"
                        "        _ => \"other\",\n"
                        "    }\n"
                        "}\n"
                        "fn nested(o: Option<" + m + "::Level>) -> i32 {\n"
                        "    return match o {\n"
                        "        Some(" + m + "::Level::Hard(n)) => n,\n"
                        "        _ => 0,\n"
                        "    }\n"
                        "}\n"
                        "fn main() {\n"
                        "    let speed = 2\n"
                        "    let easy = " + m + "::Level::Easy\n"
                        "    let hard = " + m + "::Level::Hard(speed)\n"
                        "    let custom = " + m + "::Level::Custom { speed: speed }\n"
                        "    let s = " + m + "::Settings { volume: speed }\n"
                        "    let t = " + m + "::Settings::new(speed)\n"
                        "    let d = " + m + "::defaults(speed)\n"
                        "    let top = " + m + "::MAX_LEVEL\n"
                        "    if let " + m + "::Level::Hard(n) = hard {\n"
                        "        println(n)\n"
                        "    }\n"
                        "    println(label(easy, vec![custom]))\n"
                        "    println(nested(Some(hard)))\n"
                        "    println(s)\n"
                        "    println(t)\n"
                        "    println(d)\n"
                        "    println(top)\n"
                        "    println(Spot { x: 1 }.describe())\n"
                        "}\n",
                        {}});
    }
    expect_rows(rows);
}

// An impl of an imported trait is still an ordinary body: moves, return types and names in it and
// around it are checked as usual. Only what depends on the other file's declarations is let
// through.
TEST(ImportedTraits, WhatThisFileSaysIsStillChecked) {
    expect_rows({
        {"a use after a move beside an imported trait impl",
         "use shapes::{Area}\n"
         "struct Canvas {\n"
         "    name: string\n"
         "}\n"
         "impl Area for Canvas {\n"
         "    fn area(&self) -> f32 {\n"
         "        return 1.0\n"
         "    }\n"
         "}\n"
         "fn consume(c: Canvas) {\n"
         "    println(c.name)\n"
         "}\n"
         "fn main() {\n"
         "    let c = Canvas { name: \"a\" }\n"
         "    consume(c)\n"
         "    println(c.area())\n"
         "}\n",
         {"error 16:13 borrow of moved value: 'c'"}},
        {"a type error inside an imported trait impl",
         "use shapes::{Area}\n"
         "struct Canvas {\n"
         "    name: string\n"
         "}\n"
         "impl Area for Canvas {\n"
         "    fn area(&self) -> f32 {\n"
         "        return self.name\n"
         "    }\n"
         "}\n",
         {"error 7:9 return type mismatch: expected f32, got string"}},
        {"a local trait is held against its declaration for an imported type",
         "use shapes::Square\n"
         "trait Describe {\n"
         "    fn describe(&self) -> string\n"
         "}\n"
         "impl Describe for Square {\n"
         "    fn describe(&self) -> i32 {\n"
         "        return 1\n"
         "    }\n"
         "}\n",
         {"error 6:8 method 'describe' in impl of 'Describe' for 'Square' returns 'i32' but the trait declares "
          "'string'"}},
        {"a trait and a type no use brings in",
         "use shapes::{Area}\n"
         "struct Circle {\n"
         "    r: f32\n"
         "}\n"
         "impl Aera for Circle {\n"
         "}\n"
         "impl Area for Cirle {\n"
         "}\n"
         "fn show(x: &dyn Shape) {\n"
         "    println(x.area())\n"
         "}\n"
         "fn biggest<T: Sized>(a: &T) -> i32 {\n"
         "    return 1\n"
         "}\n",
         {"error 5:6 impl for unknown trait", "error 7:6 impl for unknown type",
          "error 10:14 unknown trait 'Shape' in 'dyn Shape'",
          "error 12:12 where clause references unknown trait 'Sized'"}},
        {"a math builtin still follows a known argument",
         "use geo::area_of\n"
         "fn main() {\n"
         "    let wide: i64 = 3\n"
         "    let n: bool = max(area_of(1), wide)\n"
         "    println(n)\n"
         "}\n",
         {"error 4:9 type mismatch in variable initialization: expected bool, got i64"}},
    });
}

// A value with a destructor given to an imported function is moved, whichever
// way the function was brought in; a borrow is not.
TEST(ImportedNames, CallsOfImportedFunctionsMoveTheirArguments) {
    // Shared by the rows below and left open inside main: each row adds its own call, the println
    // and the closing brace. The Drop impl is what gives Handle a destructor, and `h` is declared
    // on the last line so that each row can go straight on to use it.
    const std::string handle =
        "struct Handle {\n"
        "    fd: i32\n"
        "}\n"
        "impl Drop for Handle {\n"
        "    fn drop(&mut self) {\n"
        "        println(\"closed\")\n"
        "    }\n"
        "}\n"
        "fn main() {\n"
        "    let h = Handle { fd: 3 }\n";
    const Lines moved = {"error 13:13 use of moved value: 'h'"};
    // `close` is declared nowhere in these sources, so the move has to follow from the argument
    // being passed by value. The last row differs from the first only in the `&`, which shows that
    // the borrow alone keeps `h` usable afterwards.
    expect_rows({
        {"braces", "use files::{close}\n" + handle + "    close(h)\n    println(h.fd)\n}\n", moved},
        {"one name", "use files::close\n" + handle + "    close(h)\n    println(h.fd)\n}\n", moved},
        {"glob", "use files::*\n" + handle + "    close(h)\n    println(h.fd)\n}\n", moved},
        {"path", "import files\n" + handle + "    files::close(h)\n    println(h.fd)\n}\n", moved},
        {"borrowed", "use files::{close}\n" + handle + "    close(&h)\n    println(h.fd)\n}\n", {}},
    });
}

}  // namespace
}  // namespace kest::frontend
