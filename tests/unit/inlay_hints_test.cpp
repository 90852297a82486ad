// Inlay hints: never inside comments or strings, and, when the text parsed, the type the
// analysis found for the binding rather than a guess from the literal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/inlay_hints.h"

using namespace kest;
using lsp::compute_inlay_hints;

namespace {

// The hints of a text that parses, after the whole analysis, as the server gives them.
std::string analysed_hints(const std::string& text) {
    frontend::Lexer lexer(text, true);
    const frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::AstModule> module;
    {
        frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    EXPECT_FALSE(engine.has_errors()) << text;
    frontend::DiagnosticEngine analysis;
    {
        kest::frontend::SemanticAnalyzer analyzer_of_analysis(&analysis);
        kest::frontend::analyze_module(analyzer_of_analysis, module.get());
    }
    return compute_inlay_hints(text, module.get(), &lexer.source_map);
}

std::string hint(int line, int character, const std::string& type) {
    return "{\"position\":{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(character) +
           "},\"label\":\": " + type + "\",\"kind\":1}";
}

}  // namespace

TEST(InlayHints, NoneInCommentsOrStrings) {
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        {"// let x = 1\nlet y = 2", "[" + hint(1, 5, "i32") + "]"},
        {"/* let x = 1\nlet y = 2 */\nlet z = 3", "[" + hint(2, 5, "i32") + "]"},
        {"let s = \"let x = 1\"", "[" + hint(0, 5, "string") + "]"},
        {"say \"let x = 1\"", "[]"},
        {"let t = \"\"\"\nlet x = 1\n\"\"\"", "[" + hint(0, 5, "string") + "]"},
        {"let t = \"a \\\nlet x = 1\"", "[" + hint(0, 5, "string") + "]"},
        {"f(\"{let}\") let k = 1", "[" + hint(0, 16, "i32") + "]"},
        // The first binding in code that the pattern takes, as before.
        {"let (a, b) = p; let c = 4", "[" + hint(0, 21, "i32") + "]"},
    };
    for (const Case& c : cases) EXPECT_EQ(compute_inlay_hints(c.text), c.want) << c.text;
}

TEST(InlayHints, TheAnalysisTypes) {
    const std::string text =
        "fn main() {\n"
        "    let ratio = 0.5\n"
        "    let big = 1e9\n"
        "    let n = \"abc\".len()\n"
        "    let same = \"a\" == \"b\"\n"
        "    let wide = 5 as f64\n"
        "    let count = 3\n"
        "    let label = \"n: \" + count.to_string()\n"
        "    let ok = true\n"
        "    println(\"{ratio} {big} {n} {same} {wide} {label} {ok}\")\n"
        "}\n";
    EXPECT_EQ(analysed_hints(text), "[" + hint(1, 13, "f32") + "," + hint(2, 11, "f32") + "," + hint(3, 9, "i32") +
                                        "," + hint(4, 12, "bool") + "," + hint(5, 12, "f64") + "," +
                                        hint(6, 13, "i32") + "," + hint(7, 13, "string") + "," +
                                        hint(8, 10, "bool") + "]");
    // The same text with no tree falls back on the literal's guess.
    EXPECT_EQ(compute_inlay_hints(text).substr(0, 1 + hint(1, 13, "f64").size()), "[" + hint(1, 13, "f64"));
}

TEST(InlayHints, NoneOnGeneratedBindings) {
    // The macro's body binding is made anew at every use; the one in main is the user's.
    const std::string macro =
        "macro twice($x: expr) => {\n"
        "    let before = 1\n"
        "    $x + $x + before\n"
        "}\n"
        "fn main() {\n"
        "    let a = twice!(2)\n"
        "    let b = 7\n"
        "    println(a + b)\n"
        "}\n";
    EXPECT_EQ(analysed_hints(macro), "[" + hint(6, 9, "i32") + "]");
    // A beginner script: the rewriting moves code into `main`, the hints stay where written.
    const std::string script = "say \"hi\"\nlet x = 5\nrepeat 3 times {\n    let k = 1.5\n    say k\n}\nsay x\n";
    EXPECT_EQ(analysed_hints(script), "[" + hint(1, 5, "i32") + "," + hint(3, 9, "f32") + "]");
}
