// Occurrences of one name in the current document, decided from tokens alone.
#include "lsp/occurrences.h"

#include <algorithm>
#include <optional>

#include "frontend/lexer.h"
#include "frontend/limits.h"
#include "frontend/string_scan.h"
#include "lsp/json_text.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The interpolation scans, below; `lead` is the byte a name must follow ('.' or '$') or
// '\0' for a name that follows neither.
void scan_string_names(frontend::InterpolationScanner& scan, const std::string& s, size_t quote,
                       const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth);
void scan_triple_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const std::string& name, char lead, std::vector<Occurrence>& out);

// Spans whose opening indexes never decrease in recording order (true for both
// span kinds: each opening token is the first delimiter after its keyword), so the
// spans that open before k form a prefix. Answers "the first span, in recording
// order, with open < k < close" in logarithmic time, which keeps the whole search
// linear in the document.
class FirstCover {
public:
    void build(std::vector<size_t> opens, std::vector<size_t> closes) {
        opens_ = std::move(opens);
        closes_ = std::move(closes);
        sorted_ = std::is_sorted(opens_.begin(), opens_.end());
        size_ = 1;
        while (size_ < opens_.size()) size_ <<= 1;
        max_close_.assign(2 * size_, 0);
        for (size_t i = 0; i < closes_.size(); ++i) max_close_[size_ + i] = closes_[i];
        for (size_t i = size_ - 1; i >= 1; --i) max_close_[i] = std::max(max_close_[2 * i], max_close_[2 * i + 1]);
    }

    // Index of the first covering span, or npos.
    size_t find(size_t k) const {
        if (opens_.empty()) return npos;
        if (!sorted_) {
            for (size_t i = 0; i < opens_.size(); ++i)
                if (opens_[i] < k && closes_[i] > k) return i;
            return npos;
        }
        size_t limit = static_cast<size_t>(std::lower_bound(opens_.begin(), opens_.end(), k) - opens_.begin());
        if (limit == 0) return npos;
        return first_above(1, 0, size_, limit, k);
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    // First leaf index below limit whose close exceeds k, searching node covering [lo, hi).
    size_t first_above(size_t node, size_t lo, size_t hi, size_t limit, size_t k) const {
        // Iterative descent with an explicit stack keeps this free of recursion.
        struct Frame { size_t node, lo, hi; };
        std::vector<Frame> stack{{node, lo, hi}};
        while (!stack.empty()) {
            Frame f = stack.back();
            stack.pop_back();
            if (f.lo >= limit || max_close_[f.node] <= k) continue;
            if (f.hi - f.lo == 1) return f.lo;
            size_t mid = (f.lo + f.hi) / 2;
            stack.push_back({2 * f.node + 1, mid, f.hi});
            stack.push_back({2 * f.node, f.lo, mid});
        }
        return npos;
    }

    std::vector<size_t> opens_, closes_;
    std::vector<size_t> max_close_;
    size_t size_ = 1;
    bool sorted_ = true;
};

struct FunctionSpan {
    size_t lparen, rparen, lbrace, rbrace;
};

struct TypeBodySpan {
    size_t lbrace, rbrace;
};

class OccurrenceSearch {
public:
    OccurrenceSearch(const std::string& text, std::vector<Token> tokens) : text_(text), toks_(std::move(tokens)) {}

    std::vector<Occurrence> run(int32_t line, int32_t character, std::string& name_out, bool* local_only);

private:
    TokenKind kind(size_t i) const { return toks_[i].kind; }
    bool before_is(size_t k, TokenKind k1) const { return k > 0 && kind(k - 1) == k1; }
    void build_tables();
    bool directly_in(const TypeBodySpan& span, size_t k) const;
    size_t first_type_body(size_t k) const { return type_cover_.find(k); }
    bool is_field_initializer(size_t k) const;
    bool is_member_like(size_t k) const;
    bool is_declaration(size_t k) const;
    bool first_on_line(size_t k) const;
    bool ends_statement(size_t k) const;
    bool assigned_statement_start(size_t k) const;
    bool beginner_declaration(size_t k) const;
    // The macro definition whose tokens hold `target`: its 'macro' word, its last token
    // and the ')' that ends its parameters.
    bool macro_definition_around(size_t target, size_t& first, size_t& last, size_t& params_close) const;
    void scan_string_token(LineScanners& scanners, const std::vector<std::string>& lines, const Token& t,
                           const std::string& name, char lead);

