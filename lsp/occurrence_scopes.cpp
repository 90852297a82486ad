// The scoped search: which binding each use of a name reaches, and what a member place
// names.
#include "lsp/occurrence_search.h"

#include "frontend/limits.h"
#include "lsp/json_text.h"

namespace kest::lsp {

namespace detail {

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
        case TokenKind::KwNone: case TokenKind::KwSelf: case TokenKind::Question: case TokenKind::PlusPlus:
        case TokenKind::MinusMinus: case TokenKind::KwBreak: case TokenKind::KwContinue: case TokenKind::KwReturn:
            return true;
        default: return false;
    }
}

}  // namespace

// The line ends after token j: does the statement go on on the next line (an operator
// waits for its right side, or the next line goes on with a method chain)?
bool OccurrenceSearch::continues_line(size_t j) const {
    if (!ends_operand(kind(j))) return true;
    if (j + 1 >= toks_.size()) return false;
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
        if (closes(k) || k == TokenKind::EndOfFile) return j > from ? j - 1 : from;
        size_t next = std::min(skip(j), toks_.size() - 1);
        if (next >= limit) return limit > from ? limit - 1 : from;
        size_t last = next - 1;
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
        if (expression_ends_[j] != npos && expression_ends_[j] < limit) {
            end = expression_ends_[j];
            break;
        }
        TokenKind k = kind(j);
        if (k == TokenKind::Semicolon || k == TokenKind::Comma || closes(k) || k == TokenKind::EndOfFile) {
            end = j > from ? j - 1 : from;
            break;
        }
        passed.push_back(j);
        size_t next = std::min(skip(j), toks_.size() - 1);
        if (next >= limit) {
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
        if (k == wanted) return j;
        if (closes(k) || k == TokenKind::Semicolon || k == TokenKind::EndOfFile || k == TokenKind::LBrace) return npos;
        j = skip(j);
    }
    return npos;
}

// Is the name at k bound by the pattern it stands in (and not a variant, a type, a
// called function or a path)? In a match a capitalised name alone is a variant.
bool OccurrenceSearch::binding_position(size_t k, bool in_match) const {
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
    if (in_match && !name_.empty() && name_[0] >= 'A' && name_[0] <= 'Z') return false;
    return true;
}

// Bindings of the name in the pattern tokens [first, end): each is seen from `from`
// (npos: from itself) to `to`.
void OccurrenceSearch::pattern_bindings(size_t first, size_t end, size_t from, size_t to, bool in_match) {
    for (size_t k = first; k < end && k < toks_.size(); ++k)
        if (binding_position(k, in_match)) bindings_.push_back({k, from == npos ? k : from, to});
}

bool OccurrenceSearch::opens_closure(size_t i) const {
    if (kind(i) != TokenKind::Or) return false;
    if (i == 0) return true;
    TokenKind before = kind(i - 1);
    if (before == TokenKind::RBracket) {
        // `[a, move b] |x| ...`: a capture list stands where an operand could start.
        size_t open = open_of_[i - 1];
        return open != npos && (open == 0 || !ends_operand(kind(open - 1)));
    }
    return !ends_operand(before);
}

// `|params| body`: the parameters are seen in the body only.
void OccurrenceSearch::bind_closure(size_t bar) {
    size_t close = bar + 1;
    while (close < toks_.size() && kind(close) != TokenKind::Or) {
        if (closes(kind(close)) || kind(close) == TokenKind::EndOfFile) return;
        close = skip(close);
    }
    if (close >= toks_.size()) return;
    // Only a closure that binds the name needs its body's end.
    bool binds = false;
    for (size_t k = bar + 1; k < close && !binds; ++k) binds = kind(k) == TokenKind::Identifier && toks_[k].text == name_;
    if (!binds) return;
    size_t body = close + 1;
    if (body >= toks_.size()) return;
    if (kind(body) == TokenKind::Arrow) {
        body = first_at_level(body, toks_.size(), TokenKind::LBrace);
        if (body == npos) return;
    }
    size_t end = kind(body) == TokenKind::LBrace ? match_[body] : expression_end(body, toks_.size());
    for (size_t k = bar + 1; k < close; ++k) {
        TokenKind before = kind(k - 1);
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
            if (kind(arrow) == TokenKind::KwIf && guard == npos) guard = arrow;
            arrow = skip(arrow);
        }
        if (arrow >= close || arrow + 1 >= close) return;
        size_t value = arrow + 1, end;
        if (kind(value) == TokenKind::LBrace) {
            end = match_[value];
        } else {
            end = std::max(value, expression_end(value, close));
        }
        size_t next = end + 1;
        if (next < close && kind(next) == TokenKind::Comma) ++next;
        pattern_bindings(arm, guard == npos ? arrow : guard, npos, end, true);
        if (next <= arm) return;
        arm = next;
    }
}

