// lsp::find_occurrences and the other-document search against a plain model of their
// rules, written step by step without any of the product's speed-ups (prefix counts,
// span trees, shared scanners), on many small generated documents.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontend/rewriting/desugar.h"
#include "frontend/lexer/lexer.h"
#include "frontend/text/string_scan.h"
#include "lsp/occurrences.h"

using kest::frontend::Token;
using kest::frontend::TokenKind;
using kest::lsp::Occurrence;

namespace {

// The pieces keep a trailing '\r', so columns match the raw text. A final newline adds no empty
// last line: "a\n" gives one entry, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

// ASCII only; a byte of a multi-byte character ends a word.
bool word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The constructor does all the work and leaves its answer in `out`. The order of its steps
// matters: member() and declaration() read fns_ and types_, so both lists must be full before the
// target is classified and the tokens are walked.
class Model {
public:
    // `name` is written only when an identifier lies under the cursor. If the text does not lex or
    // the cursor hits nothing, `name` stays as the caller passed it and `out` stays empty.
    Model(const std::string& text, int line, int character, std::string& name) : text_(text) {
        try {
            kest::frontend::Lexer lexer(text, false);
            t_ = lexer.tokenize();
        } catch (...) {
            return;
        }
        n_ = t_.size();
        size_t target = n_;
        for (size_t i = 0; i < n_; ++i) {
            // Token lines and columns are one-based, the cursor is zero-based. Both ends of the
            // range count: in "let abc = 1" the name starts at c0 = 4, so characters 4 to 7 all
            // hit it. The line is widened before adding 1, so the largest int does not overflow.
            long long c0 = t_[i].column - 1;
            if (t_[i].kind == TokenKind::Identifier && t_[i].line == static_cast<long long>(line) + 1 &&
                c0 <= character && character <= c0 + static_cast<long long>(t_[i].text.size())) {
                target = i;
                break;
            }
        }
        if (target == n_) return;
        name_ = name = t_[target].text;

        // `top` means that the name is declared outside all braces, which makes it one name across
        // the whole document, even when the cursor is inside a function.
        bool top = false;
        long long depth = 0;
        for (size_t i = 0; i < n_; ++i) {
            if (is(i, TokenKind::LBrace)) ++depth;
            if (is(i, TokenKind::RBrace)) --depth;
            if (depth == 0 && i + 1 < n_ && is(i + 1, TokenKind::Identifier) && t_[i + 1].text == name_ &&
                any(i, {TokenKind::KwFn, TokenKind::KwStruct, TokenKind::KwEnum, TokenKind::KwLet, TokenKind::KwTrait,
                        TokenKind::KwMut, TokenKind::KwConst, TokenKind::KwType, TokenKind::KwStatic}))
                top = true;
            if (depth == 0 && is(i, TokenKind::Identifier) && t_[i].text == name_ && beginner_declaration(i)) {
                top = true;
                // Just the first assignment is remembered, because later ones are uses: of "x = 1"
                // and a following "x = 2", the first alone is marked as the declaration.
                if (first_assignment_ == static_cast<size_t>(-1) && assignment(i)) first_assignment_ = i;
            }
            if (is(i, TokenKind::KwFn) && i + 1 < n_ && is(i + 1, TokenKind::Identifier)) {
                // A '{' or ';' met before any '(' means there is no parameter list, so the
                // function is not recorded.
                size_t open = first_of(i + 1, {TokenKind::LParen, TokenKind::LBrace, TokenKind::Semicolon});
                if (open == n_ || !is(open, TokenKind::LParen)) continue;
                size_t close = matching(open, TokenKind::LParen, TokenKind::RParen);
                // A ';' before '{' is a declaration without a body. It opens no scope, so its
                // parameters are not treated as parameters by in_params() either.
                size_t body = first_of(close, {TokenKind::LBrace, TokenKind::Semicolon});
                if (body == n_ || !is(body, TokenKind::LBrace)) continue;
                fns_.push_back({open, close, body, matching(body, TokenKind::LBrace, TokenKind::RBrace)});
            }
        }
        // Else the first assignment inside a block, outside every function, declares it.
        if (first_assignment_ == static_cast<size_t>(-1)) {
            // This runs after the loop above because it needs the complete fns_. For example, the
            // x in "{", "x = 1", "}" on three lines becomes a name of the whole file, while the
            // same lines inside a function body leave it local.
            long long braces = 0;
            for (size_t k = 0; k < n_ && first_assignment_ == static_cast<size_t>(-1); ++k) {
                bool in_fn = false;
                for (const Fn& f : fns_) in_fn = in_fn || (f.lp <= k && k <= f.rb);
                if (braces > 0 && !in_fn && is(k, TokenKind::Identifier) && t_[k].text == name_ && assignment(k)) {
                    first_assignment_ = k;
                    top = true;
                }
                if (is(k, TokenKind::LBrace)) ++braces;
                if (is(k, TokenKind::RBrace)) --braces;
            }
        }
        for (size_t i = 0; i + 1 < n_; ++i) {
            if (!any(i, {TokenKind::KwStruct, TokenKind::KwEnum}) || !is(i + 1, TokenKind::Identifier)) continue;
            // As with functions, a '(' or ';' that comes before '{' means the type has no body to
            // record.
            size_t open = first_of(i + 2, {TokenKind::LParen, TokenKind::LBrace, TokenKind::Semicolon});
            if (open != n_ && is(open, TokenKind::LBrace))
                types_.push_back({open, matching(open, TokenKind::LBrace, TokenKind::RBrace)});
        }

        member_ = member(target);
        // Functions may nest, so the one whose '(' starts latest is the innermost. The range
        // begins at '(', which leaves the function's own name outside its scope.
        const Fn* enclosing = nullptr;
        for (const Fn& f : fns_)
            if (f.lp <= target && f.rb >= target && (!enclosing || f.lp > enclosing->lp)) enclosing = &f;
        // Members are matched by name throughout the document, whatever type they belong to. A
        // local name is searched only from its function's '(' to its closing '}'.
        whole_ = member_ || top || !enclosing;
        size_t first = whole_ ? 0 : enclosing->lp, last = whole_ ? n_ - 1 : enclosing->rb;
        lines_ = lines_of(text_);
        for (size_t k = first; k <= last && k < n_; ++k) {
            const Token& tok = t_[k];
            if (tok.kind == TokenKind::StringLiteral) {
                // The string is read again from the source line, so the token's position must
                // really point at an opening quote there; otherwise it is skipped rather than
                // indexing outside the line.
                if (tok.line >= 1 && static_cast<size_t>(tok.line) <= lines_.size() && tok.column >= 1 &&
                    static_cast<size_t>(tok.column - 1) < lines_[tok.line - 1].size() &&
                    lines_[tok.line - 1][tok.column - 1] == '"')
                    scan(lines_[tok.line - 1], tok.column - 1, tok.line - 1);
                continue;
            }
            if (tok.kind != TokenKind::Identifier || tok.text != name_) continue;
            bool m = member(k);
            // member() is true for anything after '::', so without the second clause a search for
            // a top-level `run` would miss `m::run()`. A local target gets no such exception.
            if (m == member_ || (whole_ && k > 0 && is(k - 1, TokenKind::ColonColon)))
                out.push_back({tok.line - 1, tok.column - 1, declaration(k)});
        }
    }

