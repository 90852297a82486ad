#include "frontend/text/text_match.h"

#include <algorithm>
#include <functional>

namespace kest::frontend {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// \s of the ECMAScript grammar on bytes.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// `.` of the ECMAScript grammar.
bool is_dot(char c) { return c != '\n' && c != '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

std::size_t skip_spaces(std::string_view s, std::size_t p) {
    while (p < s.size() && is_space(s[p])) ++p;
    return p;
}
std::size_t skip_word(std::string_view s, std::size_t p) {
    while (p < s.size() && is_word(s[p])) ++p;
    return p;
}
// Asked at every byte of a document by some scans: the first byte decides most.
bool at(std::string_view s, std::size_t p, std::string_view literal) {
    if (p > s.size() || s.size() - p < literal.size()) return false;
    if (!literal.empty() && s[p] != literal[0]) return false;
    return s.compare(p, literal.size(), literal) == 0;
}
// \b right before a literal that starts with a word character.
bool word_start(std::string_view s, std::size_t p) { return p == 0 || !is_word(s[p - 1]); }

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Per-line tables that make every continuation test of the lazy groups O(1).
class LineIndex {
public:
    explicit LineIndex(std::string_view line) : s(line), n(line.size()) {
        space_run.assign(n + 1, 0);
        next_non_dot.assign(n + 1, n);
        for (std::size_t i = n; i-- > 0;) {
            space_run[i] = is_space(s[i]) ? space_run[i + 1] + 1 : 0;
            next_non_dot[i] = is_dot(s[i]) ? next_non_dot[i + 1] : i;
        }
        last_dot.assign(n + 1, npos);
        for (std::size_t i = 0; i < n; ++i) {
            last_dot[i] = is_dot(s[i]) ? i : (i > 0 ? last_dot[i - 1] : npos);
        }
        // Smallest t with s[t..] matching \s*;?\s*$ .
        std::size_t t = n;
        while (t > 0 && is_space(s[t - 1])) --t;
        if (t > 0 && s[t - 1] == ';') {
            --t;
            while (t > 0 && is_space(s[t - 1])) --t;
        }
        tail_start = t;
    }

    std::string_view s;
    std::size_t n;
    std::vector<std::size_t> space_run;     // length of the \s run starting at i
    std::vector<std::size_t> next_non_dot;  // first j >= i that `.` does not match, or n
    std::vector<std::size_t> last_dot;      // last j <= i that `.` matches, or npos
    std::size_t tail_start = 0;
};

// \s+(.+?)\s*;?\s*$ at `start`: the span of the group.
std::optional<Span> lazy_group_to_line_end(const LineIndex& x, std::size_t start) {
    std::size_t k = x.space_run[start];
    if (k == 0) return std::nullopt;
    std::size_t s = start + k;
    if (s < x.n) {
        // The group starts at the first non-blank and ends where the tail can begin;
        // giving blanks back to the group cannot avoid a carriage return inside it.
        std::size_t e = std::max(x.tail_start, s + 1);
        if (x.next_non_dot[s] < e) return std::nullopt;
        return Span{s, e};
    }
    // Only blanks follow: the group takes one of them, the last one `.` matches.
    if (x.n < start + 2) return std::nullopt;
    std::size_t j = x.last_dot[x.n - 1];
    if (j == npos || j < start + 1) return std::nullopt;
    return Span{j, j + 1};
}

// \s+(.+?) at `start`, followed by a continuation that itself begins with \s+ and a
// non-blank literal; `rest(p)` tells whether the continuation matches at p.
std::optional<Span> lazy_group_before(const LineIndex& x, std::size_t start,
                                      const std::function<bool(std::size_t)>& rest) {
    std::size_t k = x.space_run[start];
    if (k == 0) return std::nullopt;
    std::size_t s1 = start + k;
    for (std::size_t e = s1 + 1; e <= x.n && is_dot(x.s[e - 1]); ++e) {
        if (rest(e)) return Span{s1, e};
    }
    // Backtracking into the leading blanks: the group becomes one blank, and the
    // continuation then starts inside the same blank run, so it is the same test for
    // every such position.
    if (k < 3 || !rest(s1 - 1)) return std::nullopt;
    std::size_t j = x.last_dot[s1 - 2];
    if (j == npos || j < start + 1) return std::nullopt;
    return Span{j, j + 1};
}

std::string_view piece(std::string_view s, Span span) { return s.substr(span.begin, span.end - span.begin); }

}  // namespace

std::optional<Captures> match_every_frame_line(std::string_view line) {
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "every")) return std::nullopt;
    std::size_t p = a + 5;
    std::size_t q = skip_spaces(line, p);
    if (q == p || !at(line, q, "frame")) return std::nullopt;
    std::size_t r = skip_spaces(line, q + 5);
    if (r >= line.size() || line[r] != '{') return std::nullopt;
    if (skip_spaces(line, r + 1) != line.size()) return std::nullopt;
    return Captures{line.substr(0, a), {}, {}};
}

