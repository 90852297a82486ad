// Literals and source spans: the tree keeps a literal's value, so its written form is copied
// back from the source whenever that form denotes the stored value.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "fmt/formatter.h"
#include "frontend/text/string_scan.h"

namespace kest::fmt {

using namespace kest::frontend;

namespace {

// ASCII only and independent of the locale, so the bytes of a multi-byte character count as
// neither letter nor digit.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The escapes a literal's stored text was decoded with: \t \r \n, and for char
// literals also \0 for the NUL character; any other pair stands for its second byte.
std::string unescape_literal(const std::string& text, bool nul_escape) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            // The second byte is consumed together with its backslash, so `\\n` decodes to a
            // backslash and an `n`, not to a line feed. A backslash at the very end has no partner
            // and is copied.
            char next = text[++i];
            switch (next) {
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'n': out += '\n'; break;
                case '0': out += nul_escape ? '\0' : '0'; break;
                default: out += next; break;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Longest valid leading unsigned number in `base`; false when there is none or it overflows.
bool read_unsigned(const std::string& text, int base, uint64_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Whatever follows the number is ignored: `12.5` in base 10 reads as 12. A leading minus sign
    // makes the read fail.
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    return ec == std::errc() && ptr != first;
}

// The 99 for a non-digit lies above the bases 2, 8 and 16, so a plain `digit_value(c) < base` test
// also rejects other characters.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// 16, 8 or 2 for a number written with a 0x, 0o or 0b prefix at `p`, else 0.
int prefix_base(const std::string& s, std::size_t p) {
    // `p` must be a valid index. A `0` that ends the text has no prefix letter and gives 0.
    if (s[p] != '0' || p + 1 >= s.size()) return 0;
    switch (s[p + 1]) {
        case 'x': case 'X': return 16;
        case 'o': case 'O': return 8;
        case 'b': case 'B': return 2;
        default: return 0;
    }
}

}  // namespace

// Only the given quote is escaped: `a"b` becomes `a\"b` for a string but stays as it is for a char
// literal. Backslashes are doubled, so that unescape_literal gets the same text back.
std::string escape_string(const std::string& text, char quote) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c == quote) {
                    out += '\\';
                    out += c;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Compares in widening steps: the same characters once `_` is dropped (`1_000` and `1000`), then
// the integer value of a prefixed number (`0xFF` and `255`), then the value as a double (`1e3` and
// `1000`). False makes literal() print the stored text instead of the written form.
bool number_spelling_matches(const std::string& written, const std::string& text) {
    std::string digits;
    for (char c : written) {
        if (c != '_') digits += c;
    }
    if (digits == text) return true;
    if (digits.size() > 2 && digits[0] == '0' && is_alpha(digits[1])) {
        int base = 0;
        switch (digits[1]) {
            case 'b': case 'B': base = 2; break;
            case 'x': case 'X': base = 16; break;
            case 'o': case 'O': base = 8; break;
            default: return false;
        }
        uint64_t written_value = 0;
        uint64_t text_value = 0;
        // A value that does not fit in 64 bits fails here, so it counts as no match.
        if (!read_unsigned(digits.substr(2), base, written_value)) return false;
        if (!read_unsigned(text, 10, text_value)) return false;
        return written_value == text_value;
    }
    double written_value = 0;
    double text_value = 0;
    {
        const char* first = digits.data();
        const char* last = first + digits.size();
        auto [ptr, ec] = std::from_chars(first, last, written_value);
        // The written form must be a number up to its last character: `10u8` stops at the `u` and
        // does not match by value.
        if (ec != std::errc() || ptr != last) return false;
    }
    {
        const char* first = text.data();
        const char* last = first + text.size();
        auto [ptr, ec] = std::from_chars(first, last, text_value);
        // The stored text only has to begin with a number, unlike the written form above.
        if (ec != std::errc() || ptr == first) return false;
    }
    return written_value == text_value;
}

int64_t Formatter::offset_of(int32_t line, int32_t column) const {
    if (line < 1 || static_cast<std::size_t>(line) > line_starts.size()) return -1;
    int64_t offset = static_cast<int64_t>(line_starts[static_cast<std::size_t>(line - 1)]);
    if (column >= 2) offset += column - 1;
    return offset;
}

// Builds a canonical spelling from the stored value first, then looks at the source position. The
// written form is returned only if decoding it gives exactly the stored value, so a position that
// points at other text costs the spelling but not the value.
std::string Formatter::literal(const AstLiteralExpr* node) {
    std::string canonical;
    if (node->is_string) {
        canonical = '"';
        canonical += escape_string(node->text, '"');
        canonical += '"';
    } else if (node->is_char) {
        // A NUL character written raw would not survive an editor; spell it as the lexer reads it.
        std::string escaped = escape_string(node->text, '\'');
        std::string spelled;
        for (char c : escaped) {
            if (c == '\0') {
                spelled += "\\0";
            } else {
                spelled += c;
            }
        }
        canonical = "'" + spelled + "'";
    } else {
        canonical = node->text;
    }
    // Without a usable position there is no written form to compare with.
    if (source.empty() || node->column < 1) return canonical;
    int64_t at = offset_of(node->line, node->column);
    if (at < 0 || at >= static_cast<int64_t>(source.size())) return canonical;
    const std::size_t p = static_cast<std::size_t>(at);
    const std::size_t n = source.size();
    const char c = source[p];

    if (node->is_string) {
        // Two quotes not followed by a third are an empty string and belong here; three open the
        // form handled next.
        if (c == '"' && !(p + 2 < n && source[p + 1] == '"' && source[p + 2] == '"')) {
            std::size_t q = find_string_end(source, p);
            // `q` serves as the index of the closing quote. Comparing decoded text keeps a
            // needless escape such as `\d` as written, where the canonical form would be `d`.
            if (q != std::string::npos && q < n && unescape_literal(source.substr(p + 1, q - p - 1), false) == node->text) {
                return source.substr(p, q - p + 1);
            }
            return canonical;
        }
        if (c == '"') {
            std::size_t q = source.find("\"\"\"", p + 3);
            // Nothing is decoded in this form: the bytes between the delimiters must equal the
            // stored text as they stand.
            if (q != std::string::npos && source.compare(p + 3, q - p - 3, node->text) == 0 &&
                q - p - 3 == node->text.size()) {
                return source.substr(p, q - p + 3);
            }
            return canonical;
        }
        if (c == 'r' && p + 1 < n) {
            std::size_t q = p + 1;
            std::size_t hashes = 0;
            while (q < n && source[q] == '#') {
                ++hashes;
                ++q;
            }
            if (q >= n || source[q] != '"') return canonical;
            const std::size_t content = q + 1;
            // The closing delimiter needs as many `#` as the opening one. In `r#"a"b"#` it is
            // `"#`, so the quote after `a` does not end the literal.
            std::string delimiter = "\"" + std::string(hashes, '#');
            std::size_t close = source.find(delimiter, content);
            if (close == std::string::npos) return canonical;
            if (close - content == node->text.size() && source.compare(content, close - content, node->text) == 0) {
                return source.substr(p, close + delimiter.size() - p);
            }
            return canonical;
        }
        return canonical;
    }
    if (node->is_char) {
        if (c != '\'') return canonical;
        // After a backslash the search starts behind the escaped byte; in `'\''` the quote at p +
        // 2 would otherwise pass for the closing one.
        std::size_t q = (p + 1 < n && source[p + 1] == '\\') ? p + 3 : p + 1;
        while (true) {
            if (q >= n) return canonical;
            if (source[q] == '\'' || source[q] == '\n' || q >= p + 12) break;
            ++q;
        }
        // The loop also stops at a line feed or at its length limit, so the closing quote is
        // checked again. Here `\0` decodes to NUL, unlike in strings.
        if (source[q] == '\'' && q > p && unescape_literal(source.substr(p + 1, q - p - 1), true) == node->text) {
            return source.substr(p, q - p + 1);
        }
        return canonical;
    }
    if (is_digit(c)) {
        std::size_t q = p;
        bool hex = p + 1 < n && c == '0' && (source[p + 1] == 'x' || source[p + 1] == 'X');
        const int base = prefix_base(source, p);
        if (base != 0) {
            // The lexer ends a prefixed integer at the first byte that is not a digit of its
            // base; what follows (`0xffu8`, `0b102`) is a token of its own, printed by its own node.
            q = p + 2;
            while (q < n && (source[q] == '_' || digit_value(source[q]) < base)) ++q;
        }
        while (base == 0 && q < n) {
            char d = source[q];
            // Letters are taken as well, so an exponent or a suffix stays in the span, and the
            // comparison below decides whether it is kept.
            if (is_alpha(d) || is_digit(d) || d == '_') {
                ++q;
            } else if (d == '.' && q + 1 < n && is_digit(source[q + 1])) {
                ++q;
            } else if (!hex && (d == '+' || d == '-') && q > p && (source[q - 1] == 'e' || source[q - 1] == 'E')) {
                ++q;
            } else {
                break;
            }
        }
        std::string written = source.substr(p, q - p);
        if (number_spelling_matches(written, node->text)) return written;
        return canonical;
    }
    return canonical;
}

// Copies a span with its end column exclusive, on one line and with spacing evened out: `Some( a
// ,b )` becomes `Some(a, b)`. Quoted text is copied byte for byte. A start line out of range gives
// an empty string; an end line out of range extends the span to the end of the source.
std::string Formatter::source_text(int32_t start_line, int32_t start_column, int32_t end_line,
                                   int32_t end_column) const {
    if (start_line < 1 || static_cast<std::size_t>(start_line) > line_starts.size()) return "";
    int64_t start = std::min<int64_t>(offset_of(start_line, start_column), static_cast<int64_t>(source.size()));
    int64_t end = static_cast<int64_t>(source.size());
    if (end_line >= 1 && static_cast<std::size_t>(end_line) <= line_starts.size()) {
        end = std::min<int64_t>(offset_of(end_line, end_column), end);
    }
    std::string out;
    char quote = 0;
    for (int64_t i = start; i < end; ++i) {
        char c = source[static_cast<std::size_t>(i)];
        if (quote != 0) {
            out += c;
            // The escaped byte is copied along with its backslash, so `\"` does not end the
            // literal.
            if (c == '\\' && i + 1 < end) {
                out += source[static_cast<std::size_t>(++i)];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        // A comment inside the span is printed by the comment machinery on its own line;
        // copied here it would be printed twice, and a line comment would swallow the rest
        // of the pattern. It counts as a blank.
        bool comment = false;
        if (c == '/' && i + 1 < end && source[static_cast<std::size_t>(i + 1)] == '/') {
            while (i + 1 < end && source[static_cast<std::size_t>(i + 1)] != '\n') ++i;
            comment = true;
        } else if (c == '/' && i + 1 < end && source[static_cast<std::size_t>(i + 1)] == '*') {
            std::size_t close = source.find("*/", static_cast<std::size_t>(i + 2));
            // A comment that is unclosed or runs past the span ends the copy; otherwise `i` lands
            // on its final slash and the loop steps over it.
            i = close == std::string::npos || static_cast<int64_t>(close) + 1 >= end ? end - 1
                                                                                    : static_cast<int64_t>(close) + 1;
            comment = true;
        }
        if (comment || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run of blanks gives one space, and leading blanks give none.
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            out += c;
            quote = c;
            continue;
        }
        if (c == ',' || c == ')') {
            // Also removes the space added after a comma, so `(a,)` comes out unchanged.
            if (!out.empty() && out.back() == ' ') out.pop_back();
        } else if (out.size() >= 2 && out.back() == ' ' && out[out.size() - 2] == '(') {
            out.pop_back();
        }
        out += c;
        if (c == ',') out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace kest::fmt
