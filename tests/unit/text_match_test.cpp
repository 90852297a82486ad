// Every hand-written matcher against std::regex (ECMAScript) as the oracle: a few
// chosen lines, then every sequence of up to five pieces from an alphabet that holds
// the pattern's words and the bytes its classes tell apart (blank, tab, carriage
// return, separators, quotes, braces).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "frontend/text/text_match.h"

namespace kf = kest::frontend;

namespace {

// Calls f on every concatenation of 0 to max_len pieces.
void for_each_sequence(const std::vector<std::string>& alphabet, int max_len,
                       const std::function<void(const std::string&)>& f) {
    // The indices count like an odometer, one digit per piece, with the last digit turning
    // fastest. Two pieces at length 2 give 00, 01, 10, 11.
    std::vector<std::size_t> idx;
    // Length 0 passes the empty string to f once, since k then starts at -1. Longer lengths read
    // alphabet[0], so the alphabet must not be empty. Eight pieces up to length 5 make 37449
    // calls, and each further length multiplies that by about eight.
    for (int len = 0; len <= max_len; ++len) {
        idx.assign(len, 0);
        for (;;) {
            std::string s;
            for (std::size_t i : idx) s += alphabet[i];
            f(s);
            // A digit that reaches alphabet.size() goes back to 0 and carries to its left
            // neighbour. When k falls below 0 the carry has run off the first digit, so all
            // sequences of this length are done.
            int k = len - 1;
            while (k >= 0 && ++idx[k] == alphabet.size()) idx[k--] = 0;
            if (k < 0) break;
        }
    }
}

// A backslash in the text is printed as it stands, so in a failure message a backslash followed by
// n looks the same as a line feed.
std::string show(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\v') out += "\\v";
        else out += c;
    }
    return "\"" + out + "\"";
}

using LineMatcher = std::optional<kf::Captures> (*)(std::string_view);

// A failed ASSERT leaves only this helper, not the loops that call it, so one wrong matcher can
// report many lines in a single run.
void expect_line_matcher_agrees(LineMatcher matcher, const char* pattern, const std::string& line) {
    // Building a std::regex is slow next to matching a short line, so the last one is kept and
    // rebuilt only when the pattern's characters differ. The comparison is by content, not by
    // pointer.
    static thread_local std::string last_pattern;
    static thread_local std::regex re;
    if (last_pattern != pattern) {
        re = std::regex(pattern, std::regex::ECMAScript);
        last_pattern = pattern;
    }
    std::smatch m;
    // regex_match must consume the whole line, so trailing bytes that the pattern does not cover
    // make the oracle reject it.
    bool expected = std::regex_match(line, m, re);
    auto got = matcher(line);
    ASSERT_EQ(expected, got.has_value()) << pattern << " on " << show(line);
    // Past this point both sides have accepted, which is what makes dereferencing got valid below.
    if (!expected) return;
    // Group 0 is the whole match, so group g sits in slot g - 1 of the captures. A pattern with
    // one group stops after g = 1, and the matcher's other slots go unchecked.
    for (std::size_t g = 1; g < m.size() && g <= 3; ++g) {
        ASSERT_EQ(m[g].str(), std::string((*got)[g - 1])) << pattern << " group " << g << " on " << show(line);
    }
}

// The chosen lines reach forms longer than the sequences can: "for each x in x" alone takes nine
// pieces. The shortest accepted repeat line takes six, which is why that test raises max_len.
void check_line_matcher(LineMatcher matcher, const char* pattern, const std::vector<std::string>& alphabet,
                        const std::vector<std::string>& chosen, int max_len = 5) {
    for (const auto& line : chosen) expect_line_matcher_agrees(matcher, pattern, line);
    for_each_sequence(alphabet, max_len, [&](const std::string& line) {
        expect_line_matcher_agrees(matcher, pattern, line);
    });
}

}  // namespace

