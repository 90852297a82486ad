#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "frontend/text/string_scan.h"

using kest::frontend::find_string_end;
using kest::frontend::InterpolationScanner;
using kest::frontend::match_interpolation_brace;
using kest::frontend::no_position;
using kest::frontend::trim;

namespace {

constexpr std::size_t npos = no_position;

// A word-for-word reading of the brace rules, recursive and with the buffer of the
// inside of the braces built as described. Slow on purpose: it is the oracle that the
// linear scanner must agree with on short texts.
bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string naive_trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool naive_match(std::string_view s, std::size_t open, std::size_t* close, std::size_t* unclosed) {
    if (open >= s.size() || s[open] != '{') return false;
    int depth = 0;
    std::string buf;
    char last = '{';
    std::size_t pending = npos;
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n' || c == '\r') {
            if (unclosed && pending != npos) *unclosed = pending;
            return false;
        }
        if (c == '"') {
            if (word_char(last)) {
                std::size_t e = buf.size();
                while (e > 0 && (buf[e - 1] == ' ' || buf[e - 1] == '\t')) --e;
                std::size_t b = e;
                while (b > 0 && word_char(buf[b - 1])) --b;
                const std::string w = buf.substr(b, e - b);
                if (w != "and" && w != "not" && w != "is" && w != "or" && w != "in") return false;
            }
            if (last == '"' || last == '\'' || last == ')' || last == ']' || last == '{') return false;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                const char d = s[j];
                if (d == '\\') {
                    j += 2;
                    continue;
                }
                if (d == '{') {
                    std::size_t cl = npos;
                    if (naive_match(s, j, &cl, nullptr)) {
                        j = cl + 1;
                        continue;
                    }
                    ++j;
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\n') break;
                ++j;
            }
            if (closed) {
                const std::size_t rb = s.find('}', i);
                if (rb != npos && rb < j) pending = i;
                buf += "\"\"";
                last = '"';
                i = j;
                continue;
            }
            if (unclosed) {
                const std::size_t rb = s.find('}', i);
                const std::size_t lf = s.find('\n', i);
                if (rb != npos && (lf == npos || rb < lf)) *unclosed = i;
            }
            return false;
        }
        if (c == '\'') {
            std::size_t len = 0;
            if (i + 1 < s.size() && s[i + 1] == '\\') {
                len = 3;
            } else if (i + 2 < s.size() && s[i + 2] == '\'') {
                len = 2;
            }
            if (len) {
                const std::size_t e = s.find('\'', i + len);
                if (e == npos || e > i + 4) return false;
                buf += "' '";
                last = '\'';
                i = e;
                continue;
            }
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (--depth < 0) return false;
        } else if (c == '/') {
            if (i + 1 < s.size() && (s[i + 1] == '*' || s[i + 1] == '/')) return false;
        } else if (c == ';' || c == '\\' || c == '{') {
            return false;
        } else if (c == '}') {
            if (depth != 0) return false;
            const std::string t = naive_trim(buf);
            if (t.empty()) return false;
            if (t[0] == ':' && !(t.size() > 1 && t[1] == ':')) return false;
            if (t[0] == '=' && !(t.size() > 1 && t[1] == '=')) return false;
            for (std::size_t k = 1; k < t.size(); ++k) {
                const bool next_colon = k + 1 < t.size() && t[k + 1] == ':';
                const bool next_eq = k + 1 < t.size() && t[k + 1] == '=';
                const char p = t[k - 1];
                if (t[k] == ':' && !(p == ':' || next_colon)) return false;
                if (t[k] == '=' && !(next_eq || p == '<' || p == '=' || p == '>' || p == '!')) return false;
            }
            if (close) *close = i;
            return true;
        }
        buf += c;
        if (!space(c)) last = c;
    }
    return false;
}

std::size_t naive_string_end(std::string_view s, std::size_t quote) {
    std::size_t j = quote + 1;
    while (j < s.size()) {
        const char d = s[j];
        if (d == '\\') {
            j += 2;
            continue;
        }
        if (d == '\n') return npos;
        if (d == '"') return j;
        std::size_t cl = npos;
        if (d == '{' && naive_match(s, j, &cl, nullptr)) {
            j = cl + 1;
            continue;
        }
        ++j;
    }
    return npos;
}

