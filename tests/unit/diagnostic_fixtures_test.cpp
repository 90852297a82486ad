// Every fixture that states its diagnostics in `//~ error L:C message` (or
// `//~ warning ...`) lines publishes exactly those, in that order, when the
// server analyses it as an open document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "support/published_diagnostics.h"

namespace kest::lsp {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The `//~` lines of a fixture, each as "error 3:13 message".
std::vector<std::string> expected_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("//~ ");
        if (at != std::string::npos) out.push_back(line.substr(at + 4));
    }
    return out;
}

// The fixtures that list their diagnostics, and every program of the corpus: a
// realistic program that lists none must publish an empty list.
std::vector<fs::path> fixtures_with_expectations() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(KEST_FIXTURES_DIR, ec)) {
        if (entry.path().extension() != ".kest") continue;
        if (read_file(entry.path()).find("//~ ") != std::string::npos) out.push_back(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(fs::path(KEST_FIXTURES_DIR) / "programs", ec)) {
        if (entry.path().extension() == ".kest") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class DiagnosticFixture : public ::testing::TestWithParam<fs::path> {};

TEST_P(DiagnosticFixture, PublishesTheListedDiagnostics) {
    const std::string text = read_file(GetParam());
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    const std::string uri = "file:///fixtures/" + GetParam().filename().string();
    server.documents[uri] = text;
    server.analyze_document(uri);
    EXPECT_EQ(kest::testing::published_of(out.str()), expected_of(text));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DiagnosticFixture, ::testing::ValuesIn(fixtures_with_expectations()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.stem().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace kest::lsp
