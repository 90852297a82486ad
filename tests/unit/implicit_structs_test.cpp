/*
 * Runs small source texts through declare_implicit_structs and compares its three results: the
 * returned text, the declarations string and the beginner flag. A struct literal with a
 * capitalised name that nothing declares earns a declaration, its field types read from the values
 * written in it. One table holds both the literals that earn one and those that must not. Each row
 * starts with its own string and flag, so the order of rows does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/rewriting/desugar.h"

namespace kf = kest::frontend;

// A row needs the exact text of its declarations, down to the blank after each closing brace. That
// blank keeps neighbours apart when one source yields several: B, then A, then B again gives
// "struct B { x: i32 } struct A { y: i32 } ".
TEST(ImplicitStructs, Declarations) {
    struct Case {
        const char* name;
        // Serves both as the input and as the expected return value, because no row expects the
        // source to be altered.
        std::string text;
        // Empty where nothing may be declared; the loop then also expects the flag to stay false.
        std::string declarations;
    };
    // Numbers are typed by how they are written, not by value: 3, 0xFE and 1_000 give i32, while
    // 1.5, -2.5 and 1E3 give f64.
    const Case cases[] = {
        {"string and integer", "pet = Pet { name: \"Rex\", age: 3 }", "struct Pet { name: string, age: i32 } "},
        {"float", "p = Point { x: 1.5, y: 2 }", "struct Point { x: f64, y: i32 } "},
        {"char, bool, to_string", "c = Card { face: 'A', shown: false, label: n.to_string() }",
         "struct Card { face: char, shown: bool, label: string } "},
        {"literals of every kind", "t = T { a: -3, b: -2.5, c: 0xFE, d: 1E3, e: 1_000, f: r\"x\", g: '\\n' }",
         "struct T { a: i32, b: f64, c: i32, d: f64, e: i32, f: string, g: char } "},
        // Only a literal tells the type; a name holding an `e`, arithmetic, calls and
        // comparisons take the type the analysis finds.
        {"other values accept any type",
         "p = Pet { name: name, speed: speed, y: height / 2, size: len(\"hello\"), n: \"a\".len() }",
         "struct Pet { name: auto, speed: auto, y: auto, size: auto, n: auto } "},
        {"comparisons are bool",
         "f = F { a: 1 == 1, b: x < 3, c: !done, d: a && b, e: x >> 1, f: |x| x > 1, g: f(a == b), h: x != 0 }",
         "struct F { a: bool, b: bool, c: bool, d: bool, e: auto, f: auto, g: auto, h: bool } "},
        {"conversions to string", "c = C { a: n.to_string(), b: to_string(n), c: to_string(n).len() }",
         "struct C { a: string, b: string, c: auto } "},
        {"commas inside strings and calls", "q = Q { a: \"x, y\", b: f(1, 2) }", "struct Q { a: string, b: auto } "},
        {"the first literal decides", "a = P { x: 1 }\nb = P { y: \"s\" }", "struct P { x: i32 } "},
        {"types in order of first use", "b = B { x: 1 }\na = A { y: 2 }\nb2 = B { z: 3 }",
         "struct B { x: i32 } struct A { y: i32 } "},
        {"a trailing comma drops the literal", "p = Point { x: 1, y: 2, }", ""},
        {"shorthand and empty bodies", "p = Point { x }\nq = Point { }", ""},
        {"an empty value", "s = S { a: , b: 1 }", ""},
        {"unbalanced parenthesis after the last comma", "b = Box2 { w: 3, h: (4 }", "struct Box2 { w: i32 } "},
        {"declared as a struct", "struct Point { x: i32 }\np = Point { x: 1 }", ""},
        {"declared as an alias", "type Point = Pair\np = Point { x: 1 }", ""},
        {"declared as a variant type", "variant V { A }\nv = V { a: 1 }", ""},
        {"a path", "s = Shape::Circle { r: 1 }", ""},
        {"enum words: variants and payload types",
         "enum Shape { Circle(Radius), Square }\nc = Circle { r: 1 }\nr = Radius { v: 2 }\nq = Sq { s: 1 }",
         "struct Sq { s: i32 } "},
        {"enum bodies that nest", "enum A { X, enum B { Y } }\nx = X { a: 1 }\ny = Y { b: 1 }", ""},
        {"only the innermost literal holds no braces", "l = Line { a: Point { x: 1 }, b: 2 }",
         "struct Point { x: i32 } "},
        {"a literal over several lines", "p = Point {\n    x: 1\n}", ""},
        {"inside comments and strings", "// usage: Config { verbose: true }\n/* Box { w: 1 } */\ns = \"Pair { a: 'b' }\"",
         ""},
        {"inside a multi-line string or a raw string", "s = \"\"\"\nPoint { x: 1 }\n\"\"\"\nr = r#\"Q { a: 1 }\"#",
         ""},
        {"code next to a comment", "p = Point { x: 1 } // Pair { a: 2 }", "struct Point { x: i32 } "},
        {"a string value holding braces", "p = Pet { name: \"{first} {last}\", age: 3 }",
         "struct Pet { name: string, age: i32 } "},
        {"a lifetime is no character literal", "fn f<'a>(x: &'a i32) { p = P { x: 1 } }", "struct P { x: i32 } "},
        // Declarations written on one line.
        {"a trait on one line", "trait Greeter { fn greet(&self, name: string) -> string; }", ""},
        {"a trait with a supertrait on one line", "trait Loud: Greeter { fn shout(&self, word: string); }", ""},
        {"the type of an impl for a trait", "impl Greeter for Robot { greet: 1 }", ""},
        {"names after fn, mod and module", "fn Make { a: 1 }\nmod M { b: 2 }\nmodule N { c: 3 }", ""},
        {"a use line", "use shapes::Circle;\nc = Circle { r: 1 }", ""},
        {"a pub import line", "x = 1\n  pub import util\nc = Circle { r: 1 }", ""},
        {"import inside a line is no import line", "x = reimport util\nc = Circle { r: 1 }",
         "struct Circle { r: i32 } "},
        {"lower-case names", "p = point { x: 1 }", ""},
        {"Self builds the impl's own type",
         "impl Dog {\n    fn older(&self) -> Dog {\n        return Self { age: self.age + 1 }\n    }\n}", ""},
    };
    for (const auto& c : cases) {
        // The marker shows that declarations are appended: a function that assigned the string
        // would lose the "<" and fail the comparison below.
        std::string declarations = "<";
        bool beginner = false;
        std::string out = kf::declare_implicit_structs(c.text, declarations, beginner);
        EXPECT_EQ(c.text, out) << c.name;
        EXPECT_EQ("<" + c.declarations, declarations) << c.name;
        // The flag must be raised exactly when something was declared: true after the Pet rows,
        // still false after the lower-case point row.
        EXPECT_EQ(!c.declarations.empty(), beginner) << c.name;
    }
}

// A flag raised before the call must survive a text that declares nothing, so the function may set
// it but not write false.
TEST(ImplicitStructs, NeverClearsTheFlag) {
    std::string declarations;
    bool beginner = true;
    // Only the two out-parameters matter here, so the returned text is dropped.
    kf::declare_implicit_structs("x = 1", declarations, beginner);
    EXPECT_TRUE(beginner);
    EXPECT_EQ("", declarations);
}
