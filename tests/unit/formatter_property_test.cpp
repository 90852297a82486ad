// The formatter never changes the program: over every fixture, the corpus of programs and
// mutations of them (comments at the end of and before every line, block comments between
// tokens, redundant parentheses, extra semicolons), the formatting request either refuses
// or answers a text that parses cleanly to the same tree, holds the same tokens and
// comments in order, and is refused (left as it is) when formatted again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmt/formatter.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/formatting.h"
#include "lsp/server.h"
#include "support/tree_printer.h"

namespace kest::fmt {
namespace {

using frontend::Token;
using frontend::TokenKind;
using frontend::TokenList;

struct Parsed {
    std::unique_ptr<frontend::AstModule> module;
    bool clean = false;
    std::string tree;  // without layout
};

// Read as the formatting request reads: interpolated strings grouped as the analysis groups them.
Parsed parse(const std::string& text) {
    frontend::TokenList tokens = lsp::lex_as_analysed(text);
    frontend::DiagnosticEngine engine;
    Parsed parsed;
    {
        frontend::Parser parser(tokens, &engine);
        parsed.module = parser.parse_module();
    }
    parsed.clean = !engine.has_errors() && !engine.has_warnings();
    if (parsed.clean) parsed.tree = testing::print_tree_without_layout(parsed.module.get());
    return parsed;
}

// The text of the edit the formatting request answers, or "" when it answers `[]`
// (refused, or nothing to change); `refused_or_null` tells the two apart from a failure.
struct Reply {
    bool edit = false;
    bool empty = false;  // `[]`
    std::string text;
};

Reply format_request(const std::string& text) {
    std::istringstream in;
    std::ostringstream out;
    lsp::LspServer server(in, out);
    server.documents["file:///p.kest"] = text;
    server.handle_formatting(1, "{\"textDocument\":{\"uri\":\"file:///p.kest\"},\"options\":{\"tabSize\":4,\"insertSpaces\":true}}");
    const std::string framed = out.str();
    Reply reply;
    const std::string key = "\"result\":";
    std::size_t at = framed.find(key);
    if (at == std::string::npos) return reply;
    at += key.size();
    if (framed.compare(at, 2, "[]") == 0) {
        reply.empty = true;
        return reply;
    }
    const std::string text_key = "\"newText\":\"";
    std::size_t t = framed.find(text_key, at);
    if (t == std::string::npos) return reply;
    t += text_key.size();
    std::string decoded;
    for (std::size_t i = t; i < framed.size() && framed[i] != '"'; ++i) {
        char c = framed[i];
        if (c != '\\' || i + 1 >= framed.size()) {
            decoded += c;
            continue;
        }
        char e = framed[++i];
        switch (e) {
            case 'n': decoded += '\n'; break;
            case 't': decoded += '\t'; break;
            case 'r': decoded += '\r'; break;
            case 'b': decoded += '\b'; break;
            case 'f': decoded += '\f'; break;
            case 'u': {
                unsigned value = 0;
                for (int k = 0; k < 4 && i + 1 < framed.size(); ++k) {
                    char h = framed[++i];
                    value = value * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                decoded += static_cast<char>(value);
                break;
            }
            default: decoded += e; break;
        }
    }
    reply.edit = true;
    reply.text = decoded;
    return reply;
}

bool opens_generic_parameters(const TokenList& tokens, std::size_t i) {
    if (tokens[i].kind != TokenKind::Less || i == 0) return false;
    if (tokens[i - 1].kind == TokenKind::KwImpl) return true;
    if (tokens[i - 1].kind != TokenKind::Identifier || i < 2) return false;
    const TokenKind before = tokens[i - 2].kind;
    return before == TokenKind::KwFn || before == TokenKind::KwStruct || before == TokenKind::KwEnum ||
           before == TokenKind::KwTrait || before == TokenKind::KwType;
}

// The tokens of a text as "kind:text" words, without what formatting may add, drop or
// respell: parentheses, semicolons, commas (trailing ones, those between `when` arms),
// the bounds of generic parameters (those of a `where` clause may be printed in the
// parameter list), the `_` of a catch-all `when` arm (printed `else`) and the order of
// an array type's two parts, and `t.0.1` against `(t.0).1`.
std::vector<std::string> token_words(const std::string& text) {
    frontend::Lexer lexer(text, false);
    const TokenList tokens = lexer.tokenize();
    std::vector<std::string> words;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::KwWhere) {
            while (i + 1 < tokens.size() && tokens[i + 1].kind != TokenKind::LBrace &&
                   tokens[i + 1].kind != TokenKind::Semicolon && tokens[i + 1].kind != TokenKind::EndOfFile) {
                ++i;
            }
            continue;
        }
        if (opens_generic_parameters(tokens, i)) {
            // Keep the parameter names: the first word after '<' and after each ',' at depth one.
            words.push_back("<");
            int depth = 1;
            bool name_next = true;
            while (depth > 0 && i + 1 < tokens.size() && tokens[i + 1].kind != TokenKind::EndOfFile) {
                const Token& t = tokens[++i];
                if (t.kind == TokenKind::Less) ++depth;
                if (t.kind == TokenKind::Greater) --depth;
                if (t.kind == TokenKind::GreaterGreater) depth -= 2;
                if (depth == 1 && t.kind == TokenKind::Comma) {
                    name_next = true;
                } else if (name_next && depth == 1) {
                    words.push_back(t.text);
                    name_next = false;
                }
            }
            words.push_back(">");
            continue;
        }
        // An array type `[T; N]` is printed in its other spelling `[N]T`.
        if (tokens[i].kind == TokenKind::LBracket && i + 4 < tokens.size() &&
            tokens[i + 1].kind == TokenKind::Identifier && tokens[i + 2].kind == TokenKind::Semicolon &&
            tokens[i + 3].kind == TokenKind::IntLiteral && tokens[i + 4].kind == TokenKind::RBracket) {
            for (std::size_t k : {i, i + 3, i + 4, i + 1}) {
                words.push_back(std::to_string(static_cast<int>(tokens[k].kind)) + ":" + tokens[k].text);
            }
            i += 4;
            continue;
        }
        // After a '.', `0.1` is two tuple indexes, whichever way they are spelled.
        if (tokens[i].kind == TokenKind::FloatLiteral && i > 0 && tokens[i - 1].kind == TokenKind::Dot) {
            const std::string& number = tokens[i].text;
            const std::size_t dot = number.find('.');
            if (dot != std::string::npos && number.find_first_not_of("0123456789.") == std::string::npos) {
                const std::string index = std::to_string(static_cast<int>(TokenKind::IntLiteral)) + ":";
                words.push_back(index + number.substr(0, dot));
                words.push_back(std::to_string(static_cast<int>(TokenKind::Dot)) + ":.");
                words.push_back(index + number.substr(dot + 1));
                continue;
            }
        }
        const TokenKind kind = tokens[i].kind;
        if (kind == TokenKind::LParen || kind == TokenKind::RParen || kind == TokenKind::Semicolon ||
            kind == TokenKind::Comma) {
            continue;
        }
        // A catch-all arm of `when` is printed as `else`.
        if (kind == TokenKind::Underscore ||
            (kind == TokenKind::KwElse && i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Arrow)) {
            words.push_back("_");
            continue;
        }
        words.push_back(std::to_string(static_cast<int>(kind)) + ":" + tokens[i].text);
    }
    return words;
}

// Where two lists first differ, with a few entries of each from there, for the message.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "";
    auto window = [i](const std::vector<std::string>& list) {
        std::string out;
        for (std::size_t k = i; k < list.size() && k < i + 6; ++k) out += " [" + list[k] + "]";
        return out;
    };
    return "at " + std::to_string(i) + ":\n  formatted" + window(a) + "\n  input    " + window(b);
}

