// `make count { body }` blocks, also written over several lines, become
// make_vec(count, || body).
//
// Finding the brace after `make` and its matching closing brace walks the text
// outside strings. Done naively from every `make`, a text full of `make` words
// without a block is walked once per word; the walk from a given byte outside strings
// always goes the same way, so its stops and brace matches are remembered per byte.
#include <cstddef>
#include <string>
#include <vector>

#include "frontend/rewriting/desugar.h"
#include "frontend/text/source_map.h"
#include "frontend/text/string_end_cache.h"
#include "frontend/text/string_scan.h"

namespace kest::frontend {

namespace {

bool is_ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class BlockScanner {
public:
    BlockScanner(const std::string& text, StringEndCache& ends) : text_(text), n_(text.size()), ends_(ends) {}

    // First '{' or line feed outside strings from `from` on; n when there is none.
    std::size_t brace_or_line_end(std::size_t from) { return first_stop(from, stop_b_, false); }

    // The closing brace matching the opening brace at `open` (which the walk outside
    // strings reaches), or no_position when the text ends first.
    std::size_t matching_brace(std::size_t open) {
        if (match_.empty()) match_.assign(n_, kUnknown);
        if (match_[open] != kUnknown) return match_[open];
        std::vector<std::size_t> open_braces{open};
        std::size_t cur = next_brace(open + 1);
        for (;;) {
            if (cur >= n_) {
                for (std::size_t b : open_braces) match_[b] = no_position;
                break;
            }
            if (text_[cur] == '}') {
                match_[open_braces.back()] = cur;
                open_braces.pop_back();
                if (open_braces.empty()) break;
                cur = next_brace(cur + 1);
            } else if (match_[cur] == kUnknown) {
                open_braces.push_back(cur);
                cur = next_brace(cur + 1);
            } else if (match_[cur] == no_position) {
                // An inner block that never closes leaves every outer one open too.
                for (std::size_t b : open_braces) match_[b] = no_position;
                break;
            } else {
                cur = next_brace(match_[cur] + 1);
            }
        }
        return match_[open];
    }

private:
    static constexpr std::size_t kUnknown = no_position - 1;

    std::size_t next_brace(std::size_t from) { return first_stop(from, next_brace_, true); }

    // The byte after `p` that the walk outside strings reaches next: a string that
    // closes on its line is skipped whole; any other quote opens a string in which a
    // backslash escapes the next byte, up to the next quote (line feeds included).
    std::size_t successor(std::size_t p) {
        if (text_[p] != '"') return p + 1;
        std::size_t end = ends_.end_of(p);
        if (end != no_position) return end + 1;
        if (quote_after_.empty()) {
            quote_after_.assign(n_ + 2, no_position);
            for (std::size_t i = n_; i-- > 0;) {
                char c = text_[i];
                quote_after_[i] = c == '"' ? i : c == '\\' ? quote_after_[i + 2] : quote_after_[i + 1];
            }
        }
        std::size_t q = quote_after_[p + 1];
        return q == no_position ? n_ : q + 1;
    }

    std::size_t first_stop(std::size_t from, std::vector<std::size_t>& memo, bool braces) {
        if (memo.empty()) memo.assign(n_, kUnknown);
        path_.clear();
        std::size_t p = from;
        std::size_t result = n_;
        while (p < n_) {
            if (memo[p] != kUnknown) {
                result = memo[p];
                break;
            }
            char c = text_[p];
            if (c == '{' || (braces ? c == '}' : c == '\n')) {
                result = p;
                break;
            }
            path_.push_back(p);
            p = successor(p);
        }
        for (std::size_t q : path_) memo[q] = result;
        return result;
    }

    const std::string& text_;
    const std::size_t n_;
    StringEndCache& ends_;
    std::vector<std::size_t> stop_b_, next_brace_, match_, quote_after_, path_;
};

// Copies text[begin, end) without the C white space at both ends (as `trim` does).
void copy_trimmed(MappedText& out, const std::string& text, std::size_t begin, std::size_t end) {
    while (begin < end && is_c_space(text[begin])) ++begin;
    while (end > begin && is_c_space(text[end - 1])) --end;
    out.copy(text, begin, end - begin);
}

}  // namespace

std::string rewrite_make_blocks(const std::string& text, bool& beginner_syntax, OffsetMap* map) {
    const std::size_t n = text.size();
    StringEndCache ends(text);
    BlockScanner scanner(text, ends);
    MappedText out;
    out.text.reserve(n);
    // Bytes from `copied` up to the current position are copied unchanged when the next
    // rewrite (or the end) comes.
    std::size_t copied = 0;
    // Whether the last block tried had an empty body; candidates often share a block.
    std::size_t blank_body_open = no_position;
    bool blank_body = false;
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        char next = i + 1 < n ? text[i + 1] : '\0';
        if (c == '/' && next == '/') {
            std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
            continue;
        }
        if (c == '/' && next == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (c == '"') {
            std::size_t end = ends.end_of(i);
            if (end == no_position) {
                // Through the first later line feed or quote, backslash pairs skipped.
                end = i + 1;
                while (end < n && text[end] != '\n' && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
                if (end >= n) end = n - 1;
            }
            i = end + 1;
            continue;
        }
        if (c == 'm' && text.compare(i, 4, "make") == 0 && (i == 0 || !is_ident_char(text[i - 1])) &&
            (i + 4 == n || is_c_space(text[i + 4]))) {
            std::size_t count_start = i + 4;
            while (count_start < n && is_c_space(text[count_start])) ++count_start;
            std::size_t open = scanner.brace_or_line_end(count_start);
            std::size_t close = open < n && text[open] == '{' ? scanner.matching_brace(open) : no_position;
            if (close != no_position && open != count_start) {
                if (blank_body_open != open) {
                    blank_body_open = open;
                    blank_body = true;
                    for (std::size_t k = open + 1; k < close && blank_body; ++k) blank_body = is_c_space(text[k]);
                }
                if (!blank_body) {
                    out.copy(text, copied, i - copied);
                    out.generate("make_vec(", i);
                    copy_trimmed(out, text, count_start, open);
                    out.generate(", || ", i);
                    copy_trimmed(out, text, open + 1, close);
                    out.generate(")", i);
                    beginner_syntax = true;
                    i = close + 1;
                    copied = i;
                    continue;
                }
            }
        }
        ++i;
    }
    out.copy(text, copied, n - copied);
    if (map) *map = std::move(out.map);
    return std::move(out.text);
}

}  // namespace kest::frontend