void OccurrenceSearch::collect_bindings() {
    const size_t n = toks_.size();
    for (const FunctionSpan& f : fns_) {
        for (size_t j = f.lparen + 1; j < f.rparen && j < n; j = skip(j)) {
            if (kind(j) != TokenKind::Identifier || toks_[j].text != name_ || j + 1 >= n ||
                kind(j + 1) != TokenKind::Colon)
                continue;
            TokenKind before = kind(j - 1);
            if (before == TokenKind::LParen || before == TokenKind::Comma || before == TokenKind::KwMut)
                bindings_.push_back({j, f.lparen, f.rbrace});
        }
    }
    for (size_t i = 0; i < n; ++i) {
        switch (kind(i)) {
            case TokenKind::KwLet: {
                // A `let` outside every brace declares a global.
                if (open_brace_[i] == npos) break;
                const size_t block_close = match_[open_brace_[i]];
                size_t pattern_end = i + 1;
                while (pattern_end < n) {
                    TokenKind k = kind(pattern_end);
                    if (k == TokenKind::Assign || k == TokenKind::Semicolon || k == TokenKind::Colon || closes(k) ||
                        k == TokenKind::EndOfFile || toks_[pattern_end].line != toks_[i].line)
                        break;
                    pattern_end = skip(pattern_end);
                }
                const bool condition = i > 0 && (kind(i - 1) == TokenKind::KwIf || kind(i - 1) == TokenKind::KwWhile ||
                                                 kind(i - 1) == TokenKind::AndAnd);
                if (condition) {
                    size_t body = npos;
                    for (size_t j = pattern_end; j < block_close;) {
                        if (kind(j) == TokenKind::LBrace) { body = j; break; }
                        if (closes(kind(j)) || kind(j) == TokenKind::Semicolon) break;
                        j = skip(j);
                    }
                    if (body != npos) pattern_bindings(i + 1, pattern_end, body, match_[body], false);
                } else {
                    bool binds = false;
                    for (size_t k = i + 1; k < pattern_end && !binds; ++k)
                        binds = kind(k) == TokenKind::Identifier && toks_[k].text == name_;
                    if (!binds) break;
                    // `let x = x + 1` reads the earlier x: the new one is seen after the statement.
                    size_t end = statement_end(pattern_end, block_close);
                    pattern_bindings(i + 1, pattern_end, end + 1, block_close, false);
                }
                break;
            }
            case TokenKind::KwFor: {
                if (open_brace_[i] == npos) break;
                size_t in = first_at_level(i + 1, n, TokenKind::KwIn);
                if (in == npos) break;
                size_t body = npos;
                for (size_t j = in + 1; j < n;) {
                    if (kind(j) == TokenKind::LBrace) { body = j; break; }
                    if (closes(kind(j)) || kind(j) == TokenKind::Semicolon) break;
                    j = skip(j);
                }
                if (body != npos) pattern_bindings(i + 1, in, body, match_[body], false);
                break;
            }
            case TokenKind::Or:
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
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return bindings_[a].from < bindings_[b].from; });
    std::vector<size_t> result(n, npos), stack;
    size_t next = 0;
    for (size_t k = 0; k < n; ++k) {
        while (next < order.size() && bindings_[order[next]].from <= k) stack.push_back(order[next++]);
        while (!stack.empty() && bindings_[stack.back()].to < k) stack.pop_back();
        if (!stack.empty()) result[k] = stack.back();
    }
    for (size_t b = 0; b < bindings_.size(); ++b) result[bindings_[b].decl] = b;
    return result;
}

