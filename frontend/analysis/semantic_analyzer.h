// The type checker of one parsed module. Every pass (collection, declaration
// checks, statements, expressions, threads, folding) is a member of this one
// class and shares its tables; the member functions are defined in the files of
// frontend/analysis/, one per area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/type.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ast.h"

namespace kest::frontend {

class DiagnosticEngine;
struct ConstValue;

// One entry of a scope.
struct Symbol {
    std::string name;
    Type type;  // a function's result type ("Future<R>" for an async one)
    bool is_mutable = false;
    bool is_pub = false;
    std::string module;
    std::vector<std::string> generic_params;  // a function's type parameter names
    std::vector<TypeParam> type_params;       // with their bounds; positions are not kept
};

// A value of the method table, keyed type name + "_" + method name.
struct MethodInfo {
    const AstFuncDecl* decl = nullptr;             // null for an inherited trait default
    const TraitMethod* default_source = nullptr;   // the inherited default, if any
    std::string trait_name;                        // empty for inherent methods
    std::string type_name;
    std::vector<std::string> impl_generics;
    std::string module;
    bool top_level = false;  // a top-level `fn Type.method`, not inside an impl
};

// One spawned task open at the current point.
struct TaskContext {
    std::size_t scope_depth = 0;  // scopes below this index are outside the task
    std::vector<std::string> captures;
    std::unordered_set<std::string> capture_set;
    std::set<std::string> used_names;
};

// Code that runs on another thread: an async function or a spawned task.
struct ThreadEntry {
    std::set<std::string> names;
    std::string description;
    int line = 0;
    int column = 0;
};

// One `loop` used as a value.
struct LoopValueContext {
    int loop_depth = 0;
    int value_context_depth = 0;
    Type value_type;
    bool has_value = false;
};

class SemanticAnalyzer {
public:
    explicit SemanticAnalyzer(DiagnosticEngine* engine);
    ~SemanticAnalyzer();

    SemanticAnalyzer(const SemanticAnalyzer&) = delete;
    SemanticAnalyzer& operator=(const SemanticAnalyzer&) = delete;

    // The module stays owned by the caller; the analyzer annotates and rewrites
    // parts of it and must not outlive it.
    void analyze(AstModule* module);

    // ---- State. Every table starts empty, every counter at 0, every Type unknown.
    DiagnosticEngine* engine = nullptr;
    std::deque<std::unordered_map<std::string, Symbol>> scopes;  // front: global scope
    std::vector<std::unordered_map<std::string, int>> pending_lets;
    std::unordered_map<std::string, const AstStructDecl*> structs;
    std::unordered_map<std::string, const AstEnumDecl*> enums;
    std::unordered_map<std::string, const AstTraitDecl*> traits;
    std::unordered_map<std::string, const AstFuncDecl*> functions;
    std::unordered_map<std::string, std::string> type_aliases;
    std::unordered_map<std::string, std::vector<std::string>> generic_alias_params;
    Type current_return_type;
    Type self_type;
    std::string current_impl_type;
    std::unordered_map<std::string, const AstVarDeclStmt*> untyped_collections;
    int loop_depth = 0;
    std::vector<LoopValueContext> loop_values;
    int value_context_depth = 0;
    Type block_tail_type;
    const AstStmt* block_tail_stmt = nullptr;
    int value_block_depth = 0;
    int frame_depth = 0;
    std::string current_module;
    std::vector<std::string> generic_params;
    std::unordered_map<std::string, std::set<std::string>> type_traits;
    std::set<std::string> drop_types;
    std::set<const AstExpr*> drop_places;
    std::set<const AstExpr*> arc_index_exprs;
    std::unordered_map<const void*, std::string> node_types;
    std::map<std::string, bool> resource_memo;
    std::set<std::string> resource_visiting;
    int resource_cycles = 0;
    const AstExpr* expected_type_node = nullptr;
    Type expected_type;
    std::unordered_map<std::string, MethodInfo> methods;
    std::unordered_map<std::string, std::vector<std::string>> type_param_bounds;
    std::unordered_set<const Symbol*> reported_immutable;
    std::unordered_map<std::string, bool> builtin_names;
    std::string current_function;
    std::map<std::string, std::set<std::string>> function_globals;
    std::map<std::string, std::set<std::string>> function_names_used;
    std::vector<ThreadEntry> thread_entries;
    std::vector<TaskContext> task_stack;
    std::vector<std::size_t> closure_scopes;
    std::vector<Type> closure_return_types;
    const AstExpr* value_match = nullptr;
    bool value_match_is_return = false;
    std::size_t module_scope_count = 0;
    std::unordered_set<std::string> mutable_globals;
    std::unordered_map<std::string, bool> local_used;
    std::unordered_map<std::string, std::pair<int, int>> local_decl_pos;

