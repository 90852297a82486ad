// Macro expansion: a call `name!(arguments)` of a defined macro becomes the macro's
// body with the arguments in place of the parameters, the names the body binds made
// unique, and the whole wrapped in parentheses (a body after `=>`) or braces.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/limits.h"
#include "frontend/macros/macro_expander.h"

namespace kest::frontend {

namespace {

bool is_open(TokenKind k) { return k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket; }
bool is_close(TokenKind k) { return k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket; }

const char* kind_word(MacroParamKind kind) {
    switch (kind) {
    case MacroParamKind::ParamExpr: return "expr";
    case MacroParamKind::ParamIdent: return "ident";
    case MacroParamKind::ParamType: return "type";
    case MacroParamKind::ParamTokens: return "tokens";
    }
    return "tokens";
}

Token at_call(TokenKind kind, const char* text, const Token& call_name) {
    return Token{kind, text, call_name.line, call_name.column};
}

// In a braced body a line break ends a statement, unless the line plainly goes on
// (it ends in an opening bracket, a separator or an operator) or the next line
// continues the expression (a closing bracket, `.`, `?.`, `else`).
bool line_break_ends_statement(TokenKind before, TokenKind token) {
    switch (before) {
    case TokenKind::LParen: case TokenKind::LBrace: case TokenKind::LBracket: case TokenKind::Comma:
    case TokenKind::Semicolon: case TokenKind::Dot: case TokenKind::FatArrow: case TokenKind::Assign:
    case TokenKind::Plus: case TokenKind::Minus: case TokenKind::Star: case TokenKind::Slash:
        return false;
    default:
        break;
    }
    switch (token) {
    case TokenKind::RParen: case TokenKind::LBrace: case TokenKind::RBrace: case TokenKind::RBracket:
    case TokenKind::Comma: case TokenKind::Semicolon: case TokenKind::Dot: case TokenKind::QuestionDot:
    case TokenKind::KwElse:
        return false;
    default:
        return true;
    }
}

std::string parameter_list(const MacroDef& def) {
    std::string text = "(";
    for (std::size_t i = 0; i < def.params.size(); ++i) {
        if (i > 0) text += ", ";
        text += "$" + def.params[i].name + ": " + kind_word(def.params[i].kind);
        if (def.params[i].rest) text += "...";
    }
    return text + ")";
}

bool closes_call(const TokenList& tokens, std::size_t k) {
    return k < tokens.size() && tokens[k].kind != TokenKind::EndOfFile;
}

void append_placeholder(const Token& call, bool block, TokenList& out) {
    out.push_back(block ? at_call(TokenKind::LBrace, "{", call) : at_call(TokenKind::LParen, "(", call));
    out.push_back(Token{TokenKind::Identifier, std::string(kMacroPlaceholderName), call.line, call.column});
    out.push_back(block ? at_call(TokenKind::RBrace, "}", call) : at_call(TokenKind::RParen, ")", call));
}

// A call shape in a body: its expansion may hold calls of its own.
bool body_has_calls(const std::vector<Token>& body) {
    for (std::size_t b = 0; b + 2 < body.size(); ++b) {
        if (body[b].kind == TokenKind::Identifier && body[b + 1].kind == TokenKind::Bang &&
            body[b + 2].kind == TokenKind::LParen)
            return true;
    }
    return false;
}

}  // namespace

// A call closes at the first ')' after its '(' at the depth just inside that '(',
// every closing bracket counting down: one pass over the list answers that for every
// call.
class CallCloser {
public:
    explicit CallCloser(const TokenList& tokens) : list_(&tokens), size_(tokens.size()) {
        end_ = 0;
        while (end_ < tokens.size() && tokens[end_].kind != TokenKind::EndOfFile) ++end_;
        depth_.reserve(end_);
        int32_t depth = 0;
        for (std::size_t k = 0; k < end_; ++k) {
            depth_.push_back(depth);
            const TokenKind kind = tokens[k].kind;
            if (kind == TokenKind::RParen) rparens_[depth].push_back(k);
            if (is_open(kind)) ++depth;
            if (is_close(kind)) --depth;
        }
    }
    bool serves(const TokenList& tokens) const { return &tokens == list_ && tokens.size() == size_; }
    // The ')' that closes the call whose '(' is at `open`, or the end of the list.
    std::size_t close_of(std::size_t open) const {
        if (open >= end_) return end_;
        auto found = rparens_.find(depth_[open] + 1);
        if (found == rparens_.end()) return end_;
        auto after = std::upper_bound(found->second.begin(), found->second.end(), open);
        return after == found->second.end() ? end_ : *after;
    }

private:
    const TokenList* list_;
    std::size_t size_;
    std::size_t end_;             // the first end token, or the size
    std::vector<int32_t> depth_;  // bracket depth before each token
    std::unordered_map<int32_t, std::vector<std::size_t>> rparens_;  // by the depth before them
};

MacroExpander::MacroExpander(DiagnosticEngine* engine) : engine(engine) {}
MacroExpander::~MacroExpander() = default;

void MacroExpander::forget_closes() { closer_.reset(); }

std::size_t MacroExpander::scan_arguments(const TokenList& tokens, std::size_t at, int depth,
                                          std::vector<Argument>* args) {
    const bool remaining = depth == 0;  // a call in the remaining tokens, not in an expansion
    if (remaining && closer_ && closer_->serves(tokens)) {
        const std::size_t close = closer_->close_of(at + 2);
        if (!closes_call(tokens, close)) return close;
    }
    std::size_t k = at + 3;
    std::size_t arg_begin = k;
    bool comma_seen = false;
    int brackets = 0;
    for (;; ++k) {
        if (k >= tokens.size() || tokens[k].kind == TokenKind::EndOfFile) {
            if (remaining && !(closer_ && closer_->serves(tokens))) closer_ = std::make_unique<CallCloser>(tokens);
            return k;
        }
        TokenKind kind = tokens[k].kind;
        if (brackets == 0 && kind == TokenKind::RParen) {
            if (args && (k > arg_begin || comma_seen)) args->push_back({arg_begin, k});
            return k;
        }
        if (brackets == 0 && kind == TokenKind::Comma) {
            if (args) args->push_back({arg_begin, k});
            arg_begin = k + 1;
            comma_seen = true;
            continue;
        }
        if (is_open(kind)) ++brackets;
        if (is_close(kind)) --brackets;
    }
}

std::size_t MacroExpander::call_end(const TokenList& tokens, std::size_t at, std::size_t close) {
    if (closes_call(tokens, close)) return close + 1;
    // Unclosed: the call takes the rest of the line its '(' stands on.
    const int32_t line = tokens[at + 2].line;
    std::size_t k = at + 3;
    while (k < close && tokens[k].line == line) ++k;
    return k;
}

void MacroExpander::report(const std::string& message, const std::string& help, Written at) {
    if (!reported_.emplace(at.line, at.column, message).second) return;
    if (help.empty()) {
        engine->error(message, at.line, at.column);
    } else {
        engine->error_with_help(message, help, at.line, at.column);
    }
}

void MacroExpander::expand_top_call(const TokenList& tokens, std::size_t at, std::size_t& next, TokenList& out) {
    if (expand_call(tokens, at, 0, next, out)) return;
    const Token& call = tokens[at];
    auto def = macros.find(call.text);
    append_placeholder(call, def != macros.end() ? def->second.block_body : rejected[call.text], out);
}

void wrap_macro_argument(const Token& call_name, MacroParamKind kind, const Token* begin, const Token* end,
                         TokenList& expansion) {
    bool wrap = kind == MacroParamKind::ParamExpr && end - begin >= 2;
    if (wrap) expansion.push_back(at_call(TokenKind::LParen, "(", call_name));
    expansion.insert(expansion.end(), begin, end);
    if (wrap) expansion.push_back(at_call(TokenKind::RParen, ")", call_name));
}

bool MacroExpander::is_call(const TokenList& tokens, std::size_t i) const {
    return i + 2 < tokens.size() && tokens[i].kind == TokenKind::Identifier && tokens[i + 1].kind == TokenKind::Bang &&
           tokens[i + 2].kind == TokenKind::LParen &&
           (macros.count(tokens[i].text) > 0 || rejected.count(tokens[i].text) > 0);
}

// name '!' '(' [argument (',' argument)*] ')'
bool MacroExpander::expand_call(const TokenList& tokens, std::size_t at, int depth, std::size_t& next,
                                TokenList& out, const std::vector<Written>* written) {
    const Token& call = tokens[at];
    auto where = [&](std::size_t i) {
        return written != nullptr ? (*written)[i] : Written{tokens[i].line, tokens[i].column};
    };
    const Written call_at = where(at);

    // 1. Arguments, split at commas outside brackets.
    std::vector<Argument> args;
    const std::size_t k = scan_arguments(tokens, at, depth, &args);
    next = call_end(tokens, at, k);
    auto found = macros.find(call.text);
    const std::string& name = found != macros.end() ? found->second.name : call.text;
    if (!closes_call(tokens, k)) {
        report("unclosed call of macro '" + name + "': expected ')'", "", call_at);
        return false;
    }
    if (found == macros.end()) {
        // The definition's own error stands for its calls.
        append_placeholder(call, rejected[call.text], out);
        return true;
    }
    const MacroDef& def = found->second;

    // 2. Arity.
    const bool has_rest = !def.params.empty() && def.params.back().rest;
    const std::size_t fixed = def.params.size() - (has_rest ? 1 : 0);
    if (has_rest ? args.size() < fixed : args.size() != fixed) {
        report("macro '" + name + "' takes " + std::to_string(fixed) + (has_rest ? " or more" : "") +
                   " argument(s) but " + std::to_string(args.size()) + " were given",
               "its parameters: " + parameter_list(def), call_at);
        return false;
    }

    // 3. Each argument against its parameter.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const MacroParam& param = def.params[i < fixed ? i : fixed];
        const std::string number = std::to_string(i + 1);
        if (args[i].begin == args[i].end) {
            report("argument " + number + " of macro '" + name + "' is empty", "", call_at);
            return false;
        }
        if (param.kind == MacroParamKind::ParamIdent &&
            (args[i].end - args[i].begin != 1 || tokens[args[i].begin].kind != TokenKind::Identifier)) {
            report("argument " + number + " of macro '" + name + "' must be a name ('$" + param.name + ": ident')",
                   "", where(args[i].begin));
            return false;
        }
    }