std::optional<Captures> match_repeat_line(std::string_view line) {
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "repeat")) return std::nullopt;
    std::size_t start = a + 6;
    if (start >= line.size() || !is_space(line[start])) return std::nullopt;
    LineIndex x(line);
    // \s+times\s*\{\s*$
    auto rest = [&x](std::size_t p) {
        std::size_t m = x.space_run[p];
        if (m == 0 || !at(x.s, p + m, "times")) return false;
        std::size_t r = p + m + 5;
        r += x.space_run[r];
        if (r >= x.n || x.s[r] != '{') return false;
        return r + 1 + x.space_run[r + 1] == x.n;
    };
    auto group = lazy_group_before(x, start, rest);
    if (!group) return std::nullopt;
    return Captures{line.substr(0, a), piece(line, *group), {}};
}

std::optional<Captures> match_for_each_line(std::string_view line) {
    const std::size_t n = line.size();
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "for")) return std::nullopt;
    std::size_t p = skip_spaces(line, a + 3);
    if (p == a + 3 || !at(line, p, "each")) return std::nullopt;
    std::size_t q = skip_spaces(line, p + 4);
    if (q == p + 4 || q >= n || !is_ident_start(line[q])) return std::nullopt;
    std::size_t name_end = skip_word(line, q);
    std::size_t r = skip_spaces(line, name_end);
    if (r == name_end || !at(line, r, "in")) return std::nullopt;
    std::size_t blanks = r + 2;
    std::size_t t = skip_spaces(line, blanks);
    if (t == blanks) return std::nullopt;
    std::string_view group3;
    if (t < n) {
        // (.+)$ must run to the end: giving blanks back cannot remove a carriage return.
        for (std::size_t i = t; i < n; ++i) {
            if (!is_dot(line[i])) return std::nullopt;
        }
        group3 = line.substr(t);
    } else {
        // Only blanks after `in`: the group takes the last one when `.` matches it.
        if (t - blanks < 2 || !is_dot(line[n - 1])) return std::nullopt;
        group3 = line.substr(n - 1);
    }
    return Captures{line.substr(0, a), line.substr(q, name_end - q), group3};
}

std::optional<Captures> match_say_line(std::string_view line) {
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "say")) return std::nullopt;
    std::size_t start = a + 3;
    if (start >= line.size() || !is_space(line[start])) return std::nullopt;
    LineIndex x(line);
    auto group = lazy_group_to_line_end(x, start);
    if (!group) return std::nullopt;
    return Captures{line.substr(0, a), piece(line, *group), {}};
}

