// Words of the host language that a kest program may use as names, and the
// prefix that keeps them apart from the host's own words.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "frontend/lexer/token.h"

namespace kest::frontend {

inline constexpr std::string_view kReservedPrefix = "kest_kw_";

// The fixed set, built on first use.
const std::unordered_set<std::string>& reserved_words();

// Prefixes every Identifier token spelled like a reserved word, except a name
// directly after `#[` (an attribute name).
void rename_reserved_words(TokenList& tokens);

// Removes every occurrence of the prefix in one left-to-right pass.
std::string strip_reserved_prefix(std::string_view text);

}  // namespace kest::frontend
