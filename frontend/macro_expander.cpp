// Macro definitions: finding them at the top level, reading them, and what goes wrong
// in one. Expansion of the calls is in macro_expansion.cpp.
#include "frontend/macro_expander.h"

#include <iterator>
#include <utility>

#include "frontend/diagnostics.h"

namespace kest::frontend {

namespace {

const char* const kDefinitionHelp =
    "a macro is written 'macro name($x: expr) => body' or 'macro name($x: expr) { statements }'";

bool is_open(TokenKind k) { return k == TokenKind::LParen || k == TokenKind::LBrace || k == TokenKind::LBracket; }
bool is_close(TokenKind k) { return k == TokenKind::RParen || k == TokenKind::RBrace || k == TokenKind::RBracket; }

// Top-level bracket depth as the definitions see it: never below 0, pairs unmatched.
void update_depth(int& depth, TokenKind k) {
    if (is_open(k)) ++depth;
    if (is_close(k) && depth > 0) --depth;
}

bool starts_definition(const TokenList& tokens, std::size_t i) {
    return i + 2 < tokens.size() && tokens[i].kind == TokenKind::Identifier && tokens[i].text == "macro" &&
           tokens[i + 1].kind == TokenKind::Identifier && tokens[i + 2].kind == TokenKind::LParen;
}

// Positions past the end read as an end token, so a list without one cannot be overrun.
const Token& token_at(const TokenList& tokens, std::size_t i) {
    static const Token end_token{};
    return i < tokens.size() ? tokens[i] : end_token;
}

bool is_end(const TokenList& tokens, std::size_t i) {
    return i >= tokens.size() || tokens[i].kind == TokenKind::EndOfFile;
}

bool kind_from_word(const std::string& word, MacroParamKind& kind) {
    if (word == "expr") kind = MacroParamKind::ParamExpr;
    else if (word == "ident") kind = MacroParamKind::ParamIdent;
    else if (word == "type") kind = MacroParamKind::ParamType;
    else if (word == "tokens") kind = MacroParamKind::ParamTokens;
    else return false;
    return true;
}

}  // namespace

bool has_macro_definitions(const std::vector<Token>& tokens) {
    int depth = 0;
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (depth == 0 && starts_definition(tokens, i)) return true;
        update_depth(depth, tokens[i].kind);
    }
    return false;
}

TokenList expand_macros(TokenList tokens, DiagnosticEngine* diagnostics) {
    return expand_macros(std::move(tokens), diagnostics, nullptr);
}

TokenList expand_macros(TokenList tokens, DiagnosticEngine* diagnostics,
                        std::unordered_map<std::string, std::string>* renamed) {
    if (!has_macro_definitions(tokens)) return tokens;
    DiagnosticEngine scratch;  // a caller without an engine still gets the expansion
    MacroExpander expander(diagnostics != nullptr ? diagnostics : &scratch);
    expander.renamed = renamed;
    return expander.run(std::move(tokens));
}

TokenList MacroExpander::run(TokenList input) {
    // The definitions are taken out in place: collection only reads at or after `i`,
    // and `kept` never passes `i`, so no token is read after it was moved.
    int depth = 0;
    std::size_t i = 0;
    std::size_t kept = 0;
    while (i < input.size()) {
        if (depth == 0 && starts_definition(input, i)) {
            i = collect_definition(input, i);
            continue;
        }
        update_depth(depth, input[i].kind);
        if (kept != i) input[kept] = std::move(input[i]);
        ++kept;
        ++i;
    }
    input.erase(input.begin() + static_cast<std::ptrdiff_t>(kept), input.end());

    std::size_t first_call = 0;
    while (first_call < input.size() && !is_call(input, first_call)) ++first_call;
    if (first_call == input.size()) return input;

    // Expansion reads only at or after `i` too, so the tokens it passes are moved.
    // Expansions are usually a small part of a file: room for them now saves
    // doubling (and touching) a second list the size of the file.
    TokenList output;
    output.reserve(input.size() + input.size() / 8 + 64);
    output.insert(output.end(), std::make_move_iterator(input.begin()),
                  std::make_move_iterator(input.begin() + static_cast<std::ptrdiff_t>(first_call)));
    i = first_call;
    while (i < input.size()) {
        if (is_call(input, i)) {
            std::size_t next = i;
            expand_call(input, i, 0, next, output);
            i = next;
        } else {
            output.push_back(std::move(input[i]));
            ++i;
        }
    }
    return output;
}

