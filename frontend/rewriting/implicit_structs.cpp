// Struct declarations for beginner programs that build values of types they never
// declared, as in `pet = Pet { name: "Rex", age: 3 }`.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/rewriting/desugar.h"
#include "frontend/text/string_end_cache.h"
#include "frontend/text/string_scan.h"
#include "frontend/text/text_match.h"

namespace kest::frontend {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_byte(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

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

// A copy of the text in which comments and string and character literals are blanks
// (line feeds stay, so offsets and lines are those of the text): a struct literal written
// in a comment or a string is no code and declares nothing. Literals are told apart as
// the lexer tells them.
std::string code_only(const std::string& text) {
    std::string code = text;
    StringEndCache ends(text);
    const std::size_t n = text.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < n; ++k)
            if (code[k] != '\n') code[k] = ' ';
    };
    auto line_end = [&](std::size_t from) {
        const std::size_t nl = text.find('\n', from);
        return nl == std::string::npos ? n : nl;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        std::size_t end = i + 1;  // the first byte after what is blanked
        if (c == '/' && next == '/') {
            end = line_end(i);
        } else if (c == '/' && next == '*') {
            const std::size_t close = text.find("*/", i + 2);
            end = close == std::string::npos ? n : close + 2;
        } else if (c == '"' && text.compare(i, 3, "\"\"\"") == 0) {
            const std::size_t close = text.find("\"\"\"", i + 3);
            end = close == std::string::npos ? n : close + 3;
        } else if (c == '"') {
            const std::size_t close = ends.end_of(i);
            end = close == no_position ? line_end(i) : close + 1;
        } else if (c == '\'') {
            std::size_t word = i + 1;
            while (word < n && is_word_byte(text[word])) ++word;
            const bool lifetime = word > i + 1 && !is_digit(text[i + 1]) && (word >= n || text[word] != '\'');
            if (lifetime) {
                i = word;
                continue;
            }
            end = i + 1 < n && text[i + 1] == '\\' ? i + 3 : i + 2;
            if (end < n && text[end] == '\'') ++end;
        } else if (is_word_byte(c)) {
            std::size_t word = i;
            while (word < n && is_word_byte(text[word])) ++word;
            std::size_t hashes = word;
            if (c == 'r' && word == i + 1)
                while (hashes < n && text[hashes] == '#') ++hashes;
            const bool prefixed = word == i + 1 && (c == 'f' || c == 'r') && hashes < n && text[hashes] == '"' &&
                                  (c == 'r' || hashes == word);
            if (!prefixed) {
                i = word;
                continue;
            }
            // f"..." ends at the next quote not escaped; r#"..."# at a quote and as many hashes.
            std::size_t k = hashes + 1;
            const std::string close = "\"" + std::string(hashes - word, '#');
            if (c == 'f') {
                while (k < n && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
                end = k < n ? k + 1 : n;
            } else {
                const std::size_t at = text.find(close, k);
                end = at == std::string::npos ? n : at + close.size();
            }
        } else {
            ++i;
            continue;
        }
        blank(i, end);
        i = std::max(end, i + 1);
    }
    return code;
}

// Whether the word before `at` (white space between) is one after which a name is
// declared or implemented, never built: `trait Greeter { fn greet(&self); }` on one line
// is no struct literal, nor is `Y` in `impl X for Y { ... }`.
bool follows_declaring_word(const std::string& code, std::size_t at) {
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
    std::size_t begin = end;
    while (begin > 0 && is_word_byte(code[begin - 1])) --begin;
    const std::string_view word(code.data() + begin, end - begin);
    return word == "trait" || word == "impl" || word == "fn" || word == "enum" || word == "struct" ||
           word == "for" || word == "mod" || word == "module";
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

bool is_identifier(const std::string& text) {
    if (text.empty() || is_digit(text[0])) return false;
    return std::all_of(text.begin(), text.end(), is_word_byte);
}

// "i32" or "f64" when the whole text is one number as the lexer reads it (a leading
// minus allowed), else "".
std::string number_type(std::string_view v) {
    std::size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    if (i >= v.size() || !is_digit(v[i])) return "";
    if (v[i] == '0' && i + 1 < v.size() && std::string_view("xXoObB").find(v[i + 1]) != std::string_view::npos) {
        i += 2;
        const std::size_t digits = i;
        while (i < v.size() && (std::isxdigit(static_cast<unsigned char>(v[i])) || v[i] == '_')) ++i;
        return i == v.size() && i > digits ? "i32" : "";
    }
    bool is_float = false;
    while (i < v.size() && (is_digit(v[i]) || v[i] == '_')) ++i;
    if (i + 1 < v.size() && v[i] == '.' && is_digit(v[i + 1])) {
        is_float = true;
        ++i;
        while (i < v.size() && (is_digit(v[i]) || v[i] == '_')) ++i;
    }
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        is_float = true;
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        while (i < v.size() && is_digit(v[i])) ++i;
    }
    if (i != v.size()) return "";
    return is_float ? "f64" : "i32";
}

// Whether the whole text is one string literal: plain, triple-quoted, raw or f-string.
bool is_string_literal(const std::string& v) {
    if (v.size() >= 6 && v.compare(0, 3, "\"\"\"") == 0 && v.compare(v.size() - 3, 3, "\"\"\"") == 0)
        return v.find("\"\"\"", 3) == v.size() - 3;
    if (v.size() >= 2 && v[0] == '"') return find_string_end(v, 0) == v.size() - 1;
    if (v.size() >= 3 && v[0] == 'f' && v[1] == '"') return v.back() == '"';
    if (v.size() >= 3 && v[0] == 'r') {
        std::size_t hashes = 1;
        while (hashes < v.size() && v[hashes] == '#') ++hashes;
        --hashes;
        if (1 + hashes >= v.size() || v[1 + hashes] != '"') return false;
        const std::string close = "\"" + std::string(hashes, '#');
        return v.size() >= 2 * hashes + 3 && v.compare(v.size() - close.size(), close.size(), close) == 0;
    }
    return false;
}

// `x.to_string()`, or a call `to_string(x)` that is the whole text.
bool is_to_string_call(const std::string& v) {
    const std::string method = ".to_string()";
    if (v.size() > method.size() && v.compare(v.size() - method.size(), method.size(), method) == 0) return true;
    if (v.compare(0, 10, "to_string(") != 0 || v.back() != ')') return false;
    StringEndCache ends(v);
    int depth = 0;
    for (std::size_t i = 9; i < v.size(); ++i) {
        if (v[i] == '"') {
            const std::size_t end = ends.end_of(i);
            if (end == no_position) return false;
            i = end;
        } else if (v[i] == '(') {
            ++depth;
        } else if (v[i] == ')' && --depth == 0) {
            return i == v.size() - 1;
        }
    }
    return false;
}

// Whether the value is a comparison or a logical expression: a leading `!`, or one of
// `==`, `!=`, `<`, `<=`, `>`, `>=`, `&&`, `||` outside brackets and literals (these bind
// looser than arithmetic, so the whole value is bool). A closure is none.
bool is_comparison(const std::string& v) {
    if (v.empty() || v[0] == '|' || v.compare(0, 5, "move ") == 0) return false;
    if (v[0] == '!' && (v.size() < 2 || v[1] != '=')) return true;
    StringEndCache ends(v);
    int depth = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        const char next = i + 1 < v.size() ? v[i + 1] : '\0';
        const char before = i > 0 ? v[i - 1] : '\0';
        if (c == '"') {
            const std::size_t end = ends.end_of(i);
            if (end == no_position) return false;
            i = end;
        } else if (c == '\'') {
            const std::size_t close = v.find('\'', i + 2);
            if (close != std::string::npos && close <= i + 3) i = close;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (depth == 0) {
            if ((c == '=' || c == '!') && next == '=') return true;
            if ((c == '&' && next == '&') || (c == '|' && next == '|')) return true;
            if (c == '<' && next != '<' && before != '<' && before != ':') return true;
            if (c == '>' && next != '>' && before != '>' && before != '-' && before != '=') return true;
        }
    }
    return false;
}

// A field's type read from the text of its value: only a literal, a conversion to string
// or a comparison tells it. Anything else (a variable, a call, arithmetic) has the type
// the analysis finds for it, which is not known here: "auto" accepts any value.
std::string guess_type(const std::string& value) {
    if (is_string_literal(value) || is_to_string_call(value)) return "string";
    if (value.size() == 3 && value[0] == '\'' && value[2] == '\'') return "char";
    if (value.size() == 4 && value[0] == '\'' && value[1] == '\\' && value[3] == '\'') return "char";
    if (value == "true" || value == "false" || is_comparison(value)) return "bool";
    const std::string number = number_type(value);
    return number.empty() ? "auto" : number;
}

// The fields of one literal, or nothing when some entry is not `name: value`.
bool read_fields(const std::string& body, Fields& fields) {
    for (const std::string& piece : split_fields(body)) {
        std::size_t colon = piece.find(':');
        if (colon == std::string::npos) return false;
        std::string name = trim(piece.substr(0, colon));
        std::string value = trim(piece.substr(colon + 1));
        // `fn greet(&self, name: string)` in a trait written on one line is no field.
        if (!is_identifier(name) || value.empty()) return false;
        fields.emplace_back(std::move(name), guess_type(value));
    }
    return true;
}

}  // namespace