    // 4. Limits; told at the outermost call, the one that set the chain going.
    auto too_deep = [&] { return "macro '" + name + "' expands too deeply (does it call itself?)"; };
    if (depth >= kMaxMacroDepth || ++expansion_count > kMaxMacroExpansions) {
        report(too_deep(), "", {call.line, call.column});
        return false;
    }

    // 5, 6. The body with the arguments put in and the bound names made unique. When
    // the expansion can hold calls, `positions` follows it with where each token is
    // written, for the errors of those calls.
    const std::string suffix = "__m" + std::to_string(expansion_count);
    const Token* base = tokens.data();
    TokenList expansion;
    expansion.reserve(def.body.size() + 2);
    const bool track = written != nullptr || body_has_calls(def.body);
    std::vector<Written> positions;
    auto generated = [&](Written w) {
        if (track) positions.resize(expansion.size(), w);
    };
    auto put_argument = [&](const MacroParam& param, const Argument& arg) {
        const std::size_t from = expansion.size();
        wrap_macro_argument(call, param.kind, base + arg.begin, base + arg.end, expansion);
        if (!track) return;
        const bool wrapped = expansion.size() - from != arg.end - arg.begin;
        if (wrapped) positions.push_back(call_at);
        for (std::size_t a = arg.begin; a < arg.end; ++a) positions.push_back(where(a));
        generated(call_at);
    };
    expansion.push_back(def.block_body ? at_call(TokenKind::LBrace, "{", call) : at_call(TokenKind::LParen, "(", call));
    generated(call_at);
    for (std::size_t b = 0; b < def.body.size(); ++b) {
        const Token& t = def.body[b];
        if (def.block_body && b > 0 && t.line != def.body[b - 1].line &&
            line_break_ends_statement(def.body[b - 1].kind, t.kind)) {
            expansion.push_back(at_call(TokenKind::Semicolon, ";", call));
            generated(call_at);
        }
        if (t.kind == TokenKind::Identifier && t.text.size() >= 2 && t.text[0] == '$') {
            const std::string referenced = t.text.substr(1);
            std::size_t p = 0;
            while (p < def.params.size() && def.params[p].name != referenced) ++p;
            if (p == def.params.size()) {
                report("macro '" + name + "' has no parameter '$" + referenced + "'", "", {t.line, t.column});
                return false;
            }
            const MacroParam& param = def.params[p];
            if (!param.rest) {
                put_argument(param, args[p]);
            } else if (b + 2 < def.body.size() && def.body[b + 1].kind == TokenKind::DotDot &&
                       def.body[b + 2].kind == TokenKind::Dot) {
                for (std::size_t a = fixed; a < args.size(); ++a) {
                    if (a > fixed) {
                        expansion.push_back(at_call(TokenKind::Comma, ",", call));
                        generated(call_at);
                    }
                    put_argument(param, args[a]);
                }
                // `f($a, $rest...)` with no rest arguments is `f($a)`.
                if (args.size() == fixed && expansion.back().kind == TokenKind::Comma) {
                    expansion.pop_back();
                    if (track) positions.pop_back();
                }
                b += 2;
            } else {
                report("'$" + param.name + "' takes several arguments: write '$" + param.name + "...'", "",
                       {t.line, t.column});
                return false;
            }
        } else {
            Token copy{t.kind, t.text, call.line, call.column};
            if (t.kind == TokenKind::Identifier && def.local_names.count(t.text)) {
                copy.text += suffix;
                if (renamed != nullptr) renamed->emplace(copy.text, t.text);
            }
            expansion.push_back(std::move(copy));
            generated({t.line, t.column});
        }
        if (produced_tokens_ + expansion.size() > kMaxMacroOutputTokens) {
            report(too_deep(), "", {call.line, call.column});
            return false;
        }
    }
    expansion.push_back(def.block_body ? at_call(TokenKind::RBrace, "}", call) : at_call(TokenKind::RParen, ")", call));
    generated(call_at);
    produced_tokens_ += expansion.size();