std::optional<Captures> match_ask_line(std::string_view line) {
    const std::size_t n = line.size();
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "ask")) return std::nullopt;
    std::size_t q = skip_spaces(line, a + 3);
    if (q == a + 3 || q >= n || !is_ident_start(line[q])) return std::nullopt;
    std::size_t name_end = skip_word(line, q);
    std::size_t r = skip_spaces(line, name_end);
    if (r < n && line[r] == ';') r = skip_spaces(line, r + 1);
    if (r != n) return std::nullopt;
    return Captures{line.substr(0, a), line.substr(q, name_end - q), {}};
}

std::optional<Captures> match_fade_line(std::string_view line) {
    std::size_t a = skip_spaces(line, 0);
    if (!at(line, a, "fade")) return std::nullopt;
    std::size_t start = a + 4;
    if (start >= line.size() || !is_space(line[start])) return std::nullopt;
    LineIndex x(line);
    // \s+by\s+(.+?)\s*;?\s*$ ; the last test is remembered, since every position of
    // one blank run leads to the same `by`.
    std::size_t cached_at = npos;
    std::optional<Span> cached;
    auto second = [&](std::size_t p) -> std::optional<Span> {
        std::size_t m = x.space_run[p];
        if (m == 0 || !at(x.s, p + m, "by")) return std::nullopt;
        std::size_t after_by = p + m + 2;
        if (after_by != cached_at) {
            cached_at = after_by;
            cached = lazy_group_to_line_end(x, after_by);
        }
        return cached;
    };
    auto first = lazy_group_before(x, start, [&](std::size_t p) { return second(p).has_value(); });
    if (!first) return std::nullopt;
    auto last = second(first->end);
    return Captures{line.substr(0, a), piece(line, *first), piece(line, *last)};
}

std::string replace_ask_number(std::string_view line, OffsetMap* map) {
    const std::size_t n = line.size();
    static constexpr std::string_view word = "ask_number";
    MappedText out;
    std::size_t copied = 0;
    // closing[p]: where "(?:\\.|[^"])*" run from p finds its closing quote (npos: none),
    // filled right to left once a candidate needs it.
    std::vector<std::size_t> closing;
    std::size_t i = line.find(word);
    while (i != npos) {
        std::size_t next = i + 1;
        if (word_start(line, i)) {
            std::size_t p = i + word.size();
            std::size_t q = skip_spaces(line, p);
            if (q > p && q < n && line[q] == '"') {
                if (closing.empty()) {
                    closing.assign(n + 2, npos);
                    for (std::size_t k = n; k-- > 0;) {
                        if (line[k] == '"') {
                            closing[k] = k;
                        } else if (line[k] == '\\' && k + 1 < n && is_dot(line[k + 1]) &&
                                   closing[k + 2] != npos) {
                            closing[k] = closing[k + 2];
                        } else {
                            closing[k] = closing[k + 1];
                        }
                    }
                }
                std::size_t z = closing[q + 1];
                if (z != npos) {
                    out.copy(line, copied, i - copied);
                    out.generate("read_number(", i);
                    out.copy(line, q, z + 1 - q);
                    out.generate(")", i);
                    copied = z + 1;
                    next = z + 1;
                }
            }
        }
        i = line.find(word, next);
    }
    if (copied == 0) return std::string(line);
    out.copy(line, copied, n - copied);
    if (map) *map = std::move(out.map);
    return std::move(out.text);
}

