// Where the string literals of one text end, remembered.
//
// The rewriting passes ask at many quotes of a text; on a long line the walks from
// different quotes run over the same bytes (an unclosed string is walked to the line
// end from every quote that opens one). The walk from a byte always ends the same way,
// so each byte's answer is kept and every byte is walked at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/text/string_scan.h"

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
    // Whether the walk's answer from byte `p` is known.
    bool known(std::size_t p) const { return (known_[p >> 6] >> (p & 63)) & 1; }
    // Remembers `answer` for the bytes [from, to).
    void remember(std::size_t from, std::size_t to, std::size_t answer);

    const std::string& text_;
    // Per byte the walk passed: the walk's answer from there. Only those entries are ever
    // written or read (the bits of `known_` tell which), so the array is left uninitialised
    // and its pages untouched where no string is.
    std::unique_ptr<std::size_t[]> walk_end_;
    std::vector<uint64_t> known_;
    InterpolationScanner braces_;
    // The bytes one walk passed, as runs [first, second): a walk moves byte by byte but
    // for escapes and interpolations, which it jumps over.
    std::vector<std::pair<std::size_t, std::size_t>> runs_;
};

}  // namespace kest::frontend
