/*
 * Walks from an opening quote to its closing quote, stepping over escapes and interpolations, and
 * stores the outcome for the bytes it stopped at.
 */
#include "frontend/string_end_cache.h"


namespace kest::frontend {

namespace {
// Distinct from no_position, which is itself a remembered answer: unclosed.
constexpr std::size_t kUnknown = no_position - 1;
}

bool StringEndCache::interpolation_at(std::size_t open, std::size_t& close) {
    return braces_.match(open, &close);
}

std::size_t StringEndCache::end_of(std::size_t quote) {
    const std::size_t n = text_.size();
    if (quote >= n) return no_position;
    if (walk_end_.empty()) walk_end_.assign(n, kUnknown);
    path_.clear();
    std::size_t p = quote + 1;
    std::size_t result = no_position;
    for (;;) {
        if (p >= n) break;
        if (walk_end_[p] != kUnknown) {
            result = walk_end_[p];
            break;
        }
        char c = text_[p];
        path_.push_back(p);
        if (c == '\n') break;
        if (c == '"') {
            result = p;
            break;
        }
        std::size_t close = 0;
        if (c == '\\') {
            // May land past n when the backslash is the last byte; the bounds check then ends the
            // walk as unclosed.
            p += 2;
        } else if (c == '{' && interpolation_at(p, close)) {
            p = close + 1;
        } else {
            ++p;
        }
    }
    // For "a\"b" asked at 0, bytes 1, 2, 4 and 5 get 5; the escaped quote at 3 stays unknown.
    for (std::size_t q : path_) walk_end_[q] = result;
    return result;
}

}  // namespace kest::frontend
