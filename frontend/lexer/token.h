// The unit every stage after source rewriting works on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::frontend {

// The numbers are fixed: several rules are stated over them (bracket classes,
// the kinds that end a line in macro bodies).
enum class TokenKind : int32_t {
    EndOfFile = 0,
    Identifier,
    IntLiteral,
    FloatLiteral,
    StringLiteral,
    UnterminatedString,
    UnterminatedInterpolationString,
    CharLiteral,
    Lifetime,
    RawStringLiteral,
    FStringLiteral,
    MultiLineStringLiteral,
    DocComment,
    KwModule,  // 13
    KwImport,
    KwFn,
    KwStruct,
    KwEnum,
    KwLet,
    KwReturn,
    KwIf,
    KwElse,
    KwWhile,
    KwFor,
    KwBreak,
    KwContinue,
    KwDefer,
    KwScope,
    KwTrue,
    KwFalse,
    KwSelf,
    KwMatch,
    KwTrait,
    KwImpl,
    KwDyn,
    KwIn,
    KwMut,
    KwMove,
    KwConst,
    KwNone,
    KwType,
    KwLoop,
    KwAs,
    KwUse,
    KwPub,
    KwFrom,
    KwAsync,
    KwAwait,
    KwWhere,
    KwStatic,
    KwVariant,
    KwWhen,
    KwOr,
    KwExtern,
    // Beginner words: known to the keyword table, never produced (they arrive as Identifier).
    KwSay,  // 54
    KwAsk,
    KwRepeat,
    KwEvery,
    KwFrame,
    KwIs,
    KwTimes,
    KwMake,
    KwEach,
    KwBy,  // 63
    LParen,  // 64
    RParen,
    LBrace,
    RBrace,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    ColonColon,
    Dot,
    Arrow,
    FatArrow,
    Assign,
    Underscore,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    PlusPlus,
    MinusMinus,
    PlusEqual,
    MinusEqual,
    StarStar,
    StarStarEqual,
    StarEqual,
    SlashEqual,
    PercentEqual,
    EqualEqual,
    BangEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LessLess,
    GreaterGreater,
    AndAnd,
    OrOr,
    And,
    Or,
    Caret,
    Tilde,
    AndEqual,
    OrEqual,
    CaretEqual,
    LessLessEqual,
    GreaterGreaterEqual,
    Bang,
    Question,
    QuestionDot,
    QuestionQuestion,
    DotDot,
    DotDotEqual,
    Hash,  // 118
};

inline constexpr int kTokenKindCount = 119;

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    std::string text;
    int32_t line = 1;    // 1-based
    int32_t column = 1;  // 1-based, in bytes
};

using TokenList = std::vector<Token>;

extern const char* const token_kind_names[kTokenKindCount];

// "Unknown" for any value outside the table, negative values included.
std::string_view token_kind_name(TokenKind kind);

}  // namespace kest::frontend