struct MatchAnswer {
    bool ok = false;
    std::size_t close = npos;
    std::size_t unclosed = npos;
    bool operator==(const MatchAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MatchAnswer& a) {
    auto pos = [](std::size_t p) { return p == npos ? std::string("none") : std::to_string(p); };
    return os << (a.ok ? "true" : "false") << " close=" << pos(a.close) << " unclosed=" << pos(a.unclosed);
}

MatchAnswer ask(std::string_view text, std::size_t open) {
    MatchAnswer a;
    a.ok = match_interpolation_brace(text, open, &a.close, &a.unclosed);
    return a;
}

std::string show(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\x" + std::to_string(static_cast<int>(c));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TEST(MatchInterpolationBrace, WhatTheBracesHold) {
    struct Case {
        std::string text;  // the brace under test is the first '{'
        bool ok;
        std::size_t close;  // offset of the closing brace when ok
    };
    const Case cases[] = {
        {"{x}", true, 2},
        {"{ x + 1 }", true, 8},
        {"{a.b(c)[0]}", true, 10},
        {"{a::b}", true, 5},
        {"{::a}", true, 4},
        {"{a == b}", true, 7},
        {"{a <= b}", true, 7},
        {"{a != b}", true, 7},
        {"{==}", true, 3},
        {"{g(\"x\")}", true, 7},              // a call with a string argument
        {"{n is \"x\"}", true, 9},            // a string after a combining word
        {"{n == \"x\"}", true, 9},
        {"{'a'}", true, 4},                   // a character literal
        {"{'\\n'}", true, 5},
        {"{a / b}", true, 6},
        {"{}", false, 0},                     // empty
        {"{  \t }", false, 0},                // blank
        {"{a: 1}", false, 0},                 // a field initialiser
        {"{:a}", false, 0},
        {"{a = 1}", false, 0},                // an assignment
        {"{a += 1}", false, 0},
        {"{=a}", false, 0},
        {"{a => b}", false, 0},
        {"{a; b}", false, 0},
        {"{a // b}", false, 0},
        {"{a /* b */}", false, 0},
        {"{a\\b}", false, 0},
        {"{{x}}", false, 0},                  // two opening braces
        {"{(a}", false, 0},                   // a closing brace inside brackets
        {"{a)}", false, 0},
        {"{\"x\"}", false, 0},                // only a string
        {"{f \"x\"}", false, 0},              // a name directly before a string
        {"{g(\"a\" \"b\")}", false, 0},       // a string after a string
        {"{g(1) \"b\"}", false, 0},
        {"{a[0] \"b\"}", false, 0},
        {"{'a' \"b\"}", false, 0},
        {"{'abc'}", true, 6},                 // no literal: the apostrophes are ordinary bytes
        {"{'\\u{41}'}", false, 0},            // escape too long for a character literal
        {"{x\n}", false, 0},                  // spans a line
        {"{x\r}", false, 0},
        {"{x", false, 0},
        {"x{y}", false, 0},                   // offset 0 holds no brace
    };
    for (const auto& c : cases) {
        const std::size_t open = c.text == "x{y}" ? 0 : c.text.find('{');
        MatchAnswer got = ask(c.text, open);
        EXPECT_EQ(got.ok, c.ok) << show(c.text);
        if (c.ok) {
            EXPECT_EQ(got.close, c.close) << show(c.text);
        }
    }
    std::size_t close = 7;
    EXPECT_FALSE(match_interpolation_brace("{x}", 3, &close));
    EXPECT_FALSE(match_interpolation_brace("{x}", npos, &close));
    EXPECT_EQ(close, 7u);
}

TEST(MatchInterpolationBrace, DoubledBracesAroundAName) {
    // {{name}}: a literal brace, an interpolation of the name, a literal brace.
    const std::string text = "\"{{name}}\"";
    EXPECT_FALSE(ask(text, 1).ok);
    MatchAnswer inner = ask(text, 2);
    EXPECT_TRUE(inner.ok);
    EXPECT_EQ(inner.close, 7u);
}

TEST(MatchInterpolationBrace, NestedStringsWithBracesOfTheirOwn) {
    // The inner string's own interpolation holds the quote that would otherwise end it.
    const std::string text = R"("{f("a{g("}")}b")}")";
    MatchAnswer outer = ask(text, 1);
    EXPECT_TRUE(outer.ok) << outer;
    EXPECT_EQ(outer.close, text.size() - 2);
    EXPECT_EQ(find_string_end(text, 0), text.size() - 1);
}

