// Fixed documentation shown on hover: builtin types, builtin functions, keywords.
// Texts are stored ready for a JSON string (line breaks as backslash-n).
#include "lsp/hover_docs.h"

#include <string_view>
#include <unordered_map>

#include "frontend/analysis/builtin_catalogue.h"

namespace kest::lsp {

namespace {
// The values are bare descriptions, and builtin_hover_text puts the bold heading in front of them.
// The two tables below store the whole hover text instead, so an entry moved between tables has to
// change its form.
const std::unordered_map<std::string, std::string>& builtin_type_docs() {
    static const std::unordered_map<std::string, std::string> table = {
        {"i32", "32-bit signed integer"},
        {"i64", "64-bit signed integer"},
        {"f32", "32-bit floating point"},
        {"f64", "64-bit floating point"},
        {"bool", "Boolean type (true/false)"},
        {"string", "UTF-8 string type"},
        {"void", "No return value"},
        {"cstr", "C string (const char*) in an extern fn; a string argument is passed as one"},
        {"cptr", "Opaque C pointer from an extern fn; check it with is_null; null_ptr() makes a null one"},
        {"Vec", "Dynamic array collection"},
        {"Option", "Optional value: Some(T) or None"},
        {"Result", "Result type: Ok(T) or Err(E)"},
        {"HashMap", "Key-value hash map"},
    };
    return table;
}

// The builtin library's own rows: a function, or a method of a builtin container.
const std::unordered_map<std::string, std::string>& builtin_function_docs() {
    // The lambda runs once, on the first call, and the language makes that initialisation thread
    // safe; later calls return the same table.
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> built;
        auto add = [&built](std::string_view word, std::string_view signature, std::string_view description) {
            // A row without a signature gets no entry, so the lookup goes on to the keywords.
            if (signature.empty()) return;
            // emplace keeps the entry already present for a word, so the first row with a name
            // wins. Signature and description go in unescaped and must already suit a JSON string.
            built.emplace(std::string(word), "```kest\\n" + std::string(signature) + "\\n```\\n\\n" +
                                                 std::string(description));
        };
        // Functions go in before methods: a function hides a method of the same name, and of two
        // methods with one name the earlier row is shown.
        for (const frontend::BuiltinFunction& row : frontend::builtin_functions())
            add(row.name, row.signature, row.description);
        for (const frontend::BuiltinMethod& row : frontend::builtin_methods())
            add(row.name, row.signature, row.description);
        return built;
    }();
    return table;
}

const std::unordered_map<std::string, std::string>& keyword_docs() {
    static const std::unordered_map<std::string, std::string> table = [] {
        static const std::pair<const char*, const char*> entries[] = {
            {"fn", "Function declaration keyword"},
            {"let", "Variable declaration (immutable by default)"},
            {"mut", "Mutable variable modifier"},
            {"if", "Conditional statement"},
            {"else", "Alternative branch"},
            {"match", "Pattern matching expression"},
            {"for", "For loop (for x in collection)"},
            {"while", "While loop"},
            {"return", "Return from function"},
            {"struct", "Define a structure type"},
            {"enum", "Define an enumeration type"},
            {"impl", "Implementation block for methods"},
            {"trait", "Define a trait (interface)"},
            {"pub", "Public visibility modifier"},
            {"use", "Import declaration"},
            {"async", "Asynchronous function modifier"},
            {"await", "Await async operation"},
        };
        std::unordered_map<std::string, std::string> built;
        // Heading and description are joined here, so the lookup can hand a keyword's value back
        // as it stands.
        for (const auto& [word, description] : entries)
            built.emplace(word, std::string("**") + word + "**\\n\\n" + description);
        return built;
    }();
    return table;
}

}  // namespace

// Types are tried first, then functions, then keywords, and the first table that knows the word
// answers. The word itself enters the text only after it matched a key of the type table, so
// arbitrary input is never echoed.
std::string builtin_hover_text(const std::string& word) {
    if (auto it = builtin_type_docs().find(word); it != builtin_type_docs().end())
        return "**" + word + "**\\n\\n" + it->second;
    if (auto it = builtin_function_docs().find(word); it != builtin_function_docs().end()) return it->second;
    if (auto it = keyword_docs().find(word); it != keyword_docs().end()) return it->second;
    return "";
}

}  // namespace kest::lsp
