// A burst of changes, as a client without debounce sends while the user types: the
// server reads what is already waiting before it analyses, analyses each document
// once per run of changes, answers a request against the text of its place in the
// stream, and publishes nothing for the text of a document closed within the burst.
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/server_process.h"

namespace {

using kest::testing::frame_message;
using kest::testing::json_string_body;

constexpr auto kTimeBound = std::chrono::seconds(60);
const std::string kUri = "file:///w/counter.kest";
const std::string kOtherUri = "file:///w/scratch.kest";

std::string change(const std::string& uri, const std::string& text) {
    return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                         uri + R"(","version":2},"contentChanges":[{"text":")" + json_string_body(text) + "\"}]}}");
}

std::string open(const std::string& uri, const std::string& text) {
    return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
                         uri + R"(","languageId":"kest","version":1,"text":")" + json_string_body(text) + "\"}}}");
}

// The user typing a number into an unindented function, one keystroke per change.
std::string counter_text(int value) {
    return "fn main() {\nlet count = " + std::to_string(value) + "\nprintln(\"{count}\")\n}\n";
}

// Replies are written with and without a blank after the colon.
bool is_reply(const std::string& body, int id) {
    const std::string n = std::to_string(id) + ",";
    return body.find("\"id\":" + n) != std::string::npos || body.find("\"id\": " + n) != std::string::npos;
}

bool is_publish_for(const std::string& body, const std::string& uri) {
    return body.find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
           body.find("\"uri\": \"" + uri + "\"") != std::string::npos;
}

TEST(Burst, AnalysesEachRunOfChangesOnceAndAnswersRequestsInPlace) {
    const std::string initialize =
        frame_message(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":null}})");
    std::string burst = open(kUri, counter_text(0));
    for (int value = 1; value <= 30; ++value) burst += change(kUri, counter_text(value));
    // Formatting computed on a newer text would corrupt the buffer.
    burst += frame_message(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/formatting","params":{"textDocument":{"uri":")" +
                           kUri + R"("},"options":{"tabSize":4,"insertSpaces":true}}})");
    for (int value = 31; value <= 60; ++value) burst += change(kUri, counter_text(value));
    burst += change(kUri, "fn main() {\n    let left_over = 60\n}\n");
    // Opened, edited and closed before anything was analysed.
    burst += open(kOtherUri, "let y = 1\n");
    burst += change(kOtherUri, "let y = 2\n");
    burst += frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" +
                           kOtherUri + R"("}}})");
    burst += frame_message(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
                           kUri + R"("},"position":{"line":0,"character":3}}})");
    burst += frame_message(R"({"jsonrpc":"2.0","id":4,"method":"shutdown"})");
    burst += frame_message(R"({"jsonrpc":"2.0","method":"exit"})");
    // One write of the whole burst, once the server has answered "initialize", so
    // every message of it is waiting when the server reads the first.
    ASSERT_LT(burst.size(), 60000u) << "the burst must fit the pipe in one write";

    const auto run = kest::testing::run_server_process(KEST_LSP_BINARY, initialize + burst, kTimeBound,
                                                       {{initialize.size(), 1}});
    ASSERT_FALSE(run.timed_out);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    std::string error;
    const std::vector<std::string> bodies = kest::testing::split_frames(run.out, error);
    ASSERT_EQ(error, "");

    std::vector<std::string> kinds;
    for (const std::string& body : bodies) {
        if (is_publish_for(body, kUri)) kinds.push_back("publish");
        else if (is_publish_for(body, kOtherUri)) kinds.push_back("publish other");
        else if (is_reply(body, 2)) kinds.push_back("formatting");
        else if (is_reply(body, 3)) kinds.push_back("hover");
        else kinds.push_back(body.substr(0, 40));
    }
    ASSERT_EQ(kinds.size(), 7u) << run.out;
    EXPECT_EQ(kinds[1], "publish");
    EXPECT_EQ(kinds[2], "formatting");
    EXPECT_EQ(kinds[3], "publish other");
    EXPECT_EQ(kinds[4], "publish");
    EXPECT_EQ(kinds[5], "hover");

    // The first run ends at the request: its text is the thirtieth, clean.
    EXPECT_NE(bodies[1].find("\"diagnostics\": []"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[2].find("let count = 30\\n"), std::string::npos) << bodies[2];
    // The closed document publishes only its empty list.
    EXPECT_NE(bodies[3].find("\"diagnostics\": []"), std::string::npos) << bodies[3];
    // The final state is the newest text's.
    EXPECT_NE(bodies[4].find("unused variable 'left_over'"), std::string::npos) << bodies[4];
    EXPECT_NE(bodies[5].find("fn main() -> "), std::string::npos) << bodies[5];
}

