// End-to-end transcripts: each tests/lsp/transcripts/*.lsp file is one test.
// The runner frames the client messages, feeds them to the built server over a
// pipe, closes its input and compares every framed reply byte for byte.
//
// Directives, one per line:
//   # comment                   (blank lines are ignored too)
//   --> <json body>             a client message, framed with Content-Length
//   raw: <bytes>                sent as is; escapes \r \n \\ \xHH
//   <-- <json body>             the next server message expected
//   exit <status>               the expected exit status
// In message and reply lines, {{file:NAME}} becomes the JSON-escaped contents of
// tests/fixtures/NAME and {{raw:NAME}} its bytes as they are (without one final
// line feed), for replies that span lines.
//
// KEST_UPDATE_TRANSCRIPTS=1 writes the actual replies back into each transcript whose
// reply count matches, for the `<--` lines that hold no {{...}} substitution; review the
// result as a diff.
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/server_process.h"

namespace fs = std::filesystem;

namespace {

// Long enough for a sanitizer build on a loaded machine; a hang still fails.
constexpr auto kTimeBound = std::chrono::seconds(60);

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces {{file:NAME}} and {{raw:NAME}}; records an error for a missing fixture.
std::string substitute(const std::string& line, std::string& error) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        size_t open = line.find("{{", i);
        if (open == std::string::npos) break;
        size_t close = line.find("}}", open);
        std::string inner = close == std::string::npos ? "" : line.substr(open + 2, close - open - 2);
        bool json = inner.rfind("file:", 0) == 0;
        bool raw = inner.rfind("raw:", 0) == 0;
        if (!json && !raw) {
            out += line.substr(i, open + 2 - i);
            i = open + 2;
            continue;
        }
        out += line.substr(i, open - i);
        fs::path path = fs::path(KEST_FIXTURES_DIR) / inner.substr(json ? 5 : 4);
        if (!fs::is_regular_file(path)) error = "missing fixture " + path.string();
        std::string text = read_whole(path);
        if (json) {
            out += kest::testing::json_string_body(text);
        } else {
            if (!text.empty() && text.back() == '\n') text.pop_back();
            out += text;
        }
        i = close + 2;
    }
    out += line.substr(std::min(i, line.size()));
    return out;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape_raw(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char e = text[++i];
        if (e == 'r') {
            out += '\r';
        } else if (e == 'n') {
            out += '\n';
        } else if (e == '\\') {
            out += '\\';
        } else if (e == 'x' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += '\\';
            out += e;
        }
    }
    return out;
}

struct Transcript {
    std::string input;                  // every byte sent to the server
    // Input after a reply is sent once that reply has come, as an editor that waits
    // for it would; input with no reply between is sent in one go.
    std::vector<kest::testing::InputStage> stages;
    std::vector<std::string> expected;  // reply bodies, in order
    std::optional<int> exit_status;
    std::string error;                  // a malformed transcript
};

Transcript parse_transcript(const fs::path& path) {
    Transcript t;
    std::istringstream in(read_whole(path));
    std::string line;
    int number = 0;
    auto after = [&](size_t n) {
        std::string rest = line.substr(n);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        return rest;
    };
    size_t staged_replies = 0;
    auto stage_here = [&]() {
        if (t.expected.size() == staged_replies) return;
        staged_replies = t.expected.size();
        t.stages.push_back({t.input.size(), staged_replies});
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("-->", 0) == 0 || line.rfind("raw:", 0) == 0) stage_here();
        if (line.rfind("-->", 0) == 0) {
            std::string body = substitute(after(3), t.error);
            t.input += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        } else if (line.rfind("<--", 0) == 0) {
            t.expected.push_back(substitute(after(3), t.error));
        } else if (line.rfind("raw:", 0) == 0) {
            t.input += unescape_raw(after(4));
        } else if (line.rfind("exit ", 0) == 0) {
            t.exit_status = std::atoi(line.c_str() + 5);
        } else {
            t.error = "line " + std::to_string(number) + ": unknown directive: " + line;
        }
    }
    return t;
}

std::vector<fs::path> transcript_files() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(KEST_TRANSCRIPTS_DIR) / "transcripts", ec)) {
        if (entry.path().extension() == ".lsp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Replaces the body of every `<--` line without a substitution by the actual reply
// of the same index.
void rewrite_replies(const fs::path& path, const std::vector<std::string>& actual) {
    std::istringstream in(read_whole(path));
    std::ostringstream out;
    std::string line;
    size_t reply = 0;
    while (std::getline(in, line)) {
        if (line.rfind("<--", 0) == 0) {
            if (line.find("{{") == std::string::npos && reply < actual.size()) line = "<-- " + actual[reply];
            ++reply;
        }
        out << line << '\n';
    }
    std::ofstream(path, std::ios::binary) << out.str();
}

class Transcripts : public ::testing::TestWithParam<fs::path> {};

TEST_P(Transcripts, RepliesMatch) {
    const Transcript t = parse_transcript(GetParam());
    ASSERT_TRUE(t.error.empty()) << GetParam() << ": " << t.error;
    const kest::testing::ServerRun run = kest::testing::run_server_process(KEST_LSP_BINARY, t.input, kTimeBound, t.stages);
    ASSERT_FALSE(run.timed_out) << "server did not end within the time bound";
    ASSERT_FALSE(WIFSIGNALED(run.status)) << "server died by signal " << WTERMSIG(run.status) << "\n" << run.err;
    EXPECT_EQ(run.err, "") << "server wrote to standard error";
    if (t.exit_status) {
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), *t.exit_status);
    }
    std::string frame_error;
    const std::vector<std::string> actual = kest::testing::split_frames(run.out, frame_error);
    EXPECT_EQ(frame_error, "");
    std::ostringstream report;
    const size_t count = std::max(actual.size(), t.expected.size());
    bool same = actual.size() == t.expected.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string* want = i < t.expected.size() ? &t.expected[i] : nullptr;
        const std::string* got = i < actual.size() ? &actual[i] : nullptr;
        if (want && got && *want == *got) continue;
        same = false;
        report << "message " << (i + 1) << ":\n  expected: " << (want ? *want : "(nothing)")
               << "\n  actual:   " << (got ? *got : "(nothing)") << "\n";
    }
    if (!same && std::getenv("KEST_UPDATE_TRANSCRIPTS") && actual.size() == t.expected.size()) {
        rewrite_replies(GetParam(), actual);
    }
    EXPECT_TRUE(same) << report.str();
}

std::string test_name(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Lsp, Transcripts, ::testing::ValuesIn(transcript_files()), test_name);

}  // namespace
