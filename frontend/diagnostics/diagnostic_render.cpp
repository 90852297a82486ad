// Text and JSON reports of an engine's diagnostics, for readers outside the editor.
#include <algorithm>
#include <cstdint>
#include <string>

#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// The word goes into both reports, so changing one alters the JSON `kind` value as well as the
// text heading. A value outside the four kinds leaves the switch and becomes "diag".
const char* kind_name(DiagnosticKind kind) {
    switch (kind) {
        case DiagnosticKind::Error: return "error";
        case DiagnosticKind::Warning: return "warning";
        case DiagnosticKind::Note: return "note";
        case DiagnosticKind::Help: return "help";
    }
    return "diag";
}

// Counts the characters n takes when printed, minus sign included: 0 gives 1, 1000 gives 4, and
// -12 starts at 2 for sign and first digit and ends at 3.
int decimal_width(int64_t n) {
    int width = n < 0 ? 2 : 1;
    for (int64_t v = n < 0 ? -n : n; v >= 10; v /= 10) ++width;
    return width;
}

// A number wider than the width is written in full, not cut, because the fill is then negative and
// the loop does not run.
void write_right_aligned(std::ostream& out, int64_t n, int width) {
    for (int fill = width - decimal_width(n); fill > 0; --fill) out << ' ';
    out << n;
}

void write_blanks(std::ostream& out, int count) {
    for (; count > 0; --count) out << ' ';
}

// Blanks up to the column, with a tab wherever the source has one, so the marker
// lines up under the text however tabs are shown.
void write_marker_indent(std::ostream& out, const std::string& text, int32_t column) {
    // Columns count bytes from 1, so column 1 gets no indent. Positions past the end of the text
    // get blanks.
    for (int64_t pos = 1; pos < column; ++pos) {
        const bool tab = static_cast<std::size_t>(pos) <= text.size() && text[static_cast<std::size_t>(pos) - 1] == '\t';
        out << (tab ? '\t' : ' ');
    }
}

// The marker rows in render_text build the same gutter by hand (three blanks, the width, a bar),
// so a change here must be made there too or the marker leaves its column.
void write_excerpt_line(std::ostream& out, int64_t number, int width, const std::string& text) {
    out << "   ";
    write_right_aligned(out, number, width);
    out << " | " << text << '\n';
}

void write_quoted(std::ostream& out, std::string_view text) { out << '"' << json_escape(text) << '"'; }

}  // namespace

void DiagnosticEngine::render_text(std::ostream& out) const {
    for (const Diagnostic& d : diagnostics) {
        out << kind_name(d.kind);
        if (!d.code.empty()) out << '[' << d.code << ']';
        out << ": " << d.message << '\n';

        const std::string& location_file = d.file.empty() ? primary_file : d.file;
        if (!location_file.empty()) {
            out << "  --> " << location_file << ':' << d.line << ':' << d.column << '\n';
        } else {
            out << "  --> line " << d.line << ", column " << d.column << '\n';
        }

        const std::vector<std::string>& lines = lines_of(d.file);
        const std::string text = line_at(lines, d.line);
        // An empty result means a line outside the source or a blank one; either way the report
        // keeps its heading and drops the excerpt.
        if (!text.empty()) {
            const int64_t line_count = static_cast<int64_t>(lines.size());
            const int64_t widest = std::min<int64_t>(int64_t{d.line} + 1, line_count);
            const int width = std::max(3, decimal_width(widest));
            if (d.line > 1) {
                const std::string previous = line_at(lines, d.line - 1);
                if (!previous.empty()) write_excerpt_line(out, d.line - 1, width, previous);
            }
            write_excerpt_line(out, d.line, width, text);

            out << "   ";
            write_blanks(out, width);
            out << " | ";
            write_marker_indent(out, text, d.column);
            out << '^';
            // Signed arithmetic: a column past the end of the line gives a
            // negative rest and so no tildes.
            const int64_t rest = static_cast<int64_t>(text.size()) - d.column + 1;
            // The caret covers the first character, hence the minus one, and the marker stops at
            // the end of the line. With 10 characters, column 8 and length 5, rest is 3, so two
            // tildes follow the caret. A length of 0 counts as 1 and gives the caret alone.
            const int64_t tildes = std::min<int64_t>(rest, std::max<int32_t>(d.length, 1)) - 1;
            for (int64_t i = 0; i < tildes; ++i) out << '~';
            out << '\n';

            if (d.line < line_count) {
                const std::string next = line_at(lines, d.line + 1);
                if (!next.empty()) write_excerpt_line(out, int64_t{d.line} + 1, width, next);
            }
        }

        for (const RelatedNote& r : d.related) {
            out << "  note: " << r.label;
            // Notes are looked up in the lines of the diagnostic's own file, so a note's line
            // number has to refer to that file.
            const std::string note_text = line_at(lines, r.line);
            if (note_text.empty()) {
                out << " (line " << r.line << ")\n";
                continue;
            }
            out << '\n';
            const int width = std::max(3, decimal_width(r.line));
            write_excerpt_line(out, r.line, width, note_text);
            out << "   ";
            write_blanks(out, width);
            out << " | ";
            write_marker_indent(out, note_text, r.column);
            // One dash marks the start of the note; its length appears in the JSON report alone.
            out << "-\n";
        }

        if (!d.help.empty()) out << "  help: " << d.help << '\n';
        if (!d.suggestion.empty()) out << "  suggestion: " << d.suggestion << '\n';
        out << '\n';
    }
}

// Unlike the text report, this writes every key even when its value is empty, so readers can rely
// on the keys being there. Line feeds inside values are escaped, which keeps the whole report on
// one line.
std::ostream& DiagnosticEngine::render_json(std::ostream& out) const {
    out << "{\"schema\":\"kest.diagnostics.v1\",\"file\":";
    write_quoted(out, primary_file);
    out << ",\"diagnostics\":[";
    bool first = true;
    for (const Diagnostic& d : diagnostics) {
        if (!first) out << ',';
        first = false;
        out << "{\"kind\":";
        write_quoted(out, kind_name(d.kind));
        out << ",\"file\":";
        write_quoted(out, d.file.empty() ? primary_file : d.file);
        out << ",\"code\":";
        write_quoted(out, d.code);
        out << ",\"message\":";
        write_quoted(out, d.message);
        out << ",\"line\":" << d.line << ",\"column\":" << d.column << ",\"length\":" << d.length;
        out << ",\"help\":";
        write_quoted(out, d.help);
        out << ",\"suggestion\":";
        write_quoted(out, d.suggestion);
        out << ",\"related\":[";
        bool first_note = true;
        for (const RelatedNote& r : d.related) {
            if (!first_note) out << ',';
            first_note = false;
            out << "{\"line\":" << r.line << ",\"column\":" << r.column << ",\"length\":" << r.length
                << ",\"label\":";
            write_quoted(out, r.label);
            out << '}';
        }
        out << "]}";
    }
    out << "]}\n";
    return out;
}

// Returns the escaped text without surrounding quotes; write_quoted adds those.
std::string json_escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: {
                // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the
                // test below as a control character. The cast prevents that, so such bytes are
                // copied unchanged.
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20) {
                    // A raw control character would make the report invalid JSON.
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
            }
        }
    }
    return out;
}

}  // namespace kest::frontend