std::string declare_implicit_structs(std::string text, std::string& declarations, bool& beginner_syntax,
                                     OffsetMap* origins) {
    // Files that import other modules may use their types: nothing is guessed there.
    if (has_import_or_use_line(text)) return text;
    const std::string code = code_only(text);
    std::vector<StructLiteralMatch> literals = struct_literal_matches(code);
    if (literals.empty()) return text;

    // Enum words are worked out only once a literal names a type not declared.
    std::unordered_set<std::string> variants;
    bool variants_known = false;
    std::unordered_set<std::string> declared = declared_type_names(text);
    struct Implicit {
        std::string name;
        Fields fields;
        std::size_t literal = 0;  // offset of the literal's type name
    };
    std::vector<Implicit> implicit;
    std::unordered_set<std::string> known;
    for (const StructLiteralMatch& literal : literals) {
        // The body as written: strings in it are blanks in `code`.
        const std::string body = text.substr(static_cast<std::size_t>(literal.body.data() - code.data()),
                                             literal.body.size());
        if (body.find(':') == std::string::npos) continue;
        std::string name(literal.name);
        // `Self { .. }` builds the impl's own type.
        if (name == "Self" || declared.count(name) || known.count(name)) continue;
        if (!variants_known) {
            variants = enum_words(text);
            variants_known = true;
        }
        if (variants.count(name)) continue;
        if (literal.name_begin >= 2 && text.compare(literal.name_begin - 2, 2, "::") == 0) continue;
        if (follows_declaring_word(code, literal.name_begin)) continue;
        Fields fields;
        if (!read_fields(body, fields) || fields.empty()) continue;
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
