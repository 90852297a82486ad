/*
 * Finds the brace that closes an interpolation and the quote that closes a string, each of which
 * can contain the other. match and string_end ask for the result from the byte after the opening
 * one; if walks_ or strs_ lacks it, solve works it out on an explicit stack, so deep nesting does
 * not deepen the call stack. step runs the top frame until it finishes or needs a result that is
 * not stored yet, and then pushes a frame for that one. The free functions build a new scanner for
 * each call, while a scanner that is kept reuses its results.
 */
#include "frontend/text/string_scan.h"

namespace kest::frontend {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// All three conditions are needed: `{ }` is refused as blank and `{a: b}` for its lone colon,
// though both walks reach the closing brace.
bool accepted(const auto& walk, auto close_reason) {
    return walk.reason == close_reason && !walk.bad && walk.nonblank;
}

}  // namespace

std::string trim(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool match_interpolation_brace(std::string_view text, std::size_t open, std::size_t* close,
                               std::size_t* unclosed) {
    InterpolationScanner scanner(text);
    return scanner.match(open, close, unclosed);
}

std::size_t find_string_end(std::string_view text, std::size_t quote) {
    InterpolationScanner scanner(text);
    return scanner.string_end(quote);
}

// The inside of a pair of braces is read as a chain of walks: each walk scans plain bytes
// up to the next bracket, quote or apostrophe and continues through the walk that starts
// after it. Those starts are the only places where the reading of two different braces
// can meet, so remembering the walk from each start means that no byte is read twice,
// however the braces and strings nest. A brace is accepted when the walk from the byte
// after it ends at a closing brace at depth 0, saw something other than white space, and
// saw no lone colon or assignment-like equals sign. Everything a walk decides depends on
// the text alone (the byte before a quote, the neighbours of a colon), never on which
// brace the walk was started for.

bool InterpolationScanner::match(std::size_t open, std::size_t* close, std::size_t* unclosed) {
    if (open >= text_.size() || text_[open] != '{') return false;
    const Walk& w = walk_from(open + 1);
    if (accepted(w, Stop::Close)) {
        if (close) *close = w.stop;
        return true;
    }
    // A refused brace yields a position in two cases, and both give the opening quote of a nested
    // string: the line broke after a string that holds a `}`, or a string never closed and a `}`
    // follows it before the line feed. Otherwise `*unclosed` is left untouched, so the caller has
    // to initialise it.
    if (unclosed) {
        if (w.reason == Stop::LineBreak && w.pending != no_position) {
            *unclosed = w.pending;
        } else if (w.reason == Stop::UnclosedNested && brace_before_line_feed(w.stop)) {
            *unclosed = w.stop;
        }
    }
    return false;
}

std::size_t InterpolationScanner::string_end(std::size_t quote) {
    if (quote >= text_.size()) return no_position;
    return str_from(quote + 1).end;
}

// Each frame stores its result under its own start before it is popped, so the second lookup finds
// an entry once solve returns.
const InterpolationScanner::Walk& InterpolationScanner::walk_from(std::size_t pos) {
    if (const Walk* known = walks_.find(pos)) return *known;
    solve(Task::Walk, pos);
    return *walks_.find(pos);
}

const InterpolationScanner::Str& InterpolationScanner::str_from(std::size_t pos) {
    if (const Str* known = strs_.find(pos)) return *known;
    solve(Task::Str, pos);
    return *strs_.find(pos);
}

void InterpolationScanner::solve(Task task, std::size_t pos) {
    const std::size_t base = stack_.size();
    stack_.push_back(Frame{task, pos});
    while (stack_.size() > base) step();
}

namespace {
// What a frame is waiting for: the walk inside a bracket, a nested string, the walk inside a
// brace, or the rest of its own walk. A frame leaves kScan once and does not return to it, so it
// scans its own bytes a single time.
enum Stage : int { kScan = 0, kParen, kQuote, kBrace, kTail };
}

// A waiting frame keeps its stage on the stack. When the frame above it is popped, the next step
// looks the stored result up and carries on from there.
void InterpolationScanner::step() {
    Frame& f = stack_.back();
    bool done = f.task == Task::Walk ? step_walk(f) : step_str(f);
    if (done) {
        stack_.pop_back();
        return;
    }
    // The frame waits for the sub-result that starts at `next`; `f` may move on push.
    Task task = f.task;
    // A tail continues the same task at `at` itself; the other stages wait for what begins one
    // byte after the bracket, quote or brace at `at`.
    std::size_t next = f.at;
    if (f.stage == kParen || f.stage == kBrace) {
        task = Task::Walk;
        next = f.at + 1;
    } else if (f.stage == kQuote) {
        task = Task::Str;
        next = f.at + 1;
    }
    stack_.push_back(Frame{task, next});
}

void InterpolationScanner::finish_walk(Frame& f, std::size_t stop, Stop reason) {
    f.walk.stop = stop;
    f.walk.reason = reason;
    walks_.insert(f.start, f.walk);
}

void InterpolationScanner::finish_str(Frame& f, std::size_t end) {
    // A closing brace seen in a string that never ends is dropped, because only closed nested
    // strings are noted in `pending`.
    strs_.insert(f.start, Str{end, end == no_position ? false : f.has_rbrace});
}

// In `{f(1)}` the walk from 1 meets the bracket at 2 and waits for the walk from 3, which stops
// Unmatched at 4. It then waits for the tail from 5, which stops at once with Close, and takes
// over that stop and reason as its own.
bool InterpolationScanner::step_walk(Frame& f) {
    const std::size_t n = text_.size();
    for (;;) {
        switch (f.stage) {
        case kScan:
            break;
        case kParen: {
            const Walk* found = walks_.find(f.at + 1);
            if (!found) return false;
            const Walk inner = *found;
            // A lone colon or an assignment inside brackets spoils the enclosing braces as well.
            f.walk.bad |= inner.bad;
            if (inner.pending != no_position) f.walk.pending = inner.pending;
            if (inner.reason == Stop::Unmatched) {
                f.stage = kTail;
                f.at = inner.stop + 1;
                continue;
            }
            // A closing brace inside brackets is at a depth other than 0.
            finish_walk(f, inner.stop, inner.reason == Stop::Close ? Stop::Fail : inner.reason);
            return true;
        }
        case kQuote: {
            const Str* found = strs_.find(f.at + 1);
            if (!found) return false;
            const Str s = *found;
            // The stop is the opening quote, not the line end, since match reports that position
            // and looks for a `}` from there.
            if (s.end == no_position) {
                finish_walk(f, f.at, Stop::UnclosedNested);
                return true;
            }
            // Holds the last such string on the walk: a find in the tail replaces this one.
            if (s.has_rbrace) f.walk.pending = f.at;
            f.stage = kTail;
            f.at = s.end + 1;
            continue;
        }
        default: {  // kTail
            const Walk* found = walks_.find(f.at);
            if (!found) return false;
            const Walk rest = *found;
            f.walk.bad |= rest.bad;
            f.walk.nonblank |= rest.nonblank;
            if (rest.pending != no_position) f.walk.pending = rest.pending;
            finish_walk(f, rest.stop, rest.reason);
            return true;
        }
        }

        for (std::size_t i = f.start;; ++i) {
            if (i >= n) {
                finish_walk(f, n, Stop::Fail);
                return true;
            }
            const char c = text_[i];
            switch (c) {
            case '\n':
            case '\r':
                finish_walk(f, i, Stop::LineBreak);
                return true;
            // None of these may stand in an interpolation outside a nested string or character
            // literal, so the walk gives up.
            case ';':
            case '\\':
            case '{':
                finish_walk(f, i, Stop::Fail);
                return true;
            case '}':
                finish_walk(f, i, Stop::Close);
                return true;
            // This is the normal end for a walk started inside a bracket. For the walk that
            // follows a brace it is a refusal, because accepted asks for Close.
            case ')':
            case ']':
                finish_walk(f, i, Stop::Unmatched);
                return true;
            case '(':
            case '[':
                f.walk.nonblank = true;
                f.stage = kParen;
                f.at = i;
                break;
            case '"':
                if (!quote_may_open(i)) {
                    finish_walk(f, i, Stop::Fail);
                    return true;
                }
                f.walk.nonblank = true;
                f.stage = kQuote;
                f.at = i;
                break;
            // A character literal is jumped over whole, so that the brace in `'}'` or the quote in
            // `'"'` is not taken for a real one. `length` is the nearest distance at which the
            // closing apostrophe can stand: 2 for a plain character, 3 after a backslash.
            case '\'': {
                std::size_t length = 0;
                if (i + 1 < n && text_[i + 1] == '\\') {
                    length = 3;
                } else if (i + 2 < n && text_[i + 2] == '\'') {
                    length = 2;
                }
                f.walk.nonblank = true;
                f.stage = kTail;
                if (length == 0) {
                    f.at = i + 1;  // an ordinary byte
                    break;
                }
                std::size_t end = no_position;
                // For `'\''` the search starts at i + 3, past the escaped apostrophe at i + 2. An
                // escape may be one byte longer, which is why i + 4 is tried too.
                for (std::size_t j = i + length; j <= i + 4 && j < n; ++j) {
                    if (text_[j] == '\'') {
                        end = j;
                        break;
                    }
                }
                if (end == no_position) {
                    finish_walk(f, i, Stop::Fail);
                    return true;
                }
                f.at = end + 1;
                break;
            }
            case '/':
                if (i + 1 < n && (text_[i + 1] == '*' || text_[i + 1] == '/')) {
                    finish_walk(f, i, Stop::Fail);
                    return true;
                }
                f.walk.nonblank = true;
                continue;
            case ':': {
                f.walk.nonblank = true;
                const bool paired = (i > 0 && text_[i - 1] == ':') || (i + 1 < n && text_[i + 1] == ':');
                // Both colons of `a::b` have a colon beside them and pass, while the one in `a:b`
                // does not. The walk is only marked and goes on, because match still uses the stop
                // reason of a refused brace.
                if (!paired) f.walk.bad = true;
                continue;
            }
            case '=': {
                f.walk.nonblank = true;
                const char before = i > 0 ? text_[i - 1] : '\0';
                // In `==` the first sign is cleared by the one after it and the second by the one
                // before it; `<=`, `>=` and `!=` are cleared by the byte before.
                const bool comparison = (i + 1 < n && text_[i + 1] == '=') || before == '<' || before == '=' ||
                                        before == '>' || before == '!';
                if (!comparison) f.walk.bad = true;
                continue;
            }
            default:
                if (!is_space(c)) f.walk.nonblank = true;
                continue;
            }
            break;  // the frame moved to a waiting stage
        }
    }
}

// In `"a {f("x")} b"` the string from 1 meets the brace at 3, whose walk closes at 10, so the
// quotes at 6 and 8 are jumped over. The tail from 11 then ends the string at 13.
bool InterpolationScanner::step_str(Frame& f) {
    const std::size_t n = text_.size();
    for (;;) {
        switch (f.stage) {
        case kScan:
            break;
        case kBrace: {
            const Walk* found = walks_.find(f.at + 1);
            if (!found) return false;
            const Walk inner = *found;
            f.stage = kTail;
            if (accepted(inner, Stop::Close)) {
                f.has_rbrace = true;
                f.at = inner.stop + 1;
            } else {
                // In `"{"` the quote after the brace may not open a string, so the brace is
                // refused and that quote ends the literal.
                f.at = f.at + 1;  // the brace is an ordinary byte of the string
            }
            continue;
        }
        default: {  // kTail
            const Str* found = strs_.find(f.at);
            if (!found) return false;
            const Str rest = *found;
            f.has_rbrace |= rest.has_rbrace;
            finish_str(f, rest.end);
            return true;
        }
        }

        for (std::size_t i = f.start;; ++i) {
            if (i >= n) {
                finish_str(f, no_position);
                return true;
            }
            const char c = text_[i];
            if (c == '"') {
                finish_str(f, i);
                return true;
            }
            if (c == '\n') {
                finish_str(f, no_position);
                return true;
            }
            if (c == '\\') {
                if (i + 1 >= n) {
                    finish_str(f, no_position);
                    return true;
                }
                const char escaped = text_[i + 1];
                if (escaped == '}') f.has_rbrace = true;
                // Escaped quotes and braces hand over to a stored tail, which other readings of
                // the text can share. Any other escape is stepped over within this scan.
                if (escaped == '"' || escaped == '{' || escaped == '}') {
                    f.stage = kTail;
                    f.at = i + 2;
                    break;
                }
                ++i;
                continue;
            }
            if (c == '{') {
                f.stage = kBrace;
                f.at = i;
                break;
            }
            if (c == '}') {
                f.has_rbrace = true;
                f.stage = kTail;
                f.at = i + 1;
                break;
            }
        }
    }
}

// A string nested in braces may not open them, nor follow a string, a character literal,
// a closing bracket, or a name (except the words that combine values).
bool InterpolationScanner::quote_may_open(std::size_t quote) const {
    std::size_t i = quote;
    while (i > 0 && is_space(text_[i - 1])) --i;
    if (i == 0) return false;
    const char last = text_[i - 1];
    // `{a and "b"}` may open a string, `{a "b"}` may not. The whole word is cut out, so a name
    // such as `band` does not pass for `and`.
    if (is_word_char(last)) {
        std::size_t end = quote;
        while (end > 0 && (text_[end - 1] == ' ' || text_[end - 1] == '\t')) --end;
        std::size_t begin = end;
        while (begin > 0 && is_word_char(text_[begin - 1])) --begin;
        const std::string_view word = text_.substr(begin, end - begin);
        return word == "and" || word == "not" || word == "is" || word == "or" || word == "in";
    }
    // Refusing a quote directly after `{` keeps a literal that ends in a lone brace from running
    // on.
    return !(last == '"' || last == '\'' || last == ')' || last == ']' || last == '{');
}

// Every start from `from` up to the byte found has the same first `}` or line feed, so one scan
// serves them all: a scan from 5 that stops at 20 also answers for 12, while 21 needs a new one.
// Reaching the end of the text counts as no brace.
bool InterpolationScanner::brace_before_line_feed(std::size_t from) {
    if (brace_scan_from_ == no_position || from < brace_scan_from_ || from > brace_scan_found_) {
        std::size_t i = from;
        while (i < text_.size() && text_[i] != '}' && text_[i] != '\n') ++i;
        brace_scan_from_ = from;
        brace_scan_found_ = i;
    }
    return brace_scan_found_ < text_.size() && text_[brace_scan_found_] == '}';
}

}  // namespace kest::frontend
