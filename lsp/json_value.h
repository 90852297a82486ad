// Reading a message's fields where they stand, without building a tree: a value
// is a view into the message's text, and looking up a member walks only the
// members of the one object it is asked of, stepping over each value by its
// brackets. A key inside a string value or a nested object never counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kest::lsp {

// One JSON value inside a text: the view starts at the value's first byte and may
// run on past its end (to the end of the message). An empty view is a value that
// is not there.
class JsonValue {
public:
    JsonValue() = default;
    // The value that begins `text`, after any white space.
    explicit JsonValue(std::string_view text);

    bool missing() const { return text_.empty(); }
    bool is_object() const { return first() == '{'; }
    bool is_array() const { return first() == '['; }
    bool is_string() const { return first() == '"'; }
    bool is_number() const { return first() == '-' || (first() >= '0' && first() <= '9'); }
    bool is_null() const { return text_.substr(0, 4) == "null"; }

    // The member named `key` of this object (the first, if a key repeats); missing
    // when this is not an object or has no such member.
    JsonValue operator[](std::string_view key) const;

    // The value's own text, first byte to last; a value never closed runs to the end.
    std::string_view raw() const;
    // The characters between a string's quotes, escapes as written; "" for any
    // other value. An unclosed string runs to the end of the text.
    std::string_view string_raw() const;
    // The same, decoded as JSON defines.
    std::string string() const;
    // A number's integer part (the digits before a fraction or an exponent);
    // `otherwise` for any other value and for one that does not fit 32 bits.
    int32_t int32(int32_t otherwise = -1) const;
    // true or false as written; `otherwise` for any other value.
    bool boolean(bool otherwise) const;

private:
    friend class JsonMembers;
    friend class JsonElements;
    char first() const { return text_.empty() ? '\0' : text_.front(); }
    std::string_view text_;
};

// Steps through the members of one object, in the order written. A member that
// cannot be read (a fault in the text) ends the walk.
class JsonMembers {
public:
    explicit JsonMembers(JsonValue object);
    // Moves to the next member; false when there is none.
    bool next();
    // The key as written (escapes not decoded), and whether it names `name`.
    std::string_view key() const { return key_; }
    bool key_is(std::string_view name) const;
    JsonValue value() const { return value_; }
    // Whether the walk reached the object's closing brace, every member read.
    bool closed() const { return closed_; }

private:
    std::string_view text_;
    size_t at_ = 0;      // where the next member's key (or the closing brace) is looked for
    bool started_ = false;
    bool done_ = false;
    bool closed_ = false;
    std::string_view key_;
    JsonValue value_;
    size_t value_start_ = 0;
};

// Steps through the elements of one array, in order.
class JsonElements {
public:
    explicit JsonElements(JsonValue array);
    bool next();
    JsonValue value() const { return value_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    bool started_ = false;
    bool done_ = false;
    JsonValue value_;
    size_t value_start_ = 0;
};

// Whether `text` holds exactly one JSON value, white space around it allowed. The
// structure is checked throughout (brackets, commas, colons, keys, numbers and
// literals); the bytes inside strings are taken as they come, so that a client's
// raw control bytes still reach the document.
bool json_is_valid(std::string_view text);

// Whether `text` begins with a string as JSON writes one: closed, with no raw control
// byte and only JSON's escapes, so that it can be sent back as it stands.
bool json_is_clean_string(std::string_view text);

// One past the last byte of the value that starts at `pos` (text.size() when it
// is never closed); strings are stepped over by their quotes and nested values by
// their brackets.
size_t json_value_end(std::string_view text, size_t pos);

}  // namespace kest::lsp
