#include "support/parse_helpers.h"

#include <cctype>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "frontend/parser.h"
#include "support/tree_printer.h"

namespace kest::testing {

using namespace kest::frontend;

std::string ParseResult::diagnostics() const {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        if (!out.empty()) out += "\n";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " ";
        if (d.kind == DiagnosticKind::Warning) out += "warning: ";
        out += d.message;
    }
    return out;
}

namespace {

// A small scanner standing in for the lexer: words, keywords, decimal numbers,
// plain strings and characters, lifetimes, comments and every punctuation kind.
struct Punct {
    const char* text;
    TokenKind kind;
};

const Punct kPunct[] = {
    {"**=", TokenKind::StarStarEqual}, {"<<=", TokenKind::LessLessEqual}, {">>=", TokenKind::GreaterGreaterEqual},
    {"..=", TokenKind::DotDotEqual},  {"::", TokenKind::ColonColon},     {"->", TokenKind::Arrow},
    {"=>", TokenKind::FatArrow},      {"++", TokenKind::PlusPlus},       {"--", TokenKind::MinusMinus},
    {"+=", TokenKind::PlusEqual},     {"-=", TokenKind::MinusEqual},     {"**", TokenKind::StarStar},
    {"*=", TokenKind::StarEqual},     {"/=", TokenKind::SlashEqual},     {"%=", TokenKind::PercentEqual},
    {"==", TokenKind::EqualEqual},    {"!=", TokenKind::BangEqual},      {"<=", TokenKind::LessEqual},
    {">=", TokenKind::GreaterEqual},  {"<<", TokenKind::LessLess},       {">>", TokenKind::GreaterGreater},
    {"&&", TokenKind::AndAnd},        {"||", TokenKind::OrOr},           {"&=", TokenKind::AndEqual},
    {"|=", TokenKind::OrEqual},       {"^=", TokenKind::CaretEqual},     {"?.", TokenKind::QuestionDot},
    {"??", TokenKind::QuestionQuestion}, {"..", TokenKind::DotDot},     {"(", TokenKind::LParen},
    {")", TokenKind::RParen},         {"{", TokenKind::LBrace},          {"}", TokenKind::RBrace},
    {"[", TokenKind::LBracket},       {"]", TokenKind::RBracket},        {",", TokenKind::Comma},
    {";", TokenKind::Semicolon},      {":", TokenKind::Colon},           {".", TokenKind::Dot},
    {"=", TokenKind::Assign},         {"+", TokenKind::Plus},            {"-", TokenKind::Minus},
    {"*", TokenKind::Star},           {"/", TokenKind::Slash},           {"%", TokenKind::Percent},
    {"<", TokenKind::Less},           {">", TokenKind::Greater},         {"&", TokenKind::And},
    {"|", TokenKind::Or},             {"^", TokenKind::Caret},           {"~", TokenKind::Tilde},
    {"!", TokenKind::Bang},           {"?", TokenKind::Question},        {"#", TokenKind::Hash},
};

TokenKind keyword_kind(const std::string& word) {
    static const std::map<std::string, TokenKind> keywords = [] {
        std::map<std::string, TokenKind> table;
        for (int k = static_cast<int>(TokenKind::KwModule); k <= static_cast<int>(TokenKind::KwExtern); ++k) {
            std::string name = token_kind_names[k] + 2;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            table[name] = static_cast<TokenKind>(k);
        }
        table.erase("none");
        table["None"] = TokenKind::KwNone;
        return table;
    }();
    const auto it = keywords.find(word);
    return it == keywords.end() ? TokenKind::Identifier : it->second;
}

}  // namespace

TokenList lex_for_test(const std::string& s) {
    TokenList out;
    std::size_t i = 0;
    int32_t line = 1;
    std::size_t line_start = 0;
    auto push = [&](TokenKind kind, std::string text, std::size_t at) {
        out.push_back(Token{kind, std::move(text), line, static_cast<int32_t>(at - line_start + 1)});
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++i;
            ++line;
            line_start = i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (s.compare(i, 3, "///") == 0) {
            const std::size_t at = i;
            i += 3;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            const std::size_t begin = i;
            while (i < s.size() && s[i] != '\n') ++i;
            push(TokenKind::DocComment, s.substr(begin, i - begin), at);
            continue;
        }
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        const std::size_t at = i;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
            std::string word = s.substr(at, i - at);
            if (word == "_") push(TokenKind::Underscore, word, at);
            else push(keyword_kind(word), word, at);
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])))) ++i;
            bool is_float = false;
            if (i + 1 < s.size() && s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                is_float = true;
                ++i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            push(is_float ? TokenKind::FloatLiteral : TokenKind::IntLiteral, s.substr(at, i - at), at);
            continue;
        }
        if (c == '"') {
            ++i;
            std::string text;
            bool closed = false;
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (s[i] == '\\' && i + 1 < s.size()) {
                    ++i;
                    text += s[i] == 'n' ? '\n' : s[i];
                    ++i;
                    continue;
                }
                text += s[i++];
            }
            push(closed ? TokenKind::StringLiteral : TokenKind::UnterminatedString, text, at);
            continue;
        }
        if (c == '\'') {
            if (i + 2 < s.size() && s[i + 2] == '\'') {
                push(TokenKind::CharLiteral, s.substr(i + 1, 1), at);
                i += 3;
                continue;
            }
            ++i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
            push(TokenKind::Lifetime, s.substr(at, i - at), at);
            continue;
        }
        bool matched = false;
        for (const Punct& p : kPunct) {
            const std::size_t n = std::strlen(p.text);
            if (s.compare(i, n, p.text) == 0) {
                push(p.kind, p.text, at);
                i += n;
                matched = true;
                break;
            }
        }
        if (!matched) {
            push(TokenKind::Identifier, std::string(1, c), at);
            ++i;
        }
    }
    out.push_back(Token{TokenKind::EndOfFile, "", line, static_cast<int32_t>(s.size() - line_start + 1)});
    return out;
}

std::unique_ptr<ParseResult> parse_source(const std::string& source) {
    auto result = std::make_unique<ParseResult>();
    Parser parser(lex_for_test(source), &result->engine);
    result->module = parser.parse_module();
    return result;
}

std::string print_main_body(const AstModule& module) {
    for (const auto& decl : module.decls) {
        const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (func && func->name == "main" && func->receiver.empty()) return print_tree(func->body.get());
    }
    return "no main";
}

std::string print_statements(const AstModule& module) {
    for (const auto& decl : module.decls) {
        const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (!func || func->name != "main" || !func->body) continue;
        std::string out;
        for (const auto& stmt : func->body->stmts) {
            if (!out.empty()) out += "\n";
            out += print_tree(stmt.get());
        }
        return out;
    }
    return "no main";
}

void expect_statements(const StatementCase& row) {
    auto result = parse_source(row.source);
    EXPECT_EQ(print_statements(*result->module), row.statements) << "source: " << row.source;
    EXPECT_EQ(result->diagnostics(), row.diagnostics) << "source: " << row.source;
}

}  // namespace kest::testing
