/*
 * Keeps names in a program from clashing with words of the host language by marking them with a
 * prefix that can be taken off again. The renaming edits the token list in place and changes only
 * text, so kinds, positions and the number of tokens stay as they were. The stripping works on
 * plain text and does not consult the word set.
 */
#include "frontend/lexer/reserved_words.h"

namespace kest::frontend {

const std::unordered_set<std::string>& reserved_words() {
    static const std::unordered_set<std::string> words = {
        "alignas",      "alignof",     "and",          "and_eq",           "asm",
        "bitand",       "bitor",       "case",         "catch",            "char8_t",
        "char16_t",     "char32_t",    "class",        "compl",            "concept",
        "const_cast",   "consteval",   "constexpr",    "constinit",        "co_await",
        "co_return",    "co_yield",    "decltype",     "default",          "delete",
        "do",           "double",      "dynamic_cast", "explicit",         "export",
        "extern",       "friend",      "goto",         "inline",           "long",
        "mutable",      "namespace",   "noexcept",     "not",              "not_eq",
        "nullptr",      "operator",    "or",           "or_eq",            "private",
        "protected",    "public",      "register",     "reinterpret_cast", "requires",
        "short",        "signed",      "sizeof",       "static_assert",    "static_cast",
        "switch",       "template",    "this",         "thread_local",     "throw",
        "try",          "typedef",     "typeid",       "typename",         "union",
        "unsigned",     "using",       "virtual",      "volatile",         "wchar_t",
        "xor",          "xor_eq",
    };
    return words;
}

void rename_reserved_words(TokenList& tokens) {
    const auto& words = reserved_words();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& tok = tokens[i];
        // A token of a keyword kind keeps its text even when its word is in the set. A second run
        // changes nothing, since a prefixed name is no longer in the set.
        if (tok.kind != TokenKind::Identifier || !words.contains(tok.text)) continue;
        // In #[inline] the name at i has the hash at i - 2 and the bracket at i - 1; testing i
        // first keeps the unsigned index from wrapping.
        const bool attribute_name =
            i >= 2 && tokens[i - 2].kind == TokenKind::Hash && tokens[i - 1].kind == TokenKind::LBracket;
        if (attribute_name) continue;
        tok.text.insert(0, kReservedPrefix);
    }
}

std::string strip_reserved_prefix(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(kReservedPrefix, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        pos = hit + kReservedPrefix.size();
    }
    // Copies what follows the last prefix, or the whole text if there was none: "kest_kw_class x"
    // has its hit at 0, pos becomes 8, and "class x" is added here.
    out.append(text, pos, std::string_view::npos);
    return out;
}

}  // namespace kest::frontend
