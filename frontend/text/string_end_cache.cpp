/*
 * Finds where a string literal ends by walking from the byte after its quote until a closing
 * quote, a line feed, the end of the text or a byte whose answer is already known. The answer is
 * settled only when the walk stops, so the bytes passed are gathered in runs_ and then all receive
 * it together.
 */
#include "frontend/text/string_end_cache.h"


namespace kest::frontend {

bool StringEndCache::interpolation_at(std::size_t open, std::size_t& close) {
    return braces_.match(open, &close);
}

void StringEndCache::remember(std::size_t from, std::size_t to, std::size_t answer) {
    for (std::size_t p = from; p < to; ++p) {
        walk_end_[p] = answer;
        known_[p >> 6] |= uint64_t{1} << (p & 63);
    }
}

std::size_t StringEndCache::end_of(std::size_t quote) {
    const std::size_t n = text_.size();
    if (quote >= n) return no_position;
    if (!walk_end_) {
        walk_end_.reset(new std::size_t[n]);  // uninitialised: see known_
        known_.assign(n / 64 + 1, 0);
    }
    runs_.clear();
    std::size_t p = quote + 1;
    std::size_t run = p;  // where the current run of the walk began
    std::size_t result = no_position;
    while (p < n) {
        if (known(p)) {
            result = walk_end_[p];
            break;
        }
        const char c = text_[p];
        if (c == '\n' || c == '"') {
            if (c == '"') result = p;
            ++p;  // the last byte read is on the walk too
            break;
        }
        std::size_t close = 0;
        if (c == '\\') {
            // The run takes in the backslash but not the byte after it: a walk begun on that byte
            // would read it unescaped and could end elsewhere.
            runs_.emplace_back(run, p + 1);
            p += 2;
            run = p;
        } else if (c == '{' && interpolation_at(p, close)) {
            runs_.emplace_back(run, p + 1);
            p = close + 1;
            run = p;
        } else {
            ++p;
        }
    }
    if (run < p && run < n) runs_.emplace_back(run, p < n ? p : n);
    for (const auto& [from, to] : runs_) remember(from, to, result);
    return result;
}

}  // namespace kest::frontend