    const std::string& text_;
    std::vector<Token> toks_;
    std::string name_;
    bool target_member_ = false;
    size_t first_top_assignment_ = static_cast<size_t>(-1);  // declares a beginner variable
    std::vector<FunctionSpan> fns_;
    std::vector<TypeBodySpan> types_;
    std::vector<size_t> match_;  // each '(' and '{' to its closer; others to the last token
    FirstCover param_cover_, type_cover_;
    // Prefix counts: entry k counts the kind over tokens [0, k).
    std::vector<int32_t> lparens_, rparens_, lbraces_, rbraces_;
    std::vector<Occurrence> out_;
};

void OccurrenceSearch::build_tables() {
    const size_t n = toks_.size();
    lparens_.assign(n + 1, 0);
    rparens_.assign(n + 1, 0);
    lbraces_.assign(n + 1, 0);
    rbraces_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        lparens_[i + 1] = lparens_[i] + (kind(i) == TokenKind::LParen);
        rparens_[i + 1] = rparens_[i] + (kind(i) == TokenKind::RParen);
        lbraces_[i + 1] = lbraces_[i] + (kind(i) == TokenKind::LBrace);
        rbraces_[i + 1] = rbraces_[i] + (kind(i) == TokenKind::RBrace);
    }
    // Matching closers, counted per bracket kind; an unmatched opener runs to the last token.
    const size_t last = n - 1;
    match_.assign(n, last);
    std::vector<size_t>& match = match_;
    std::vector<size_t> paren_stack, brace_stack;
    for (size_t i = 0; i < n; ++i) {
        switch (kind(i)) {
            case TokenKind::LParen: paren_stack.push_back(i); break;
            case TokenKind::RParen:
                if (!paren_stack.empty()) { match[paren_stack.back()] = i; paren_stack.pop_back(); }
                break;
            case TokenKind::LBrace: brace_stack.push_back(i); break;
            case TokenKind::RBrace:
                if (!brace_stack.empty()) { match[brace_stack.back()] = i; brace_stack.pop_back(); }
                break;
            default: break;
        }
    }
    // Next token at or after i that is '(' '{' or ';', and next that is '{' or ';'.
    std::vector<size_t> next_delim(n + 1, n), next_brace_semi(n + 1, n);
    for (size_t i = n; i-- > 0;) {
        TokenKind k = kind(i);
        bool brace_semi = k == TokenKind::LBrace || k == TokenKind::Semicolon;
        next_brace_semi[i] = brace_semi ? i : next_brace_semi[i + 1];
        next_delim[i] = (brace_semi || k == TokenKind::LParen) ? i : next_delim[i + 1];
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        TokenKind k = kind(i);
        if (kind(i + 1) != TokenKind::Identifier) continue;
        if (k == TokenKind::KwFn) {
            size_t open = next_delim[i + 1];
            if (open >= n || kind(open) != TokenKind::LParen) continue;
            size_t close = match[open];
            size_t body = next_brace_semi[close];
            if (body >= n || kind(body) != TokenKind::LBrace) continue;
            fns_.push_back({open, close, body, match[body]});
        } else if (k == TokenKind::KwStruct || k == TokenKind::KwEnum) {
            size_t open = next_delim[i + 2 < n ? i + 2 : n];
            if (open >= n || kind(open) != TokenKind::LBrace) continue;
            types_.push_back({open, match[open]});
        }
    }
    std::vector<size_t> opens, closes;
    for (const auto& f : fns_) { opens.push_back(f.lparen); closes.push_back(f.rparen); }
    param_cover_.build(opens, closes);
    opens.clear();
    closes.clear();
    for (const auto& t : types_) { opens.push_back(t.lbrace); closes.push_back(t.rbrace); }
    type_cover_.build(opens, closes);
}

bool OccurrenceSearch::directly_in(const TypeBodySpan& span, size_t k) const {
    if (k == span.lbrace + 1) return true;
    size_t a = span.lbrace + 1;
    return lparens_[k] - lparens_[a] == rparens_[k] - rparens_[a] &&
           lbraces_[k] - lbraces_[a] == rbraces_[k] - rbraces_[a];
}

bool OccurrenceSearch::is_field_initializer(size_t k) const {
    if (k + 1 >= toks_.size() || kind(k + 1) != TokenKind::Colon) return false;
    if (param_cover_.find(k) != FirstCover::npos) return false;
    size_t body = first_type_body(k);
    if (body != FirstCover::npos && directly_in(types_[body], k)) return false;
    if (k == 0) return false;
    TokenKind before = kind(k - 1);
    return before == TokenKind::LParen || before == TokenKind::LBrace || before == TokenKind::Comma;
}

