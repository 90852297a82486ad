// The formatter's text pieces on their own: indentation, the comment scanner, blank lines,
// literal spellings and source spans. Whole documents are in formatter_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "frontend/limits.h"

namespace kest::fmt {
namespace {

using frontend::AstLiteralExpr;

// Tests the formatter's building blocks directly, without lexing or parsing, so the sources need
// not be valid programs. This helper sets the source first and then collects the comments, since
// the scan reads that text. The tests then call single methods on the returned formatter, or look
// at its comment list and its cursor, next_comment, which the printing methods share. Literal
// tests build their tree node by hand and place it at the start of the source.
Formatter with_source(const std::string& text) {
    Formatter f(FormatOptions{});
    f.source = text;
    f.collect_comments();
    return f;
}

TEST(FormatterIndent, LevelsTabsAndCap) {
    Formatter spaces(FormatOptions{});
    EXPECT_EQ(spaces.indent(2), "        ");
    EXPECT_EQ(spaces.indent(0), "");
    // A negative level counts as zero instead of being turned into a huge length.
    EXPECT_EQ(spaces.indent(-3), "");
    FormatOptions tabs;
    tabs.use_tabs = true;
    EXPECT_EQ(Formatter(tabs).indent(2), "\t\t");
    FormatOptions huge;
    huge.indent_width = 2000000000;  // a client's tabSize; level x width would not fit a string
    // The width is capped before it is multiplied by the level, so three levels give three times
    // the cap.
    EXPECT_EQ(Formatter(huge).indent(3).size(), 3u * static_cast<std::size_t>(frontend::kMaxFormatIndentWidth));
}

struct CommentCase {
    const char* source;
    std::vector<std::string> texts;  // comment texts in order
};

TEST(FormatterComments, ScannerKnowsLiterals) {
    const CommentCase cases[] = {
        {"let s = \"http://x\" // real", {"// real"}},
        {"let s = \"\"\"a // b\n c\"\"\" /* d */", {"/* d */"}},
        {"let s = r#\"a \" // b\"# // c", {"// c"}},
        {"let c = '/' // a\nlet d = '\"' // b", {"// a", "// b"}},
        {"let e = '\\'' // q", {"// q"}},
        {"fn f<'a>(x: &'a i32) {} // life", {"// life"}},
        {"let u = '\xc3\xa9' // utf8", {"// utf8"}},
        {"let s = \"unclosed\n// next line", {"// next line"}},
        {"x // trailing   \t\r\ny", {"// trailing"}},
        {"/* open\n never closed", {"/* open\n never closed"}},
        {"/*/ still */ x", {"/*/ still */"}},
        {"r\"raw // not\" bar", {}},
        {"for\"x // yes\"", {}},
        {"/// doc\nfn f() {}", {"/// doc"}},
    };
    for (const CommentCase& c : cases) {
        Formatter f = with_source(c.source);
        std::vector<std::string> texts;
        for (const Comment& comment : f.comments) texts.push_back(comment.text);
        EXPECT_EQ(texts, c.texts) << c.source;
    }
}

TEST(FormatterComments, LinesAndOwnLine) {
    Formatter f = with_source("a /* x\ny\nz */ b\n  // own\nc // same\n");
    ASSERT_EQ(f.comments.size(), 3u);
    EXPECT_EQ(f.comments[0].line, 1);
    EXPECT_EQ(f.comments[0].end_line, 3);
    EXPECT_FALSE(f.comments[0].own_line);
    EXPECT_EQ(f.comments[1].line, 4);
    EXPECT_TRUE(f.comments[1].own_line);
    EXPECT_EQ(f.comments[2].line, 5);
    EXPECT_FALSE(f.comments[2].own_line);
    // A block comment over several lines never ends a line of code.
    EXPECT_EQ(f.trailing_comment(1), "");
    f.next_comment = 2;
    EXPECT_EQ(f.trailing_comment(5), "  // same");
}

TEST(FormatterComments, BlankLineTest) {
    Formatter f = with_source("a\n  \t\r\n\nb\n");
    EXPECT_FALSE(f.is_blank_line(1));
    EXPECT_TRUE(f.is_blank_line(2));
    EXPECT_TRUE(f.is_blank_line(3));
    EXPECT_FALSE(f.is_blank_line(4));
    EXPECT_TRUE(f.is_blank_line(5));  // the empty line after the last line feed
    EXPECT_FALSE(f.is_blank_line(6));
    EXPECT_FALSE(f.is_blank_line(0));
    EXPECT_FALSE(with_source("").is_blank_line(1));
}

TEST(FormatterComments, BlankLinesAroundComments) {
    Formatter f = with_source("// a\n\n\n\n// b\n\nx\n");
    std::string out;
    f.emit_comments_before(7, 1, out, true, false);
    EXPECT_EQ(out, "    // a\n\n    // b\n\n");
    EXPECT_EQ(f.next_comment, 2u);
    EXPECT_EQ(f.last_emitted_line, 5);
}

TEST(FormatterComments, PendingOnlyPrintsNothingWhenNoneIsDue) {
    Formatter f = with_source("x\n\n// later\n");
    std::string out;
    f.emit_comments_before(2, 0, out, true, true);
    EXPECT_EQ(out, "");
}

TEST(FormatterComments, NewlineOutsideLiterals) {
    // The line feed at offset 12 is inside the triple-quoted string, so the answer is the one
    // after it, at 17.
    EXPECT_EQ(first_newline_outside_literals("let s = \"\"\"a\nb\"\"\"\nx"), 17u);
    EXPECT_EQ(first_newline_outside_literals("let s = r#\"a\nb\"#"), std::string::npos);
    EXPECT_EQ(first_newline_outside_literals("f(x)\n"), 4u);
}

struct LiteralCase {
    const char* source;  // the literal starts at column 1 of line 1
    const char* text;    // the value the lexer stores
    bool is_string;
    bool is_char;
    const char* expected;
};

// The spelling in the source is kept only if it denotes the node's value. 0xFF is kept for 255,
// but for 254 the value itself is printed. Where no literal stands at the node's position, the
// value is quoted and escaped.
TEST(FormatterLiterals, WrittenFormWhenItDenotesTheValue) {
    const LiteralCase cases[] = {
        {"0xFF", "255", false, false, "0xFF"},
        {"0o17", "15", false, false, "0o17"},
        {"0b1010", "10", false, false, "0b1010"},
        {"1_000_000", "1000000", false, false, "1_000_000"},
        {"1.50", "1.50", false, false, "1.50"},
        {"2.5e-3", "2.5e-3", false, false, "2.5e-3"},
        {"1e3", "1e3", false, false, "1e3"},
        {"0xFF", "254", false, false, "254"},
        {"\"a\\tb\\\"c\"", "a\tb\"c", true, false, "\"a\\tb\\\"c\""},
        {"\"x {f(\"}\")} y\"", "x {f(\"}\")} y", true, false, "\"x {f(\"}\")} y\""},
        {"r##\"say \"hi\"\"##", "say \"hi\"", true, false, "r##\"say \"hi\"\"##"},
        {"\"\"\"one\ntwo\"\"\"", "one\ntwo", true, false, "\"\"\"one\ntwo\"\"\""},
        {"'\\''", "'", false, true, "'\\''"},
        {"'\\n'", "\n", false, true, "'\\n'"},
        {"'a'", "a", false, true, "'a'"},
        {"'\xc3\xa9'", "\xc3\xa9", false, true, "'\xc3\xa9'"},
        {"'\\0'", "", false, true, "'\\0'"},  // the value is the NUL character, set below
        {"true", "true", false, false, "true"},
        // The parser placed it where no quote stands: canonical form.
        {"x", "t\tn\nr\r\\\"", true, false, "\"t\\tn\\nr\\r\\\\\\\"\""},
    };
    for (const LiteralCase& c : cases) {
        Formatter f = with_source(c.source);
        std::string text = std::string(c.text);
        // A string built from a C string stops at the first NUL, so the table cannot hold this
        // value and it is made here with an explicit length.
        if (std::string(c.source) == "'\\0'") text = std::string(1, '\0');
        AstLiteralExpr node(text, c.is_string, c.is_char, 1, 1);
        EXPECT_EQ(f.literal(&node), c.expected) << c.source;
    }
}

TEST(FormatterLiterals, NulCharWithoutSourceIsEscaped) {
    Formatter f = with_source("");
    AstLiteralExpr node(std::string(1, '\0'), false, true, 1, 1);
    EXPECT_EQ(f.literal(&node), "'\\0'");
}

TEST(FormatterLiterals, NumberSpelling) {
    EXPECT_TRUE(number_spelling_matches("0x_ff", "255"));
    EXPECT_FALSE(number_spelling_matches("0q12", "12"));
    EXPECT_FALSE(number_spelling_matches("0xFFFFFFFFFFFFFFFFFF", "1"));
    EXPECT_TRUE(number_spelling_matches("1.0", "1"));
    EXPECT_FALSE(number_spelling_matches("1.0x", "1"));
}

TEST(FormatterSpans, BlanksNormalisedOutsideQuotes) {
    struct SpanCase {
        const char* source;
        const char* expected;
    };
    const SpanCase cases[] = {
        {"Some( ( a,b ) )=", "Some((a, b))"},
        {"Point {x:1,   y : 2}=", "Point {x:1, y : 2}"},
        {"(\"a  b\", 'c')=", "(\"a  b\", 'c')"},
        {"Pair(a,\n   b)=", "Pair(a, b)"},
        {"(\"q\\\"  x\" , y)=", "(\"q\\\"  x\", y)"},
        // Comments in a pattern are printed on their own lines, not inside the pattern.
        {"Point { x, // the x\n y /* and y */ }=", "Point { x, y }"},
    };
    for (const SpanCase& c : cases) {
        Formatter f = with_source(c.source);
        std::string s = c.source;
        int32_t line = 1;
        int32_t column = 1;
        // The equals sign marks the end of the span and is not part of it; the loop turns its
        // offset into a line and a column, both from 1. In the first case it is at offset 15, so
        // the span ends before column 16.
        for (char ch : s.substr(0, s.find('='))) {
            if (ch == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        EXPECT_EQ(f.source_text(1, 1, line, column), c.expected) << c.source;
    }
    EXPECT_EQ(with_source("abc").source_text(5, 1, 5, 2), "");
}

TEST(FormatterHelpers, GenericsMoveWhereBoundsIntoBrackets) {
    std::string where;
    std::vector<frontend::TypeParam> bounds = {{"T", {"Show", "Eq"}, 1, 1}, {"U", {"Clone"}, 1, 1},
                                               {"T", {"Clone"}, 1, 1}};
    // Both entries for T are merged in order behind its name. U is not among the parameters, so
    // its bound goes to the where text, which begins with a blank.
    EXPECT_EQ(format_generics({"'a"}, {"T"}, bounds, where), "<'a, T: Show + Eq + Clone>");
    EXPECT_EQ(where, " where U: Clone");
    // The where text still holds the last result; the call must clear it, not add to it.
    EXPECT_EQ(format_generics({}, {}, {}, where), "");
    EXPECT_EQ(where, "");
}

TEST(FormatterHelpers, AttributeQuoting) {
    EXPECT_EQ(quote_attribute_string("a\tb\nc\"d\\e\r"), "\"a\\tb\\nc\\\"d\\\\e\r\"");
    std::string out;
    // An empty list writes nothing. Otherwise the indentation comes after the line feed, ready for
    // what follows the attribute.
    format_attribute(out, "    ", "link", {});
    EXPECT_EQ(out, "");
    format_attribute(out, "    ", "link", {"m", "c"});
    EXPECT_EQ(out, "#[link(\"m\", \"c\")]\n    ");
}

// The answer depends on both sides of the break: an opening brace continues after a name or a
// closing angle bracket, but not after a closing parenthesis. Leading blanks are skipped, and a
// star does not count as a continuation.
TEST(FormatterHelpers, ContinuationStarts) {
    struct Case {
        const char* text;
        char previous;
        bool expected;
    };
    const Case cases[] = {
        {"  [1].len()", 'a', true}, {"-x", ')', true},       {"print(x)", ')', false}, {"{", 'a', true},
        {"{", ')', false},          {"{", '>', true},        {"\t.m()", 'a', true},    {"", 'a', false},
        {"|x| x", 'a', true},       {"&y", '1', true},       {"+1", 'a', true},        {"*p = 1", 'a', false},
    };
    for (const Case& c : cases) EXPECT_EQ(starts_as_continuation(c.text, c.previous), c.expected) << c.text;
}

}  // namespace
}  // namespace kest::fmt
