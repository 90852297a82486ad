// Control flow, matches and patterns through the whole document analysis of the
// server: a clean program keeps its tree, and hostile nesting of patterns,
// matches and else-if chains publishes one clear error without exhausting the
// stack (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontend/syntax/ast.h"
#include "lsp/server.h"

namespace kest::lsp {
namespace {

const std::string kUri = "file:///w/m.kest";

// Stores the text straight into the server's documents and runs the analysis, with no didOpen
// message in between. `out` must be the stream the server was built on, or the returned string
// misses what it sent.
std::string analyse(LspServer& server, std::ostringstream& out, const std::string& text) {
    // Drops earlier output, so the result holds only what this analysis sends.
    out.str("");
    server.documents[kUri] = text;
    server.analyze_document(kUri);
    return out.str();
}

// `times` must not be negative: the cast would turn it into a huge size for reserve.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(MatchAnalysis, CleanProgramKeepsItsTree) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    const std::string sent = analyse(server, out,
                                     "fn main() {\n"
                                     "    match shape {\n"
                                     "        Shape::Rect { w, h: 0 } if w > 1 => w,\n"
                                     "        Some((a, 0)) => a,\n"
                                     "        1 | 2 => 0,\n"
                                     "        _ => { 0 }\n"
                                     "    }\n"
                                     "    when { x > 0 -> a, else -> b }\n"
                                     "    if let Some(v) = o { } else if let Node::Link(n) = o { }\n"
                                     "    while let (a, 1) = next() { }\n"
                                     "    for (k, v) in pairs { }\n"
                                     "    for i = 0; i < 10; i++ { }\n"
                                     "}\n");
    // The names are never declared, so the analysis reports them; the tree is
    // stored only after a parse without an error.
    EXPECT_NE(sent.find("publishDiagnostics"), std::string::npos) << sent;
    // This searches the whole output, so the word must not occur in the reports about undeclared
    // names either.
    EXPECT_EQ(sent.find("expected"), std::string::npos) << sent;
    // The server is new in this test, so the entry can only come from this analysis.
    EXPECT_EQ(server.modules.count(kUri), 1u);
}

struct HostileCase {
    const char* name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// object's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

constexpr int kDeep = 100000;

// Brackets and braces balance in each row, leaving size as the difficulty. flat_tuple_of_literals
// nests nothing deeply: its 100001 literals sit side by side in one tuple, and the same error is
// expected.
const HostileCase kHostile[] = {
    {"tuple_patterns", "fn main() { match x { " + repeat("(", kDeep) + "a" + repeat(")", kDeep) + " => 1 } }\n"},
    {"option_patterns", "fn main() { match x { " + repeat("Some(", kDeep) + "1" + repeat(")", kDeep) + " => 1 } }\n"},
    {"flat_tuple_of_literals", "fn main() { match x { (" + repeat("1, ", kDeep) + "1) => 1 } }\n"},
    {"if_let_pattern", "fn main() { if let " + repeat("(", kDeep) + "1" + repeat(")", kDeep) + " = x { } }\n"},
    {"match_in_arms", "fn main() { " + repeat("match a { _ => ", kDeep) + "0" + repeat(" }", kDeep) + " }\n"},
    {"when_in_arms", "fn main() { " + repeat("when { c -> ", kDeep) + "0" + repeat(" }", kDeep) + " }\n"},
    {"if_let_in_if_let", "fn main() { " + repeat("if let Some(1) = a { ", kDeep) + repeat("} ", kDeep) + "}\n"},
};

class DeepMatch : public ::testing::TestWithParam<HostileCase> {};

TEST_P(DeepMatch, PublishesOneNestingError) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    const std::string sent = analyse(server, out, GetParam().text);
    // The search starts at 1 to step over the header at position 0, so a hit is a second message.
    // Empty output would pass here too, but the ASSERT below stops it.
    EXPECT_EQ(sent.find("Content-Length: ", 1), std::string::npos) << "more than one message";
    const std::string message = "\"message\": \"this code is nested too deeply to parse\"";
    const size_t first = sent.find(message);
    ASSERT_NE(first, std::string::npos) << sent.substr(0, 400);
    // Looks for a second severity after the first. With none at all, npos + 1 wraps to 0 and the
    // search still finds nothing.
    EXPECT_EQ(sent.find("\"severity\"", sent.find("\"severity\"") + 1), std::string::npos)
        << "more than one diagnostic: " << sent.substr(0, 400);
}

// The row's name becomes the test's suffix, as in
// Analysis/DeepMatch.PublishesOneNestingError/tuple_patterns, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Analysis, DeepMatch, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::lsp