    std::vector<Occurrence> out;

private:
    // Token indices of the parameter list's parentheses and the body's braces.
    struct Fn { size_t lp, rp, lb, rb; };
    struct Body { size_t lb, rb; };

    bool is(size_t i, TokenKind k) const { return t_[i].kind == k; }
    bool any(size_t i, std::initializer_list<TokenKind> ks) const {
        for (TokenKind k : ks)
            if (is(i, k)) return true;
        return false;
    }
    size_t first_of(size_t from, std::initializer_list<TokenKind> ks) const {
        for (size_t j = from; j < n_; ++j)
            if (any(j, ks)) return j;
        return n_;
    }
    // `open` must be the index of an `o` token, so the depth is 1 after the first step. With no
    // partner, the last token stands in, so an unclosed body reaches the end of the document.
    size_t matching(size_t open, TokenKind o, TokenKind c) const {
        long long d = 0;
        for (size_t j = open; j < n_; ++j) {
            if (is(j, o)) ++d;
            if (is(j, c) && --d == 0) return j;
        }
        return n_ - 1;
    }
    size_t count(size_t from, size_t to, TokenKind k) const {  // over [from, to)
        size_t c = 0;
        for (size_t j = from; j < to; ++j) c += is(j, k);
        return c;
    }
    // Returns the first body in token order that strictly contains k, so for nested types this is
    // the outer one.
    const Body* body_of(size_t k) const {
        for (const Body& b : types_)
            if (b.lb < k && b.rb > k) return &b;
        return nullptr;
    }
    // True when as many parentheses and braces have closed as opened between the body's '{' and k.
    // In `struct S { a: x, b }` both a and b qualify, but a name within parentheses there does
    // not.
    bool directly(const Body& b, size_t k) const {
        return k == b.lb + 1 || (count(b.lb + 1, k, TokenKind::LParen) == count(b.lb + 1, k, TokenKind::RParen) &&
                                 count(b.lb + 1, k, TokenKind::LBrace) == count(b.lb + 1, k, TokenKind::RBrace));
    }
    bool in_params(size_t k) const {
        for (const Fn& f : fns_)
            if (f.lp < k && f.rp > k) return true;
        return false;
    }
    // `x:` after '(', '{' or ',' names a field, as in `S { x: 1 }`. The same shape is also a
    // parameter in `fn f(x: ...)` and a field declaration in a struct body, so those two are ruled
    // out first.
    bool field_initializer(size_t k) const {
        if (k + 1 >= n_ || !is(k + 1, TokenKind::Colon) || in_params(k)) return false;
        const Body* b = body_of(k);
        if (b && directly(*b, k)) return false;
        return k > 0 && any(k - 1, {TokenKind::LParen, TokenKind::LBrace, TokenKind::Comma});
    }
    // Decides which of two separate groups a name belongs to; target and candidates go through the
    // same test. In `struct S { a: x }` a is a member, but x follows ':' and is a type, so it is
    // not. Reading k - 1 is fine once body_of() has found a body, since its '{' lies before k.
    bool member(size_t k) const {
        if (k > 0 && any(k - 1, {TokenKind::ColonColon, TokenKind::Dot})) return true;
        const Body* b = body_of(k);
        if (b && directly(*b, k) &&
            !any(k - 1, {TokenKind::Colon, TokenKind::ColonColon, TokenKind::Dot, TokenKind::Less}))
            return true;
        if (field_initializer(k)) return true;
        if (k == 0) return false;
        // A function name with braces still open before it counts as a member. That covers methods
        // in an impl block, and equally a function nested in another function.
        return is(k - 1, TokenKind::KwFn) && count(0, k, TokenKind::LBrace) > count(0, k, TokenKind::RBrace);
    }
    bool first_on_line(size_t k) const { return k == 0 || t_[k - 1].line < t_[k].line; }
    // `NAME = ...` starting a statement on its line.
    bool assignment(size_t k) const { return first_on_line(k) && k + 1 < n_ && is(k + 1, TokenKind::Assign); }
    // `macro NAME(`, an `ask NAME` line, or an assignment statement.
    bool beginner_declaration(size_t k) const {
        if (k > 0 && is(k - 1, TokenKind::Identifier) && t_[k - 1].text == "macro" && k + 1 < n_ &&
            is(k + 1, TokenKind::LParen))
            return true;
        // Something else on the same line disqualifies the statement: `ask x` counts, `ask x = 1`
        // does not. The end-of-file token is listed separately because it may share the line.
        if (k > 0 && is(k - 1, TokenKind::Identifier) && t_[k - 1].text == "ask" && first_on_line(k - 1) &&
            t_[k - 1].line == t_[k].line &&
            (k + 1 >= n_ || is(k + 1, TokenKind::EndOfFile) || is(k + 1, TokenKind::Semicolon) ||
             t_[k + 1].line > t_[k].line))
            return true;
        return assignment(k);
    }
    bool declaration(size_t k) const {
        if (k == first_assignment_) return true;
        // beginner_declaration() also accepts any assignment, so the preceding word is checked
        // first; without that, each repeated `x = ...` would be marked as a declaration.
        if (k > 0 && is(k - 1, TokenKind::Identifier) && (t_[k - 1].text == "macro" || t_[k - 1].text == "ask") &&
            beginner_declaration(k))
            return true;
        if (k > 0) {
            if (any(k - 1, {TokenKind::KwFn, TokenKind::KwStruct, TokenKind::KwEnum, TokenKind::KwLet, TokenKind::KwFor,
                            TokenKind::KwTrait, TokenKind::KwConst, TokenKind::KwType, TokenKind::KwStatic}))
                return true;
            // `let mut x` declares x, whereas `&mut x` merely uses it, so `mut` needs the `let`
            // before it.
            if (k >= 2 && is(k - 1, TokenKind::KwMut) && is(k - 2, TokenKind::KwLet)) return true;
            // A name right after either bar is marked, so in `|a| a + 1` both the parameter and
            // the first a of the body count as declarations.
            if (!is(k - 1, TokenKind::KwMut) && is(k - 1, TokenKind::Or)) return true;
        }
        // Inside a parameter list a name followed by ':' is a parameter; its type is not. The
        // first list that contains k settles it.
        for (const Fn& f : fns_) {
            if (f.lp < k && f.rp > k) {
                if (k + 1 < n_ && is(k + 1, TokenKind::Colon)) return true;
                break;
            }
        }
        const Body* b = body_of(k);
        if (!b) return false;
        return directly(*b, k) &&
               !any(k - 1, {TokenKind::Colon, TokenKind::Less, TokenKind::ColonColon, TokenKind::Dot});
    }
    // Finds the name in the interpolations of the string whose opening quote is at s[q]. Matches
    // are added from left to right, nested strings included, and never as declarations. An
    // unclosed string is read to the end of its line.
    void scan(const std::string& s, size_t q, int line0) {
        size_t end = kest::frontend::find_string_end(s, q);
        if (end == kest::frontend::no_position) end = s.size();
        for (size_t i = q + 1; i < end;) {
            size_t e = 0;
            // The escaped byte is skipped too, so the brace in `\{x}` opens no interpolation.
            if (s[i] == '\\') {
                i += 2;
            } else if (s[i] == '{' && kest::frontend::match_interpolation_brace(s, i, &e)) {
                for (size_t j = i + 1; j < e;) {
                    if (s[j] == '"') {
                        // A string inside the interpolation has interpolations of its own, as in
                        // `"{f("{x}")}"`. Its plain text must not be searched as code, so the walk
                        // resumes after its closing quote.
                        scan(s, j, line0);
                        size_t ne = kest::frontend::find_string_end(s, j);
                        if (ne == kest::frontend::no_position) break;
                        j = ne + 1;
                    } else if ((std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '_') && !word_byte(s[j - 1])) {
                        size_t w = j;
                        while (w < e && word_byte(s[w])) ++w;
                        // The byte before the word replaces the token tests: in `{x} {y.x}` a
                        // member target matches just the second x, any other target just the
                        // first.
                        if (s.substr(j, w - j) == name_ && (s[j - 1] == '.') == member_)
                            out.push_back({line0, static_cast<int>(j), false});
                        j = w;
                    } else {
                        ++j;
                    }
                }
                i = e + 1;
            } else {
                ++i;
            }
        }
    }