std::vector<std::string> comment_texts(const std::string& text) {
    Formatter formatter(FormatOptions{});
    formatter.source = text;
    formatter.collect_comments();
    std::vector<std::string> texts;
    for (const Comment& c : formatter.comments) texts.push_back(c.text);
    return texts;
}

// Checks the property for one text that parses cleanly; false (with a failure
// reported) when it does not hold.
void check_faithful(const std::string& origin, const std::string& text, const Parsed& parsed) {
    const Reply first = format_request(text);
    ASSERT_TRUE(first.edit || first.empty) << origin << ": no answer\n" << text;
    if (!first.edit) return;
    const std::string& formatted = first.text;
    Parsed again = parse(formatted);
    ASSERT_TRUE(again.clean) << origin << ": the formatted text does not parse\n--- input\n"
                             << text << "\n--- formatted\n" << formatted;
    EXPECT_EQ(again.tree, parsed.tree) << origin << ": another program\n--- input\n" << text << "\n--- formatted\n"
                                       << formatted;
    EXPECT_EQ(first_difference(token_words(formatted), token_words(text)), "")
        << origin << ": other tokens\n--- input\n" << text << "\n--- formatted\n" << formatted;
    EXPECT_EQ(first_difference(comment_texts(formatted), comment_texts(text)), "")
        << origin << ": other comments\n--- input\n" << text << "\n--- formatted\n" << formatted;
    const Reply second = format_request(formatted);
    EXPECT_TRUE(second.empty) << origin << ": not a fixed point\n--- input\n" << text << "\n--- formatted\n"
                              << formatted << "\n--- formatted again\n" << second.text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::pair<std::string, std::string>> programs() {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* dir : {KEST_FIXTURES_DIR, KEST_FIXTURES_DIR "/../fuzz/corpus"}) {
        std::error_code ec;
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".kest") paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) found.emplace_back(path.filename().string(), read_file(path));
    }
    return found;
}