std::string replace_inline_make(std::string_view line, OffsetMap* map) {
    const std::size_t n = line.size();
    static constexpr std::string_view word = "make";
    auto is_stop = [](char c) { return c == '{' || c == '}' || c == '\n'; };
    // First stop at or after `from`; the queries only move forward, so one remembered
    // answer keeps the searches linear.
    std::size_t memo_from = npos, memo_stop = npos;
    auto next_stop = [&](std::size_t from) {
        if (memo_from != npos && from >= memo_from && (memo_stop == npos || from <= memo_stop)) return memo_stop;
        std::size_t p = from;
        while (p < n && !is_stop(line[p])) ++p;
        memo_from = from;
        memo_stop = p < n ? p : npos;
        return memo_stop;
    };
    std::size_t memo2_from = npos, memo2_stop = npos;
    auto next_stop2 = [&](std::size_t from) {
        if (memo2_from != npos && from >= memo2_from && (memo2_stop == npos || from <= memo2_stop)) return memo2_stop;
        std::size_t p = from;
        while (p < n && !is_stop(line[p])) ++p;
        memo2_from = from;
        memo2_stop = p < n ? p : npos;
        return memo2_stop;
    };
    auto blanks_before = [&](std::size_t end, std::size_t floor) {
        while (end > floor && is_space(line[end - 1])) --end;
        return end;
    };

    MappedText out;
    std::size_t copied = 0;
    bool replaced = false;
    std::size_t i = line.find(word);
    while (i != npos) {
        std::size_t next = i + 1;
        std::size_t m = i + word.size();
        std::size_t k = skip_spaces(line, m) - m;
        std::size_t b = k > 0 && word_start(line, i) ? next_stop(m) : npos;
        if (b != npos && b >= m + k && line[b] == '{' && (m + k < b || k >= 2)) {
            std::size_t c = next_stop2(b + 1);
            // Blanks after the brace are counted only once the closing brace is known,
            // so failed candidates that share this brace stay cheap.
            std::size_t k2 = c != npos && line[c] == '}' ? skip_spaces(line, b + 1) - (b + 1) : 0;
            if (c != npos && line[c] == '}' && (b + 1 + k2 < c || k2 >= 1)) {
                Span count = m + k < b ? Span{m + k, blanks_before(b, m + k + 1)} : Span{b - 1, b};
                Span body = b + 1 + k2 < c ? Span{b + 1 + k2, blanks_before(c, b + 2 + k2)} : Span{c - 1, c};
                out.copy(line, copied, i - copied);
                out.generate("make_vec(", i);
                out.copy(line, count.begin, count.end - count.begin);
                out.generate(", || ", i);
                out.copy(line, body.begin, body.end - body.begin);
                out.generate(")", i);
                copied = c + 1;
                next = c + 1;
                replaced = true;
            }
        }
        i = line.find(word, next);
    }
    if (!replaced) return std::string(line);
    out.copy(line, copied, n - copied);
    if (map) *map = std::move(out.map);
    return std::move(out.text);
}

std::optional<std::size_t> match_module_prefix(std::string_view text) {
    const std::size_t n = text.size();
    // (?:[ \t]*(?://[^\r\n]*)?\r?\n)* : blank and comment lines; each either matches
    // whole or stops the loop, and the module line cannot start inside one of them.
    std::size_t p = 0;
    for (;;) {
        std::size_t q = p;
        while (q < n && is_blank(text[q])) ++q;
        if (at(text, q, "//")) {
            while (q < n && text[q] != '\r' && text[q] != '\n') ++q;
        }
        if (q < n && text[q] == '\r') ++q;
        if (q < n && text[q] == '\n') {
            p = q + 1;
        } else {
            break;
        }
    }
    while (p < n && is_blank(text[p])) ++p;
    if (!at(text, p, "module")) return std::nullopt;
    std::size_t q = skip_spaces(text, p + 6);
    if (q == p + 6 || q >= n || !is_ident_start(text[q])) return std::nullopt;
    std::size_t r = skip_word(text, q);
    while (at(text, r, "::") && r + 2 < n && is_ident_start(text[r + 2])) r = skip_word(text, r + 2);
    // \s*;?[ \t]*(?:\n|$) with \s* tried from its longest: it may give back line feeds.
    std::size_t run_end = skip_spaces(text, r);
    if (run_end == n) return n;
    if (text[run_end] == ';') {
        std::size_t t = run_end + 1;
        while (t < n && is_blank(text[t])) ++t;
        if (t == n) return n;
        if (text[t] == '\n') return t + 1;
    }
    std::size_t blank_end = run_end;  // end of the [ \t] run starting at pos
    for (std::size_t pos = run_end; pos-- > r;) {
        if (!is_blank(text[pos])) blank_end = pos;
        if (blank_end == n) return n;
        if (text[blank_end] == '\n') return blank_end + 1;
    }
    return std::nullopt;
}

