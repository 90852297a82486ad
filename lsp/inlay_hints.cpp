// "textDocument/inlayHint": hints from the raw text, line by line, so a text
// that does not parse gets them too. The line patterns are hand-written
// matchers: a long line must not exhaust the stack.
#include "lsp/inlay_hints.h"

#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Past a run of at least one white-space byte at `i`, or npos.
size_t skip_spaces1(std::string_view s, size_t i) {
    if (i >= s.size() || !is_space(s[i])) return std::string_view::npos;
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
}

// The rest after "let": [\s+mut]? \s+ name \s* = \s* (.+), with `mut_form`
// choosing whether the optional "mut" is taken.
bool match_after_let(std::string_view s, size_t i, bool mut_form, LetBinding& out) {
    if (mut_form) {
        i = skip_spaces1(s, i);
        if (i == std::string_view::npos || s.substr(i, 3) != "mut") return false;
        i += 3;
    }
    i = skip_spaces1(s, i);
    if (i == std::string_view::npos || i >= s.size() || !is_name_start(s[i])) return false;
    const size_t name_begin = i;
    while (i < s.size() && is_word_byte(s[i])) ++i;
    const size_t name_end = i;
    while (i < s.size() && is_space(s[i])) ++i;
    if (i >= s.size() || s[i] != '=') return false;
    ++i;
    // \s* is greedy, then (.+) needs one byte other than a line break; when
    // the white space runs into a break or the end, the last blank before it
    // is given back to the initialiser.
    size_t start = i;
    while (start < s.size() && is_space(s[start])) ++start;
    auto is_break = [](char c) { return c == '\r' || c == '\n'; };
    if (start >= s.size() || is_break(s[start])) {
        size_t k = start;
        while (k > i && is_break(s[k - 1])) --k;
        if (k == i) return false;
        start = k - 1;
    }
    size_t end = start;
    while (end < s.size() && !is_break(s[end])) ++end;
    out.name_begin = name_begin;
    out.name_end = name_end;
    out.init = s.substr(start, end - start);
    return true;
}

// ^[-+]?[0-9]+ and, with `fraction`, ^[-+]?[0-9]+\.[0-9]
bool starts_with_number(std::string_view s, bool fraction) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == digits) return false;
    if (!fraction) return true;
    return i + 1 < s.size() && s[i] == '.' && is_digit(s[i + 1]);
}

}  // namespace

bool match_let_binding(std::string_view line, LetBinding& binding) {
    for (size_t at = line.find("let"); at != std::string_view::npos; at = line.find("let", at + 1)) {
        if (at > 0 && is_word_byte(line[at - 1])) continue;
        if (match_after_let(line, at + 3, true, binding) || match_after_let(line, at + 3, false, binding)) {
            return true;
        }
    }
    return false;
}

std::string literal_type(std::string_view init) {
    if (!init.empty() && init[0] == '"') return "string";
    if (init == "true" || init == "false") return "bool";
    if (starts_with_number(init, true)) return "f64";
    if (starts_with_number(init, false)) return "i32";
    return "";
}

std::string compute_inlay_hints(const std::string& text) {
    std::string result = "[";
    bool first = true;
    const std::vector<std::string> lines = split_lines(text);
    for (size_t l = 0; l < lines.size(); ++l) {
        LetBinding binding;
        if (!match_let_binding(lines[l], binding)) continue;
        const std::string type = literal_type(binding.init);
        if (type.empty()) continue;
        if (!first) result += ',';
        first = false;
        const int32_t after_name = line_utf16_column(lines[l], static_cast<int32_t>(binding.name_end));
        result += "{\"position\":{\"line\":" + std::to_string(l) + ",\"character\":" +
                  std::to_string(after_name) + "},\"label\":" + json_quote(": " + type) + ",\"kind\":1}";
    }
    result += ']';
    return result;
}

void LspServer::handle_inlay_hint(int id, const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    auto doc = documents.find(uri);
    const std::string result = doc == documents.end() ? "[]" : compute_inlay_hints(doc->second);
    send(compact_head(id) + ",\"result\":" + result + "}");
}

}  // namespace kest::lsp