    // A reference, so the text passed in must outlive the model.
    const std::string& text_;
    std::vector<Token> t_;
    size_t n_ = 0;
    // May also be the assignment inside a block that the constructor falls back to. The value -1
    // means none and equals no token index.
    size_t first_assignment_ = static_cast<size_t>(-1);  // the first top-level `NAME = ...`
    std::string name_;
    bool member_ = false, whole_ = false;
    std::vector<Fn> fns_;
    std::vector<Body> types_;
    std::vector<std::string> lines_;
};

// The other-document rules over the tokens of the rewritten text.
std::vector<Occurrence> model_external(const std::string& text, const std::string& name, bool* declared,
                                       bool* is_public) {
    std::vector<Token> t;
    try {
        kest::frontend::Lexer lexer(text, true);
        t = lexer.tokenize();
    } catch (...) {
        // The flags are not touched on this path, so the caller must initialise them.
        return {};
    }
    // Unlike the model above, this depth also counts parentheses and brackets.
    long long depth = 0;
    *declared = *is_public = false;
    for (size_t i = 0; i < t.size(); ++i) {
        TokenKind k = t[i].kind;
        if (k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket) ++depth;
        if (k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket) --depth;
        // `let` is absent, so `pub let x` neither declares nor publishes x by these rules.
        bool decl_kw = k == TokenKind::KwFn || k == TokenKind::KwStruct || k == TokenKind::KwEnum ||
                       k == TokenKind::KwTrait || k == TokenKind::KwConst || k == TokenKind::KwType ||
                       k == TokenKind::KwStatic || k == TokenKind::KwVariant;
        if (depth == 0 && decl_kw && i + 1 < t.size() && t[i + 1].kind == TokenKind::Identifier &&
            t[i + 1].text == name) {
            *declared = true;
            // Steps back over modifiers, so that `pub async extern fn x` is still seen as public.
            size_t j = i;
            while (j > 0 && (t[j - 1].kind == TokenKind::KwAsync || t[j - 1].kind == TokenKind::KwExtern)) --j;
            if (j > 0 && t[j - 1].kind == TokenKind::KwPub) *is_public = true;
        }
    }
    std::vector<Occurrence> out;
    // A document that declares the name itself uses its own, so none of its uses refer to the
    // other document.
    if (*declared) return out;
    for (size_t k = 0; k < t.size(); ++k)
        if (t[k].kind == TokenKind::Identifier && t[k].text == name && !(k > 0 && t[k - 1].kind == TokenKind::Dot))
            out.push_back({t[k].line - 1, t[k].column - 1, false});
    return out;
}

// Keeps the order and the declaration marks, so two lists render alike only if they agree in both.
std::string render(const std::vector<Occurrence>& list) {
    std::string out;
    for (const auto& o : list)
        out += std::to_string(o.line) + ":" + std::to_string(o.character) + (o.is_declaration ? "* " : " ");
    return out;
}

// A random soup of the tokens the rules look at, some of them glued without blanks.
std::string soup(std::mt19937& rng, bool crlf) {
    // Repeated entries are more likely to be picked. Several strings are broken on purpose, such
    // as an interpolation that never closes.
    static const char* const pieces[] = {
        "a", "b", "x", "x", "x", "fn", "struct", "enum", "let", "mut", "impl", "trait", "const", "for", "pub",
        "{", "{", "}", "}", "(", "(", ")", ")", ".", "::", ":", ":", "|", ",", ";", "<", ">", "&", "=", "1",
        "[", "]", "\"{x}\"", "\"a{b.x}c\"", "\"{x} {y.x}\"", "\"{f(\"{x}\")}\"", "\"{ x\"", "\"\\{x}\"",
        "\"{x:2}\"", "\"{\"", "\n", "\n", "\n", "    ", "// x\n",
        // Short phrases, so that the rarer shapes come up often enough.
        "fn f(", "fn x(", "x: x", "a::x", "mut x", "let x", "let mut x", "&mut x", "|x|", "struct S {", "enum E {",
        "impl S {", "x: 1,", "S { x:", "pub fn x", "pub async extern fn x", "variant x", "async", "extern",
        "type x", "static x", "const x", "trait x", "for x", "\"{\"}\"", "\"{g(\"{x\")}\"", "\"{x.x}\"",
        "macro x(", "\nask x\n", "ask", "\nx = ", "x!(",
    };
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> len(1, 40), coin(0, 3);
    std::string text;
    int count = len(rng);
    for (int i = 0; i < count; ++i) {
        std::string p = pieces[pick(rng)];
        // Only the lone newline piece changes; pieces such as "// x\n" keep '\n', so these
        // documents mix both line endings.
        if (crlf && p == "\n") p = "\r\n";
        text += p;
        // One time in four no blank follows, so ":" and ":" can join into "::" and "x" and "x"
        // into the different name "xx".
        if (coin(rng) != 0) text += " ";
    }
    return text;
}

}  // namespace

