// One typo, one error: every single-token mistake a user makes in a correct program
// (a dropped bracket or comma, `->` for `=>`, `=` for `==`) is made in turn in every
// clean program of the fixtures, and what the server publishes is counted. A mistake
// that floods the file (five or more errors) may happen at most once in twenty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/lexer/lexer.h"
#include "support/published_diagnostics.h"

namespace {

namespace fs = std::filesystem;
using kest::frontend::Lexer;
using kest::frontend::Token;
using kest::frontend::TokenKind;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> errors_of(const std::string& text) {
    std::vector<std::string> errors;
    for (const std::string& d : kest::testing::published_diagnostics(text)) {
        if (d.rfind("error ", 0) == 0) errors.push_back(d);
    }
    return errors;
}

// The realistic programs that publish nothing: the corpus, and the other fixtures
// that list no diagnostics.
std::vector<fs::path> clean_programs() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const char* dir : {"", "programs", "fmt"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(KEST_FIXTURES_DIR) / dir, ec)) {
            if (entry.path().extension() != ".kest") continue;
            const std::string text = read_file(entry.path());
            if (text.find("//~ ") != std::string::npos || !errors_of(text).empty()) continue;
            out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Mistake {
    std::string where;  // file:line and what was done
    int line = 0;
    std::string text;
};

// Byte offset of a token, from its 1-based line and column.
std::size_t offset_of(const std::string& text, const Token& token) {
    std::size_t offset = 0;
    for (int line = 1; line < token.line && offset < text.size(); ++offset) {
        if (text[offset] == '\n') ++line;
    }
    return offset + static_cast<std::size_t>(token.column - 1);
}

// Every mistake of the kinds users make, one at a time.
std::vector<Mistake> mistakes_in(const fs::path& path) {
    const std::string text = read_file(path);
    Lexer lexer(text, false);
    std::vector<Mistake> out;
    for (const Token& token : lexer.tokenize()) {
        std::string replacement;
        switch (token.kind) {
            case TokenKind::LBrace:
            case TokenKind::RBrace:
            case TokenKind::LParen:
            case TokenKind::RParen:
            case TokenKind::Comma: break;
            case TokenKind::FatArrow: replacement = "->"; break;
            case TokenKind::EqualEqual: replacement = "="; break;
            default: continue;
        }
        const std::size_t at = offset_of(text, token);
        if (text.compare(at, token.text.size(), token.text) != 0) continue;  // not where the text has it
        Mistake m;
        m.line = token.line;
        m.where = path.filename().string() + ":" + std::to_string(token.line) + ":" + std::to_string(token.column) +
                  (replacement.empty() ? " without '" + token.text + "'" : " '" + replacement + "' for '" + token.text + "'");
        m.text = text.substr(0, at) + replacement + text.substr(at + token.text.size());
        out.push_back(std::move(m));
    }
    return out;
}

int line_of(const std::string& published) {
    // "error L:C message"
    const std::size_t space = published.find(' ');
    return std::atoi(published.c_str() + space + 1);
}

TEST(ParserRecovery, OneMistakeRarelyFloodsTheFile) {
    const std::vector<fs::path> programs = clean_programs();
    ASSERT_GE(programs.size(), 10u);
    std::size_t total = 0;
    std::size_t floods = 0;
    std::size_t far = 0;
    std::vector<std::string> flooded;
    for (const fs::path& path : programs) {
        for (const Mistake& m : mistakes_in(path)) {
            const std::vector<std::string> errors = errors_of(m.text);
            ++total;
            for (const std::string& e : errors) {
                // Statements only recovery left outside a function are no mistake of the user's.
                EXPECT_EQ(e.find("statements outside a function cannot be used together with 'fn main'"),
                          std::string::npos)
                    << m.where << ": " << e;
            }
            if (errors.size() >= 5) {
                ++floods;
                flooded.push_back(m.where + ": " + std::to_string(errors.size()) + " errors, first " + errors[0]);
            }
            for (const std::string& e : errors) {
                if (std::abs(line_of(e) - m.line) > 2) {
                    ++far;
                    break;
                }
            }
        }
    }
    ASSERT_GT(total, 1000u);
    std::string report;
    for (std::size_t i = 0; i < flooded.size() && i < 40; ++i) report += "\n  " + flooded[i];
    EXPECT_LE(floods * 20, total) << floods << " of " << total << " mistakes give five or more errors" << report;
    std::cout << "[ recovery ] " << total << " mistakes: " << floods << " give five or more errors, " << far
              << " an error more than two lines away\n";
}

}  // namespace
