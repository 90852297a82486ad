// Comments: the syntax tree holds none, so they are taken from the source text and
// placed before (or at the end of the line of) the things they stand next to.
#include <algorithm>

#include "fmt/formatter.h"
#include "frontend/text/string_scan.h"

namespace kest::fmt {

namespace {

// Finds the comments in a source text and later hands them to the printer in source order.
// collect_comments has to run first: it fills line_starts and comments and puts next_comment at 0.
// The emit functions and trailing_comment then share that cursor and only move it forward, so they
// have to be called for rising line numbers. The three scanners all pass literals with
// skip_literal, which keeps quotes, comment marks and line feeds inside a literal from being read
// as code. has_dropped_bytes and first_newline_outside_literals use no Formatter state and work on
// whatever text they are given.
bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A carriage return counts as blank, so an empty line in a file with CRLF endings is still blank.
// The line feed is left out because callers use it as the end of the line.
bool is_line_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Bytes outside literals and comments that the lexer drops without a token (a backslash
// also hides the rest of its line): the tree keeps nothing of them.
bool is_dropped_byte(const std::string& s, std::size_t p) {
    const unsigned char c = static_cast<unsigned char>(s[p]);
    if (c == '$') {
        const char next = p + 1 < s.size() ? s[p + 1] : '\0';
        return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_');
    }
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '@' || c == '\\' || c == '`' || c >= 0x7F;
}

// Moves past the literal that starts at `p` (a quote, or the `r` or `f` of a raw string
// or an f-string) and returns the offset after it; counts the line feeds passed over into
// `newlines`. Returns p + 1 when nothing literal starts at `p`. Strings are read as the
// lexer reads them: a backslash hides the next byte, a line feed among them, and an
// interpolation (found by the scanner the lexer uses) is passed whole, so the quotes of a
// string inside it do not end the outer one.
std::size_t skip_literal(const std::string& s, std::size_t p, int64_t& newlines,
                         frontend::InterpolationScanner& scanner) {
    const std::size_t n = s.size();
    const char c = s[p];
    // Falls back to open + 1 when the scanner finds no closing position, so the loops that call it
    // still advance past a lone '{'. Line feeds inside the interpolation are added here because
    // those loops never see them.
    auto pass_interpolation = [&](std::size_t open) {
        std::size_t close = frontend::no_position;
        if (!scanner.match(open, &close) || close == frontend::no_position || close >= n) return open + 1;
        newlines += std::count(s.begin() + static_cast<std::ptrdiff_t>(open), s.begin() + static_cast<std::ptrdiff_t>(close), '\n');
        return close + 1;
    };
    if (c == '"') {
        // An empty string "" also starts with two quotes; only a third one selects the multi-line
        // form, and "" is closed by the ordinary loop below.
        if (p + 2 < n && s[p + 1] == '"' && s[p + 2] == '"') {
            std::size_t q = p + 3;
            while (q < n) {
                if (q + 2 < n && s[q] == '"' && s[q + 1] == '"' && s[q + 2] == '"') return q + 3;
                if (s[q] == '{') {
                    q = pass_interpolation(q);
                    continue;
                }
                if (s[q] == '\n') ++newlines;
                ++q;
            }
            return n;
        }
        std::size_t q = p + 1;
        while (q < n) {
            if (s[q] == '\\') {
                // An escaped line feed is jumped over together with its backslash, so it has to be
                // counted here or every later comment would get a line number one too low.
                if (q + 1 < n && s[q + 1] == '\n') ++newlines;
                q += 2;
                continue;
            }
            if (s[q] == '"') return q + 1;
            if (s[q] == '\n') return q;  // an unclosed string ends at its line
            if (s[q] == '{') {
                q = pass_interpolation(q);
                continue;
            }
            ++q;
        }
        return n;
    }
    // Callers step through names byte by byte, so the `f` that ends `buf` arrives here too; the
    // test of the byte before it keeps such a name from being taken for a prefix.
    if (c == 'f' && p + 1 < n && s[p + 1] == '"' && (p == 0 || !is_word_byte(static_cast<unsigned char>(s[p - 1])))) {
        std::size_t q = p + 2;
        while (q < n) {
            if (s[q] == '\\') {
                if (q + 1 < n && s[q + 1] == '\n') ++newlines;
                q += 2;
                continue;
            }
            if (s[q] == '"') return q + 1;
            if (s[q] == '\n') ++newlines;
            ++q;
        }
        return n;
    }
    if (c == '\'') {
        if (p + 1 >= n) return p + 1;
        const unsigned char b = static_cast<unsigned char>(s[p + 1]);
        if (b == 0 || b == '\n') return p + 1;
        if (b == '\\') {
            for (std::size_t q = p + 2; q < n && q <= p + 12; ++q) {
                if (s[q] == '\'') return q + 1;
                if (s[q] == '\n') break;
            }
            return p + 1;
        }
        // For 'x' the offset after it is p + 3. A quote that matches no form, as in a lifetime
        // such as 'a, is passed alone and the scan goes on right behind it.
        if (p + 2 < n && s[p + 2] == '\'') return p + 3;
        if (b >= 0x80) {
            for (std::size_t q = p + 2; q < n && q <= p + 6; ++q) {
                if (s[q] == '\'') return q + 1;
                if (s[q] == '\n') break;
            }
        }
        return p + 1;
    }
    if (c == 'r' && p + 1 < n && (p == 0 || !is_word_byte(static_cast<unsigned char>(s[p - 1]))) &&
        (s[p + 1] == '"' || s[p + 1] == '#')) {
        std::size_t q = p + 1;
        std::size_t hashes = 0;
        while (q < n && s[q] == '#') {
            ++hashes;
            ++q;
        }
        if (q >= n || s[q] != '"') return p + 1;
        ++q;
        while (q < n) {
            if (s[q] == '"') {
                // A quote closes the string only when as many '#' follow as opened it. In r#"a"b"#
                // the quote before b has none after it, so k is 0 against 1 and the search goes on
                // to the last quote.
                std::size_t k = 0;
                while (k < hashes && q + 1 + k < n && s[q + 1 + k] == '#') ++k;
                if (k == hashes) return q + 1 + hashes;
            }
            if (s[q] == '\n') ++newlines;
            ++q;
        }
        return n;
    }
    return p + 1;
}

}  // namespace

// Comments are passed over first, since their text is kept separately and nothing in them is lost.
// An unclosed block comment reaches to the end of the text.
bool has_dropped_bytes(const std::string& text) {
    frontend::InterpolationScanner scanner(text);
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n) {
        const char c = text[p];
        if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            p = std::min(text.find('\n', p), n);
            continue;
        }
        if (c == '/' && p + 1 < n && text[p + 1] == '*') {
            std::size_t end = text.find("*/", p + 2);
            p = end == std::string::npos ? n : end + 2;
            continue;
        }
        // The lexer keeps one byte of a character literal: the rest of a multi-byte
        // character would be lost.
        if (c == '\'' && p + 1 < n && static_cast<unsigned char>(text[p + 1]) >= 0x80) return true;
        if (c == '"' || c == '\'' || c == 'r' || c == 'f') {
            int64_t ignored = 0;
            p = skip_literal(text, p, ignored, scanner);
            continue;
        }
        if (is_dropped_byte(text, p)) return true;
        ++p;
    }
    return false;
}