TEST(OccurrenceModel, AgreesOnGeneratedDocuments) {
    // The fixed seed repeats the same documents from run to run with a given standard library. The
    // cursor steps below draw from the same generator, so changing them changes the later
    // documents too.
    std::mt19937 rng(20261226);
    int compared = 0, disagreements = 0;
    for (int doc = 0; doc < 1500 && disagreements < 5; ++doc) {
        std::string text = soup(rng, doc % 7 == 0);
        std::vector<std::string> lines = lines_of(text);
        std::uniform_int_distribution<int> skip(0, 5);
        for (size_t l = 0; l < lines.size(); ++l) {
            // Steps of 1 to 6 sample the line. The position just past its last character is within
            // range, because a cursor there can still hit a name.
            for (size_t c = 0; c <= lines[l].size(); c += 1 + skip(rng)) {
                std::string got_name, want_name;
                auto got = kest::lsp::find_occurrences(text, static_cast<int>(l), static_cast<int>(c), got_name);
                Model model(text, static_cast<int>(l), static_cast<int>(c), want_name);
                ++compared;
                if (got_name != want_name || render(got) != render(model.out)) {
                    ++disagreements;
                    ADD_FAILURE() << "at " << l << ":" << c << " in\n" << text << "\nname " << got_name << " / "
                                  << want_name << "\ngot  " << render(got) << "\nwant " << render(model.out);
                    // Leaves this line only; the remaining lines of the document are still
                    // compared.
                    break;
                }
            }
        }
    }
    // Guards against a pass in which hardly anything was compared.
    EXPECT_GT(compared, 1000);
}

TEST(OccurrenceModel, PublicNamesOfOtherDocuments) {
    std::mt19937 rng(7);
    for (int doc = 0; doc < 3000; ++doc) {
        std::string text = soup(rng, false);
        for (const char* name : {"x", "a"}) {
            bool declared = false, is_public = false;
            // The returned list is ignored; only the public flag is compared. If the text does not
            // lex, the flag stays false, and the product must answer false as well.
            model_external(text, name, &declared, &is_public);
            EXPECT_EQ(kest::lsp::is_public_top_level_name(text, name), is_public) << name << " in\n" << text;
        }
    }
}
