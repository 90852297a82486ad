// Variables of loose statements: the statements of a file that stand outside any
// function and run as its generated main. There, as in a script, the first assignment
// to a name nobody declared declares it (a mutable variable typed from its value) for
// the loose statements as a whole, and a builtin of that name is shadowed, as a `let`
// would shadow it. Inside functions an assignment never declares.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One slip of the keys apart: a letter changed, added, dropped, or two neighbours
// swapped. Names differing only in a digit (`step1`, `step2`) are meant apart.
bool one_typo_apart(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.size() - b.size() > 1) return false;
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);
    if (i == a.size()) return false;
    if (a.substr(i + 1) == b.substr(i + 1)) return !(is_digit(a[i]) && is_digit(b[i]));
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// Short names are too close to one another (`x`, `y`) to tell a slip from a choice.
bool may_be_misspelt(const std::string& name) {
    return name.size() >= 3 && name.size() <= kMaxMisspeltNameBytes && name[0] != '_';
}

// Hashes of a name and of the name less each one of its letters: two names one
// slip apart share one of them (a letter changed or two swapped: the same letter
// less; one letter more: the shorter whole). Each in one pass, from the hashes of
// the prefixes and suffixes.
void slip_hashes(const std::string& name, std::vector<std::uint64_t>& out) {
    constexpr std::uint64_t kBase = 1099511628211ULL;
    const std::size_t n = name.size();
    std::vector<std::uint64_t> prefix(n + 1, 0), suffix(n + 1, 0), power(n + 1, 1);
    for (std::size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] * kBase + static_cast<unsigned char>(name[i]);
        power[i + 1] = power[i] * kBase;
    }
    for (std::size_t i = n; i > 0; --i)
        suffix[i - 1] = static_cast<unsigned char>(name[i - 1]) * power[n - i] + suffix[i];
    out.clear();
    out.push_back(prefix[n] ^ 0x9e3779b97f4a7c15ULL * n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back((prefix[i] * power[n - i - 1] + suffix[i + 1]) ^ 0x9e3779b97f4a7c15ULL * (n - 1));
}

}  // namespace

// Before any declaration is collected the global scope holds only builtins; their names
// are kept (only for a file with loose statements) so that a builtin is told apart from
// a global of the user's later.
void SemanticAnalyzer::note_builtins_for_loose_code(const AstModule* module) {
    loose_builtin_names.clear();
    bool has_loose_code = false;
    for (const auto& decl : module->decls) {
        const auto* fn = decl_of_kind<const AstFuncDecl>(decl.get(), AstNodeKind::FuncDecl);
        if (fn && fn->is_implicit_main) has_loose_code = true;
    }
    if (!has_loose_code || scopes.empty()) return;
    for (const auto& entry : scopes.front()) loose_builtin_names.insert(entry.first);
}

// Whether an assignment to `name` here declares it: the assignment stands among the loose
// statements (an `every frame` body included, but not a spawned task, which has its own
// copies), and the name is undeclared or a builtin that no user function took over.
bool SemanticAnalyzer::assignment_declares(const std::string& name) {
    if (!loose_body || scopes.size() <= loose_scope || !task_stack.empty()) return false;
    if (name.empty() || name == "_") return false;
    const Symbol* symbol = find_symbol(name);
    if (!symbol) return true;
    const auto global = scopes.front().find(name);
    return global != scopes.front().end() && &global->second == symbol && loose_builtin_names.count(name) &&
           !functions.count(name);
}

// A first assignment standing directly among the loose statements becomes the `let mut`
// it stands for, so that every later pass (unused variables, ownership) sees a variable.
void SemanticAnalyzer::declare_loose_variable(AstStmtPtr& stmt) {
    if (!stmt || stmt->kind != AstNodeKind::AssignStmt) return;
    auto* assign = static_cast<AstAssignStmt*>(stmt.get());
    if (assign->target || assign->op != "=" || !assign->value || !assignment_declares(assign->target_name)) return;
    stmt = std::make_unique<AstVarDeclStmt>(assign->target_name, "auto", std::move(assign->value), true,
                                            assign->line, assign->column);
    let_from_assignment = stmt.get();
}

// A first assignment nested in a block of the loose statements (a branch, a loop body)
// declares the name for all of them, so that it can be read after that block.
// It is a variable like any other: never read, it is reported as unused.
bool SemanticAnalyzer::declare_nested_loose_variable(AstAssignStmt* stmt) {
    if (!assignment_declares(stmt->target_name)) return false;
    const std::string& name = stmt->target_name;
    Symbol symbol;
    symbol.name = name;
    symbol.type = visit_expr(stmt->value.get());
    symbol.is_mutable = true;
    scopes[loose_scope].insert_or_assign(name, std::move(symbol));
    local_used[name] = take_early_use(name);
    local_decl_pos[name] = {stmt->line, stmt->column};
    note_loose_variable(name, stmt->line, stmt->column, true);
    return true;
}

void SemanticAnalyzer::note_loose_variable(const std::string& name, int line, int column, bool by_assignment) {
    if (may_be_misspelt(name)) loose_variables.push_back(LooseVariable{name, line, column, by_assignment});
}

// For each unused variable (in order), the variable it most likely misspells: one
// an assignment declared, one slip away from a loose variable declared before it.
// Worked out only when such a variable is unused, over an index of hashes sorted
// once; a hash shared by many names is looked at for its first few only.
std::vector<std::string> SemanticAnalyzer::misspelt_names(
    const std::vector<std::tuple<int, int, std::string>>& unused) const {
    std::vector<std::string> near(unused.size());
    std::vector<std::tuple<int, int, const std::string*>> assigned;
    for (const LooseVariable& v : loose_variables)
        if (v.by_assignment) assigned.emplace_back(v.line, v.column, &v.name);
    if (assigned.empty() || unused.empty()) return near;
    const auto by_position = [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    };
    std::sort(assigned.begin(), assigned.end(), by_position);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> index;
    std::vector<std::uint64_t> hashes;
    for (std::size_t k = 0; k < loose_variables.size(); ++k) {
        slip_hashes(loose_variables[k].name, hashes);
        for (std::uint64_t h : hashes) index.emplace_back(h, static_cast<std::uint32_t>(k));
    }
    std::sort(index.begin(), index.end());
    for (std::size_t u = 0; u < unused.size(); ++u) {
        const auto& [line, column, name] = unused[u];
        const auto at = std::lower_bound(assigned.begin(), assigned.end(), std::make_tuple(line, column, &name),
                                         by_position);
        if (at == assigned.end() || std::get<0>(*at) != line || std::get<1>(*at) != column || *std::get<2>(*at) != name)
            continue;
        std::uint32_t best = UINT32_MAX;
        slip_hashes(name, hashes);
        for (std::uint64_t h : hashes) {
            auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(h, std::uint32_t{0}));
            for (int looked = 0; it != index.end() && it->first == h && looked < kNamesPerSlipHash; ++it, ++looked) {
                const LooseVariable& v = loose_variables[it->second];
                const bool before = v.line < line || (v.line == line && v.column < column);
                if (it->second < best && before && v.name != name && one_typo_apart(name, v.name)) best = it->second;
            }
        }
        if (best != UINT32_MAX) near[u] = loose_variables[best].name;
    }
    return near;
}

bool SemanticAnalyzer::take_early_use(const std::string& name) {
    return !used_before_definition.empty() && used_before_definition.erase(name) > 0;
}

}  // namespace kest::frontend
