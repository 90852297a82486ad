// Definition and hover on what a beginner writes, through a server that analysed
// the document: a loose variable is answered at its first assignment, as a `let`
// is; a hover shows what the text says (a method's receiver, a field whose type
// it does not give) and never a word of the analysis.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lsp/server.h"

namespace {

// Runs whole beginner documents through a server's analysis and then calls its definition and
// hover lookups directly, with no request JSON in between. Each AnalysedDocument stores its text
// under this one URI, analyses it once in its constructor, and answers later queries from the
// state left in its own server. Queries take 0-based lines and characters, and the number beside
// each source line is the line a query names, so inserting a line shifts the expectations below
// it.
const char* kUri = "file:///w/game.kest";

class AnalysedDocument {
public:
    explicit AnalysedDocument(const std::string& text) {
        // The text has to be stored before the analysis, which receives just the URI and looks the
        // document up by it.
        server.documents[kUri] = text;
        server.analyze_document(kUri);
        // The analysis reports through the output stream. The match is exact, including the space
        // after the colon, so output without an empty diagnostics list leaves this false.
        clean = out.str().find("\"diagnostics\": []") != std::string::npos;
    }
    // "line:start-end" (0-based), or "null".
    std::string definition(int line, int character) const {
        const kest::lsp::DefinitionLocation loc = server.find_definition(kUri, line, character);
        // An empty URI is how the lookup says it found nothing. The end line is not part of the
        // result string, so a wrong one would go unnoticed here.
        if (loc.uri.empty()) return "null";
        return std::to_string(loc.start_line) + ":" + std::to_string(loc.start_character) + "-" +
               std::to_string(loc.end_character);
    }
    std::string hover(int line, int character) const { return server.hover_markdown(kUri, line, character); }

    bool clean = false;

private:
    // Both streams must stay declared above the server: members are initialised in declaration
    // order, and the server is constructed from them.
    std::istringstream in;
    std::ostringstream out;
    kest::lsp::LspServer server{in, out};
};

// The name score is both a loose variable and the parameter of bonus, so a lookup must respect
// scope. In the Player literal, x takes a variable while lives takes a number, which the hover
// test relies on.
const char* kGame =
    "score = 0\n"                                 // 0
    "start = 20\n"                                // 1
    "player = Player { x: start, lives: 3 }\n"    // 2
    "repeat 3 times {\n"                          // 3
    "    score = score + 1\n"                     // 4
    "}\n"                                         // 5
    "say score\n"                                 // 6
    "say player.x\n"                              // 7
    "fn bonus(score: i32) -> i32 {\n"             // 8
    "    return score * 2\n"                      // 9
    "}\n"                                         // 10
    "say bonus(score)\n";                         // 11

TEST(BeginnerDefinition, ALooseVariableIsAnsweredAtItsFirstAssignment) {
    const AnalysedDocument doc(kGame);
    // A failed analysis ends the test here instead of showing up as a mismatch at every position.
    ASSERT_TRUE(doc.clean);
    struct Case {
        const char* what;
        int line, character;
        const char* expected;
    };
    const Case cases[] = {
        {"a use", 6, 5, "0:0-5"},
        {"a use inside a block", 4, 13, "0:0-5"},
        {"a later assignment", 4, 4, "0:0-5"},
        {"the first assignment itself", 0, 2, "0:0-5"},
        {"a variable read in a literal", 2, 21, "1:0-5"},
        {"the parameter that hides it", 9, 12, "8:9-14"},
        {"the function still", 11, 5, "8:3-8"},
        {"the variable passed to it", 11, 11, "0:0-5"},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.definition(c.line, c.character), c.expected) << c.what;
}

// A variable whose first assignment stands inside a block of the loose statements is
// declared there for the whole file; a function's own variable of that name is not it.
TEST(BeginnerDefinition, AVariableFirstAssignedInABlockIsAnsweredThere) {
    const AnalysedDocument doc(
        "found = false\n"                 // 0
        "count = 0\n"                     // 1
        "while !found {\n"                // 2
        "    score = count * 2\n"         // 3
        "    count = count + 1\n"         // 4
        "    if score > 10 {\n"           // 5
        "        found = true\n"          // 6
        "    }\n"                         // 7
        "}\n"                             // 8
        "say score\n"                     // 9
        "fn twice(n: i32) -> i32 {\n"     // 10
        "    let score = n * 2\n"         // 11
        "    return score\n"              // 12
        "}\n"                             // 13
        "say twice(score)\n");            // 14
    ASSERT_TRUE(doc.clean);
    EXPECT_EQ(doc.definition(5, 8), "3:4-9");
    EXPECT_EQ(doc.definition(9, 5), "3:4-9");
    // The argument stands outside twice, so it resolves to the loose variable although the called
    // function has its own score.
    EXPECT_EQ(doc.definition(14, 11), "3:4-9");
    EXPECT_EQ(doc.definition(3, 6), "3:4-9");
    EXPECT_EQ(doc.definition(12, 12), "11:8-13");
}

TEST(BeginnerHover, ShowsWhatTheTextSays) {
    const AnalysedDocument game(kGame);
    // The field x is listed without a type because its value is a variable, while 3 gives lives an
    // i32. The expected line breaks are a backslash followed by n, not real newlines, so the
    // returned text is already escaped.
    EXPECT_EQ(game.hover(2, 11), "```kest\\nstruct Player {\\n    x,\\n    lives: i32,\\n}\\n```");
    const AnalysedDocument methods(
        "struct Counter { n: i32 }\n"                   // 0
        "impl Counter {\n"                              // 1
        "    fn tick(&mut self) {\n"                    // 2
        "        self.n += 1\n"                         // 3
        "    }\n"                                       // 4
        "    fn plus(self, by: i32) -> i32 {\n"         // 5
        "        self.n + by\n"                         // 6
        "    }\n"                                       // 7
        "    fn peek(&self) -> i32 {\n"                 // 8
        "        self.n\n"                              // 9
        "    }\n"                                       // 10
        "    fn take(mut self) -> i32 {\n"              // 11
        "        self.n = 0\n"                          // 12
        "        self.n\n"                              // 13
        "    }\n"                                       // 14
        "    fn zero() -> Counter {\n"                  // 15
        "        Counter { n: 0 }\n"                    // 16
        "    }\n"                                       // 17
        "}\n"                                           // 18
        "fn main() {\n"                                 // 19
        "    let mut c = Counter::zero()\n"             // 20
        "    c.tick()\n"                                // 21
        "    println(c.plus(2) + c.peek() + c.take())\n"  // 22
        "}\n");
    ASSERT_TRUE(methods.clean);
    struct Case {
        int line, character;
        const char* expected;
    };
    // The four calls cover the receivers &mut self, self, &self and mut self. The last case hovers
    // the declaration of tick and expects the same text as its call, with void shown for the
    // unwritten return type.
    const Case cases[] = {
        {21, 7, "```kest\\nfn tick(&mut self) -> void\\n```"},
        {22, 15, "```kest\\nfn plus(self, by: i32) -> i32\\n```"},
        {22, 27, "```kest\\nfn peek(&self) -> i32\\n```"},
        {22, 38, "```kest\\nfn take(mut self) -> i32\\n```"},
        {2, 8, "```kest\\nfn tick(&mut self) -> void\\n```"},
    };
    for (const Case& c : cases) EXPECT_EQ(methods.hover(c.line, c.character), c.expected) << c.line << ":" << c.character;
}

}  // namespace
