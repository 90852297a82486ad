// The string side of the lexer: plain, multi-line, raw and f-strings, character literals
// and lifetimes, and interpolations turned into ordinary tokens.
#include "frontend/lexer/lexer.h"

namespace kest::frontend {

namespace {

char decode_string_escape(char c) {
    switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;  // '"', '\\' and every other byte stand for themselves
    }
}

StringSegment literal_segment(int32_t line, int32_t column) {
    StringSegment s;
    s.line = line;
    s.column = column;
    return s;
}

// Bytes with a meaning inside a plain string; everything else is copied in runs.
bool plain_string_special(char c) { return c == '\\' || c == '\n' || c == '"' || c == '{'; }

}  // namespace

// Gives a string that never closed back as one text: literal segments add their already decoded
// bytes, while an expression is copied undecoded from the source and regains the braces its range
// leaves out.
std::string Lexer::joined_text(const std::vector<StringSegment>& segments) const {
    if (segments.size() == 1) return segments[0].text;
    std::string text;
    for (const StringSegment& s : segments) {
        if (s.is_expr) {
            text += '{';
            text.append(source, s.expr_begin, s.expr_end - s.expr_begin);
            text += '}';
        } else {
            text += s.text;
        }
    }
    return text;
}

void Lexer::scan_string(int32_t at_line, int32_t at_column) {
    // Most strings hold no escape and no brace: their text is the bytes up to the quote.
    std::size_t end = pos;
    while (end < source.size() && !plain_string_special(source[end])) ++end;
    if (end < source.size() && source[end] == '"') {
        // The scan above stops at a newline, so the span lies on one line. With pos 10 and the
        // closing quote at 13, three bytes become the text and four are passed.
        add_token_copy(TokenKind::StringLiteral, std::string_view(source).substr(pos, end - pos), at_line, at_column);
        advance_same_line(end + 1 - pos);
        return;
    }
    std::vector<StringSegment> segments;
    // The last segment is a literal at every step, since scan_interpolation adds an expression and
    // then a fresh literal. So segments.back() can take text at any time, and a size of 1 means
    // nothing was split off.
    segments.push_back(literal_segment(line, column));
    bool held = false;  // an interpolation kept as text (no rewriting)
    int32_t after_line = line;
    int32_t after_column = column;
    while (!is_at_end()) {
        const char c = peek();
        if (!plain_string_special(c)) {
            std::size_t end = pos + 1;
            while (end < source.size() && !plain_string_special(source[end])) ++end;
            segments.back().text.append(source, pos, end - pos);
            advance_same_line(end - pos);
            continue;
        }
        if (c == '\\') {
            // The escaped byte is taken here, before the tests below can see it: an escaped quote
            // does not end the string, an escaped brace opens nothing, and a backslash before a
            // newline carries the string on to the next line.
            advance();
            if (is_at_end()) break;
            segments.back().text += decode_string_escape(advance());
            continue;
        }
        // The newline stays unread for whatever is scanned next; the text so far becomes an
        // UnterminatedString.
        if (c == '\n') break;
        if (c == '"') {
            advance();
            if (segments.size() == 1) {
                add_token(TokenKind::StringLiteral, std::move(segments[0].text), at_line, at_column);
                note_interpolated(held, after_line, after_column);
            } else {
                emit_interpolated_string(segments, TokenKind::StringLiteral, at_line, at_column);
            }
            return;
        }
        // An opening brace.
        if (scan_interpolation(segments)) {
            // The place just past the closing brace is kept; a later interpolation overwrites it,
            // so the last one counts.
            held = !interpolate_;
            after_line = line;
            after_column = column;
            continue;
        }
        if (interpolate_) {
            const std::size_t unclosed = unclosed_nested_quote(pos);
            if (unclosed != no_position) {
                // A string nested in the braces runs past the outer quote: report it from
                // its own quote to the end of the line and drop what was gathered.
                while (pos < unclosed) advance();
                const int32_t quote_line = line;
                const int32_t quote_column = column;
                const std::size_t end = source.find('\n', pos);
                const std::size_t begin = pos;
                advance_same_line((end == std::string::npos ? source.size() : end) - pos);
                add_token_copy(TokenKind::UnterminatedInterpolationString,
                               std::string_view(source).substr(begin, pos - begin), quote_line, quote_column);
                return;
            }
        }
        // This brace starts no interpolation and becomes text. Only the brace itself is passed, so
        // what follows is scanned by the usual rules.
        advance();
        segments.back().text += '{';
    }
    add_token(TokenKind::UnterminatedString, joined_text(segments), at_line, at_column);
}

