/*
 * Pins down how scan_source cuts raw source text into tokens, including malformed input such as
 * unclosed strings and comments. The render helper flattens a token list into one line of text, so
 * a single string comparison covers order, kind, position, length and kept text. Lines and columns
 * count from zero. The remaining tests feed the scanner every byte value and check the small
 * helpers that query tokens and names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/light_scanner.h"

using namespace kest::lsp;

namespace {

// "W" word, "N" number, "S" string, "C" comment, "P" punctuation, then
// line:column:length and the text when the scanner keeps one.
std::string render(const std::string& text) {
    // Indexed by the numeric value of the token's kind, so the letters must stay in the order of
    // the enumerators; reordering either side changes the expected strings.
    static const char* kKinds = "WNSCP";
    std::string out;
    for (const ScanToken& t : scan_source(text)) {
        if (!out.empty()) out += ' ';
        out += kKinds[t.kind];
        out += std::to_string(t.line) + ":" + std::to_string(t.column) + ":" + std::to_string(t.length);
        if (!t.text.empty()) out += "'" + t.text + "'";
    }
    return out;
}

}  // namespace

TEST(LightScanner, TokensAndPositions) {
    struct Case { std::string text, want; };
    const Case cases[] = {
        {"", ""},
        {"  \n\t\n \r\n", ""},
        {"a\n\nb", "W0:0:1'a' W2:0:1'b'"},
        {"x // note", "W0:0:1'x' C0:2:7"},
        {"x // note\r\ny", "W0:0:1'x' C0:2:8 W1:0:1'y'"},
        {"a\r\n  b\r\n", "W0:0:1'a' W1:2:1'b'"},
        // Block comments: one token per non-empty line.
        {"/*\n\n*/", "C0:0:2 C2:0:2"},
        {"    /* a\n  b */", "C0:4:4 C1:0:6"},
        {"/*/ x", "C0:0:5"},
        {"/**/x", "C0:0:4 W0:4:1'x'"},
        {"/* never closed\nx", "C0:0:15 C1:0:1"},
        {"a / b", "W0:0:1'a' P0:2:1'/' W0:4:1'b'"},
        // Strings: interpolation braces hide nested quotes; a line feed ends an unclosed string.
        {"\"hi {name} there\"", "S0:0:17"},
        {"\"a {f(\"x\")} b\" z", "S0:0:14 W0:15:1'z'"},
        {"\"open { here\nnext", "S0:0:12 W1:0:4'next'"},
        {"\"a \\\" b\" c", "S0:0:8 W0:9:1'c'"},
        {"\"a}b\" c", "S0:0:5 W0:6:1'c'"},
        // A brace that opens no interpolation is text: the string ends where the lexer ends it.
        {"\"{\" {", "S0:0:3 P0:4:1'{'"},
        {"\"a {b\" c", "S0:0:6 W0:7:1'c'"},
        {"\"end\\", "S0:0:5"},
        {"\"cut\\\nx", "S0:0:5 W1:0:1'x'"},
        // A backslash before the line feed continues the string, one piece per line.
        {"\"a\\\nb\" c\nd", "S0:0:3 S1:0:2 W1:3:1'c' W2:0:1'd'"},
        {"\"a\\\n\\\n\" c", "S0:0:3 S1:0:1 S2:0:1 W2:2:1'c'"},
        {"r\"a\\\" b", "S0:0:5 W0:6:1'b'"},
        {"r\"open\nx", "S0:0:6 W1:0:1'x'"},
        {"hr\"x\"", "W0:0:2'hr' S0:2:3"},
        {"\"\"\"a\n\nb\"\"\" c", "S0:0:4 S2:0:4 W2:5:1'c'"},
        {"\"\"\"\"\"", "S0:0:5"},
        {"\"\"\"\"\"\"x", "S0:0:6 W0:6:1'x'"},
        {"\"\" x", "S0:0:2 W0:3:1'x'"},
        // Character literals, labels and lifetimes.
        {"'a'", "S0:0:3"},
        {"'\\n'", "S0:0:4"},
        {"''' x", "S0:0:3 W0:4:1'x'"},
        {"'outer: loop", "W0:0:6''outer' P0:6:1':' W0:8:4'loop'"},
        {"&'a str", "P0:0:1'&' W0:1:2''a' W0:4:3'str'"},
        {"' x", "W0:0:1''' W0:2:1'x'"},
        {"'\\", "W0:0:1''' P0:1:1'\\'"},
        {"'\n'", "W0:0:1''' W1:0:1'''"},
        // Numbers.
        {"3.14 1.2.3 0xFF 1_000 2u8 1e10", "N0:0:4'3.14' N0:5:5'1.2.3' N0:11:4'0xFF' N0:16:5'1_000' N0:22:3'2u8' N0:26:4'1e10'"},
        {"1..5", "N0:0:1'1' P0:1:1'.' P0:2:1'.' N0:3:1'5'"},
        {"1e-5", "N0:0:2'1e' P0:2:1'-' N0:3:1'5'"},
        {"1.", "N0:0:1'1' P0:1:1'.'"},
        // Punctuation pairs.
        {"a->b", "W0:0:1'a' P0:1:2'->' W0:3:1'b'"},
        {"x::y", "W0:0:1'x' P0:1:2'::' W0:3:1'y'"},
        {"p=>q", "W0:0:1'p' P0:1:2'=>' W0:3:1'q'"},
        {"a==b", "W0:0:1'a' P0:1:1'=' P0:2:1'=' W0:3:1'b'"},
        {"-", "P0:0:1'-'"},
        {"$x a$b _y", "W0:0:2'$x' W0:3:1'a' W0:4:2'$b' W0:7:2'_y'"},
        {"ab\xc3\xa9", "W0:0:2'ab' P0:2:1'\xc3' P0:3:1'\xa9'"},
        {"\v\f", "P0:0:1'\v' P0:1:1'\f'"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.text), c.want) << c.text;
}

TEST(LightScanner, ControlAndBinaryBytesNeverFail) {
    std::string text;
    // The counter is an int because an unsigned char could never reach 256 and end the loop.
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    // The double quote (34) comes after the line feed (10), so in one copy the string it opens
    // would run to the end of the text. The second copy supplies the line feed that ends it.
    text += text;
    const auto tokens = scan_source(text);
    for (const ScanToken& t : tokens) {
        EXPECT_EQ(t.text.find('\n'), std::string::npos);
        EXPECT_GE(t.length, 1);
    }
    EXPECT_EQ(tokens.back().line, 2);
}

TEST(LightScanner, PunctAndConstantHelpers) {
    const auto tokens = scan_source("a :: (");
    EXPECT_TRUE(scan_token_is_punct(tokens, 1, "::"));
    EXPECT_TRUE(scan_token_is_punct(tokens, 2, "("));
    // The text matches, but the token is a word, so the kind must be checked as well. The next two
    // lines ask for indexes past the three tokens, which must answer false.
    EXPECT_FALSE(scan_token_is_punct(tokens, 0, "a"));
    EXPECT_FALSE(scan_token_is_punct(tokens, 3, "("));
    EXPECT_FALSE(scan_token_is_punct(tokens, 1000, "("));
    EXPECT_TRUE(is_constant_name(""));
    EXPECT_TRUE(is_constant_name("MAX_LEN2"));
    EXPECT_FALSE(is_constant_name("Max"));
}
