// Occurrences of one name in the current document, decided from tokens alone.
#include "lsp/occurrences.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "frontend/lexer/lexer.h"
#include "frontend/limits.h"
#include "frontend/text/string_scan.h"
#include "lsp/json_text.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

namespace {

// Answers where a name of a document is used, and which module a document is, by working on tokens
// and raw text without a syntax tree. The entry points at the end lex the text, build an
// OccurrenceSearch and start one search on it: by position with loose scoping, by position with
// resolved local bindings, for a file's own top-level name, or for a name imported from another
// module. These searches share the bracket tables, which must exist before the predicates are
// asked; the scoped ones then collect bindings and resolve them to a per-token answer. Words
// inside string interpolations are found by scanning the source lines. Tokens count lines and
// columns from 1, results from 0.
bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Digits are word bytes but cannot start a word, which is what keeps the tail of a number such as
// 3x from being read as a name. Bytes outside ASCII are neither.
bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Every word inside the interpolations of a string: its 0-based line, its byte offset
// and length, and the byte before it.
using WordVisitor = std::function<void(int32_t line0, size_t at, size_t length, char before)>;
// Declared ahead because the members of the class call it while its body stands below them. The
// unnamed namespaces of one source file are the same namespace, so the later definition is this
// function.
void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth);
void scan_triple_words(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const WordVisitor& visit);

bool lead_matches(char before, char lead);

// Whether a call's '(' (or a turbofish) follows byte `end` of a line, blanks between:
// how a member inside an interpolation is told a method.
bool opens_call(const std::string& line, size_t end) {
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
    // `{p.area ()}` is a call, as blanks are skipped, and `{p.area}` is not. With a single byte
    // left the comparison sees a shorter piece and fails, so nothing is read past the line.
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
    // Keeps the spans in a tree of maxima stored as an array: node i has the children 2i and 2i +
    // 1, and the leaves start at size_. `opens` and `closes` must have the same length, entry i of
    // both describing span i. Calling it again replaces the earlier spans.
    void build(std::vector<size_t> opens, std::vector<size_t> closes) {
        opens_ = std::move(opens);
        closes_ = std::move(closes);
        // The prefix argument of find() needs ordered openings, so the order is measured here and
        // not assumed.
        sorted_ = std::is_sorted(opens_.begin(), opens_.end());
        size_ = 1;
        while (size_ < opens_.size()) size_ <<= 1;
        // Leaves without a span keep 0, and no position is below 0, so the test for a close above
        // k rejects them.
        max_close_.assign(2 * size_, 0);
        for (size_t i = 0; i < closes_.size(); ++i) max_close_[size_ + i] = closes_[i];
        // Parents are filled from the highest index down, because a node needs its two children
        // finished. With no spans or one, size_ is 1 and the loop does not run.
        for (size_t i = size_ - 1; i >= 1; --i) max_close_[i] = std::max(max_close_[2 * i], max_close_[2 * i + 1]);
    }

    // Index of the first covering span, or npos.
    size_t find(size_t k) const {
        if (opens_.empty()) return npos;
        if (!sorted_) {
            // Unordered openings form no prefix, so the spans are tried one after another; the
            // answer is the same, in linear time.
            for (size_t i = 0; i < opens_.size(); ++i)
                if (opens_[i] < k && closes_[i] > k) return i;
            return npos;
        }
        // The number of spans that open strictly before k. An opening token is therefore not
        // covered by its own span, and neither is a closing one, since the close must lie strictly
        // above k.
        size_t limit = static_cast<size_t>(std::lower_bound(opens_.begin(), opens_.end(), k) - opens_.begin());
        if (limit == 0) return npos;
        // With opens 1, 6, 7, closes 4, 20, 9 and k = 8, all three spans open before 8. Leaf 0
        // closes at 4 and is passed over, leaf 1 closes at 20, so the answer is 1.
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
            // A subtree is dropped when it starts at or past the prefix, or when its largest close
            // does not lie beyond k.
            if (f.lo >= limit || max_close_[f.node] <= k) continue;
            if (f.hi - f.lo == 1) return f.lo;
            size_t mid = (f.lo + f.hi) / 2;
            // The right half is pushed first so that the left half is popped first. Swapping the
            // two lines would return a later span where an earlier one covers k too.
            stack.push_back({2 * f.node + 1, mid, f.hi});
            stack.push_back({2 * f.node, f.lo, mid});
        }
        return npos;
    }

    std::vector<size_t> opens_, closes_;
    // The tree: entry 1 is the root and span i has its leaf at size_ + i. Entry 0 is not used.
    std::vector<size_t> max_close_;
    // Number of leaves, a power of two no smaller than the number of spans.
    size_t size_ = 1;
    bool sorted_ = true;
};

// Token indexes of a function that has a body: the parentheses around its parameters and the
// braces around its body. `fn` and the name stand before lparen, so they are outside the span.
struct FunctionSpan {
    size_t lparen, rparen, lbrace, rbrace;
};

// Token indexes of the braces around a struct's fields or an enum's variants.
struct TypeBodySpan {
    size_t lbrace, rbrace;
};

// One object serves one search: build_tables appends to the span lists without clearing them, and
// the result list is moved out at the end. A second search needs a new object.
class OccurrenceSearch {
public:
    // The text is held by reference and must outlive the object, since the searches split it into
    // lines later. The tokens are moved in and belong to the object.
    OccurrenceSearch(const std::string& text, std::vector<Token> tokens) : text_(text), toks_(std::move(tokens)) {}

    std::vector<Occurrence> run(int32_t line, int32_t character, std::string& name_out, bool* local_only);
    std::vector<Occurrence> run_scoped(int32_t line, int32_t character, OccurrenceTarget& target);

private:
    TokenKind kind(size_t i) const { return toks_[i].kind; }
    // False for token 0, so callers need no check of their own before asking about the previous
    // token.
    bool before_is(size_t k, TokenKind k1) const { return k > 0 && kind(k - 1) == k1; }
    void build_tables();
    bool directly_in(const TypeBodySpan& span, size_t k) const;
    // Index into types_ of the first type body around k. Where bodies nest, that is the outer one,
    // because spans are recorded in token order.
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
    // Not changed after construction, so an index into it can serve as a position in the tables,
    // spans and bindings below.
    std::vector<Token> toks_;
    // The name searched for. The binding, import and shorthand helpers compare with it, so a
    // search sets it before calling them.
    std::string name_;
    // Whether the name asked about is a member. In run() it decides which occurrences belong to it
    // and which lead byte is asked for in strings.
    bool target_member_ = false;
    // Stays at the maximum value unless run() finds such an assignment. No token has that index,
    // so the other searches get no match from it in is_declaration.
    size_t first_top_assignment_ = static_cast<size_t>(-1);  // declares a beginner variable
    std::vector<FunctionSpan> fns_;
    std::vector<TypeBodySpan> types_;
    // Square brackets are paired here as well, which skip() depends on to jump over `[...]`.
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
    // The same value as FirstCover::npos, so results from either side can be compared with either
    // constant.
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
        // Module paths joined with `::`. `globs` holds those of `use m::*`, which bring in bare
        // names, and `imported` those of `import` lines, which are reached through a path.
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
    // Mutable because expression_end is const yet remembers its results; npos marks a token whose
    // end is not known yet.
    mutable std::vector<size_t> expression_ends_;  // expression_end from a passed token
    std::vector<size_t> open_brace_;  // innermost '{' still open before each token, or npos
    std::vector<size_t> open_of_;     // each ')' '}' ']' to its opener; others npos
    // The bindings of the searched name alone. resolve_bindings answers with indexes into this
    // list, so its order must not change afterwards.
    std::vector<LocalBinding> bindings_;
};

// Fills the tables the predicates read, in passes over the tokens. The token list must not be
// empty, as the last index is n - 1; the searches return early in that case. It must run once per
// object, because fns_ and types_ are appended to.
void OccurrenceSearch::build_tables() {
    const size_t n = toks_.size();
    // One entry more than there are tokens, so entry n holds the totals. Brackets among tokens a
    // to b - 1 are entry b minus entry a.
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
    // An opener that finds no closer keeps this default, so spans and jumps built from it still
    // end inside the token list.
    match_.assign(n, last);
    open_of_.assign(n, npos);
    open_brace_.assign(n, npos);
    std::vector<size_t>& match = match_;
    std::vector<size_t> paren_stack, brace_stack, bracket_stack;
    auto close = [&](std::vector<size_t>& stack, size_t i) {
        // A closer with no opener of its kind is ignored and keeps npos in open_of_. As the kinds
        // have separate stacks, in `( { )` the parentheses still pair up and the brace runs to the
        // last token.
        if (stack.empty()) return;
        match[stack.back()] = i;
        open_of_[i] = stack.back();
        stack.pop_back();
    };
    for (size_t i = 0; i < n; ++i) {
        // Taken before the token changes the stack: a '{' records the brace around it, a '}'
        // records its own opener. For `{ a { b } }` the entries are npos, 0, 0, 2, 2, 0.
        open_brace_[i] = brace_stack.empty() ? npos : brace_stack.back();
        switch (kind(i)) {
            case TokenKind::LParen: paren_stack.push_back(i); break;
            case TokenKind::RParen: close(paren_stack, i); break;
            case TokenKind::LBrace: brace_stack.push_back(i); break;
            case TokenKind::RBrace: close(brace_stack, i); break;
            case TokenKind::LBracket: bracket_stack.push_back(i); break;
            case TokenKind::RBracket: close(bracket_stack, i); break;
            default: break;
        }
    }
    // Next token at or after i that is '(' '{' or ';', and next that is '{' or ';'.
    std::vector<size_t> next_delim(n + 1, n), next_brace_semi(n + 1, n);
    // Walking from the end lets an entry copy the one after it, so later lookups of the next
    // delimiter cost one read. The value n means there is none.
    for (size_t i = n; i-- > 0;) {
        TokenKind k = kind(i);
        bool brace_semi = k == TokenKind::LBrace || k == TokenKind::Semicolon;
        next_brace_semi[i] = brace_semi ? i : next_brace_semi[i + 1];
        next_delim[i] = (brace_semi || k == TokenKind::LParen) ? i : next_delim[i + 1];
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        TokenKind k = kind(i);
        // Without a name after the keyword, as in a function type `fn(`, there is no declaration
        // to record.
        if (kind(i + 1) != TokenKind::Identifier) continue;
        if (k == TokenKind::KwFn) {
            size_t open = next_delim[i + 1];
            // The first delimiter after the name has to be '('. Tokens in between, such as the dot
            // of `fn Type.method(`, are stepped over by the table.
            if (open >= n || kind(open) != TokenKind::LParen) continue;
            size_t close = match[open];
            size_t body = next_brace_semi[close];
            // A ';' found before a '{' marks a signature without a body. It gets no span, so its
            // parameters do not count as covered by param_cover_.
            if (body >= n || kind(body) != TokenKind::LBrace) continue;
            fns_.push_back({open, close, body, match[body]});
        } else if (k == TokenKind::KwStruct || k == TokenKind::KwEnum) {
            // The search begins after the name. `struct P(` and `struct P;` meet another delimiter
            // first and are left out, as they have no braces with named fields.
            size_t open = next_delim[i + 2 < n ? i + 2 : n];
            if (open >= n || kind(open) != TokenKind::LBrace) continue;
            types_.push_back({open, match[open]});
        }
    }
    std::vector<size_t> opens, closes;
    // Spans were recorded in the order of their keywords, so the openings rise and FirstCover can
    // use its fast path.
    for (const auto& f : fns_) { opens.push_back(f.lparen); closes.push_back(f.rparen); }
    param_cover_.build(opens, closes);
    opens.clear();
    closes.clear();
    for (const auto& t : types_) { opens.push_back(t.lbrace); closes.push_back(t.rbrace); }
    type_cover_.build(opens, closes);
}

