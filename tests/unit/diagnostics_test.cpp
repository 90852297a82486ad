/*
 * Drives DiagnosticEngine directly, with no lexer or parser, and compares what it stores and
 * renders with literal expectations. The tests follow a diagnostic's path: it enters through push
 * or one of the emitters, may be reworded on the way in, and is later written out by render_text
 * or render_json, the text form quoting the source lines registered with set_source or add_source.
 * An engine keeps what it is given, and current_file applies to whatever is added after it is set,
 * so the order of calls inside a test matters and table rows that emit use a fresh engine.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/diagnostics/diagnostics.h"

namespace {

using namespace kest::frontend;

TEST(DiagnosticPush, StampsFileAndStripsPrefixFromReadTextsOnly) {
    DiagnosticEngine engine;
    engine.current_file = "a.kest";
    Diagnostic d;
    d.kind = DiagnosticKind::Warning;
    d.message = "expected 'kest_kw_class'";
    d.help = "rename kest_kw_this";
    d.suggestion = "kest_kw_inline_x";
    d.code = "kest_kw_X1";
    // push overwrites this with the engine's current_file, so the stored diagnostic names
    // "a.kest".
    d.file = "b.kest";
    // The members are line, column, length and label. Labels that arrive through push lose the
    // prefix, while those given to add_related keep it.
    d.related.push_back({2, 3, 1, "kest_kw_template here"});
    engine.push(d);
    engine.push(d);

    ASSERT_EQ(engine.diagnostics.size(), 2u);  // duplicates are kept
    const Diagnostic& got = engine.diagnostics[0];
    EXPECT_EQ(got.file, "a.kest");
    EXPECT_EQ(got.message, "expected 'class'");
    EXPECT_EQ(got.help, "rename this");
    EXPECT_EQ(got.suggestion, "inline_x");
    EXPECT_EQ(got.related.at(0).label, "template here");
    // The code keeps its prefix; only message, help, suggestion and related labels are stripped.
    EXPECT_EQ(got.code, "kest_kw_X1");
    EXPECT_FALSE(engine.has_errors());
    EXPECT_TRUE(engine.has_warnings());
    EXPECT_EQ(engine.warning_count(), 2);
    EXPECT_EQ(engine.error_count(), 0);
}

TEST(DiagnosticEmitters, FillTheirFieldsAndAddRelatedToTheLast) {
    DiagnosticEngine engine;
    engine.add_related(1, 1, 1, "ignored");  // nothing to attach to yet
    EXPECT_FALSE(engine.has_diagnostics());

    // The message comes first here, then the help, then line, column and length. error_with_code
    // differs: it takes the code before the message.
    engine.error_with_help("cannot move 'kest_kw_this'", "clone it", 4, 7, 2);
    // Notes attach to the newest diagnostic, so this call has to come before the next emitter or
    // the note would land on the wrong error.
    engine.add_related(2, 5, 1, "kest_kw_moved here");
    engine.error_with_suggestion("unknown type 'Strng'", "String", 5, 1);
    engine.error_with_code("E9", "bad", 6, 2, 3);
    // report sets everything at once, in the order kind, message, line, column, length, code,
    // help, suggestion, related.
    engine.report(DiagnosticKind::Warning, "unused 'x'", 7, 3, 1, "W1", "remove it", "_x",
                  {RelatedNote{1, 1, 1, "declared"}});

    ASSERT_EQ(engine.diagnostics.size(), 4u);
    const Diagnostic& moved = engine.diagnostics[0];
    EXPECT_EQ(moved.kind, DiagnosticKind::Error);
    EXPECT_EQ(moved.message, "cannot move 'this'");
    EXPECT_EQ(moved.help, "clone it");
    EXPECT_EQ(moved.line, 4);
    EXPECT_EQ(moved.column, 7);
    EXPECT_EQ(moved.length, 2);
    ASSERT_EQ(moved.related.size(), 1u);
    EXPECT_EQ(moved.related[0].label, "kest_kw_moved here");  // stored as passed
    EXPECT_EQ(engine.diagnostics[1].suggestion, "String");
    // The call gave no length, and the default is 1.
    EXPECT_EQ(engine.diagnostics[1].length, 1);
    EXPECT_EQ(engine.diagnostics[2].code, "E9");
    const Diagnostic& unused = engine.diagnostics[3];
    EXPECT_EQ(unused.kind, DiagnosticKind::Warning);
    EXPECT_EQ(unused.code, "W1");
    EXPECT_EQ(unused.help, "remove it");
    EXPECT_EQ(unused.suggestion, "_x");
    EXPECT_EQ(unused.related.size(), 1u);
    EXPECT_EQ(engine.error_count(), 3);
    EXPECT_EQ(engine.warning_count(), 1);
    EXPECT_TRUE(engine.has_errors());
}

// The friendly text names the first quoted part of the message, or "that name" when nothing is
// quoted. For a type mismatch the original message moves into the help, so the detail about the
// types is not lost.
TEST(FriendlyWording, RewritesTheCommonestErrors) {
    struct Case {
        const char* message;
        const char* friendly;
        // An empty code together with an empty help marks a row that no rule matches, where the
        // message comes back unchanged.
        const char* code;
        const char* help;
    };
    const Case cases[] = {
        {"use of variable 'n' before its definition", "You're using 'n' before it has a value.", "B0002",
         "Move its `let` line above this use."},
        {"use of undeclared identifier 'x'; did you mean 'y'?", "I don't know 'x' yet.", "B0001",
         "Check the spelling: did you mean 'y'?."},
        {"call of undeclared function 'prnt'", "I don't know 'prnt' yet.", "B0001",
         "Define it with `let`, or check that it is written the same way everywhere."},
        {"use of undeclared identifier", "I don't know that name yet.", "B0001",
         "Define it with `let`, or check that it is written the same way everywhere."},
        {"cannot assign to immutable variable 'count'",
         "You're changing 'count', but it was made with plain `let`, so it can't change.", "B0005",
         "Write `let mut count = ...` where it is first made."},
        {"cannot assign to immutable variable", "You're changing that name, but it was made with plain `let`, so it can't change.",
         "B0005", "Write `let mut that name = ...` where it is first made."},
        // A quoted part shorter than three characters is used whole.
        {"immutable variable ''", "You're changing '', but it was made with plain `let`, so it can't change.", "B0005",
         "Write `let mut '' = ...` where it is first made."},
        {"type mismatch in assignment: expected i32, found string", "These two values don't fit together yet.", "B0004",
         "type mismatch in assignment: expected i32, found string"},
        {"invalid binary operator operands 'a' and 'b'", "These two values don't fit together yet.", "B0004",
         "invalid binary operator operands 'a' and 'b'"},
        // The first matching rule wins.
        {"undeclared identifier 'v' used before its definition", "You're using 'v' before it has a value.", "B0002",
         "Move its `let` line above this use."},
        {"expected ';'", "expected ';'", "", ""},
    };
    for (const auto& c : cases) {
        DiagnosticEngine engine;
        // Rewriting happens when error() stores the message, so the flag must be on before the
        // call.
        engine.friendly = true;
        engine.error(c.message, 3, 4, 2);
        ASSERT_EQ(engine.diagnostics.size(), 1u);
        const Diagnostic& d = engine.diagnostics[0];
        EXPECT_EQ(d.message, c.friendly) << c.message;
        EXPECT_EQ(d.code, c.code) << c.message;
        EXPECT_EQ(d.help, c.help) << c.message;
        EXPECT_EQ(d.line, 3);
        EXPECT_EQ(d.column, 4);
        EXPECT_EQ(d.length, 2);
    }
}

TEST(FriendlyWording, OnlyPlainErrorRewritesAndOnlyWhenOn) {
    const std::string text = "use of undeclared identifier 'x'";
    DiagnosticEngine friendly;
    friendly.friendly = true;
    // This text would be reworded by error(), as the undeclared identifier rows above show. The
    // other emitters must store it untouched even with the flag on.
    friendly.warning(text, 1, 1);
    friendly.error_with_help(text, "h", 1, 1);
    friendly.error_with_code("E1", text, 1, 1);
    friendly.report(DiagnosticKind::Error, text, 1, 1, 1, "", "", "", {});
    for (const Diagnostic& d : friendly.diagnostics) EXPECT_EQ(d.message, text);

    // The flag is left alone here, which shows that rewording is off by default.
    DiagnosticEngine plain;
    plain.error(text, 1, 1);
    EXPECT_EQ(plain.diagnostics.at(0).message, text);
    EXPECT_EQ(plain.diagnostics.at(0).code, "");
}

TEST(SourceLines, SplitAndLookUp) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A newline ends a line and does not open another, so "a\n" is one line and "\n\n" is two
    // empty ones. Only '\n' splits: the '\r' of a CRLF ending stays on the line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb", {"a\r", "b"}},
        {"\n\n", {"", ""}},
        {"x\n\ny\n", {"x", "", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_source_lines(c.text), c.lines) << c.text;

    DiagnosticEngine engine;
    engine.set_source("main.kest", "one\ntwo\n");
    engine.add_source("lib.kest", "alpha\n");
    engine.add_source("lib.kest", "beta\ngamma");  // same name: replaced
    EXPECT_EQ(engine.extra_sources.size(), 1u);
    // An empty name selects the primary source.
    EXPECT_EQ(engine.source_line("", 2), "two");
    EXPECT_EQ(engine.source_line("main.kest", 1), "one");
    EXPECT_EQ(engine.source_line("lib.kest", 2), "gamma");
    EXPECT_EQ(engine.source_line("never.kest", 1), "one");  // unknown names fall back to the primary lines
    // Lines count from 1. Zero, negative numbers and numbers past the end give an empty string;
    // the primary text has two lines, so 3 is already outside.
    EXPECT_EQ(engine.source_line("", 0), "");
    EXPECT_EQ(engine.source_line("", 3), "");
    EXPECT_EQ(engine.source_line("", -5), "");
}

// Renders into a string so that a test can compare the whole output, including the blank line that
// closes each diagnostic.
std::string text_of(const DiagnosticEngine& engine) {
    std::ostringstream out;
    engine.render_text(out);
    return out.str();
}

std::string json_of(const DiagnosticEngine& engine) {
    std::ostringstream out;
    engine.render_json(out);
    return out.str();
}

TEST(RenderText, CodedErrorInOneLineSource) {
    DiagnosticEngine engine;
    engine.set_source("a.kest", "let x = y + 1;");
    // Column 5 puts four spaces before the caret, and length 3 gives the caret plus two tildes. A
    // source of one line has no neighbours to show as context.
    engine.error_with_code("B0001", "I don't know 'y' yet.", 1, 5, 3);
    EXPECT_EQ(text_of(engine),
              "error[B0001]: I don't know 'y' yet.\n"
              "  --> a.kest:1:5\n"
              "     1 | let x = y + 1;\n"
              "       |     ^~~\n"
              "\n");
}

TEST(RenderText, ContextLinesNotesHelpAndSuggestion) {
    DiagnosticEngine engine;
    // Tabs are part of the test. The marker line repeats the tab of the source line, so the caret
    // lines up at any tab width: for column 9 it holds the tab, seven spaces and then the caret.
    engine.set_source("m.kest", "fn main() {\n\tlet s = make();\n\tuse_it(s);\n\n\tuse_it(s);\n}\n");
    engine.report(DiagnosticKind::Error, "use of moved value: 's'", 5, 9, 1, "", "clone it first", "s.clone()",
                  {RelatedNote{3, 9, 1, "value moved here"}, RelatedNote{40, 1, 1, "gone"}});
    engine.warning("unused", 2, 6, 1);
    EXPECT_EQ(text_of(engine),
              "error: use of moved value: 's'\n"
              "  --> m.kest:5:9\n"
              // line 4 is empty, so no line above; line 6 follows
              "     5 | \tuse_it(s);\n"
              "       | \t       ^\n"
              "     6 | }\n"
              "  note: value moved here\n"
              "     3 | \tuse_it(s);\n"
              "       | \t       -\n"
              "  note: gone (line 40)\n"
              "  help: clone it first\n"
              "  suggestion: s.clone()\n"
              "\n"
              "warning: unused\n"
              "  --> m.kest:2:6\n"
              "     1 | fn main() {\n"
              "     2 | \tlet s = make();\n"
              "       | \t    ^\n"
              "     3 | \tuse_it(s);\n"
              "\n");
}

TEST(RenderText, MarkerLengthIsCutAtTheLineAndNeverUnderflows) {
    struct Case {
        int column;
        int length;
        const char* marker;
    };
    // The length counts the caret, so 2 draws "^~", and both 0 and 1 draw a caret alone. Tildes
    // stop at the end of the text: from column 3 of "abcdef", a length of 100 still draws four
    // characters.
    const Case cases[] = {
        {3, 0, "  ^"},
        {3, 1, "  ^"},
        {3, 2, "  ^~"},
        {3, 100, "  ^~~~"},  // "abcdef" has four characters from column 3
        {6, 5, "     ^"},
        {7, 5, "      ^"},       // just past the end
        {10, 5, "         ^"},   // well past the end: a caret, no tildes
        {0, 3, "^~~"},           // a column before the line starts gives no indent
        {-4, 3, "^~~"},
    };
    for (const auto& c : cases) {
        DiagnosticEngine engine;
        engine.set_source("", "abcdef");
        engine.error("e", 1, c.column, c.length);
        const std::string text = text_of(engine);
        // Starting at the gutter bar fixes the indent, and ending with the newline makes a marker
        // with extra tildes fail to match.
        const std::string expected = "       | " + std::string(c.marker) + "\n";
        EXPECT_NE(text.find(expected), std::string::npos) << c.column << "/" << c.length << "\n" << text;
    }
}

TEST(RenderText, GutterWidthFollowsTheWidestNumberShown) {
    struct Case {
        int lines;
        int line;
        int width;
    };
    const Case cases[] = {
        {12, 10, 3}, {1001, 1000, 4}, {1001, 999, 4}, {999, 999, 3}, {99999, 10000, 5},
    };
    for (const auto& c : cases) {
        std::string source;
        for (int i = 0; i < c.lines; ++i) source += "x\n";
        DiagnosticEngine engine;
        engine.set_source("", source);
        engine.error("e", c.line, 1, 1);
        const std::string number = std::to_string(c.line);
        const std::string expected_line = "   " + std::string(c.width - number.size(), ' ') + number + " | x\n";
        const std::string expected_marker = "   " + std::string(c.width, ' ') + " | ^\n";
        const std::string text = text_of(engine);
        EXPECT_NE(text.find(expected_line), std::string::npos) << c.line << "\n" << text;
        EXPECT_NE(text.find(expected_marker), std::string::npos) << c.line << "\n" << text;
    }
}

TEST(RenderText, LocationLineAndExcerptSource) {
    DiagnosticEngine engine;
    engine.add_source("lib.kest", "pub fn f() {}\n");
    // Neither a current nor a primary file is set, so the location is given in words and no
    // excerpt follows, although lib.kest is registered.
    engine.error("no file anywhere", 3, 2);
    // Affects only what is added from here on; the first error keeps its empty file.
    engine.current_file = "lib.kest";
    engine.error("in lib", 1, 8);
    // Appending to the vector bypasses push, so nothing stamps the file and it stays empty despite
    // current_file. A kind without a label of its own prints as "diag".
    engine.diagnostics.push_back(Diagnostic{static_cast<DiagnosticKind>(7), "odd", 1, 1, 1, "", "", "", {}, ""});
    EXPECT_EQ(text_of(engine),
              "error: no file anywhere\n"
              "  --> line 3, column 2\n"
              "\n"
              "error: in lib\n"
              "  --> lib.kest:1:8\n"
              "     1 | pub fn f() {}\n"
              "       |        ^\n"
              "\n"
              "diag: odd\n"
              "  --> line 1, column 1\n"
              "\n");
}

TEST(RenderText, EmptyEngineWritesNothing) { EXPECT_EQ(text_of(DiagnosticEngine{}), ""); }

TEST(RenderJson, EmptyEngine) {
    // With nothing to report the output is still a complete object with an empty array, ended by a
    // newline.
    EXPECT_EQ(json_of(DiagnosticEngine{}), "{\"schema\":\"kest.diagnostics.v1\",\"file\":\"\",\"diagnostics\":[]}\n");
}

TEST(RenderJson, EveryMemberInOrderWithEscapes) {
    DiagnosticEngine engine;
    engine.primary_file = "dir\\a.kest";
    // Reported before current_file is set, so its file member is the primary file.
    engine.report(DiagnosticKind::Error, "bad\t\"x\"", 2, 3, 4, "B0004", "", "", {RelatedNote{1, 2, 3, "here"}});
    engine.current_file = "b.kest";
    // The omitted length is written as 1, and the empty texts and the empty related list are
    // written too, so each diagnostic has the same members.
    engine.warning("w", 5, 6);
    EXPECT_EQ(json_of(engine),
              "{\"schema\":\"kest.diagnostics.v1\",\"file\":\"dir\\\\a.kest\",\"diagnostics\":["
              "{\"kind\":\"error\",\"file\":\"dir\\\\a.kest\",\"code\":\"B0004\",\"message\":\"bad\\t\\\"x\\\"\","
              "\"line\":2,\"column\":3,\"length\":4,\"help\":\"\",\"suggestion\":\"\","
              "\"related\":[{\"line\":1,\"column\":2,\"length\":3,\"label\":\"here\"}]},"
              "{\"kind\":\"warning\",\"file\":\"b.kest\",\"code\":\"\",\"message\":\"w\","
              "\"line\":5,\"column\":6,\"length\":1,\"help\":\"\",\"suggestion\":\"\",\"related\":[]}"
              "]}\n");
}

TEST(JsonEscape, KeepsTheOutputValidJson) {
    struct Case {
        // These are std::string and not const char* so that a row can hold a NUL byte. That row
        // passes its length, since the literal would otherwise end at the NUL.
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\t\n\r\"\\", "\\t\\n\\r\\\"\\\\"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"\x01\x08\x0c\x1b\x1f", "\\u0001\\u0008\\u000c\\u001b\\u001f"},
        {" \x7f", " \x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_escape(c.in), c.out) << c.in;
}

}  // namespace
