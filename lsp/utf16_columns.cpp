/*
 * Converts columns within a line between bytes of UTF-8 text and UTF-16 units, in both directions.
 * The conversions share step_at(), so they agree on how malformed bytes count. The free functions
 * scan one line from its start, while Utf16Columns scans the text once, leaves marks along each
 * line and later resumes from the nearest one. Zero and negative columns pass through unchanged.
 */
#include "lsp/utf16_columns.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "lsp/json_text.h"
#include "lsp/json_value.h"

namespace kest::lsp {

namespace {

struct Step {
    std::size_t bytes;
    int units;
};

// The character that starts at line[i]: its bytes and its UTF-16 units. Overlong
// forms, surrogates and values past U+10FFFF are invalid, one unit per byte.
Step step_at(std::string_view line, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    auto follows = [&](std::size_t k, unsigned lo, unsigned hi) {
        // The length test comes first, so a character cut off by the end of the line is not read
        // past it.
        return k < line.size() && byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned lead = byte(i);
    if (lead < 0x80) return {1, 1};
    // C0 and C1 could only start overlong forms, so they reach the last return, as stray
    // continuation bytes do. When a follower does not fit, only the lead is consumed and the next
    // byte is judged afresh.
    if (lead >= 0xC2 && lead <= 0xDF) return follows(i + 1, 0x80, 0xBF) ? Step{2, 1} : Step{1, 1};
    if (lead >= 0xE0 && lead <= 0xEF) {
        // Only the second byte's range narrows: E0 9F BF would be an overlong U+07FF, and ED A0 80
        // the surrogate U+D800.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, lo, hi) && follows(i + 2, 0x80, 0xBF) ? Step{3, 1} : Step{1, 1};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F4 90 80 80 would be U+110000. Valid characters here lie above U+FFFF and take a
        // surrogate pair: F0 9F 98 80 is four bytes, two units.
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, lo, hi) && follows(i + 2, 0x80, 0xBF) && follows(i + 3, 0x80, 0xBF) ? Step{4, 2}
                                                                                                  : Step{1, 1};
    }
    return {1, 1};
}

int32_t clamp32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Walks `line` from (byte, units) up to the byte column `target`; past the end of
// the line every further byte counts one unit.
int64_t units_up_to(std::string_view line, std::size_t& byte, int64_t& units, std::size_t target) {
    // Whole characters are taken, so a target inside one counts all of it: in a line holding only
    // C3 A9, byte column 1 gives 1 unit, as column 2 does.
    while (byte < target && byte < line.size()) {
        const Step s = step_at(line, byte);
        byte += s.bytes;
        units += s.units;
    }
    return byte < target ? units + static_cast<int64_t>(target - byte) : units;
}

}  // namespace

int32_t line_utf16_column(std::string_view line, int32_t byte_column) {
    if (byte_column <= 0) return byte_column;
    std::size_t byte = 0;
    int64_t units = 0;
    return clamp32(units_up_to(line, byte, units, static_cast<std::size_t>(byte_column)));
}

int32_t line_byte_column(std::string_view line, int32_t utf16_column) {
    if (utf16_column <= 0) return utf16_column;
    const int64_t target = utf16_column;
    std::size_t byte = 0;
    int64_t units = 0;
    while (units < target && byte < line.size()) {
        const Step s = step_at(line, byte);
        byte += s.bytes;
        units += s.units;
    }
    // A target between the two units of a pair lands after the character: for a four-byte one,
    // target 1 ends at byte 4, and max() stops the overshoot from being subtracted. Past the end,
    // each missing unit adds a byte.
    return clamp32(static_cast<int64_t>(byte) + std::max<int64_t>(0, target - units));
}

Utf16Columns::Utf16Columns(std::string_view text) : text_(text) {
    // In pure ASCII a byte is a unit, so no lines or marks are built and lookups return the column
    // as given.
    ascii_ = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii_) return;
    constexpr std::size_t kMarkSpacing = 4096;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        Line line{start, end, marks_.size(), 0};
        const std::string_view s = text.substr(start, end - start);
        std::size_t byte = 0;
        int64_t units = 0;
        std::size_t next_mark = 0;
        while (byte < s.size()) {
            if (byte >= next_mark) {
                // Offsets count from the start of the text, units from the start of the line. A
                // 10000-byte line of ASCII gets marks at its bytes 0, 4096 and 8192.
                marks_.push_back({start + byte, units});
                next_mark = byte + kMarkSpacing;
            }
            const Step step = step_at(s, byte);
            byte += step.bytes;
            units += step.units;
        }
        // An empty line gets a mark too, since the lookups step back from upper_bound() and need
        // one to land on.
        if (marks_.size() == line.first_mark) marks_.push_back({start, 0});
        line.mark_count = marks_.size() - line.first_mark;
        lines_.push_back(line);
        // Testing after the line is stored keeps the empty line behind a final line feed: "é\n"
        // gives two lines.
        if (end == text.size()) break;
        start = end + 1;
    }
}

