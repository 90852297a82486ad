#include "lsp/light_scanner.h"

#include "frontend/text/string_scan.h"

namespace kest::lsp {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_byte(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

class LightScanner {
public:
    LightScanner(std::string_view text, std::vector<int32_t>* continued_lines)
        : text_(text), strings_(text), continued_(continued_lines) {}

    std::vector<ScanToken> run() {
        const size_t n = text_.size();
        while (pos_ < n) {
            const char c = text_[pos_];
            const char next = pos_ + 1 < n ? text_[pos_ + 1] : '\0';
            const bool has_next = pos_ + 1 < n;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '\n') {
                ++line_;
                ++pos_;
                line_start_ = pos_;
            } else if (c == '/' && has_next && next == '*') {
                // The "*/" must begin past the opening "/*".
                size_t close = text_.find("*/", pos_ + 2);
                size_t end = close == std::string_view::npos ? n : close + 2;
                emit_multiline_scan_token(ScanComment, pos_, end);
            } else if (c == '/' && has_next && next == '/') {
                size_t end = text_.find('\n', pos_);
                if (end == std::string_view::npos) end = n;
                emit(ScanComment, pos_, end, false);
            } else if (c == 'r' && has_next && next == '"') {
                emit(ScanString, pos_, raw_string_end(), false);
            } else if (c == '"') {
                if (text_.substr(pos_, 3) == "\"\"\"") {
                    size_t close = text_.find("\"\"\"", pos_ + 3);
                    size_t end = close == std::string_view::npos ? n : close + 3;
                    emit_multiline_scan_token(ScanString, pos_, end);
                } else {
                    // A backslash before a line feed continues the string on the next
                    // line, as the lexer reads it: one piece per line keeps every later
                    // token on its own line.
                    emit_multiline_scan_token(ScanString, pos_, string_end());
                }
            } else if (c == '\'') {
                scan_apostrophe();
            } else if (is_digit(c)) {
                size_t end = pos_ + 1;
                while (end < n && (is_word_byte(text_[end]) ||
                                   (text_[end] == '.' && end + 1 < n && is_digit(text_[end + 1])))) {
                    ++end;
                }
                emit(ScanNumber, pos_, end, true);
            } else if (is_letter(c) || c == '_' || c == '$') {
                size_t end = pos_ + 1;
                while (end < n && is_word_byte(text_[end])) ++end;
                emit(ScanWord, pos_, end, true);
            } else {
                bool pair = has_next && ((c == '-' && next == '>') || (c == '=' && next == '>') ||
                                         (c == ':' && next == ':'));
                emit(ScanPunct, pos_, pos_ + (pair ? 2 : 1), true);
            }
        }
        return std::move(out_);
    }

private:
    // One token on the current line; scanning resumes at `end`.
    void emit(int32_t kind, size_t begin, size_t end, bool keep_text) {
        ScanToken t;
        t.kind = kind;
        t.line = line_;
        t.column = static_cast<int32_t>(begin - line_start_);
        t.length = static_cast<int32_t>(end - begin);
        if (keep_text) t.text = std::string(text_.substr(begin, end - begin));
        out_.push_back(std::move(t));
        pos_ = end;
    }

    // A construct over [begin, end) that may span lines: one token per
    // non-empty piece between line feeds, keeping the line count in step.
    void emit_multiline_scan_token(int32_t kind, size_t begin, size_t end) {
        size_t piece = begin;
        for (size_t i = begin; i < end; ++i) {
            if (text_[i] != '\n') continue;
            if (i > piece) emit(kind, piece, i, false);
            ++line_;
            line_start_ = i + 1;
            piece = i + 1;
            if (continued_ != nullptr) continued_->push_back(line_);
        }
        if (end > piece) emit(kind, piece, end, false);
        pos_ = end;
    }

    // r"...": no escapes; stops before a line feed or at the end of the text.
    size_t raw_string_end() const {
        for (size_t i = pos_ + 2; i < text_.size(); ++i) {
            if (text_[i] == '"') return i + 1;
            if (text_[i] == '\n') return i;
        }
        return text_.size();
    }

    // "...": ends where the lexer ends it (a quote inside an interpolation belongs to
    // a nested string, a brace that opens none is text), or before the line feed when it
    // does not close on its line.
    size_t string_end() {
        size_t close = strings_.string_end(pos_);
        if (close != frontend::no_position) return close + 1;
        size_t nl = text_.find('\n', pos_);
        return nl == std::string_view::npos ? text_.size() : nl;
    }

    // 'a' and '\n' are character literals; 'outer and 'a are labels or lifetimes.
    void scan_apostrophe() {
        const size_t n = text_.size();
        auto at = [&](size_t i) { return i < n ? text_[i] : '\0'; };
        if (pos_ + 1 < n && text_[pos_ + 1] == '\\') {
            if (pos_ + 3 < n && text_[pos_ + 3] == '\'' && text_[pos_ + 2] != '\n') {
                emit(ScanString, pos_, pos_ + 4, false);
                return;
            }
        } else if (pos_ + 2 < n && text_[pos_ + 2] == '\'' && at(pos_ + 1) != '\n') {
            emit(ScanString, pos_, pos_ + 3, false);
            return;
        }
        size_t end = pos_ + 1;
        while (end < n && is_word_byte(text_[end])) ++end;
        emit(ScanWord, pos_, end, true);
    }

    std::string_view text_;
    frontend::InterpolationScanner strings_;
    size_t pos_ = 0;
    int32_t line_ = 0;
    size_t line_start_ = 0;
    std::vector<ScanToken> out_;
    std::vector<int32_t>* continued_;
};

}  // namespace

std::vector<ScanToken> scan_source(std::string_view text) { return LightScanner(text, nullptr).run(); }

std::vector<ScanToken> scan_source(std::string_view text, std::vector<int32_t>* continued_lines) {
    return LightScanner(text, continued_lines).run();
}

bool scan_token_is_punct(const std::vector<ScanToken>& tokens, size_t index, std::string_view text) {
    return index < tokens.size() && tokens[index].kind == ScanPunct && tokens[index].text == text;
}

bool is_constant_name(std::string_view text) {
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || is_digit(c) || c == '_')) return false;
    }
    return true;
}

}  // namespace kest::lsp
