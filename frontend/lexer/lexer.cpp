/*
 * Walks the source bytes once from front to back and appends one token for each lexical unit it
 * recognises. The run loop skips blanks and comments, notes the line and column, consumes one byte
 * and picks a scan method by that byte; the method consumes the rest of the token and appends it.
 * The shared state is the cursor (pos, line, column), which has to move together, so it is changed
 * only through advance and advance_same_line. A lexer for an interpolated expression works on a
 * copied slice of its outer lexer's text but starts at the document position it is given, and it
 * asks the outermost lexer's scanner about braces.
 */
#include "frontend/lexer/lexer.h"

#include <array>

#include "frontend/rewriting/desugar.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

// A new word belongs in the table for its length: lookup_keyword opens only that one, so a word in
// another table would never be found.
struct Keyword {
    std::string_view word;
    TokenKind kind;
};

// Grouped by length, so that a word is compared only with keywords as long as it is.
constexpr Keyword kKeywords2[] = {
    {"fn", TokenKind::KwFn}, {"if", TokenKind::KwIf}, {"in", TokenKind::KwIn}, {"as", TokenKind::KwAs},
    {"or", TokenKind::KwOr}, {"is", TokenKind::KwIs}, {"by", TokenKind::KwBy},
};
constexpr Keyword kKeywords3[] = {
    {"let", TokenKind::KwLet}, {"for", TokenKind::KwFor}, {"dyn", TokenKind::KwDyn}, {"mut", TokenKind::KwMut},
    {"use", TokenKind::KwUse}, {"pub", TokenKind::KwPub}, {"say", TokenKind::KwSay}, {"ask", TokenKind::KwAsk},
};
// Spelling is compared byte for byte, so "None" is a keyword while "none" stays a plain name.
constexpr Keyword kKeywords4[] = {
    {"enum", TokenKind::KwEnum}, {"else", TokenKind::KwElse}, {"true", TokenKind::KwTrue},
    {"self", TokenKind::KwSelf}, {"impl", TokenKind::KwImpl}, {"move", TokenKind::KwMove},
    {"None", TokenKind::KwNone}, {"type", TokenKind::KwType}, {"loop", TokenKind::KwLoop},
    {"from", TokenKind::KwFrom}, {"when", TokenKind::KwWhen}, {"make", TokenKind::KwMake},
    {"each", TokenKind::KwEach},
};
constexpr Keyword kKeywords5[] = {
    {"while", TokenKind::KwWhile}, {"break", TokenKind::KwBreak}, {"defer", TokenKind::KwDefer},
    {"scope", TokenKind::KwScope}, {"false", TokenKind::KwFalse}, {"match", TokenKind::KwMatch},
    {"trait", TokenKind::KwTrait}, {"const", TokenKind::KwConst}, {"async", TokenKind::KwAsync},
    {"await", TokenKind::KwAwait}, {"where", TokenKind::KwWhere}, {"every", TokenKind::KwEvery},
    {"frame", TokenKind::KwFrame}, {"times", TokenKind::KwTimes},
};
constexpr Keyword kKeywords6[] = {
    {"module", TokenKind::KwModule}, {"import", TokenKind::KwImport}, {"struct", TokenKind::KwStruct},
    {"return", TokenKind::KwReturn}, {"static", TokenKind::KwStatic}, {"extern", TokenKind::KwExtern},
    {"repeat", TokenKind::KwRepeat},
};
constexpr Keyword kKeywords7[] = {{"variant", TokenKind::KwVariant}};
// The longest length with a table. A keyword of nine letters would need both a new table and a new
// case in lookup_keyword.
constexpr Keyword kKeywords8[] = {{"continue", TokenKind::KwContinue}};

