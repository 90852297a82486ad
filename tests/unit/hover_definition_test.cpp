// Hover and definition through the server object, with the stored module built by
// the parser: replies compared as exact text.
#include <gtest/gtest.h>

#include <sstream>

#include "lsp/server.h"
#include "support/parse_helpers.h"

using kest::lsp::LspServer;

namespace {

const char* kUri = "file:///w/shapes.kest";

const char* kShapes =
    "pub fn area(r: f32) -> f32 {\n"          // 0
    "    return r * r\n"                      // 1
    "}\n"                                     // 2
    "struct Pair<A, B> {\n"                   // 3
    "    a: A,\n"                             // 4
    "    b: B,\n"                             // 5
    "}\n"                                     // 6
    "enum Shape {\n"                          // 7
    "    Circle(f32),\n"                      // 8
    "    Square { side: f32 },\n"             // 9
    "}\n"                                     // 10
    "fn tick() {\n"                           // 11
    "}\n"                                     // 12
    "fn main() {\n"                           // 13
    "    let n = len(\"abc\")\n"              // 14
    "    let v: Vec<i32> = Vec::new()\n"      // 15
    "    let total = area(2.0) // for x in\n"  // 16
    "}\n";                                    // 17

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        server.documents[kUri] = kShapes;
        auto parsed = kest::testing::parse_source(kShapes);
        ASSERT_FALSE(parsed->engine.has_errors()) << parsed->diagnostics();
        server.modules[kUri] = std::move(parsed->module);
    }
    std::string reply() {
        std::string all = out.str();
        out.str("");
        size_t start = all.find("\r\n\r\n");
        return start == std::string::npos ? all : all.substr(start + 4);
    }
    static std::string params(int line, int character, const char* uri = kUri) {
        return std::string("{\"textDocument\":{\"uri\":\"") + uri + "\"},\"position\":{\"line\":" +
               std::to_string(line) + ",\"character\":" + std::to_string(character) + "}}";
    }
    std::istringstream in;
    std::ostringstream out;
    LspServer server{in, out};
};

std::string hover_reply(int id, const std::string& value) {
    return "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id) +
           ", \"result\": {\"contents\": {\"kind\": \"markdown\", \"value\": \"" + value + "\"}}}";
}

}  // namespace

TEST_F(Navigation, HoverTexts) {
    struct Case { int line, character; const char* value; };  // value nullptr: null result
    const Case cases[] = {
        {14, 12, "```kest\\nfn len(s: string) -> i32\\n```\\n\\nReturns length of string or collection"},
        {14, 15, "```kest\\nfn len(s: string) -> i32\\n```\\n\\nReturns length of string or collection"},
        {14, 11, nullptr},  // the blank before len
        {15, 11, "**Vec**\\n\\nDynamic array collection"},
        {15, 15, "**i32**\\n\\n32-bit signed integer"},
        {3, 8, "```kest\\nstruct Pair<A, B> {\\n    a: A,\\n    b: B,\\n}\\n```"},
        {7, 6, "```kest\\nenum Shape {\\n    Circle,\\n    Square,\\n}\\n```"},
        {16, 17, "```kest\\nfn area(r: f32) -> f32\\n```"},
        {11, 4, "```kest\\nfn tick() -> void\\n```"},
        {13, 4, "```kest\\nfn main() -> i32\\n```"},
        {0, 1, "**pub**\\n\\nPublic visibility modifier"},
        {0, 4, "**fn**\\n\\nFunction declaration keyword"},
        {16, 30, "**for**\\n\\nFor loop (for x in collection)"},  // a keyword inside a comment
        {1, 20, nullptr},   // past the end of the line
        {18, 0, nullptr},   // a line after the last one
        {-1, 0, nullptr},
    };
    for (const auto& c : cases) {
        server.handle_hover(7, params(c.line, c.character));
        std::string expected = c.value ? hover_reply(7, c.value) : "{\"jsonrpc\": \"2.0\", \"id\": 7, \"result\": null}";
        EXPECT_EQ(reply(), expected) << c.line << ":" << c.character;
    }
    // A document that is not open answers null, even on a keyword.
    server.handle_hover(8, params(0, 7, "file:///w/closed.kest"));
    EXPECT_EQ(reply(), "{\"jsonrpc\": \"2.0\", \"id\": 8, \"result\": null}");
}

TEST_F(Navigation, HoverUsesTheLastGoodModuleAndTheCurrentText) {
    // A broken edit keeps the stored module; the word comes from the new text.
    server.documents[kUri] = std::string("area(\n") + kShapes;
    server.handle_hover(1, params(0, 1));
    EXPECT_EQ(reply(), hover_reply(1, "```kest\\nfn area(r: f32) -> f32\\n```"));
    // Without a stored module only the tables answer.
    server.modules.clear();
    server.handle_hover(2, params(0, 1));
    EXPECT_EQ(reply(), "{\"jsonrpc\": \"2.0\", \"id\": 2, \"result\": null}");
}