// Tells whether k stands at the top level of a type body and not in a nested pair of parentheses
// or braces. k must lie inside the span, as find() guarantees for the callers that ask it first.
bool OccurrenceSearch::directly_in(const TypeBodySpan& span, size_t k) const {
    if (k == span.lbrace + 1) return true;
    size_t a = span.lbrace + 1;
    // In `{ x: (A, B), y: C }`, A has one '(' and no ')' behind it, so it is nested. At y both
    // counts are 1 and it is direct.
    return lparens_[k] - lparens_[a] == rparens_[k] - rparens_[a] &&
           lbraces_[k] - lbraces_[a] == rbraces_[k] - rbraces_[a];
}

bool OccurrenceSearch::is_field_initializer(size_t k) const {
    if (k + 1 >= toks_.size() || kind(k + 1) != TokenKind::Colon) return false;
    // Parameters have the same shape, a name followed by ':' after '(' or ',', so they must be
    // ruled out before the last test.
    if (param_cover_.find(k) != FirstCover::npos) return false;
    size_t body = first_type_body(k);
    // Field declarations look alike too; is_member_like handles those itself.
    if (body != FirstCover::npos && directly_in(types_[body], k)) return false;
    if (k == 0) return false;
    TokenKind before = kind(k - 1);
    // Accepts `P { x: 1 }` and `f(x: 1)`. The x of `let x: T` follows `let` and is refused.
    return before == TokenKind::LParen || before == TokenKind::LBrace || before == TokenKind::Comma;
}

// Separates names that are looked up in something (after '.' or `::`, fields, named arguments,
// methods) from plain ones that scoping decides. The searches compare this answer for target and
// candidate, so a changed rule shifts both sides.
bool OccurrenceSearch::is_member_like(size_t k) const {
    if (before_is(k, TokenKind::ColonColon) || before_is(k, TokenKind::Dot)) return true;
    size_t body = first_type_body(k);
    if (body != FirstCover::npos && directly_in(types_[body], k)) {
        TokenKind before = kind(k - 1);
        // These tokens are followed by a type or the rest of a path: in `struct P { x: T }` the
        // name T comes after ':' and is no member. Index k - 1 is valid since k lies behind the
        // body's '{'.
        if (before != TokenKind::Colon && before != TokenKind::ColonColon && before != TokenKind::Dot &&
            before != TokenKind::Less)
            return true;
    }
    if (is_field_initializer(k)) return true;
    if (k == 0) return false;
    // More braces opened than closed before k means the `fn` stands inside an impl, a trait or
    // another body.
    return kind(k - 1) == TokenKind::KwFn && lbraces_[k] > rbraces_[k];
}

bool OccurrenceSearch::first_on_line(size_t k) const { return k == 0 || toks_[k - 1].line < toks_[k].line; }

// k must be at least 1, since the token before it is read. Past the last token the first test
// answers and nothing is read.
bool OccurrenceSearch::ends_statement(size_t k) const {
    return k >= toks_.size() || kind(k) == TokenKind::EndOfFile || kind(k) == TokenKind::Semicolon ||
           toks_[k].line > toks_[k - 1].line;
}

// `n = 1` at the start of a line qualifies. In `a.n = 1` the name is not the first token of its
// line, so it does not.
bool OccurrenceSearch::assigned_statement_start(size_t k) const {
    return first_on_line(k) && k + 1 < toks_.size() && kind(k + 1) == TokenKind::Assign;
}

// The name at k is declared at the top level in a way the token rules of `fn` and `let`
// do not see (the caller has checked the brace depth is 0): `macro NAME(`, a beginner
// `ask NAME` line, or an assignment `NAME = ...` that starts a top-level statement.
bool OccurrenceSearch::beginner_declaration(size_t k) const {
    if (kind(k) != TokenKind::Identifier) return false;
    // Token 0 has no word before it, so an assignment is the one form left.
    if (k == 0) return assigned_statement_start(k);
    const Token& before = toks_[k - 1];
    if (before.kind == TokenKind::Identifier && before.text == "macro" && k + 1 < toks_.size() &&
        kind(k + 1) == TokenKind::LParen)
        return true;
    // `ask` must open its line and the name must close it, so `ask` as an ordinary identifier in
    // the middle of an expression is not taken for the statement.
    if (before.kind == TokenKind::Identifier && before.text == "ask" && first_on_line(k - 1) &&
        before.line == toks_[k].line && ends_statement(k + 1))
        return true;
    return assigned_statement_start(k);
}

// Decides the declaration flag of an occurrence from the tokens next to it. For a target bound
// locally the scoped search does not ask here; it compares with the binding's own token.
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
            // `let mut x` declares x, so the `let` has to be looked for one token further back.
            if (k >= 2 && kind(k - 2) == TokenKind::KwLet) return true;
            after_lone_mut = true;
        }
        if (!after_lone_mut && kind(k - 1) == TokenKind::Or) return true;
    }
    if (param_cover_.find(k) != FirstCover::npos) {
        // Inside a parameter list the name stands before the ':' and its type after it, so in `(x:
        // T)` x is declared and T is used.
        if (k + 1 < toks_.size() && kind(k + 1) == TokenKind::Colon) return true;
    }
    size_t body = first_type_body(k);
    if (body == FirstCover::npos || k == 0) return false;
    if (!directly_in(types_[body], k)) return false;
    TokenKind before = kind(k - 1);
    // What stands directly in the body without following one of these tokens is a field's or
    // variant's own name.
    return before != TokenKind::Colon && before != TokenKind::Less && before != TokenKind::ColonColon &&
           before != TokenKind::Dot;
}

// Looks through the top-level macro definitions for the one whose tokens include `target`. On
// success the range runs from the word `macro` to the last token of the body; on failure the
// output arguments are untouched.
bool OccurrenceSearch::macro_definition_around(size_t target, size_t& first, size_t& last, size_t& params_close) const {
    const size_t n = toks_.size();
    int64_t depth = 0;
    for (size_t i = 0; i + 2 < n; ++i) {
        TokenKind k = kind(i);
        if (k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket) ++depth;
        if (k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket) --depth;
        // `macro` is an ordinary identifier to the lexer, so the name and '(' after it are needed
        // to know a definition.
        if (depth != 0 || k != TokenKind::Identifier || toks_[i].text != "macro" ||
            kind(i + 1) != TokenKind::Identifier || kind(i + 2) != TokenKind::LParen)
            continue;
        // The definitions come in token order; once one starts behind the target, none of the
        // later ones can hold it.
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
                // The end follows the walk, so an arrow with nothing behind it ends at the ')'.
                // The last token of the list is not taken in.
                end = b;
                // In `macro sq($x: int) => $x * $x` the body ends at the second $x. An open
                // bracket at the line's end carries the body on to the next line.
                if (open < 1 && toks_[b + 1].line != toks_[b].line) break;
            }
        }
        if (target <= end) {
            first = i;
            last = end;
            params_close = close;
            return true;
        }
        // The loop resumes behind the definition, so its body is not searched for further ones.
        // The brackets jumped over are paired, so the depth stays right.
        i = end;
    }
    return false;
}

// Adds the matches inside one string token to out_. `lead` picks the kind of name: '.' for
// members, '$' for macro parameters, '\0' for plain names.
void OccurrenceSearch::scan_string_token(LineScanners& scanners, const std::vector<std::string>& lines,
                                         const Token& t, const std::string& name, char lead) {
    if (t.line < 1 || static_cast<size_t>(t.line) > lines.size() || t.column < 1) return;
    const size_t l = static_cast<size_t>(t.line) - 1;
    const std::string& s = lines[l];
    size_t q = static_cast<size_t>(t.column) - 1;
    // The token's column must point at an opening quote in the split text; otherwise the token is
    // passed over.
    if (q >= s.size() || s[q] != '"') return;
    if (t.kind == TokenKind::MultiLineStringLiteral) {
        scan_triple_names(scanners, lines, l, q, name, lead, out_);
    } else {
        scan_string_names(scanners.at(lines, l), s, q, name, lead, t.line - 1, out_, 0);
    }
}