bool OccurrenceSearch::is_member_like(size_t k) const {
    if (before_is(k, TokenKind::ColonColon) || before_is(k, TokenKind::Dot)) return true;
    size_t body = first_type_body(k);
    if (body != FirstCover::npos && directly_in(types_[body], k)) {
        TokenKind before = kind(k - 1);
        if (before != TokenKind::Colon && before != TokenKind::ColonColon && before != TokenKind::Dot &&
            before != TokenKind::Less)
            return true;
    }
    if (is_field_initializer(k)) return true;
    if (k == 0) return false;
    return kind(k - 1) == TokenKind::KwFn && lbraces_[k] > rbraces_[k];
}

bool OccurrenceSearch::first_on_line(size_t k) const { return k == 0 || toks_[k - 1].line < toks_[k].line; }

bool OccurrenceSearch::ends_statement(size_t k) const {
    return k >= toks_.size() || kind(k) == TokenKind::EndOfFile || kind(k) == TokenKind::Semicolon ||
           toks_[k].line > toks_[k - 1].line;
}

bool OccurrenceSearch::assigned_statement_start(size_t k) const {
    return first_on_line(k) && k + 1 < toks_.size() && kind(k + 1) == TokenKind::Assign;
}

// The name at k is declared at the top level in a way the token rules of `fn` and `let`
// do not see (the caller has checked the brace depth is 0): `macro NAME(`, a beginner
// `ask NAME` line, or an assignment `NAME = ...` that starts a top-level statement.
bool OccurrenceSearch::beginner_declaration(size_t k) const {
    if (kind(k) != TokenKind::Identifier) return false;
    if (k == 0) return assigned_statement_start(k);
    const Token& before = toks_[k - 1];
    if (before.kind == TokenKind::Identifier && before.text == "macro" && k + 1 < toks_.size() &&
        kind(k + 1) == TokenKind::LParen)
        return true;
    if (before.kind == TokenKind::Identifier && before.text == "ask" && first_on_line(k - 1) &&
        before.line == toks_[k].line && ends_statement(k + 1))
        return true;
    return assigned_statement_start(k);
}

bool OccurrenceSearch::is_declaration(size_t k) const {
    if (k == first_top_assignment_) return true;
    if (k > 0 && toks_[k - 1].kind == TokenKind::Identifier &&
        (toks_[k - 1].text == "macro" || toks_[k - 1].text == "ask") && beginner_declaration(k))
        return true;
    bool after_lone_mut = false;
    if (k > 0) {
        switch (kind(k - 1)) {
            case TokenKind::KwFn: case TokenKind::KwStruct: case TokenKind::KwEnum: case TokenKind::KwLet:
            case TokenKind::KwFor: case TokenKind::KwTrait: case TokenKind::KwConst: case TokenKind::KwType:
            case TokenKind::KwStatic:
                return true;
            default: break;
        }
        if (kind(k - 1) == TokenKind::KwMut) {
            if (k >= 2 && kind(k - 2) == TokenKind::KwLet) return true;
            after_lone_mut = true;
        }
        if (!after_lone_mut && kind(k - 1) == TokenKind::Or) return true;
    }
    if (param_cover_.find(k) != FirstCover::npos) {
        if (k + 1 < toks_.size() && kind(k + 1) == TokenKind::Colon) return true;
    }
    size_t body = first_type_body(k);
    if (body == FirstCover::npos || k == 0) return false;
    if (!directly_in(types_[body], k)) return false;
    TokenKind before = kind(k - 1);
    return before != TokenKind::Colon && before != TokenKind::Less && before != TokenKind::ColonColon &&
           before != TokenKind::Dot;
}

bool OccurrenceSearch::macro_definition_around(size_t target, size_t& first, size_t& last, size_t& params_close) const {
    const size_t n = toks_.size();
    int64_t depth = 0;
    for (size_t i = 0; i + 2 < n; ++i) {
        TokenKind k = kind(i);
        if (k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket) ++depth;
        if (k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket) --depth;
        if (depth != 0 || k != TokenKind::Identifier || toks_[i].text != "macro" ||
            kind(i + 1) != TokenKind::Identifier || kind(i + 2) != TokenKind::LParen)
            continue;
        if (i > target) return false;
        // 'macro' name '(' params ')' ('{' tokens '}' | '=>' tokens to the end of the
        // line, continued while a bracket is open)
        size_t close = match_[i + 2];
        size_t end = close;
        if (close + 1 < n && kind(close + 1) == TokenKind::LBrace) {
            end = match_[close + 1];
        } else if (close + 1 < n && kind(close + 1) == TokenKind::FatArrow) {
            int64_t open = 0;
            for (size_t b = close + 2; b + 1 < n; ++b) {
                TokenKind bk = kind(b);
                if (bk == TokenKind::LParen || bk == TokenKind::LBrace || bk == TokenKind::LBracket) ++open;
                if (bk == TokenKind::RParen || bk == TokenKind::RBrace || bk == TokenKind::RBracket) --open;
                end = b;
                if (open < 1 && toks_[b + 1].line != toks_[b].line) break;
            }
        }
        if (target <= end) {
            first = i;
            last = end;
            params_close = close;
            return true;
        }
        i = end;
    }
    return false;
}