TEST_F(Navigation, Definition) {
    auto found = [](int id, int line, int sc, int ec) {
        return "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id) + ", \"result\": {\"uri\": \"" +
               std::string(kUri) + "\", \"range\": {\"start\": {\"line\": " + std::to_string(line) +
               ", \"character\": " + std::to_string(sc) + "}, \"end\": {\"line\": " + std::to_string(line) +
               ", \"character\": " + std::to_string(ec) + "}}}}";
    };
    struct Case { int line, character; int decl_line, start, end; };  // decl_line -1: null
    const Case cases[] = {
        {16, 17, 0, 7, 11},   // a call of a top-level function
        {0, 8, 0, 7, 11},     // on the declared name itself
        {16, 20, 0, 7, 11},   // on the "(" right after the name
        {3, 9, 3, 7, 11},     // a struct
        {7, 7, 7, 5, 10},     // an enum
        {14, 13, -1, 0, 0},   // a builtin
        {15, 11, -1, 0, 0},   // a builtin type
        {9, 6, -1, 0, 0},     // a variant
        {16, 9, 16, 8, 13},   // a local variable: its binding
    };
    for (const auto& c : cases) {
        server.handle_definition(3, params(c.line, c.character));
        std::string expected = c.decl_line < 0 ? "{\"jsonrpc\": \"2.0\", \"id\": 3, \"result\": null}"
                                               : found(3, c.decl_line, c.start, c.end);
        EXPECT_EQ(reply(), expected) << c.line << ":" << c.character;
    }
}

// The stored module is the last one that parsed; after lines were deleted while a
// syntax error stands, its positions may point past the buffer or at other words.
TEST_F(Navigation, DefinitionOnlyWhereTheCurrentTextHoldsTheName) {
    const std::string null_reply = "{\"jsonrpc\": \"2.0\", \"id\": 4, \"result\": null}";
    struct Case { const char* what; std::string text; int line, character; std::string expected; };
    const Case cases[] = {
        {"the declaration's line now holds another word", "fn main() {\n    area(\n", 1, 5, null_reply},
        {"the declaration's line is past the end", "fn main() {\n    Pair(\n", 1, 5, null_reply},
        {"a longer word stands there now", "pub fn areas(r: f32) -> f32 {\n    area(\n", 1, 5, null_reply},
        {"the declaration is still in place, an error below it",
         "pub fn area(r: f32) -> f32 {\n    area(\n", 1, 5,
         "{\"jsonrpc\": \"2.0\", \"id\": 4, \"result\": {\"uri\": \"file:///w/shapes.kest\", \"range\": {\"start\": "
         "{\"line\": 0, \"character\": 7}, \"end\": {\"line\": 0, \"character\": 11}}}}"},
    };
    for (const auto& c : cases) {
        server.documents[kUri] = c.text;
        server.handle_definition(4, params(c.line, c.character));
        EXPECT_EQ(reply(), c.expected) << c.what;
    }
}

// A method written `fn Type.method` is answered at the method's own name.
TEST_F(Navigation, DefinitionOfAMethodWrittenAfterItsType) {
    const char* text = "struct Point {\n    x: f32,\n}\nfn Point.norm(self) -> f32 {\n    return self.x\n}\n"
                       "fn main() {\n    let n = norm\n}\n";
    auto parsed = kest::testing::parse_source(text);
    ASSERT_FALSE(parsed->engine.has_errors()) << parsed->diagnostics();
    server.documents[kUri] = text;
    server.modules[kUri] = std::move(parsed->module);
    server.handle_definition(5, params(7, 13));
    EXPECT_EQ(reply(), "{\"jsonrpc\": \"2.0\", \"id\": 5, \"result\": {\"uri\": \"file:///w/shapes.kest\", \"range\": "
                       "{\"start\": {\"line\": 3, \"character\": 9}, \"end\": {\"line\": 3, \"character\": 13}}}}");
}

// A beginner file analysed by the server: its declarations stay top-level declarations
// (hover and definition see the function), and definitions stand at the text as written,
// below a make block that the rewriting joins into one line and, for a struct the
// rewriting declares, at the literal that made it.
TEST(BeginnerNavigation, DefinitionsAtTheWrittenText) {
    const std::string text =
        "let _rolls = make 3 {\n"               // 0
        "    roll()\n"                          // 1
        "}\n"                                   // 2
        "fn area(r: f64) -> f64 {\n"            // 3
        "    return r * r\n"                    // 4
        "}\n"                                   // 5
        "say area(2.0)\n"                       // 6
        "let pet = Pet { name: \"Rex\" }\n"     // 7
        "say pet.name\n";                       // 8
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    server.documents[kUri] = text;
    server.analyze_document(kUri);
    ASSERT_NE(out.str().find("\"diagnostics\": []"), std::string::npos) << out.str();
    auto definition = [&](int line, int character) {
        kest::lsp::DefinitionLocation loc = server.find_definition(kUri, line, character);
        return loc.uri.empty() ? std::string("null")
                               : std::to_string(loc.start_line) + ":" + std::to_string(loc.start_character) + "-" +
                                     std::to_string(loc.end_character);
    };
    EXPECT_EQ(definition(6, 5), "3:3-7");
    EXPECT_EQ(definition(7, 11), "7:10-13");
    EXPECT_EQ(server.hover_markdown(kUri, 6, 5), "```kest\\nfn area(r: f64) -> f64\\n```");
}