// On true, pos is just past the closing brace. Both false returns come before this function
// advances, so the caller can still take the brace as text.
bool Lexer::scan_interpolation(std::vector<StringSegment>& segments) {
    if (peek() != '{') return false;
    std::size_t close = no_position;
    if (!interpolation_closes(pos, &close)) return false;
    if (interpolate_) {
        advance();
        StringSegment expr = literal_segment(line, column);
        expr.is_expr = true;
        // The range leaves out both braces: for {ab} with the opening brace at 10 it is 11 to 13,
        // two bytes, and the loop below ends with pos at 14.
        expr.expr_begin = pos;
        expr.expr_end = close;
        segments.push_back(std::move(expr));
        while (pos <= close) advance();
        segments.push_back(literal_segment(line, column));
        return true;
    }
    // Kept as text, so that the quotes of strings inside the braces do not end this one.
    std::string& text = segments.back().text;
    while (pos <= close) {
        const char c = advance();
        // The bound keeps an escape from taking a byte past the closing brace.
        if (c == '\\' && pos <= close) {
            text += decode_string_escape(advance());
        } else {
            text += c;
        }
    }
    return true;
}

// Must run straight after the string's token is added, because it records that token by its index
// as the last in the list.
void Lexer::note_interpolated(bool held, int32_t after_line, int32_t after_column) {
    if (!held || desugar) return;
    interpolated_strings.push_back({tokens.size() - 1, after_line, after_column});
}

// Turns "a{x}b" into the tokens of ("a" + to_string(x) + "b"); the outer parentheses make the sum
// a single operand of the expression around it. Empty literals are emitted too, so "{x}" gives (""
// + to_string(x) + "").
void Lexer::emit_interpolated_string(std::vector<StringSegment>& segments, TokenKind literal_kind,
                                     int32_t at_line, int32_t at_column) {
    add_token_copy(TokenKind::LParen, "(", at_line, at_column);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        StringSegment& s = segments[i];
        if (i > 0) add_token_copy(TokenKind::Plus, "+", s.line, s.column);
        if (!s.is_expr) {
            add_token(literal_kind, std::move(s.text), s.line, s.column);
            continue;
        }
        add_token_copy(TokenKind::Identifier, "to_string", s.line, s.column);
        add_token_copy(TokenKind::LParen, "(", s.line, s.column);
        // A second lexer reads just the expression's range, starting from the line and column
        // recorded for it, so a string inside the braces goes through the same scanning again.
        Lexer inner(*this, s.expr_begin, s.expr_end - s.expr_begin, s.line, s.column);
        inner.run();
        inner.tokens.pop_back();  // its EndOfFile
        for (Token& t : inner.tokens) {
            // The beginner comparison inside an interpolation, which the rewriting leaves alone.
            if (t.kind == TokenKind::Identifier && t.text == "is") {
                t.kind = TokenKind::EqualEqual;
                t.text = "==";
            }
            tokens.push_back(std::move(t));
        }
        add_token_copy(TokenKind::RParen, ")", inner.line, inner.column);
    }
    const StringSegment& last = segments.back();
    add_token_copy(TokenKind::RParen, ")", last.line, last.column);
}

