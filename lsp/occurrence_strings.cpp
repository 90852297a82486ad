// Names inside strings: the words of interpolations (in plain and triple-quoted strings),
// and the search of a name among them.
#include "lsp/occurrence_search.h"

#include "frontend/limits.h"
#include "frontend/text/string_scan.h"
#include "lsp/json_text.h"

namespace kest::lsp {

namespace detail {

// Finds the words written inside the `{...}` interpolations of string tokens and reports those a
// search asks for. The search members turn a token's 1-based line and column into a line index and
// a quote offset, then hand over to the single-line walk or the triple-quoted one. Both walks use
// one brace scanner that calls a visitor for a word it meets; the name scans wrap that visitor in
// a comparison and push the hits to a list. Offsets are bytes within a line, counted from 0. The
// LineScanners object passed along lets neighbouring strings of a line share one scanner.
void OccurrenceSearch::scan_string_token(LineScanners& scanners, const std::vector<std::string>& lines,
                                         const Token& t, const std::string& name, char lead) {
    if (t.line < 1 || static_cast<size_t>(t.line) > lines.size() || t.column < 1) return;
    const size_t l = static_cast<size_t>(t.line) - 1;
    const std::string& s = lines[l];
    size_t q = static_cast<size_t>(t.column) - 1;
    // Column 9 means byte 8, and that byte must be a quote. A token that begins with something
    // else gives no hits instead of a scan from the wrong place.
    if (q >= s.size() || s[q] != '"') return;
    if (t.kind == TokenKind::MultiLineStringLiteral) {
        scan_triple_names(scanners, lines, l, q, name, lead, out_);
    } else {
        scan_string_names(scanners.at(lines, l), s, q, name, lead, t.line - 1, out_, 0);
    }
}

// Counterpart of scan_string_token that leaves the choice of words to `visit`. It does not write
// to out_, so it can be const and serve searches with different tests.
void OccurrenceSearch::scan_string_words_of(LineScanners& scanners, const std::vector<std::string>& lines, size_t k,
                                            const WordVisitor& visit) const {
    const Token& t = toks_[k];
    if (t.line < 1 || static_cast<size_t>(t.line) > lines.size() || t.column < 1) return;
    const size_t l = static_cast<size_t>(t.line) - 1;
    const size_t q = static_cast<size_t>(t.column) - 1;
    if (q >= lines[l].size() || lines[l][q] != '"') return;
    if (t.kind == TokenKind::MultiLineStringLiteral) {
        scan_triple_words(scanners, lines, l, q, visit);
    } else {
        scan_string_words(scanners.at(lines, l), lines[l], q, t.line - 1, visit, 0);
    }
}

// A name inside an interpolation at the position: the string token, the word's byte
// offset, the word, and whether a '.' stands before it.
bool OccurrenceSearch::string_target(int32_t line, int32_t character, size_t& token, size_t& at, std::string& word,
                                     bool& member) {
    // Split only once a string may hold the position: most positions (a comment, a
    // keyword) are in none, and splitting costs a copy of the whole text.
    std::vector<std::string> lines;
    bool split = false;
    LineScanners scanners;
    bool found = false;
    for (size_t k = 0; k < toks_.size() && !found; ++k) {
        const Token& t = toks_[k];
        const bool single = t.kind == TokenKind::StringLiteral && t.line == static_cast<int64_t>(line) + 1;
        // A triple-quoted string may begin lines above the position, so one that starts at or
        // before it is tried, while a plain string must start on the line itself. Widening keeps
        // line + 1 from overflowing at the largest 32-bit line.
        const bool multi = t.kind == TokenKind::MultiLineStringLiteral && t.line <= static_cast<int64_t>(line) + 1;
        if (!single && !multi) continue;
        if (!split) {
            lines = split_lines(text_);
            split = true;
        }
        scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
            // Both ends count: a 3-byte word at offset 5 is hit by characters 5 to 8. `found` is
            // tested again here because the walk of this string goes on after a hit.
            if (found || l != line || static_cast<int64_t>(from) > character ||
                character > static_cast<int64_t>(from + length))
                return;
            found = true;
            token = k;
            at = from;
            word = lines[l].substr(from, length);
            member = before == '.';
        });
    }
    return found;
}

// Is the byte before a name the one the search asks for: '.' for a member-like name,
// '$' for a macro parameter, neither for a plain name.
bool lead_matches(char before, char lead) {
    if (lead == '.' || lead == '$') return before == lead;
    return before != '.' && before != '$';
}

void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth);