// Search by position that decides scope by whole functions: the occurrences come from the entire
// file or from the innermost function around the target. A macro parameter is handled first,
// within its definition.
std::vector<Occurrence> OccurrenceSearch::run(int32_t line, int32_t character, std::string& name_out,
                                              bool* local_only) {
    if (toks_.empty()) return {};
    size_t target = FirstCover::npos;
    for (size_t i = 0; i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        // Widened: a client may send the largest 32-bit line.
        if (t.kind != TokenKind::Identifier || t.line != static_cast<int64_t>(line) + 1) continue;
        int64_t start = static_cast<int64_t>(t.column) - 1;
        // Both ends are inclusive: for a 4-letter name at offset 10, characters 10 to 14 select
        // it.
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
    // A `$` name outside a macro definition falls through and is treated like another name.
    if (name_.size() >= 2 && name_[0] == '$' &&
        macro_definition_around(target, macro_first, macro_last, macro_params_close)) {
        // A macro parameter and its uses are one name within their definition; the
        // edit is the part after the '$', which the definition's syntax needs.
        name_out = name_.substr(1);
        // The flag is set for macro parameters alone and is otherwise left as the caller had it. A
        // null pointer means the caller does not want it.
        if (local_only) *local_only = true;
        std::vector<std::string> lines = split_lines(text_);
        LineScanners scanners;
        for (size_t k = macro_first; k <= macro_last; ++k) {
            const Token& t = toks_[k];
            if (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral) {
                scan_string_token(scanners, lines, t, name_out, '$');
            } else if (t.kind == TokenKind::Identifier && t.text == name_) {
                // The definition site is the one inside the parameter list with a ':' behind it;
                // `$x` in the body is a use.
                bool declares = k < macro_params_close && k + 1 < n && kind(k + 1) == TokenKind::Colon;
                // t.column counts from 1, so as a 0-based offset it lands just after the '$'. A
                // `$x` at column 5 starts at offset 4 and its x at offset 5.
                out_.push_back({t.line - 1, t.column, declares});
            }
        }
        return std::move(out_);
    }

    bool declared_top = false;
    // Tested apart from the loop, which looks at the token after i and so begins with token 1.
    if (toks_[0].text == name_ && beginner_declaration(0)) {
        declared_top = true;
        first_top_assignment_ = 0;
    }
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        // Depth is updated for token i first, so a name directly behind '{' is already inside and
        // one behind the matching '}' is outside again.
        if (depth != 0 || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != name_) continue;
        if (beginner_declaration(i + 1)) {
            declared_top = true;
            // The first assignment alone is remembered, so that is_declaration reports the later
            // ones as writes.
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
    // A local name can be confined to its function. Members and top-level names may be used
    // elsewhere, and a target outside functions has no span to confine it.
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
        // A path use such as `shapes::area` counts as member-like. In a whole-file search it is
        // taken for a plain target too, so a top-level function's qualified uses are not lost.
        bool taken = member == target_member_ || (whole_file && before_is(k, TokenKind::ColonColon));
        if (taken) out_.push_back({t.line - 1, t.column - 1, is_declaration(k)});
    }
    return std::move(out_);
}


// ---- The scoped search: which binding each use of the name reaches.

size_t OccurrenceSearch::skip(size_t i) const {
    TokenKind k = kind(i);
    if (k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket) return match_[i] + 1;
    return i + 1;
}

namespace {

bool closes(TokenKind k) { return k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket; }

// Tokens after which an expression may end.
bool ends_operand(TokenKind k) {
    switch (k) {
        case TokenKind::Identifier: case TokenKind::IntLiteral: case TokenKind::FloatLiteral:
        case TokenKind::StringLiteral: case TokenKind::CharLiteral: case TokenKind::RawStringLiteral:
        case TokenKind::FStringLiteral: case TokenKind::MultiLineStringLiteral: case TokenKind::RParen:
        case TokenKind::RBracket: case TokenKind::RBrace: case TokenKind::KwTrue: case TokenKind::KwFalse:
        // Postfix operators stand behind their operand, so a line may end after them without
        // waiting for more.
        case TokenKind::KwNone: case TokenKind::KwSelf: case TokenKind::Question: case TokenKind::PlusPlus:
        // These may stand alone, so a bare `return` at the end of a line does not draw in the next
        // line.
        case TokenKind::MinusMinus: case TokenKind::KwBreak: case TokenKind::KwContinue: case TokenKind::KwReturn:
            return true;
        default: return false;
    }
}

}  // namespace

// The line ends after token j: does the statement go on on the next line (an operator
// waits for its right side, or the next line goes on with a method chain)?
bool OccurrenceSearch::continues_line(size_t j) const {
    // `a +` at the end of a line still needs its right side, and so does an open `=`.
    if (!ends_operand(kind(j))) return true;
    if (j + 1 >= toks_.size()) return false;
    // `x` followed by a line with `.trim()` is one expression. A line that starts with a token
    // outside this list begins something new.
    switch (kind(j + 1)) {
        case TokenKind::Dot: case TokenKind::QuestionDot: case TokenKind::AndAnd: case TokenKind::OrOr:
        case TokenKind::QuestionQuestion: case TokenKind::KwAs:
            return true;
        default: return false;
    }
}

// The last token of the statement or expression that starts at `from`, before `limit`:
// a ';', the end of a line the statement does not go on from, or (for an expression) a
// ',' at its own level; an unmatched closer ends it too.
size_t OccurrenceSearch::statement_end(size_t from, size_t limit) const {
    size_t j = from;
    while (j < limit) {
        TokenKind k = kind(j);
        if (k == TokenKind::Semicolon) return j;
        // The closer belongs to the enclosing block, so the statement ended one token earlier,
        // unless it has no token of its own.
        if (closes(k) || k == TokenKind::EndOfFile) return j > from ? j - 1 : from;
        // skip() can return the token count after an unclosed bracket, so the index is held to the
        // last token.
        size_t next = std::min(skip(j), toks_.size() - 1);
        if (next >= limit) return limit > from ? limit - 1 : from;
        size_t last = next - 1;
        // For `let x = a +`, then `b`, then `print(x)` on three lines, the walk passes the first
        // break because of the '+' and stops at the second. The result is the token b.
        if (toks_[next].line > toks_[last].line && !continues_line(last)) return last;
        j = next;
    }
    return limit > from ? limit - 1 : from;
}

// Nested closures (`|a| |b| a + b`) end where their enclosing one does: every token
// a walk passes on is remembered with the end it led to, so each is walked once.
size_t OccurrenceSearch::expression_end(size_t from, size_t limit) const {
    if (expression_ends_.size() != toks_.size()) expression_ends_.assign(toks_.size(), npos);
    std::vector<size_t> passed;
    size_t end = limit > from ? limit - 1 : from;
    bool by_limit = true;  // an end set by `limit` alone is not the expression's own
    size_t j = from;
    while (j < limit) {
        by_limit = false;
        // A remembered end is usable only when it lies inside the present limit; otherwise the
        // walk is done anew.
        if (expression_ends_[j] != npos && expression_ends_[j] < limit) {
            end = expression_ends_[j];
            break;
        }
        TokenKind k = kind(j);
        if (k == TokenKind::Semicolon || k == TokenKind::Comma || closes(k) || k == TokenKind::EndOfFile) {
            end = j > from ? j - 1 : from;
            break;
        }
        // In `|x| |x| x + 1` the outer closure's walk passes the inner x, '+' and 1. When the
        // inner closure asks from its body, the answer is already stored.
        passed.push_back(j);
        size_t next = std::min(skip(j), toks_.size() - 1);
        if (next >= limit) {
            // The walk was cut off from outside. A later call with a wider limit could end further
            // on, so this result must not be stored.
            by_limit = true;
            break;
        }
        size_t last = next - 1;
        if (toks_[next].line > toks_[last].line && !continues_line(last)) {
            end = last;
            break;
        }
        j = next;
    }
    if (!by_limit)
        for (size_t p : passed) expression_ends_[p] = end;
    return end;
}

// The first token of kind `wanted` at the level of `from`, before `limit`; npos when
// a closer of that level, a ';' or (unless wanted) a '{' comes first.
size_t OccurrenceSearch::first_at_level(size_t from, size_t limit, TokenKind wanted) const {
    for (size_t j = from; j < limit && j < toks_.size();) {
        TokenKind k = kind(j);
        // Tested before the stoppers, so '{' itself can be asked for, as bind_closure does after a
        // return type.
        if (k == wanted) return j;
        if (closes(k) || k == TokenKind::Semicolon || k == TokenKind::EndOfFile || k == TokenKind::LBrace) return npos;
        // Parenthesised and square-bracketed groups are jumped, so a `,` or `in` inside them does
        // not count as being at this level.
        j = skip(j);
    }
    return npos;
}

// Is the name at k bound by the pattern it stands in (and not a variant, a type, a
// called function or a path)? In a match a capitalised name alone is a variant.
bool OccurrenceSearch::binding_position(size_t k, bool in_match) const {
    // In the pattern `P { x: a }` the x is a field and member-like, so it binds nothing; a does.
    if (kind(k) != TokenKind::Identifier || toks_[k].text != name_ || is_member_like(k)) return false;
    if (k + 1 < toks_.size()) {
        switch (kind(k + 1)) {
            case TokenKind::LParen: case TokenKind::LBrace: case TokenKind::ColonColon: case TokenKind::Dot:
            case TokenKind::Bang: case TokenKind::Less:
                return false;
            default: break;
        }
    }
    if (before_is(k, TokenKind::ColonColon) || before_is(k, TokenKind::Dot)) return false;
    // A bare `Red` in a match arm is compared, not bound. In a `let` or a parameter the same
    // spelling does bind, hence the flag. Only the letters A to Z count as capitals.
    if (in_match && !name_.empty() && name_[0] >= 'A' && name_[0] <= 'Z') return false;
    return true;
}

// Bindings of the name in the pattern tokens [first, end): each is seen from `from`
// (npos: from itself) to `to`.
void OccurrenceSearch::pattern_bindings(size_t first, size_t end, size_t from, size_t to, bool in_match) {
    // Nested groups are not skipped here, so the names in `(a, Some(b))` are reached. Binding from
    // the name itself lets a match guard behind the pattern see it.
    for (size_t k = first; k < end && k < toks_.size(); ++k)
        if (binding_position(k, in_match)) bindings_.push_back({k, from == npos ? k : from, to});
}

// Tells the '|' that starts a closure from the one between two operands. The bar that closes `|x|`
// follows x, an operand, and so is not taken for another start.
bool OccurrenceSearch::opens_closure(size_t i) const {
    // The index must be valid; a token of another kind is simply refused.
    if (kind(i) != TokenKind::Or) return false;
    if (i == 0) return true;
    TokenKind before = kind(i - 1);
    if (before == TokenKind::RBracket) {
        // `[a, move b] |x| ...`: a capture list stands where an operand could start.
        size_t open = open_of_[i - 1];
        // In `a[0] | b` the '[' follows the operand a, so it is an index and the bar is an
        // operator. In `f = [a] |x| x` the '[' follows '=', so it is a capture list.
        return open != npos && (open == 0 || !ends_operand(kind(open - 1)));
    }
    return !ends_operand(before);
}

// `|params| body`: the parameters are seen in the body only.
void OccurrenceSearch::bind_closure(size_t bar) {
    size_t close = bar + 1;
    while (close < toks_.size() && kind(close) != TokenKind::Or) {
        // A closer or the end of the file before a second bar means there is no parameter list
        // here.
        if (closes(kind(close)) || kind(close) == TokenKind::EndOfFile) return;
        close = skip(close);
    }
    if (close >= toks_.size()) return;
    // Only a closure that binds the name needs its body's end.
    bool binds = false;
    // This cheap test comes first, since finding the end of the body may take a long walk.
    for (size_t k = bar + 1; k < close && !binds; ++k) binds = kind(k) == TokenKind::Identifier && toks_[k].text == name_;
    if (!binds) return;
    size_t body = close + 1;
    if (body >= toks_.size()) return;
    // With a return type the body must be a block, so the search goes to its '{'; without one
    // nothing is bound.
    if (kind(body) == TokenKind::Arrow) {
        body = first_at_level(body, toks_.size(), TokenKind::LBrace);
        if (body == npos) return;
    }
    // A block ends with its brace; a bare expression ends where expression_end puts it, for
    // example before the ',' of an argument list.
    size_t end = kind(body) == TokenKind::LBrace ? match_[body] : expression_end(body, toks_.size());
    for (size_t k = bar + 1; k < close; ++k) {
        TokenKind before = kind(k - 1);
        // Names behind ':' are types. The '(' admits tuple patterns such as `|(a, b)|`, and `mut`
        // a parameter that can be changed.
        bool starts_param = before == TokenKind::Or || before == TokenKind::Comma || before == TokenKind::LParen ||
                            before == TokenKind::KwMut;
        if (starts_param && binding_position(k, false)) bindings_.push_back({k, close, end});
    }
}

// 'match' subject '{' (pattern ['if' guard] '=>' value [','])* '}': a pattern's names are
// seen in its guard and its value.
void OccurrenceSearch::bind_match(size_t keyword) {
    size_t body = npos;
    for (size_t j = keyword + 1; j < toks_.size();) {
        TokenKind k = kind(j);
        // The first '{' at the subject's level opens the arms. Parentheses and square brackets in
        // the subject are jumped.
        if (k == TokenKind::LBrace) { body = j; break; }
        if (closes(k) || k == TokenKind::Semicolon || k == TokenKind::EndOfFile) return;
        j = skip(j);
    }
    if (body == npos) return;
    const size_t close = match_[body];
    size_t arm = body + 1;
    while (arm < close) {
        size_t arrow = arm, guard = npos;
        while (arrow < close && kind(arrow) != TokenKind::FatArrow) {
            // The first `if` ends the pattern. Names behind it are uses and must not be read as
            // bindings.
            if (kind(arrow) == TokenKind::KwIf && guard == npos) guard = arrow;
            arrow = skip(arrow);
        }
        // No arrow, or nothing behind it, means the rest is not an arm yet, as happens while text
        // is being typed; the arms bound so far remain.
        if (arrow >= close || arrow + 1 >= close) return;
        size_t value = arrow + 1, end;
        if (kind(value) == TokenKind::LBrace) {
            end = match_[value];
        } else {
            // `close` is the limit, so the last arm without a trailing comma stops before the
            // match's '}'.
            end = std::max(value, expression_end(value, close));
        }
        size_t next = end + 1;
        if (next < close && kind(next) == TokenKind::Comma) ++next;
        pattern_bindings(arm, guard == npos ? arrow : guard, npos, end, true);
        // Guards the loop's progress: an arm that would not move forward ends the walk.
        if (next <= arm) return;
        arm = next;
    }
}

// Gathers the places where the searched name is bound locally, with the token range in which each
// binding is seen. It reads name_, the bracket tables and fns_, so they must be ready. Parameters
// come first, then a pass over the tokens handles `let`, `for`, closures and matches.
void OccurrenceSearch::collect_bindings() {
    const size_t n = toks_.size();
    for (const FunctionSpan& f : fns_) {
        // Jumping over groups keeps names inside a parameter's type, such as a function type's own
        // parameter names, from being taken.
        for (size_t j = f.lparen + 1; j < f.rparen && j < n; j = skip(j)) {
            if (kind(j) != TokenKind::Identifier || toks_[j].text != name_ || j + 1 >= n ||
                kind(j + 1) != TokenKind::Colon)
                continue;
            TokenKind before = kind(j - 1);
            // The range starts at the '(' and reaches the end of the body, so a use in a later
            // parameter or in the body finds it.
            if (before == TokenKind::LParen || before == TokenKind::Comma || before == TokenKind::KwMut)
                bindings_.push_back({j, f.lparen, f.rbrace});
        }
    }
    for (size_t i = 0; i < n; ++i) {
        switch (kind(i)) {
            case TokenKind::KwLet: {
                // A `let` outside every brace declares a global.
                if (open_brace_[i] == npos) break;
                // The binding lasts to the end of the innermost block around the `let`.
                const size_t block_close = match_[open_brace_[i]];
                size_t pattern_end = i + 1;
                while (pattern_end < n) {
                    TokenKind k = kind(pattern_end);
                    // The pattern stops before its type, its value or the end of its line, so
                    // names behind ':' and '=' are left to be resolved as uses.
                    if (k == TokenKind::Assign || k == TokenKind::Semicolon || k == TokenKind::Colon || closes(k) ||
                        k == TokenKind::EndOfFile || toks_[pattern_end].line != toks_[i].line)
                        break;
                    pattern_end = skip(pattern_end);
                }
                const bool condition = i > 0 && (kind(i - 1) == TokenKind::KwIf || kind(i - 1) == TokenKind::KwWhile ||
                                                 kind(i - 1) == TokenKind::AndAnd);
                // `if let`, `while let` and a `let` joined by `&&` bind for the block they guard,
                // not for the rest of the enclosing one.
                if (condition) {
                    size_t body = npos;
                    for (size_t j = pattern_end; j < block_close;) {
                        if (kind(j) == TokenKind::LBrace) { body = j; break; }
                        if (closes(kind(j)) || kind(j) == TokenKind::Semicolon) break;
                        j = skip(j);
                    }
                    // Seen from the '{' of the block to its '}'. The value being matched stands
                    // before the brace and keeps the earlier meaning of the name.
                    if (body != npos) pattern_bindings(i + 1, pattern_end, body, match_[body], false);
                } else {
                    bool binds = false;
                    for (size_t k = i + 1; k < pattern_end && !binds; ++k)
                        binds = kind(k) == TokenKind::Identifier && toks_[k].text == name_;
                    // Skips the search for the statement's end when this `let` binds other names.
                    if (!binds) break;
                    // `let x = x + 1` reads the earlier x: the new one is seen after the statement.
                    size_t end = statement_end(pattern_end, block_close);
                    // In `{ let x = x + 1; x }` the statement ends at token 7, so the new x is
                    // seen from 8 to 9. The x at 4 reaches an earlier binding, and the one at 2 is
                    // tied to its own by resolve_bindings.
                    pattern_bindings(i + 1, pattern_end, end + 1, block_close, false);
                }
                break;
            }
            case TokenKind::KwFor: {
                // Outside braces no local is recorded. This also turns away the `for` of a
                // top-level `impl Trait for Type`.
                if (open_brace_[i] == npos) break;
                size_t in = first_at_level(i + 1, n, TokenKind::KwIn);
                if (in == npos) break;
                size_t body = npos;
                for (size_t j = in + 1; j < n;) {
                    if (kind(j) == TokenKind::LBrace) { body = j; break; }
                    if (closes(kind(j)) || kind(j) == TokenKind::Semicolon) break;
                    j = skip(j);
                }
                // The pattern lies before `in`. As the range starts at the body's '{', `for x in
                // x` reads the outer x as the thing to loop over.
                if (body != npos) pattern_bindings(i + 1, in, body, match_[body], false);
                break;
            }
            case TokenKind::Or:
                // A closure outside braces binds no local here, as with `let` and `for`.
                if (open_brace_[i] != npos && opens_closure(i)) bind_closure(i);
                break;
            case TokenKind::KwMatch: case TokenKind::KwWhen:
                if (open_brace_[i] != npos) bind_match(i);
                break;
            default: break;
        }
    }
}

// For each token: the binding of the name it reaches (for a declaring token, its own),
// or npos. Scopes nest, so a stack ordered by where each binding starts answers in one
// pass.
std::vector<size_t> OccurrenceSearch::resolve_bindings() const {
    const size_t n = toks_.size();
    std::vector<size_t> order(bindings_.size());
    for (size_t b = 0; b < order.size(); ++b) order[b] = b;
    // Stable, so bindings that start at the same token keep the order in which they were collected
    // and the later one ends up on top.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return bindings_[a].from < bindings_[b].from; });
    std::vector<size_t> result(n, npos), stack;
    size_t next = 0;
    for (size_t k = 0; k < n; ++k) {
        while (next < order.size() && bindings_[order[next]].from <= k) stack.push_back(order[next++]);
        while (!stack.empty() && bindings_[stack.back()].to < k) stack.pop_back();
        // Expired bindings have been popped from the top by now, so the top is the innermost one
        // still in force.
        if (!stack.empty()) result[k] = stack.back();
    }
    // A declaring token may lie before the range of its own binding, as with `let`. It has to be
    // set afterwards, or it would show the outer binding.
    for (size_t b = 0; b < bindings_.size(); ++b) result[bindings_[b].decl] = b;
    return result;
}

// The body of the struct or variant that a literal or pattern brace at `brace` builds:
// an index into types_, or a brace of a variant; npos when the type is not declared here.
size_t OccurrenceSearch::type_body_of_literal(size_t brace) const {
    if (brace < 1 || kind(brace - 1) != TokenKind::Identifier) return npos;
    const std::string& type = toks_[brace - 1].text;
    // For `Shape::Circle {` the tokens before the brace are Circle, `::` and Shape. The
    // declaration to look for is then Shape, and Circle within it.
    const bool variant = brace >= 3 && kind(brace - 2) == TokenKind::ColonColon && kind(brace - 3) == TokenKind::Identifier;
    const std::string& owner = variant ? toks_[brace - 3].text : type;
    for (size_t i = 0; i + 2 < toks_.size(); ++i) {
        const bool is_struct = kind(i) == TokenKind::KwStruct, is_enum = kind(i) == TokenKind::KwEnum;
        if ((!is_struct && !is_enum) || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != owner) continue;
        size_t open = i + 2;
        while (open < toks_.size() && kind(open) != TokenKind::LBrace && kind(open) != TokenKind::Semicolon &&
               kind(open) != TokenKind::LParen)
            ++open;
        // A struct whose ';' or '(' comes first has no named fields, so the search goes on to the
        // next declaration of that name.
        if (open >= toks_.size() || kind(open) != TokenKind::LBrace) continue;
        if (!variant) return is_struct ? open : npos;
        if (!is_enum) continue;
        // skip() jumps over the payload of the other variants, so a field named like the variant
        // is not mistaken for it.
        for (size_t v = open + 1; v + 1 < match_[open]; v = skip(v))
            if (kind(v) == TokenKind::Identifier && toks_[v].text == type && kind(v + 1) == TokenKind::LBrace)
                return v + 1;
    }
    return npos;
}

// The type a literal or pattern brace builds: `T {` or `E::V {` (as "E::V").
std::string OccurrenceSearch::literal_type(size_t brace) const {
    // Accepts npos so that callers can pass open_brace_ of a token unchecked. An empty string
    // means no type name stands before the brace.
    if (brace == npos || brace < 1 || kind(brace - 1) != TokenKind::Identifier) return "";
    if (brace >= 3 && kind(brace - 2) == TokenKind::ColonColon && kind(brace - 3) == TokenKind::Identifier)
        return toks_[brace - 3].text + "::" + toks_[brace - 1].text;
    return toks_[brace - 1].text;
}

// What the member-like name at k stands in: see MemberPlace.
void OccurrenceSearch::describe_member(size_t k, Occurrence& o) const {
    if (before_is(k, TokenKind::Dot)) {
        // `fn Type.method(`: the method's own declaration.
        if (k >= 3 && kind(k - 2) == TokenKind::Identifier && kind(k - 3) == TokenKind::KwFn) {
            o.place = MemberPlace::Declaration;
            o.kind = MemberKind::Method;
            o.owner = toks_[k - 2].text;
            o.is_declaration = true;
            return;
        }
        o.place = MemberPlace::AfterDot;
        // The position of the dot, counted from 0 like the other results. The dot may stand on an
        // earlier line than the name in a broken method chain, so its line is stored too.
        o.dot_line = toks_[k - 1].line - 1;
        o.dot_character = toks_[k - 1].column - 1;
        // `x.m(` and `x.m::<T>(` call a method; anything else reads a field.
        const bool call = k + 1 < toks_.size() &&
                          (kind(k + 1) == TokenKind::LParen || kind(k + 1) == TokenKind::ColonColon);
        o.kind = call ? MemberKind::Method : MemberKind::Field;
        return;
    }
    if (before_is(k, TokenKind::ColonColon)) {
        o.place = MemberPlace::AfterPath;
        // Just the last segment before the name is kept: for `a::B::c` the owner is B. The kind
        // stays open, as a function and a variant look alike here.
        if (k >= 2 && (kind(k - 2) == TokenKind::Identifier || kind(k - 2) == TokenKind::KwSelf)) o.owner = toks_[k - 2].text;
        return;
    }
    const size_t body = first_type_body(k);
    if (body != FirstCover::npos && directly_in(types_[body], k)) {
        // The type's name follows its keyword, the first identifier before the body.
        size_t j = types_[body].lbrace;
        while (j > 0 && !(kind(j - 1) == TokenKind::KwStruct || kind(j - 1) == TokenKind::KwEnum)) --j;
        o.place = MemberPlace::Declaration;
        o.kind = MemberKind::Field;
        if (j < toks_.size()) o.owner = toks_[j].text;
        return;
    }
    if (is_field_initializer(k)) {
        // The innermost brace around the name is what tells a literal's field from a variant's
        // field or a named argument.
        const size_t brace = open_brace_[k];
        // `enum E { V { name: T } }`: the field of a struct-shaped variant, declared.
        if (brace != npos && brace >= 1 && kind(brace - 1) == TokenKind::Identifier) {
            const size_t body = first_type_body(brace);
            // The brace must stand directly in a type body, as that of `V {` does in an enum, for
            // the name to be a declared field.
            if (body != FirstCover::npos && directly_in(types_[body], brace) && types_[body].lbrace >= 2 &&
                kind(types_[body].lbrace - 1) == TokenKind::Identifier) {
                size_t j = types_[body].lbrace;
                while (j > 0 && kind(j - 1) != TokenKind::KwStruct && kind(j - 1) != TokenKind::KwEnum) --j;
                if (j > 0 && kind(j - 1) == TokenKind::KwEnum) {
                    o.place = MemberPlace::Declaration;
                    o.is_declaration = true;
                    // For `enum Shape { Circle { r: int } }` the owner of r is "Shape::Circle",
                    // the same form literal_type gives for a literal of that variant.
                    o.owner = toks_[j].text + "::" + toks_[brace - 1].text;
                    return;
                }
            }
        }
        // A named argument stands in parentheses.
        if (brace != npos && match_[brace] > k) {
            bool in_parens = false;
            // Walks back from the name to the brace, jumping over closed parentheses. In `P { a:
            // f(1), x: 2 }` the pair behind f is jumped and x is a literal's field. In `{ g(x: 2)
            // }` the open '(' is met first, so x is an argument.
            for (size_t j = k; j-- > brace + 1;) {
                if (kind(j) == TokenKind::RParen && open_of_[j] != npos && open_of_[j] > brace) j = open_of_[j];
                else if (kind(j) == TokenKind::LParen) { in_parens = true; break; }
            }
            if (!in_parens) {
                // Reached without an open '(' between the brace and the name. A named argument
                // keeps its default place, as its owner cannot be read from here.
                o.place = MemberPlace::LiteralField;
                o.kind = MemberKind::Field;
                o.owner = literal_type(brace);
            }
        }
        return;
    }
    if (before_is(k, TokenKind::KwFn)) {
        // 'impl' [generics] [Trait 'for'] Type [generics] '{' or 'trait' Name '{'
        const size_t brace = open_brace_[k];
        if (brace == npos) return;
        size_t j = brace;
        // Looks back over the header of the block for its keyword. The limit of 64 tokens bounds
        // the cost, and a '}' or ';' means that an earlier item has been reached.
        while (j > 0 && brace - j < 64 && kind(j - 1) != TokenKind::KwImpl && kind(j - 1) != TokenKind::KwTrait &&
               kind(j - 1) != TokenKind::RBrace && kind(j - 1) != TokenKind::Semicolon)
            --j;
        // A function nested in an ordinary block has no such header and gets no owner.
        if (j == 0 || (kind(j - 1) != TokenKind::KwImpl && kind(j - 1) != TokenKind::KwTrait)) return;
        o.place = MemberPlace::Declaration;
        o.kind = MemberKind::Method;
        auto name_at = [&](size_t from) -> std::string {
            size_t i = from;
            // Generics such as `<T>` may stand before the name. They are counted by depth, so the
            // inner '<' of `<T: Into<U>>` does not end the group early.
            if (i < brace && kind(i) == TokenKind::Less) {
                int depth = 0;
                for (; i < brace; ++i) {
                    if (kind(i) == TokenKind::Less) ++depth;
                    if (kind(i) == TokenKind::Greater && --depth == 0) { ++i; break; }
                }
            }
            return i < brace && kind(i) == TokenKind::Identifier ? toks_[i].text : "";
        };
        if (kind(j - 1) == TokenKind::KwTrait) {
            // In a trait both fields get the trait's name, as the method belongs to no single
            // type.
            o.owner = o.trait = name_at(j);
            return;
        }
        size_t for_at = npos;
        for (size_t i = j; i < brace; ++i)
            if (kind(i) == TokenKind::KwFor) { for_at = i; break; }
        // For `impl<T> Show for Box<T>` the trait is Show and the owner Box. Without `for` there
        // is just a type, and the trait stays empty.
        if (for_at == npos) {
            o.owner = name_at(j);
        } else {
            o.trait = name_at(j);
            o.owner = name_at(for_at + 1);
        }
    }
}

// `Point { x }` or `P { x, .. }`: the name at k is a field and a local at once, when the
// type has such a field (or is declared in another file).
bool OccurrenceSearch::shorthand_at(size_t k) const {
    if (k < 2 || k + 1 >= toks_.size()) return false;
    TokenKind before = kind(k - 1), after = kind(k + 1);
    if (before != TokenKind::LBrace && before != TokenKind::Comma) return false;
    // With the test above this demands a bare entry: `x` between '{' or ',' and ',' or '}'. `x: 1`
    // is left to is_field_initializer.
    if (after != TokenKind::Comma && after != TokenKind::RBrace) return false;
    const size_t brace = open_brace_[k];
    if (brace == npos || brace < 1 || kind(brace - 1) != TokenKind::Identifier) return false;
    const std::string& type = toks_[brace - 1].text;
    // The capital tells `Point { x }` from a block behind a lower-case name, as in `if ready { x
    // }`.
    if (type.empty() || type[0] < 'A' || type[0] > 'Z') return false;
    for (const FunctionSpan& f : fns_)
        if (f.lbrace == brace) return false;
    for (const TypeBodySpan& t : types_)
        if (t.lbrace == brace) return false;
    // An impl or trait body is no literal.
    for (size_t j = brace; j-- > 0 && brace - j < 16;) {
        TokenKind kj = kind(j);
        if (kj == TokenKind::KwImpl || kj == TokenKind::KwTrait) return false;
        // These are the tokens a header like `impl Show for Box<T>` is made of. At another token
        // the look back stops, and the brace is not taken for such a body.
        if (kj != TokenKind::Identifier && kj != TokenKind::ColonColon && kj != TokenKind::Less &&
            kj != TokenKind::Greater && kj != TokenKind::Comma && kj != TokenKind::KwFor)
            break;
    }
    const size_t body = type_body_of_literal(brace);
    if (body == npos) {
        // Declared elsewhere (another file), or not a type at all: a capitalised name
        // before '{' in a statement is a literal, and its bare entries name fields.
        return true;
    }
    // The declaration is at hand, so the field must really exist in it. skip() steps over
    // bracketed parts of the types.
    for (size_t j = body + 1; j + 1 < match_[body]; j = skip(j))
        if (kind(j) == TokenKind::Identifier && toks_[j].text == name_ && kind(j + 1) == TokenKind::Colon) return true;
    return false;
}

// Reports the words in the interpolations of string token k to `visit`, without judging them.
// Callers choose by name, lead byte or position.
void OccurrenceSearch::scan_string_words_of(LineScanners& scanners, const std::vector<std::string>& lines, size_t k,
                                            const WordVisitor& visit) const {
    const Token& t = toks_[k];
    if (t.line < 1 || static_cast<size_t>(t.line) > lines.size() || t.column < 1) return;
    const size_t l = static_cast<size_t>(t.line) - 1;
    const size_t q = static_cast<size_t>(t.column) - 1;
    // A position that does not land on a quote yields no words, so a token that begins with a
    // prefix is passed over.
    if (q >= lines[l].size() || lines[l][q] != '"') return;
    if (t.kind == TokenKind::MultiLineStringLiteral) {
        scan_triple_words(scanners, lines, l, q, visit);
    } else {
        scan_string_words(scanners.at(lines, l), lines[l], q, t.line - 1, visit, 0);
    }
}

// A name inside an interpolation at the position: the string token, the word's byte
// offset, the word, and whether a '.' stands before it.
bool OccurrenceSearch::string_target(int32_t line, int32_t character, size_t& token, size_t& at, std::string& word,
                                     bool& member) {
    // Split only once a string may hold the position: most positions (a comment, a
    // keyword) are in none, and splitting costs a copy of the whole text.
    std::vector<std::string> lines;
    bool split = false;
    LineScanners scanners;
    bool found = false;
    for (size_t k = 0; k < toks_.size() && !found; ++k) {
        const Token& t = toks_[k];
        // The line is widened to 64 bits before 1 is added, as the largest 32-bit line would
        // overflow.
        const bool single = t.kind == TokenKind::StringLiteral && t.line == static_cast<int64_t>(line) + 1;
        // Such a string may start far above the position, so its starting line is only an upper
        // bound; the visitor then checks the line of the word.
        const bool multi = t.kind == TokenKind::MultiLineStringLiteral && t.line <= static_cast<int64_t>(line) + 1;
        if (!single && !multi) continue;
        if (!split) {
            lines = split_lines(text_);
            split = true;
        }
        scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
            // The walk of a string cannot be stopped from here, so later words are ignored once
            // one was found. Both ends of the word count as inside it.
            if (found || l != line || static_cast<int64_t>(from) > character ||
                character > static_cast<int64_t>(from + length))
                return;
            found = true;
            token = k;
            at = from;
            word = lines[l].substr(from, length);
            member = before == '.';
        });
    }
    return found;
}

