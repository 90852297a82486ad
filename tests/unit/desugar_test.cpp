/*
 * Pins what the rewriting of beginner syntax gives, first through desugar_source as a whole and
 * then through single passes: is comparisons, make blocks, line rules and the search for
 * interpolated strings. The tables pair an input with its exact result, and for the rewriting
 * passes they also check that the beginner flag is set just when something was rewritten. The
 * passes are called directly, so a construct that belongs to another pass can stay unchanged in a
 * table. A last test feeds in megabyte texts and bounds the time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "frontend/rewriting/desugar.h"

namespace kf = kest::frontend;

namespace {

// One input with the expected text and both flags. The flags are separate because they can differ:
// an interpolated string sets changed for the lexer but is not beginner syntax.
struct SourceCase {
    const char* name;
    std::string input;
    std::string text;
    bool changed;
    bool beginner_syntax;
};

}  // namespace

// The whole rewriting as the lexer asks for it: text and the two flags. The text is never
// wrapped into a main: the parser gathers loose statements, so declarations stay at the
// top level.
TEST(DesugarSource, RewritesInPlace) {
    // One final line feed is dropped from the output, and that alone does not set changed. Added
    // struct declarations share a line with the code that follows, so they push no later line
    // down. In the CRLF case the repeat and say lines lose their carriage return while the for
    // each line and the closing braces keep theirs, and the last brace still ends in one because
    // only the line feed goes.
    const SourceCase cases[] = {
        {"empty text", "", "", false, false},
        {"loose statements stay as written", "let x = 1\nprintln(x)\n", "let x = 1\nprintln(x)", false, false},
        {"declarations without beginner syntax", "fn area(r: f64) -> f64 {\n    return r * r\n}\n",
         "fn area(r: f64) -> f64 {\n    return r * r\n}", false, false},
        {"a say line leaves the declarations at the top level",
         "fn area() -> i32 {\n    return 1\n}\nsay area()\n", "fn area() -> i32 {\n    return 1\n}\nprintln(area());",
         true, true},
        {"the module line", "module geometry::shapes;\nsay 1\n", "module geometry::shapes;\nprintln(1);", true, true},
        {"blank and comment lines only", "// a\n\n   // b\n", "// a\n\n   // b", false, false},
        {"its own main", "fn main() {\n    say 1\n}", "fn main() {\n    println(1);\n}", true, true},
        {"an is in a declaration file", "fn f(x: i32) -> bool {\n    return x is 1\n}",
         "fn f(x: i32) -> bool {\n    return x == 1\n}", true, true},
        {"a multi-line make block moves the later lines up", "let v = make 3 {\n    roll()\n}\nsay v\n",
         "let v = make_vec(3, || roll())\nprintln(v);", true, true},
        {"implicit declarations go on the first line of the code",
         "pet = Pet { name: \"Rex\", age: 3 }\nsay pet.name\n",
         "struct Pet { name: string, age: i32 } pet = Pet { name: \"Rex\", age: 3 }\nprintln(pet.name);", true,
         true},
        {"implicit declarations after the module line", "module zoo\npet = Pet { age: 3 }",
         "module zoo\nstruct Pet { age: i32 } pet = Pet { age: 3 }", true, true},
        {"implicit declarations in a file with its own main", "fn main() {\n    p = P { x: 1 }\n}",
         "struct P { x: i32 } fn main() {\n    p = P { x: 1 }\n}", true, true},
        {"an interpolation alone changes the text for the lexer", "fn f() {\n    println(\"{x}\")\n}",
         "fn f() {\n    println(\"{x}\")\n}", true, false},
        {"CRLF beginner file", "repeat 3 times {\r\n    for each x in xs {\r\n        say x\r\n    }\r\n}\r\n",
         "for __kest_repeat_0 in 0..(3) {\n    for x in xs {\r\n        println(x);\n    }\r\n}\r", true, true},
    };
    for (const auto& c : cases) {
        // The second argument asks for the lexer's reading, which the interpolation row depends
        // on.
        kf::DesugarResult r = kf::desugar_source(c.input, true);
        EXPECT_EQ(c.text, r.text) << c.name;
        EXPECT_EQ(c.changed, r.changed) << c.name;
        EXPECT_EQ(c.beginner_syntax, r.beginner_syntax) << c.name;
    }
}

// The same text is asked for twice, so the mode alone makes the difference: the lexer is told of a
// change, while the formatter sees neither a change nor beginner syntax.
TEST(DesugarSource, InterpolationCountsOnlyForTheLexer) {
    const std::string text = "fn f() {\n    println(\"{x}\")\n}";
    EXPECT_TRUE(kf::desugar_source(text, true).changed);
    kf::DesugarResult formatting = kf::desugar_source(text, false);
    EXPECT_FALSE(formatting.changed);
    EXPECT_FALSE(formatting.beginner_syntax);
}

TEST(DesugarIs, OutsideStringsAndComments) {
    struct Case {
        std::string input, output;
    };
    // A rewritten is needs no spaces around it, as is/is/2 shows. Before it, 12is becomes 12==
    // because the whole run is digits, while x3is, 3_is and a1is stay single words. The apostrophe
    // in it's opens no character literal that would hide the later is.
    const Case cases[] = {
        {"if x is 3 {", "if x == 3 {"},
        {"this is_ok isx", "this is_ok isx"},
        {"3is", "3=="},
        // Word bytes before it: only a run of digits leaves it a word.
        {"x3is 3_is a1is 12is isis", "x3is 3_is a1is 12== isis"},
        {"is/is/2 is", "==/==/2 =="},
        {"s = \"x is y\" is", "s = \"x is y\" =="},
        {"s = \"{a is b}\" is", "s = \"{a is b}\" =="},
        {"// x is y\nis", "// x is y\n=="},
        {"/* is\n is */ is", "/* is\n is */ =="},
        {"c = 'i' is '\\'' is", "c = 'i' == '\\'' =="},
        {"it's is", "it's =="},
        // A string that does not close on its line is followed onto the next one.
        {"\"open is\nx is \" is", "\"open is\nx is \" =="},
        {"s = \"a\\\" is\" is", "s = \"a\\\" is\" =="},
    };
    for (const auto& c : cases) {
        // A fresh flag for each row, so a rewrite in one row cannot show up in the next.
        bool beginner = false;
        EXPECT_EQ(c.output, kf::rewrite_is_comparisons(c.input, beginner)) << c.input;
        // The flag has to agree with the text: set when the output differs from the input, clear
        // when it does not.
        EXPECT_EQ(c.input != c.output, beginner) << c.input;
    }
}

