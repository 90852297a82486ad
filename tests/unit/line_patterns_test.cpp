// The hand-written line matchers of code actions and inlay hints, checked
// against std::regex (as the oracle) on short lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "lsp/code_action.h"
#include "lsp/inlay_hints.h"

using namespace kest::lsp;

namespace {

// Built once on first use and shared by both regex comparisons, so a line added here is checked
// against the drawing call and the let binding alike.
const std::vector<std::string>& sample_lines() {
    static const std::vector<std::string> lines = {
        "", "circle(10, 20, 5)", "    circle(10, 20, 5)", "rect (1, 2)", "draw_line(a)", "textbox(a)",
        "canvas.line(a)", "// paint(x)", "say \"text(\"", "line\t\v(", "fade", "fade(", "xfade(", "_rect(",
        "rect\r(", "background  ()", "texts(", "text(", "line2(", "9line(", "\xc3\xa9line(",
        "let x = 5", "    let mut total = -12", "let ratio = 0.5", "let big = 1e9", "let half = .5",
        "let s = \"a\" + b", "let ok = true", "let ok = true ", "let ok = true;", "let ok = !false",
        "let x: i32 = 5", "let (a, b) = p", "let a = 1; let b = 2.5", "outlet x = 1", "total = 3",
        "let ok = true\r", "let x =", "let x = ", "let x =  \r", "let x = \r", "let x =\r", "let mut = 5",
        "let mutable = 1", "let mut\tx=+3.", "let\tx\t=\t\"", "let x == 2", "let x = \t -4.25e3",
        "a.let x = 1", "let let x = 1", "let1 x = 2", "let _ = 7", "let x = 5\r\n", "let   mut   y   =   2",
        "letx = 1; let y = 2", "let x = 1 let", "let x\r= 1", "let x =\r 1",
    };
    return lines;
}

}  // namespace

TEST(DrawingCall, AgreesWithRegex) {
    // The word boundary rejects "xfade(" and "_rect(" but accepts "canvas.line(". Comments and
    // string contents are not treated specially, so "// paint(x)" counts as a call.
    static const std::regex pattern("\\b(background|fade|paint|circle|rect|line|text)\\s*\\(");
    for (const std::string& line : sample_lines()) {
        EXPECT_EQ(has_drawing_call(line), std::regex_search(line, pattern)) << line;
    }
}

TEST(LetBinding, AgreesWithRegex) {
    // Backtracking decides the odd cases. In "let mut = 5" no name follows the optional mut, so
    // mut itself becomes the name. The dot matches neither \r nor \n, so "let x =  \r" gives back
    // one blank and the initializer is " ", while "let x =\r" does not match.
    static const std::regex binding("\\blet(?:\\s+mut)?\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(.+)");
    static const std::regex fraction("^[-+]?[0-9]+\\.[0-9]");
    static const std::regex whole("^[-+]?[0-9]+");
    for (const std::string& line : sample_lines()) {
        std::smatch m;
        const bool want = std::regex_search(line, m, binding);
        LetBinding got;
        // Must be an ASSERT: the fields compared below mean something only when both matchers
        // agree that there is a binding.
        ASSERT_EQ(match_let_binding(line, got), want) << line;
        if (!want) continue;
        EXPECT_EQ(got.name_begin, static_cast<size_t>(m.position(1))) << line;
        EXPECT_EQ(got.name_end, static_cast<size_t>(m.position(1) + m.length(1))) << line;
        const std::string init = m.str(2);
        EXPECT_EQ(std::string(got.init), init) << line;
        std::string type;
        // The order matters: whole also matches the front of "0.5", so fraction has to be tried
        // first. "+3." has no digit after the point and is i32, ".5" gets no type, and "true;" is
        // not bool because the whole initializer is compared.
        if (!init.empty() && init[0] == '"') type = "string";
        else if (init == "true" || init == "false") type = "bool";
        else if (std::regex_search(init, fraction)) type = "f64";
        else if (std::regex_search(init, whole)) type = "i32";
        EXPECT_EQ(literal_type(got.init), type) << line;
    }
}

TEST(InlayHints, HintsInLineOrder) {
    // A hint sits just past the name: total on the second line spans columns 12 to 16, giving
    // character 17. The line with a written type yields no hint, and of two bindings on one line
    // only the first gets one.
    EXPECT_EQ(compute_inlay_hints("let x = 5\n    let mut total = -12\nlet r = 0.5\nlet s = \"a\"\r\nlet ok = true\r\n"
                                  "let x: i32 = 5\nlet a = 1; let b = 2.5"),
              "[{\"position\":{\"line\":0,\"character\":5},\"label\":\": i32\",\"kind\":1},"
              "{\"position\":{\"line\":1,\"character\":17},\"label\":\": i32\",\"kind\":1},"
              "{\"position\":{\"line\":2,\"character\":5},\"label\":\": f64\",\"kind\":1},"
              "{\"position\":{\"line\":3,\"character\":5},\"label\":\": string\",\"kind\":1},"
              "{\"position\":{\"line\":4,\"character\":6},\"label\":\": bool\",\"kind\":1},"
              "{\"position\":{\"line\":6,\"character\":5},\"label\":\": i32\",\"kind\":1}]");
    EXPECT_EQ(compute_inlay_hints(""), "[]");
}

TEST(InlayHints, MegabyteLinesDoNotCrash) {
    // The type follows from the form of the literal, not its value, so a million digits are still
    // i32.
    const std::string long_init = "let x = " + std::string(1 << 20, '7');
    EXPECT_EQ(compute_inlay_hints(long_init), "[{\"position\":{\"line\":0,\"character\":5},\"label\":\": i32\",\"kind\":1}]");
    // Every let is a possible start but no equals sign ever follows, so the matcher has to give up
    // on each one.
    std::string many_lets;
    while (many_lets.size() < (1u << 20)) many_lets += "let let ";
    EXPECT_EQ(compute_inlay_hints(many_lets), "[]");
    // A name is found here after a long run of blanks, and the match fails only at the end of the
    // line, where the equals sign is absent.
    const std::string spaces = "let" + std::string(1 << 20, ' ') + "x" + std::string(1 << 20, ' ');
    EXPECT_EQ(compute_inlay_hints(spaces), "[]");
}
