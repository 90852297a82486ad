#include "frontend/rewriting/desugar.h"

#include <string_view>
#include <vector>

#include "frontend/text/source_map.h"
#include "frontend/text/string_end_cache.h"
#include "frontend/text/string_scan.h"
#include "frontend/text/text_match.h"

namespace kest::frontend {

namespace {

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Net braces of one rewritten line, outside strings, character literals and a
// trailing line comment (block comments are not recognised here).
int brace_delta(const std::string& line) {
    StringEndCache ends(line);
    const std::size_t n = line.size();
    int delta = 0;
    bool in_string = false, in_char = false, escape = false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = line[i];
        if (escape) {
            escape = false;
            continue;
        }
        if ((in_string || in_char) && c == '\\') {
            escape = true;
            continue;
        }
        if (!in_string && !in_char) {
            if (c == '/' && i + 1 < n && line[i + 1] == '/') break;
            if (c == '"') {
                std::size_t end = ends.end_of(i);
                if (end != no_position) {
                    i = end;
                } else {
                    in_string = true;
                }
                continue;
            }
        }
        if (c == '"' && !in_char) {
            in_string = !in_string;
            continue;
        }
        if (c == '\'' && !in_string) {
            if (in_char || (i + 1 < n && line[i + 1] == '\\') || (i + 2 < n && line[i + 2] == '\'')) {
                in_char = !in_char;
                continue;
            }
        }
        if (!in_string && !in_char) {
            if (c == '{') ++delta;
            if (c == '}') --delta;
        }
    }
    return delta;
}

struct LineState {
    int depth = 0;
    std::vector<int> frame_depths;  // depths at which every-frame blocks were opened
    int repeat_counter = 0;
};

// Where a trailing line comment starts, with the blanks before it: the line's length
// when it has none. Strings that close on the line and character literals are passed
// over, so a "//" inside them is no comment; in a string left open there is none.
std::size_t code_length(std::string_view line) {
    std::size_t slash = line.find("//");
    if (slash == std::string_view::npos) return line.size();
    const std::string copy(line);
    StringEndCache ends(copy);
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = line[i];
        if (c == '"') {
            std::size_t end = ends.end_of(i);
            if (end == no_position) return n;
            i = end;
        } else if (c == '\'' && ((i + 1 < n && line[i + 1] == '\\') || (i + 2 < n && line[i + 2] == '\''))) {
            std::size_t close = line.find('\'', i + 2);
            if (close == std::string_view::npos || close > i + 4) continue;
            i = close;
        } else if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            while (i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t')) --i;
            return i;
        }
    }
    return n;
}

// Rewrites one line (which starts at `at` of the text) into `out`.
void rewrite_line(std::string_view line, std::size_t at, LineState& state, bool& beginner_syntax,
                  MappedText& out) {
    MappedText local;
    auto copy = [&](std::string_view part) {
        local.copy(line, static_cast<std::size_t>(part.data() - line.data()), part.size());
    };
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '}' && !state.frame_depths.empty() &&
        state.depth == state.frame_depths.back() + 1) {
        copy(line.substr(0, first));
        local.generate("});", first);
        copy(line.substr(first + 1));
        state.frame_depths.pop_back();
        beginner_syntax = true;
    } else {
        // A trailing comment does not stop a rule from matching; it stays after the
        // rewritten statement.
        const std::string_view code = line.substr(0, code_length(line));
        const std::string_view tail = line.substr(code.size());
        // Generated text stands for the beginner word that starts the statement.
        std::size_t word = 0;
        auto gen = [&](std::string_view text) { local.generate(text, word); };
        bool matched = true;
        if (auto m = match_every_frame_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("play_every_frame(|| {");
            state.frame_depths.push_back(state.depth);
        } else if (auto m = match_repeat_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("for __kest_repeat_" + std::to_string(state.repeat_counter++) + " in 0..(");
            copy((*m)[1]);
            gen(") {");
        } else if (auto m = match_for_each_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("for ");
            copy((*m)[1]);
            gen(" in ");
            copy((*m)[2]);
        } else if (auto m = !code.empty() && code.back() == '\r' ? match_for_each_line(code.substr(0, code.size() - 1))
                                                                  : std::nullopt) {
            // A CRLF document: the carriage return ends the line and stays in the output.
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("for ");
            copy((*m)[1]);
            gen(" in ");
            copy((*m)[2]);
            copy(code.substr(code.size() - 1));
        } else if (auto m = match_say_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("println(");
            copy((*m)[1]);
            gen(");");
        } else if (auto m = match_ask_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("let ");
            copy((*m)[1]);
            gen(" = read_line();");
        } else if (auto m = match_fade_line(code)) {
            word = (*m)[0].size();
            copy((*m)[0]);
            gen("fade(");
            copy((*m)[1]);
            gen(", ");
            copy((*m)[2]);
            gen(");");
        } else {
            matched = false;
            copy(line);
        }
        if (matched) {
            copy(tail);
            beginner_syntax = true;
        }
    }

    OffsetMap replaced;
    std::string numbers = replace_ask_number(local.text, &replaced);
    if (!replaced.empty()) {
        beginner_syntax = true;
        local.map = compose(replaced, local.map);
        local.text = std::move(numbers);
    }
    replaced = OffsetMap();
    std::string vectors = replace_inline_make(local.text, &replaced);
    if (!replaced.empty()) {
        beginner_syntax = true;
        local.map = compose(replaced, local.map);
        local.text = std::move(vectors);
    }
    state.depth += brace_delta(local.text);
    out.append(local.text, local.map, at);
}

