/*
 * Builds run-based maps between a rewritten text and its source, and turns rewritten lines and
 * columns into written ones. MappedText records a run at the current text length before it appends
 * the bytes, so map and text grow together and the runs arrive in ascending output order, which
 * the binary searches depend on. compose joins the maps of two passes into one. SourceMap takes
 * the finished map, indexes the line starts of both texts, and goes from position to offset,
 * through origin, and back to a position.
 */
#include "frontend/text/source_map.h"

#include <algorithm>
#include <limits>

namespace kest::frontend {

namespace {

// Stands for the end of the last outer run in compose, which has no successor to bound it.
constexpr std::size_t kOpenEnd = std::numeric_limits<std::size_t>::max();

// Offset 0 goes in first, so even an empty text has one line. "ab\ncd\n" gives 0, 3 and 6: a final
// line feed opens an empty last line.
std::vector<std::size_t> line_starts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') starts.push_back(i + 1);
    }
    return starts;
}

}  // namespace

void OffsetMap::add_copied(std::size_t out_begin, std::size_t in_begin) {
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        // A run that simply continues the previous copy needs no segment of its own.
        if (!last.generated && last.in_begin + (out_begin - last.out_begin) == in_begin) return;
        // A previous run that starts at the same output offset holds no bytes, so it is
        // overwritten and out_begin stays strictly increasing.
        if (last.out_begin == out_begin) {
            last = {out_begin, in_begin, false};
            return;
        }
    }
    segments_.push_back({out_begin, in_begin, false});
}

void OffsetMap::add_generated(std::size_t out_begin, std::size_t in_at) {
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        if (last.generated && last.in_begin == in_at) return;
        if (last.out_begin == out_begin) {
            last = {out_begin, in_at, true};
            return;
        }
    }
    segments_.push_back({out_begin, in_at, true});
}

// Gives the last run that starts at or before `out`, or run 0 when `out` lies ahead of them all.
// The map must not be empty, which origin checks first.
std::size_t OffsetMap::segment_at(std::size_t out) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), out,
                               [](std::size_t value, const Segment& s) { return value < s.out_begin; });
    return it == segments_.begin() ? 0 : static_cast<std::size_t>(it - segments_.begin()) - 1;
}

OffsetMap::Origin OffsetMap::origin(std::size_t out) const {
    if (segments_.empty()) return {out, false};
    const Segment& s = segments_[segment_at(out)];
    if (s.generated || out < s.out_begin) return {s.in_begin, s.generated};
    return {s.in_begin + (out - s.out_begin), false};
}

bool OffsetMap::is_identity() const {
    return segments_.empty() ||
           (segments_.size() == 1 && !segments_[0].generated && segments_[0].out_begin == 0 &&
            segments_[0].in_begin == 0);
}

OffsetMap compose(const OffsetMap& outer, const OffsetMap& inner) {
    if (outer.empty()) return inner;
    if (inner.empty()) return outer;
    const auto& outs = outer.segments();
    const auto& ins = inner.segments();
    OffsetMap result;
    for (std::size_t k = 0; k < outs.size(); ++k) {
        const OffsetMap::Segment& s = outs[k];
        if (s.generated) {
            result.add_generated(s.out_begin, inner.origin(s.in_begin).offset);
            continue;
        }
        const std::size_t out_end = k + 1 < outs.size() ? outs[k + 1].out_begin : kOpenEnd;
        // An outer copy of output 10 to 16 from middle offset 4 covers middle 4 to 10; inner runs
        // at 0 and 7 cut it into pieces at output 10 and 13. An open end is passed on as it is,
        // because adding to it could wrap.
        const std::size_t mid_end = out_end == kOpenEnd ? kOpenEnd : s.in_begin + (out_end - s.out_begin);
        // The inner runs that the copied range of the middle text crosses.
        auto it = std::upper_bound(ins.begin(), ins.end(), s.in_begin,
                                   [](std::size_t value, const OffsetMap::Segment& seg) { return value < seg.out_begin; });
        std::size_t j = it == ins.begin() ? 0 : static_cast<std::size_t>(it - ins.begin()) - 1;
        std::size_t mid = s.in_begin;
        while (mid < mid_end) {
            const OffsetMap::Segment& in = ins[j];
            const std::size_t out_at = s.out_begin + (mid - s.in_begin);
            if (in.generated) {
                result.add_generated(out_at, in.in_begin);
            } else {
                // Ahead of the first inner run the unsigned difference would wrap, so the piece
                // starts at in_begin itself.
                result.add_copied(out_at, in.in_begin + (mid >= in.out_begin ? mid - in.out_begin : 0));
            }
            if (j + 1 >= ins.size()) break;
            mid = ins[j + 1].out_begin;
            ++j;
        }
    }
    return result;
}

void MappedText::copy(std::string_view source, std::size_t from, std::size_t length) {
    if (length == 0) return;
    map.add_copied(text.size(), from);
    text.append(source.substr(from, length));
}

void MappedText::generate(std::string_view generated, std::size_t at) {
    if (generated.empty()) return;
    map.add_generated(text.size(), at);
    text.append(generated);
}

void MappedText::append(std::string_view piece, const OffsetMap& piece_map, std::size_t in_base) {
    if (piece.empty()) return;
    const std::size_t out_base = text.size();
    if (piece_map.empty()) {
        map.add_copied(out_base, in_base);
    } else {
        for (const OffsetMap::Segment& s : piece_map.segments()) {
            // A run starting at or past the end of the piece covers none of its bytes and would
            // claim whatever is appended next.
            if (s.out_begin >= piece.size()) break;
            if (s.generated) {
                map.add_generated(out_base + s.out_begin, in_base + s.in_begin);
            } else {
                map.add_copied(out_base + s.out_begin, in_base + s.in_begin);
            }
        }
    }
    text.append(piece);
}

// identity_ is declared ahead of map_, so it is computed before `map` is moved from. For an
// identity the line tables stay empty, and to_written has to return before it indexes them.
SourceMap::SourceMap(const std::string& written, const std::string& rewritten, OffsetMap map)
    : identity_(map.is_identity()), map_(std::move(map)) {
    if (identity_) return;
    written_lines_ = line_starts(written);
    rewritten_lines_ = line_starts(rewritten);
    written_size_ = written.size();
    rewritten_size_ = rewritten.size();
}

SourceMap::Position SourceMap::to_written(int32_t line, int32_t column) const {
    if (identity_) return {line, column, false};
    const std::size_t row = static_cast<std::size_t>(std::clamp<int64_t>(line, 1, static_cast<int64_t>(rewritten_lines_.size()))) - 1;
    const std::size_t col = column > 1 ? static_cast<std::size_t>(column) - 1 : 0;
    // A column past the end of its line runs on into the following lines, and stops at the end of
    // the text.
    const std::size_t out = std::min(rewritten_lines_[row] + col, rewritten_size_);
    OffsetMap::Origin origin = map_.origin(out);
    const std::size_t in = std::min(origin.offset, written_size_);
    auto it = std::upper_bound(written_lines_.begin(), written_lines_.end(), in);
    const std::size_t written_row = static_cast<std::size_t>(it - written_lines_.begin()) - 1;
    Position p;
    p.line = static_cast<int32_t>(written_row + 1);
    p.column = static_cast<int32_t>(in - written_lines_[written_row] + 1);
    p.generated = origin.generated;
    return p;
}

}  // namespace kest::frontend
