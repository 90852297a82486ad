// The formatting request on documents whose answer is fixed but whose diagnostics would
// not be: refusals, null answers and the option bounds, through the handler itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {
namespace {

// The body of the one reply the handler writes for the stored text.
std::string format_reply(const std::string& text, const std::string& options = "{\"tabSize\":4}") {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    server.documents["file:///d.kest"] = text;
    server.handle_formatting(3, "{\"textDocument\":{\"uri\":\"file:///d.kest\"},\"options\":" + options + "}");
    std::string framed = out.str();
    std::size_t body = framed.find("\r\n\r\n");
    EXPECT_NE(body, std::string::npos);
    return body == std::string::npos ? framed : framed.substr(body + 4);
}

std::string result_of(const std::string& reply) {
    const std::string head = "{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":";
    EXPECT_EQ(reply.compare(0, head.size(), head), 0) << reply;
    return reply.substr(head.size(), reply.size() - head.size() - 1);
}

TEST(FormattingRequest, AnswersWithoutAnEdit) {
    struct Case {
        const char* name;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"syntax error", "fn main( {\n", "null"},
        // The tree keeps nothing of these; replacing the text would delete them.
        {"ignored attribute", "#[inline]\nfn f() {\nprintln(\"x\")\n}\n", "[]"},
        {"lifetime bound", "fn f<'a, 'b: 'a>(x: &'a i32, y: &'b i32) {\nprintln(\"x\")\n}\n", "[]"},
        {"bounds of an impl without methods", "impl<T: Show> Marker for Box<T> {\n}\n", "[]"},
        {"arguments of an implemented trait", "impl Into<i32> for Foo {\nfn into(self) -> i32 {\nreturn 1\n}\n}\n", "[]"},
        {"pub on a constant", "pub const K = 1\nfn f() {\nx()\n}\n", "[]"},
        {"pub on a global", "pub count: i32 = 0\nfn f() {\nx()\n}\n", "[]"},
        {"pub on an impl", "pub impl Foo {\nfn a() {}\n}\n", "[]"},
        // Bytes the lexer drops, or hides behind a backslash, are not in the tree.
        {"text hidden behind a backslash", "fn f() {\nx() \\ note\n}\n", "[]"},
        {"non-ASCII letters in a name", "fn f() {\nlet caf\xc3\xa9 = 1\n}\n", "[]"},
        {"a multi-byte character literal", "fn f() {\nlet c = '\xc3\xa9'\n}\n", "[]"},
        {"a stray at sign", "fn f() {\nlet x = 1 @ 2\n}\n", "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(result_of(format_reply(c.text)), c.result) << c.name;
}

// Such bytes inside literals and comments are kept as written, so those documents are formatted.
TEST(FormattingRequest, FormatsBytesInsideLiteralsAndComments) {
    const char* const texts[] = {
        "fn f() {\nlet s = \"caf\xc3\xa9 @ \\\\\"\n}\n",
        "fn f() {\nprintln(\"{greet(\"Jos\xc3\xa9\")}\")\n}\n",
        "fn f() {\nlet r = r#\"a \\ `b` \xc3\xa9\"#\n}\n",
        "fn f() {\nx()  // caf\xc3\xa9 @ \\\n/* \xc3\xa9 */\n}\n",
        "fn f() {\nlet c = '\\\\'\nlet d = '@'\n}\n",
    };
    for (const char* text : texts) {
        EXPECT_EQ(result_of(format_reply(text)).rfind("[{\"range\"", 0), 0u) << text;
    }
}

// Beginner syntax and macro definitions are refused before anything is parsed, even
// with a syntax error after them.
TEST(FormattingRequest, RefusesBeginnerSyntaxAndMacroDefinitions) {
    EXPECT_EQ(result_of(format_reply("make Point {\n    x: 1\n}\n")), "[]");
    EXPECT_EQ(result_of(format_reply("say \"hi\"\nfn (\n")), "[]");
    EXPECT_EQ(result_of(format_reply("macro twice($x: expr) => $x * 2\nfn main() {\nprintln(\"{twice(2)}\")\n}\n")),
              "[]");
    EXPECT_EQ(result_of(format_reply("macro twice($x: expr) => $x * 2\nfn (\n")), "[]");
}

// A struct literal in a comment or a string, and a trait written on one line, are no
// beginner syntax: such documents are formatted.
TEST(FormattingRequest, FormatsStructLiteralsThatAreNoCode) {
    const char* const texts[] = {
        "// usage: Config { verbose: true }\nfn main() {\nprintln(\"x\")\n}\n",
        "fn main() {\nprintln(\"usage: Config { verbose: true }\")\n}\n",
        "/* Point { x: 1 } */\nfn main() {\nprintln(\"x\")\n}\n",
        "trait Greeter { fn greet(&self, name: string) -> string; }\nfn main() {\nprintln(\"x\")\n}\n",
    };
    for (const char* text : texts) {
        EXPECT_EQ(result_of(format_reply(text)).rfind("[{\"range\"", 0), 0u) << text;
    }
}

TEST(FormattingRequest, HugeTabSizeIsCapped) {
    const std::string reply = result_of(format_reply("fn f() {\nx()\n}\n", "{\"tabSize\":2147483647}"));
    EXPECT_NE(reply.find("\"newText\":\"fn f() {\\n" + std::string(32, ' ') + "x()\\n}\\n\""), std::string::npos)
        << reply;
}

TEST(FormattingRequest, BinaryBytesAndDeepNestingAreAnswered) {
    const std::string binary = result_of(format_reply(std::string("fn f() {\x01\xff\x00}", 12)));
    EXPECT_TRUE(binary == "null" || binary.rfind("[", 0) == 0) << binary;
    std::string deep = "fn f() {\nlet x = ";
    for (int i = 0; i < 100000; ++i) deep += "(";
    deep += "1";
    for (int i = 0; i < 100000; ++i) deep += ")";
    deep += "\n}\n";
    EXPECT_EQ(result_of(format_reply(deep)), "null");
}

// A line that starts with a beginner word is refused even when no rewriting rule took it,
// and so is a call of a macro the document does not define: formatted as written, each
// would be pulled apart into other statements.
TEST(FormattingRequest, RefusesNearMissesOfBeginnerSyntaxAndUnknownMacros) {
    const char* const refused[] = {
        "fn main() {\n    repeat 3 times { println(\"x\") }\n}\n",
        "fn main() {\n    every frame { // game loop\n    }\n}\n",
        "fn main() {\n    ask name // who\n}\n",
        "fn main() {\n\tfor  each x in xs {\n\t}\n}\n",
        "fn main() {\n    fade\n}\n",
        "fn main() {\n    let y = sq!(3)\n}\n",
        "fn main() {\n    println!(\"y\")\n}\n",
    };
    for (const char* text : refused) EXPECT_EQ(result_of(format_reply(text)), "[]") << text;
    // Names that only begin like a beginner word, and a negation after a name, are formatted.
    const char* const formatted[] = {
        "fn main() {\nsaying(1)\nmake_vec(2, || 1)\nforeach(x)\n}\n",
        "fn main() {\nlet a = b != (c)\n}\n",
    };
    for (const char* text : formatted) {
        EXPECT_EQ(result_of(format_reply(text)).rfind("[{\"range\"", 0), 0u) << text;
    }
}

// A document written with CRLF gets CRLF everywhere, also inside block comments and
// triple-quoted strings; one that is already formatted so gets no edit.
TEST(FormattingRequest, KeepsTheDocumentsLineEnding) {
    const std::string crlf = "fn main() {\r\n/* a\r\nb */\r\nlet s = \"\"\"x\r\ny\"\"\"\r\nprintln(s)  // end\r\n}\r\n";
    const std::string formatted =
        "fn main() {\r\n    /* a\r\nb */\r\n    let s = \"\"\"x\r\ny\"\"\"\r\n    println(s)  // end\r\n}\r\n";
    auto edit_of = [](const std::string& text) {
        return "[{\"range\":{\"start\":{\"line\":0,\"character\":0},\"end\":{\"line\":8,\"character\":0}},\"newText\":" +
               json_quote(text) + "}]";
    };
    EXPECT_EQ(result_of(format_reply(crlf)), edit_of(formatted));
    EXPECT_EQ(result_of(format_reply(formatted)), "[]");
    // A line feed alone in the first line keeps line feeds.
    std::string lf = formatted;
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) lf.erase(at, 1);
    EXPECT_EQ(result_of(format_reply(lf)), "[]");
}

}  // namespace
}  // namespace kest::lsp
