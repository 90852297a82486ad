// Variables of loose statements: the statements of a file that stand outside any
// function and run as its generated main. There, as in a script, the first assignment
// to a name nobody declared declares it (a mutable variable typed from its value) for
// the loose statements as a whole, and a builtin of that name is shadowed, as a `let`
// would shadow it. Inside functions an assignment never declares.
#include <memory>
#include <string>
#include <utility>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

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
}

// A first assignment nested in a block of the loose statements (a branch, a loop body)
// declares the name for all of them, so that it can be read after that block.
bool SemanticAnalyzer::declare_nested_loose_variable(AstAssignStmt* stmt) {
    if (!assignment_declares(stmt->target_name)) return false;
    Symbol symbol;
    symbol.name = stmt->target_name;
    symbol.type = visit_expr(stmt->value.get());
    symbol.is_mutable = true;
    scopes[loose_scope].insert_or_assign(stmt->target_name, std::move(symbol));
    return true;
}

}  // namespace kest::frontend