// Search by position that resolves local bindings, so two locals with the same name in one
// function are kept apart. It fills `target` with what the name is and where it may come from,
// then returns its occurrences in this text.
std::vector<Occurrence> OccurrenceSearch::run_scoped(int32_t line, int32_t character, OccurrenceTarget& target) {
    if (toks_.empty()) return {};
    size_t at = npos;
    for (size_t i = 0; i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        if (t.kind != TokenKind::Identifier || t.line != static_cast<int64_t>(line) + 1) continue;
        int64_t start = static_cast<int64_t>(t.column) - 1;
        if (start <= character && character <= start + static_cast<int64_t>(t.text.size())) {
            at = i;
            break;
        }
    }
    bool in_string = false;
    size_t word_at = 0;
    // The position is on no identifier, so it may be on a word inside a string. From here on `at`
    // is the index of the string token, which stands for the word when bindings are looked up.
    if (at == npos) {
        std::string word;
        bool member = false;
        if (!string_target(line, character, at, word_at, word, member)) return {};
        in_string = true;
        name_ = word;
        target_member_ = member;
        target.line = line;
        target.character = static_cast<int32_t>(word_at);
    } else {
        name_ = toks_[at].text;
        if (name_.size() >= 2 && name_[0] == '$') {
            // Macro parameters keep their own rule.
            bool local_only = false;
            // Must return before build_tables below: run() builds the tables itself, and a second
            // build would append the spans twice.
            std::vector<Occurrence> found = run(line, character, target.name, &local_only);
            target.local = local_only;
            return found;
        }
        target.line = toks_[at].line - 1;
        target.character = toks_[at].column - 1;
    }
    target.name = name_;
    build_tables();
    // For a word in a string the byte before it has already decided this; the token tests would
    // judge the string itself.
    if (!in_string) target_member_ = is_member_like(at);
    // `module::name` names a top-level item of that module, not a member.
    if (!in_string && target_member_ && at >= 2 && before_is(at, TokenKind::ColonColon) &&
        kind(at - 2) == TokenKind::Identifier && !toks_[at - 2].text.empty() &&
        !(toks_[at - 2].text[0] >= 'A' && toks_[at - 2].text[0] <= 'Z')) {
        size_t start = at - 2;
        // Moves back to the start of the path. For `a::b::f` it goes from b to a, read_path then
        // gives a, b, f, and without the last part the module is "a::b".
        while (start >= 2 && kind(start - 1) == TokenKind::ColonColon && kind(start - 2) == TokenKind::Identifier)
            start -= 2;
        size_t next = 0;
        std::vector<std::string> path = read_path(start, next);
        if (!path.empty()) path.pop_back();
        // From here the name is searched like a plain top-level one of that module.
        target_member_ = false;
        target.named_from.push_back(join_path(path));
    }
    target.member = target_member_;
    if (!target_member_) {
        // For a plain name the caller learns whether this file declares it and which modules could
        // supply it. The lists are given even if the name turns out to be local.
        target.declared_here = declares_top_level();
        ImportLines imports;
        read_imports(imports);
        for (const auto& use : imports.named) target.named_from.push_back(use.module);
        target.glob_from = imports.globs;
    }

    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    const size_t n = toks_.size();
    auto add_string_names = [&](size_t k, char lead) {
        scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
            if (length == name_.size() && lines[l].compare(from, length, name_) == 0 && lead_matches(before, lead))
                out_.push_back({l, static_cast<int32_t>(from), false});
        });
    };
    // Just these two kinds are scanned for interpolations; other string tokens are passed over.
    auto is_string = [&](size_t k) {
        return kind(k) == TokenKind::StringLiteral || kind(k) == TokenKind::MultiLineStringLiteral;
    };

    if (target_member_) {
        for (size_t k = 0; k < n; ++k) {
            const Token& t = toks_[k];
            if (is_string(k)) {
                // Remembers where this string's hits begin, so the member details are added to
                // them and not to earlier occurrences.
                const size_t first = out_.size();
                add_string_names(k, '.');
                for (size_t i = first; i < out_.size(); ++i) {
                    out_[i].place = MemberPlace::AfterDot;
                    out_[i].dot_line = out_[i].line;
                    // The scan accepted the name because a '.' is the byte right before it, so the
                    // dot lies one character back on the same line.
                    out_[i].dot_character = out_[i].character - 1;
                    out_[i].kind = opens_call(lines[out_[i].line], out_[i].character + name_.size())
                                       ? MemberKind::Method
                                       : MemberKind::Field;
                }
                continue;
            }
            if (t.kind != TokenKind::Identifier || t.text != name_) continue;
            if (is_member_like(k)) {
                // is_declaration comes first and describe_member may still raise the flag, as for
                // `fn Type.method(`, which the token rules do not see.
                out_.push_back({t.line - 1, t.column - 1, is_declaration(k)});
                describe_member(k, out_.back());
            } else if (shorthand_at(k)) {
                // The fourth value marks the shorthand: the one word names the field and a local
                // variable.
                out_.push_back({t.line - 1, t.column - 1, false, true});
                out_.back().place = MemberPlace::LiteralField;
                out_.back().kind = MemberKind::Field;
                out_.back().owner = literal_type(open_brace_[k]);
            }
        }
        return std::move(out_);
    }

    collect_bindings();
    const std::vector<size_t> reach = resolve_bindings();
    // npos means that no local binding covers the target and it is a free name. Other tokens are
    // then taken when they are free as well.
    const size_t binding = reach[at];
    size_t first = 0, last = n - 1;
    if (binding != npos) {
        target.local = true;
        // The smaller of the two, because a `let` stands before the range in which its name is
        // seen. Starting at `from` would lose the declaration.
        first = std::min(bindings_[binding].decl, bindings_[binding].from);
        last = std::min(bindings_[binding].to, n - 1);
    }
    for (size_t k = first; k <= last; ++k) {
        const Token& t = toks_[k];
        if (is_string(k)) {
            // Words in a string have no token of their own, so the string's place decides which
            // binding they reach.
            if (reach[k] == binding) add_string_names(k, '\0');
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        const bool plain = !is_member_like(k);
        // In `let x = x + 1` the second x lies within the walked range but reaches another
        // binding, so it is left out.
        bool taken = plain && reach[k] == binding;
        // A free name is also written after `module::`.
        if (!taken && binding == npos && before_is(k, TokenKind::ColonColon)) taken = true;
        if (!taken) continue;
        // A local has exactly one declaring token. For free names the neighbouring tokens decide.
        const bool declares = binding != npos ? k == bindings_[binding].decl : is_declaration(k);
        out_.push_back({t.line - 1, t.column - 1, declares, plain && shorthand_at(k)});
    }
    return std::move(out_);
}