std::size_t MacroExpander::definition_error(const std::string& message, int32_t line, int32_t column,
                                            const TokenList& tokens, std::size_t from) {
    engine->error_with_help(message, kDefinitionHelp, line, column);
    // Skip what most likely still belongs to the broken definition: up to a closing
    // brace at depth 0 or below, or the end of a line at such a depth.
    int depth = 0;
    std::size_t k = from;
    while (!is_end(tokens, k)) {
        const Token& t = tokens[k];
        if (is_open(t.kind)) ++depth;
        if (is_close(t.kind)) --depth;
        ++k;
        if (depth > 0) continue;
        if (t.kind == TokenKind::RBrace) break;
        if (k >= tokens.size() || tokens[k].line != t.line) break;
    }
    return k;
}

// 'macro' name '(' ('$'name ':' kind ['...'] [','])* ')' ('=>' tokens | '{' tokens '}')
std::size_t MacroExpander::collect_definition(const TokenList& tokens, std::size_t at) {
    const Token& macro_word = tokens[at];
    MacroDef def;
    def.name = tokens[at + 1].text;
    std::size_t c = at + 3;

    while (token_at(tokens, c).kind != TokenKind::RParen) {
        const Token& name = token_at(tokens, c);
        if (name.kind != TokenKind::Identifier || name.text.size() < 2 || name.text[0] != '$') {
            return definition_error("expected a macro parameter such as '$x: expr'", name.line, name.column, tokens, c);
        }
        MacroParam param;
        param.name = name.text.substr(1);
        const Token& colon = token_at(tokens, c + 1);
        if (colon.kind != TokenKind::Colon) {
            return definition_error("expected ':' and a kind (expr, ident, type, tokens) after '$" + param.name + "'",
                                    colon.line, colon.column, tokens, c + 1);
        }
        const Token& word = token_at(tokens, c + 2);
        if (!kind_from_word(word.text, param.kind)) {
            return definition_error(
                "unknown macro parameter kind '" + word.text + "': use expr, ident, type or tokens", word.line,
                word.column, tokens, c + 2);
        }
        c += 3;
        const Token* last = &word;
        if (token_at(tokens, c).kind == TokenKind::DotDot && token_at(tokens, c + 1).kind == TokenKind::Dot) {
            param.rest = true;
            last = &tokens[c + 1];
            c += 2;
        }
        if (!def.params.empty() && def.params.back().rest) {
            return definition_error("only the last macro parameter can take the remaining arguments ('...')",
                                    last->line, last->column, tokens, c);
        }
        def.params.push_back(std::move(param));
        if (token_at(tokens, c).kind == TokenKind::Comma) ++c;
    }
    ++c;  // the ')'

    std::size_t after = c;
    const Token& head = token_at(tokens, c);
    if (head.kind == TokenKind::LBrace) {
        def.block_body = true;
        int braces = 1;
        std::size_t k = c + 1;
        for (;; ++k) {
            if (is_end(tokens, k)) {
                engine->error("the body of macro '" + def.name + "' is not closed: expected '}'", macro_word.line,
                              macro_word.column);
                return k;
            }
            if (tokens[k].kind == TokenKind::LBrace) ++braces;
            if (tokens[k].kind == TokenKind::RBrace && --braces == 0) break;
        }
        def.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(c + 1), tokens.begin() + static_cast<std::ptrdiff_t>(k));
        after = k + 1;
    } else if (head.kind == TokenKind::FatArrow) {
        // To the end of the line of its last token, continued while a bracket is open.
        int depth = 0;
        std::size_t k = c + 1;
        while (!is_end(tokens, k)) {
            const Token& t = tokens[k];
            if (is_open(t.kind)) ++depth;
            if (is_close(t.kind)) --depth;
            def.body.push_back(t);
            ++k;
            if (depth < 1 && (k >= tokens.size() || tokens[k].line != t.line)) break;
        }
        after = k;
    } else {
        return definition_error("expected '=>' or '{' after the parameters of macro '" + def.name + "'", head.line,
                                head.column, tokens, c);
    }

    if (def.body.empty()) {
        engine->error("macro '" + def.name + "' has an empty body", macro_word.line, macro_word.column);
        return after;
    }
    if (macros.count(def.name)) {
        engine->error("macro '" + def.name + "' is defined twice", macro_word.line, macro_word.column);
    }

    for (std::size_t k = 0; k + 1 < def.body.size(); ++k) {
        const Token& t = def.body[k];
        const Token* name = nullptr;
        if (t.kind == TokenKind::KwLet || t.kind == TokenKind::KwFor) {
            name = &def.body[k + 1];
            if (t.kind == TokenKind::KwLet && name->text == "mut" && k + 2 < def.body.size()) name = &def.body[k + 2];
        }
        if (name != nullptr && name->kind == TokenKind::Identifier && name->text[0] != '$') {
            def.local_names.insert(name->text);
        }
    }
    std::string name = def.name;
    macros[name] = std::move(def);
    return after;
}

}  // namespace kest::frontend
