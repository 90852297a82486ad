// A light scanner over raw document text for colouring and folding: it keeps
// comments, knows no keywords, never fails, and cuts constructs that span
// lines into one token per line. Positions are 0-based, in bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::lsp {

enum ScanKind : int32_t {
    ScanWord = 0,
    ScanNumber = 1,
    ScanString = 2,  // also character literals
    ScanComment = 3,
    ScanPunct = 4,
};

struct ScanToken {
    int32_t kind = ScanPunct;
    int32_t line = 0;
    int32_t column = 0;
    int32_t length = 0;
    std::string text;  // empty for strings and comments
};

std::vector<ScanToken> scan_source(std::string_view text);
// The same, also listing in `continued_lines` (ascending) every line that begins inside a
// string or comment opened on an earlier line.
std::vector<ScanToken> scan_source(std::string_view text, std::vector<int32_t>* continued_lines);

// Whether tokens[index] exists, is punctuation and has exactly this text.
bool scan_token_is_punct(const std::vector<ScanToken>& tokens, size_t index, std::string_view text);

// Whether every byte is an upper-case ASCII letter, a digit or '_' (true for "").
bool is_constant_name(std::string_view text);

}  // namespace kest::lsp
