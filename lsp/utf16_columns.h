// Columns at the protocol boundary. The front end counts columns in bytes of the
// document's UTF-8 text; the protocol counts a position's "character" in UTF-16
// code units. Every position the server sends is converted here last (after any
// other mapping), and every position it reads is converted here first, from the
// line text of the document the position belongs to.
//
// A character outside the Basic Multilingual Plane counts two units, a byte that
// is not part of a valid UTF-8 character counts one, and a column past the end of
// its line stays past it by the same amount, so out-of-range positions keep their
// meaning. Negative columns (a missing "character" reads as -1) pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::lsp {

// The UTF-16 column of the 0-based byte column of one line (its text without the
// line feed). A byte column inside a character counts that whole character.
int32_t line_utf16_column(std::string_view line, int32_t byte_column);

// The 0-based byte column of a UTF-16 column of one line. A column between the two
// halves of a surrogate pair gives the byte after that character.
int32_t line_byte_column(std::string_view line, int32_t utf16_column);

// Both conversions over a whole text, lines cut at line feeds. The text must outlive
// the object. Building it reads the text once; each conversion then walks at most a
// fixed stretch of its line, in whatever order positions are asked for, so
// converting every token or diagnostic of a document stays linear.
class Utf16Columns {
public:
    explicit Utf16Columns(std::string_view text);

    int32_t to_utf16(int32_t line, int32_t byte_column) const;
    int32_t to_bytes(int32_t line, int32_t utf16_column) const;

    // A one-line range in the compact style (as `range_json`), from a byte column
    // and a byte length.
    std::string range_json(int32_t line, int32_t byte_column, int32_t byte_length) const;

private:
    // A character boundary: its offset in the text and the units before it on its line.
    struct Mark {
        std::size_t offset;
        int64_t units;
    };
    // The marks of one line: its start, then one at least every few kilobytes.
    struct Line {
        std::size_t start;
        std::size_t end;  // before the line feed
        std::size_t first_mark;
        std::size_t mark_count;
    };

    std::string_view text_;
    bool ascii_ = true;  // then both conversions change nothing
    std::vector<Line> lines_;
    std::vector<Mark> marks_;
};

// A request's position.line and position.character (-1 when missing), the character
// converted to a byte column of `text`, the document the request names ("" when
// there is none).
struct BytePosition {
    int32_t line = -1;
    int32_t character = -1;
};
BytePosition read_position(std::string_view params, std::string_view text);

}  // namespace kest::lsp