    // ---- frame: driver, scopes, collection, impls, types, builtins
    void push_scope();
    void pop_scope();
    bool declare(const std::string& name, const Symbol& symbol);
    Symbol* find_symbol(const std::string& name);
    bool is_declared_later(const std::string& name) const;
    void warn_unused_variables();
    void register_builtins();
    void collect_decl(const AstDecl* decl);
    void register_impl(const AstImplDecl& impl);
    void inherit_trait_defaults(const AstImplDecl& impl);
    Type resolve_type(std::string_view text);

    // ---- frame: declaration checks and conformance
    void check_decl(AstDecl* decl);
    void check_func_decl(AstFuncDecl* fn);
    void check_global_decl(AstGlobalVarDecl* global);
    void check_struct_decl(AstStructDecl* st);
    void check_alias_decl(const AstTypeAliasDecl* alias);
    void check_use_decl(const AstUseDecl* use);
    void check_trait_decl(AstTraitDecl* trait);
    void check_impl_decl(AstImplDecl* impl);
    void declare_impl_symbols(const AstModule* module);

    // ---- frame: statement-shape queries
    bool stmt_diverges(const AstStmt* stmt) const;
    void make_tail_return(AstStmt* stmt);

    // ---- frame: trait queries, assignability, operator methods
    bool type_implements_trait(const std::string& type_text, const std::string& trait);
    bool check_trait_bounds(const TypeParam& param, const Type& bound, const std::vector<std::string>& bounds,
                            int line, int column);
    bool is_assignable(const Type& expected, const Type& actual);
    void report_type_mismatch(const std::string& head, const Type& expected, const Type& actual, int line,
                              int column);
    std::string find_operator_method(const Type& left, const std::string& op, std::string* method_name = nullptr);

    // ---- frame: resources and constant folding
    bool holds_drop_value(const std::string& type_text, int depth);
    bool holds_resource(const std::string& type_text, int depth);
    bool holds_resource_uncached(const std::string& type_text, int depth);
    void fold_constants(AstModule* module);
    void fold_const_stmt(AstStmt* stmt);
    void fold_const_expr(AstExprPtr& slot);
    bool eval_const_expr(const AstExpr* expr, ConstValue& out);

    // frame: memo of holds_drop_value by (type text, remaining depth); an answer
    // that only the depth limit produced is not kept.
    std::map<std::pair<std::string, int>, bool> drop_memo;

    // ---- stmtexpr: statements, loops, block values, mutability, suggestions, expressions
    // (the fixed entry points between owners are declared here already)
    void visit_stmt(AstStmt* stmt);
    Type block_type(AstBlockStmt* block);
    Type visit_expr(AstExpr* expr);
    Type visit_expr_inner(AstExpr* expr);
    // --- stmtexpr: add below

    // ---- calls: callee forms, builtin and user calls, aggregates
    // (the fixed entry points between owners are declared here already)
    Type visit_call(AstCallExpr* call);
    Type visit_array_literal(AstArrayLiteralExpr* expr);
    Type visit_struct_literal(AstStructLiteralExpr* expr);
    Type visit_scope_access(AstScopeAccessExpr* expr);
    // --- calls: add below

    // ---- library: time types, heaps, constructors, spawn, threads
    // (analyze calls this one; a stub in analyzer.cpp stands in until threads.cpp defines it)
    void check_thread_entries();
    // --- library: add below

    // ---- methods: method calls, receivers, builtin methods, match
    // (the fixed entry points between owners are declared here already)
    Type visit_method_call(AstMethodCallExpr* call);
    Type visit_match(AstMatchExpr* match);
    // --- methods: add below

    // ---- coverage: match coverage
    // --- coverage: add below
};

// ---- frame: free functions of the declaration checks and trait queries
bool is_builtin_trait(const std::string& name);
bool is_operator_trait(const std::string& name);
std::string missing_trait_impl_help(const std::string& expected, const std::string& actual);
bool ends_with_value(const AstStmt* stmt);
bool has_bare_return(const AstStmt* stmt);
void adopt_annotated_generic_type(AstExpr* expr, const std::string& annotation);

// ---- stmtexpr: free functions
// --- stmtexpr: add below

// ---- calls: free functions
// --- calls: add below

// ---- library: free functions
// --- library: add below

// ---- methods: free functions
// --- methods: add below

// ---- coverage: free functions
// --- coverage: add below

}  // namespace kest::frontend
