// textDocument/definition: a top-level function, struct or enum of the same document.
#include "frontend/ast.h"
#include "lsp/hover_docs.h"
#include "lsp/json_text.h"
#include "lsp/server.h"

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
        frontend::SourceMap::Position at{decl->line, decl->column, false};
        if (auto map = module_positions.find(uri); map != module_positions.end())
            at = map->second.to_written(decl->line, decl->column);
        found.uri = uri;
        found.start_line = found.end_line = at.line - 1;
        found.start_character = at.column - 1;
        found.end_character = at.column - 1 + static_cast<int32_t>(name->size());
        break;
    }
    return found;
}

void LspServer::handle_definition(int id, const std::string& params) {
    DefinitionLocation loc = find_definition(json_get_string(params, "uri"), json_get_int(params, "line"),
                                             json_get_int(params, "character"));
    std::string body = "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id);
    if (loc.uri.empty()) {
        body += ", \"result\": null}";
    } else {
        body += ", \"result\": {\"uri\": \"" + loc.uri + "\", \"range\": {\"start\": {\"line\": " +
                std::to_string(loc.start_line) + ", \"character\": " + std::to_string(loc.start_character) +
                "}, \"end\": {\"line\": " + std::to_string(loc.end_line) +
                ", \"character\": " + std::to_string(loc.end_character) + "}}}}";
    }
    send(body);
}

}  // namespace kest::lsp
