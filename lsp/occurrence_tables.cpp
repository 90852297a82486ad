// Occurrences of one name in the current document, decided from tokens alone: the tables
// of brackets, function and type bodies the search reads, and the plain search.
#include "lsp/occurrence_search.h"

#include <optional>

#include "frontend/lexer/lexer.h"
#include "frontend/limits.h"
#include "lsp/json_text.h"

namespace kest::lsp {

namespace detail {

// Finds the occurrences of one name by looking at tokens, without a syntax tree. The entry points
// lex the text, give the tokens to an OccurrenceSearch and start one search on it; a lexer that
// throws leads to an empty result. The search picks the identifier under the position, builds
// tables of bracket pairs, function spans and type bodies, and decides from them whether the name
// is member-like and whether the whole file or one function is to be walked. The tables must be
// built before the predicates are asked, and on a non-empty token list. Token lines and columns
// count from 1, results from 0.
void OccurrenceSearch::build_tables() {
    const size_t n = toks_.size();
    lparens_.assign(n + 1, 0);
    rparens_.assign(n + 1, 0);
    lbraces_.assign(n + 1, 0);
    rbraces_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // Entry k counts the brackets before token k, so a difference of two entries gives the
        // brackets between two tokens without a walk.
        lparens_[i + 1] = lparens_[i] + (kind(i) == TokenKind::LParen);
        rparens_[i + 1] = rparens_[i] + (kind(i) == TokenKind::RParen);
        lbraces_[i + 1] = lbraces_[i] + (kind(i) == TokenKind::LBrace);
        rbraces_[i + 1] = rbraces_[i] + (kind(i) == TokenKind::RBrace);
    }
    // Matching closers, counted per bracket kind; an unmatched opener runs to the last token.
    const size_t last = n - 1;
    // Defaulting to the last token lets later code use match_ as an index without asking whether
    // the bracket was closed.
    match_.assign(n, last);
    open_of_.assign(n, npos);
    open_brace_.assign(n, npos);
    std::vector<size_t>& match = match_;
    std::vector<size_t> paren_stack, brace_stack, bracket_stack;
    auto close = [&](std::vector<size_t>& stack, size_t i) {
        if (stack.empty()) return;
        match[stack.back()] = i;
        open_of_[i] = stack.back();
        stack.pop_back();
    };
    for (size_t i = 0; i < n; ++i) {
        // Stored before the switch, so a '{' gets the brace around it and a '}' gets its own
        // opener. In `{ a { b } }` the six entries are npos, 0, 0, 2, 2, 0.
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
            // A ';' or '{' before the first '(' means this is no parameter list. A function whose
            // ';' comes before a '{' has no body and gets no span either.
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
    // The stretch from the body's first token to k must have closed what it opened. In `{ x: (A,
    // B), y: C }` the name A has one '(' open, so it is not direct, while y is.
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
    // With parameters and type bodies ruled out, a name before ':' and after '(', '{' or ',' is a
    // named argument or a field being given a value. In `let x: T` the token before is `let`, so x
    // is not one.
    return before == TokenKind::LParen || before == TokenKind::LBrace || before == TokenKind::Comma;
}

bool OccurrenceSearch::is_member_like(size_t k) const {
    if (before_is(k, TokenKind::ColonColon) || before_is(k, TokenKind::Dot)) return true;
    size_t body = first_type_body(k);
    if (body != FirstCover::npos && directly_in(types_[body], k)) {
        TokenKind before = kind(k - 1);
        // After ':' or '<' stands a type, not a field's own name: in `struct P { x: T }` x is
        // member-like here and T is not.
        if (before != TokenKind::Colon && before != TokenKind::ColonColon && before != TokenKind::Dot &&
            before != TokenKind::Less)
            return true;
    }
    if (is_field_initializer(k)) return true;
    if (k == 0) return false;
    // A brace still open before `fn` makes the function a member of something; at the top level
    // the same name is a plain one.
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
    // Later assignments to the same loose variable are writes; the first one is its declaration.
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
        // Definitions are met in token order, so one that starts past the target ends the search.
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
                // An arrow body ends with its line unless a bracket is open. `=> max(` with the
                // arguments on the next line therefore runs on to the line of the ')'.
                if (open < 1 && toks_[b + 1].line != toks_[b].line) break;
            }
        }
        if (target <= end) {
            first = i;
            last = end;
            params_close = close;
            return true;
        }
        // Going on from the definition's last token keeps the word `macro` inside its body from
        // being taken for another definition.
        i = end;
    }
    return false;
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
        // The end is inclusive, so a cursor right behind the last letter still selects the name.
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
                // The column counts from 1, so using it unchanged as a 0-based offset points one
                // byte past the '$'. The string scan reports the same place, as it looks for the
                // bare name after a '$'.
                out_.push_back({t.line - 1, t.column, declares});
            }
        }
        return std::move(out_);
    }

    bool declared_top = false;
    // The loop below looks at token i + 1, so token 0 has to be tested on its own.
    if (toks_[0].text == name_ && beginner_declaration(0)) {
        declared_top = true;
        first_top_assignment_ = 0;
    }
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        // The depth already includes token i, so a name right after '{' counts as inside the
        // braces.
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

    // A loose variable first assigned inside a block of the loose statements (the body
    // of a top-level `while` or `if`) is declared there, for the whole file, as the
    // analysis declares it. Functions' bodies hold no loose statements: the spans are in
    // token order, so one walk tells which assignments stand outside every one.
    if (first_top_assignment_ == FirstCover::npos) {
        size_t next_fn = 0;
        size_t covered_to = 0;  // the furthest token a function opened so far reaches
        int64_t open_braces = 0;  // before token k
        for (size_t k = 1; k + 1 < n; ++k) {
            if (kind(k - 1) == TokenKind::LBrace) ++open_braces;
            if (kind(k - 1) == TokenKind::RBrace) --open_braces;
            while (next_fn < fns_.size() && fns_[next_fn].lparen <= k) {
                // A nested function ends before the one around it, so the furthest end is kept. A
                // token at or before it still stands in a function body.
                covered_to = std::max(covered_to, fns_[next_fn].rbrace);
                ++next_fn;
            }
            if (open_braces <= 0 || kind(k) != TokenKind::Identifier || toks_[k].text != name_ ||
                !assigned_statement_start(k))
                continue;
            if (next_fn > 0 && covered_to >= k) continue;
            // With `while go {`, then `n = 1` on its own line, the tokens are while 0, go 1, '{'
            // 2, n 3. One brace is open and no function covers 3, so n is declared at token 3.
            first_top_assignment_ = k;
            declared_top = true;
            break;
        }
    }

    target_member_ = is_member_like(target);
    const FunctionSpan* enclosing = nullptr;
    for (const auto& f : fns_)
        if (f.lparen <= target && f.rbrace >= target && (!enclosing || f.lparen >= enclosing->lparen))
            enclosing = &f;
    // A local name is looked for in its function alone. A member, a top-level name or a target
    // outside functions needs the whole file.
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
        // A name after `::` is member-like, so without the second test a top-level `area` would
        // miss its uses written as `shapes::area`.
        bool taken = member == target_member_ || (whole_file && before_is(k, TokenKind::ColonColon));
        if (taken) out_.push_back({t.line - 1, t.column - 1, is_declaration(k)});
    }
    return std::move(out_);
}

