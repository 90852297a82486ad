// The search for occurrences of one name, shared by the files that make it up: the
// token tables and the plain search (occurrence_tables.cpp), the scoped search of
// bindings (occurrence_scopes.cpp), names inside strings and interpolations
// (occurrence_strings.cpp), and the uses of a public name in other files through
// their imports (occurrence_imports.cpp). Only those files include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/lexer/token.h"
#include "lsp/occurrences.h"

namespace kest::lsp::detail {

using frontend::Token;
using frontend::TokenKind;

inline bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Every word inside the interpolations of a string: its 0-based line, its byte offset
// and length, and the byte before it.
using WordVisitor = std::function<void(int32_t line0, size_t at, size_t length, char before)>;
void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth);
void scan_triple_words(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const WordVisitor& visit);

bool lead_matches(char before, char lead);

// Whether a call's '(' (or a turbofish) follows byte `end` of a line, blanks between:
// how a member inside an interpolation is told a method.
inline bool opens_call(const std::string& line, size_t end) {
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
    return end < line.size() && (line[end] == '(' || line.compare(end, 2, "::") == 0);
}
std::vector<std::string> split_path(const std::string& path);
std::string join_path(const std::vector<std::string>& parts);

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
    std::vector<Occurrence> run_scoped(int32_t line, int32_t character, OccurrenceTarget& target);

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

    // The scoped search (run_scoped).
    struct LocalBinding {
        size_t decl;  // the declaring token
        size_t from;  // first token the binding is seen from
        size_t to;    // last token of its scope
    };
    static constexpr size_t npos = static_cast<size_t>(-1);
    size_t skip(size_t i) const;
    bool continues_line(size_t j) const;
    size_t statement_end(size_t from, size_t limit) const;
    size_t expression_end(size_t from, size_t limit) const;
    size_t first_at_level(size_t from, size_t limit, TokenKind wanted) const;
    bool binding_position(size_t k, bool in_match) const;
    void pattern_bindings(size_t first, size_t end, size_t from, size_t to, bool in_match);
    void collect_bindings();
    void bind_closure(size_t bar);
    void bind_match(size_t keyword);
    std::vector<size_t> resolve_bindings() const;
    bool opens_closure(size_t i) const;
    bool shorthand_at(size_t k) const;
    size_t type_body_of_literal(size_t brace) const;
    bool string_target(int32_t line, int32_t character, size_t& token, size_t& at, std::string& word, bool& member);
    void describe_member(size_t k, Occurrence& o) const;
    std::string literal_type(size_t brace) const;
    void scan_string_words_of(LineScanners& scanners, const std::vector<std::string>& lines, size_t k,
                              const WordVisitor& visit) const;
    // Uses of a public name of another module (run_importer).
    struct NamedUse {
        std::string module;
        size_t token;  // the name in the `use` line
        bool aliased;  // `use m::name as other`
    };
    struct ImportLines {
        std::vector<NamedUse> named;
        std::vector<std::string> globs, imported;
    };
    std::vector<std::string> read_path(size_t i, size_t& next) const;
    void read_imports(ImportLines& lines) const;
    bool declares_top_level() const;
    bool after_module_path(size_t k, const std::vector<std::string>& module) const;

public:
    std::vector<Occurrence> run_importer(const std::string& name, const std::string& module_name);
    std::vector<Occurrence> run_free(const std::string& name);

private:
    mutable std::vector<size_t> expression_ends_;  // expression_end from a passed token
    std::vector<size_t> open_brace_;  // innermost '{' still open before each token, or npos
    std::vector<size_t> open_of_;     // each ')' '}' ']' to its opener; others npos
    std::vector<LocalBinding> bindings_;
};

// The tokens of a text as written (no rewriting); none when the text cannot be lexed.
std::vector<Token> plain_tokens(const std::string& text);

}  // namespace kest::lsp::detail
