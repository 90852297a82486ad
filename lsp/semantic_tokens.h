// Colouring a whole document from the light scanner's tokens, in the
// protocol's relative encoding (five integers per token).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kest::lsp {

// Indexes into the "tokenTypes" legend announced by "initialize".
enum class SemanticTokenType : int32_t {
    Keyword = 0,
    Function,
    Type,
    Variable,
    Parameter,
    Property,
    Number,
    String,
    Comment,
    Macro,
    EnumMember,
    Method,
    Namespace,
};

// Bits over the "tokenModifiers" legend.
enum SemanticTokenModifier : int32_t {
    ModNone = 0,
    ModDeclaration = 1,
    ModReadonly = 2,
    ModDefaultLibrary = 4,
};

const std::unordered_set<std::string>& primitive_type_names();
const std::unordered_set<std::string>& builtin_call_names();

std::vector<int32_t> compute_semantic_tokens(std::string_view text);

}  // namespace kest::lsp
