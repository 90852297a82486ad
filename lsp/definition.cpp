// textDocument/definition: a top-level function, struct or enum of the same document.
#include <set>
#include <utility>

#include "frontend/syntax/ast.h"
#include "lsp/hover_docs.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/json_text.h"
#include "lsp/members.h"
#include "lsp/occurrences.h"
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

bool LspServer::current_text_parses(const std::string& uri, const std::string& text) const {
    if (auto known = text_parsed.find(uri); known != text_parsed.end()) return known->second;
    try {
        frontend::Lexer lexer(text, true);
        const frontend::TokenList tokens = lexer.tokenize();
        frontend::DiagnosticEngine engine;
        frontend::Parser parser(tokens, &engine);
        auto module = parser.parse_module();
        return module && !engine.has_errors();
    } catch (...) {
        return false;
    }
}

// A top-level declaration answers only where the word means it: not after '.', not
// where a local, parameter or field of that name is meant.
WordMeaning LspServer::word_meaning(const std::string& uri, int32_t line, int32_t character) const {
    WordMeaning meaning;
    auto doc = documents.find(uri);
    if (doc == documents.end()) return meaning;
    const std::string& text = doc->second;
    const std::string word = word_at_position(text, line, character);
    if (word.empty()) return meaning;
    OccurrenceTarget target;
    std::vector<Occurrence> found = find_scoped_occurrences(text, line, character, target);
    if (target.name != word) return meaning;  // a comment, or a string's own text
    meaning.name = word;
    for (const Occurrence& o : found)
        if (o.line == target.line && o.character == target.character) meaning.at = o;
    if (target.local) {
        for (const Occurrence& o : found) {
            if (!o.is_declaration) continue;
            meaning.kind = WordMeaning::Local;
            meaning.binding = o;
            return meaning;
        }
        meaning.kind = WordMeaning::NoDeclaration;
        return meaning;
    }
    if (!target.member) return meaning;
    meaning.kind = WordMeaning::NoDeclaration;
    const Occurrence& at = meaning.at;
    if (at.place != MemberPlace::AfterDot && at.place != MemberPlace::Declaration &&
        at.place != MemberPlace::AfterPath)
        return meaning;
    auto module = modules.find(uri);
    // The stored tree is of the current text only when the text parses.
    if (module == modules.end() || !module->second || !current_text_parses(uri, text)) {
        if (at.place == MemberPlace::AfterDot) meaning.kind = WordMeaning::LibraryMember;
        return meaning;
    }
    auto map = module_positions.find(uri);
    const DocumentMembers members(*module->second, map == module_positions.end() ? nullptr : &map->second);
    std::string type;
    if (at.place == MemberPlace::Declaration) {
        type = at.owner;
        meaning.declaration = true;
    } else if (at.place == MemberPlace::AfterPath) {
        type = members.owner_type(at.owner, word, at.line);
    } else if (std::optional<std::string> receiver = members.receiver_at(at.dot_line, at.dot_character)) {
        // `self` in a trait's default body and a bounded type parameter reach the trait.
        type = receiver->empty() ? *receiver : members.owner_type(*receiver, word, at.line);
    }
    if (!type.empty() && (members.declares_type(type) || members.declares_trait(type))) {
        meaning.kind = WordMeaning::Member;
        meaning.type = type;
    } else if (at.place == MemberPlace::AfterDot) {
        meaning.kind = WordMeaning::LibraryMember;
    }
    return meaning;
}

DefinitionLocation LspServer::find_definition(const std::string& uri, int32_t line, int32_t character) const {
    DefinitionLocation found;
    auto doc = documents.find(uri);
    if (doc == documents.end()) return found;
    std::string word = word_at_position(doc->second, line, character);
    if (word.empty()) return found;
    const WordMeaning meaning = word_meaning(uri, line, character);
    auto answer = [&](int32_t at_line, int32_t at_character) {
        found.uri = uri;
        found.start_line = found.end_line = at_line;
        found.start_character = at_character;
        found.end_character = at_character + static_cast<int32_t>(word.size());
        return found;
    };
    switch (meaning.kind) {
        case WordMeaning::AsWritten: break;
        case WordMeaning::Local: return answer(meaning.binding.line, meaning.binding.character);
        case WordMeaning::Member: {
            // On a member's own declaration there is nowhere else to go.
            if (meaning.declaration) return found;
            auto module = modules.find(uri);
            auto map = module_positions.find(uri);
            const DocumentMembers members(*module->second, map == module_positions.end() ? nullptr : &map->second);
            auto place = members.member_position(meaning.type, word, members.kind_on(meaning.at, meaning.type, word));
            if (!place) return found;
            std::vector<std::string> lines = split_lines(doc->second);
            if (place->first < 1 || static_cast<size_t>(place->first) > lines.size() || place->second < 1) return found;
            const std::string& text_line = lines[place->first - 1];
            size_t at = static_cast<size_t>(place->second) - 1;
            // `fn Type.method` stands at the type name.
            if (!holds_word(text_line, at, word)) {
                size_t dot = text_line.find('.', at);
                if (dot == std::string::npos || !holds_word(text_line, dot + 1, word)) return found;
                at = dot + 1;
            }
            return answer(place->first - 1, static_cast<int32_t>(at));
        }
        case WordMeaning::LibraryMember:
        case WordMeaning::NoDeclaration:
            return found;
    }
    auto mod = modules.find(uri);
    if (mod == modules.end() || !mod->second) return found;
    // `Self` inside an impl is the impl's type.
    if (word == "Self") {
        auto map = module_positions.find(uri);
        const DocumentMembers members(*mod->second, map == module_positions.end() ? nullptr : &map->second);
        const std::string self = members.self_type_at(line);
        if (!members.declares_type(self)) return found;
        word = self;
    }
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
    // A variable of the loose statements has no declaration in the tree: its first
    // assignment declares it, and is answered as a `let` is (so is a top-level `let`).
    // The plain search marks that assignment; the scoped one tells which of the
    // places it finds mean this name and not a local that hides it.
    if (found.uri.empty() && meaning.kind == WordMeaning::AsWritten && meaning.name == word) {
        OccurrenceTarget target;
        std::set<std::pair<int32_t, int32_t>> meant;
        for (const Occurrence& o : find_scoped_occurrences(doc->second, line, character, target)) {
            if (o.is_declaration) return answer(o.line, o.character);
            meant.emplace(o.line, o.character);
        }
        std::string name;
        for (const Occurrence& o : find_occurrences(doc->second, line, character, name))
            if (o.is_declaration && name == word && meant.count({o.line, o.character}))
                return answer(o.line, o.character);
    }
    return found;
}

void LspServer::handle_definition(const RequestId& id, const std::string& params) {
    const std::string uri = text_document_uri(params);
    auto doc = documents.find(uri);
    const std::string_view text = doc == documents.end() ? std::string_view() : doc->second;
    const BytePosition at = read_position(params, text);
    DefinitionLocation loc = find_definition(uri, at.line, at.character);
    std::string body = spaced_head(id);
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