TEST(DesugarMake, Blocks) {
    struct Case {
        std::string input, output;
    };
    // The count runs up to an opening brace on the same line, and a brace inside a string is not
    // taken for it. The body is trimmed and may span lines. One call rewrites the outer of two
    // nested blocks and leaves the inner as written, but when the outer never closes it is left
    // alone and the inner one is rewritten. An empty body, a missing count or make inside a longer
    // word changes nothing.
    const Case cases[] = {
        {"let rolls = make 5 { roll() }", "let rolls = make_vec(5, || roll())"},
        {"v = make n + 1 {\n    roll()\n}\nnext", "v = make_vec(n + 1, || roll())\nnext"},
        {"make 2 {\n  f(\"}\")\n}", "make_vec(2, || f(\"}\"))"},
        {"make \"{\" { x }", "make_vec(\"{\", || x)"},
        {"make 2 { if a { b } }", "make_vec(2, || if a { b })"},
        {"make 2 { make 3 { x } }", "make_vec(2, || make 3 { x })"},
        {"make 1 { make 2 { x }", "make 1 { make_vec(2, || x)"},
        {"make 5 { }", "make 5 { }"},
        {"make { x }", "make { x }"},
        {"make 2\n{ x }", "make 2\n{ x }"},
        {"make 2 { x", "make 2 { x"},
        {"remake 2 { x }", "remake 2 { x }"},
        {"make{ x }", "make{ x }"},
        {"make", "make"},
        {"// make 2 { x }\n/* make 2 { x } */", "// make 2 { x }\n/* make 2 { x } */"},
        {"\"make 2 { x }\" make 2 { x }", "\"make 2 { x }\" make_vec(2, || x)"},
        // The quote of an unclosed string is copied through the next quote or line feed.
        {"\"a \\\" make 2 { x }\nmake 3 { y }", "\"a \\\" make 2 { x }\nmake_vec(3, || y)"},
        // Inside the block a string that does not close on its line runs to the next quote.
        {"make 2 { \"a\n} \" }", "make_vec(2, || \"a\n} \")"},
    };
    for (const auto& c : cases) {
        bool beginner = false;
        EXPECT_EQ(c.output, kf::rewrite_make_blocks(c.input, beginner)) << c.input;
        EXPECT_EQ(c.input != c.output, beginner) << c.input;
    }
}

