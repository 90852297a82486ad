// Struct declarations for beginner programs that build values of types they never
// declared, as in `pet = Pet { name: "Rex", age: 3 }`.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/desugar.h"
#include "frontend/string_end_cache.h"
#include "frontend/string_scan.h"
#include "frontend/text_match.h"

namespace kest::frontend {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Capitalised words inside the bodies of enum and variant declarations: variant names
// and the types their payloads mention.
std::unordered_set<std::string> enum_words(const std::string& text) {
    std::unordered_set<std::string> words;
    std::vector<std::size_t> openers = enum_header_braces(text);
    if (openers.empty()) return words;
    // Brace counting ignores strings and comments; one pass pairs every brace.
    std::unordered_map<std::size_t, std::size_t> close_of;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            open.push_back(i);
        } else if (text[i] == '}' && !open.empty()) {
            close_of[open.back()] = i;
            open.pop_back();
        }
    }
    // Bodies nest (an enum inside another's braces); scan their union once.
    std::size_t covered = 0;
    for (std::size_t brace : openers) {
        auto it = close_of.find(brace);
        std::size_t end = it == close_of.end() ? text.size() : it->second;
        std::size_t from = std::max(brace, covered);
        if (from < end) collect_capitalised_words(text, from, end, words);
        covered = std::max(covered, end);
    }
    return words;
}

// The field list of a literal body split at commas outside strings and parentheses;
// the text after the last such comma counts only when it ends outside both.
std::vector<std::string> split_fields(const std::string& body) {
    StringEndCache ends(body);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            std::size_t end = ends.end_of(i);
            if (end != no_position) {
                i = end;
            } else {
                in_string = true;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            pieces.push_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!in_string && depth == 0) pieces.push_back(body.substr(start));
    return pieces;
}

std::string guess_type(const std::string& value) {
    if (value.empty()) return "i32";
    if (value[0] == '"') return "string";
    if (value.size() >= 10 && value.find("to_string(") != std::string::npos) return "string";
    if (value[0] == '\'') return "char";
    if (value == "true" || value == "false") return "bool";
    if (value.find_first_of(".eE") != std::string::npos) return "f64";
    return "i32";
}

// The fields of one literal, or nothing when some entry is not `name: value`.
bool read_fields(const std::string& body, Fields& fields) {
    for (const std::string& piece : split_fields(body)) {
        std::size_t colon = piece.find(':');
        if (colon == std::string::npos) return false;
        std::string name = trim(piece.substr(0, colon));
        std::string value = trim(piece.substr(colon + 1));
        if (name.empty() || value.empty()) return false;
        fields.emplace_back(std::move(name), guess_type(value));
    }
    return true;
}

}  // namespace

std::string declare_implicit_structs(std::string text, std::string& declarations, bool& beginner_syntax,
                                     OffsetMap* origins) {
    // Files that import other modules may use their types: nothing is guessed there.
    if (has_import_or_use_line(text)) return text;
    std::vector<StructLiteralMatch> literals = struct_literal_matches(text);
    if (literals.empty()) return text;

    std::unordered_set<std::string> variants = enum_words(text);
    std::unordered_set<std::string> declared = declared_type_names(text);
    struct Implicit {
        std::string name;
        Fields fields;
        std::size_t literal = 0;  // offset of the literal's type name
    };
    std::vector<Implicit> implicit;
    std::unordered_set<std::string> known;
    for (const StructLiteralMatch& literal : literals) {
        if (literal.body.find(':') == std::string_view::npos) continue;
        std::string name(literal.name);
        if (variants.count(name) || declared.count(name) || known.count(name)) continue;
        if (literal.name_begin >= 2 && text.compare(literal.name_begin - 2, 2, "::") == 0) continue;
        Fields fields;
        if (!read_fields(std::string(literal.body), fields) || fields.empty()) continue;
        known.insert(name);
        implicit.push_back({std::move(name), std::move(fields), literal.name_begin});
    }
    for (const auto& [name, fields, literal] : implicit) {
        if (origins) origins->add_generated(declarations.size(), literal);
        declarations += "struct " + name + " { ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) declarations += ", ";
            declarations += fields[i].first + ": " + fields[i].second;
        }
        declarations += " } ";
        beginner_syntax = true;
    }
    return text;
}

}  // namespace kest::frontend