// The words inside the braces of one interpolation, `open` and `close` its braces.
void scan_brace_words(frontend::InterpolationScanner& scan, const std::string& s, size_t open, size_t close,
                      int32_t line0, const WordVisitor& visit, int depth) {
    size_t j = open + 1;
    while (j < close) {
        char c = s[j];
        if (c == '"') {
            // A quote inside the braces opens a nested string. Its plain text gives no words, but
            // its own interpolations do, one level deeper.
            scan_string_words(scan, s, j, line0, visit, depth + 1);
            size_t nested_end = scan.string_end(j);
            if (nested_end == frontend::no_position) break;
            j = nested_end + 1;
        } else if (is_word_start(c) && !is_word_byte(s[j - 1])) {
            // The word stops at a non-word byte or at the closing brace. In `{3x}` nothing is
            // visited: 3 cannot start a word, and x has a word byte before it.
            size_t w = j;
            while (w < close && is_word_byte(s[w])) ++w;
            visit(line0, j, w - j, s[j - 1]);
            j = w;
        } else {
            ++j;
        }
    }
}

void scan_string_words(frontend::InterpolationScanner& scan, const std::string& s, size_t quote, int32_t line0,
                       const WordVisitor& visit, int depth) {
    // Nested strings recurse through scan_brace_words, so the depth limit bounds the stack; deeper
    // words are left out.
    if (depth > frontend::kMaxNestingDepth) return;
    size_t end = scan.string_end(quote);
    // A string without a closing quote is read to the end of its line.
    if (end == frontend::no_position) end = s.size();
    size_t i = quote + 1;
    while (i < end) {
        size_t close = 0;
        if (s[i] == '\\') {
            // An escape takes two bytes, so the brace of `\{` does not open an interpolation.
            i += 2;
        } else if (s[i] == '{' && scan.match(i, &close)) {
            scan_brace_words(scan, s, i, close, line0, visit, depth);
            i = close + 1;
        } else {
            ++i;
        }
    }
}

void scan_triple_words(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const WordVisitor& visit) {
    if (line0 >= lines.size() || lines[line0].compare(quote, 3, "\"\"\"") != 0) return;
    size_t i = quote + 3;
    // Lines after the first are read from byte 0; the first starts past its three quotes.
    for (size_t l = line0; l < lines.size(); ++l, i = 0) {
        const std::string& s = lines[l];
        // No escapes: a backslash is content, and the first three quotes outside the
        // braces close the string. An interpolation never spans lines.
        while (i < s.size()) {
            size_t close = 0;
            if (s[i] == '"' && s.compare(i, 3, "\"\"\"") == 0) return;
            if (s[i] == '{' && scanners.at(lines, l).match(i, &close)) {
                scan_brace_words(scanners.at(lines, l), s, i, close, static_cast<int32_t>(l), visit, 0);
                i = close + 1;
            } else {
                ++i;
            }
        }
    }
}

void scan_string_names(frontend::InterpolationScanner& scan, const std::string& s, size_t quote,
                       const std::string& name, char lead, int32_t line0, std::vector<Occurrence>& out, int depth) {
    scan_string_words(scan, s, quote, line0,
                      [&](int32_t l, size_t at, size_t length, char before) {
                          // Comparing the length first keeps `count` from matching the start of
                          // `counter`.
                          if (length == name.size() && s.compare(at, length, name) == 0 && lead_matches(before, lead))
                              out.push_back({l, static_cast<int32_t>(at), false});
                      },
                      depth);
}

void scan_triple_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0, size_t quote,
                       const std::string& name, char lead, std::vector<Occurrence>& out) {
    scan_triple_words(scanners, lines, line0, quote, [&](int32_t l, size_t at, size_t length, char before) {
        if (length == name.size() && lines[l].compare(at, length, name) == 0 && lead_matches(before, lead))
            out.push_back({l, static_cast<int32_t>(at), false});
    });
}

}  // namespace detail

using namespace detail;

void scan_interpolated_names(frontend::InterpolationScanner& scan, const std::string& line_text, size_t quote,
                             const std::string& name, bool after_dot, int32_t line0, std::vector<Occurrence>& out) {
    scan_string_names(scan, line_text, quote, name, after_dot ? '.' : '\0', line0, out, 0);
}

frontend::InterpolationScanner& LineScanners::at(const std::vector<std::string>& lines, size_t line0) {
    // One scanner is kept, for the line asked for last. A request for another line replaces it,
    // which ends the life of the reference returned before.
    if (!scanner_ || line_ != line0) {
        scanner_.emplace(lines[line0]);
        line_ = line0;
    }
    return *scanner_;
}

void scan_triple_quoted_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0,
                              size_t quote, const std::string& name, bool after_dot, std::vector<Occurrence>& out) {
    scan_triple_names(scanners, lines, line0, quote, name, after_dot ? '.' : '\0', out);
}

}  // namespace kest::lsp