// The body of the struct or variant that a literal or pattern brace at `brace` builds:
// an index into types_, or a brace of a variant; npos when the type is not declared here.
size_t OccurrenceSearch::type_body_of_literal(size_t brace) const {
    if (brace < 1 || kind(brace - 1) != TokenKind::Identifier) return npos;
    const std::string& type = toks_[brace - 1].text;
    const bool variant = brace >= 3 && kind(brace - 2) == TokenKind::ColonColon && kind(brace - 3) == TokenKind::Identifier;
    const std::string& owner = variant ? toks_[brace - 3].text : type;
    for (size_t i = 0; i + 2 < toks_.size(); ++i) {
        const bool is_struct = kind(i) == TokenKind::KwStruct, is_enum = kind(i) == TokenKind::KwEnum;
        if ((!is_struct && !is_enum) || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != owner) continue;
        size_t open = i + 2;
        while (open < toks_.size() && kind(open) != TokenKind::LBrace && kind(open) != TokenKind::Semicolon &&
               kind(open) != TokenKind::LParen)
            ++open;
        if (open >= toks_.size() || kind(open) != TokenKind::LBrace) continue;
        if (!variant) return is_struct ? open : npos;
        if (!is_enum) continue;
        for (size_t v = open + 1; v + 1 < match_[open]; v = skip(v))
            if (kind(v) == TokenKind::Identifier && toks_[v].text == type && kind(v + 1) == TokenKind::LBrace)
                return v + 1;
    }
    return npos;
}