void OccurrenceSearch::scan_string_token(LineScanners& scanners, const std::vector<std::string>& lines,
                                         const Token& t, const std::string& name, char lead) {
    if (t.line < 1 || static_cast<size_t>(t.line) > lines.size() || t.column < 1) return;
    const size_t l = static_cast<size_t>(t.line) - 1;
    const std::string& s = lines[l];
    size_t q = static_cast<size_t>(t.column) - 1;
    if (q >= s.size() || s[q] != '"') return;
    if (t.kind == TokenKind::MultiLineStringLiteral) {
        scan_triple_names(scanners, lines, l, q, name, lead, out_);
    } else {
        scan_string_names(scanners.at(lines, l), s, q, name, lead, t.line - 1, out_, 0);
    }
}

std::vector<Occurrence> OccurrenceSearch::run(int32_t line, int32_t character, std::string& name_out,
                                              bool* local_only) {
    if (toks_.empty()) return {};
    size_t target = FirstCover::npos;
    for (size_t i = 0; i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        // Widened: a client may send the largest 32-bit line.
        if (t.kind != TokenKind::Identifier || t.line != static_cast<int64_t>(line) + 1) continue;
        int64_t start = static_cast<int64_t>(t.column) - 1;
        if (start <= character && character <= start + static_cast<int64_t>(t.text.size())) {
            target = i;
            break;
        }
    }
    if (target == FirstCover::npos) return {};
    name_ = toks_[target].text;
    name_out = name_;

    build_tables();
    const size_t n = toks_.size();

    size_t macro_first = 0, macro_last = 0, macro_params_close = 0;
    if (name_.size() >= 2 && name_[0] == '$' &&
        macro_definition_around(target, macro_first, macro_last, macro_params_close)) {
        // A macro parameter and its uses are one name within their definition; the
        // edit is the part after the '$', which the definition's syntax needs.
        name_out = name_.substr(1);
        if (local_only) *local_only = true;
        std::vector<std::string> lines = split_lines(text_);
        LineScanners scanners;
        for (size_t k = macro_first; k <= macro_last; ++k) {
            const Token& t = toks_[k];
            if (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral) {
                scan_string_token(scanners, lines, t, name_out, '$');
            } else if (t.kind == TokenKind::Identifier && t.text == name_) {
                bool declares = k < macro_params_close && k + 1 < n && kind(k + 1) == TokenKind::Colon;
                out_.push_back({t.line - 1, t.column, declares});
            }
        }
        return std::move(out_);
    }

    bool declared_top = false;
    if (toks_[0].text == name_ && beginner_declaration(0)) {
        declared_top = true;
        first_top_assignment_ = 0;
    }
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        if (depth != 0 || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != name_) continue;
        if (beginner_declaration(i + 1)) {
            declared_top = true;
            if (first_top_assignment_ == FirstCover::npos && assigned_statement_start(i + 1))
                first_top_assignment_ = i + 1;
            continue;
        }
        switch (kind(i)) {
            case TokenKind::KwFn: case TokenKind::KwStruct: case TokenKind::KwEnum: case TokenKind::KwLet:
            case TokenKind::KwTrait: case TokenKind::KwMut: case TokenKind::KwConst: case TokenKind::KwType:
            case TokenKind::KwStatic:
                declared_top = true;
                break;
            default: break;
        }
    }

    target_member_ = is_member_like(target);
    const FunctionSpan* enclosing = nullptr;
    for (const auto& f : fns_)
        if (f.lparen <= target && f.rbrace >= target && (!enclosing || f.lparen >= enclosing->lparen))
            enclosing = &f;
    bool whole_file = target_member_ || declared_top || !enclosing;
    size_t first = whole_file ? 0 : enclosing->lparen;
    size_t last = whole_file ? n - 1 : std::min(enclosing->rbrace, n - 1);

    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    for (size_t k = first; k <= last; ++k) {
        const Token& t = toks_[k];
        if (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral) {
            scan_string_token(scanners, lines, t, name_, target_member_ ? '.' : '\0');
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        bool member = is_member_like(k);
        bool taken = member == target_member_ || (whole_file && before_is(k, TokenKind::ColonColon));
        if (taken) out_.push_back({t.line - 1, t.column - 1, is_declaration(k)});
    }
    return std::move(out_);
}

}  // namespace