TEST(TextMatch, EveryFrameLine) {
    check_line_matcher(kf::match_every_frame_line, R"(^(\s*)every\s+frame\s*\{\s*$)",
                       {"every", "frame", " ", "\t", "\r", "{", "x", "}"},
                       {"every frame {", "  every  frame{  ", "every frame {\r", "everyframe {", "every frame { x"});
}

TEST(TextMatch, RepeatLine) {
    // The count is lazy but must reach the last "times" before the brace, so "repeat a times b
    // times {" captures "a times b". With three blanks and no count, the middle blank becomes the
    // capture.
    check_line_matcher(kf::match_repeat_line, R"(^(\s*)repeat\s+(.+?)\s+times\s*\{\s*$)",
                       {"repeat", "times", " ", "\r", "{", "3", "\t"},
                       {"repeat 3 times {", "  repeat n + 1 times {\r", "repeat   times {", "repeat a times b times {",
                        "repeat \r  times {", "repeat 3 times", "repeat 3 times {}"},
                       6);
}

// The dot does not match a carriage return, so "pets {\r" is rejected here, although the patterns
// ending in \s*$ accept a trailing one. After "in", two blanks are enough: the second is captured.
TEST(TextMatch, ForEachLine) {
    check_line_matcher(kf::match_for_each_line, R"(^(\s*)for\s+each\s+([A-Za-z_][A-Za-z0-9_]*)\s+in\s+(.+)$)",
                       {"for", "each", "in", " ", "\r", "x", "9", "\t"},
                       {"for each pet in pets {", "for each pet in pets {\r", "  for  each p2 in  a..b  ",
                        "for each 9 in x", "for each x in ", "for each x in  ", "for each x in \r ", "foreach x in y"});
}

// Only one semicolon is dropped: "say x;;" captures "x;", and "say  ;" captures ";" because the
// group needs a character.
TEST(TextMatch, SayLine) {
    check_line_matcher(kf::match_say_line, R"(^(\s*)say\s+(.+?)\s*;?\s*$)",
                       {"say", " ", "\r", ";", "x", "\t", "\v"},
                       {"say \"hi\"", "say x;", "say x ; ", "  say  ;", "say  ", "say \r", "say x\ry", "say x;;",
                        "say  \r\r", "say \t\r", "say total // sum"},
                       6);
}

TEST(TextMatch, AskLine) {
    check_line_matcher(kf::match_ask_line, R"(^(\s*)ask\s+([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$)",
                       {"ask", " ", "\r", ";", "n", "1", "_"},
                       {"ask name", "  ask name ;\r", "ask 1x", "ask a b", "askname"});
}

// Both groups are lazy, so the first usable "by" splits the line: "fade a by b by c;" gives "a"
// and "b by c".
TEST(TextMatch, FadeLine) {
    check_line_matcher(kf::match_fade_line, R"(^(\s*)fade\s+(.+?)\s+by\s+(.+?)\s*;?\s*$)",
                       {"fade", "by", " ", "\r", ";", "x", "\t"},
                       {"fade 0.1 by 2", "fade a by b by c;", "fade   by x", "fade  \r by x", "fade x by  ",
                        "fade x by \r", "fade x\r by y", "fade by by by", "fade    by by  by  "},
                       6);
}

namespace {

void expect_replace_agrees(std::string (*replace)(std::string_view), const std::regex& re, const char* format,
                           const std::string& line) {
    // Text outside the matches is copied unchanged, so this also checks that a line without a
    // match comes back as it was.
    std::string expected = std::regex_replace(line, re, format);
    ASSERT_EQ(expected, replace(line)) << "on " << show(line);
}

}  // namespace

