#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lsp/utf16_columns.h"

using namespace kest::lsp;

namespace {

// "é" is two bytes and one unit, "€" three bytes and one unit, "😀" four bytes and
// two units (a surrogate pair).
const std::string kE = "\xc3\xa9";
const std::string kEuro = "\xe2\x82\xac";
const std::string kGrin = "\xf0\x9f\x98\x80";

struct Case {
    std::string line;
    int32_t bytes;
    int32_t units;
};

// Pairs that hold both ways: a character boundary and its UTF-16 column.
const std::vector<Case>& boundary_cases() {
    static const std::vector<Case> cases = {
        {"", 0, 0},
        {"abc", 2, 2},
        {"abc", 3, 3},
        {kE + "x", 2, 1},
        {kE + kE + " {count}", 5, 3},
        {kEuro + "x", 3, 1},
        {kGrin + "x", 4, 2},
        {kGrin + "x", 5, 3},
        {"a" + kE + kEuro + kGrin + "b", 10, 5},
        // Invalid bytes count one unit each: a lone continuation, a Latin-1 "é", a lead
        // byte cut short, an overlong form, an encoded surrogate, a value past U+10FFFF.
        {"\x80x", 1, 1},
        {"\xe9x", 2, 2},
        {"\xe2\x82x", 2, 2},
        {"\xf0" + kE + "x", 3, 2},
        {"\xc0\x80x", 2, 2},
        {"\xed\xa0\x80x", 3, 3},
        {"\xf4\x90\x80\x80x", 4, 4},
        {"\xff" + kGrin + "x", 5, 3},
        // Past the end of the line, by the same amount.
        {"ab", 7, 7},
        {kE, 4, 3},
        {kGrin, 10, 8},
        {"\r", 3, 3},
    };
    return cases;
}

}  // namespace

TEST(Utf16Columns, LineConversionsBothWays) {
    for (const Case& c : boundary_cases()) {
        EXPECT_EQ(line_utf16_column(c.line, c.bytes), c.units) << ::testing::PrintToString(c.line) << " " << c.bytes;
        EXPECT_EQ(line_byte_column(c.line, c.units), c.bytes) << ::testing::PrintToString(c.line) << " " << c.units;
    }
}

TEST(Utf16Columns, PositionsInsideACharacterAndNegativeColumns) {
    // A byte inside a character counts that character; a unit between the halves
    // of a surrogate pair gives the byte after it.
    EXPECT_EQ(line_utf16_column(kE + "x", 1), 1);
    EXPECT_EQ(line_utf16_column(kGrin + "x", 2), 2);
    EXPECT_EQ(line_byte_column(kGrin + "x", 1), 4);
    // A missing "character" reads as -1 and stays so.
    EXPECT_EQ(line_utf16_column(kE, -1), -1);
    EXPECT_EQ(line_byte_column(kE, -1), -1);
    EXPECT_EQ(line_byte_column(kGrin, INT32_MAX), INT32_MAX);
    EXPECT_EQ(line_utf16_column(kGrin, INT32_MAX), INT32_MAX - 2);
}

TEST(Utf16Columns, WholeTextPicksTheLine) {
    const std::string text = "fn main() {\n    println(\"" + kE + kE + " {count}\")\r\n" + kGrin + "\n";
    Utf16Columns columns(text);
    EXPECT_EQ(columns.to_utf16(0, 5), 5);
    EXPECT_EQ(columns.to_utf16(1, 18), 16);
    EXPECT_EQ(columns.to_bytes(1, 16), 18);
    // The carriage return is an ordinary byte of its line.
    EXPECT_EQ(columns.to_utf16(1, 26), 24);
    EXPECT_EQ(columns.to_utf16(2, 4), 2);
    EXPECT_EQ(columns.to_bytes(2, 2), 4);
    // Lines past the end, and negative lines, change nothing.
    EXPECT_EQ(columns.to_utf16(3, 9), 9);
    EXPECT_EQ(columns.to_utf16(40, 9), 9);
    EXPECT_EQ(columns.to_bytes(-1, 9), 9);
    EXPECT_EQ(columns.range_json(1, 18, 5), R"({"start":{"line":1,"character":16},"end":{"line":1,"character":21}})");
    // An ASCII text is left as it is.
    Utf16Columns ascii("abc\ndef");
    EXPECT_EQ(ascii.to_utf16(1, 2), 2);
    EXPECT_EQ(ascii.to_bytes(7, 12), 12);
}

TEST(Utf16Columns, LongLinesAgreeWithTheLineConversionsInAnyOrder) {
    // Lines far longer than the stretch a conversion walks, mixed characters, and
    // positions asked for in random order.
    const std::string pieces[] = {"a", kE, kEuro, kGrin, "\xff", "\xe2\x82", " "};
    std::mt19937 random(7);
    std::string text;
    std::vector<std::string> lines(3);
    for (std::string& line : lines) {
        while (line.size() < 20000) line += pieces[random() % std::size(pieces)];
        text += line + "\n";
    }
    Utf16Columns columns(text);
    for (int k = 0; k < 2000; ++k) {
        const int32_t l = static_cast<int32_t>(random() % lines.size());
        const int32_t at = static_cast<int32_t>(random() % 20500);
        EXPECT_EQ(columns.to_utf16(l, at), line_utf16_column(lines[l], at)) << l << " " << at;
        EXPECT_EQ(columns.to_bytes(l, at), line_byte_column(lines[l], at)) << l << " " << at;
    }
}

TEST(ReadPosition, ReadsTheCharacterAsUnitsOfTheLine) {
    const std::string text = "x\n" + kGrin + "abc\n";
    const std::string params = R"({"textDocument":{"uri":"file:///a"},"position":{"line":1,"character":3}})";
    const BytePosition at = read_position(params, text);
    EXPECT_EQ(at.line, 1);
    EXPECT_EQ(at.character, 5);
    const BytePosition missing = read_position("{}", text);
    EXPECT_EQ(missing.line, -1);
    EXPECT_EQ(missing.character, -1);
}

TEST(ReadPosition, ConvertsAsTheWholeTextTableDoes) {
    // Only the position's line is read; the answer must be the table's, for lines
    // past the end, the empty line after a final line feed, and an all-ASCII text.
    const std::string texts[] = {"x\n" + kGrin + "abc\n" + kE + kE, "ascii\nonly\n", kEuro + "\n\n" + kGrin, ""};
    for (const std::string& text : texts) {
        const Utf16Columns columns(text);
        for (int32_t line = -1; line <= 4; ++line) {
            for (int32_t character = -1; character <= 7; ++character) {
                const std::string params = R"({"position":{"line":)" + std::to_string(line) + R"(,"character":)" +
                                           std::to_string(character) + "}}";
                const BytePosition at = read_position(params, text);
                EXPECT_EQ(at.line, line);
                EXPECT_EQ(at.character, columns.to_bytes(line, character)) << text << " " << line << " " << character;
            }
        }
    }
}
