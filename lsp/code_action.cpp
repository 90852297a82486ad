// "textDocument/codeAction": the drawing-call quick fix, offered only where wrapping
// keeps the program whole: for a drawing call that the parsed text shows as a
// statement of its own, standing alone on its lines.
#include "lsp/code_action.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/light_scanner.h"
#include "lsp/server.h"
#include "lsp/syntax_walk.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool has_drawing_call(std::string_view line) {
    const std::span<const std::string_view> names = frontend::drawing_function_names();
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && is_word_byte(line[i - 1])) continue;
        if (!is_word_byte(line[i])) continue;
        for (std::string_view name : names) {
            if (line.substr(i, name.size()) != name) continue;
            size_t j = i + name.size();
            while (j < line.size() && is_space(line[j])) ++j;
            if (j < line.size() && line[j] == '(') return true;
        }
    }
    return false;
}

namespace {

bool is_drawing_name(std::string_view word) { return frontend::is_drawing_function(word); }

struct WrittenPosition {
    int32_t line = 0;  // 0-based
    int32_t column = 0;  // 0-based, bytes
    bool operator<(const WrittenPosition& other) const {
        return line != other.line ? line < other.line : column < other.column;
    }
};

// Where the drawing calls that stand as statements of their own begin in the text as
// written, as the text parsed with the beginner rewriting on shows them: a call that is an
// argument, an array element or the receiver of a further call is no statement, and a
// call of the program's own function (or closure) of a drawing name draws nothing. Empty
// when the text does not parse.
std::vector<WrittenPosition> drawing_statements(const std::string& text) {
    frontend::Lexer lexer(text, true);
    const frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::AstModule> module;
    {
        frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    std::vector<WrittenPosition> found;
    if (!module || engine.has_errors()) return found;
    // Names the program gives a meaning of its own: its functions and their parameters,
    // what it brings in with `use`, and its local bindings. A call of such a name is not
    // the builtin drawing function.
    std::unordered_set<std::string> own_names;
    auto add_function = [&](const frontend::AstFuncDecl& func, bool free) {
        if (free) own_names.insert(func.name);
        for (const frontend::Param& param : func.params) own_names.insert(param.name);
    };
    for (const auto& decl : module->decls) {
        if (decl->kind == frontend::AstNodeKind::FuncDecl) {
            const auto* func = static_cast<const frontend::AstFuncDecl*>(decl.get());
            add_function(*func, func->receiver.empty());
        } else if (decl->kind == frontend::AstNodeKind::ImplDecl) {
            for (const auto& method : static_cast<const frontend::AstImplDecl*>(decl.get())->methods) {
                add_function(*method, false);
            }
        } else if (decl->kind == frontend::AstNodeKind::UseDecl) {
            const auto* use = static_cast<const frontend::AstUseDecl*>(decl.get());
            own_names.insert(use->names.begin(), use->names.end());
            if (!use->alias.empty()) {
                own_names.insert(use->alias);
            } else if (use->names.empty() && !use->is_glob) {
                const std::size_t cut = use->path.rfind("::");
                own_names.insert(cut == std::string::npos ? use->path : use->path.substr(cut + 2));
            }
        }
    }
    std::vector<std::pair<const frontend::AstCallExpr*, WrittenPosition>> calls;
    for_each_statement(*module, [&](const frontend::AstStmt& stmt) {
        if (stmt.kind == frontend::AstNodeKind::VarDeclStmt) {
            if (const auto* let = dynamic_cast<const frontend::AstVarDeclStmt*>(&stmt)) own_names.insert(let->name);
            return;
        }
        if (stmt.kind != frontend::AstNodeKind::ExprStmt) return;
        const auto* expr = static_cast<const frontend::AstExprStmt&>(stmt).expr.get();
        if (expr == nullptr || expr->kind != frontend::AstNodeKind::CallExpr) return;
        const auto* call = static_cast<const frontend::AstCallExpr*>(expr);
        if (!is_drawing_name(call->callee)) return;
        const frontend::SourceMap::Position at = lexer.source_map.to_written(call->line, call->column);
        if (at.generated) return;
        calls.push_back({call, {at.line - 1, at.column - 1}});
    });
    for (const auto& [call, at] : calls) {
        if (own_names.count(call->callee) == 0) found.push_back(at);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The lines [first, last] of a drawing statement that begins with the word token at
// `name`: its parentheses closed, then at most a ';' and comments that end on that line,
// and nothing before it on its first line. False when the call does not stand alone.
bool statement_lines(const std::vector<ScanToken>& tokens, const std::vector<int32_t>& continued, size_t name,
                     int32_t& first, int32_t& last) {
    if (name > 0 && tokens[name - 1].line == tokens[name].line) return false;
    // What comes before must end a statement: after "=>", "=", "," or an operator the
    // call would be the value of something else (a match arm's value, a tail operand).
    size_t before = name;
    while (before > 0 && tokens[before - 1].kind == ScanComment) --before;
    if (before > 0 && tokens[before - 1].kind == ScanPunct) {
        const std::string& p = tokens[before - 1].text;
        if (p != "{" && p != "}" && p != ";" && p != ")" && p != "]" && p != "?") return false;
    }
    if (!scan_token_is_punct(tokens, name + 1, "(")) return false;
    int depth = 0;
    size_t k = name + 1;
    for (; k < tokens.size(); ++k) {
        if (tokens[k].kind != ScanPunct) continue;
        const std::string& p = tokens[k].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if ((p == ")" || p == "]" || p == "}") && --depth == 0) break;
    }
    if (k >= tokens.size()) return false;
    first = tokens[name].line;
    last = tokens[k].line;
    ++k;
    if (k < tokens.size() && tokens[k].line == last && scan_token_is_punct(tokens, k, ";")) ++k;
    for (; k < tokens.size() && tokens[k].line == last; ++k) {
        if (tokens[k].kind != ScanComment) return false;
    }
    // A block comment that goes on past the last line would swallow the closing brace.
    return !std::binary_search(continued.begin(), continued.end(), last + 1);
}

}  // namespace

// `uri` is written back exactly as the client sent it (it is JSON string
// content already); quoting it again would turn "\/" into another URI.
std::string compute_code_actions(const std::string& uri, const std::string& text, int line) {
    const std::vector<std::string> lines = split_lines(text);
    if (line < 0 || static_cast<size_t>(line) >= lines.size()) return "[]";
    // Cheap first: a text without any drawing call is not parsed.
    if (!has_drawing_call(text)) return "[]";
    const std::vector<WrittenPosition> starts = drawing_statements(text);
    if (starts.empty()) return "[]";
    std::vector<int32_t> continued;
    const std::vector<ScanToken> tokens = scan_source(text, &continued);
    // The innermost statement that covers the line: the last one that starts on or
    // before it (statements that stand alone on their lines nest, never overlap).
    int32_t first = -1;
    int32_t last = -1;
    size_t t = 0;
    for (const WrittenPosition& start : starts) {
        if (start.line > line) break;
        while (t < tokens.size() && (tokens[t].line < start.line ||
                                     (tokens[t].line == start.line && tokens[t].column < start.column))) {
            ++t;
        }
        if (t >= tokens.size() || tokens[t].line != start.line || tokens[t].column != start.column ||
            tokens[t].kind != ScanWord || !is_drawing_name(tokens[t].text)) {
            continue;
        }
        int32_t f = 0;
        int32_t l = 0;
        if (statement_lines(tokens, continued, t, f, l) && l >= line) {
            first = f;
            last = l;
        }
    }
    if (first < 0) return "[]";

    // The lines move one step deeper, except those that begin inside a string or comment
    // (indenting them would change the string); line breaks stay those of the document.
    const std::string& head = lines[static_cast<size_t>(first)];
    size_t indent_end = 0;
    while (indent_end < head.size() && is_space(head[indent_end])) ++indent_end;
    const std::string indent = head.substr(0, indent_end);
    std::string last_line = lines[static_cast<size_t>(last)];
    const bool crlf = !last_line.empty() && last_line.back() == '\r';
    if (crlf) last_line.pop_back();
    const std::string eol = crlf ? "\r\n" : "\n";
    std::string body;
    for (int32_t l = first; l <= last; ++l) {
        const std::string& source = l == last ? last_line : lines[static_cast<size_t>(l)];
        if (l == first) {
            body += indent + "    " + source.substr(std::min(indent_end, source.size()));
        } else {
            body += "\n";
            if (!std::binary_search(continued.begin(), continued.end(), l)) body += "    ";
            body += source;
        }
    }
    const std::string new_text = indent + "every frame {" + eol + body + eol + indent + "}";
    const int32_t line_end = line_utf16_column(last_line, static_cast<int32_t>(last_line.size()));
    return std::string("[{\"title\":\"Wrap drawing in every frame\",\"kind\":\"quickfix\",\"edit\":{\"changes\":{") +
           "\"" + uri + "\":[{\"range\":{\"start\":{\"line\":" + std::to_string(first) +
           ",\"character\":0},\"end\":{\"line\":" + std::to_string(last) + ",\"character\":" +
           std::to_string(line_end) + "}},\"newText\":" + json_quote(new_text) + "}]}}}]";
}

void LspServer::handle_code_action(const RequestId& id, const std::string& params) {
    const std::string uri = text_document_uri(params);
    const int line = JsonValue(params)["range"]["start"]["line"].int32(-1);
    std::string result = "[]";
    auto doc = documents.find(uri);
    if (doc != documents.end()) result = compute_code_actions(uri, doc->second, line);
    send(compact_head(id) + ",\"result\":" + result + "}");
}

}  // namespace kest::lsp
