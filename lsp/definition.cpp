// textDocument/definition: a top-level function, struct or enum of the same document.
#include "frontend/ast.h"
#include "lsp/hover_docs.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

using namespace kest::frontend;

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
        found.uri = uri;
        found.start_line = found.end_line = decl->line - 1;
        found.start_character = decl->column - 1;
        found.end_character = decl->column - 1 + static_cast<int32_t>(name->size());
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
