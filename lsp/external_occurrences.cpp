// Occurrences of a public top-level name in the other documents of the workspace.
#include <algorithm>
#include <optional>
#include <set>

#include "frontend/desugar.h"
#include "frontend/lexer.h"
#include "frontend/limits.h"
#include "frontend/string_scan.h"
#include "lsp/json_text.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

std::vector<Token> lex_document(const std::string& text) {
    try {
        frontend::Lexer lexer(text, true);
        return lexer.tokenize();
    } catch (...) {
        return {};
    }
}

void collect_top_level_decls(const std::vector<Token>& tokens, std::vector<TopLevelDecl>& out) {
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

// Where the rewritten text's occurrences stand in the document's own text: the
// same uses, found in the text as written (identifiers not after '.', and plain
// names inside string interpolations, in text order).
std::vector<Occurrence> written_occurrences(const std::string& text, const std::string& name) {
    std::vector<Token> tokens;
    try {
        frontend::Lexer lexer(text, false);
        tokens = lexer.tokenize();
    } catch (...) {
        return {};
    }
    std::vector<std::string> lines = split_lines(text);
    std::vector<Occurrence> out;
    std::optional<frontend::InterpolationScanner> scanner;
    int32_t scanner_line = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == TokenKind::Identifier && t.text == name && !(k > 0 && tokens[k - 1].kind == TokenKind::Dot)) {
            out.push_back({t.line - 1, t.column - 1, false});
        } else if (t.kind == TokenKind::StringLiteral && t.line >= 1 && static_cast<size_t>(t.line) <= lines.size() &&
                   t.column >= 1) {
            const std::string& s = lines[t.line - 1];
            size_t q = static_cast<size_t>(t.column) - 1;
            if (q < s.size() && s[q] == '"') {
                if (scanner_line != t.line) {
                    scanner.emplace(s);
                    scanner_line = t.line;
                }
                scan_interpolated_names(*scanner, s, q, name, false, t.line - 1, out);
            }
        }
    }
    return out;  // tokens and the names inside each string come in text order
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

std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::string& name) {
    return find_external_occurrences(text, lex_document(text), name);
}

std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::vector<Token>& tokens,
                                                  const std::string& name) {
    std::vector<TopLevelDecl> decls;
    collect_top_level_decls(tokens, decls);
    if (std::any_of(decls.begin(), decls.end(), [&](const TopLevelDecl& d) { return d.name == name; })) return {};

    std::vector<Occurrence> found;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind != TokenKind::Identifier || t.text != name) continue;
        if (k > 0 && tokens[k - 1].kind == TokenKind::Dot) continue;
        found.push_back({t.line - 1, t.column - 1, false});
    }
    if (found.empty()) return found;

    // Token positions refer to the rewritten text. Where the rewriting changed
    // nothing they are the document's own; otherwise map them back, and leave out
    // what cannot be mapped exactly rather than edit the wrong bytes.
    std::string rewritten;
    try {
        rewritten = frontend::desugar_source(text, true).text;
    } catch (...) {
        return {};
    }
    if (rewritten == text) return found;

    std::vector<Occurrence> written = written_occurrences(text, name);
    if (written.size() == found.size()) return written;

    std::vector<std::string> own_lines = split_lines(text);
    std::vector<std::string> new_lines = split_lines(rewritten);
    std::vector<Occurrence> kept;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const Occurrence& o : found) {
        if (o.line < 0 || static_cast<size_t>(o.line) >= own_lines.size() ||
            static_cast<size_t>(o.line) >= new_lines.size())
            continue;
        if (own_lines[o.line] != new_lines[o.line]) continue;
        if (!holds_word_at(own_lines, o, name)) continue;
        if (seen.insert({o.line, o.character}).second) kept.push_back(o);
    }
    return kept;
}

}  // namespace kest::lsp