int32_t Utf16Columns::to_utf16(int32_t line, int32_t byte_column) const {
    if (ascii_ || byte_column <= 0 || line < 0 || static_cast<std::size_t>(line) >= lines_.size()) {
        return byte_column;
    }
    const Line& l = lines_[static_cast<std::size_t>(line)];
    const std::size_t target = static_cast<std::size_t>(byte_column);
    const auto first = marks_.begin() + static_cast<std::ptrdiff_t>(l.first_mark);
    const auto last = first + static_cast<std::ptrdiff_t>(l.mark_count);
    // The last mark at or before the target (the line's start is always one).
    const auto mark = std::prev(std::upper_bound(first, last, l.start + target,
                                                 [](std::size_t at, const Mark& m) { return at < m.offset; }));
    // With marks at 0, 4096 and 8192, target 5000 resumes at 4096 and walks 904 bytes.
    std::size_t byte = mark->offset - l.start;
    int64_t units = mark->units;
    return clamp32(units_up_to(text_.substr(l.start, l.end - l.start), byte, units, target));
}

int32_t Utf16Columns::to_bytes(int32_t line, int32_t utf16_column) const {
    if (ascii_ || utf16_column <= 0 || line < 0 || static_cast<std::size_t>(line) >= lines_.size()) {
        return utf16_column;
    }
    const Line& l = lines_[static_cast<std::size_t>(line)];
    const int64_t target = utf16_column;
    const auto first = marks_.begin() + static_cast<std::ptrdiff_t>(l.first_mark);
    const auto last = first + static_cast<std::ptrdiff_t>(l.mark_count);
    // Units grow strictly from mark to mark, so they can be searched like offsets.
    const auto mark = std::prev(
        std::upper_bound(first, last, target, [](int64_t units, const Mark& m) { return units < m.units; }));
    const std::string_view s = text_.substr(l.start, l.end - l.start);
    std::size_t byte = mark->offset - l.start;
    int64_t units = mark->units;
    while (units < target && byte < s.size()) {
        const Step step = step_at(s, byte);
        byte += step.bytes;
        units += step.units;
    }
    return clamp32(static_cast<int64_t>(byte) + std::max<int64_t>(0, target - units));
}

std::string Utf16Columns::range_json(int32_t line, int32_t byte_column, int32_t byte_length) const {
    const int32_t start = to_utf16(line, byte_column);
    // Both ends are converted because a byte length is not a unit length: in "aéb", column 1 with
    // length 2 becomes units 1 to 2, length 1. The 64-bit sum cannot overflow.
    const int32_t end = to_utf16(line, clamp32(static_cast<int64_t>(byte_column) + byte_length));
    return kest::lsp::range_json(line, start, end - start);
}

BytePosition read_position(std::string_view params, std::string_view text) {
    BytePosition at;
    const JsonValue position = JsonValue(params)["position"];
    at.line = position["line"].int32(-1);
    at.character = position["character"].int32(-1);
    // Only the position's own line is read, as Utf16Columns cuts it (the empty line
    // after a final line feed included): a request must not walk the whole document.
    if (at.line < 0 || at.character <= 0) return at;
    size_t start = 0;
    for (int32_t skipped = 0; skipped < at.line; ++skipped) {
        const size_t nl = text.find('\n', start);
        // For a line beyond the text, the character is returned unconverted.
        if (nl == std::string_view::npos) return at;
        start = nl + 1;
    }
    const size_t end = std::min(text.find('\n', start), text.size());
    at.character = line_byte_column(text.substr(start, end - start), at.character);
    return at;
}

}  // namespace kest::lsp
