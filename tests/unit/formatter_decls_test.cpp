// Declarations, functions, argument lists, closures, match and if expressions through
// Formatter::format: (source, exact formatted text) tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fmt/formatter.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/format_check.h"

namespace kest::fmt {
namespace {

// Runs short programs through the lexer, the parser and the formatter and compares the result,
// character for character, with an expected text. format_text makes the whole trip; run_table
// calls it for each row of a table, and the tests about widths and bounds call it directly, mostly
// with built strings. The stream test parses for itself, because it formats the tree without
// handing over the source.
struct Formatted {
    std::string text;
    // False means the tree did not hold all that the source said, so the text must not replace the
    // document.
    bool faithful = true;
};

// Parse errors fail an expectation that is not fatal, so formatting still goes on after one;
// warnings are not counted. The acceptance check against the input runs only for a faithful
// result.
Formatted format_text(const std::string& text) {
    frontend::Lexer lexer(text, false);
    frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    // Declared outside the block so that the tree outlives the parser and can still be formatted
    // below.
    std::unique_ptr<frontend::AstModule> module;
    {
        frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    std::string errors;
    for (const frontend::Diagnostic& d : engine.diagnostics) {
        if (d.kind == frontend::DiagnosticKind::Error) errors += std::to_string(d.line) + ":" + d.message + "\n";
    }
    EXPECT_EQ(errors, "") << text;
    Formatter formatter(FormatOptions{});
    Formatted out;
    out.text = formatter.format(module.get(), text);
    out.faithful = formatter.faithful();
    if (out.faithful) testing::expect_check_accepts(text, out.text);
    return out;
}

struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

void run_table(const std::vector<Case>& cases) {
    // Compares the text alone: faithful is dropped here, so a case about it has to call
    // format_text itself. A mismatch does not stop the later rows.
    for (const Case& c : cases) EXPECT_EQ(format_text(c.source).text, c.expected) << c.name;
}

// The rows fix where blank lines come from. Structs, enums, traits and functions at the top level
// are set apart by one blank line, and so are methods in an impl of methods only. One-line
// declarations and mixed impl or trait members keep the source's spacing. Lifetimes move before
// type parameters, and a void return type is dropped.
TEST(FormatterDeclarations, Table) {
    run_table({
        {"struct and enums one member per line with trailing commas",
         "struct Point { x: f64, y: f64 = 0.0 }\nenum Color { Red, Green = 5, Blue }\n"
         "enum Shape { Circle(f64), Rect { w: f64, h: f64 } }\n",
         "struct Point {\n    x: f64,\n    y: f64 = 0.0,\n}\n\nenum Color {\n    Red,\n    Green = 5,\n    Blue,\n}\n\n"
         "enum Shape {\n    Circle(f64),\n    Rect { w: f64, h: f64 },\n}\n"},
        {"unit, tuple and generic structs",
         "pub struct Marker;\npub struct Pair(i32, pub bool);\nstruct Ref<T, 'a> { r: &'a T }\n",
         "pub struct Marker\n\npub struct Pair(i32, pub bool)\n\nstruct Ref<'a, T> {\n    r: &'a T,\n}\n"},
        {"empty bodies and a body with a comment",
         "struct E {}\ntrait T {\n    // later\n}\n", "struct E {}\n\ntrait T {\n    // later\n}\n"},
        {"impl methods separated by exactly one blank line",
         "impl Point {\n    fn a(&self) -> f64 { return self.x }\n\n\n    fn b(mut self) {}\n    fn c() {}\n"
         "    pub static fn d(&mut self) {}\n}\n",
         "impl Point {\n    fn a(&self) -> f64 {\n        return self.x\n    }\n\n    fn b(mut self) {}\n\n    fn c() {}\n\n"
         "    pub static fn d(&mut self) {}\n}\n"},
        {"impl items: types, constants and methods",
         "impl Shape for Sq {\n    type Unit = f64\n    const SIDES: i32 = 4\n    fn area(&self) -> f64 { return 1.0 }\n}\n",
         "impl Shape for Sq {\n    type Unit = f64\n    const SIDES: i32 = 4\n    fn area(&self) -> f64 {\n"
         "        return 1.0\n    }\n}\n"},
        {"trait signatures and a default body",
         "pub trait Shape {\n    type Unit\n    fn area(&self) -> f64\n    fn name(self) -> void\n"
         "    fn describe(self) -> String { return \"shape\" }\n}\n",
         "pub trait Shape {\n    type Unit\n    fn area(&self) -> f64\n    fn name(self)\n"
         "    fn describe(self) -> String {\n        return \"shape\"\n    }\n}\n"},
        {"compact declarations keep the source's blank lines",
         "use a::b\nuse c::*\n\nuse d::{E, F}\nimport \"x.kest\"\ntype Id = i32\nconst MAX = 10\ncount: i32 = 0\nfn f() {}\n",
         "use a::b\nuse c::*\n\nuse d::{E, F}\nimport \"x.kest\"\ntype Id = i32\nconst MAX = 10\ncount: i32 = 0\n\nfn f() {}\n"},
    });
}

// Attributes come out in one order however they were written: test before should_panic before
// ignore or tag, and include before link. A where-bound joins the brackets only if the function
// declares that parameter: T is declared, so Clone is added to Show, while U is not and stays in
// the where clause.
TEST(FormatterFunctions, Table) {
    run_table({
        {"test attributes in a fixed order",
         "#[ignore]\n#[should_panic(expected = \"boom\")]\n#[test]\nfn t() {}\n",
         "#[test]\n#[should_panic(expected = \"boom\")]\n#[ignore]\nfn t() {}\n"},
        {"short attribute forms and tags", "#[tag(\"a\", \"b\")]\n#[should_panic]\n#[test]\nfn t() {}\n",
         "#[test]\n#[should_panic]\n#[tag(\"a\", \"b\")]\nfn t() {}\n"},
        {"where-bound on a declared parameter moves into the brackets",
         "fn f<T: Show>(x: T) -> T where T: Clone, U: Eq { return x }\n",
         "fn f<T: Show + Clone>(x: T) -> T where U: Eq {\n    return x\n}\n"},
        {"modifiers, owners, receivers and defaults",
         "pub async fn run(n: i32 = 5) {}\nfn Point.len(&self) -> f64 { return 0.0 }\nfn main() {}\n",
         "pub async fn run(n: i32 = 5) {}\n\nfn Point.len(&self) -> f64 {\n    return 0.0\n}\n\nfn main() {}\n"},
        {"extern group with its link attribute",
         "#[link(\"m\")]\npub extern {\n    fn sin(x: f64) -> f64;\n    fn cos(x: f64) -> f64;\n}\n",
         "#[link(\"m\")]\npub extern {\n    fn sin(x: f64) -> f64\n    fn cos(x: f64) -> f64\n}\n"},
        {"a pub member alone does not make the whole block pub",
         "extern {\n    pub fn a()\n    fn b()\n}\n", "extern {\n    pub fn a()\n    fn b()\n}\n"},
        {"variadic extern functions keep their marker",
         "extern fn printf(fmt: cstr, ...) -> i32\nextern {\n    fn scanf(fmt: cstr, ...) -> i32\n}\n",
         "extern fn printf(fmt: cstr, ...) -> i32\n\nextern {\n    fn scanf(fmt: cstr, ...) -> i32\n}\n"},
        {"lone extern function with include and link",
         "#[link(\"c\")]\n#[include(\"stdio.h\")]\nextern fn puts(s: cstr) -> i32\n",
         "#[include(\"stdio.h\")]\n#[link(\"c\")]\nextern fn puts(s: cstr) -> i32\n"},
    });
}

// The rule for declared parameters works per level. Clone is in the impl's own where clause and
// moves into its brackets; the method's T: Eq stays, because show does not declare T itself.
TEST(FormatterFunctions, ImplBoundsStayWhereTheyWereWritten) {
    EXPECT_EQ(format_text("impl<T: Show> Wrap<T> where T: Clone {\n    fn show(&self) where T: Eq {}\n"
                          "    fn other<U: Debug>(&self, u: U) {}\n}\n")
                  .text,
              "impl<T: Show + Clone> Wrap<T> {\n    fn show(&self) where T: Eq {}\n\n"
              "    fn other<U: Debug>(&self, u: U) {}\n}\n");
    // With no method the tree keeps nothing of the bounds: the document must not be replaced.
    EXPECT_FALSE(format_text("impl<T: Show> Marker for Box<T> {}\n").faithful);
    EXPECT_FALSE(format_text("impl<T> Marker for Box<T> where T: Show {}\n").faithful);
    // Without bounds there is nothing to lose, so an impl with no methods is still faithful.
    EXPECT_TRUE(format_text("impl<T> Marker for Box<T> {}\n").faithful);
}

// A body of one short expression stays on the line, with its braces if it had them. A let forces
// the block form even as the only statement, as in the last closure of the second row.
TEST(FormatterClosures, Table) {
    run_table({
        {"inline closures",
         "fn f() {\n    let a = |x| x + 1\n    let b = || 42\n    let c = move |x| x\n    let d = |x: i32| -> i32 { x }\n"
         "    let e = |_, y| y\n    let g = [&a, move b] |x| a + b\n}\n",
         "fn f() {\n    let a = |x| x + 1\n    let b = || 42\n    let c = move |x| x\n    let d = |x: i32| -> i32 { x }\n"
         "    let e = |_, y| y\n    let g = [&a, move b]|x| a + b\n}\n"},
        {"closure bodies as blocks", "fn f() {\n    let a = |x| { let y = x\n y }\n    let b = |x| { let y = x }\n}\n",
         "fn f() {\n    let a = |x| {\n        let y = x\n        y\n    }\n    let b = |x| {\n        let y = x\n    }\n}\n"},
    });
    // One expression statement of 60 characters stays inline; of 61 it becomes a block.
    const std::string sixty = "g(" + std::string(57, 'a') + ")";
    const std::string sixty_one = "g(" + std::string(58, 'a') + ")";
    // The printed line has only 4 + 14 + 60 + 2 = 80 characters, so it is the statement's own
    // length that decides here, not the line width.
    EXPECT_EQ(format_text("fn f() {\n    let c = |x| { " + sixty + " }\n}\n").text,
              "fn f() {\n    let c = |x| { " + sixty + " }\n}\n");
    EXPECT_EQ(format_text("fn f() {\n    let c = |x| { " + sixty_one + " }\n}\n").text,
              "fn f() {\n    let c = |x| {\n        " + sixty_one + "\n    }\n}\n");
}

// format_text cannot serve here because it passes the source along. The doc comments survive
// because the tree stores them; the number is held there as its value, so 0xFF comes out as 255.
TEST(FormatterStream, WithoutSourceDocStringsComeFromTheTree) {
    const std::string text = "/// Adds.\n/// Twice.\nfn add(a: i32) -> i32 { return a + 0xFF } // gone\n"
                             "extern {\n    /// Sine.\n    fn sin(x: f64) -> f64\n}\n";
    frontend::Lexer lexer(text, false);
    frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::AstModule> module;
    {
        frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    ASSERT_FALSE(engine.has_errors());
    std::ostringstream out;
    Formatter(FormatOptions{}).format_to_stream(module.get(), out);
    // No source: no comment can be kept and literals take their canonical form.
    EXPECT_EQ(out.str(), "/// Adds.\n/// Twice.\nfn add(a: i32) -> i32 {\n    return a + 255\n}\n\n"
                         "extern {\n    /// Sine.\n    fn sin(x: f64) -> f64\n}\n");
}

TEST(FormatterLists, ArgumentListsBreakFrom41CharactersInWrapMode) {
    // The line is too long, so the statement is printed again in wrap mode: the argument
    // list of 40 characters stays, the one of 41 breaks, the callee does not count.
    const std::string forty = std::string(38, 'x');
    // The two parentheses count: 39 letters make a list of 41 characters, 38 letters one of 40.
    const std::string forty_one = std::string(39, 'y');
    // This line has 12 + 41 + 3 + 42 + 5 = 103 characters, over the limit of 100, which brings on
    // wrap mode. Without the final term it has 98 and fits.
    const std::string src = "fn f() {\n    let v = a(" + forty + ") + b(" + forty_one + ") + cc\n}\n";
    EXPECT_EQ(format_text(src).text,
              "fn f() {\n    let v = a(" + forty + ") + b(\n        " + forty_one + "\n    ) + cc\n}\n");
    // The same lists on a line that fits stay as they are.
    const std::string fits = "fn f() {\n    let v = a(" + forty + ") + b(" + forty_one + ")\n}\n";
    EXPECT_EQ(format_text(fits).text, fits);
}

TEST(FormatterLists, StructLiteralAndArrayAtTheWidth) {
    // At level 1 a brace text of 96 characters fits (4 + 96 = 100); 97 breaks.
    auto literal = [](std::size_t brace_length) {
        // "{ a: " + value + " }" has 7 characters around the value.
        return "{ a: " + std::string(brace_length - 7 - 2, 'v') + "() }";
    };
    // The whole line has 18 + 96 = 114 characters and still does not break: the limit is checked
    // on the indentation plus the brace text, leaving out what stands between them.
    const std::string fits = "fn f() {\n    let p = Point " + literal(96) + "\n}\n";
    EXPECT_EQ(format_text(fits).text, fits);
    const std::string breaks = "fn f() {\n    let p = Point " + literal(97) + "\n}\n";
    EXPECT_EQ(format_text(breaks).text,
              "fn f() {\n    let p = Point {\n        a: " + std::string(88, 'v') + "(),\n    }\n}\n");
    // The bracket text alone has 1 + 50 + 2 + 50 + 1 = 104 characters, so each element gets its
    // own line and a trailing comma.
    const std::string array = "fn f() {\n    let v = [" + std::string(50, 'a') + ", " + std::string(50, 'b') + "]\n}\n";
    EXPECT_EQ(format_text(array).text, "fn f() {\n    let v = [\n        " + std::string(50, 'a') + ",\n        " +
                                           std::string(50, 'b') + ",\n    ]\n}\n");
    EXPECT_EQ(format_text("fn f() {\n    let z = [0; 16]\n    let e = []\n    let w = vec![]\n}\n").text,
              "fn f() {\n    let z = [0; 16]\n    let e = []\n    let w = vec![]\n}\n");
}

}  // namespace
}  // namespace kest::fmt