// Every line is empty or a line comment once trimmed (a block comment counts as code).
bool only_blanks_and_comments(std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::size_t b = 0;
        while (b < line.size() && is_c_space(line[b])) ++b;
        if (b < line.size() && line.substr(b, 2) != "//") return false;
        if (nl == std::string_view::npos) return true;
        start = nl + 1;
    }
}

}  // namespace

namespace {

// Whether the `is` at `at` is a word of its own to the scan below: no word byte follows,
// and the word bytes before it, if any, are all digits (a run of digits is no word, so
// in "3is" a word starts at the `i`).
bool is_word_is(const std::string& text, std::size_t at) {
    if (at + 2 < text.size() && is_ident_char(text[at + 2])) return false;
    for (std::size_t b = at; b > 0 && is_ident_char(text[b - 1]); --b) {
        if (text[b - 1] < '0' || text[b - 1] > '9') return false;
    }
    return true;
}

// The next quote, apostrophe or slash at or after a position: in code only these bytes
// change the scan's state. Each byte is searched for with memchr, from where it was last
// found, so the whole text is searched once per byte.
class CodeStops {
public:
    explicit CodeStops(const std::string& text) : text_(text) {}
    std::size_t next(std::size_t from) {
        std::size_t best = text_.size();
        for (int k = 0; k < 3; ++k) {
            if (found_[k] < from || found_[k] == kNotYet) {
                const std::size_t at = text_.find(kStops[k], from);
                found_[k] = at == std::string::npos ? text_.size() : at;
            }
            if (found_[k] < best) best = found_[k];
        }
        return best;
    }

private:
    static constexpr char kStops[3] = {'"', '\'', '/'};
    static constexpr std::size_t kNotYet = static_cast<std::size_t>(-1);
    const std::string& text_;
    std::size_t found_[3] = {kNotYet, kNotYet, kNotYet};
};

// Replaces `is` into `out` when given; without it, stops at the first `is` it would
// replace. Answers whether there is one. Code runs between the bytes that change the
// state are searched for `is` as a whole, since this scan reads every text the lexer gets.
bool scan_is_comparisons(const std::string& text, std::string* out) {
    StringEndCache ends(text);
    CodeStops stops(text);
    const std::size_t n = text.size();
    if (out) out->reserve(n);
    auto copy = [&](std::size_t from, std::size_t to) {
        if (out) out->append(text, from, to - from);
    };
    bool replaced = false;
    bool line_comment = false, block_comment = false, escape = false, in_string = false, in_char = false;
    auto find_is = [&](std::size_t from) {
        const std::size_t at = text.find("is", from);
        return at == std::string::npos ? n : at;
    };
    std::size_t next_is = find_is(0);
    std::size_t i = 0;
    while (i < n) {
        if (line_comment) {
            const std::size_t nl = text.find('\n', i);
            const std::size_t to = nl == std::string::npos ? n : nl + 1;
            copy(i, to);
            i = to;
            line_comment = false;
        } else if (block_comment) {
            const std::size_t close = text.find("*/", i);
            const std::size_t to = close == std::string::npos ? n : close + 2;
            copy(i, to);
            i = to;
            block_comment = false;
        } else if (escape) {
            copy(i, i + 1);
            escape = false;
            ++i;
        } else if (in_string || in_char) {
            // Only a backslash or the closing quote changes anything inside a literal.
            const char quote = in_string ? '"' : '\'';
            std::size_t j = i;
            while (j < n && text[j] != '\\' && text[j] != quote) ++j;
            copy(i, j);
            if (j < n) {
                copy(j, j + 1);
                if (text[j] == '\\') {
                    escape = true;
                } else {
                    in_string = in_char = false;
                }
                ++j;
            }
            i = j;
        } else {
            const std::size_t stop = stops.next(i);
            // `next_is` is kept across runs: searching from each run would read the text
            // after it again and again.
            if (next_is < i) next_is = find_is(i);
            for (; next_is < stop; next_is = find_is(next_is + 2)) {
                if (!is_word_is(text, next_is)) continue;
                if (!out) return true;
                copy(i, next_is);
                *out += "==";
                replaced = true;
                i = next_is + 2;
            }
            copy(i, stop);
            i = stop;
            if (i >= n) break;
            const char c = text[i];
            const char next = i + 1 < n ? text[i + 1] : '\0';
            if (c == '"') {
                // A literal closed on its line is copied whole: an `is` inside its
                // interpolations is the lexer's to replace.
                const std::size_t end = i + 1 < n ? ends.end_of(i) : no_position;
                if (end != no_position) {
                    copy(i, end + 1);
                    i = end + 1;
                } else {
                    copy(i, i + 1);
                    in_string = true;
                    ++i;
                }
            } else if (c == '\'') {
                if (next == '\\' || (i + 2 < n && text[i + 2] == '\'')) in_char = true;
                copy(i, i + 1);
                ++i;
            } else if (next == '*' || next == '/') {  // a slash
                copy(i, i + 2);
                (next == '*' ? block_comment : line_comment) = true;
                i += 2;
            } else {
                copy(i, i + 1);
                ++i;
            }
        }
    }
    return replaced;
}

}  // namespace