// Linear search; N is deduced from the table, so adding a row needs no other change. On a miss
// *kind is left untouched, which scan_identifier relies on.
template <std::size_t N>
bool find_in(const Keyword (&table)[N], std::string_view word, TokenKind* kind) {
    for (const Keyword& k : table) {
        if (k.word == word) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is above every base in use, so the single test "value < base" rejects both non-digits and
    // digits too large for the base.
    return 99;
}

// is_ident_char as a table, for the loop that reads names.
constexpr auto kIdentChar = [] {
    std::array<bool, 256> table{};
    // Bytes from 0x80 up are not name characters, so a name ends at the first byte of a non-ASCII
    // character.
    for (int c = 0; c < 256; ++c) table[c] = is_ident_char(static_cast<char>(c));
    return table;
}();

// The bytes that may start white space or a comment.
bool may_skip(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '/' || c == '\\'; }

// Tests a range of enum values, so it depends on the beginner words standing together in
// TokenKind, from KwSay to KwBy. A kind inserted between them would be treated as a beginner word
// too.
bool is_beginner_word(TokenKind kind) {
    const auto k = static_cast<int32_t>(kind);
    return k >= static_cast<int32_t>(TokenKind::KwSay) && k <= static_cast<int32_t>(TokenKind::KwBy);
}

}  // namespace

bool lookup_keyword(std::string_view word, TokenKind* kind) {
    switch (word.size()) {
    case 2: return find_in(kKeywords2, word, kind);
    case 3: return find_in(kKeywords3, word, kind);
    case 4: return find_in(kKeywords4, word, kind);
    case 5: return find_in(kKeywords5, word, kind);
    case 6: return find_in(kKeywords6, word, kind);
    case 7: return find_in(kKeywords7, word, kind);
    case 8: return find_in(kKeywords8, word, kind);
    default: return false;
    }
}

