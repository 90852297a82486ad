// Where the bytes of a rewritten text came from in the text the user wrote.
//
// The beginner-syntax rewriting inserts and replaces text, so positions in what the lexer
// reads differ from the editor's on rewritten lines, and a `make` block written over
// several lines moves every later line up. Each rewriting pass records, as it builds its
// output, which runs it copied and which it generated; the passes' maps compose into one,
// and every position that reaches the editor is traced back through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::frontend {

// Offsets of a rewritten text to offsets of its source. A run of the output is either
// copied (byte k of the run is byte in_begin + k of the source) or generated (every byte
// stands for in_begin, the start of the written construct it replaced). An empty map is
// the identity.
class OffsetMap {
public:
    struct Segment {
        std::size_t out_begin = 0;  // the run lasts up to the next segment's out_begin
        std::size_t in_begin = 0;
        bool generated = false;
    };
    struct Origin {
        std::size_t offset = 0;
        bool generated = false;
    };

    // Runs are appended in output order.
    void add_copied(std::size_t out_begin, std::size_t in_begin);
    void add_generated(std::size_t out_begin, std::size_t in_at);

    Origin origin(std::size_t out) const;
    bool empty() const { return segments_.empty(); }
    // True when every output byte is the source byte at the same offset.
    bool is_identity() const;
    const std::vector<Segment>& segments() const { return segments_; }

private:
    std::size_t segment_at(std::size_t out) const;
    std::vector<Segment> segments_;
};

// outer maps C to B, inner maps B to A: the result maps C to A.
OffsetMap compose(const OffsetMap& outer, const OffsetMap& inner);

// A rewritten text built together with its map to the source it is built from.
class MappedText {
public:
    // Appends source[from, from + length).
    void copy(std::string_view source, std::size_t from, std::size_t length);
    // Appends `generated`, standing for the source construct that starts at `at`.
    void generate(std::string_view generated, std::size_t at);
    // Appends a piece built from the source text starting at `in_base`, with its map
    // relative to that text (an empty map: the piece is a plain copy of it).
    void append(std::string_view piece, const OffsetMap& piece_map, std::size_t in_base);

    std::string text;
    OffsetMap map;
};

// Positions (1-based line and byte column) of a rewritten text traced back to the written
// text. Default-constructed it is the identity.
class SourceMap {
public:
    SourceMap() = default;
    SourceMap(const std::string& written, const std::string& rewritten, OffsetMap map);

    struct Position {
        int32_t line = 1;
        int32_t column = 1;
        bool generated = false;  // the position lies in text the rewriting generated
    };
    Position to_written(int32_t line, int32_t column) const;
    bool is_identity() const { return identity_; }

private:
    bool identity_ = true;
    OffsetMap map_;
    std::vector<std::size_t> written_lines_;    // offset of each line's first byte
    std::vector<std::size_t> rewritten_lines_;
    std::size_t written_size_ = 0;
    std::size_t rewritten_size_ = 0;
};

}  // namespace kest::frontend