// ---- Uses of a public top-level name of another module.

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = path.find("::", start);
        parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return parts;
}

std::string join_path(const std::vector<std::string>& parts) {
    std::string path;
    // The separator goes in front of a part once there is something before it. Joining the parts
    // of "a::b" gives it back, and an empty list gives an empty string.
    for (const std::string& p : parts) path += (path.empty() ? "" : "::") + p;
    return path;
}

// Identifier ('::' Identifier)* from `i`; `next` is the token after the path.
std::vector<std::string> OccurrenceSearch::read_path(size_t i, size_t& next) const {
    std::vector<std::string> parts;
    while (i < toks_.size() && kind(i) == TokenKind::Identifier) {
        parts.push_back(toks_[i].text);
        // Goes on only if an identifier follows the `::`. For `m::*` or `m::{` the path is just m
        // and `next` stays on the `::`, which read_imports relies on.
        if (i + 2 < toks_.size() && kind(i + 1) == TokenKind::ColonColon && kind(i + 2) == TokenKind::Identifier) {
            i += 2;
        } else {
            ++i;
            break;
        }
    }
    // When no identifier stands at i, the list is empty and `next` is i itself.
    next = i;
    return parts;
}

// The `use` and `import` lines at the top level: which modules bring the name in.
void OccurrenceSearch::read_imports(ImportLines& lines) const {
    const size_t n = toks_.size();
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        if (depth != 0) continue;
        if (kind(i) == TokenKind::KwImport && kind(i + 1) == TokenKind::StringLiteral) {
            // `import "lib/report.kest"` brings in the module `report`.
            std::string file = toks_[i + 1].text;
            const size_t slash = file.find_last_of("/\\");
            if (slash != std::string::npos) file.erase(0, slash + 1);
            const size_t dot = file.rfind('.');
            // The extension goes, but a file name that starts with its only dot is kept whole.
            if (dot != std::string::npos && dot > 0) file.resize(dot);
            if (!file.empty()) lines.imported.push_back(file);
            continue;
        }
        // The other form gives a module path, kept with its `::`.
        if (kind(i) == TokenKind::KwImport) {
            size_t next = 0;
            std::vector<std::string> path = read_path(i + 1, next);
            if (!path.empty()) lines.imported.push_back(join_path(path));
            continue;
        }
        if (kind(i) != TokenKind::KwUse) continue;
        size_t next = 0;
        std::vector<std::string> path = read_path(i + 1, next);
        if (path.empty()) continue;
        // After read_path `next` is the `::` before the star or the brace, so the form of the line
        // is told from the token behind it.
        if (next + 1 < n && kind(next) == TokenKind::ColonColon && kind(next + 1) == TokenKind::Star) {
            lines.globs.push_back(join_path(path));
        } else if (next + 1 < n && kind(next) == TokenKind::ColonColon && kind(next + 1) == TokenKind::LBrace) {
            const std::string module = join_path(path);
            for (size_t j = next + 2; j < n && j < match_[next + 1]; ++j) {
                // In `use m::{name as other}` the entry in front of `as` is the name. A word
                // behind `as` is a new local name and not the module's, so it is passed over.
                if (kind(j) != TokenKind::Identifier || toks_[j].text != name_ || before_is(j, TokenKind::KwAs)) continue;
                const bool aliased = j + 1 < n && kind(j + 1) == TokenKind::KwAs;
                lines.named.push_back({module, j, aliased});
            }
        } else if (path.size() >= 2 && path.back() == name_) {
            const bool aliased = next < n && kind(next) == TokenKind::KwAs;
            path.pop_back();
            // read_path stops right behind the last segment, so next - 1 is the token of the name.
            lines.named.push_back({join_path(path), next - 1, aliased});
        }
    }
}