std::string prefixed_integer_to_decimal(std::string_view literal, int base) {
    constexpr uint64_t kMax = 9223372036854775807ULL;
    // The two prefix bytes are skipped without being looked at; the caller vouches for them and
    // passes the matching base.
    if (literal.size() < 2 || base < 2 || base > 16) return std::string(literal);
    uint64_t value = 0;
    bool any_digit = false;
    for (std::size_t i = 2; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '_') continue;
        const int d = digit_value(c);
        if (d >= base) return std::string(literal);
        // Tests for overflow before multiplying, as the product itself could wrap. In base 16 with
        // the digit F the limit is (kMax - 15) / 16 = 576460752303423487, which is exactly
        // 0x7FFFFFFFFFFFFFF, so 0x7FFFFFFFFFFFFFFF is still converted. For 0x8000000000000000 the
        // value before the last digit is one higher, and the literal comes back as written.
        if (value > (kMax - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return std::string(literal);
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        any_digit = true;
    }
    // Reached with no digit for "0x" or "0x__"; without this test they would turn into a valid 0.
    if (!any_digit) return std::string(literal);
    return std::to_string(value);
}

Lexer::Lexer(const std::string& text, bool rewrite) : desugar(rewrite) {
    if (rewrite) {
        DesugarResult result = desugar_source(text, true);
        source = std::move(result.text);
        source_changed = result.changed;
        // Needs source to be filled already, since the map relates the original text to the
        // rewritten one. Without beginner syntax the map stays default-constructed.
        if (result.beginner_syntax) source_map = SourceMap(text, source, std::move(result.map));
    } else {
        source = text;
    }
}

// Sets desugar without running the rewriter: the slice comes from the outer lexer's source, and
// the flag only lets braces in its strings open interpolations. Offsets add up through the levels:
// a slice at 5 inside a lexer whose root offset is 10 gets root offset 15. The root scanner is
// borrowed, so the outermost lexer must still be running while this one is used.
Lexer::Lexer(const Lexer& outer, std::size_t offset, std::size_t length, int32_t at_line, int32_t at_column)
    : source(outer.source, offset, length),
      desugar(true),
      line(at_line),
      column(at_column),
      interpolation_depth_(outer.interpolation_depth_ + 1),
      root_scanner_(outer.root_scanner_),
      root_offset_(outer.root_offset_ + offset) {}

Lexer::~Lexer() = default;

// Has no bounds check: the caller must know that a byte is left. This is the way to step over a
// byte that may be a line feed, because it keeps line and column right.
char Lexer::advance() {
    const char c = source[pos++];
    if (c == '\n') {
        ++line;
        column = 1;
    } else {
        ++column;
    }
    return c;
}

bool Lexer::match(char expected) {
    if (is_at_end() || source[pos] != expected) return false;
    advance();
    return true;
}

void Lexer::advance_same_line(std::size_t count) {
    // A line feed among these bytes would leave line too low for every later token.
    pos += count;
    column += static_cast<int32_t>(count);
}

void Lexer::add_token(TokenKind kind, std::string text, int32_t at_line, int32_t at_column) {
    // Filled in place, not emplace_back(args): clang 14, which builds the fuzzer, lacks
    // parenthesised aggregate init.
    Token& token = tokens.emplace_back();
    token.kind = kind;
    token.text = std::move(text);
    token.line = at_line;
    token.column = at_column;
}

void Lexer::add_token_copy(TokenKind kind, std::string_view text, int32_t at_line, int32_t at_column) {
    Token& token = tokens.emplace_back();
    token.kind = kind;
    token.text.assign(text.data(), text.size());
    token.line = at_line;
    token.column = at_column;
}

InterpolationScanner& Lexer::own_scanner() {
    // Built on first use and kept until run ends, so repeated questions about the same text share
    // one scanner.
    if (!scanner_) scanner_ = std::make_unique<InterpolationScanner>(source);
    return *scanner_;
}

bool Lexer::interpolation_closes(std::size_t at, std::size_t* close) {
    // run sets the root scanner at depth 0, so during a run the question goes to the shared
    // scanner below, with a root offset of 0 for the outermost lexer.
    if (!root_scanner_) return own_scanner().match(at, close, nullptr);
    std::size_t root_close = no_position;
    if (!root_scanner_->match(root_offset_ + at, &root_close, nullptr)) return false;
    // The root scanner sees past the end of this slice. For a slice of 8 bytes at root offset 20,
    // a brace at 3 is asked about as 23; a close at 26 becomes 6, but one at 30 lies beyond 28 and
    // is refused.
    if (root_close >= root_offset_ + source.size()) return false;
    *close = root_close - root_offset_;
    return true;
}

std::size_t Lexer::unclosed_nested_quote(std::size_t at) {
    std::size_t close = no_position;
    std::size_t unclosed = no_position;
    // Asks this lexer's own scanner, not the root's, because the question is what runs past the
    // end of this text. Only the quote position is wanted, so the result of match is ignored.
    own_scanner().match(at, &close, &unclosed);
    return unclosed;
}

TokenList Lexer::tokenize() {
    run();
    return std::move(tokens);
}

void Lexer::run() {
    tokens.clear();
    interpolated_strings.clear();
    // Set before any string is scanned, since nested lexers copy this pointer when they are
    // constructed.
    if (interpolation_depth_ == 0) root_scanner_ = &own_scanner();
    interpolate_ = desugar && interpolation_depth_ < kMaxInterpolationDepth;
    tokens.reserve(source.size() / 3 + 16);  // ordinary code has a token every 3 to 5 bytes
    while (!is_at_end()) {
        // Most tokens follow another directly or after one blank.
        if (may_skip(source[pos])) {
            skip_whitespace_and_comments();
            if (is_at_end()) break;
        }
        // Taken before the first byte is consumed, so a token carries the position where it
        // starts, opening quote or prefix included.
        const int32_t at_line = line;
        const int32_t at_column = column;
        const char c = advance();
        switch (c) {
        case '"':
            // The first quote is consumed already. An empty string "" shows one more quote but not
            // two, so it goes to scan_string.
            if (peek() == '"' && peek_next() == '"') {
                advance();
                advance();
                scan_multiline_string(at_line, at_column);
            } else {
                scan_string(at_line, at_column);
            }
            break;
        case '\'':
            scan_char_or_lifetime(at_line, at_column);
            break;
        case 'f':
            // The letter is a prefix only directly before a quote; otherwise it starts a name such
            // as "for", and pos - 1 hands the consumed byte back to scan_identifier.
            if (peek() == '"') {
                advance();
                scan_fstring(at_line, at_column);
            } else {
                scan_identifier(pos - 1, at_line, at_column);
            }
            break;
        case 'r': {
            if (peek() == '"') {
                advance();
                scan_raw_string(at_line, at_column, 0);
                break;
            }
            // The hashes are counted without moving the cursor, so that "r#x" can still become the
            // name "r", followed by a Hash token and the name "x". For r##" the count is 2 and 3
            // bytes are consumed, the quote included.
            std::size_t hashes = 0;
            while (pos + hashes < source.size() && source[pos + hashes] == '#') ++hashes;
            if (hashes > 0 && pos + hashes < source.size() && source[pos + hashes] == '"') {
                advance_same_line(hashes + 1);
                scan_raw_string(at_line, at_column, hashes);
            } else {
                scan_identifier(pos - 1, at_line, at_column);
            }
            break;
        }
        case '$':
            // Macro parameters keep their sigil; a lone dollar sign is dropped.
            if (is_ident_start(peek())) scan_identifier(pos - 1, at_line, at_column);
            break;
        default:
            if (is_digit(c)) {
                scan_number(c, at_line, at_column);
            } else if (is_ident_start(c)) {
                scan_identifier(pos - 1, at_line, at_column);
            } else {
                scan_operator(c, at_line, at_column);
            }
            break;
        }
    }
    // Stands where the cursor stopped, also for empty input, so the list is never empty.
    add_token_copy(TokenKind::EndOfFile, "", line, column);
    // At depth 0 the root pointer refers to this very scanner, so it is cleared along with it and
    // cannot dangle after the run.
    scanner_.reset();
    if (interpolation_depth_ == 0) root_scanner_ = nullptr;
}

void Lexer::skip_whitespace_and_comments() {
    while (!is_at_end()) {
        const char c = peek();
        if (c == ' ' || c == '\t' || c == '\r') {
            std::size_t end = pos + 1;
            while (end < source.size() && (source[end] == ' ' || source[end] == '\t' || source[end] == '\r')) ++end;
            advance_same_line(end - pos);
            continue;
        }
        if (c == '\n') {
            advance();
            continue;
        }
        if (c == '/' && peek_next() == '/') {
            // Left in place for scan_operator, which sees the three slashes and calls
            // scan_doc_comment. Four or more slashes count as a doc comment too.
            if (pos + 2 < source.size() && source[pos + 2] == '/') return;  // a doc comment
            // Stops on the line feed instead of past it, so that the next turn takes it through
            // advance and line is counted.
            const std::size_t end = source.find('\n', pos);
            advance_same_line((end == std::string::npos ? source.size() : end) - pos);
            continue;
        }
        if (c == '/' && peek_next() == '*') {
            advance();
            advance();
            // Comments do not nest: the first "*/" ends this one; unclosed runs to the end.
            while (!is_at_end() && !(peek() == '*' && peek_next() == '/')) advance();
            if (!is_at_end()) {
                advance();
                advance();
            }
            continue;
        }
        if (c == '\\') {
            // A backslash followed by a blank or a word hides the rest of its line.
            const char next = peek_next();
            // Before any other byte the backslash is not skipped: the method returns, and
            // scan_operator consumes it without adding a token.
            if (pos + 1 < source.size() && (next == ' ' || next == '\t' || next == '\n' || is_ident_start(next))) {
                // When the line feed follows directly, it is found at pos + 1 and only the
                // backslash is skipped.
                const std::size_t end = source.find('\n', pos);
                advance_same_line((end == std::string::npos ? source.size() : end) - pos);
                continue;
            }
        }
        return;
    }
}

void Lexer::scan_doc_comment(int32_t at_line, int32_t at_column) {
    advance();  // the second and third slash
    advance();
    while (peek() == ' ' || peek() == '\t') advance();
    // The text starts after the leading blanks; trailing blanks and a carriage return stay in it.
    // A bare "///" gives a token with empty text.
    const std::size_t begin = pos;
    const std::size_t end = source.find('\n', pos);
    advance_same_line((end == std::string::npos ? source.size() : end) - pos);
    add_token_copy(TokenKind::DocComment, std::string_view(source).substr(begin, pos - begin), at_line, at_column);
}

void Lexer::scan_operator(char first, int32_t at_line, int32_t at_column) {
    // N counts the terminating null of the spelling: for ">>=" it is 4, so the cursor moves over
    // the 2 bytes left and the token text is 3 bytes long.
    auto emit = [&]<std::size_t N>(TokenKind kind, const char (&spelling)[N]) {
        // The first byte is consumed already; the rest of the spelling follows it.
        advance_same_line(N - 2);
        add_token_copy(kind, std::string_view(spelling, N - 1), at_line, at_column);
    };
    // Both read as '\0' at the end of the text, which matches no operator, so the cases need no
    // end checks.
    const char a = peek();
    const char b = peek_next();
    switch (first) {
    case '(': return emit(TokenKind::LParen, "(");
    case ')': return emit(TokenKind::RParen, ")");
    case '{': return emit(TokenKind::LBrace, "{");
    case '}': return emit(TokenKind::RBrace, "}");
    case '[': return emit(TokenKind::LBracket, "[");
    case ']': return emit(TokenKind::RBracket, "]");
    case ',': return emit(TokenKind::Comma, ",");
    case ';': return emit(TokenKind::Semicolon, ";");
    case '~': return emit(TokenKind::Tilde, "~");
    case '#': return emit(TokenKind::Hash, "#");
    case '!': return a == '=' ? emit(TokenKind::BangEqual, "!=") : emit(TokenKind::Bang, "!");
    case '%': return a == '=' ? emit(TokenKind::PercentEqual, "%=") : emit(TokenKind::Percent, "%");
    case '&':
        if (a == '&') return emit(TokenKind::AndAnd, "&&");
        if (a == '=') return emit(TokenKind::AndEqual, "&=");
        return emit(TokenKind::And, "&");
    case '|':
        if (a == '|') return emit(TokenKind::OrOr, "||");
        if (a == '=') return emit(TokenKind::OrEqual, "|=");
        return emit(TokenKind::Or, "|");
    case '*':
        // Longer spellings are tested first here and in the other cases; with "**" ahead of "**=",
        // the latter would split into "**" and "=".
        if (a == '*' && b == '=') return emit(TokenKind::StarStarEqual, "**=");
        if (a == '*') return emit(TokenKind::StarStar, "**");
        if (a == '=') return emit(TokenKind::StarEqual, "*=");
        return emit(TokenKind::Star, "*");
    case '+':
        if (a == '+') return emit(TokenKind::PlusPlus, "++");
        if (a == '=') return emit(TokenKind::PlusEqual, "+=");
        return emit(TokenKind::Plus, "+");
    case '-':
        if (a == '-') return emit(TokenKind::MinusMinus, "--");
        if (a == '=') return emit(TokenKind::MinusEqual, "-=");
        if (a == '>') return emit(TokenKind::Arrow, "->");
        return emit(TokenKind::Minus, "-");
    case '.':
        if (a == '.' && b == '=') return emit(TokenKind::DotDotEqual, "..=");
        if (a == '.') return emit(TokenKind::DotDot, "..");
        return emit(TokenKind::Dot, ".");
    case '/':
        // Two slashes alone never get here, as skip_whitespace_and_comments has removed them as a
        // comment.
        if (a == '/' && b == '/') return scan_doc_comment(at_line, at_column);
        if (a == '=') return emit(TokenKind::SlashEqual, "/=");
        return emit(TokenKind::Slash, "/");
    case ':': return a == ':' ? emit(TokenKind::ColonColon, "::") : emit(TokenKind::Colon, ":");
    case '<':
        if (a == '<' && b == '=') return emit(TokenKind::LessLessEqual, "<<=");
        if (a == '<') return emit(TokenKind::LessLess, "<<");
        if (a == '=') return emit(TokenKind::LessEqual, "<=");
        return emit(TokenKind::Less, "<");
    case '=':
        if (a == '=') return emit(TokenKind::EqualEqual, "==");
        if (a == '>') return emit(TokenKind::FatArrow, "=>");
        return emit(TokenKind::Assign, "=");
    case '>':
        if (a == '>' && b == '=') return emit(TokenKind::GreaterGreaterEqual, ">>=");
        if (a == '>') return emit(TokenKind::GreaterGreater, ">>");
        if (a == '=') return emit(TokenKind::GreaterEqual, ">=");
        return emit(TokenKind::Greater, ">");
    case '?':
        if (a == '?') return emit(TokenKind::QuestionQuestion, "??");
        if (a == '.') return emit(TokenKind::QuestionDot, "?.");
        return emit(TokenKind::Question, "?");
    case '^': return a == '=' ? emit(TokenKind::CaretEqual, "^=") : emit(TokenKind::Caret, "^");
    default:
        // Control bytes, '@', '\\', '`', 0x7F and every byte above it: dropped silently.
        return;
    }
}

void Lexer::scan_number(char first, int32_t at_line, int32_t at_column) {
    // The first digit is consumed already, so the literal begins one byte back.
    const std::size_t start = pos - 1;
    if (first == '0') {
        int base = 0;
        const char p = peek();
        if (p == 'x' || p == 'X') base = 16;
        if (p == 'o' || p == 'O') base = 8;
        if (p == 'b' || p == 'B') base = 2;
        if (base != 0) {
            advance();
            while (!is_at_end() && (peek() == '_' || digit_value(peek()) < base)) advance();
            // Scanning stopped at the first byte that is no digit of the base: "0b12" gives the
            // literal "1" here, and the 2 starts a token of its own. The token text is decimal
            // unless the conversion handed the literal back.
            add_token(TokenKind::IntLiteral,
                      prefixed_integer_to_decimal(std::string_view(source).substr(start, pos - start), base),
                      at_line, at_column);
            return;
        }
    }
    bool is_float = false;
    while (is_digit(peek()) || peek() == '_') advance();
    // The dot needs a digit after it, so that "1..5" stays a range (1, "..", 5) and "1.name" keeps
    // its Dot token.
    if (peek() == '.' && is_digit(peek_next())) {
        is_float = true;
        advance();
        while (is_digit(peek()) || peek() == '_') advance();
    }
    if (peek() == 'e' || peek() == 'E') {
        // Always taken, even without digits: "2e" is a float, "3else" is "3e" and "lse".
        is_float = true;
        advance();
        if (peek() == '+' || peek() == '-') advance();
        while (is_digit(peek())) advance();
    }
    std::string text;
    text.reserve(pos - start);
    for (std::size_t i = start; i < pos; ++i) {
        // Separators are dropped, so "1_000.5" becomes "1000.5". The size is not checked here; a
        // decimal literal too large for 64 bits keeps all its digits.
        if (source[i] != '_') text += source[i];
    }
    add_token(is_float ? TokenKind::FloatLiteral : TokenKind::IntLiteral, std::move(text), at_line, at_column);
}

void Lexer::scan_identifier(std::size_t start, int32_t at_line, int32_t at_column) {
    // Continues from the cursor, not from start: the first byte was accepted by the caller and may
    // be a "$", which is no name character but belongs to the word.
    std::size_t end = pos;
    while (end < source.size() && kIdentChar[static_cast<unsigned char>(source[end])]) ++end;
    advance_same_line(end - pos);
    const std::string_view word = std::string_view(source).substr(start, end - start);
    TokenKind kind = TokenKind::Identifier;
    // Only a lone underscore is special; "_x" and "__" are ordinary names.
    if (word == "_") {
        kind = TokenKind::Underscore;
    } else if (lookup_keyword(word, &kind) && is_beginner_word(kind)) {
        kind = TokenKind::Identifier;  // rewritten before lexing, so plain names here
    }
    add_token_copy(kind, word, at_line, at_column);
}

}  // namespace kest::frontend