    // 7. Calls inside the expansion, one level deeper; the expansion goes straight to
    // `out`, which is cut back if anything inside fails.
    const std::size_t mark = out.size();
    std::size_t i = 0;
    while (i < expansion.size()) {
        if (is_call(expansion, i)) {
            std::size_t inner_next = i;
            if (!expand_call(expansion, i, depth + 1, inner_next, out, track ? &positions : nullptr)) {
                out.resize(mark);
                return false;
            }
            i = inner_next;
        } else {
            out.push_back(std::move(expansion[i]));  // read only at or after `i`
            ++i;
        }
    }
    return true;
}

}  // namespace kest::frontend

namespace kest::frontend {

namespace {

// Builtin functions that other languages spell as macros.
bool is_builtin_function_name(const std::string& name) {
    static const char* const kNames[] = {"print",  "println", "eprint",    "eprintln", "format",
                                         "panic",  "assert",  "assert_eq", "assert_ne"};
    for (const char* n : kNames) {
        if (name == n) return true;
    }
    return false;
}

}  // namespace

bool is_macro_call_shape(const TokenList& tokens, std::size_t i) {
    if (i + 2 >= tokens.size()) return false;
    const Token& name = tokens[i];
    const Token& bang = tokens[i + 1];
    if (name.kind != TokenKind::Identifier || bang.kind != TokenKind::Bang ||
        tokens[i + 2].kind != TokenKind::LParen)
        return false;
    // `name!` written together; an expansion gives all its tokens the call's position.
    const bool together = bang.line == name.line &&
                          static_cast<std::size_t>(bang.column) == static_cast<std::size_t>(name.column) + name.text.size();
    const bool expanded = bang.line == name.line && bang.column == name.column;
    return together || expanded;
}

void report_unknown_macro_calls(const TokenList& expanded, DiagnosticEngine* engine) {
    for (std::size_t i = 0; i + 2 < expanded.size(); ++i) {
        // A '!' is rarer than a name: it is looked at first.
        if (expanded[i + 1].kind != TokenKind::Bang || !is_macro_call_shape(expanded, i)) continue;
        const Token& name = expanded[i];
        if (is_builtin_function_name(name.text)) {
            engine->error("'" + name.text + "' is a function: call it as '" + name.text + "(...)'", name.line,
                          name.column);
        } else {
            engine->error("unknown macro '" + name.text + "'", name.line, name.column);
        }
    }
}

}  // namespace kest::frontend
