// Variables of loose statements: the statements of a file that stand outside any
// function and run as its generated main. There, as in a script, the first assignment
// to a name nobody declared declares it (a mutable variable typed from its value) for
// the loose statements as a whole, and a builtin of that name is shadowed, as a `let`
// would shadow it. Inside functions an assignment never declares.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
    note_loose_typo(assign->target_name, assign->line, assign->column);
    stmt = std::make_unique<AstVarDeclStmt>(assign->target_name, "auto", std::move(assign->value), true,
                                            assign->line, assign->column);
}

// A first assignment nested in a block of the loose statements (a branch, a loop body)
// declares the name for all of them, so that it can be read after that block.
// It is a variable like any other: never read, it is reported as unused.
bool SemanticAnalyzer::declare_nested_loose_variable(AstAssignStmt* stmt) {
    if (!assignment_declares(stmt->target_name)) return false;
    const std::string& name = stmt->target_name;
    note_loose_typo(name, stmt->line, stmt->column);
    Symbol symbol;
    symbol.name = name;
    symbol.type = visit_expr(stmt->value.get());
    symbol.is_mutable = true;
    scopes[loose_scope].insert_or_assign(name, std::move(symbol));
    local_used[name] = take_early_use(name);
    local_decl_pos[name] = {stmt->line, stmt->column};
    note_loose_name(name);
    return true;
}

// A key keeps the first few names only: a slip is told by any of them, and no
// file of look-alike names makes a search long.
void SemanticAnalyzer::note_loose_name(const std::string& name) {
    if (!may_be_misspelt(name)) return;
    auto add = [this, &name](const std::string& key) {
        std::vector<std::string>& names = loose_name_index[key];
        if (names.size() < kMaxNamesPerMisspellingKey) names.push_back(name);
    };
    add(name);
    std::string less;
    for (std::size_t i = 0; i < name.size(); ++i) {
        less.assign(name, 0, i);
        less.append(name, i + 1);
        add(less);
    }
}

// Two names one typo apart share the name less one letter (or one is the other
// less one), so the candidates are those the index holds under these keys.
void SemanticAnalyzer::note_loose_typo(const std::string& name, int line, int column) {
    if (!may_be_misspelt(name) || loose_name_index.empty()) return;
    auto near_in = [&](const std::string& key) -> const std::string* {
        const auto found = loose_name_index.find(key);
        if (found == loose_name_index.end()) return nullptr;
        for (const std::string& candidate : found->second) {
            if (candidate == name || !one_typo_apart(name, candidate)) continue;
            // Only a variable still in sight here, not one of a closed block.
            const std::size_t level = scope_level_of(candidate);
            if (level < scopes.size() && level >= module_scope_count) return &candidate;
        }
        return nullptr;
    };
    const std::string* near = near_in(name);
    std::string less;
    for (std::size_t i = 0; near == nullptr && i < name.size(); ++i) {
        less.assign(name, 0, i);
        less.append(name, i + 1);
        near = near_in(less);
    }
    if (near != nullptr) loose_typos[name] = LooseTypo{*near, line, column};
}

bool SemanticAnalyzer::take_early_use(const std::string& name) {
    return !used_before_definition.empty() && used_before_definition.erase(name) > 0;
}

}  // namespace kest::frontend
