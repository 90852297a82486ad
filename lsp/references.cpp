// textDocument/references and textDocument/rename: the occurrences of the name under
// the cursor, and for a public top-level name those in the other workspace sources.
#include <algorithm>

#include "frontend/lexer/lexer.h"
#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/members.h"
#include "lsp/occurrences.h"
#include "lsp/rename_check.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"
#include "lsp/workspace.h"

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

// The occurrences in the request's own document.
std::vector<Occurrence> own_occurrences(const std::string& text, const BytePosition& at, OccurrenceTarget& target,
                                        bool text_parses) {
    std::vector<Occurrence> found = find_scoped_occurrences(text, at.line, at.character, target);
    if (text_parses) return found;
    std::string name;
    bool local_only = false;
    found = find_occurrences(text, at.line, at.character, name, &local_only);
    target.name = name;
    target.local = local_only;
    return found;
}

// Most files never mention the name: those are not lexed.
std::vector<Occurrence> importer_occurrences(const WorkspaceSource& source, const std::string& name,
                                             const std::string& module) {
    if (source.text->find(name) == std::string::npos) return {};
    return find_importer_occurrences(*source.text, name, module);
}

// A builtin or a word of the language is not the program's: renaming a use of it would
// name something no file declares. A program's own declaration of that name is renamable.
std::string builtin_refusal(const std::vector<FileOccurrences>& files, const OccurrenceTarget& target) {
    const std::string kind = builtin_kind(target.name);
    if (target.member || target.local || kind.empty()) return "";
    // A type is declared by its keyword: `if let Some(y)` binds y, not Some.
    const bool type = kind == "a builtin type of the language";
    auto after_type_keyword = [](std::string_view line, size_t at) {
        while (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) --at;
        for (std::string_view word : {"struct", "enum", "trait", "type", "variant", "fn"})
            if (at >= word.size() && line.substr(at - word.size(), word.size()) == word &&
                (at == word.size() || line[at - word.size() - 1] == ' ' || line[at - word.size() - 1] == '\t'))
                return true;
        return false;
    };
    for (const FileOccurrences& file : files) {
        const std::vector<std::string> lines = split_lines(*file.text);
        for (const Occurrence& o : file.found) {
            if (o.line < 0 || static_cast<size_t>(o.line) >= lines.size()) continue;
            const std::string_view line = lines[static_cast<size_t>(o.line)];
            if (o.is_declaration && (!type || after_type_keyword(line, static_cast<size_t>(o.character)))) return "";
            // A beginner file declares a variable by assigning it at the start of a line.
            if (type) continue;
            size_t after = static_cast<size_t>(o.character) + target.name.size();
            if (line.find_first_not_of(" \t") != static_cast<size_t>(o.character)) continue;
            while (after < line.size() && line[after] == ' ') ++after;
            if (after < line.size() && line[after] == '=' && (after + 1 >= line.size() || line[after + 1] != '='))
                return "";
        }
    }
    return "cannot rename '" + target.name + "': it is " + kind + ", which no file of the program declares";
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// A field or method is the member of one type (or one trait's family): only the places
// whose receiver the analysis typed as that type are it. The stored module is that of
// the current text exactly when the text parses.
void LspServer::narrow_members(const std::string& uri, const std::string& text, bool text_parses,
                               const OccurrenceTarget& target, std::vector<Occurrence>& found,
                               std::string& refusal) const {
    auto module = modules.find(uri);
    if (!text_parses || module == modules.end() || !module->second) {
        refusal = "cannot rename '" + target.name + "' now: the file has a syntax error, and a member is told from "
                  "others by the types of its receivers";
        return;
    }
    auto map = module_positions.find(uri);
    const DocumentMembers members(*module->second, map == module_positions.end() ? nullptr : &map->second);
    MemberSearch search = narrow_member_occurrences(found, target, members);
    if (!search.refusal.empty()) {
        refusal = search.refusal;
        return;
    }
    // A receiver of unknown type is most often a value from another file: if any other
    // file may declare a member of that name, the occurrence is not ours to decide.
    if (search.unknown_receiver) {
        for (const WorkspaceSource& source : workspace_source_list(uri)) {
            if (!may_declare_member(*source.text, target.name)) continue;
            refusal = "cannot rename '" + target.name + "': the type of the value before '." + target.name + "' at " +
                      place_text(*search.unknown_receiver) + " is not known, and " + uri_to_path(source.uri) +
                      " may declare a member '" + target.name + "'";
            return;
        }
    }
    found = std::move(search.kept);
    // Another file may use the member of a public type, also through a value whose type
    // it never writes (`make_crate().width`): every file that takes anything from this
    // module and writes the member's name may, and its receivers' types are not known here.
    const std::string owner = search.owner.substr(0, search.owner.find("::"));
    if (!owner.empty() && members.is_public(owner)) {
        const std::string module_name = module_name_of(text, uri_to_path(uri));
        for (const WorkspaceSource& source : workspace_source_list(uri)) {
            if (!mentions_word(*source.text, target.name) || !imports_module(*source.text, module_name)) continue;
            refusal = "cannot rename '" + target.name + "': " + shown_path(source.uri) + " uses module '" +
                      module_name + "' and may use the member of its public type '" + owner +
                      "', whose uses in other files are not told apart from other members";
            return;
        }
    }
}

// Every document where the name at the cursor is meant, the request's own first. A
// top-level name imported from another module is renamed from its declaration: that
// file, then every file that imports it. `refusal` is set when that cannot be whole.
std::vector<FileOccurrences> LspServer::name_occurrences(const std::string& uri, const std::string& text,
                                                         const BytePosition& at, OccurrenceTarget& target,
                                                         std::string& refusal) const {
    std::vector<FileOccurrences> files;
    const bool text_parses = current_text_parses(uri, text);
    files.push_back({uri, &text, own_occurrences(text, at, target, text_parses), nullptr, FileOccurrences::Scoped, ""});
    const std::string& name = target.name;
    if (name.empty() || files[0].found.empty() || target.local) return files;
    if (target.member) {
        narrow_members(uri, text, text_parses, target, files[0].found, refusal);
        return files;
    }
    if (target.declared_here) {
        if (!is_public_top_level_name(text, name)) return files;
        const std::string module = module_name_of(text, uri_to_path(uri));
        for (const WorkspaceSource& source : workspace_source_list(uri)) {
            std::vector<Occurrence> other = importer_occurrences(source, name, module);
            if (!other.empty())
                files.push_back({source.uri, source.text, std::move(other), source.cached, FileOccurrences::Importer, module});
        }
        return files;
    }
    if (target.named_from.empty() && target.glob_from.empty()) return files;
    std::vector<WorkspaceSource> sources = workspace_source_list(uri);
    const WorkspaceSource* declaring = nullptr;
    std::string module;
    for (const WorkspaceSource& source : sources) {
        module = module_name_of(*source.text, uri_to_path(source.uri));
        if ((contains(target.named_from, module) || contains(target.glob_from, module)) &&
            is_public_top_level_name(*source.text, name)) {
            declaring = &source;
            break;
        }
    }
    if (!declaring) {
        if (target.named_from.empty()) return files;
        const std::string& wanted = target.named_from.front();
        refusal = "cannot rename '" + name + "': it is declared in module '" + wanted + "', which is not in the workspace";
        for (const WorkspaceSource& source : sources) {
            if (module_name_of(*source.text, uri_to_path(source.uri)) != wanted) continue;
            std::vector<TopLevelDecl> decls;
            collect_top_level_decls(lex_document(*source.text), decls);
            const bool declared = std::any_of(decls.begin(), decls.end(), [&](const TopLevelDecl& d) { return d.name == name; });
            refusal = declared ? "cannot rename '" + name + "': module '" + wanted + "' declares it without 'pub', so no "
                                 "other file may use it"
                               : "cannot rename '" + name + "': module '" + wanted + "' declares no '" + name + "'";
            break;
        }
        return files;
    }
    files[0].found = find_importer_occurrences(text, name, module);
    files[0].search = FileOccurrences::Importer;
    files[0].module = module;
    files.push_back({declaring->uri, declaring->text, find_free_occurrences(*declaring->text, name), declaring->cached,
                     FileOccurrences::Free, ""});
    for (const WorkspaceSource& source : sources) {
        if (&source == declaring) continue;
        std::vector<Occurrence> other = importer_occurrences(source, name, module);
        if (!other.empty())
            files.push_back({source.uri, source.text, std::move(other), source.cached, FileOccurrences::Importer, module});
    }
    return files;
}

namespace {

// `columns` are those of the document the occurrence stands in.
std::string location_json(const std::string& uri, const Utf16Columns& columns, const Occurrence& o, size_t length) {
    // The uri is echoed exactly as it was received (still JSON-escaped), so the
    // client finds its own document under it.
    return "{\"uri\":\"" + uri + "\",\"range\":" +
           columns.range_json(o.line, o.character, static_cast<int32_t>(length)) + "}";
}

// A shorthand names a field and a local at once: the rename writes both, keeping the
// side that is not renamed.
std::string edit_json(const Utf16Columns& columns, const Occurrence& o, const OccurrenceTarget& target,
                      const std::string& new_name) {
    const std::string text = rename_edit_text(o, target.member, target.name, new_name);
    return "{\"range\":" + columns.range_json(o.line, o.character, static_cast<int32_t>(target.name.size())) +
           ",\"newText\":" + json_quote(text) + "}";
}

}  // namespace

void LspServer::handle_references(const RequestId& id, const std::string& params) {
    std::string head = compact_head(id) + ",\"result\":";
    std::string uri = text_document_uri(params);
    auto doc = documents.find(uri);
    if (doc == documents.end()) {
        send(head + "[]}");
        return;
    }
    const bool include_declaration = JsonValue(params)["context"]["includeDeclaration"].boolean(true);
    OccurrenceTarget target;
    std::string refusal;
    const BytePosition at = read_position(params, doc->second);
    std::vector<FileOccurrences> files = name_occurrences(uri, doc->second, at, target, refusal);
    if (!refusal.empty() && target.member) {
        // References of a member follow the rename's rules: where the receiver's type
        // cannot be told, the list would hold places of other members.
        constexpr int kInvalidParams = -32602;
        std::string message = refusal;
        const std::string rename_prefix = "cannot rename '";
        if (message.rfind(rename_prefix, 0) == 0) message = "cannot list the references of '" + message.substr(rename_prefix.size());
        send_error(id, kInvalidParams, message);
        return;
    }
    std::string result = "[";
    bool first = true;
    for (const FileOccurrences& file : files) {
        const Utf16Columns columns(*file.text);
        for (const Occurrence& o : file.found) {
            if (!include_declaration && o.is_declaration) continue;
            if (!first) result += ",";
            first = false;
            result += location_json(file.uri, columns, o, target.name.size());
        }
    }
    send(head + result + "]}");
}

void LspServer::handle_rename(const RequestId& id, const std::string& params) {
    // A refused rename is an error, not null: clients read null as "nothing to change"
    // and would tell the user the rename succeeded.
    constexpr int kInvalidParams = -32602;
    std::string uri = text_document_uri(params);
    std::string new_name = JsonValue(params)["newName"].string();
    auto doc = documents.find(uri);
    if (doc == documents.end()) {
        send_error(id, kInvalidParams, "no name to rename here");
        return;
    }
    if (!is_valid_new_name(new_name)) {
        send_error(id, kInvalidParams, "'" + new_name + "' is not a valid name");
        return;
    }
    OccurrenceTarget target;
    const BytePosition at = read_position(params, doc->second);
    std::string refusal = word_refusal(doc->second, at.line, at.character);
    if (!refusal.empty()) {
        send_error(id, kInvalidParams, refusal);
        return;
    }
    std::vector<FileOccurrences> files = name_occurrences(uri, doc->second, at, target, refusal);
    if (files.empty() || files[0].found.empty()) {
        send_error(id, kInvalidParams, "no name to rename here");
        return;
    }
    if (refusal.empty()) refusal = builtin_refusal(files, target);
    if (refusal.empty()) refusal = rename_refusal(files, target, new_name);
    if (!refusal.empty()) {
        send_error(id, kInvalidParams, refusal);
        return;
    }
    std::string changes;
    for (const FileOccurrences& file : files) {
        if (file.found.empty()) continue;
        const Utf16Columns columns(*file.text);
        if (!changes.empty()) changes += ",";
        changes += "\"" + file.uri + "\":[";
        for (size_t i = 0; i < file.found.size(); ++i) {
            if (i > 0) changes += ",";
            changes += edit_json(columns, file.found[i], target, new_name);
        }
        changes += "]";
    }
    send(compact_head(id) + ",\"result\":{\"changes\":{" + changes + "}}}");
}

}  // namespace kest::lsp
