// What a user has typed so far: every fixture program cut at each token boundary, as
// it stands and with the brackets an editor closes by itself appended, goes through
// the server's whole analysis. Each must end and publish; a parser loop that stops
// moving on shows here as a hang, which a watchdog turns into a failure naming the
// prefix instead of a test that never returns.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/lexer/lexer.h"
#include "lsp/server.h"

namespace {

namespace fs = std::filesystem;

// Far beyond what one small document costs, even in the sanitizer build.
constexpr auto kPerDocumentBound = std::chrono::seconds(10);

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Byte offsets where the tokens of `text` start (lexed as written, without rewriting).
std::vector<std::size_t> token_starts(const std::string& text) {
    std::vector<std::size_t> line_starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') line_starts.push_back(i + 1);
    }
    kest::frontend::Lexer lexer(text, false);
    std::vector<std::size_t> starts;
    for (const auto& token : lexer.tokenize()) {
        if (token.line < 1 || static_cast<std::size_t>(token.line) > line_starts.size()) continue;
        const std::size_t at = line_starts[token.line - 1] + static_cast<std::size_t>(std::max(token.column, 1) - 1);
        if (at <= text.size()) starts.push_back(at);
    }
    starts.push_back(text.size());
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// The closers an editor would have inserted after what was typed: an open string
// gets its quote, then every open bracket its partner, innermost first.
std::string auto_closers(const std::string& prefix) {
    std::string open;
    bool in_string = false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '/' && i + 1 < prefix.size() && prefix[i + 1] == '/') {
            while (i < prefix.size() && prefix[i] != '\n') ++i;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '(' || c == '[' || c == '{') open += c;
        else if ((c == ')' || c == ']' || c == '}') && !open.empty()) open.pop_back();
    }
    std::string closers = in_string ? "\"" : "";
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        closers += *it == '(' ? ')' : *it == '[' ? ']' : '}';
    }
    return closers;
}

// Runs `work` and aborts the whole program, naming `what`, if it does not end in time.
template <typename Work>
void within_bound(const std::string& what, Work&& work) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, kPerDocumentBound, [&] { return done; })) {
            std::fprintf(stderr, "analysis did not end for the document:\n%s\n", what.c_str());
            std::fflush(stderr);
            std::abort();
        }
    });
    work();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
}

// The whole analysis of one document and the notification it publishes.
void expect_published(kest::lsp::LspServer& server, std::ostringstream& out, const std::string& text) {
    const std::string uri = "file:///typing.kest";
    out.str("");
    server.documents[uri] = text;
    within_bound(text, [&] { server.analyze_document(uri); });
    ASSERT_NE(out.str().find("textDocument/publishDiagnostics"), std::string::npos) << text;
}

std::vector<fs::path> fixture_programs() {
    std::vector<fs::path> files;
    for (const char* folder : {"", "programs"}) {
        const fs::path dir = fs::path(KEST_FIXTURES_DIR) / folder;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (entry.is_regular_file() && entry.path().extension() == ".kest") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class TypingPrefixes : public ::testing::TestWithParam<fs::path> {};

TEST_P(TypingPrefixes, EveryPrefixIsAnsweredWithAndWithoutClosers) {
    const std::string text = read_file(GetParam());
    ASSERT_FALSE(text.empty());
    std::istringstream in;
    std::ostringstream out;
    kest::lsp::LspServer server(in, out);
    for (std::size_t cut : token_starts(text)) {
        const std::string prefix = text.substr(0, cut);
        expect_published(server, out, prefix);
        const std::string closers = auto_closers(prefix);
        if (!closers.empty()) expect_published(server, out, prefix + "\n" + closers);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TypingPrefixes, ::testing::ValuesIn(fixture_programs()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.parent_path().filename().string() + "_" +
                                                info.param.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The forms a student reaches by typing an enum pattern's bindings (and the fuzzer's
// find): each is answered at once with one error.
TEST(TypingPrefixes, HalfTypedEnumPatternBindings) {
    const char* const documents[] = {
        "match b{B::(\"\"}",
        "fn f() {\n    match s {\n        Shape::(\n    }\n}",
        "match b{B::(x}",
        "match b{B::(1}",
        "match b{B::{1}",
        "match b{B::{x: 1}",
        "match b{B::(x, 2, \"\" 3}",
        "fn f() {\n    match s {\n        Shape::Circle(r, \n    }\n}",
        "fn f() {\n    match s {\n        Shape::Rect { w, \n    }\n}",
    };
    std::istringstream in;
    std::ostringstream out;
    kest::lsp::LspServer server(in, out);
    for (const char* document : documents) {
        expect_published(server, out, document);
        EXPECT_NE(out.str().find("\"severity\": 1"), std::string::npos) << document;
    }
}

}  // namespace