TEST(TextMatch, AskNumberReplacement) {
    // [^"] also accepts a backslash. When no later quote closes the string, backtracking lets an
    // escaped quote end it, so the argument "\" still matches. The group includes the quotes,
    // which is why the format adds none.
    const std::regex re(R"(\bask_number\s+("(?:\\.|[^"])*"))", std::regex::ECMAScript);
    const char* format = "read_number($1)";
    for (std::string line : {"let age = ask_number \"Age?\"", "ask_number \"a\" + ask_number  \"b\"",
                             "xask_number \"a\"", "ask_number \"a\\\"b\"", "ask_number \"a\\\\\"b",
                             "ask_number \"\\\"", "ask_number \"open", "ask_number\"a\"", "ask_number \"a\\\rb\""}) {
        expect_replace_agrees([](std::string_view l) { return kf::replace_ask_number(l); }, re, format, line);
    }
    for_each_sequence({"ask_number", " ", "\"", "\\", "\r", "a", "_"}, 6, [&](const std::string& line) {
        expect_replace_agrees([](std::string_view l) { return kf::replace_ask_number(l); }, re, format, line);
    });
}

TEST(TextMatch, InlineMakeReplacement) {
    // Neither group may be empty or hold a brace: "make 3 {}" stays as it is, while "make 5 { }"
    // matches with a blank as its body. The search takes the leftmost "make", so "make make 2 { b
    // }" captures "make 2" as the count.
    const std::regex re(R"(\bmake\s+([^{}\n]+?)\s*\{\s*([^{}\n]+?)\s*\})", std::regex::ECMAScript);
    const char* format = "make_vec($1, || $2)";
    for (std::string line : {"make 5 { }", "let r = make 5 { roll() }", "make  { x }", "make 3 {}",
                             "make 2 {a} make 3 { b }", "remake 2 { a }", "make 1 { { 2 } }", "make\r2\r{\rx\r}",
                             "make 2 { a } }", "make make 2 { b }"}) {
        expect_replace_agrees([](std::string_view l) { return kf::replace_inline_make(l); }, re, format, line);
    }
    for_each_sequence({"make", " ", "{", "}", "x", "\r", "_"}, 6, [&](const std::string& line) {
        expect_replace_agrees([](std::string_view l) { return kf::replace_inline_make(l); }, re, format, line);
    });
}

TEST(TextMatch, ModulePrefix) {
    const std::regex re(
        R"(^((?:[ \t]*(?://[^\r\n]*)?\r?\n)*[ \t]*module\s+[A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)*\s*;?[ \t]*(?:\n|$)))",
        std::regex::ECMAScript);
    auto check = [&](const std::string& text) {
        std::smatch m;
        bool expected = std::regex_search(text, m, re);
        auto got = kf::match_module_prefix(text);
        ASSERT_EQ(expected, got.has_value()) << show(text);
        if (expected) {
            // Group 1 spans the whole prefix, so its length is the offset just past it. The \s*
            // may cross lines: in "module a\n\nx" the prefix includes both line feeds.
            ASSERT_EQ(static_cast<std::size_t>(m[1].length()), *got) << show(text);
        }
    };
    for (std::string text : {"module geometry::shapes;\nsay 1", "// c\r\n\n  module a\n\nx", "module a::\n",
                             "module a ;  \nx", "module a\n\n", "module a \t\r\n", "module a x", "module a;;",
                             "//x\rmodule a\n", "module 9a"}) {
        check(text);
    }
    for_each_sequence({"module", " a", "::b", "\n", "\r", ";", "//", " ", "\t"}, 5, check);
}

TEST(TextMatch, ImportOrUseLine) {
    // The keyword needs white space after it, so "pub use" at the end of the text is not found.
    const std::regex re(R"((^|\n)\s*(?:pub\s+)?(?:import|use)\s)", std::regex::ECMAScript);
    for (std::string text : {"use shapes::Circle;", "x = 1\npub import util", "let use = 1", "user x",
                             "\n\n  use\tx", "pub use", "pubuse x"}) {
        ASSERT_EQ(std::regex_search(text, re), kf::has_import_or_use_line(text)) << show(text);
    }
    for_each_sequence({"use", "import", "pub", " ", "\n", "x", "\t"}, 5, [&](const std::string& text) {
        ASSERT_EQ(std::regex_search(text, re), kf::has_import_or_use_line(text)) << show(text);
    });
}

TEST(TextMatch, EnumHeaders) {
    const std::regex re(R"(\b(?:enum|variant)\s+[A-Za-z_][A-Za-z0-9_]*[^{;]*\{)", std::regex::ECMAScript);
    auto check = [&](const std::string& text) {
        std::vector<std::size_t> expected;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
            // The match ends with the brace, hence the - 1. For "enum E { enum F { B } }" the
            // offsets are 7 and 16, as the search resumes after the first brace.
            expected.push_back(static_cast<std::size_t>(it->position(0) + it->length(0) - 1));
        }
        ASSERT_EQ(expected, kf::enum_header_braces(text)) << show(text);
    };
    for (std::string text : {"enum Shape { Circle(Radius), Square }", "variant V<T>\n{ A }", "enum E; { A }",
                             "myenum E { A }", "enum E { enum F { B } }", "enum 9 {"}) {
        check(text);
    }
    for_each_sequence({"enum", "variant", " ", "E", "{", ";", "}", "x"}, 5, check);
}