// The type a literal or pattern brace builds: `T {` or `E::V {` (as "E::V").
std::string OccurrenceSearch::literal_type(size_t brace) const {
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
        const size_t brace = open_brace_[k];
        // `enum E { V { name: T } }`: the field of a struct-shaped variant, declared.
        if (brace != npos && brace >= 1 && kind(brace - 1) == TokenKind::Identifier) {
            const size_t body = first_type_body(brace);
            if (body != FirstCover::npos && directly_in(types_[body], brace) && types_[body].lbrace >= 2 &&
                kind(types_[body].lbrace - 1) == TokenKind::Identifier) {
                size_t j = types_[body].lbrace;
                while (j > 0 && kind(j - 1) != TokenKind::KwStruct && kind(j - 1) != TokenKind::KwEnum) --j;
                if (j > 0 && kind(j - 1) == TokenKind::KwEnum) {
                    o.place = MemberPlace::Declaration;
                    o.is_declaration = true;
                    o.owner = toks_[j].text + "::" + toks_[brace - 1].text;
                    return;
                }
            }
        }
        // A named argument stands in parentheses.
        if (brace != npos && match_[brace] > k) {
            bool in_parens = false;
            for (size_t j = k; j-- > brace + 1;) {
                if (kind(j) == TokenKind::RParen && open_of_[j] != npos && open_of_[j] > brace) j = open_of_[j];
                else if (kind(j) == TokenKind::LParen) { in_parens = true; break; }
            }
            if (!in_parens) {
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
        while (j > 0 && brace - j < 64 && kind(j - 1) != TokenKind::KwImpl && kind(j - 1) != TokenKind::KwTrait &&
               kind(j - 1) != TokenKind::RBrace && kind(j - 1) != TokenKind::Semicolon)
            --j;
        if (j == 0 || (kind(j - 1) != TokenKind::KwImpl && kind(j - 1) != TokenKind::KwTrait)) return;
        o.place = MemberPlace::Declaration;
        o.kind = MemberKind::Method;
        auto name_at = [&](size_t from) -> std::string {
            size_t i = from;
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
            o.owner = o.trait = name_at(j);
            return;
        }
        size_t for_at = npos;
        for (size_t i = j; i < brace; ++i)
            if (kind(i) == TokenKind::KwFor) { for_at = i; break; }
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
    if (after != TokenKind::Comma && after != TokenKind::RBrace) return false;
    const size_t brace = open_brace_[k];
    if (brace == npos || brace < 1 || kind(brace - 1) != TokenKind::Identifier) return false;
    const std::string& type = toks_[brace - 1].text;
    if (type.empty() || type[0] < 'A' || type[0] > 'Z') return false;
    for (const FunctionSpan& f : fns_)
        if (f.lbrace == brace) return false;
    for (const TypeBodySpan& t : types_)
        if (t.lbrace == brace) return false;
    // An impl or trait body is no literal.
    for (size_t j = brace; j-- > 0 && brace - j < 16;) {
        TokenKind kj = kind(j);
        if (kj == TokenKind::KwImpl || kj == TokenKind::KwTrait) return false;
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
    for (size_t j = body + 1; j + 1 < match_[body]; j = skip(j))
        if (kind(j) == TokenKind::Identifier && toks_[j].text == name_ && kind(j + 1) == TokenKind::Colon) return true;
    return false;
}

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
            std::vector<Occurrence> found = run(line, character, target.name, &local_only);
            target.local = local_only;
            return found;
        }
        target.line = toks_[at].line - 1;
        target.character = toks_[at].column - 1;
    }
    target.name = name_;
    build_tables();
    if (!in_string) target_member_ = is_member_like(at);
    // `module::name` names a top-level item of that module, not a member.
    if (!in_string && target_member_ && at >= 2 && before_is(at, TokenKind::ColonColon) &&
        kind(at - 2) == TokenKind::Identifier && !toks_[at - 2].text.empty() &&
        !(toks_[at - 2].text[0] >= 'A' && toks_[at - 2].text[0] <= 'Z')) {
        size_t start = at - 2;
        while (start >= 2 && kind(start - 1) == TokenKind::ColonColon && kind(start - 2) == TokenKind::Identifier)
            start -= 2;
        size_t next = 0;
        std::vector<std::string> path = read_path(start, next);
        if (!path.empty()) path.pop_back();
        target_member_ = false;
        target.named_from.push_back(join_path(path));
    }
    target.member = target_member_;
    if (!target_member_) {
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
    auto is_string = [&](size_t k) {
        return kind(k) == TokenKind::StringLiteral || kind(k) == TokenKind::MultiLineStringLiteral;
    };

    if (target_member_) {
        for (size_t k = 0; k < n; ++k) {
            const Token& t = toks_[k];
            if (is_string(k)) {
                const size_t first = out_.size();
                add_string_names(k, '.');
                for (size_t i = first; i < out_.size(); ++i) {
                    out_[i].place = MemberPlace::AfterDot;
                    out_[i].dot_line = out_[i].line;
                    out_[i].dot_character = out_[i].character - 1;
                    out_[i].kind = opens_call(lines[out_[i].line], out_[i].character + name_.size())
                                       ? MemberKind::Method
                                       : MemberKind::Field;
                }
                continue;
            }
            if (t.kind != TokenKind::Identifier || t.text != name_) continue;
            if (is_member_like(k)) {
                out_.push_back({t.line - 1, t.column - 1, is_declaration(k)});
                describe_member(k, out_.back());
            } else if (shorthand_at(k)) {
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
    const size_t binding = reach[at];
    size_t first = 0, last = n - 1;
    if (binding != npos) {
        target.local = true;
        first = std::min(bindings_[binding].decl, bindings_[binding].from);
        last = std::min(bindings_[binding].to, n - 1);
    }
    for (size_t k = first; k <= last; ++k) {
        const Token& t = toks_[k];
        if (is_string(k)) {
            if (reach[k] == binding) add_string_names(k, '\0');
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        const bool plain = !is_member_like(k);
        bool taken = plain && reach[k] == binding;
        // A free name is also written after `module::`.
        if (!taken && binding == npos && before_is(k, TokenKind::ColonColon)) taken = true;
        if (!taken) continue;
        const bool declares = binding != npos ? k == bindings_[binding].decl : is_declaration(k);
        out_.push_back({t.line - 1, t.column - 1, declares, plain && shorthand_at(k)});
    }
    return std::move(out_);
}

}  // namespace detail

}  // namespace kest::lsp
