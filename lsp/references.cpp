// textDocument/references and textDocument/rename: the occurrences of the name under
// the cursor, and for a public top-level name those in the other workspace sources.
#include "frontend/lexer.h"
#include "lsp/json_text.h"
#include "lsp/occurrences.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

namespace {

// [A-Za-z_][A-Za-z0-9_]* as a whole, and no word the language reserves: renaming a
// name to a keyword would break every place it is used.
bool is_valid_new_name(const std::string& name) {
    if (name.empty()) return false;
    auto head = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!head(name[0])) return false;
    for (char c : name)
        if (!head(c) && !(c >= '0' && c <= '9')) return false;
    // The words the beginner rewriting treats specially: `let is = 3` would become
    // `let == = 3`, and a variable named `say` starts a say statement.
    static const char* const kBeginnerWords[] = {"is",    "make",  "say",  "ask",  "repeat",
                                                 "times", "every", "frame", "fade", "each"};
    for (const char* word : kBeginnerWords)
        if (name == word) return false;
    // A keyword (fn, let, match, None, true, ...) lexes as something other than one identifier.
    try {
        frontend::Lexer lexer(name, false);
        std::vector<frontend::Token> tokens = lexer.tokenize();
        return tokens.size() == 2 && tokens[0].kind == frontend::TokenKind::Identifier && tokens[0].text == name;
    } catch (...) {
        return false;
    }
}

// A file from disk is searched in the tokens kept from an earlier request.
std::vector<Occurrence> external_occurrences(const WorkspaceSource& source, const std::string& name) {
    if (source.cached) return source.cached->occurrences(name);
    return find_external_occurrences(*source.text, name);
}

// `columns` are those of the document the occurrence stands in.
std::string location_json(const std::string& uri, const Utf16Columns& columns, const Occurrence& o, size_t length) {
    // The uri is echoed exactly as it was received (still JSON-escaped), so the
    // client finds its own document under it.
    return "{\"uri\":\"" + uri + "\",\"range\":" +
           columns.range_json(o.line, o.character, static_cast<int32_t>(length)) + "}";
}

std::string edit_json(const Utf16Columns& columns, const Occurrence& o, size_t length, const std::string& new_name) {
    return "{\"range\":" + columns.range_json(o.line, o.character, static_cast<int32_t>(length)) +
           ",\"newText\":" + json_quote(new_name) + "}";
}

}  // namespace

void LspServer::handle_references(int id, const std::string& params) {
    std::string head = "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":";
    std::string uri = json_get_string(params, "uri");
    auto doc = documents.find(uri);
    if (doc == documents.end()) {
        send(head + "[]}");
        return;
    }
    bool include_declaration = params.find("\"includeDeclaration\":false") == std::string::npos &&
                               params.find("\"includeDeclaration\": false") == std::string::npos;
    std::string name;
    bool local_only = false;
    const BytePosition at = read_position(params, doc->second);
    std::vector<Occurrence> found = find_occurrences(doc->second, at.line, at.character, name, &local_only);
    std::string result = "[";
    bool first = true;
    auto add = [&](const std::string& where, const Utf16Columns& columns, const Occurrence& o) {
        if (!first) result += ",";
        first = false;
        result += location_json(where, columns, o, name.size());
    };
    const Utf16Columns columns(doc->second);
    for (const Occurrence& o : found)
        if (include_declaration || !o.is_declaration) add(uri, columns, o);
    if (!name.empty() && !local_only && is_public_top_level_name(doc->second, name)) {
        for (const WorkspaceSource& source : workspace_source_list(uri)) {
            std::vector<Occurrence> other = external_occurrences(source, name);
            if (other.empty()) continue;
            const Utf16Columns other_columns(*source.text);
            for (const Occurrence& o : other) add(source.uri, other_columns, o);
        }
    }
    send(head + result + "]}");
}

void LspServer::handle_rename(int id, const std::string& params) {
    // A refused rename is an error, not null: clients read null as "nothing to change"
    // and would tell the user the rename succeeded.
    constexpr int kInvalidParams = -32602;
    std::string uri = json_get_string(params, "uri");
    std::string new_name = json_unescape(json_get_string(params, "newName"));
    auto doc = documents.find(uri);
    if (doc == documents.end()) {
        send_error(id, kInvalidParams, "no name to rename here");
        return;
    }
    if (!is_valid_new_name(new_name)) {
        send_error(id, kInvalidParams, "'" + new_name + "' is not a valid name");
        return;
    }
    std::string name;
    bool local_only = false;
    const BytePosition at = read_position(params, doc->second);
    std::vector<Occurrence> found = find_occurrences(doc->second, at.line, at.character, name, &local_only);
    if (found.empty()) {
        send_error(id, kInvalidParams, "no name to rename here");
        return;
    }
    auto entry = [&](const std::string& where, const std::string& text, const std::vector<Occurrence>& list) {
        const Utf16Columns columns(text);
        std::string edits = "\"" + where + "\":[";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) edits += ",";
            edits += edit_json(columns, list[i], name.size(), new_name);
        }
        return edits + "]";
    };
    std::string changes = entry(uri, doc->second, found);
    if (!local_only && is_public_top_level_name(doc->second, name)) {
        for (const WorkspaceSource& source : workspace_source_list(uri)) {
            std::vector<Occurrence> other = external_occurrences(source, name);
            if (!other.empty()) changes += "," + entry(source.uri, *source.text, other);
        }
    }
    send("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":{\"changes\":{" + changes + "}}}");
}

}  // namespace kest::lsp
