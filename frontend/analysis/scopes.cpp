// The scope stack, the use-before-let test and the unused-variable warning.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

void SemanticAnalyzer::push_scope() { scopes.emplace_back(); }

void SemanticAnalyzer::pop_scope() {
    if (scopes.empty()) return;
    if (!reported_immutable.empty())
        for (const auto& entry : scopes.back()) reported_immutable.erase(&entry.second);
    scopes.pop_back();
}

bool SemanticAnalyzer::declare(const std::string& name, const Symbol& symbol) {
    if (scopes.empty()) return false;
    return scopes.back().emplace(name, symbol).second;
}

bool SemanticAnalyzer::declare(const std::string& name, Symbol&& symbol) {
    if (scopes.empty()) return false;
    return scopes.back().try_emplace(name, std::move(symbol)).second;
}

// Hashed once for all the scopes searched.
Symbol* SemanticAnalyzer::find_symbol(const std::string& name) { return find_symbol(HashedText(name)); }

Symbol* SemanticAnalyzer::find_symbol(const HashedText& key) {
    std::size_t level;
    return find_symbol(key, level);
}

// `level` is scope_level_of's answer, found by the same search: the innermost
// scope holding the name, even where the symbol is hidden.
Symbol* SemanticAnalyzer::find_symbol(const HashedText& key, std::size_t& level) {
    for (std::size_t i = scopes.size(); i > 0; --i) {
        auto& scope = scopes[i - 1];
        auto found = scope.find(key);
        if (found == scope.end()) continue;
        level = i - 1;
        if (in_global_initializer && hidden_global(found->first, &found->second)) return nullptr;
        return &found->second;
    }
    level = scopes.size();
    return nullptr;
}

// While a global's initialiser is typed, the globals declared after it are
// not there yet.
bool SemanticAnalyzer::hidden_global(const std::string& name, const Symbol* symbol) const {
    if (!in_global_initializer || scopes.empty() || !early_globals.count(name)) return false;
    const auto global = scopes.front().find(name);
    return global != scopes.front().end() && &global->second == symbol;
}

bool SemanticAnalyzer::is_declared_later(const std::string& name) const {
    const auto found = pending_let_counts.find(HashedText(name));
    return found != pending_let_counts.end() && found->second > 0;
}

// Published by position, so the order never depends on the hash map.
void SemanticAnalyzer::warn_unused_variables() {
    std::vector<std::tuple<int, int, std::string>> unused;
    for (const auto& [name, used] : local_used) {
        if (used || name.empty() || name[0] == '_') continue;
        auto pos = local_decl_pos.find(name);
        if (pos == local_decl_pos.end()) continue;
        unused.emplace_back(pos->second.first, pos->second.second, name);
    }
    std::sort(unused.begin(), unused.end());
    // Declared by an assignment, never read, and one slip from a variable in sight: a misspelling.
    const std::vector<std::string> near = misspelt_names(unused);
    for (std::size_t i = 0; i < unused.size(); ++i) {
        const auto& [line, column, name] = unused[i];
        if (!near[i].empty())
            engine->error("assignment to undeclared variable '" + name + "'; did you mean '" + near[i] + "'?", line,
                          column, 1);
        else
            engine->warning("unused variable '" + name + "' (prefix with '_' to silence)", line, column, 1);
    }
}

}  // namespace kest::frontend
