/*
 * Checks how identifiers that collide with a fixed set of reserved words get the prefix kest_kw_
 * and how text loses it again. The set is tested for its size and for sample members, the renaming
 * on a hand-built token list, and the stripping on plain strings. Renaming works in place and may
 * change nothing but a token's text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/lexer/reserved_words.h"

namespace {

using namespace kest::frontend;

Token tok(TokenKind kind, std::string text, int column) { return Token{kind, std::move(text), 1, column}; }

TEST(ReservedWords, TheFixedSet) {
    const auto& words = reserved_words();
    EXPECT_EQ(words.size(), 72u);
    for (const char* w : {"alignas", "char8_t", "co_await", "extern", "or", "xor_eq", "class", "this"}) {
        EXPECT_TRUE(words.contains(w)) << w;
    }
    // Lookup is case-sensitive, and a word that already has the prefix is not itself reserved.
    for (const char* w : {"fn", "let", "Class", "int", "kest_kw_class"}) EXPECT_FALSE(words.contains(w)) << w;
}

TEST(RenameReservedWords, PrefixesIdentifiersExceptAttributeNames) {
    // let class = 1  #[inline]  inline  #[ x ] this  extern or
    TokenList tokens = {
        tok(TokenKind::KwLet, "let", 1),          tok(TokenKind::Identifier, "class", 5),
        tok(TokenKind::Assign, "=", 11),          tok(TokenKind::IntLiteral, "1", 13),
        tok(TokenKind::Hash, "#", 15),            tok(TokenKind::LBracket, "[", 16),
        tok(TokenKind::Identifier, "inline", 17), tok(TokenKind::RBracket, "]", 23),
        tok(TokenKind::Identifier, "inline", 25), tok(TokenKind::LBracket, "[", 32),
        tok(TokenKind::Identifier, "this", 33),   tok(TokenKind::KwExtern, "extern", 38),
        tok(TokenKind::KwOr, "or", 45),           tok(TokenKind::StringLiteral, "class", 48),
        tok(TokenKind::EndOfFile, "", 55),
    };
    // The renaming overwrites its argument, so kinds and columns need a copy to be compared with.
    const TokenList before = tokens;
    rename_reserved_words(tokens);
    std::vector<std::string> texts;
    for (const Token& t : tokens) texts.push_back(t.text);
    // inline stays bare after #[ but is prefixed elsewhere, and this is prefixed after a [ without
    // #. Keyword tokens and the string literal keep their text.
    const std::vector<std::string> expected = {
        "let", "kest_kw_class", "=", "1", "#", "[", "inline", "]", "kest_kw_inline", "[", "kest_kw_this",
        "extern", "or", "class", "",
    };
    EXPECT_EQ(texts, expected);
    // A fatal check, because the loop indexes both lists with the same i.
    ASSERT_EQ(tokens.size(), before.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, before[i].kind);
        EXPECT_EQ(tokens[i].column, before[i].column);
    }
}

TEST(StripReservedPrefix, OnePassLeftToRight) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Removing the prefix from kest_kwkest_kw__ leaves kest_kw_, which looks like a new prefix but
    // must not be stripped again.
    const Case cases[] = {
        {"a kest_kw_b", "a b"},
        {"kest_kw_class", "class"},
        {"kest_kw", "kest_kw"},
        {"kest_kwkest_kw__", "kest_kw_"},
        {"'kest_kw_x' and 'kest_kw_y'", "'x' and 'y'"},
        {"kest_kw_kest_kw_", ""},
        {"", ""},
        {"nothing here", "nothing here"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_reserved_prefix(c.in), c.out) << c.in;
}

}  // namespace