// Tells whether a keyword outside braces declares the name in this file. run_importer uses it to
// leave such a file alone.
bool OccurrenceSearch::declares_top_level() const {
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < toks_.size(); ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        // A declaring keyword stands before the name, so looking at the token after i misses
        // nothing even though token 0 is not tested.
        if (depth != 0 || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != name_) continue;
        switch (kind(i)) {
            case TokenKind::KwFn: case TokenKind::KwStruct: case TokenKind::KwEnum: case TokenKind::KwLet:
            case TokenKind::KwTrait: case TokenKind::KwConst: case TokenKind::KwType:
            case TokenKind::KwStatic: case TokenKind::KwVariant:
                return true;
            // `let mut x` and `static mut X` declare; `&mut T` in a signature does not.
            case TokenKind::KwMut:
                if (i > 0 && (kind(i - 1) == TokenKind::KwLet || kind(i - 1) == TokenKind::KwStatic)) return true;
                break;
            default: break;
        }
    }
    return false;
}

// Is the name at k written as `module::name` of this module path?
bool OccurrenceSearch::after_module_path(size_t k, const std::vector<std::string>& module) const {
    size_t at = k;
    for (size_t p = module.size(); p-- > 0;) {
        if (at < 2 || kind(at - 1) != TokenKind::ColonColon || kind(at - 2) != TokenKind::Identifier ||
            toks_[at - 2].text != module[p])
            return false;
        at -= 2;
    }
    // A further `::` in front means the path is longer, so `x::a::b::f` belongs to another module.
    return !before_is(at, TokenKind::ColonColon);
}

