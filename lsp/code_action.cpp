// "textDocument/codeAction": the drawing-call quick fix. The line is searched
// by a hand-written matcher, which cannot overflow the stack on a long line.
#include "lsp/code_action.h"

#include "lsp/json_text.h"
#include "lsp/light_scanner.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool has_drawing_call(std::string_view line) {
    static constexpr std::string_view kNames[] = {"background", "fade", "paint", "circle", "rect", "line", "text"};
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && is_word_byte(line[i - 1])) continue;
        if (!is_word_byte(line[i])) continue;
        for (std::string_view name : kNames) {
            if (line.substr(i, name.size()) != name) continue;
            size_t j = i + name.size();
            while (j < line.size() && is_space(line[j])) ++j;
            if (j < line.size() && line[j] == '(') return true;
        }
    }
    return false;
}

namespace {

bool is_drawing_name(std::string_view word) {
    static constexpr std::string_view kNames[] = {"background", "fade", "paint", "circle", "rect", "line", "text"};
    for (std::string_view name : kNames) {
        if (word == name) return true;
    }
    return false;
}

// Wrapping is sound only for a drawing call that is a whole statement on its line:
// `circle(...)` or `canvas.circle(...)`, its parentheses closed on the line, followed
// by nothing but a ';' and comments. A call split over lines, a declaration or `let`
// whose line merely names a drawing function, and a line inside a block comment or a
// multi-line string (whose first token is then that comment or string) are left alone.
bool is_drawing_statement(const std::string& text, int line) {
    const std::vector<ScanToken> tokens = scan_source(text);
    size_t i = 0;
    while (i < tokens.size() && tokens[i].line < line) ++i;
    size_t end = i;
    while (end < tokens.size() && tokens[end].line == line) ++end;
    if (i == end || tokens[i].kind != ScanWord) return false;
    // A path of words joined by '.', the last one a drawing function.
    while (i + 2 < end && scan_token_is_punct(tokens, i + 1, ".") && tokens[i + 2].kind == ScanWord) i += 2;
    if (!is_drawing_name(tokens[i].text) || !scan_token_is_punct(tokens, i + 1, "(")) return false;
    int depth = 0;
    size_t k = i + 1;
    for (; k < end; ++k) {
        if (tokens[k].kind != ScanPunct) continue;
        const std::string& p = tokens[k].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if ((p == ")" || p == "]" || p == "}") && --depth == 0) break;
    }
    if (k >= end) return false;
    ++k;
    if (k < end && scan_token_is_punct(tokens, k, ";")) ++k;
    for (; k < end; ++k) {
        if (tokens[k].kind != ScanComment) return false;
    }
    return true;
}

}  // namespace

// `uri` is written back exactly as the client sent it (it is JSON string
// content already); quoting it again would turn "\/" into another URI.
std::string compute_code_actions(const std::string& uri, const std::string& text, int line) {
    const std::vector<std::string> lines = split_lines(text);
    if (line < 0 || static_cast<size_t>(line) >= lines.size()) return "[]";
    const std::string& source = lines[static_cast<size_t>(line)];
    if (!has_drawing_call(source) || !is_drawing_statement(text, line)) return "[]";
    size_t indent_end = 0;
    while (indent_end < source.size() && is_space(source[indent_end])) ++indent_end;
    const std::string indent = source.substr(0, indent_end);
    const std::string rest = source.substr(indent_end);
    const std::string new_text = indent + "every frame {\n" + indent + "    " + rest + "\n" + indent + "}";
    const std::string n = std::to_string(line);
    const int32_t line_end = line_utf16_column(source, static_cast<int32_t>(source.size()));
    return std::string("[{\"title\":\"Wrap drawing in every frame\",\"kind\":\"quickfix\",\"edit\":{\"changes\":{") +
           "\"" + uri + "\":[{\"range\":{\"start\":{\"line\":" + n + ",\"character\":0},\"end\":{\"line\":" + n +
           ",\"character\":" + std::to_string(line_end) + "}},\"newText\":" + json_quote(new_text) + "}]}}}]";
}

void LspServer::handle_code_action(int id, const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    // The start line of the requested range: the first "line" of the params
    // may belong to a diagnostic of the context (Neovim sends "context" first).
    const int line = json_get_int(json_member(json_member(params, "range"), "start"), "line");
    std::string result = "[]";
    auto doc = documents.find(uri);
    if (doc != documents.end()) result = compute_code_actions(uri, doc->second, line);
    send(compact_head(id) + ",\"result\":" + result + "}");
}

}  // namespace kest::lsp
