// The stores behind the published diagnostics: which tree a document keeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontend/syntax/ast.h"
#include "lsp/server.h"

namespace kest::lsp {
namespace {

// The server's documents and modules are both looked up by this URI, so all tests here speak of
// the same document.
const std::string kUri = "file:///w/a.kest";

// Stands in for an edit. The text must be stored first, because analyze_document takes only the
// URI and publishes nothing for a document it does not know.
void change(LspServer& server, const std::string& text) {
    server.documents[kUri] = text;
    server.analyze_document(kUri);
}

TEST(DocumentAnalysis, OnlyACleanParseReplacesTheStoredTree) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);

    change(server, "fn first() { }\n");
    // Checked before indexing, since operator[] on a map adds an empty entry for a missing key and
    // would hide the failure.
    ASSERT_EQ(server.modules.count(kUri), 1u);
    // Kept only to compare identity with the tree after the failed parse. It is not dereferenced,
    // as the server owns the tree and replaces it on the next clean parse.
    const frontend::AstModule* clean = server.modules[kUri].get();

    // A syntax error publishes the error and keeps the last good tree for the handlers.
    change(server, "fn first() 5\n");
    ASSERT_EQ(server.modules.count(kUri), 1u);
    EXPECT_EQ(server.modules[kUri].get(), clean);
    // at(0) throws if the tree has no declarations, and the cast gives null for any other kind of
    // declaration, which the ASSERT catches before the name is read.
    auto* kept = dynamic_cast<const frontend::AstFuncDecl*>(server.modules[kUri]->decls.at(0).get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->name, "first");

    change(server, "fn second() { }\n");
    auto* replaced = dynamic_cast<const frontend::AstFuncDecl*>(server.modules[kUri]->decls.at(0).get());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->name, "second");
}

TEST(DocumentAnalysis, NoTreeIsStoredBeforeACleanParse) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    change(server, "fn broken() 5\n");
    EXPECT_EQ(server.modules.count(kUri), 0u);
    // Severity 1 is an error in the Language Server Protocol, so the failed parse is reported even
    // though no tree is kept.
    EXPECT_NE(out.str().find("\"severity\": 1"), std::string::npos);
}

TEST(DocumentAnalysis, UnknownDocumentPublishesNothing) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    server.analyze_document(kUri);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(server.modules.empty());
}

TEST(DocumentAnalysis, CloseForgetsTextAndTree) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    // A clean parse fills both stores, so the zero counts below show that closing removed the
    // entries.
    change(server, "fn f() { }\n");
    server.handle_did_close("{\"textDocument\":{\"uri\":\"" + kUri + "\"}}");
    EXPECT_EQ(server.documents.count(kUri), 0u);
    EXPECT_EQ(server.modules.count(kUri), 0u);
}

// Hostile texts through the whole analysis: each publishes exactly one
// notification, with the errors it found, and nothing overflows the stack.
struct HostileCase {
    const char* name;
    std::string text;
};

// times must not be negative: the cast to size_t would turn it into a huge size for reserve.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. A failure then prints the short name and not a text that can be hundreds of
// kilobytes long.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileText : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileText, PublishesOneNotification) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    change(server, GetParam().text);
    const std::string sent = out.str();
    // rfind with position 0 can match only at the start, so this is a prefix test. The search from
    // 1 below then rules out a second message.
    EXPECT_EQ(sent.rfind("Content-Length: ", 0), 0u);
    EXPECT_EQ(sent.find("Content-Length: ", 1), std::string::npos);
    const size_t body = sent.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // Starts after the four bytes that end the header, whose own CR and LF would fail the check.
    // JSON does not allow raw control bytes in strings; the unsigned cast keeps bytes from 0x80 up
    // from comparing as negative.
    for (size_t i = body + 4; i < sent.size(); ++i) {
        ASSERT_GE(static_cast<unsigned char>(sent[i]), 0x20) << "raw control byte at " << i;
    }
    EXPECT_NE(sent.find("\"severity\": 1"), std::string::npos);
}

// At 100,000 levels, recursion that used only 100 bytes of stack per level would need about 10 MB.
constexpr int kDeep = 100000;

// Most rows nest deeply; error_on_every_line is wide instead, with its errors sharing one
// notification. The last row passes its length of 20 because the text holds a NUL byte.
const HostileCase kHostile[] = {
    {"parentheses", "fn main() { let x = " + repeat("(", kDeep) + "1" + repeat(")", kDeep) + " }\n"},
    {"brackets", "fn main() { let x = " + repeat("[", kDeep) + "1" + repeat("]", kDeep) + " }\n"},
    {"blocks", "fn main() " + repeat("{ ", kDeep) + repeat("}", kDeep) + "\n"},
    {"closures", "fn main() { let f = " + repeat("|| ", kDeep) + "1 }\n"},
    {"coalesce_chain", "fn main() { let x = a" + repeat(" ?? a", kDeep) + " }\n"},
    {"generic_types", "fn f(x: " + repeat("Vec<", kDeep) + "i32" + repeat(">", kDeep) + ") { }\n"},
    {"unclosed_openers", "fn main() { let x = " + repeat("([{", kDeep) + "\n"},
    {"attributes", repeat("#[a(", kDeep) + "fn f() { }\n"},
    {"error_on_every_line", repeat("fn f() 5\n", kDeep)},
    {"control_and_high_bytes", std::string("fn \x01 main(\x1b) \0 5 \x7f\xff\xfe", 20)},
};

INSTANTIATE_TEST_SUITE_P(Analysis, HostileText, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::lsp
