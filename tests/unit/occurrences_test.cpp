/*
 * Checks the occurrence searches, the public-name test and the word lookup on small fixed
 * documents whose answers are written out by hand. Most tests turn the returned list into one
 * string of zero-based "line:character" pairs and compare it whole, so a missing, extra, reordered
 * or wrongly marked entry fails. The tests share no state, and each call gets the complete text of
 * its document. When a sample text is edited, its expected columns must be counted again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/hover_docs.h"
#include "lsp/occurrences.h"

using kest::lsp::find_occurrences;
using kest::lsp::is_public_top_level_name;
using kest::lsp::Occurrence;

namespace {

// "line:character" for each occurrence, with a trailing "*" on declarations.
std::string render(const std::vector<Occurrence>& list) {
    // The blank goes before each entry but the first, so the result has no trailing blank and can
    // equal a table string such as "1:8* 2:10". An empty list gives "".
    std::string out;
    for (const auto& o : list) {
        if (!out.empty()) out += " ";
        out += std::to_string(o.line) + ":" + std::to_string(o.character) + (o.is_declaration ? "*" : "");
    }
    return out;
}

// One document, a cursor in it and the full answer. The cursor is zero-based like the expected
// positions, so 0, 7 in "let abc = 1" is the blank right after abc.
struct OccurrenceCase {
    const char* what;
    const char* text;
    int line;
    int character;
    const char* name;      // expected target name ("" when none)
    const char* expected;  // rendered occurrences
};

}  // namespace

TEST(FindOccurrences, Table) {
    // Members match by name alone: from `go` in `impl A`, the method in `impl B` and the call
    // `a.go()` are found, but not the top-level `fn go`. In the triple-quoted case the name after
    // a backslash is expected (2:29), while `{p.count}` and `{count: 1}` are not. A macro
    // parameter's column is that of the name after '$', and in "v={$v} {v}" only the first v
    // belongs to it.
    const OccurrenceCase cases[] = {
        {"cursor right after the identifier still hits it", "let abc = 1\n", 0, 7, "abc", "0:4*"},
        {"one further does not", "let abc = 1\n", 0, 8, "", ""},
        {"keyword is no target", "let abc = 1\n", 0, 1, "", ""},
        {"the largest line number finds nothing", "let abc = 1\n", 2147483647, 0, "", ""},
        {"the largest character finds nothing", "let abc = 1\n", 0, 2147483647, "", ""},
        {"local stays in its function",
         "fn a() {\n    let x = 1\n    print(x)\n}\nfn b() {\n    let x = 2\n}\n", 2, 10, "x", "1:8* 2:10"},
        {"top-level let is found everywhere", "let x = 1\nfn a() {\n    print(x)\n}\nfn b() { x }\n", 2, 10, "x",
         "0:4* 2:10 4:9"},
        {"parameter in list and body", "fn f(n: i32) -> i32 {\n    return n + 1\n}\n", 1, 11, "n", "0:5* 1:11"},
        {"struct field: declaration, accesses, initialisers",
         "struct P {\n    count: i32,\n}\nfn a(p: P) -> i32 {\n    let count = 3\n    return p.count\n}\n"
         "fn b() -> P {\n    return P { count: 1 }\n}\n",
         5, 13, "count", "1:4* 5:13 8:15"},
        {"method name is member-like",
         "impl A {\n    fn go(self) {}\n}\nimpl B {\n    fn go(self) {}\n}\nfn go() {}\nfn main() {\n    a.go()\n}\n", 1, 7,
         "go", "1:7* 4:7* 8:6"},
        {"top-level function: calls and after ::, not after .",
         "fn run() {}\nfn main() {\n    run()\n    m::run()\n    x.run()\n}\n", 0, 3, "run", "0:3* 2:4 3:7"},
        {"name inside an interpolation", "fn main() {\n    let count = 2\n    print(\"n={count}!\")\n}\n", 1, 8,
         "count", "1:8* 2:14"},
        {"member interpolation only for a member target",
         "fn main() {\n    let count = 2\n    print(\"{p.count} {count}\")\n}\n", 1, 8, "count", "1:8* 2:22"},
        {"let mut is a declaration, & mut is not", "fn f() {\n    let mut v = 1\n    g(&mut v)\n}\n", 1, 12, "v",
         "1:12* 2:11"},
        {"closure parameter after |", "fn f() {\n    let g = |a| a + 1\n}\n", 1, 13, "a", "1:13* 1:16*"},
        // Macro names and the names beginner statements declare at the top level are one
        // name across the file, also from inside a function.
        {"a macro from one of its calls", "macro sq($x: expr) => $x * $x\nlet a = sq!(2)\nfn f() {\n    let b = sq!(a)\n}\n",
         3, 13, "sq", "0:6* 1:8 3:12"},
        {"a name an ask line declares", "ask name\nfn greet() {\n    say \"hi {name}\"\n    println(name)\n}\n", 3, 13,
         "name", "0:4* 2:13 3:12"},
        {"a top-level assignment", "pet = Pet { age: 3 }\nfn show() {\n    println(pet.age)\n}\npet = Pet { age: 4 }\n", 2,
         13, "pet", "0:0* 2:12 4:0"},
        {"an ask inside a function stays local", "fn a() {\n    ask n\n    say n\n}\nfn b() {\n    say n\n}\n", 2,
         8, "n", "1:8* 2:8"},
        {"name inside a triple-quoted string's interpolation",
         "fn main() {\n    let count = 2\n    let report = \"\"\"\ntotal: {count}\n\"\"\"\n}\n", 1, 8, "count",
         "1:8* 3:8"},
        {"triple-quoted: on the opening line, after a backslash, not past the closing quotes",
         "fn main() {\n    let count = 2\n    let r = \"\"\"{count} \"a\" \\{count}\n{p.count} {count: 1} \"\"\" + \"{count}\"\n}\n",
         1, 8, "count", "1:8* 2:16 2:29 3:29"},
        {"triple-quoted: a member target finds only the name after '.'",
         "struct P {\n    count: i32,\n}\nfn f(p: P) {\n    let r = \"\"\"\n{p.count} {count}\n\"\"\"\n}\n", 1, 4, "count",
         "1:4* 5:3"},
        {"an unclosed triple-quoted string is scanned to the end",
         "fn main() {\n    let count = 2\n    let r = \"\"\"\n{count}\n", 1, 8, "count", "1:8* 3:1"},
        {"macro parameter: the parameter and every use, after the '$'",
         "macro sq($x: expr) => $x * $x\nfn main() {\n    let x = sq!(2)\n}\n", 0, 23, "x", "0:10* 0:23 0:28"},
        {"macro parameter: only within its own definition",
         "macro a($x: expr) {\n    println($x)\n}\nmacro b($x: expr) => $x\n", 1, 12, "x", "0:9* 1:13"},
        {"macro parameter: from its declaration, and inside an interpolation",
         "macro show($v: expr) => println(\"v={$v} {v}\")\n", 0, 12, "v", "0:12* 0:37"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a cursor that hits nothing is compared against an empty name
        // and not the one left by the previous case.
        std::string name;
        auto found = find_occurrences(c.text, c.line, c.character, name);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(render(found), c.expected) << c.what;
    }
}

TEST(FindOccurrences, DeepInterpolationNestingIsBounded) {
    // Each round opens another interpolation and another string inside it, and none of the 20000
    // levels is closed. A search that recursed once per level without limit could exhaust the
    // stack, so returning at all is the main point. The cursor is on `s`, outside the string, and
    // only the name is checked.
    std::string line = "let s = \"";
    for (int i = 0; i < 20000; ++i) line += "{g(\"";
    line += "x\n";
    std::string name;
    auto found = find_occurrences(line, 0, 4, name);
    EXPECT_EQ(name, "s");
}

TEST(ExternalOccurrences, PublicNames) {
    // Modifiers may stand between `pub` and `fn`, and a function without a body counts too. A
    // `pub` method inside an impl block is not at the top level, and a `pub let` is not treated as
    // a public name.
    EXPECT_TRUE(is_public_top_level_name("pub fn area() {}\n", "area"));
    EXPECT_TRUE(is_public_top_level_name("pub async fn area() {}\n", "area"));
    EXPECT_TRUE(is_public_top_level_name("pub extern fn area();\n", "area"));
    EXPECT_FALSE(is_public_top_level_name("fn area() {}\n", "area"));
    EXPECT_FALSE(is_public_top_level_name("impl S {\n    pub fn area(self) {}\n}\n", "area"));
    EXPECT_FALSE(is_public_top_level_name("pub let area = 1\n", "area"));
}

// An importing file is searched as the user wrote it: a use after '.' is a member, not
// the import; loose statements, beginner lines, interpolations (triple-quoted ones too)
// and lines after a make block keep their written columns.
TEST(ImporterOccurrences, PositionsReferToTheDocumentsOwnText) {
    using kest::lsp::find_importer_occurrences;
    EXPECT_EQ(render(find_importer_occurrences("use m::area\nfn main() {\n    x.area()\n    area()\n}\n", "area", "m")),
              "0:7 3:4");
    EXPECT_EQ(render(find_importer_occurrences("use m::area\narea(1)\nlet y = area(2)\n", "area", "m")), "0:7 1:0 2:8");
    EXPECT_EQ(render(find_importer_occurrences("use m::area\nsay area\nrepeat 3 times {\n    say area\n}\n", "area", "m")),
              "0:7 1:4 3:8");
    EXPECT_EQ(render(find_importer_occurrences("use m::area\nfn main() {\n    print(\"{area(1)}\")\n}\n", "area", "m")),
              "0:7 2:12");
    const std::string text =
        "use m::helper\n"
        "say helper()\n"
        "report = \"\"\"\n"
        "total: {helper()} of {helper()}\n"
        "\"\"\"\n"
        "v = make 2 {\n"
        "    helper()\n"
        "}\n"
        "pet = Pet { name: helper() }\n"
        "say pet.name + helper()\n";
    EXPECT_EQ(render(find_importer_occurrences(text, "helper", "m")), "0:7 1:4 3:8 3:22 6:4 8:18 9:15");
}

TEST(WordAtPosition, Table) {
    using kest::lsp::word_at_position;
    struct Case { const char* text; int line, character; const char* word; };
    // The position must lie within the line, newline excluded, and may be just after the word:
    // character 11 is the '(' and still gives "len". That is why 3 finds nothing in "abc\n" but
    // finds "abc" when a '\r' occupies that place. Negative positions and lines past the end give
    // an empty word, and a non-ASCII byte ends the word, leaving "h".
    const Case cases[] = {
        {"let n = len(xs)\n", 0, 8, "len"},  {"let n = len(xs)\n", 0, 10, "len"},
        {"let n = len(xs)\n", 0, 11, "len"}, {"let n = len(xs)\n", 0, 7, ""},
        {"abc\n", 0, 0, "abc"},               {"abc\n", 0, 3, ""},
        {"abc\r\n", 0, 3, "abc"},             {"abc\n", 1, 0, ""},
        {"abc\n", -1, 0, ""},                 {"abc\n", 0, -1, ""},
        {"h\xc3\xa9llo\n", 0, 0, "h"},
    };
    for (const auto& c : cases) EXPECT_EQ(word_at_position(c.text, c.line, c.character), c.word) << c.text;
}
