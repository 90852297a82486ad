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

struct Row {
    const char* what;
    std::string source;
    Lines expected;
};

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) EXPECT_EQ(published_diagnostics(r.source), r.expected) << r.what << "\n" << r.source;
}

// Every variable below is used only inside a call, a struct literal or a path
// of an imported name, so a construct that is not typed shows up as a warning.
TEST(ImportedNames, EachFormIsClean) {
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

// A value with a destructor given to an imported function is moved, whichever
// way the function was brought in; a borrow is not.
TEST(ImportedNames, CallsOfImportedFunctionsMoveTheirArguments) {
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
