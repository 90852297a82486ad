// "textDocument/inlayHint": a hint after each `let` name whose initialiser starts with a
// literal. The bindings are found in the text, line by line, so a text that does not parse
// gets hints too; when it parsed, the analysis says the type. The line patterns are
// hand-written matchers: a long line must not exhaust the stack.
#include "lsp/inlay_hints.h"

#include <map>
#include <utility>

#include "lsp/json_text.h"
#include "lsp/light_scanner.h"
#include "lsp/server.h"
#include "lsp/syntax_walk.h"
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

bool match_code_let_binding(std::string_view line, const std::vector<int32_t>& lets, LetBinding& binding) {
    for (int32_t at : lets) {
        const size_t start = static_cast<size_t>(at);
        if (start > line.size()) break;
        if (match_after_let(line, start + 3, true, binding) || match_after_let(line, start + 3, false, binding)) {
            return true;
        }
    }
    return false;
}

namespace {

// The user's own `let`s of an analysed tree by the written place of their name (0-based
// line and byte column). Bindings the parser or the rewriting made, and those made at a
// place where the text has other bindings too (a macro body used twice), are left out.
std::map<std::pair<int32_t, int32_t>, const frontend::AstVarDeclStmt*> written_lets(
    const frontend::AstModule& module, const frontend::SourceMap* positions) {
    std::map<std::pair<int32_t, int32_t>, const frontend::AstVarDeclStmt*> lets;
    std::map<std::pair<int32_t, int32_t>, int> seen;
    for_each_statement(module, [&](const frontend::AstStmt& stmt) {
        if (stmt.kind != frontend::AstNodeKind::VarDeclStmt) return;
        const auto* let = dynamic_cast<const frontend::AstVarDeclStmt*>(&stmt);
        if (let == nullptr) return;
        frontend::SourceMap::Position at{let->line, let->column, false};
        if (positions != nullptr) at = positions->to_written(let->line, let->column);
        const std::pair<int32_t, int32_t> key{at.line - 1, at.column - 1};
        if (++seen[key] > 1 || let->is_generated || at.generated) {
            lets.erase(key);
            return;
        }
        lets[key] = let;
    });
    for (const auto& [key, count] : seen) {
        if (count > 1) lets.erase(key);
    }
    return lets;
}

// The type text the analysis left on a binding without a written type; "" for none.
std::string analysed_type(const frontend::AstVarDeclStmt& let) {
    const std::string& type = let.type_text;
    if (type.empty() || type == "auto") return "";
    return type;
}

}  // namespace

std::string compute_inlay_hints(const std::string& text, const frontend::AstModule* analysed,
                                const frontend::SourceMap* positions) {
    // `let` words outside comments and strings, by line.
    std::vector<std::vector<int32_t>> code_lets;
    for (const ScanToken& t : scan_source(text)) {
        if (t.kind != ScanWord || t.text != "let") continue;
        if (code_lets.size() <= static_cast<size_t>(t.line)) code_lets.resize(static_cast<size_t>(t.line) + 1);
        code_lets[static_cast<size_t>(t.line)].push_back(t.column);
    }
    std::map<std::pair<int32_t, int32_t>, const frontend::AstVarDeclStmt*> lets;
    if (analysed != nullptr) lets = written_lets(*analysed, positions);

    std::string result = "[";
    bool first = true;
    const std::vector<std::string> lines = split_lines(text);
    for (size_t l = 0; l < lines.size() && l < code_lets.size(); ++l) {
        LetBinding binding;
        if (!match_code_let_binding(lines[l], code_lets[l], binding)) continue;
        std::string type = literal_type(binding.init);
        if (type.empty()) continue;
        if (analysed != nullptr) {
            auto found = lets.find({static_cast<int32_t>(l), static_cast<int32_t>(binding.name_begin)});
            const std::string name = lines[l].substr(binding.name_begin, binding.name_end - binding.name_begin);
            type = found == lets.end() || found->second->name != name ? "" : analysed_type(*found->second);
            if (type.empty()) continue;
        }
        if (!first) result += ',';
        first = false;
        const int32_t after_name = line_utf16_column(lines[l], static_cast<int32_t>(binding.name_end));
        result += "{\"position\":{\"line\":" + std::to_string(l) + ",\"character\":" +
                  std::to_string(after_name) + "},\"label\":" + json_quote(": " + type) + ",\"kind\":1}";
    }
    result += ']';
    return result;
}

void LspServer::handle_inlay_hint(const RequestId& id, const std::string& params) {
    const std::string uri = text_document_uri(params);
    auto doc = documents.find(uri);
    std::string result = "[]";
    if (doc != documents.end()) {
        // The stored tree speaks for the current text only when that text parsed.
        const frontend::AstModule* analysed = nullptr;
        const frontend::SourceMap* positions = nullptr;
        if (auto mod = modules.find(uri); mod != modules.end() && mod->second && stale_modules.count(uri) == 0) {
            analysed = mod->second.get();
            if (auto map = module_positions.find(uri); map != module_positions.end()) positions = &map->second;
        }
        result = compute_inlay_hints(doc->second, analysed, positions);
    }
    send(compact_head(id) + ",\"result\":" + result + "}");
}

}  // namespace kest::lsp