TEST(TextMatch, CapitalisedWords) {
    // A capital counts only at the start of a word, so "bA" and "_A" give nothing.
    const std::regex re(R"(\b([A-Z][A-Za-z0-9_]*)\b)", std::regex::ECMAScript);
    auto check = [&](const std::string& text) {
        std::unordered_set<std::string> expected, got;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
            expected.insert((*it)[1].str());
        }
        kf::collect_capitalised_words(text, 0, text.size(), got);
        ASSERT_EQ(expected, got) << show(text);
    };
    for_each_sequence({"A", "b", "9", "_", " ", "(", "Bc"}, 5, check);
}

TEST(TextMatch, StructLiterals) {
    // The body excludes braces, so of "Line { a: Point { x: 1 }, b: 2 }" only the inner literal
    // matches, as "10:Point| x: 1 ". A line feed may stand before the opening brace but not inside
    // the body.
    const std::regex re(R"(\b([A-Z][A-Za-z0-9_]*)\s*\{([^{}\n]*)\})", std::regex::ECMAScript);
    auto check = [&](const std::string& text) {
        std::vector<std::string> expected, got;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
            expected.push_back(std::to_string(it->position(1)) + ":" + (*it)[1].str() + "|" + (*it)[2].str());
        }
        for (const auto& m : kf::struct_literal_matches(text)) {
            got.push_back(std::to_string(m.name_begin) + ":" + std::string(m.name) + "|" + std::string(m.body));
        }
        ASSERT_EQ(expected, got) << show(text);
    };
    for (std::string text : {"pet = Pet { name: \"Rex\", age: 3 }", "Line { a: Point { x: 1 }, b: 2 }",
                             "P\n{ x: 1 }", "P { x: 1\n}", "aP { x: 1 }", "P{}Q{a}"}) {
        check(text);
    }
    for_each_sequence({"P", "x", " ", "\n", "{", "}", ":"}, 5, check);
}

TEST(TextMatch, DeclaredTypeNames) {
    // The implicit-struct rewriting asks, per literal name N, whether this pattern is found.
    const std::vector<std::string> names = {"P", "Pa", "Q"};
    // Kept in step with names by index, and compiled once because every text is checked against
    // all of them.
    std::vector<std::regex> patterns;
    for (const auto& name : names) {
        patterns.emplace_back("\\b(?:struct|enum|variant|type)\\s+" + name + "\\b", std::regex::ECMAScript);
    }
    auto check = [&](const std::string& text) {
        auto declared = kf::declared_type_names(text);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // "P" and "Pa" share a beginning, so "struct Pa" must declare the second and not the
            // first. Other entries in declared are not compared.
            ASSERT_EQ(std::regex_search(text, patterns[i]), declared.count(names[i]) > 0)
                << names[i] << " in " << show(text);
        }
    };
    for (std::string text : {"struct P { x: i32 }", "type P = Pair", "structP", "mystruct P", "enum\nPa", "struct Pa"}) {
        check(text);
    }
    for_each_sequence({"struct", "type", "enum", " ", "P", "a", "Q"}, 5, check);
}