TEST(DesugarLines, Rules) {
    struct Case {
        std::string input, output;
    };
    // Each repeat gets its own counter name, numbered from 0, and its count is put in parentheses
    // so that n * 2 stays whole as the range's end. The brace that closes every frame is found by
    // depth: in the row with an inner if, the if's brace stays plain and the next one becomes the
    // end of the call. A fade splits at its first by, so the rest goes into the second argument.
    // One carriage return at a line's end is accepted, but two stop the for each rule from
    // matching.
    const Case cases[] = {
        {"", ""},
        {"x\n", "x"},
        {"x\n\n", "x\n"},
        {"repeat 3 times {\n}\n  repeat n * 2 times {\n  }",
         "for __kest_repeat_0 in 0..(3) {\n}\n  for __kest_repeat_1 in 0..(n * 2) {\n  }"},
        {"every frame {\n    circle(x, y, 10)\n    if x > 1 {\n        x = 0\n    }\n}\n}",
         "play_every_frame(|| {\n    circle(x, y, 10)\n    if x > 1 {\n        x = 0\n    }\n});\n}"},
        {"every frame {\n  every frame {\n  }\n}", "play_every_frame(|| {\n  play_every_frame(|| {\n  });\n});"},
        {"for each pet in pets {", "for pet in pets {"},
        {"for each pet in pets {\r", "for pet in pets {\r"},
        {"for each pet in pets {\r\r", "for each pet in pets {\r\r"},
        {"say \"Total: {sum}\"", "println(\"Total: {sum}\");"},
        {"  say x ;  \r", "  println(x);"},
        // A trailing comment stays after the rewritten statement.
        {"say total // sum", "println(total); // sum"},
        {"every frame { // game loop\n}", "play_every_frame(|| { // game loop\n});"},
        {"ask name // who", "let name = read_line(); // who"},
        {"  say \"a//b\" //c\r", "  println(\"a//b\"); //c\r"},
        {"say '/' // slash", "println('/'); // slash"},
        {"x = 1 // say hi", "x = 1 // say hi"},
        {"ask name", "let name = read_line();"},
        {"ask 2", "ask 2"},
        {"let age = ask_number \"Age?\"", "let age = read_number(\"Age?\")"},
        {"fade 0.1 by 2", "fade(0.1, 2);"},
        {"fade a by b by c;", "fade(a, b by c);"},
        {"xs = make 5 { }", "xs = make_vec(5, ||  )"},
        {"say make 2 { ask_number \"n\" }", "println(make_vec(2, || read_number(\"n\")));"},
        // Multi-line strings are not tracked: a rule-like line inside one is rewritten.
        {"s = \"\"\"\nsay hi\n\"\"\"", "s = \"\"\"\nprintln(hi);\n\"\"\""},
        // Braces in strings, characters and line comments do not count toward the depth.
        {"every frame {\n  s = \"}\" + '}' // }\n}", "play_every_frame(|| {\n  s = \"}\" + '}' // }\n});"},
    };
    for (const auto& c : cases) {
        bool beginner = false;
        std::string out = kf::desugar_beginner_lines(c.input, beginner);
        EXPECT_EQ(c.output, out) << c.input;
        // Losing the final line feed is no rewrite: x with a line feed gives x, which equals the
        // input again once the line feed is added back, so the flag must stay false.
        bool rewritten = c.output != c.input && c.output + "\n" != c.input;
        EXPECT_EQ(rewritten, beginner) << c.input;
    }
}

