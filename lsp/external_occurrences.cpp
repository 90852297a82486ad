// What other documents of the workspace declare at top level, and whether a name is public there.
#include <algorithm>

#include "frontend/lexer/lexer.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

// Turns a document's text into tokens, picks out the declarations that stand outside every
// bracket, and answers whether a given name is public among them. The work is done on tokens
// alone, so no syntax tree is needed. A text on which the lexer throws gives no tokens, hence no
// declarations and no public name.
std::vector<Token> lex_document(const std::string& text) { return lex_document(text, nullptr); }

std::vector<Token> lex_document(const std::string& text, frontend::SourceMap* positions) {
    try {
        frontend::Lexer lexer(text, true);
        std::vector<Token> tokens = lexer.tokenize();
        // Moved only after tokenize() has returned: when the lexer throws, the caller's map stays
        // as it was.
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
        // Walks back over modifiers: in `pub async fn run` the walk from `fn` passes `async` and
        // stops at `pub`, giving true. A keyword that is the very first token has nothing before
        // it and stays private.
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

// No source map is passed, so generated declarations count here too. With several declarations of
// the name, one public one is enough.
bool is_public_top_level_name(const std::string& text, const std::string& name) {
    std::vector<TopLevelDecl> decls;
    collect_top_level_decls(lex_document(text), decls);
    return std::any_of(decls.begin(), decls.end(), [&](const TopLevelDecl& d) { return d.is_pub && d.name == name; });
}

}  // namespace kest::lsp
