// Occurrences of a public top-level name in the other documents of the workspace.
#include <algorithm>
#include <set>

#include "frontend/lexer.h"
#include "lsp/json_text.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

std::vector<Token> lex_document(const std::string& text) { return lex_document(text, nullptr); }

std::vector<Token> lex_document(const std::string& text, frontend::SourceMap* positions) {
    try {
        frontend::Lexer lexer(text, true);
        std::vector<Token> tokens = lexer.tokenize();
        if (positions) *positions = std::move(lexer.source_map);
        return tokens;
    } catch (...) {
        return {};
    }
}

void collect_top_level_decls(const std::vector<Token>& tokens, std::vector<TopLevelDecl>& out,
                             const frontend::SourceMap* positions) {
    int64_t depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i].kind) {
            case TokenKind::LParen: case TokenKind::LBrace: case TokenKind::LBracket: ++depth; break;
            case TokenKind::RParen: case TokenKind::RBrace: case TokenKind::RBracket: --depth; break;
            default: break;
        }
        if (depth != 0 || i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::Identifier) continue;
        switch (tokens[i].kind) {
            case TokenKind::KwFn: case TokenKind::KwStruct: case TokenKind::KwEnum: case TokenKind::KwTrait:
            case TokenKind::KwConst: case TokenKind::KwType: case TokenKind::KwStatic: case TokenKind::KwVariant:
                break;
            default: continue;
        }
        // A declaration the rewriting generated (an implicit struct) is not the user's.
        if (positions && positions->to_written(tokens[i + 1].line, tokens[i + 1].column).generated) continue;
        bool is_pub = false;
        for (size_t j = i; j-- > 0;) {
            TokenKind k = tokens[j].kind;
            if (k == TokenKind::KwAsync || k == TokenKind::KwExtern) continue;
            is_pub = k == TokenKind::KwPub;
            break;
        }
        out.push_back({tokens[i + 1].text, is_pub});
    }
}

bool is_public_top_level_name(const std::string& text, const std::string& name) {
    std::vector<TopLevelDecl> decls;
    collect_top_level_decls(lex_document(text), decls);
    return std::any_of(decls.begin(), decls.end(), [&](const TopLevelDecl& d) { return d.is_pub && d.name == name; });
}

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool holds_word_at(const std::vector<std::string>& lines, const Occurrence& o, const std::string& name) {
    if (o.line < 0 || static_cast<size_t>(o.line) >= lines.size() || o.character < 0) return false;
    const std::string& s = lines[o.line];
    size_t c = static_cast<size_t>(o.character);
    if (c + name.size() > s.size() || s.compare(c, name.size(), name) != 0) return false;
    if (c > 0 && is_word_byte(s[c - 1])) return false;
    return c + name.size() == s.size() || !is_word_byte(s[c + name.size()]);
}

}  // namespace

// The rewritten text is lexed (interpolations, triple-quoted strings included, become
// tokens), and every use is traced back to where the user wrote it; names the rewriting
// generated have no written place and are left out.
std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::string& name) {
    frontend::SourceMap positions;
    std::vector<Token> tokens = lex_document(text, &positions);
    return find_external_occurrences(text, tokens, positions, name);
}

std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::vector<Token>& tokens,
                                                  const frontend::SourceMap& positions, const std::string& name) {
    std::vector<TopLevelDecl> decls;
    collect_top_level_decls(tokens, decls, &positions);
    if (std::any_of(decls.begin(), decls.end(), [&](const TopLevelDecl& d) { return d.name == name; })) return {};

    std::vector<Occurrence> found;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Identifier || t.text != name) continue;
        if (k > 0 && tokens[k - 1].kind == TokenKind::Dot) continue;
        frontend::SourceMap::Position at = positions.to_written(t.line, t.column);
        if (at.generated) continue;
        found.push_back({at.line - 1, at.column - 1, false});
    }
    if (found.empty() || positions.is_identity()) return found;

    // An edit must replace exactly the old name's bytes: keep what the written text holds,
    // once each, in text order.
    std::vector<std::string> lines = split_lines(text);
    std::vector<Occurrence> kept;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const Occurrence& o : found) {
        if (holds_word_at(lines, o, name) && seen.insert({o.line, o.character}).second) kept.push_back(o);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Occurrence& a, const Occurrence& b) {
        return a.line != b.line ? a.line < b.line : a.character < b.character;
    });
    return kept;
}

}  // namespace kest::lsp
