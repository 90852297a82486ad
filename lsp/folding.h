// Foldable regions of a document: comment runs, import runs and bracketed regions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::lsp {

struct FoldingRange {
    int32_t start_line = 0;
    int32_t end_line = 0;
    std::string kind;  // "comment", "imports", or empty for a bracketed region
};

std::vector<FoldingRange> compute_folding_ranges(std::string_view text);

}  // namespace kest::lsp