// Every place the file's own top-level `name` is meant: outside the locals that hide it.
std::vector<Occurrence> OccurrenceSearch::run_free(const std::string& name) {
    if (toks_.empty() || name.empty()) return {};
    name_ = name;
    build_tables();
    // The bindings need name_ and the tables, and the resolving needs the bindings; the four steps
    // must keep this order.
    collect_bindings();
    const std::vector<size_t> reach = resolve_bindings();
    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    for (size_t k = 0; k < toks_.size(); ++k) {
        const Token& t = toks_[k];
        if (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral) {
            // A string inside the reach of a local of that name means the local, so it is not
            // scanned.
            if (reach[k] != npos) continue;
            scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
                if (length == name_.size() && lines[l].compare(from, length, name_) == 0 && lead_matches(before, '\0'))
                    out_.push_back({l, static_cast<int32_t>(from), false});
            });
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        const bool plain = !is_member_like(k);
        // Behind `::` a local cannot be meant, so such a use is taken even where a local of the
        // same name is in force.
        if ((plain && reach[k] == npos) || before_is(k, TokenKind::ColonColon))
            out_.push_back({t.line - 1, t.column - 1, is_declaration(k), plain && shorthand_at(k)});
    }
    return std::move(out_);
}

// Finds the uses of another module's public name in a file that imports it. It combines three
// sources: the mention in the `use` line, uses written with the full module path, and bare uses
// where the import brings the name in.
std::vector<Occurrence> OccurrenceSearch::run_importer(const std::string& name, const std::string& module_name) {
    if (toks_.empty() || name.empty()) return {};
    name_ = name;
    build_tables();
    // A file that declares the name itself means its own.
    if (declares_top_level()) return {};
    const std::vector<std::string> module = split_path(module_name);
    ImportLines imports;
    read_imports(imports);
    std::vector<size_t> taken;
    // True if the bare name can be used here, through `use m::name` or `use m::*`. With `use
    // m::name as other` just the mention in the `use` line and qualified uses are left.
    bool brings_in = false;
    for (const auto& use : imports.named) {
        if (use.module != module_name) continue;
        taken.push_back(use.token);
        if (!use.aliased) brings_in = true;
    }
    for (const std::string& glob : imports.globs) brings_in = brings_in || glob == module_name;
    // A bare import also permits the qualified form, whereas a plain `import` permits that form
    // alone.
    bool paths = brings_in;
    for (const std::string& imported : imports.imported) paths = paths || imported == module_name;
    // Nothing links the file to the module, so the text is not split and the tokens are not
    // walked.
    if (taken.empty() && !paths) return {};

    const size_t n = toks_.size();
    std::vector<size_t> reach;
    // Bindings matter for bare names only. When this is skipped `reach` stays empty, so it is read
    // below only after testing brings_in.
    if (brings_in) {
        collect_bindings();
        reach = resolve_bindings();
    }
    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    size_t next_use = 0;
    // Sorted so that a single index can move forward together with k in the loop.
    std::sort(taken.begin(), taken.end());
    for (size_t k = 0; k < n; ++k) {
        const Token& t = toks_[k];
        if (brings_in && (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral)) {
            if (reach[k] != npos) continue;
            scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
                if (length == name_.size() && lines[l].compare(from, length, name_) == 0 && lead_matches(before, '\0'))
                    out_.push_back({l, static_cast<int32_t>(from), false});
            });
            continue;
        }
        // Strings were handled above, so from here identifiers are compared as a whole.
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        bool use_line = false;
        while (next_use < taken.size() && taken[next_use] < k) ++next_use;
        if (next_use < taken.size() && taken[next_use] == k) use_line = true;
        // The mention in the `use` line and the qualified uses are taken without asking about
        // locals, which cannot hide them.
        bool take = use_line || (paths && after_module_path(k, module));
        bool shorthand = false;
        // A bare use counts if it is no member and no local of the same name covers it.
        if (!take && brings_in && !is_member_like(k) && reach[k] == npos) {
            take = true;
            shorthand = shorthand_at(k);
        }
        // The declaration flag is false throughout, as the name is declared in the other module.
        if (take) out_.push_back({t.line - 1, t.column - 1, false, shorthand});
    }
    return std::move(out_);
}

}  // namespace