// Line feeds inside block comments and inside literals do not count; the one that ends a line
// comment does. Without a match the result is npos, also when an unclosed block comment swallows
// the rest.
std::size_t first_newline_outside_literals(const std::string& text) {
    frontend::InterpolationScanner scanner(text);
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n) {
        const char c = text[p];
        if (c == '\n') return p;
        if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            p = text.find('\n', p);
            continue;
        }
        if (c == '/' && p + 1 < n && text[p + 1] == '*') {
            std::size_t end = text.find("*/", p + 2);
            if (end == std::string::npos) return std::string::npos;
            p = end + 2;
            continue;
        }
        if (c == '"' || c == '\'' || c == 'r' || c == 'f') {
            int64_t ignored = 0;
            p = skip_literal(text, p, ignored, scanner);
            continue;
        }
        ++p;
    }
    return std::string::npos;
}

void Formatter::collect_comments() {
    line_starts.clear();
    // Entry i is the offset where line i + 1 begins: "a\nb" gives 0 and 2. The table must be
    // complete before the scan below, because own_line_at reads it.
    line_starts.push_back(0);
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n') line_starts.push_back(i + 1);
    }
    comments.clear();
    next_comment = 0;

    const std::string& s = source;
    const std::size_t n = s.size();
    frontend::InterpolationScanner scanner(s);
    int64_t line = 1;
    std::size_t p = 0;
    // Uses the current value of `line`, so it has to be called before the line feeds of the
    // comment itself are added. A second comment on one line is not on its own line, as the first
    // one stands before it.
    auto own_line_at = [&](std::size_t pos) {
        std::size_t start = line_starts[static_cast<std::size_t>(line - 1)];
        for (std::size_t i = start; i < pos; ++i) {
            if (!is_line_blank_byte(s[i])) return false;
        }
        return true;
    };
    while (p < n) {
        const char c = s[p];
        if (c == '\n') {
            ++line;
            ++p;
            continue;
        }
        // A comment needs two bytes, so the last byte cannot start one; leaving here also makes
        // s[p + 1] valid in the tests below.
        if (p + 1 >= n) break;
        if (c == '/' && s[p + 1] == '*') {
            Comment comment;
            comment.line = static_cast<int32_t>(line);
            comment.own_line = own_line_at(p);
            std::size_t end = s.find("*/", p + 2);
            std::size_t stop = end == std::string::npos ? n : end + 2;
            for (std::size_t i = p; i < stop; ++i) {
                if (s[i] == '\n') ++line;
            }
            comment.end_line = static_cast<int32_t>(line);
            comment.text = s.substr(p, stop - p);
            comments.push_back(std::move(comment));
            p = stop;
            continue;
        }
        if (c == '/' && s[p + 1] == '/') {
            Comment comment;
            comment.line = static_cast<int32_t>(line);
            comment.end_line = comment.line;
            comment.own_line = own_line_at(p);
            std::size_t stop = s.find('\n', p);
            if (stop == std::string::npos) stop = n;
            std::size_t last = stop;
            while (last > p && is_line_blank_byte(s[last - 1])) --last;
            comment.text = s.substr(p, last - p);
            comments.push_back(std::move(comment));
            // The line feed is left for the main loop, which counts it.
            p = stop;
            continue;
        }
        if (c == '"' || c == '\'' || c == 'r' || c == 'f') {
            int64_t newlines = 0;
            p = skip_literal(s, p, newlines, scanner);
            // Adds the lines a literal spans; otherwise comments after a multi-line string would
            // be placed too early.
            line += newlines;
            continue;
        }
        ++p;
    }
}