std::vector<Token> plain_tokens(const std::string& text) {
    try {
        frontend::Lexer lexer(text, false);
        return lexer.tokenize();
    } catch (...) {
        // An empty list stands for text that could not be lexed.
        return {};
    }
}

}  // namespace detail

using detail::OccurrenceSearch;
using detail::plain_tokens;
using frontend::Token;

std::vector<Occurrence> find_scoped_occurrences(const std::string& text, int32_t line, int32_t character,
                                                OccurrenceTarget& target) {
    std::vector<Token> tokens;
    try {
        frontend::Lexer lexer(text, false);
        tokens = lexer.tokenize();
    } catch (...) {
        return {};
    }
    // The search keeps a reference to `text`, which outlives it here; the tokens are moved in.
    OccurrenceSearch search(text, std::move(tokens));
    return search.run_scoped(line, character, target);
}

std::vector<Occurrence> find_occurrences(const std::string& text, int32_t line, int32_t character,
                                         std::string& name, bool* local_only) {
    std::vector<Token> tokens;
    try {
        frontend::Lexer lexer(text, false);
        tokens = lexer.tokenize();
    } catch (...) {
        // `name` is left as the caller passed it when lexing fails.
        return {};
    }
    OccurrenceSearch search(text, std::move(tokens));
    return search.run(line, character, name, local_only);
}

}  // namespace kest::lsp
