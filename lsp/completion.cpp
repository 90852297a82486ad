// "textDocument/completion": one fixed list, whatever the params say.
#include "lsp/completion.h"

#include <algorithm>
#include <utility>

#include "frontend/analysis/builtin_catalogue.h"

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

namespace {

// These numbers go out unchanged as each item's "kind", so they must stay the protocol's values.
constexpr int32_t kKeywordKind = 14;
constexpr int32_t kClassKind = 7;
constexpr int32_t kFunctionKind = 3;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each pair is a label and its detail text. The table is built on the first call and handed out by
// reference afterwards; its order is the order the client receives.
const Pairs& keyword_completions() {
    static const Pairs items = {
        {"fn", "Function declaration"}, {"let", "Variable declaration"}, {"mut", "Mutable variable"},
        {"if", "Conditional"},          {"else", "Else branch"},         {"match", "Pattern matching"},
        {"for", "For loop"},            {"while", "While loop"},         {"return", "Return statement"},
        {"struct", "Struct declaration"}, {"enum", "Enum declaration"},  {"trait", "Trait declaration"},
        {"impl", "Implementation block"}, {"pub", "Public visibility"},  {"use", "Import declaration"},
        {"async", "Async function"},    {"await", "Await expression"},   {"true", "Boolean true"},
        {"false", "Boolean false"},     {"None", "None value"},          {"Some", "Some wrapper"},
        {"Ok", "Ok result"},            {"Err", "Error result"},
    };
    return items;
}

// Bare labels: completion_items gives every one of them the same detail, "Type".
const std::vector<std::string>& type_completions() {
    static const std::vector<std::string> items = {"i32",  "i64", "f32", "f64",    "bool",
                                                   "string", "void", "Vec", "Option", "Result"};
    return items;
}

// The builtins the catalogue offers, in their places.
const Pairs& builtin_completions() {
    // The lambda runs once, on the first call, so the catalogue is walked and sorted a single time
    // and later requests reuse the result.
    static const Pairs items = [] {
        std::vector<std::pair<int, std::pair<std::string, std::string>>> offered;
        for (const frontend::BuiltinFunction& row : frontend::builtin_functions()) {
            // An empty completion text keeps a row out of the list; otherwise that text becomes
            // the item's detail.
            if (!row.completion.empty())
                offered.push_back({row.completion_place, {std::string(row.name), std::string(row.completion)}});
        }
        for (const frontend::BuiltinMethod& row : frontend::builtin_methods()) {
            if (!row.completion.empty())
                offered.push_back({row.completion_place, {std::string(row.name), std::string(row.completion)}});
        }
        // Only the place is compared, and the sort is stable: if a function and a method both had
        // place 2, the function would come first, since functions are pushed first.
        std::stable_sort(offered.begin(), offered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Pairs built;
        for (auto& entry : offered) built.push_back(std::move(entry.second));
        return built;
    }();
    return items;
}

}  // namespace

// Returns a fresh copy on each call, in the order keywords, types, builtins. The documentation
// field stays empty and handle_completion does not send it.
std::vector<CompletionItem> completion_items() {
    std::vector<CompletionItem> items;
    for (const auto& [label, detail] : keyword_completions()) items.push_back({label, kKeywordKind, detail, ""});
    for (const auto& label : type_completions()) items.push_back({label, kClassKind, "Type", ""});
    for (const auto& [label, detail] : builtin_completions()) items.push_back({label, kFunctionKind, detail, ""});
    return items;
}

void LspServer::handle_completion(const RequestId& id, const std::string& /*params*/) {
    // Labels and details hold nothing that needs escaping.
    std::string result = "[";
    bool first = true;
    for (const CompletionItem& item : completion_items()) {
        // The comma goes before every item but the first, so there is no trailing comma, which
        // JSON forbids.
        if (!first) result += ',';
        first = false;
        // The first keyword becomes {"label": "fn", "kind": 14, "detail": "Function declaration"}.
        // Text is pasted in raw, so a quote or backslash in a new entry would break the whole
        // reply.
        result += "{\"label\": \"" + item.label + "\", \"kind\": " + std::to_string(item.kind);
        if (!item.detail.empty()) result += ", \"detail\": \"" + item.detail + "\"";
        result += '}';
    }
    result += ']';
    // The last brace closes the object that spaced_head opens.
    send(spaced_head(id) + ", \"result\": " + result + "}");
}

}  // namespace kest::lsp