TEST(MatchInterpolationBrace, UnclosedNestedString) {
    // A call whose string argument lacks its closing quote, so that the closing brace and
    // the outer quote stand inside the argument.
    const std::string open_arg = "\"Hi {greet(\"Bob)}\"";
    MatchAnswer a = ask(open_arg + "\nnext", 4);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.unclosed, 11u);  // the argument's opening quote
    // The same at the very end of the text: the nested string ends at the outer quote,
    // so it looks closed, and nothing is reported because no line break is met.
    EXPECT_EQ(ask(open_arg, 4).unclosed, npos);
    // Without the brace inside the open argument, nothing looks like an interpolation.
    EXPECT_EQ(ask("\"{greet(\"Bob)\n", 1).unclosed, npos);
    // The out-parameter is never written for a null pointer.
    std::size_t close = 0;
    EXPECT_FALSE(match_interpolation_brace(open_arg + "\n", 4, &close, nullptr));
}

TEST(FindStringEnd, EndsOfStrings) {
    struct Case {
        std::string text;
        std::size_t end;
    };
    const Case cases[] = {
        {R"("abc")", 4},
        {R"("")", 1},
        {R"("a\"b")", 5},
        {R"("a\\")", 4},
        {R"("Hi {greet("Bob")}!")", 19},  // an interpolated call with a string argument
        {R"("{a: "x"}")", 5},              // braces that are no interpolation do not hide quotes
        {"\"ab\ncd\"", npos},
        {"\"abc", npos},
        {"\"ab\\", npos},
        {"\"a\\\nb\"", 5},                 // an escaped line feed does not end it
        {"\"", npos},
    };
    for (const auto& c : cases) EXPECT_EQ(find_string_end(c.text, 0), c.end) << show(c.text);
    EXPECT_EQ(find_string_end("\"x\"", 3), npos);
    EXPECT_EQ(find_string_end("\"x\"", npos), npos);
}

