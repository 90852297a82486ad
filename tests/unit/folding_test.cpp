#include <gtest/gtest.h>

#include <string>

#include "lsp/folding.h"

using namespace kest::lsp;

namespace {

// "start-end kind" per region, in the order found.
std::string folds(const std::string& text) {
    std::string out;
    for (const FoldingRange& r : compute_folding_ranges(text)) {
        if (!out.empty()) out += ", ";
        out += std::to_string(r.start_line) + "-" + std::to_string(r.end_line);
        if (!r.kind.empty()) out += " " + r.kind;
    }
    return out;
}

}  // namespace

TEST(FoldingRanges, CommentsImportsAndBrackets) {
    struct Case { std::string text, want; };
    const Case cases[] = {
        {"", ""},
        {"fn main() {\n    body\n}", "0-1"},
        {"fn main() {\n}", ""},
        {"// a\n// b\n// c\nfn x() {}", "0-2 comment"},
        {"// only one\nx", ""},
        {"// a\n// b\n\n// c\n// d\nx", "0-1 comment, 3-4 comment"},
        // A comment after code does not make a comment line; code after a comment line does not stop it.
        {"x // a\n// b\n// c", "1-2 comment"},
        {"/* a\n b\n c\n d */\nx", "0-3 comment"},
        {"/* a\n\n c\n d */", "2-3 comment"},
        {"use a\nuse b\npub use c\nx", "0-2 imports"},
        {"import a\nimport b", "0-1 imports"},
        {"use a\n// note\nuse b", ""},
        {"use a\n\nuse b\nuse c", "2-3 imports"},
        {"use a {\n  b,\n}\nuse c", "0-1"},
        // Any closer pops the innermost opener.
        {"f(\n  a\n}", "0-1"},
        {"\"{\"\n// {\nx\n}", ""},
        // A string holding a brace does not take the block's own brace.
        {"for tok in toks {\n    if tok == \"{\" {\n        depth += 1\n    }\n    other()\n}", "1-2, 0-4"},
        // Inner regions come before the enclosing one; comment runs before import runs at the end.
        {"fn a() {\n  if x {\n    y\n  }\n}", "1-2, 0-3"},
        {"use a\nuse b\n// c\n// d", "2-3 comment, 0-1 imports"},
        // A string continued with a backslash does not pull later lines up.
        {"fn main() {\n    let s = \"a \\\n b\"\n    f()\n}", "0-3"},
        {"}\n)\n]", ""},
        {"{\n{\n{\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(folds(c.text), c.want) << c.text;
}

TEST(FoldingRanges, DeepNestingIsLinear) {
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    EXPECT_EQ(compute_folding_ranges(text).size(), static_cast<size_t>(depth - 1));
}