bool has_import_or_use_line(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (;;) {
        std::size_t q = skip_spaces(text, start);
        std::size_t k = q;
        if (at(text, k, "pub")) {
            std::size_t r = skip_spaces(text, k + 3);
            if (r > k + 3) k = r;
        }
        for (std::string_view word : {std::string_view("import"), std::string_view("use")}) {
            if (at(text, k, word) && k + word.size() < n && is_space(text[k + word.size()])) return true;
        }
        // Every line start inside the blank run just skipped leads to the same word.
        std::size_t nl = text.find('\n', q);
        if (nl == npos) return false;
        start = nl + 1;
    }
}

std::vector<std::size_t> enum_header_braces(std::string_view text) {
    const std::size_t n = text.size();
    std::vector<std::size_t> braces;
    std::size_t memo_from = npos, memo_stop = npos;
    auto next_stop = [&](std::size_t from) {
        if (memo_from != npos && from >= memo_from && (memo_stop == npos || from <= memo_stop)) return memo_stop;
        std::size_t p = from;
        while (p < n && text[p] != '{' && text[p] != ';') ++p;
        memo_from = from;
        memo_stop = p < n ? p : npos;
        return memo_stop;
    };
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = at(text, i, "enum") ? 4 : at(text, i, "variant") ? 7 : 0;
        if (len == 0 || !word_start(text, i)) {
            ++i;
            continue;
        }
        std::size_t q = skip_spaces(text, i + len);
        if (q > i + len && q < n && is_ident_start(text[q])) {
            std::size_t stop = next_stop(q + 1);
            if (stop != npos && text[stop] == '{') {
                braces.push_back(stop);
                i = stop + 1;
                continue;
            }
        }
        ++i;
    }
    return braces;
}

void collect_capitalised_words(std::string_view text, std::size_t begin, std::size_t end,
                               std::unordered_set<std::string>& words) {
    end = std::min(end, text.size());
    std::size_t i = begin;
    while (i < end) {
        if (!is_word(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && is_word(text[j])) ++j;
        if (is_upper(text[i])) words.emplace(text.substr(i, j - i));
        i = j;
    }
}

std::vector<StructLiteralMatch> struct_literal_matches(std::string_view text) {
    const std::size_t n = text.size();
    std::vector<StructLiteralMatch> matches;
    std::size_t i = 0;
    while (i < n) {
        if (!is_word(text[i])) {
            ++i;
            continue;
        }
        // A word: only its start can begin a match.
        std::size_t name_end = skip_word(text, i);
        if (is_upper(text[i]) && word_start(text, i)) {
            std::size_t b = skip_spaces(text, name_end);
            if (b < n && text[b] == '{') {
                std::size_t c = b + 1;
                while (c < n && text[c] != '{' && text[c] != '}' && text[c] != '\n') ++c;
                if (c < n && text[c] == '}') {
                    matches.push_back({i, text.substr(i, name_end - i), text.substr(b + 1, c - b - 1)});
                    i = c + 1;
                    continue;
                }
            }
        }
        i = name_end;
    }
    return matches;
}

std::unordered_set<std::string> declared_type_names(std::string_view text) {
    const std::size_t n = text.size();
    std::unordered_set<std::string> names;
    std::size_t i = 0;
    while (i < n) {
        if (!is_word(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = skip_word(text, i);
        std::string_view word = text.substr(i, j - i);
        if (word == "struct" || word == "enum" || word == "variant" || word == "type") {
            std::size_t q = skip_spaces(text, j);
            if (q > j && q < n && is_word(text[q])) names.emplace(text.substr(q, skip_word(text, q) - q));
        }
        i = j;
    }
    return names;
}

}  // namespace kest::frontend
