#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/rewriting/desugar.h"
#include "frontend/lexer/lexer.h"
#include "frontend/text/source_map.h"

namespace kf = kest::frontend;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// The written text at a 1-based position, as long as `length`.
std::string written_at(const std::string& text, kf::SourceMap::Position p, std::size_t length) {
    std::vector<std::string> lines = lines_of(text);
    if (p.line < 1 || static_cast<std::size_t>(p.line) > lines.size()) return "<no line>";
    const std::string& s = lines[p.line - 1];
    if (p.column < 1 || static_cast<std::size_t>(p.column) > s.size() + 1) return "<no column>";
    return s.substr(p.column - 1, length);
}

const char* const kProgram =
    "// a beginner program\n"
    "pet = Pet { name: \"Rex\", age: 3 }\n"
    "let rolls = make 3 {\n"
    "    roll()\n"
    "}\n"
    "ask who // the player\n"
    "repeat rolls.len() times {\n"
    "    say \"{who} rolled {pet.name}\"\n"
    "}\n"
    "every frame {\n"
    "    fade 0.5 by 2\n"
    "    if score is 3 {\n"
    "        circle(1, 2, score)\n"
    "    }\n"
    "}\n"
    "let n = ask_number \"How many?\" + make 2 { n }\n"
    "for each x in rolls {\n"
    "    say x\n"
    "}\n";

}  // namespace

// Every name the lexer reads from copied text stands at its mapped position in the
// text as written: across the joined make block, on rewritten lines, inside
// interpolations and after the declarations placed on the first line of the code.
TEST(SourceMap, CopiedNamesMapOntoTheWrittenText) {
    kf::Lexer lexer(kProgram, true);
    kf::TokenList tokens = lexer.tokenize();
    int checked = 0;
    for (const kf::Token& t : tokens) {
        // The lexer itself spells interpolations as calls of to_string at the brace.
        if (t.kind != kf::TokenKind::Identifier || t.text == "to_string") continue;
        kf::SourceMap::Position p = lexer.source_map.to_written(t.line, t.column);
        if (p.generated) continue;
        EXPECT_EQ(t.text, written_at(kProgram, p, t.text.size())) << t.text << " at " << t.line << ":" << t.column;
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// Generated text stands for the start of the written construct it came from.
TEST(SourceMap, GeneratedTextGoesToItsConstruct) {
    struct Case {
        const char* name;
        std::string text;
        std::string word;  // a name of the rewritten text, looked up at its first occurrence
        int line, column;  // where it is shown
        bool generated;
    };
    const Case cases[] = {
        {"say", "x = 1\n  say x + 1\n", "println", 2, 3, true},
        {"ask", "ask name\n", "read_line", 1, 1, true},
        {"ask_number", "let a = ask_number \"n\"\n", "read_number", 1, 9, true},
        {"repeat counter", "repeat 3 times {\n}\n", "__kest_repeat_0", 1, 1, true},
        {"every frame", "\n  every frame {\n  }\n", "play_every_frame", 2, 3, true},
        {"make block", "a = 1\nv = make 2 {\n  roll()\n}\n", "make_vec", 2, 5, true},
        {"implicit struct", "say 1\np = Point { x: 1 }\n", "struct", 2, 5, true},
        {"copied after a make block", "v = make 2 {\n  roll()\n}\nlater = 1\n", "later", 4, 1, false},
        {"copied after declarations", "p = Point { x: 1 }\n", "p", 1, 1, false},
    };
    for (const Case& c : cases) {
        kf::Lexer lexer(c.text, true);
        kf::TokenList tokens = lexer.tokenize();
        bool found = false;
        for (const kf::Token& t : tokens) {
            if (t.text != c.word) continue;
            kf::SourceMap::Position p = lexer.source_map.to_written(t.line, t.column);
            EXPECT_EQ(c.line, p.line) << c.name;
            EXPECT_EQ(c.column, p.column) << c.name;
            EXPECT_EQ(c.generated, p.generated) << c.name;
            found = true;
            break;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST(SourceMap, UnchangedTextIsTheIdentity) {
    kf::Lexer lexer("fn main() {\n    println(\"{x}\")\n}\n", true);
    lexer.tokenize();
    EXPECT_TRUE(lexer.source_map.is_identity());
    kf::SourceMap::Position p = lexer.source_map.to_written(2, 5);
    EXPECT_EQ(2, p.line);
    EXPECT_EQ(5, p.column);
}

// Composing two maps gives what tracing through both gives.
TEST(SourceMap, ComposedMapsAgreeWithTracingBoth) {
    const std::string source = "ab make 2 { c }\nsay d";
    bool beginner = false;
    kf::OffsetMap first, second;
    std::string mid = kf::rewrite_make_blocks(source, beginner, &first);
    std::string out = kf::desugar_beginner_lines(mid, beginner, &second);
    kf::OffsetMap both = kf::compose(second, first);
    for (std::size_t i = 0; i < out.size(); ++i) {
        kf::OffsetMap::Origin step = second.origin(i);
        kf::OffsetMap::Origin whole = first.origin(step.offset);
        kf::OffsetMap::Origin direct = both.origin(i);
        EXPECT_EQ(whole.offset, direct.offset) << i;
        EXPECT_EQ(step.generated || whole.generated, direct.generated) << i;
    }
}
