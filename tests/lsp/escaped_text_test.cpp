// A client may write any character of a document as a JSON escape (Python's json
// module writes every non-ASCII character as \u00e9, a surrogate pair for an emoji).
// The same session sent once as raw UTF-8 and once escaped must get the same replies,
// byte for byte: the server analyses, formats and counts columns on the characters,
// not on how they were written.
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/server_process.h"

namespace fs = std::filesystem;

namespace {

using kest::testing::json_string_body;

constexpr auto kTimeBound = std::chrono::seconds(60);

std::string read_fixture(const std::string& name) {
    std::ifstream in(fs::path(KEST_FIXTURES_DIR) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code point of the valid UTF-8 character at s[i] and its length, or length 0
// for a byte that starts none (it stays a raw byte: JSON has no escape for it).
uint32_t decode_at(const std::string& s, size_t i, size_t& length) {
    auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    auto cont = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
    const unsigned lead = byte(i);
    length = 0;
    if (lead >= 0xC2 && lead <= 0xDF && cont(i + 1)) {
        length = 2;
        return ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    }
    if (lead >= 0xE0 && lead <= 0xEF && cont(i + 1) && cont(i + 2)) {
        const uint32_t cp = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) length = 3;
        return cp;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        const uint32_t cp = ((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
                            (byte(i + 3) & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) length = 4;
        return cp;
    }
    return 0;
}

// The inside of a JSON string with every non-ASCII character written as \uXXXX.
std::string escaped_body(const std::string& text) {
    const std::string plain = json_string_body(text);
    std::string out;
    char unit[8];
    for (size_t i = 0; i < plain.size();) {
        size_t length = 0;
        const uint32_t cp = static_cast<unsigned char>(plain[i]) < 0x80 ? 0 : decode_at(plain, i, length);
        if (length == 0) {
            out += plain[i++];
            continue;
        }
        if (cp >= 0x10000) {
            std::snprintf(unit, sizeof unit, "\\u%04x", 0xD800 + ((cp - 0x10000) >> 10));
            out += unit;
            std::snprintf(unit, sizeof unit, "\\u%04X", 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            std::snprintf(unit, sizeof unit, "\\u%04x", cp);
        }
        out += unit;
        i += length;
    }
    return out;
}

// `escaped`: every non-ASCII character of the texts as an escape, and the new name
// with an escaped ASCII letter, as a client may write it.
std::string session(bool escaped) {
    auto body = [escaped](const std::string& text) { return escaped ? escaped_body(text) : json_string_body(text); };
    const std::string uri = "file:///w/u.kest";
    const std::string doc = R"({"textDocument":{"uri":")" + uri + R"("},)";
    const std::vector<std::string> messages = {
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
            R"(","version":1,"text":")" + body(read_fixture("utf16.kest")) + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)" + doc +
            R"("position":{"line":8,"character":36}}})",
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/definition","params":)" + doc +
            R"("position":{"line":8,"character":36}}})",
        R"({"jsonrpc":"2.0","id":3,"method":"textDocument/rename","params":)" + doc +
            R"("position":{"line":6,"character":9},"newName":")" + (escaped ? R"(\u0074otal2)" : "total2") + R"("}})",
        R"({"jsonrpc":"2.0","id":4,"method":"textDocument/references","params":)" + doc +
            R"("position":{"line":8,"character":28},"context":{"includeDeclaration":true}}})",
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/semanticTokens/full","params":)" + doc + "}}",
        R"({"jsonrpc":"2.0","id":6,"method":"textDocument/formatting","params":)" + doc +
            R"("options":{"tabSize":4,"insertSpaces":true}}})",
        R"({"jsonrpc":"2.0","id":7,"method":"textDocument/inlayHint","params":)" + doc + "}}",
        R"({"jsonrpc":"2.0","id":8,"method":"textDocument/foldingRange","params":)" + doc + "}}",
        // A syntax error after the emoji.
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
            R"("},"contentChanges":[{"text":")" +
            body("fn main() {\n    let s = \"\xf0\x9f\x98\x80 caf\xc3\xa9\" )\n}\n") + R"("}]}})",
        R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})",
        R"({"jsonrpc":"2.0","method":"exit"})",
    };
    std::string input;
    for (const std::string& m : messages) input += kest::testing::frame_message(m);
    return input;
}

std::vector<std::string> replies(const std::string& input) {
    const kest::testing::ServerRun run = kest::testing::run_server_process(KEST_LSP_BINARY, input, kTimeBound);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    std::string error;
    std::vector<std::string> frames = kest::testing::split_frames(run.out, error);
    EXPECT_EQ(error, "");
    return frames;
}

TEST(EscapedText, SameRepliesAsRawUtf8) {
    const std::string raw_input = session(false);
    const std::string escaped_input = session(true);
    // The escaped session really holds no raw letter or emoji.
    ASSERT_EQ(escaped_input.find("\xc3\xa9"), std::string::npos);
    ASSERT_NE(escaped_input.find("\\ud83d\\uDE00"), std::string::npos);
    ASSERT_NE(escaped_input.find("\\u0074otal2"), std::string::npos);

    const std::vector<std::string> raw = replies(raw_input);
    const std::vector<std::string> escaped = replies(escaped_input);
    ASSERT_EQ(raw.size(), 11u);
    ASSERT_EQ(escaped.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(escaped[i], raw[i]) << "reply " << i + 1;

    // The replies are worth comparing: a hover, a rename to the decoded name, a
    // formatting edit that writes the characters themselves, and the error.
    EXPECT_NE(raw[1].find("fn area(r: f32) -> f32"), std::string::npos) << raw[1];
    EXPECT_NE(raw[3].find("\"newText\":\"total2\""), std::string::npos) << raw[3];
    EXPECT_NE(raw[6].find("\"newText\":"), std::string::npos) << raw[6];
    EXPECT_NE(raw[6].find(R"(\")" "\xf0\x9f\x98\x80 \xc3\xa9" R"(\")"), std::string::npos) << raw[6];
    EXPECT_EQ(raw[6].find("\\u00e9"), std::string::npos) << raw[6];
    EXPECT_NE(raw[9].find("\"start\": {\"line\": 1, \"character\": 22}"), std::string::npos) << raw[9];
}

}  // namespace
