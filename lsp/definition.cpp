// textDocument/definition: a top-level function, struct or enum of the same document.
#include "frontend/ast.h"
#include "lsp/hover_docs.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

using namespace kest::frontend;

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Does the line hold exactly the word `name` at byte `at`?
bool holds_word(const std::string& line, size_t at, const std::string& name) {
    if (at + name.size() > line.size() || line.compare(at, name.size(), name) != 0) return false;
    if (at > 0 && is_word_byte(line[at - 1])) return false;
    return at + name.size() == line.size() || !is_word_byte(line[at + name.size()]);
}

}  // namespace

DefinitionLocation LspServer::find_definition(const std::string& uri, int32_t line, int32_t character) const {
    DefinitionLocation found;
    auto doc = documents.find(uri);
    if (doc == documents.end()) return found;
    std::string word = word_at_position(doc->second, line, character);
    if (word.empty()) return found;
    auto mod = modules.find(uri);
    if (mod == modules.end() || !mod->second) return found;
    for (const auto& decl : mod->second->decls) {
        const std::string* name = nullptr;
        if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get())) name = &fn->name;
        else if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get())) name = &st->name;
        else if (auto* en = dynamic_cast<const AstEnumDecl*>(decl.get())) name = &en->name;
        if (!name || *name != word) continue;
        // Positions of the tree are those of the rewritten text; the user wrote another.
        frontend::SourceMap::Position written{decl->line, decl->column, false};
        if (auto map = module_positions.find(uri); map != module_positions.end())
            written = map->second.to_written(decl->line, decl->column);
        // The stored tree may be older than the text (it is the last one that parsed):
        // answer only where the current text still holds the name, never a place past
        // the end of the buffer or in the middle of another word.
        std::vector<std::string> lines = split_lines(doc->second);
        if (written.line < 1 || static_cast<size_t>(written.line) > lines.size() || written.column < 1) break;
        const std::string& text_line = lines[written.line - 1];
        size_t at = static_cast<size_t>(written.column) - 1;
        // `fn Type.method` stands at the type name; the method's own name follows the '.'.
        auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (fn && !fn->receiver.empty() && holds_word(text_line, at, fn->receiver) &&
            text_line.compare(at + fn->receiver.size(), 1, ".") == 0) {
            at += fn->receiver.size() + 1;
        }
        if (!holds_word(text_line, at, *name)) break;
        found.uri = uri;
        found.start_line = found.end_line = written.line - 1;
        found.start_character = static_cast<int32_t>(at);
        found.end_character = static_cast<int32_t>(at + name->size());
        break;
    }
    return found;
}

void LspServer::handle_definition(int id, const std::string& params) {
    const std::string uri = json_get_string(params, "uri");
    auto doc = documents.find(uri);
    const std::string_view text = doc == documents.end() ? std::string_view() : doc->second;
    const BytePosition at = read_position(params, text);
    DefinitionLocation loc = find_definition(uri, at.line, at.character);
    std::string body = "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id);
    if (loc.uri.empty()) {
        body += ", \"result\": null}";
    } else {
        // The declaration stands in the same document.
        const Utf16Columns columns(text);
        loc.start_character = columns.to_utf16(loc.start_line, loc.start_character);
        loc.end_character = columns.to_utf16(loc.end_line, loc.end_character);
        body += ", \"result\": {\"uri\": \"" + loc.uri + "\", \"range\": {\"start\": {\"line\": " +
                std::to_string(loc.start_line) + ", \"character\": " + std::to_string(loc.start_character) +
                "}, \"end\": {\"line\": " + std::to_string(loc.end_line) +
                ", \"character\": " + std::to_string(loc.end_character) + "}}}}";
    }
    send(body);
}

}  // namespace kest::lsp