TEST(DesugarInterpolation, Detection) {
    struct Case {
        std::string text;
        bool expected;
    };
    // Braces count only around something that reads as an expression: {x} does, {} and {x: 1} do
    // not. Strings with an r or f prefix are passed over, and so are line comments, but a string
    // inside a block comment is still found. In an unclosed triple-quoted string {x} is found on
    // the opening line and not on the next one. The quote in '"' opens no string.
    const Case cases[] = {
        {"\"a {x} b\"", true},
        {"\"a {x: 1} b\"", false},
        {"\"{}\"", false},
        {"r\"{x}\" f\"{x}\" r#\"{x}\"#", false},
        {"r\"a\" \"{x}\"", true},
        {"// \"{x}\"\n", false},
        {"/* \"{x}\" */", true},
        {"\"\"\"\n{x}\n\"\"\"", true},
        {"\"\"\"{x}", true},
        {"\"\"\"{x", false},
        {"\"\"\"\n{x}", false},
        {"'\"' \"{x}\"", true},
        {"\"unclosed {x}\nnext", true},
        {"\"a\\{x}\"", false},
        {"x = 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, kf::has_implicit_interpolation(c.text)) << c.text;
}

// Hostile texts must finish, and in time proportional to their size: a quadratic
// pass over a megabyte takes hours, far beyond the bound below.
TEST(DesugarRobustness, LongLinesAndBlocks) {
    const std::size_t mb = 1 << 20;
    // Whole units are added until the size is reached, so the result may run over by less than one
    // unit and never ends in a cut one. The unit must not be empty, or the loop would not end.
    auto repeat = [](const std::string& unit, std::size_t bytes) {
        std::string s;
        while (s.size() < bytes) s += unit;
        return s;
    };
    // Ten thousand comment lines stand before the first real line, for the steps that have to find
    // where the code or the module line begins.
    std::string comments;
    for (int i = 0; i < 10000; ++i) comments += "// line " + std::to_string(i) + " is a comment\n";
    // Many rows repeat an opening that is never closed. "make 1 {" is 8 bytes, so a megabyte holds
    // 131072 of them, and a pass that searched to the end of the text from each one would take
    // quadratic time.
    const std::string texts[] = {
        "say " + std::string(mb, 'x'),
        "fade " + repeat(" a by", mb),
        "repeat " + repeat(" x times", mb) + " {",
        "x = \"" + repeat("{g(\"x\")}", mb),
        repeat("make a ", mb),
        repeat("make 1 {", mb),
        repeat("make 1 { \"", mb),
        repeat("ask_number \"\\", mb),
        repeat("P { a: \"", mb),
        repeat("enum E {", mb),
        repeat("'a", mb),
        repeat("\n", mb),
        std::string(mb, ' ') + "say",
        comments + "say 1\n",
        comments + "module m\nfn f() {}\n",
    };
    for (const auto& text : texts) {
        // A steady clock does not jump when the system time is set, so the difference is real
        // elapsed time.
        auto start = std::chrono::steady_clock::now();
        kf::DesugarResult r = kf::desugar_source(text, true);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The message is cut to 40 characters so that a failure does not print a megabyte.
        EXPECT_LT(seconds, 60.0) << text.substr(0, 40);
        // Even the text made only of line feeds must leave something, since just one of them is
        // dropped.
        EXPECT_FALSE(r.text.empty());
    }
}