bool Formatter::is_blank_line(int64_t line) const {
    if (source.empty() || line < 1 || line > static_cast<int64_t>(line_starts.size())) return false;
    std::size_t start = line_starts[static_cast<std::size_t>(line - 1)];
    for (std::size_t i = start; i < source.size() && source[i] != '\n'; ++i) {
        if (!is_line_blank_byte(source[i])) return false;
    }
    return true;
}

// Prints the comments that start above `target_line`, each on a line of its own. With
// `pending_only` nothing at all is written when there is none, not even a blank line.
void Formatter::emit_comments_before(int64_t target_line, int level, std::string& out, bool allow_blank,
                                     bool pending_only) {
    const Comment* first = next_comment < comments.size() ? &comments[next_comment] : nullptr;
    if (pending_only && (first == nullptr || first->line >= target_line)) return;
    int64_t s = (first != nullptr && first->line < target_line) ? first->line : target_line;
    if (allow_blank && last_emitted_line < s - 1 && is_blank_line(s - 1)) out += "\n";
    while (next_comment < comments.size() && comments[next_comment].line < target_line) {
        const Comment& comment = comments[next_comment++];
        last_emitted_line = std::max(last_emitted_line, comment.end_line);
        out += indent(level);
        out += comment.text;
        out += "\n";
        int64_t g = target_line;
        if (next_comment < comments.size() && comments[next_comment].line < target_line) {
            g = comments[next_comment].line;
        }
        if (static_cast<int64_t>(comment.end_line) + 1 < g && is_blank_line(comment.end_line + 1)) out += "\n";
    }
}

// Takes block comments that open the same line as the code after them, which emit_comments_before
// leaves because it stops short of its target line. They move to a line above the code.
void Formatter::emit_leading_comments(int32_t line, int level, std::string& out) {
    while (next_comment < comments.size()) {
        const Comment& comment = comments[next_comment];
        if (comment.line != line || !comment.own_line) break;
        out += indent(level) + comment.text + "\n";
        last_emitted_line = std::max(last_emitted_line, comment.end_line);
        ++next_comment;
    }
}

// Returns the comments after the code on `line`, each with two spaces before it. A block comment
// that runs on to a later line stays pending, so the result adds no line break to the code's line.
std::string Formatter::trailing_comment(int32_t line) {
    std::string result;
    while (next_comment < comments.size()) {
        const Comment& comment = comments[next_comment];
        if (comment.line != line || comment.end_line != line || comment.own_line) break;
        result += "  ";
        result += comment.text;
        ++next_comment;
    }
    return result;
}

}  // namespace kest::fmt