// Newlines and lone quotes are text here, and a backslash outside an interpolation is copied
// undecoded. Outside interpolations, the first three quotes in a row end the string.
void Lexer::scan_multiline_string(int32_t at_line, int32_t at_column) {
    std::vector<StringSegment> segments;
    segments.push_back(literal_segment(line, column));
    bool held = false;
    int32_t after_line = line;
    int32_t after_column = column;
    while (!is_at_end()) {
        const char c = peek();
        if (c == '"' && peek_next() == '"' && pos + 2 < source.size() && source[pos + 2] == '"') {
            advance_same_line(3);
            if (segments.size() == 1) {
                add_token(TokenKind::MultiLineStringLiteral, std::move(segments[0].text), at_line, at_column);
                note_interpolated(held, after_line, after_column);
            } else {
                emit_interpolated_string(segments, TokenKind::MultiLineStringLiteral, at_line, at_column);
            }
            return;
        }
        if (c == '{' && scan_interpolation(segments)) {
            held = !interpolate_;
            after_line = line;
            after_column = column;
            continue;
        }
        segments.back().text += advance();
    }
    // Unclosed: the rest of the text, with no error token.
    add_token(TokenKind::MultiLineStringLiteral, joined_text(segments), at_line, at_column);
}

void Lexer::scan_char_or_lifetime(int32_t at_line, int32_t at_column) {
    if (is_at_end()) {
        add_token_copy(TokenKind::CharLiteral, "", at_line, at_column);
        return;
    }
    if (is_ident_start(peek())) {
        // Looks ahead without consuming. If a quote follows the identifier run, as after the a in
        // 'a', the code below reads a character; if not, as in 'abc before a space, the run
        // becomes a Lifetime whose text has its apostrophe put back.
        std::size_t end = pos;
        while (end < source.size() && is_ident_char(source[end])) ++end;
        if (end >= source.size() || source[end] != '\'') {
            std::string text = "'";
            text.append(source, pos, end - pos);
            advance_same_line(end - pos);
            add_token(TokenKind::Lifetime, std::move(text), at_line, at_column);
            return;
        }
    }
    char c = advance();
    if (c == '\\' && !is_at_end()) {
        const char e = advance();
        // Handled here because decode_string_escape would return the digit '0' itself, as it does
        // for strings.
        c = e == '0' ? '\0' : decode_string_escape(e);
    }
    match('\'');
    add_token(TokenKind::CharLiteral, std::string(1, c), at_line, at_column);
}

void Lexer::scan_raw_string(int32_t at_line, int32_t at_column, std::size_t hashes) {
    const std::size_t begin = pos;
    while (!is_at_end()) {
        if (peek() == '"') {
            // A quote closes the string only with enough hashes after it. With hashes at 2, the
            // text a"#b"## passes the first quote, whose run is 1, and ends at the second, giving
            // a"#b. With hashes at 0 the first quote ends it.
            std::size_t run = 0;
            while (run < hashes && pos + 1 + run < source.size() && source[pos + 1 + run] == '#') ++run;
            if (run == hashes) {
                std::string text = source.substr(begin, pos - begin);
                advance_same_line(hashes + 1);
                add_token(TokenKind::RawStringLiteral, std::move(text), at_line, at_column);
                return;
            }
        }
        advance();
    }
    add_token_copy(TokenKind::RawStringLiteral, std::string_view(source).substr(begin), at_line, at_column);
}

// Keeps the text as written: a backslash and the byte after it are skipped as a pair, so an
// escaped quote does not end the string, but neither is decoded. Braces get no treatment here, and
// unclosed text yields the same token kind.
void Lexer::scan_fstring(int32_t at_line, int32_t at_column) {
    const std::size_t begin = pos;
    while (!is_at_end()) {
        const char c = peek();
        if (c == '\\') {
            advance();
            if (!is_at_end()) advance();
            continue;
        }
        if (c == '"') {
            std::string text = source.substr(begin, pos - begin);
            advance();
            add_token(TokenKind::FStringLiteral, std::move(text), at_line, at_column);
            return;
        }
        advance();
    }
    add_token_copy(TokenKind::FStringLiteral, std::string_view(source).substr(begin), at_line, at_column);
}

}  // namespace kest::frontend
