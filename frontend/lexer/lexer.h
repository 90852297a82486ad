// Source text to tokens. Never reports and never fails: what is wrong in the text becomes a
// token kind or a literal text left as written, and the parser reports what matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/text/source_map.h"
#include "frontend/text/string_scan.h"
#include "frontend/lexer/token.h"

namespace kest::frontend {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

// Whether `word` is one of the 51 keywords (the ten beginner words included), and its kind.
bool lookup_keyword(std::string_view word, TokenKind* kind);

// "0x1F" with base 16 gives "31"; a literal without digits after the prefix or above the
// largest signed 64-bit value comes back exactly as written.
std::string prefixed_integer_to_decimal(std::string_view literal, int base);

// One piece of a plain or multi-line string while it is scanned: decoded literal text, or
// the source range of an interpolated expression.
struct StringSegment {
    std::string text;
    int32_t line = 1;
    int32_t column = 1;
    bool is_expr = false;
    std::size_t expr_begin = 0;
    std::size_t expr_end = 0;
};

// A string token, of a lexer without rewriting, that holds an interpolation. The rewriting
// lexer puts the expansion of such a string in parentheses, from the string's position to
// (close_line, close_column), so that `greet "dear {name}"` is a call there.
struct InterpolatedString {
    std::size_t token = 0;  // index in the token list
    int32_t close_line = 1;
    int32_t close_column = 1;
};

class Lexer {
public:
    // With `desugar` set the text is first rewritten from beginner syntax, and braces inside
    // plain strings delimit interpolations.
    Lexer(const std::string& text, bool desugar);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    Lexer(Lexer&&) = default;  // the scanners live only while tokenize runs
    Lexer& operator=(Lexer&&) = default;
    ~Lexer();

    // The complete token list, ending with one EndOfFile. The list is handed over, not
    // copied: `tokens` is left empty, so call it once and read only what it returns.
    TokenList tokenize();

    std::string source;           // with rewriting on, the rewritten text
    TokenList tokens;
    bool source_changed = false;  // the rewriting changed the text
    // Without rewriting: every string token that the rewriting would expand, in order.
    std::vector<InterpolatedString> interpolated_strings;
    // Token positions (of `source`) traced back to the text as written.
    SourceMap source_map;
    bool desugar = false;
    std::size_t pos = 0;
    int32_t line = 1;
    int32_t column = 1;

private:
    // The lexer of one interpolated expression: its tokens carry document positions. The
    // expression is the part of `outer`'s text that starts at `offset` there.
    Lexer(const Lexer& outer, std::size_t offset, std::size_t length, int32_t at_line, int32_t at_column);

    // Fills `tokens`.
    void run();
    bool is_at_end() const { return pos >= source.size(); }
    char peek() const { return pos < source.size() ? source[pos] : '\0'; }
    char peek_next() const { return pos + 1 < source.size() ? source[pos + 1] : '\0'; }
    char advance();
    bool match(char expected);
    void add_token(TokenKind kind, std::string text, int32_t at_line, int32_t at_column);
    // The same for a text copied from elsewhere (the source, a fixed spelling): built in
    // place, without a string in between.
    void add_token_copy(TokenKind kind, std::string_view text, int32_t at_line, int32_t at_column);
    // Moves over `count` bytes none of which is a line feed.
    void advance_same_line(std::size_t count);

    void skip_whitespace_and_comments();
    void scan_operator(char first, int32_t at_line, int32_t at_column);
    void scan_doc_comment(int32_t at_line, int32_t at_column);
    void scan_number(char first, int32_t at_line, int32_t at_column);
    void scan_identifier(std::size_t start, int32_t at_line, int32_t at_column);

    // Strings, characters and interpolation (lexer_strings.cpp).
    void scan_string(int32_t at_line, int32_t at_column);
    void scan_multiline_string(int32_t at_line, int32_t at_column);
    void scan_char_or_lifetime(int32_t at_line, int32_t at_column);
    void scan_raw_string(int32_t at_line, int32_t at_column, std::size_t hashes);
    void scan_fstring(int32_t at_line, int32_t at_column);
    bool scan_interpolation(std::vector<StringSegment>& segments);
    // Notes the string token just added when, lexed without rewriting, it held an
    // interpolation whose closing brace left the scan at (line, column).
    void note_interpolated(bool held, int32_t after_line, int32_t after_column);
    void emit_interpolated_string(std::vector<StringSegment>& segments, TokenKind literal_kind,
                                  int32_t at_line, int32_t at_column);
    std::string joined_text(const std::vector<StringSegment>& segments) const;
    // Does the brace at `at` open an interpolation, closing at `*close`?
    bool interpolation_closes(std::size_t at, std::size_t* close);
    // The quote of a string nested in the braces at `at` that runs past the end of this
    // string, or no_position.
    std::size_t unclosed_nested_quote(std::size_t at);
    InterpolationScanner& own_scanner();

    // How many interpolations this lexer's text sits inside; past the limit braces stay
    // literal text, so that strings nested in strings cannot nest lexers without bound.
    int interpolation_depth_ = 0;
    bool interpolate_ = false;
    std::unique_ptr<InterpolationScanner> scanner_;
    // Whether a brace opens an interpolation depends on the text up to its closing brace
    // only, so lexers of interpolated expressions ask the outermost lexer's scanner, which
    // has read those bytes already, and accept only braces that close inside their own text.
    InterpolationScanner* root_scanner_ = nullptr;
    std::size_t root_offset_ = 0;
};

}  // namespace kest::frontend
