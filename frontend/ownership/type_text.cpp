// Type-text helpers of the ownership checker: names, blanks and lifetimes.
#include <string>
#include <vector>

#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string trim_spaces(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string base_type_name(const std::string& type_text) {
    const std::size_t lt = type_text.find('<');
    return trim_spaces(lt == std::string::npos ? type_text : type_text.substr(0, lt));
}

std::vector<std::string> lifetimes_in(const std::string& type_text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < type_text.size()) {
        if (type_text[i] != '\'') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < type_text.size() && is_word_char(type_text[end])) ++end;
        if (end > i + 1) out.push_back(type_text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string first_lifetime(const std::string& type_text) {
    std::vector<std::string> all = lifetimes_in(type_text);
    return all.empty() ? "" : all.front();
}

bool is_reference_type(const std::string& type_text) {
    // A text without a lifetime is its own stripped form: no copies needed.
    if (type_text.find('\'') == std::string::npos) {
        const std::size_t first = type_text.find_first_not_of(' ');
        return first != std::string::npos && type_text[first] == '&';
    }
    const std::string t = trim_spaces(strip_lifetimes(type_text));
    return !t.empty() && t[0] == '&';
}

namespace checker_text {

std::vector<std::string> split_top_level(const std::string& text) {
    std::vector<std::string> out;
    int depth = 0;
    // Pieces are cut out whole, not built a character at a time: the copy
    // questions split long inferred texts once per level they descend.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool arrow = c == '>' && i > 0 && text[i - 1] == '-';  // "->" of a function type closes nothing
        if (c == '(' || c == '<' || c == '[') ++depth;
        if (c == ')' || (c == '>' && !arrow) || c == ']') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(trim_spaces(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    out.push_back(trim_spaces(text.substr(start)));
    return out;
}

std::vector<std::string> generic_args(const std::string& text) {
    const std::size_t lt = text.find('<');
    if (lt == std::string::npos || text.empty() || text.back() != '>' || text.size() < lt + 2) return {};
    return split_top_level(text.substr(lt + 1, text.size() - lt - 2));
}

}  // namespace checker_text

}  // namespace kest::frontend
