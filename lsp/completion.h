// The fixed completion list: keywords and literal words, builtin types and
// five builtin functions, the same for every document and position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kest::lsp {

struct CompletionItem {
    std::string label;
    int32_t kind = 0;  // the protocol's CompletionItemKind: 14 keyword, 7 class, 3 function
    std::string detail;
    std::string documentation;
};

std::vector<CompletionItem> completion_items();

}  // namespace kest::lsp