// `text` inside a JSON string as a client that escapes every non-ASCII character
// writes it (a byte-order mark, é, an emoji as a surrogate pair).
std::string escaped_string_body(const std::string& text) {
    std::string out = json_string_body(text);
    const std::pair<std::string_view, std::string_view> escapes[] = {
        {"\xEF\xBB\xBF", "\\ufeff"}, {"\xC3\xA9", "\\u00e9"}, {"\xF0\x9F\x98\x80", "\\ud83d\\ude00"}};
    for (const auto& [raw, escaped] : escapes) {
        for (size_t at = out.find(raw); at != std::string::npos; at = out.find(raw, at + escaped.size())) {
            out.replace(at, raw.size(), escaped);
        }
    }
    return out;
}

// The text of a change kept undecoded while the burst is read is decoded, once it is
// needed, exactly as a text sent as it is: same diagnostics, columns and formatting.
TEST(Burst, KeptTextIsDecodedAsSentAsItIs) {
    const std::string initialize =
        frame_message(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":null}})");
    // The warning stands after characters whose UTF-16 length differs from their bytes.
    const std::string newest = "\xEF\xBB\xBF" "fn main() {\n    let note = \"\xF0\x9F\x98\x80 caf\xC3\xA9 \\\"q\\\" \\\\\"; "
                               "let unused_total = 1\n    println(note)\n}\n";
    auto session = [&](bool escape) {
        auto text_change = [&](const std::string& text) {
            const std::string body = escape ? escaped_string_body(text) : json_string_body(text);
            return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                                 kUri + R"(","version":2},"contentChanges":[{"text":")" + body + "\"}]}}");
        };
        std::string burst = open(kUri, counter_text(0));
        // Replaced before it is needed: a malformed escape in it changes nothing.
        burst += frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                               kUri + R"("},"contentChanges":[{"text":"fn main() {\u12"}]}})");
        burst += text_change(newest);
        burst += frame_message(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/formatting","params":{"textDocument":{"uri":")" +
                               kUri + R"("},"options":{"tabSize":4,"insertSpaces":true}}})");
        burst += frame_message(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})");
        burst += frame_message(R"({"jsonrpc":"2.0","method":"exit"})");
        return kest::testing::run_server_process(KEST_LSP_BINARY, initialize + burst, kTimeBound,
                                                 {{initialize.size(), 1}});
    };
    const auto escaped = session(true);
    const auto plain = session(false);
    ASSERT_FALSE(escaped.timed_out);
    ASSERT_FALSE(plain.timed_out);
    EXPECT_EQ(escaped.out, plain.out);
    std::string error;
    const std::vector<std::string> bodies = kest::testing::split_frames(escaped.out, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(bodies.size(), 4u) << escaped.out;
    // Byte column 42 of the line, UTF-16 column 39: the emoji is 4 bytes, 2 units, é 2 bytes, 1 unit.
    EXPECT_NE(bodies[1].find(R"("start": {"line": 1, "character": 39})"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[1].find("unused variable 'unused_total'"), std::string::npos) << bodies[1];
    EXPECT_NE(bodies[2].find("caf\xC3\xA9"), std::string::npos) << bodies[2];
}

}  // namespace