namespace {

// Is the byte before a name the one the search asks for: '.' for a member-like name,
// '$' for a macro parameter, neither for a plain name.
bool lead_matches(char before, char lead) {
    if (lead == '.' || lead == '$') return before == lead;
    return before != '.' && before != '$';
}

void scan_string_names(frontend::InterpolationScanner& scan, const std::string& s, size_t quote,
                       const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth);

// The names inside the braces of one interpolation, `open` and `close` its braces.
void scan_brace_names(frontend::InterpolationScanner& scan, const std::string& s, size_t open, size_t close,
                      const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth) {
    size_t j = open + 1;
    while (j < close) {
        char c = s[j];
        if (c == '"') {
            scan_string_names(scan, s, j, name, lead, line0, out, depth + 1);
            size_t nested_end = scan.string_end(j);
            if (nested_end == frontend::no_position) break;
            j = nested_end + 1;
        } else if (is_word_start(c) && !is_word_byte(s[j - 1])) {
            size_t w = j;
            while (w < close && is_word_byte(s[w])) ++w;
            if (w - j == name.size() && s.compare(j, w - j, name) == 0 && lead_matches(s[j - 1], lead))
                out.push_back({line0, static_cast<int32_t>(j), false});
            j = w;
        } else {
            ++j;
        }
    }
}

void scan_string_names(frontend::InterpolationScanner& scan, const std::string& s, size_t quote,
                       const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth) {
    if (depth > frontend::kMaxNestingDepth) return;
    size_t end = scan.string_end(quote);
    if (end == frontend::no_position) end = s.size();
    size_t i = quote + 1;
    while (i < end) {
        size_t close = 0;
        if (s[i] == '\\') {
            i += 2;
        } else if (s[i] == '{' && scan.match(i, &close)) {
            scan_brace_names(scan, s, i, close, name, lead, line0, out, depth);
            i = close + 1;
        } else {
            ++i;
        }
    }
}

}  // namespace

void scan_interpolated_names(frontend::InterpolationScanner& scan, const std::string& line_text, size_t quote,
                             const std::string& name, bool after_dot, int32_t line0, std::vector<Occurrence>& out) {
    scan_string_names(scan, line_text, quote, name, after_dot ? '.' : '\0', line0, out, 0);
}

frontend::InterpolationScanner& LineScanners::at(const std::vector<std::string>& lines, size_t line0) {
    if (!scanner_ || line_ != line0) {
        scanner_.emplace(lines[line0]);
        line_ = line0;
    }
    return *scanner_;
}

namespace {

void scan_triple_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const std::string& name, char lead, std::vector<Occurrence>& out) {
    if (line0 >= lines.size() || lines[line0].compare(quote, 3, "\"\"\"") != 0) return;
    size_t i = quote + 3;
    for (size_t l = line0; l < lines.size(); ++l, i = 0) {
        const std::string& s = lines[l];
        // No escapes: a backslash is content, and the first three quotes outside the
        // braces close the string. An interpolation never spans lines.
        while (i < s.size()) {
            size_t close = 0;
            if (s[i] == '"' && s.compare(i, 3, "\"\"\"") == 0) return;
            if (s[i] == '{' && scanners.at(lines, l).match(i, &close)) {
                scan_brace_names(scanners.at(lines, l), s, i, close, name, lead, static_cast<int32_t>(l), out, 0);
                i = close + 1;
            } else {
                ++i;
            }
        }
    }
}

}  // namespace

void scan_triple_quoted_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0,
                              size_t quote, const std::string& name, bool after_dot, std::vector<Occurrence>& out) {
    scan_triple_names(scanners, lines, line0, quote, name, after_dot ? '.' : '\0', out);
}

std::vector<Occurrence> find_occurrences(const std::string& text, int32_t line, int32_t character,
                                         std::string& name, bool* local_only) {
    std::vector<Token> tokens;
    try {
        frontend::Lexer lexer(text, false);
        tokens = lexer.tokenize();
    } catch (...) {
        return {};
    }
    OccurrenceSearch search(text, std::move(tokens));
    return search.run(line, character, name, local_only);
}

}  // namespace kest::lsp
