// Where the string literals of one text end, remembered.
//
// The rewriting passes ask at many quotes of a text; on a long line the walks from
// different quotes run over the same bytes (an unclosed string is walked to the line
// end from every quote that opens one). The walk from a byte always ends the same way,
// so each byte's answer is kept and every byte is walked at most once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/string_scan.h"

namespace kest::frontend {

class StringEndCache {
public:
    // Keeps a reference: the text must outlive the cache and stay unchanged.
    explicit StringEndCache(const std::string& text) : text_(text), braces_(text) {}

    // The same answer as find_string_end(text, quote).
    std::size_t end_of(std::size_t quote);

    // The same answer as match_interpolation_brace(text, open, close, nullptr).
    bool interpolation_at(std::size_t open, std::size_t& close);

private:
    const std::string& text_;
    std::vector<std::size_t> walk_end_;                   // per byte: the walk's answer from there
    InterpolationScanner braces_;
    std::vector<std::size_t> path_;
};

}  // namespace kest::frontend
