#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "frontend/lexer/token.h"

using kest::frontend::TokenKind;
using kest::frontend::token_kind_name;

TEST(TokenKindName, NamesAndOutOfRange) {
    struct Case { int value; const char* name; };
    const Case cases[] = {
        {0, "EndOfFile"}, {1, "Identifier"}, {13, "KwModule"}, {39, "KwNone"}, {53, "KwExtern"},
        {54, "KwSay"}, {63, "KwBy"}, {64, "LParen"}, {78, "Underscore"}, {117, "DotDotEqual"},
        {118, "Hash"}, {119, "Unknown"}, {-1, "Unknown"}, {1000000, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(token_kind_name(static_cast<TokenKind>(c.value)), c.name) << c.value;
    }
}

// A missing or shifted entry would leave a null or repeated name somewhere in
// the table, which the spot checks above could miss.
TEST(TokenKindName, EveryKindHasItsOwnName) {
    std::set<std::string_view> seen;
    for (int i = 0; i < kest::frontend::kTokenKindCount; ++i) {
        ASSERT_NE(kest::frontend::token_kind_names[i], nullptr) << i;
        const std::string_view name = token_kind_name(static_cast<TokenKind>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_NE(name, "Unknown") << i;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    }
}