TEST(Trim, CWhiteSpace) {
    EXPECT_EQ(trim("  \t\n\v\f\r "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\t a b \r\n"), "a b");
    EXPECT_EQ(trim("x"), "x");
}

// Random texts built from the bytes and pieces the rules care about; every brace and every
// quote must get the oracle's answer, from the free functions and from one shared scanner.
TEST(MatchInterpolationBrace, AgreesWithTheWordForWordReading) {
    const char* pieces[] = {"{", "}", "\"", "'", "\\", "(", ")", "[", "]", ":", "=", "<", "!", ";", "/",
                            "*", " ", "\t", "\n", "\r", "\v", "a", "x", "_", "1", "is", " or ", "g(",
                            "{g(", "'\\'\"'", "'a'", "::", "==", "}\"", "\"{", "\0"};
    const std::size_t piece_count = sizeof(pieces) / sizeof(pieces[0]);
    std::mt19937 rng(12345);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const int len = 1 + static_cast<int>(rng() % 16);
        for (int k = 0; k < len; ++k) {
            const std::size_t p = rng() % piece_count;
            if (p == piece_count - 1) {
                text += '\0';
            } else {
                text += pieces[p];
            }
        }
        InterpolationScanner shared(text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{') {
                MatchAnswer want;
                want.ok = naive_match(text, i, &want.close, &want.unclosed);
                ASSERT_EQ(ask(text, i), want) << show(text) << " at " << i;
                MatchAnswer again;
                again.ok = shared.match(i, &again.close, &again.unclosed);
                ASSERT_EQ(again, want) << show(text) << " at " << i << " (shared scanner)";
            }
            if (text[i] == '"') {
                ASSERT_EQ(find_string_end(text, i), naive_string_end(text, i)) << show(text) << " at " << i;
                ASSERT_EQ(shared.string_end(i), naive_string_end(text, i)) << show(text) << " at " << i;
            }
        }
    }
}

// The lexer of an interpolated expression asks the scanner of the whole text instead of
// one of its own: within text that ends just before a closing brace, a brace opens an
// interpolation exactly when it does in the whole text and closes before that end.
TEST(MatchInterpolationBrace, InsideAPieceEndingAtAClosingBrace) {
    const char* pieces[] = {"{", "}", "\"", "'", "\\", "(", ")", ":", "=", "/", " ", "\n",
                            "a", "is", "g(", "'\\'\"'", "'a'", "::", "}\"", "\"{"};
    const std::size_t piece_count = sizeof(pieces) / sizeof(pieces[0]);
    std::mt19937 rng(777);
    std::size_t accepted_inside = 0;  // the property must be seen to hold for accepted braces too
    for (int round = 0; round < 100000; ++round) {
        std::string text;
        const int len = 1 + static_cast<int>(rng() % 16);
        for (int k = 0; k < len; ++k) text += pieces[rng() % piece_count];
        InterpolationScanner whole(text);
        for (std::size_t end = 0; end < text.size(); ++end) {
            if (text[end] != '}') continue;
            for (std::size_t begin = 0; begin < end; ++begin) {
                const std::string piece = text.substr(begin, end - begin);
                for (std::size_t k = begin; k < end; ++k) {
                    if (text[k] != '{') continue;
                    std::size_t close = npos;
                    const bool in_whole = whole.match(k, &close) && close < end;
                    std::size_t piece_close = npos;
                    const bool in_piece = match_interpolation_brace(piece, k - begin, &piece_close);
                    ASSERT_EQ(in_piece, in_whole) << show(text) << " piece [" << begin << "," << end << ") at " << k;
                    if (in_piece) {
                        ASSERT_EQ(piece_close + begin, close) << show(text);
                        ++accepted_inside;
                    }
                }
            }
        }
    }
    EXPECT_GT(accepted_inside, 1000u);
}

// Each of these would take hours if any level of nesting re-read the rest of the line, and
// would overflow the stack if nesting recursed.
TEST(MatchInterpolationBrace, MegabyteOfNestedStrings) {
    std::string text;
    while (text.size() < (1u << 20)) text += "\"{g(";
    EXPECT_FALSE(ask(text, 1).ok);
    EXPECT_EQ(find_string_end(text, 0), 4u);

    InterpolationScanner scanner(text);
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t close = npos;
        std::size_t unclosed = npos;
        if (text[i] == '{' && scanner.match(i, &close, &unclosed)) ++accepted;
        if (text[i] == '"') scanner.string_end(i);
    }
    EXPECT_EQ(accepted, 0u);

    // Closed at the far end, every level is an interpolation of a call.
    std::string closed;
    const std::size_t depth = 200000;
    closed.reserve(depth * 8 + 4);
    closed += '"';
    for (std::size_t i = 0; i < depth; ++i) closed += "{g(\"";
    closed += 'x';
    for (std::size_t i = 0; i < depth; ++i) closed += "\")}";
    closed += '"';
    EXPECT_TRUE(ask(closed, 1).ok);
    EXPECT_EQ(ask(closed, 1).close, closed.size() - 2);
    EXPECT_EQ(find_string_end(closed, 0), closed.size() - 1);
}

TEST(MatchInterpolationBrace, MegabyteWhereManyBracesReadTheSameTail) {
    // Each level opens a string holding the next brace; a character literal holding a
    // quote then ends every string of the levels above, so that all levels go on reading
    // the same long tail together.
    std::string text = "\"";
    for (int i = 0; i < 30000; ++i) text += "{'\\'\"' + \"";
    text += "'\\'\"'";
    while (text.size() < (1u << 20)) text += "a+a+";
    text += "\n";
    InterpolationScanner scanner(text);
    std::size_t close = npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') scanner.match(i, &close);
    }
    EXPECT_FALSE(ask(text, 1).ok);
    EXPECT_EQ(find_string_end(text, 0), 5u);  // the quote inside the first character literal
}

TEST(MatchInterpolationBrace, MegabyteInsideOneBrace) {
    std::string text = "\"{";
    while (text.size() < (1u << 20)) text += "a + (b) * \"s\" + 'c' - ";
    text += "z}\"";
    MatchAnswer a = ask(text, 1);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.close, text.size() - 2);
    EXPECT_EQ(find_string_end(text, 0), text.size() - 1);
}