std::string rewrite_is_comparisons(const std::string& text, bool& beginner_syntax) {
    std::string out;
    if (scan_is_comparisons(text, &out)) beginner_syntax = true;
    return out;
}

std::string desugar_beginner_lines(const std::string& text, bool& beginner_syntax, OffsetMap* map) {
    MappedText out;
    out.text.reserve(text.size());
    LineState state;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        if (start > 0) out.copy(text, start - 1, 1);
        rewrite_line(std::string_view(text).substr(start, end - start), start, state, beginner_syntax, out);
        start = end + 1;
    }
    if (map) *map = std::move(out.map);
    return std::move(out.text);
}

bool has_implicit_interpolation(const std::string& text) {
    StringEndCache ends(text);
    const std::size_t n = text.size();
    std::size_t close = 0;
    auto interpolation_in = [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            if (text[j] == '{' && ends.interpolation_at(j, close)) return true;
        }
        return false;
    };
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        if (c == '"') {
            if (i > 0 && (text[i - 1] == '#' || text[i - 1] == 'r' || text[i - 1] == 'f')) {
                // Raw and f-strings never interpolate.
                std::size_t q = text.find('"', i + 1);
                if (q == std::string::npos) return false;
                i = q + 1;
            } else if (text.compare(i, 3, "\"\"\"") == 0) {
                std::size_t end = text.find("\"\"\"", i + 3);
                if (end != std::string::npos) {
                    if (interpolation_in(i + 3, end)) return true;
                    i = end + 3;
                } else {
                    std::size_t nl = text.find('\n', i + 3);
                    if (interpolation_in(i + 3, nl == std::string::npos ? n : nl)) return true;
                    if (nl == std::string::npos) return false;
                    i = nl + 1;
                }
            } else {
                std::size_t end = ends.end_of(i);
                std::size_t nl = end == no_position ? text.find('\n', i + 1) : std::string::npos;
                std::size_t stop = end != no_position ? end : (nl == std::string::npos ? n : nl);
                for (std::size_t j = i + 1; j < stop; ++j) {
                    if (text[j] == '\\') {
                        ++j;
                    } else if (text[j] == '{' && ends.interpolation_at(j, close)) {
                        return true;
                    }
                }
                if (end != no_position) {
                    i = end + 1;
                } else if (nl != std::string::npos) {
                    i = nl + 1;
                } else {
                    return false;
                }
            }
        } else if (c == '\'' && ((i + 1 < n && text[i + 1] == '\\') || (i + 2 < n && text[i + 2] == '\''))) {
            std::size_t q = std::string::npos;
            for (std::size_t j = i + 2; j < n && j <= i + 4; ++j) {
                if (text[j] == '\'') {
                    q = j;
                    break;
                }
            }
            i = q != std::string::npos ? q + 1 : i + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            std::size_t nl = text.find('\n', i);
            if (nl == std::string::npos) return false;
            i = nl + 1;
        } else {
            ++i;
        }
    }
    return false;
}

