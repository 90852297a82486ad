// textDocument/hover: the word under the cursor, described from the stored module
// or the fixed documentation tables.
#include "frontend/syntax/ast.h"
#include "lsp/hover_docs.h"
#include "lsp/json_text.h"
#include "lsp/members.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

using namespace kest::frontend;

namespace {

// Finds the word under the cursor, settles what it means at that place, and renders the matching
// declaration as a fenced code block. The meaning comes first: a local name gives no hover, a
// member is looked up through its receiver's type, and only a word taken as written is searched
// among the top-level declarations and then in the documentation tables. The texts are built as
// the inside of a JSON string, and an empty one means there is nothing to show, which the handler
// answers with null.
bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The receiver as written: the tree keeps it apart from the parameters.
std::string receiver_text(bool has_self, bool self_ref, bool self_mut) {
    if (!has_self) return "";
    return self_ref ? (self_mut ? "&mut self" : "&self") : (self_mut ? "mut self" : "self");
}

std::string signature_text(const std::string& name, const std::string& receiver, const std::vector<Param>& params,
                           const std::string& return_type) {
    // The doubled backslash puts the two characters `\n` into the text, the JSON escape for a line
    // break, because the handler does not quote the result again. A real line feed here would make
    // the reply invalid JSON.
    std::string text = "```kest\\nfn " + name + "(" + receiver;
    for (size_t i = 0; i < params.size(); ++i) {
        // The receiver counts as a first parameter: `&self` and `k: int` give `(&self, k: int)`,
        // while without a receiver the first parameter gets no comma.
        if (i > 0 || !receiver.empty()) text += ", ";
        text += params[i].name + ": " + params[i].type_text;
    }
    text += ") -> " + (return_type.empty() ? std::string("void") : return_type) + "\\n```";
    return text;
}

std::string function_text(const AstFuncDecl& fn) {
    return signature_text(fn.name, receiver_text(fn.has_self, fn.self_ref, fn.self_mut), fn.params, fn.return_type);
}

// A trait's own signature, where no impl of the receiver's type writes the method.
std::string trait_method_text(const TraitMethod& m) {
    return signature_text(m.name, receiver_text(m.has_self, m.self_ref, m.self_mut), m.params, m.return_type);
}

std::string struct_text(const AstStructDecl& st) {
    std::string text = "```kest\\nstruct " + st.name;
    if (!st.type_params.empty()) {
        text += "<";
        for (size_t i = 0; i < st.type_params.size(); ++i) {
            if (i > 0) text += ", ";
            text += st.type_params[i];
        }
        text += ">";
    }
    text += " {\\n";
    // A field of a struct the beginner rewriting declared may have no written type
    // ("auto"): it is shown by its name alone.
    for (const auto& field : st.fields)
        text += "    " + field.name + (field.type_text == "auto" ? "" : ": " + field.type_text) + ",\\n";
    return text + "}\\n```";
}

std::string enum_text(const AstEnumDecl& en) {
    std::string text = "```kest\\nenum " + en.name + " {\\n";
    for (const auto& variant : en.variants) text += "    " + variant.name + ",\\n";
    return text + "}\\n```";
}

}  // namespace

// Line and character are 0-based, and the character counts bytes. A position outside the text, or
// at the very end of a line, gives an empty word.
std::string word_at_position(const std::string& text, int32_t line, int32_t character) {
    if (line < 0 || character < 0) return "";
    std::string_view s;
    if (!line_at(text, static_cast<size_t>(line), s)) return "";
    size_t n = s.size();
    if (static_cast<size_t>(character) >= n) return "";
    // Both ends grow from the cursor separately, so a cursor just behind a word still finds it: in
    // `foo(x)`, character 3 is the `(`, the end stays at 3, the start moves back to 0, and the
    // result is `foo`.
    size_t start = static_cast<size_t>(character), end = start;
    while (start > 0 && is_word_byte(s[start - 1])) --start;
    while (end < n && is_word_byte(s[end])) ++end;
    return std::string(s.substr(start, end - start));
}

std::string LspServer::hover_markdown(const std::string& uri, int32_t line, int32_t character) const {
    auto doc = documents.find(uri);
    if (doc == documents.end()) return "";
    std::string word = word_at_position(doc->second, line, character);
    if (word.empty()) return "";
    const WordMeaning meaning = word_meaning(uri, line, character);
    switch (meaning.kind) {
        case WordMeaning::AsWritten: break;
        // Returning here keeps a top-level declaration or a documented word that merely shares the
        // name from being shown.
        case WordMeaning::Local:
        case WordMeaning::NoDeclaration:
            return "";
        case WordMeaning::LibraryMember:
            return builtin_hover_text(word);
        case WordMeaning::Member: {
            auto mod = modules.find(uri);
            auto map = module_positions.find(uri);
            const DocumentMembers members(*mod->second, map == module_positions.end() ? nullptr : &map->second);
            // A getter is not the field it reads.
            if (members.kind_on(meaning.at, meaning.type, word) == MemberKind::Field) return "";
            // A method written for the type wins over the trait's signature, which is the
            // fallback.
            if (const AstFuncDecl* method = members.method_decl(meaning.type, word)) return function_text(*method);
            const TraitMethod* declared = members.trait_method_decl(meaning.type, word);
            return declared ? trait_method_text(*declared) : "";
        }
    }
    // The word comes from the current text but the tree from the last clean parse, so a
    // declaration typed since then is not found here. A document may also have no tree yet.
    if (auto mod = modules.find(uri); mod != modules.end() && mod->second) {
        // `Self` inside an impl is the impl's type.
        if (word == "Self") {
            auto map = module_positions.find(uri);
            const DocumentMembers members(*mod->second, map == module_positions.end() ? nullptr : &map->second);
            const std::string self = members.self_type_at(line);
            // When the document does not declare the impl's type, the word stays `Self` and goes
            // on to the lookups below.
            if (members.declares_type(self)) word = self;
        }
        // The first declaration with the name wins. Kinds other than functions, structs and enums
        // are passed over and end at the documentation tables, which are asked last so that the
        // document's own declarations come before them.
        for (const auto& decl : mod->second->decls) {
            if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get()); fn && fn->name == word) return function_text(*fn);
            if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get()); st && st->name == word) return struct_text(*st);
            if (auto* en = dynamic_cast<const AstEnumDecl*>(decl.get()); en && en->name == word) return enum_text(*en);
        }
    }
    return builtin_hover_text(word);
}

void LspServer::handle_hover(const RequestId& id, const std::string& params) {
    std::string uri = text_document_uri(params);
    auto doc = documents.find(uri);
    const BytePosition at = read_position(params, doc == documents.end() ? std::string_view() : doc->second);
    std::string text = hover_markdown(uri, at.line, at.character);
    std::string head = spaced_head(id);
    if (text.empty()) {
        send(head + ", \"result\": null}");
    } else {
        // The text is inserted unquoted, so whatever hover_markdown returns must already be
        // escaped for a JSON string.
        send(head + ", \"result\": {\"contents\": {\"kind\": \"markdown\", \"value\": \"" + text + "\"}}}");
    }
}

}  // namespace kest::lsp
