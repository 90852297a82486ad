// Macro definitions: finding them at the top level, reading them, and what goes wrong
// in one. Expansion of the calls is in macro_expansion.cpp.
#include "frontend/macros/macro_expander.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "frontend/diagnostics/diagnostics.h"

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
    // The kinds first: most names are followed by no name and parenthesis.
    return i + 2 < tokens.size() && tokens[i].kind == TokenKind::Identifier &&
           tokens[i + 1].kind == TokenKind::Identifier && tokens[i + 2].kind == TokenKind::LParen &&
           tokens[i].text == "macro";
}

// Positions past the end read as an end token, so a list without one cannot be overrun.
const Token& token_at(const TokenList& tokens, std::size_t i) {
    static const Token end_token{};
    return i < tokens.size() ? tokens[i] : end_token;
}

bool is_end(const TokenList& tokens, std::size_t i) {
    return i >= tokens.size() || tokens[i].kind == TokenKind::EndOfFile;
}

// Just after a body that begins at `from`, after its `=>`: to the end of the line of
// its last token, continued while a bracket is open.
std::size_t arrow_body_end(const TokenList& tokens, std::size_t from) {
    int depth = 0;
    std::size_t k = from;
    while (!is_end(tokens, k)) {
        const Token& t = tokens[k];
        if (is_open(t.kind)) ++depth;
        if (is_close(t.kind)) --depth;
        ++k;
        if (depth < 1 && (k >= tokens.size() || tokens[k].line != t.line)) break;
    }
    return k;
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

namespace {

TokenList expand_with(TokenList tokens, DiagnosticEngine* diagnostics,
                      std::unordered_map<std::string, std::string>* renamed, bool in_place) {
    DiagnosticEngine scratch;  // a caller without an engine still gets the expansion
    MacroExpander expander(diagnostics != nullptr ? diagnostics : &scratch);
    expander.renamed = renamed;
    expander.in_place = in_place;
    return expander.run(std::move(tokens));
}

}  // namespace

TokenList expand_macros(TokenList tokens, DiagnosticEngine* diagnostics,
                        std::unordered_map<std::string, std::string>* renamed) {
    return expand_with(std::move(tokens), diagnostics, renamed, true);
}

TokenList expand_macros_into_new_list(TokenList tokens, DiagnosticEngine* diagnostics,
                                      std::unordered_map<std::string, std::string>* renamed) {
    return expand_with(std::move(tokens), diagnostics, renamed, false);
}

TokenList MacroExpander::run(TokenList input) {
    // One reading pass: the definitions are collected (collection only reads) and their
    // spans noted, with every place outside them shaped like a call.
    std::vector<Span> definitions;
    std::vector<std::size_t> shapes;
    // Taking a definition out joins the tokens around it: when they could start a call
    // together, the list without definitions is built first (the general path).
    bool joins_call = false;
    bool skipped = false;  // a definition lies between the last kept token and this one
    TokenKind last_kept = TokenKind::EndOfFile;
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = input.size();
    while (i < n) {
        const Token& t = input[i];
        if (depth == 0 && starts_definition(input, i)) {
            const std::size_t after = collect_definition(input, i);
            definitions.push_back({i, after});
            skipped = true;
            i = after;
            continue;
        }
        if (skipped) {
            if ((last_kept == TokenKind::Identifier && t.kind == TokenKind::Bang) ||
                (last_kept == TokenKind::Bang && t.kind == TokenKind::LParen))
                joins_call = true;
            skipped = false;
        }
        if (t.kind == TokenKind::Identifier && i + 2 < n && input[i + 1].kind == TokenKind::Bang &&
            input[i + 2].kind == TokenKind::LParen)
            shapes.push_back(i);
        update_depth(depth, t.kind);
        last_kept = t.kind;
        ++i;
    }
    if (definitions.empty()) return input;

    // The calls at the top level, each with the span it takes, as the general path finds
    // them; a call whose span holds a definition also needs the general path.
    std::vector<Span> calls;
    std::size_t resume = 0;
    std::size_t d = 0;  // the first definition that may still start after a call
    std::size_t grows = 0;  // the expansions' size, about
    for (std::size_t at : shapes) {
        if (joins_call || !in_place) break;
        if (at < resume || !is_call(input, at)) continue;
        const std::size_t close = scan_arguments(input, at, 0, nullptr);
        const std::size_t next = call_end(input, at, close);
        while (d < definitions.size() && definitions[d].begin < at) ++d;
        // Up to where the scan went: an unclosed call has looked over every later definition.
        if (d < definitions.size() && definitions[d].begin <= close) joins_call = true;
        calls.push_back({at, next});
        auto def = macros.find(input[at].text);
        grows += def != macros.end() ? def->second.body.size() + 2 : 3;
        resume = next;
    }
    // Expansions larger than the room left in the list would move it whole once more.
    if (joins_call || !in_place || input.size() + grows > input.capacity())
        return expand_in_new_list(std::move(input), definitions);
    return expand_in_place(std::move(input), definitions, calls);
}

TokenList MacroExpander::expand_in_new_list(TokenList input, const std::vector<Span>& definitions) {
    // The definitions are taken out first; `kept` never passes the token read.
    std::size_t kept = 0;
    std::size_t i = 0;
    for (const Span& def : definitions) {
        for (; i < def.begin; ++i, ++kept) {
            if (kept != i) input[kept] = std::move(input[i]);
        }
        i = def.end;
    }
    for (; i < input.size(); ++i, ++kept) {
        if (kept != i) input[kept] = std::move(input[i]);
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
    forget_closes();  // they were found in the list as lexed
    while (i < input.size()) {
        if (is_call(input, i)) {
            std::size_t next = i;
            expand_top_call(input, i, next, output);
            i = next;
        } else {
            output.push_back(std::move(input[i]));
            ++i;
        }
    }
    return output;
}

TokenList MacroExpander::expand_in_place(TokenList input, const std::vector<Span>& definitions,
                                         const std::vector<Span>& calls) {
    // Every expansion is made before a token moves: expansion reads the list as lexed.
    struct Hole {
        Span taken;       // the definition or call taken out
        Span expansion;   // what replaces it, in `expansions`
    };
    TokenList expansions;
    std::vector<Hole> holes;
    holes.reserve(definitions.size() + calls.size());
    std::size_t d = 0;
    for (const Span& call : calls) {
        for (; d < definitions.size() && definitions[d].begin < call.begin; ++d) holes.push_back({definitions[d], {0, 0}});
        const std::size_t from = expansions.size();
        std::size_t next = call.begin;
        expand_top_call(input, call.begin, next, expansions);
        holes.push_back({call, {from, expansions.size()}});
    }
    for (; d < definitions.size(); ++d) holes.push_back({definitions[d], {0, 0}});

    // The kept runs between the holes move by what the holes before them add or take
    // away. Runs that move towards the front are moved front to back, the others back
    // to front: no run then overwrites a run not yet moved.
    struct Run {
        std::size_t from, to, dest;
    };
    std::vector<Run> runs;
    runs.reserve(holes.size());
    std::size_t at = holes.front().taken.begin;
    std::size_t dest = at;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        dest += holes[h].expansion.end - holes[h].expansion.begin;
        at = holes[h].taken.end;
        const std::size_t to = h + 1 < holes.size() ? holes[h + 1].taken.begin : input.size();
        runs.push_back({at, to, dest});
        dest += to - at;
    }
    const std::size_t final_size = dest;
    if (final_size > input.size()) input.resize(final_size);
    auto begin = input.begin();
    auto it = [&](std::size_t k) { return begin + static_cast<std::ptrdiff_t>(k); };
    for (const Run& r : runs) {
        if (r.dest < r.from) std::move(it(r.from), it(r.to), it(r.dest));
    }
    for (std::size_t k = runs.size(); k-- > 0;) {
        const Run& r = runs[k];
        if (r.dest > r.from) std::move_backward(it(r.from), it(r.to), it(r.dest + (r.to - r.from)));
    }
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const Span& e = holes[h].expansion;
        if (e.begin == e.end) continue;
        const std::size_t place = runs[h].dest - (e.end - e.begin);
        std::move(expansions.begin() + static_cast<std::ptrdiff_t>(e.begin),
                  expansions.begin() + static_cast<std::ptrdiff_t>(e.end), it(place));
    }
    input.resize(final_size);
    return input;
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

// A definition whose head is wrong most often still has a whole body after its
// parameters: left in the token list, its lines would each report again. When the
// parameter list's ')' is found, the body after it goes too.
std::size_t MacroExpander::reject_definition(const TokenList& tokens, std::size_t at, std::size_t skipped) {
    std::size_t end = skipped;
    std::size_t close = at + 3;
    // Only over what the skip passed: each definition's look stays its own.
    for (int parens = 1; close < skipped && !is_end(tokens, close); ++close) {
        const TokenKind k = tokens[close].kind;
        if (k == TokenKind::LBrace || k == TokenKind::RBrace || k == TokenKind::FatArrow) break;
        if (k == TokenKind::LParen) ++parens;
        if (k == TokenKind::RParen && --parens == 0) {
            const std::size_t head = close + 1;
            if (token_at(tokens, head).kind == TokenKind::LBrace) {
                const std::size_t brace = matching_brace(tokens, head);
                if (!is_end(tokens, brace)) end = std::max(end, brace + 1);
            } else if (token_at(tokens, head).kind == TokenKind::FatArrow) {
                end = std::max(end, arrow_body_end(tokens, head + 1));
            }
            break;
        }
    }
    // The placeholder for its calls has the body's shape: the first '{' or '=>' tells it.
    bool block = false;
    for (std::size_t k = at + 3; k < end; ++k) {
        if (tokens[k].kind == TokenKind::LBrace || tokens[k].kind == TokenKind::FatArrow) {
            block = tokens[k].kind == TokenKind::LBrace;
            break;
        }
    }
    note_rejected(tokens[at + 1].text, block);
    return end;
}

std::size_t MacroExpander::matching_brace(const TokenList& tokens, std::size_t open) {
    if (brace_partner_of_ == &tokens) return brace_partner_[open];
    int braces = 1;
    std::size_t k = open + 1;
    for (; !is_end(tokens, k); ++k) {
        if (tokens[k].kind == TokenKind::LBrace) ++braces;
        if (tokens[k].kind == TokenKind::RBrace && --braces == 0) return k;
    }
    // Unclosed: from now on every brace's partner is looked up, found in one pass.
    std::size_t end = 0;
    while (!is_end(tokens, end)) ++end;
    brace_partner_.assign(tokens.size(), end);
    std::vector<std::size_t> open_braces;
    for (std::size_t i = 0; i < end; ++i) {
        if (tokens[i].kind == TokenKind::LBrace) open_braces.push_back(i);
        if (tokens[i].kind == TokenKind::RBrace && !open_braces.empty()) {
            brace_partner_[open_braces.back()] = i;
            open_braces.pop_back();
        }
    }
    brace_partner_of_ = &tokens;
    return k;
}

void MacroExpander::note_rejected(const std::string& name, bool block_body) {
    if (macros.count(name) == 0) rejected.emplace(name, block_body);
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
            return reject_definition(tokens, at,
                                     definition_error("expected a macro parameter such as '$x: expr'", name.line,
                                                      name.column, tokens, c));
        }
        MacroParam param;
        param.name = name.text.substr(1);
        const Token& colon = token_at(tokens, c + 1);
        if (colon.kind != TokenKind::Colon) {
            return reject_definition(
                tokens, at,
                definition_error("expected ':' and a kind (expr, ident, type, tokens) after '$" + param.name + "'",
                                 colon.line, colon.column, tokens, c + 1));
        }
        const Token& word = token_at(tokens, c + 2);
        if (!kind_from_word(word.text, param.kind)) {
            return reject_definition(
                tokens, at,
                definition_error("unknown macro parameter kind '" + word.text + "': use expr, ident, type or tokens",
                                 word.line, word.column, tokens, c + 2));
        }
        c += 3;
        const Token* last = &word;
        if (token_at(tokens, c).kind == TokenKind::DotDot && token_at(tokens, c + 1).kind == TokenKind::Dot) {
            param.rest = true;
            last = &tokens[c + 1];
            c += 2;
        }
        if (!def.params.empty() && def.params.back().rest) {
            return reject_definition(
                tokens, at,
                definition_error("only the last macro parameter can take the remaining arguments ('...')",
                                 last->line, last->column, tokens, c));
        }
        def.params.push_back(std::move(param));
        if (token_at(tokens, c).kind == TokenKind::Comma) ++c;
    }
    ++c;  // the ')'

    std::size_t after = c;
    const Token& head = token_at(tokens, c);
    if (head.kind == TokenKind::LBrace) {
        def.block_body = true;
        const std::size_t k = matching_brace(tokens, c);
        if (is_end(tokens, k)) {
            engine->error("the body of macro '" + def.name + "' is not closed: expected '}'", macro_word.line,
                          macro_word.column);
            note_rejected(def.name, true);
            return k;
        }
        def.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(c + 1), tokens.begin() + static_cast<std::ptrdiff_t>(k));
        after = k + 1;
    } else if (head.kind == TokenKind::FatArrow) {
        after = arrow_body_end(tokens, c + 1);
        def.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(c + 1),
                        tokens.begin() + static_cast<std::ptrdiff_t>(after));
    } else {
        return reject_definition(tokens, at,
                                 definition_error("expected '=>' or '{' after the parameters of macro '" + def.name +
                                                      "'",
                                                  head.line, head.column, tokens, c));
    }

    if (def.body.empty()) {
        engine->error("macro '" + def.name + "' has an empty body", macro_word.line, macro_word.column);
        note_rejected(def.name, def.block_body);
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
    rejected.erase(name);
    macros[name] = std::move(def);
    return after;
}

}  // namespace kest::frontend