namespace {

bool is_line_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool starts_with_at(std::string_view text, std::size_t at, std::string_view word) {
    return text.compare(at, word.size(), word) == 0;
}

// Whether the word `is` may stand in code: an `is` that follows a letter or an
// underscore is inside a longer word, and so is one followed by a word byte.
bool may_hold_is_word(std::string_view text) {
    for (std::size_t at = text.find("is"); at != std::string_view::npos; at = text.find("is", at + 1)) {
        if (at > 0 && (is_ident_start(text[at - 1]))) continue;
        if (at + 2 < text.size() && is_ident_char(text[at + 2])) continue;
        return true;
    }
    return false;
}

// A conservative test that neither the make blocks nor the line rules can change the
// text: no `make` or `ask_number` followed by a blank anywhere, and no line that starts
// with a beginner word. The `}` that closes an every-frame block needs such a line first.
bool may_hold_line_rule(std::string_view text) {
    // Both words have a 'k' third, a rare letter: one search for it finds either.
    for (std::size_t k = text.find('k', 2); k != std::string_view::npos; k = text.find('k', k + 1)) {
        const std::size_t at = k - 2;
        if (starts_with_at(text, at, "make") && (at + 4 == text.size() || is_c_space(text[at + 4]))) return true;
        if (starts_with_at(text, at, "ask_number")) return true;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t b = start;
        while (b < text.size() && is_line_space(text[b])) ++b;
        // By the first byte, so that most lines are passed after one compare.
        switch (b < text.size() ? text[b] : '\0') {
        case 'e':
            if (starts_with_at(text, b, "every")) return true;
            break;
        case 'r':
            if (starts_with_at(text, b, "repeat")) return true;
            break;
        case 's':
            if (starts_with_at(text, b, "say")) return true;
            break;
        case 'a':
            if (starts_with_at(text, b, "ask")) return true;
            break;
        case 'f':
            if (starts_with_at(text, b, "fade")) return true;
            if (starts_with_at(text, b, "for")) {
                std::size_t e = b + 3;
                while (e < text.size() && is_line_space(text[e])) ++e;
                if (starts_with_at(text, e, "each")) return true;
            }
            break;
        default:
            break;
        }
        std::size_t nl = text.find('\n', b);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return false;
}

DesugarResult desugar(const std::string& text, bool for_lexer, bool shortcut) {
    DesugarResult result;
    bool beginner = false;
    bool interpolation = for_lexer && has_implicit_interpolation(text);

    std::string code;
    OffsetMap rewrite_map;
    bool unchanged = false;
    if (shortcut && !may_hold_line_rule(text)) {
        unchanged = !may_hold_is_word(text);
        if (!unchanged) unchanged = !scan_is_comparisons(text, nullptr);
    }
    if (unchanged) {
        // What the passes hand back for a text they leave alone: the line rules drop a
        // final line feed, and the map is one copied run (none for an empty text).
        code.assign(text, 0, !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size());
        if (!text.empty()) rewrite_map.add_copied(0, 0);
    } else {
        // `is` becomes `==`, of the same length: offsets do not move.
        std::string compared = rewrite_is_comparisons(text, beginner);
        OffsetMap make_map, lines_map;
        std::string made = rewrite_make_blocks(compared, beginner, &make_map);
        code = desugar_beginner_lines(made, beginner, &lines_map);
        rewrite_map = compose(lines_map, make_map);
    }
    OffsetMap declarations_map;
    std::string declarations;
    code = declare_implicit_structs(std::move(code), declarations, beginner, &declarations_map);

    MappedText placed;
    std::size_t prefix = match_module_prefix(code).value_or(0);
    if (!declarations.empty() && !only_blanks_and_comments(std::string_view(code).substr(prefix))) {
        // On the first line of the code, after a leading module line.
        placed.text.reserve(code.size() + declarations.size());
        placed.copy(code, 0, prefix);
        placed.append(declarations, declarations_map, 0);
        placed.copy(code, prefix, code.size() - prefix);
    } else {
        placed.copy(code, 0, code.size());
    }
    result.text = std::move(placed.text);
    result.map = compose(placed.map, rewrite_map);
    result.beginner_syntax = beginner;
    result.changed = interpolation || beginner;
    return result;
}

}  // namespace

// Statements that stand among declarations, beginner statements included, are gathered
// into a generated main by the parser; the text is never wrapped, so declarations stay
// top-level declarations.
DesugarResult desugar_source(const std::string& text, bool for_lexer) { return desugar(text, for_lexer, true); }

DesugarResult desugar_source_every_pass(const std::string& text, bool for_lexer) {
    return desugar(text, for_lexer, false);
}

}  // namespace kest::frontend