namespace {

// Is the byte before a name the one the search asks for: '.' for a member-like name,
// '$' for a macro parameter, neither for a plain name.
bool lead_matches(char before, char lead) {
    // A search for a field asks for '.', so the x of `{p.x}` fits it and the x of `{x}` does not.
    // For a plain name it is the reverse.
    if (lead == '.' || lead == '$') return before == lead;
    return before != '.' && before != '$';
}

void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth);

// The words inside the braces of one interpolation, `open` and `close` its braces.
void scan_brace_words(frontend::InterpolationScanner& scan, const std::string& s, size_t open, size_t close,
                      int32_t line0, const WordVisitor& visit, int depth) {
    // Starting behind the brace makes s[j - 1] valid from the first step, and the '{' counts as
    // the byte before a word at the start.
    size_t j = open + 1;
    while (j < close) {
        char c = s[j];
        if (c == '"') {
            // For `{f("{x}")}` the walk meets f, then the inner string, whose own braces yield x.
            // The text of the inner string is not read as words.
            scan_string_words(scan, s, j, line0, visit, depth + 1);
            size_t nested_end = scan.string_end(j);
            // Without an end there is no telling where code resumes, so the rest of these braces
            // is left.
            if (nested_end == frontend::no_position) break;
            j = nested_end + 1;
        } else if (is_word_start(c) && !is_word_byte(s[j - 1])) {
            size_t w = j;
            while (w < close && is_word_byte(s[w])) ++w;
            visit(line0, j, w - j, s[j - 1]);
            j = w;
        } else {
            ++j;
        }
    }
}

void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth) {
    // This function and scan_brace_words call each other for nested strings. The limit bounds that
    // recursion, and words below it are not reported.
    if (depth > frontend::kMaxNestingDepth) return;
    size_t end = scan.string_end(quote);
    // An unfinished string, common while typing, is treated as ending with its line.
    if (end == frontend::no_position) end = s.size();
    size_t i = quote + 1;
    while (i < end) {
        size_t close = 0;
        if (s[i] == '\\') {
            // Steps over the backslash and the byte behind it, so an escaped brace stays text.
            i += 2;
        } else if (s[i] == '{' && scan.match(i, &close)) {
            scan_brace_words(scan, s, i, close, line0, visit, depth);
            i = close + 1;
        } else {
            ++i;
        }
    }
}

void scan_triple_words(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const WordVisitor& visit) {
    // The three quotes are checked in the text itself, so a wrong position gives no words.
    if (line0 >= lines.size() || lines[line0].compare(quote, 3, "\"\"\"") != 0) return;
    size_t i = quote + 3;
    // The offset is reset with the line number, so that just the first line begins behind the
    // opening quotes.
    for (size_t l = line0; l < lines.size(); ++l, i = 0) {
        const std::string& s = lines[l];
        // No escapes: a backslash is content, and the first three quotes outside the
        // braces close the string. An interpolation never spans lines.
        while (i < s.size()) {
            size_t close = 0;
            // Quotes inside an interpolation are not seen here, since a matched pair of braces is
            // jumped as a whole.
            if (s[i] == '"' && s.compare(i, 3, "\"\"\"") == 0) return;
            if (s[i] == '{' && scanners.at(lines, l).match(i, &close)) {
                scan_brace_words(scanners.at(lines, l), s, i, close, static_cast<int32_t>(l), visit, 0);
                i = close + 1;
            } else {
                ++i;
            }
        }
    }
}

void scan_string_names(frontend::InterpolationScanner& scan, const std::string& s, size_t quote,
                       const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth) {
    scan_string_words(scan, s, quote, line0,
                      [&](int32_t l, size_t at, size_t length, char before) {
                          // Equal lengths are required before the bytes are compared, so `count`
                          // is not found in `counter`.
                          if (length == name.size() && s.compare(at, length, name) == 0 && lead_matches(before, lead))
                              out.push_back({l, static_cast<int32_t>(at), false});
                      },
                      depth);
}

void scan_triple_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const std::string& name, char lead, std::vector<Occurrence>& out) {
    scan_triple_words(scanners, lines, line0, quote, [&](int32_t l, size_t at, size_t length, char before) {
        // The text is taken from line l, the one the word was found on, which may lie below the
        // line the string starts on.
        if (length == name.size() && lines[l].compare(at, length, name) == 0 && lead_matches(before, lead))
            out.push_back({l, static_cast<int32_t>(at), false});
    });
}

}  // namespace

void scan_interpolated_names(frontend::InterpolationScanner& scan, const std::string& line_text, size_t quote,
                             const std::string& name, bool after_dot, int32_t line0, std::vector<Occurrence>& out) {
    scan_string_names(scan, line_text, quote, name, after_dot ? '.' : '\0', line0, out, 0);
}

// Keeps the scanner of the line asked for last, so several strings on one line share it. Just the
// line number is compared, so one object must be used with one list of lines. A request for
// another line replaces the scanner and ends the life of the reference returned before.
frontend::InterpolationScanner& LineScanners::at(const std::vector<std::string>& lines, size_t line0) {
    if (!scanner_ || line_ != line0) {
        scanner_.emplace(lines[line0]);
        line_ = line0;
    }
    return *scanner_;
}

void scan_triple_quoted_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0,
                              size_t quote, const std::string& name, bool after_dot, std::vector<Occurrence>& out) {
    scan_triple_names(scanners, lines, line0, quote, name, after_dot ? '.' : '\0', out);
}

namespace {

// Turns a lexer exception into an empty token list. The searches return nothing for an empty list,
// so callers need no case of their own for text that cannot be lexed.
std::vector<Token> plain_tokens(const std::string& text) {
    try {
        frontend::Lexer lexer(text, false);
        return lexer.tokenize();
    } catch (...) {
        return {};
    }
}

}  // namespace

std::vector<Occurrence> find_importer_occurrences(const std::string& text, const std::string& name,
                                                  const std::string& module) {
    OccurrenceSearch search(text, plain_tokens(text));
    return search.run_importer(name, module);
}

std::vector<Occurrence> find_free_occurrences(const std::string& text, const std::string& name) {
    OccurrenceSearch search(text, plain_tokens(text));
    return search.run_free(name);
}

// Gives the module name from a `module` line at the top of the text, or else the file name without
// its extension. "lib/report.kest" without such a line gives "report".
std::string module_name_of(const std::string& text, const std::string& path) {
    // The `module` line comes first, after blank lines and comments; the rest of the
    // file is not read.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        // The first thing that is neither blank nor a `//` comment ends the loop, and only there
        // is the word `module` accepted.
        if (text.compare(i, 2, "//") != 0) break;
        i = text.find('\n', i);
        // A comment on the last line has no newline behind it; the index is set to the end so that
        // the comparisons below stay valid.
        if (i == std::string::npos) i = text.size();
    }
    // A blank must follow, so a first word like `modules` or `module_path` is not taken for the
    // keyword.
    if (text.compare(i, 6, "module") == 0 && i + 6 < text.size() && (text[i + 6] == ' ' || text[i + 6] == '\t')) {
        size_t j = i + 6;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string name;
        while (j < text.size() && (is_word_byte(text[j]) || text.compare(j, 2, "::") == 0)) {
            // The loop condition lets a ':' through only as part of `::`, so two bytes can be
            // taken at once.
            if (text[j] == ':') {
                name += "::";
                j += 2;
            } else {
                name += text[j++];
            }
        }
        // A name that is empty or starts with a digit or `::` is not accepted, and the file name
        // is used in its place.
        if (!name.empty() && is_word_start(name[0])) return name;
    }
    // Both kinds of slash are looked for, so paths written in either style work.
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // More than 5 characters are required, so a file called just ".kest" keeps its name and the
    // result is not empty.
    if (file.size() > 5 && file.compare(file.size() - 5, 5, ".kest") == 0) file.erase(file.size() - 5);
    return file;
}

std::vector<Occurrence> find_scoped_occurrences(const std::string& text, int32_t line, int32_t character,
                                                OccurrenceTarget& target) {
    std::vector<Token> tokens;
    try {
        frontend::Lexer lexer(text, false);
        tokens = lexer.tokenize();
    } catch (...) {
        // When the text cannot be lexed, `target` stays as the caller passed it.
        return {};
    }
    // `text` is held by reference in the search, which ends with this function, and the tokens are
    // handed over by move.
    OccurrenceSearch search(text, std::move(tokens));
    return search.run_scoped(line, character, target);
}

// Search by position without resolved bindings; find_scoped_occurrences is the one that tells
// apart locals of the same name. `name` receives the name found, without its '$' for a macro
// parameter, and is left alone when nothing is found.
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
