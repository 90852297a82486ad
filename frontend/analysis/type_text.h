// Small operations on type texts ("Vec<i32>", "&'a mut T", "fn(A) -> R"), shared
// by the analysis, the expression checker and the ownership checker. All but
// normalize_type_name are pure functions of their text; none reports anything.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kest::frontend {

class SemanticAnalyzer;

// A name with its hash worked out once, for a search through several tables.
struct HashedText {
    std::string_view text;
    std::size_t hash;
    explicit HashedText(std::string_view t) : text(t), hash(std::hash<std::string_view>{}(t)) {}
    friend bool operator==(const HashedText& a, const std::string& b) { return a.text == b; }
};

// Hashes as std::hash<std::string> does (so a table iterates in the same order),
// and takes a view or a HashedText, so a search builds no string. Not noexcept on
// purpose: libstdc++ then keeps each key's hash in its node, as it does for strings.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    std::size_t operator()(const HashedText& key) const { return key.hash; }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// "&'a mut T" -> "&mut T", "Ref<'a, T>" -> "Ref<T>", "Ref<'a>" -> "Ref". A text
// without an apostrophe comes back unchanged.
std::string strip_lifetimes(std::string_view text);
// Every whole word `Self` not followed by ':' replaced.
std::string substitute_self(std::string_view text, std::string_view replacement);
// "HashMap<K, V>" -> base "HashMap", args {"K", "V"}; a text without a final
// '>' after a '<' is its own base with no arguments. args is emptied first.
void split_generic_args(std::string_view text, std::string& base, std::vector<std::string>& args);
// split_generic_args's base alone, as a view into the text.
std::string_view generic_base(std::string_view text);
// Every whole-word key of the map replaced by its value (':' may follow).
std::string substitute_type_params(std::string_view text, const std::unordered_map<std::string, std::string>& map);
// "fn(A, B) -> R": true with the parameter texts and R ("void" without an arrow);
// false for a text not beginning with "fn(" (ret untouched). params is emptied first.
bool split_fn_type(std::string_view text, std::vector<std::string>& params, std::string& ret);
bool starts_with_arc(std::string_view text, std::size_t position);
std::string strip_ref_and_box(std::string_view text);
std::string strip_lifetimes_ref_and_box(std::string_view text);
std::string strip_ref_prefixes(std::string_view text);
std::string strip_one_ref_prefix(std::string_view text);
// Merges two partly known texts ("auto" still to infer, "None" an open Option);
// "" when they do not fit together.
std::string unify_type_text(std::string_view a, std::string_view b);
// Equal texts, or texts that differ only where one has a part not known yet
// (the unknown type, "auto", an open "None": "&<unknown>" fits "&i32"), where
// both name numbers of one kind ("(f64, f64)" fits "(f32, f32)", "Pair<i64>"
// fits "Pair<i32>"), or where a slice meets an array ("&[]T" fits "&[3]T").
bool type_texts_compatible(std::string_view a, std::string_view b);
// The inside of a bracket pair cut at top-level commas; the last piece is always
// kept, so "" gives one empty piece.
std::vector<std::string> split_type_args(std::string_view text);
// The text (or the map's replacement for the whole text) resolved and printed.
std::string normalize_type_name(const std::unordered_map<std::string, std::string>& names,
                                SemanticAnalyzer& analyzer, std::string_view text);

}  // namespace kest::frontend
