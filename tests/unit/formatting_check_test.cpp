// Formatting never changes the program: the parentheses that the grammar needs are kept,
// a call whose interpolated string is written without parentheses stays a call, and the
// check of the output refuses what reads as another program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "frontend/lexer/lexer.h"
#include "lsp/formatting.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "support/published_diagnostics.h"

namespace kest::lsp {
namespace {

// The new text of the one edit the request answers, or the result itself ("[]", "null")
// when it answers no edit.
std::string format_request(const std::string& text) {
    // The handler is called directly, so no message is read from the input and it stays empty; the
    // reply is collected in out.
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    // Stands in for opening the document. The key has to match the uri in the request below letter
    // for letter.
    server.documents["file:///w/f.kest"] = text;
    // The tab size of four and the spaces are what the expected texts in this file are indented
    // with.
    server.handle_formatting(1, R"({"textDocument":{"uri":"file:///w/f.kest"},"options":{"tabSize":4,"insertSpaces":true}})");
    const std::string reply = out.str();
    const std::string key = "\"newText\":\"";
    std::size_t at = reply.find(key);
    if (at == std::string::npos) {
        const std::size_t result = reply.find("\"result\":");
        // Skips the 9 characters of `"result":` and leaves out the brace that closes the message,
        // so the result has to be the last member. In `{"id":1,"result":[]}` the key is at 8 and
        // the size is 20: from 17 on, 20 - 8 - 10 = 2 characters, `[]`. A reply without a result
        // comes back whole, so that a failed comparison shows it.
        return result == std::string::npos ? reply : reply.substr(result + 9, reply.size() - result - 10);
    }
    at += key.size();
    // The end is the first quote that is not escaped. A backslash takes the character after it
    // along, so the `\"` of a string in the program does not end the text early.
    std::size_t end = at;
    while (end < reply.size() && reply[end] != '"') end += reply[end] == '\\' ? 2 : 1;
    // The slice is still JSON-escaped and has to be decoded before it can be compared. The view
    // points into reply, which lives until the function returns.
    return json_unescape(std::string_view(reply).substr(at, end - at));
}

// The members own their text, because program() joins many of the sources and expected texts at
// run time.
struct Case {
    std::string name;
    std::string source;
    std::string formatted;
};

// Each source is formatted to the exact text, which publishes what the source published
// and is left as it is when formatted again.
void run_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A row's source has to differ from its expected text: a document that needs no change is
        // answered with "[]", and that would be compared in place of the program.
        const std::string formatted = format_request(c.source);
        EXPECT_EQ(formatted, c.formatted) << c.name;
        // The source may well publish diagnostics of its own; what counts is that formatting
        // neither adds nor removes one.
        EXPECT_EQ(testing::published_diagnostics(formatted), testing::published_diagnostics(c.source)) << c.name;
        // "[]" is an empty list of edits. A further edit fails here, and so does "null".
        EXPECT_EQ(format_request(formatted), "[]") << c.name;
    }
}

// Already in formatted form, with a blank line at the end before main, so the same text can begin
// both the source and the expected output and a difference can only come from the body.
constexpr const char* kTypes =
    "struct P {\n    x: i32,\n}\n\nimpl P {\n    fn twice(self) -> i32 {\n        return self.x * 2\n    }\n}\n\n"
    "struct Bag {\n    items: Vec<i32>,\n}\n\nenum Shape {\n    Rect { w: f64, h: f64 },\n    Dot,\n}\n\n";

// The body has to end with a line feed, since the closing brace is added right behind it. Sources
// pass it without indentation, expected texts with four spaces.
std::string program(const std::string& body) { return std::string(kTypes) + "fn main() {\n" + body + "}\n"; }

// In a head the first open brace starts the body, so `match P { x: 1 } {` would take `P` alone as
// its subject. The parentheses therefore stay, but around the literal only: `(P { x: 1 }.x)`
// becomes `(P { x: 1 }).x`.
TEST(FormattingKeepsMeaning, StructLiteralsWhereABraceOpensTheBody) {
    run_table({
        {"a struct literal as the subject", program("let v = match (P { x: 1 }) {\nP { x } => x,\n}\nprintln(\"{v}\")\n"),
         program("    let v = match (P { x: 1 }) {\n        P { x } => x,\n    }\n    println(\"{v}\")\n")},
        {"a field of a struct literal as the subject",
         program("let v = match (P { x: 1 }.x) {\n1 => 2,\n_ => 3,\n}\nprintln(\"{v}\")\n"),
         program("    let v = match (P { x: 1 }).x {\n        1 => 2,\n        _ => 3,\n    }\n    println(\"{v}\")\n")},
        {"a field of a parenthesised struct literal",
         program("let v = match (P { x: 2 }).x {\n2 => 1,\n_ => 0,\n}\nprintln(\"{v}\")\n"),
         program("    let v = match (P { x: 2 }).x {\n        2 => 1,\n        _ => 0,\n    }\n    println(\"{v}\")\n")},
        {"an enum variant literal as the subject",
         program("let a = match (Shape::Rect { w: 1.0, h: 2.0 }) {\nShape::Rect { w, h } => w * h,\n_ => 0.0,\n}\n"
                 "println(\"{a}\")\n"),
         program("    let a = match (Shape::Rect { w: 1.0, h: 2.0 }) {\n        Shape::Rect { w, h } => w * h,\n"
                 "        _ => 0.0,\n    }\n    println(\"{a}\")\n")},
        {"a struct literal's field as the iterable",
         program("for v in (Bag { items: vec![1, 2] }).items {\nprintln(\"{v}\")\n}\n"),
         program("    for v in (Bag { items: vec![1, 2] }).items {\n        println(\"{v}\")\n    }\n")},
        {"in an if condition", program("if (P { x: 1 }).x == 1 {\nprintln(\"one\")\n}\n"),
         program("    if (P { x: 1 }).x == 1 {\n        println(\"one\")\n    }\n")},
        {"a method call in a while condition", program("while (P { x: 1 }).twice() > 5 {\nbreak\n}\n"),
         program("    while (P { x: 1 }).twice() > 5 {\n        break\n    }\n")},
        {"in an if expression's condition", program("let n = if (P { x: 1 }).x == 1 { 1 } else { 2 }\nprintln(\"{n}\")\n"),
         program("    let n = if (P { x: 1 }).x == 1 { 1 } else { 2 }\n    println(\"{n}\")\n")},
        {"in the head of a counting for", program("for i: i32 = (P { x: 0 }).x; i < 3; i++ {\nprintln(\"{i}\")\n}\n"),
         program("    for i: i32 = (P { x: 0 }).x; i < 3; i++ {\n        println(\"{i}\")\n    }\n")},
        // Inside brackets the literal needs nothing.
        {"in brackets inside a condition", program("if [P { x: 1 }].len() == 1 {\nprintln(\"one\")\n}\n"),
         program("    if [P { x: 1 }].len() == 1 {\n        println(\"one\")\n    }\n")},
    });
}

// A brace that begins a statement, a deferred expression or a closure's body opens a block, so an
// object standing there keeps its parentheses. Further right it does not need them: `({"a": 1}) ==
// ({"b": 2})` keeps the left pair and loses the right one, and after `let b =` both go.
TEST(FormattingKeepsMeaning, BracesThatWouldOpenABlock) {
    run_table({
        {"JSON object beginning a statement", "fn main() {\n({\"a\": 1}).len()\n}\n",
         "fn main() {\n    ({\"a\": 1}).len()\n}\n"},
        {"JSON object compared at the start of a statement",
         "fn main() {\nlet b = ({\"a\": 1}) == ({\"b\": 2})\n({\"a\": 1}) == ({\"b\": 2})\nprintln(\"{b}\")\n}\n",
         "fn main() {\n    let b = {\"a\": 1} == {\"b\": 2}\n    ({\"a\": 1}) == {\"b\": 2}\n    println(\"{b}\")\n}\n"},
        {"JSON object after defer", "fn main() {\ndefer ({\"a\": 1}).len()\n}\n",
         "fn main() {\n    defer ({\"a\": 1}).len()\n}\n"},
        {"JSON object as a closure's body", "fn main() {\nlet f = |v: i32| ({\"k\": v})\nf(1)\n}\n",
         "fn main() {\n    let f = |v: i32| ({\"k\": v})\n    f(1)\n}\n"},
    });
}

// The call is written out with parentheses, `shout "hi {name}"` becoming `shout("hi {name}")`,
// which leaves no doubt that the string is an argument. Without an interpolation `s "y"` is two
// statements and is split over two lines.
TEST(FormattingKeepsMeaning, InterpolatedStringWithoutParenthesesIsAnArgument) {
    run_table({
        {"method call and println",
         "struct G {\nn: i32,\n}\n\nimpl G {\nfn greet(self, s: String) -> String {\nreturn s\n}\n}\n\n"
         "fn main() {\nlet name = \"x\"\nlet g = G { n: 1 }\nlet line: String = g.greet \"dear {name}\"\nprintln \"{line}!\"\n}\n",
         "struct G {\n    n: i32,\n}\n\nimpl G {\n    fn greet(self, s: String) -> String {\n        return s\n    }\n}\n\n"
         "fn main() {\n    let name = \"x\"\n    let g = G { n: 1 }\n    let line: String = g.greet(\"dear {name}\")\n"
         "    println(\"{line}!\")\n}\n"},
        {"plain function",
         "fn shout(s: String) -> String {\nreturn s\n}\n\nfn main() {\nlet name = \"x\"\nlet loud = shout \"hi {name}\"\n"
         "println(loud)\n}\n",
         "fn shout(s: String) -> String {\n    return s\n}\n\nfn main() {\n    let name = \"x\"\n"
         "    let loud = shout(\"hi {name}\")\n    println(loud)\n}\n"},
        // A string without an interpolation is no argument for the analysis either.
        {"plain string", "fn main() {\nlet s = \"x\"\ns \"y\"\n}\n", "fn main() {\n    let s = \"x\"\n    s\n    \"y\"\n}\n"},
        {"interpolated string beginning a statement", "fn main() {\nlet n = 1\n\"{n}\".len()\n}\n",
         "fn main() {\n    let n = 1\n    \"{n}\".len()\n}\n"},
    });
}

// The grouped tokens are the analysis's tokens with each interpolated string's expansion
// folded back into the one string: the same brackets at the same positions, so the parser
// reads calls, statements and lines alike.
TEST(FormattingReading, GroupsInterpolatedStringsAsTheAnalysisLexes) {
    using frontend::TokenKind;
    // The texts cover one and several interpolations, strings that span lines, a string nested in
    // an interpolation, a line feed inside one, and braces in strings that are no interpolation at
    // all.
    const char* const texts[] = {
        "let line = g.greet \"dear {name}\"\n",
        "println \"{a} and {b}!\"\nf(\"{x}\")(\"y{z}\")\n",
        "let s = \"plain\" + \"{n}\".len()\n",
        "let t = \"\"\"first {a}\nsecond {b}\nthird\"\"\"\nnext(1)\n",
        "let u = \"{\" + \"} {not closed\"\n",
        "let v = \"{f(\"in {x}\")}\"\n",
        "let w = \"{a\nb}\"\n",
    };
    for (const char* text : texts) {
        const frontend::TokenList grouped = lex_as_analysed(text);
        frontend::Lexer lexer(text, true);
        const frontend::TokenList analysed = lexer.tokenize();
        // a walks the analysed tokens and g the grouped ones. The loop header moves both by one,
        // and a group moves them further by different amounts.
        std::size_t a = 0;
        for (std::size_t g = 0; g < grouped.size(); ++g, ++a) {
            // An ASSERT, because the next lines index with a.
            ASSERT_LT(a, analysed.size()) << text;
            const frontend::Token& mine = grouped[g];
            const frontend::Token& theirs = analysed[a];
            EXPECT_EQ(mine.kind, theirs.kind) << text << " token " << g;
            if (mine.kind == TokenKind::EndOfFile) continue;  // the rewriting drops a final line feed
            EXPECT_EQ(mine.line, theirs.line) << text << " token " << g;
            EXPECT_EQ(mine.column, theirs.column) << text << " token " << g;
            // A group is a parenthesis and a string at the same line and column, which written
            // source cannot produce: in `f("x")` the string starts one column after its
            // parenthesis. The bound on g makes sure that the token after the string exists too.
            const bool group = mine.kind == TokenKind::LParen && g + 2 < grouped.size() &&
                               (grouped[g + 1].kind == TokenKind::StringLiteral ||
                                grouped[g + 1].kind == TokenKind::MultiLineStringLiteral) &&
                               grouped[g + 1].line == mine.line && grouped[g + 1].column == mine.column;
            if (!group) continue;
            // Skip the expansion up to the parenthesis that closes it, which stands where
            // the grouped one does.
            int depth = 1;
            // a moves before it is read, since it still stands on the opening parenthesis that
            // depth already counts. Calls inside the interpolation raise and lower depth in
            // between, so the loop stops at the partner of the first parenthesis, or at the end of
            // the tokens.
            while (depth > 0 && ++a < analysed.size()) {
                if (analysed[a].kind == TokenKind::LParen) ++depth;
                if (analysed[a].kind == TokenKind::RParen) --depth;
            }
            // From the opening parenthesis over the string to the closing one, to match where a
            // now stands; the loop header then steps past both.
            g += 2;
            // The loop above also ends when the tokens run out with the parenthesis still open,
            // and then there is nothing to compare.
            ASSERT_LT(a, analysed.size()) << text;
            EXPECT_EQ(grouped[g].kind, TokenKind::RParen) << text;
            EXPECT_EQ(grouped[g].line, analysed[a].line) << text;
            EXPECT_EQ(grouped[g].column, analysed[a].column) << text;
        }
        // The loop is driven by the grouped tokens alone, so this is what catches analysed tokens
        // left over at the end.
        EXPECT_EQ(a, analysed.size()) << text;
    }
}

// The check itself, given the tree of an input and an output that a faulty printer might
// have written.
TEST(FormattingCheck, RefusesOutputThatReadsAsAnotherProgram) {
    // The output is written by hand and not printed by the formatter, so that wrong results can be
    // put in front of the check; same is the verdict expected of it.
    struct Row {
        const char* name;
        const char* input;
        const char* output;
        bool same;
    };
    // Two rows must be accepted: a change of layout, and a bound moved from a where clause into
    // the parameter list. The others lose or regroup something, such as `(1 + 2) * 3`, which is 9,
    // turned into `1 + 2 * 3`, which is 7.
    const Row rows[] = {
        {"layout only", "fn main() {\nlet v = (1 + 2) * 3\n}\n", "fn main() {\n    let v = (1 + 2) * 3\n}\n", true},
        {"bounds moved out of a where clause", "fn f<T>(x: T) where T: Show {\nx.show()\n}\n",
         "fn f<T: Show>(x: T) {\n    x.show()\n}\n", true},
        {"parentheses lost in arithmetic", "fn main() {\nlet v = (1 + 2) * 3\n}\n", "fn main() {\n    let v = 1 + 2 * 3\n}\n",
         false},
        {"struct literal subject without parentheses",
         "struct P {\nx: i32,\n}\nfn main() {\nlet v = match (P { x: 1 }) {\n_ => 1,\n}\n}\n",
         "struct P {\n    x: i32,\n}\n\nfn main() {\n    let v = match P { x: 1 } {\n        _ => 1,\n    }\n}\n", false},
        {"JSON object read as a block", "fn main() {\n({\"a\": 1}).len()\n}\n", "fn main() {\n    {\"a\": 1}.len()\n}\n",
         false},
        {"a call split in two", "fn main() {\nlet l = shout \"hi {n}\"\n}\n", "fn main() {\n    let l = shout\n    \"hi {n}\"\n}\n",
         false},
        {"a bound dropped", "fn f<T: Show>(x: T) {\nx.show()\n}\n", "fn f<T>(x: T) {\n    x.show()\n}\n", false},
        {"an attribute line moved away", "#[test]\nfn f() {\nx()\n}\n", "fn f() {\n    x()\n}\n", false},
        {"a line the beginner rewriting would take", "fn main() {\nlet s = 1\n}\n", "fn main() {\n    say s\n}\n", false},
    };
    for (const Row& row : rows) {
        FormattingReading input = read_for_formatting(row.input);
        // The module is used right below, so a row whose input does not parse ends the test here.
        ASSERT_EQ(input.status, FormattingReading::Parsed) << row.name;
        // The output goes in as plain text and the check reads it itself, so a text that splits
        // into other statements is caught as well.
        EXPECT_EQ(reads_as_same_program(input.module.get(), row.output), row.same) << row.name;
    }
}

// A file that cannot be opened gives an empty string and no error.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The check accepts what the formatter prints for every program it formats: every
// fixture and every text of the fuzzing corpus.
TEST(FormattingCheck, AcceptsTheFormatterOnEveryFixture) {
    namespace fs = std::filesystem;
    int checked = 0;
    // The second path is joined by the compiler from two adjacent literals, which works only while
    // the macro expands to a string literal.
    for (const char* dir : {KEST_FIXTURES_DIR, KEST_FIXTURES_DIR "/../fuzz/corpus"}) {
        std::error_code ec;
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".kest") paths.push_back(entry.path());
        }
        // Directory iteration has no specified order; sorting makes runs report failures in the
        // same order.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            const std::string text = read_file(path);
            FormattingReading input = read_for_formatting(text);
            // Texts that do not parse are expected here and are neither checked nor counted.
            if (input.status != FormattingReading::Parsed) continue;
            fmt::Formatter formatter(fmt::FormatOptions{});
            const std::string output = formatter.format(input.module.get(), text);
            // Has to come after format, whose output it speaks of. The check is owed only for
            // output that the formatter itself calls faithful.
            if (!formatter.faithful()) continue;
            EXPECT_TRUE(reads_as_same_program(input.module.get(), output)) << path << "\n--- formatted\n" << output;
            ++checked;
        }
    }
    // Fails when no text got as far as the check, so that skipping everything does not look like
    // success.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kest::lsp
