/*
 * Reads JSON where it stands, without building a tree: a JsonValue is a view that begins at a
 * value's first byte and may run on past its end, which is searched for only when needed. Lookup
 * by key walks an object with JsonMembers, JsonElements walks an array, and both step from value
 * to value through next_item and json_value_end. These readers are lenient and stop at the first
 * thing they cannot read, while json_is_valid checks the structure of a whole text. Values and
 * walkers point into the caller's text, which must outlive them.
 */
#include "lsp/json_value.h"

#include <charconv>
#include <string>

#include "lsp/json_text.h"

namespace kest::lsp {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_space(std::string_view text, size_t i) {
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte that can begin a value: anything else where a value should stand is a
// fault, and reading stops there.
bool starts_value(char c) {
    return c == '{' || c == '[' || c == '"' || c == '-' || is_digit(c) || c == 't' || c == 'f' || c == 'n';
}

// Where a scalar's text stops.
bool ends_scalar(char c) { return c == ',' || c == '}' || c == ']' || is_space(c); }

// `word` at text[i..], not run on into more letters.
bool literal_at(std::string_view text, size_t i, std::string_view word) {
    if (text.substr(i, word.size()) != word) return false;
    const size_t after = i + word.size();
    // The byte after the word decides: "null," matches, "nullx" does not.
    return after >= text.size() || ends_scalar(text[after]);
}

// One past a number written as JSON writes it at text[i..], or kNone.
size_t number_end(std::string_view text, size_t i) {
    const size_t n = text.size();
    if (i < n && text[i] == '-') ++i;
    if (i >= n) return kNone;
    // A leading zero stands alone. For "01" the result is the position of the 1, where
    // json_is_valid then finds neither comma nor closer and refuses the text.
    if (text[i] == '0') {
        ++i;
    } else if (text[i] >= '1' && text[i] <= '9') {
        while (i < n && is_digit(text[i])) ++i;
    } else {
        return kNone;
    }
    if (i < n && text[i] == '.') {
        const size_t digits = ++i;
        while (i < n && is_digit(text[i])) ++i;
        // A point needs a digit after it, so "1." is refused; the exponent below has the same
        // rule.
        if (i == digits) return kNone;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t digits = i;
        while (i < n && is_digit(text[i])) ++i;
        if (i == digits) return kNone;
    }
    return i;
}

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A key and its colon at text[i..]; the position after the colon, or kNone.
size_t after_key(std::string_view text, size_t i) {
    if (i >= text.size() || text[i] != '"') return kNone;
    const size_t close = json_closing_quote(text, i);
    if (close == kNone) return kNone;
    i = skip_space(text, close + 1);
    if (i >= text.size() || text[i] != ':') return kNone;
    return i + 1;
}

}  // namespace

// Gives the position one past the value that starts at `pos`. An unclosed string or bracket yields
// the end of the text, so callers can slice with the result without checking for failure.
size_t json_value_end(std::string_view text, size_t pos) {
    const size_t n = text.size();
    if (pos >= n) return n;
    const char c = text[pos];
    if (c == '"') {
        const size_t close = json_closing_quote(text, pos);
        return close == kNone ? n : close + 1;
    }
    if (c == '{' || c == '[') {
        // Brackets are only counted here; which closes which is the validator's concern.
        size_t depth = 0;
        for (size_t i = pos; i < n; ++i) {
            const char b = text[i];
            if (b == '"') {
                // Strings are skipped whole, so that a bracket inside one, as in {"a":"}"}, is not
                // counted.
                const size_t close = json_closing_quote(text, i);
                if (close == kNone) return n;
                i = close;
            } else if (b == '{' || b == '[') {
                ++depth;
            } else if (b == '}' || b == ']') {
                // The first byte was an opening bracket, so depth is at least 1 here and cannot
                // wrap below zero.
                if (--depth == 0) return i + 1;
            }
        }
        return n;
    }
    size_t i = pos;
    while (i < n && !ends_scalar(text[i])) ++i;
    return i;
}

// The loop has two states: a value is due, or one has just ended and a comma, a closer or the end
// must follow. Of a string only the closing quote is checked; json_is_clean_string looks at
// escapes and control bytes.
bool json_is_valid(std::string_view text) {
    const size_t n = text.size();
    // The open objects and arrays, innermost last: no recursion, however deep the text.
    std::string open;
    bool want_value = true;
    size_t i = 0;
    while (true) {
        i = skip_space(text, i);
        if (want_value) {
            if (i >= n) return false;
            const char c = text[i];
            if (c == '{' || c == '[') {
                const char close = c == '{' ? '}' : ']';
                i = skip_space(text, i + 1);
                // Empty containers are accepted only here, right after the opening bracket. In
                // [1,] the closer comes while a value is due, and the text is refused.
                if (i < n && text[i] == close) {
                    ++i;
                    want_value = false;
                    continue;
                }
                open.push_back(c);
                // An object's key and colon are consumed together with its bracket, or with the
                // comma further down, so the loop resumes right where a value must stand.
                if (c == '{' && (i = after_key(text, i)) == kNone) return false;
                continue;
            }
            if (c == '"') {
                const size_t close = json_closing_quote(text, i);
                if (close == kNone) return false;
                i = close + 1;
            } else if (c == '-' || is_digit(c)) {
                if ((i = number_end(text, i)) == kNone) return false;
            } else if (literal_at(text, i, "true")) {
                i += 4;
            } else if (literal_at(text, i, "false")) {
                i += 5;
            } else if (literal_at(text, i, "null")) {
                i += 4;
            } else {
                return false;
            }
            want_value = false;
            continue;
        }
        // The outermost value is complete and trailing white space is already skipped: anything
        // left, as in "1 2", makes the text invalid.
        if (open.empty()) return i == n;
        if (i >= n) return false;
        const char c = text[i];
        if (c == ',') {
            i = skip_space(text, i + 1);
            if (open.back() == '{' && (i = after_key(text, i)) == kNone) return false;
            want_value = true;
        } else if ((c == '}' && open.back() == '{') || (c == ']' && open.back() == '[')) {
            // A closed container is itself a finished value, so want_value stays false.
            open.pop_back();
            ++i;
        } else {
            return false;
        }
    }
}

// Leading white space is dropped so that the value's first byte sits at index 0, which the typed
// readers rely on. Text that cannot begin a value leaves the view empty.
JsonValue::JsonValue(std::string_view text) {
    const size_t i = skip_space(text, 0);
    if (i < text.size() && starts_value(text[i])) text_ = text.substr(i);
}

// The first of duplicate keys wins: {"a":1,"a":2} gives 1 for "a". A value that is no object has
// no members to walk, so chained lookups through a missing member end in an empty value.
JsonValue JsonValue::operator[](std::string_view key) const {
    for (JsonMembers members(*this); members.next();) {
        if (members.key_is(key)) return members.value();
    }
    return JsonValue();
}

std::string_view JsonValue::raw() const { return text_.substr(0, json_value_end(text_, 0)); }

std::string_view JsonValue::string_raw() const {
    if (!is_string()) return {};
    const size_t close = json_closing_quote(text_, 0);
    // For "abc" with its quotes, close is 4 and three bytes are taken. An unclosed string runs to
    // the end of the text.
    return text_.substr(1, (close == kNone ? text_.size() : close) - 1);
}

std::string JsonValue::string() const { return json_unescape(string_raw()); }

// Only the sign and the leading digits are read, so 3.7 gives 3. A number outside 32 bits, such as
// 3000000000, or a lone minus gives `otherwise`.
int32_t JsonValue::int32(int32_t otherwise) const {
    if (!is_number()) return otherwise;
    size_t end = text_[0] == '-' ? 1 : 0;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    int32_t value = 0;
    const char* first = text_.data();
    const auto [ptr, ec] = std::from_chars(first, first + end, value);
    if (ec != std::errc() || ptr == first) return otherwise;
    return value;
}

bool JsonValue::boolean(bool otherwise) const {
    if (literal_at(text_, 0, "true")) return true;
    if (literal_at(text_, 0, "false")) return false;
    return otherwise;
}

namespace {

// Where the next item of an object or array starts: after the opening bracket at `at`
// for the first, else after the value that starts at `previous` and its comma. kNone
// where the list ends, with `closed` set when it ends at its own `closer`.
size_t next_item(std::string_view text, bool started, size_t at, size_t previous, char closer, bool& closed) {
    const size_t n = text.size();
    if (!started) {
        const size_t i = skip_space(text, at);
        if (i < n && text[i] == closer) {
            closed = true;
            return kNone;
        }
        return i;
    }
    // In [1, 2] the previous value starts at 1 and ends at 2, where the comma is, so the next item
    // starts at 4.
    const size_t i = skip_space(text, json_value_end(text, previous));
    if (i >= n || text[i] != ',') {
        // A missing comma or a text that breaks off leaves `closed` false, which tells a damaged
        // list from a finished one.
        closed = i < n && text[i] == closer;
        return kNone;
    }
    // This may be the end of the text or a stray closer after a trailing comma; the callers check
    // for both.
    return skip_space(text, i + 1);
}

}  // namespace

JsonMembers::JsonMembers(JsonValue object) {
    if (object.is_object()) {
        text_ = object.text_;
        at_ = 1;
    } else {
        done_ = true;
    }
}

bool JsonMembers::next() {
    if (done_) return false;
    const size_t n = text_.size();
    const size_t i = next_item(text_, started_, at_, value_start_, '}', closed_);
    started_ = true;
    if (i == kNone) {
        done_ = true;
        return false;
    }
    const size_t colon_end = after_key(text_, i);
    const size_t start = colon_end == kNone ? kNone : skip_space(text_, colon_end);
    // A fault in a member ends the walk for good, and the members before it have already been
    // delivered.
    if (start == kNone || start >= n || !starts_value(text_[start])) {
        done_ = true;
        return false;
    }
    // after_key has already found this quote, so the search cannot fail here.
    const size_t close = json_closing_quote(text_, i);
    key_ = text_.substr(i + 1, close - i - 1);
    // The next call resumes from this position, since value_ does not record where its text lies.
    value_start_ = start;
    value_ = JsonValue(text_.substr(start));
    return true;
}

bool JsonMembers::key_is(std::string_view name) const {
    // A key may be written with escapes ("\u0075ri" is "uri"); plain keys need no decoding.
    if (key_.find('\\') == std::string_view::npos) return key_ == name;
    return json_unescape(key_) == name;
}

JsonElements::JsonElements(JsonValue array) {
    if (array.is_array()) {
        text_ = array.text_;
        at_ = 1;
    } else {
        done_ = true;
    }
}

bool JsonElements::next() {
    if (done_) return false;
    // Unlike JsonMembers, this walker drops the flag, so its caller sees a broken array and a
    // finished one end alike.
    bool closed = false;
    const size_t i = next_item(text_, started_, at_, value_start_, ']', closed);
    started_ = true;
    if (i == kNone || i >= text_.size() || !starts_value(text_[i])) {
        done_ = true;
        return false;
    }
    value_start_ = i;
    value_ = JsonValue(text_.substr(i));
    return true;
}

// Checks up to the closing quote and ignores what follows it.
bool json_is_clean_string(std::string_view text) {
    if (text.empty() || text[0] != '"') return false;
    for (size_t i = 1; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall under the
        // control byte test.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') return true;
        if (c < 0x20) return false;
        if (c != '\\') continue;
        if (i + 1 >= text.size()) return false;
        const char e = text[++i];
        if (e == 'u') {
            // i stands on the u, so the digits are at i+1 to i+4 and the text must hold at least
            // i+5 bytes.
            if (i + 5 > text.size()) return false;
            for (size_t k = 1; k <= 4; ++k) {
                if (!is_hex(text[i + k])) return false;
            }
            i += 4;
        } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
            return false;
        }
    }
    return false;
}

}  // namespace kest::lsp