// Byte offset of each token of a text (EndOfFile excluded).
std::vector<std::size_t> token_offsets(const std::string& text) {
    std::vector<std::size_t> line_starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') line_starts.push_back(i + 1);
    }
    frontend::Lexer lexer(text, false);
    const TokenList tokens = lexer.tokenize();
    std::vector<std::size_t> offsets;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::EndOfFile || t.line < 1 || static_cast<std::size_t>(t.line) > line_starts.size()) {
            continue;
        }
        std::size_t at = line_starts[static_cast<std::size_t>(t.line - 1)] + static_cast<std::size_t>(t.column - 1);
        if (at < text.size() && (offsets.empty() || at > offsets.back())) offsets.push_back(at);
    }
    return offsets;
}

struct Random {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) % bound;
    }
};

// One insertion into a text: `text` at `at`, and for a pair (parentheses) `closing` at
// `end` (after `at`).
struct Insertion {
    std::size_t at;
    std::string text;
    std::size_t end = 0;
    std::string closing;
};

// Applies the insertions (ordered by descending offset, not overlapping) one at a time,
// keeping each that leaves the program as it is: a comment that would hide code or land
// in a literal, or parentheses that regroup, are left out. At most `budget` are tried.
std::string insert_neutral(const std::string& text, const std::string& tree, const std::vector<Insertion>& insertions,
                           int budget) {
    std::string current = text;
    std::size_t lowest = text.size() + 1;
    for (const Insertion& insertion : insertions) {
        if (budget-- <= 0) break;
        if (insertion.at >= lowest || (!insertion.closing.empty() && insertion.end > lowest)) continue;
        std::string candidate = current;
        if (!insertion.closing.empty()) candidate.insert(insertion.end, insertion.closing);
        candidate.insert(insertion.at, insertion.text);
        Parsed parsed = parse(candidate);
        if (parsed.clean && parsed.tree == tree) {
            current = std::move(candidate);
            lowest = insertion.at;
        }
    }
    return current;
}

std::vector<Insertion> line_comments(const std::string& text, bool at_end) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ends.push_back(i);
    }
    std::vector<Insertion> out;
    for (std::size_t k = ends.size(); k-- > 0;) {
        if (at_end) {
            out.push_back({ends[k], " // end " + std::to_string(k), 0, ""});
        } else {
            out.push_back({k == 0 ? 0 : ends[k - 1] + 1, "// line " + std::to_string(k) + "\n", 0, ""});
        }
    }
    return out;
}

std::vector<Insertion> between_tokens(const std::string& text, Random& random, int kind) {
    std::vector<std::size_t> offsets = token_offsets(text);
    offsets.push_back(text.size());
    std::vector<Insertion> out;
    for (std::size_t i = offsets.size() - 1; i-- > 0;) {
        if (random.next(3) != 0) continue;
        if (kind == 0) {
            out.push_back({offsets[i], "/* c" + std::to_string(i) + " */ ", 0, ""});
        } else if (kind == 1) {
            out.push_back({offsets[i + 1], ";", 0, ""});
        } else {
            // A run of one to six tokens, without the blanks after it.
            const std::size_t last = std::min(offsets.size() - 1, i + 1 + random.next(6));
            std::size_t end = offsets[last];
            while (end > offsets[i] && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\t' ||
                                        text[end - 1] == '\r')) {
                --end;
            }
            out.push_back({offsets[i], "(", end, ")"});
        }
    }
    return out;
}

TEST(FormatterProperty, NeverChangesTheProgram) {
    int checked = 0;
    for (const auto& [name, text] : programs()) {
        Parsed original = parse(text);
        if (!original.clean) continue;
        Random random{static_cast<uint32_t>(text.size())};
        constexpr int kBudget = 300;
        const std::vector<std::pair<std::string, std::string>> variants = {
            {name, text},
            {name + " with a comment at the end of every line",
             insert_neutral(text, original.tree, line_comments(text, true), kBudget)},
            {name + " with a comment before every line",
             insert_neutral(text, original.tree, line_comments(text, false), kBudget)},
            {name + " with block comments between tokens",
             insert_neutral(text, original.tree, between_tokens(text, random, 0), kBudget)},
            {name + " with extra semicolons", insert_neutral(text, original.tree, between_tokens(text, random, 1), kBudget)},
            {name + " with redundant parentheses",
             insert_neutral(text, original.tree, between_tokens(text, random, 2), kBudget)},
        };
        for (const auto& [origin, variant] : variants) {
            Parsed parsed = parse(variant);
            if (!parsed.clean) continue;  // a comment hid code, or changed a string: not this program any more
            check_faithful(origin, variant, parsed);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kest::fmt
