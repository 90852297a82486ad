// The type checker of one parsed module. Every pass (collection, declaration
// checks, statements, expressions, threads, folding) is a member of this one
// class and shares its tables; the member functions are defined in the files of
// frontend/analysis/, one per area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/type.h"
#include "frontend/analysis/type_text.h"
#include "frontend/syntax/ast.h"

namespace kest::frontend {

class DiagnosticEngine;

// The value of a constant expression while folding.
struct ConstValue {
    enum Kind : int { Int = 0, Float = 1, Bool = 2, String = 3, NotConstant = 4 };
    int kind = NotConstant;
    int64_t int_value = 0;
    double float_value = 0.0;
    bool bool_value = false;
    std::string string_value;
};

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

    // Reports from `first_report` on, as the user wrote the program: no unknown type by
    // name, macro-made names as the macro wrote them. `analyze` applies it to its own;
    // a later stage applies it to the reports it adds.
    void show_reports_as_written(std::size_t first_report, const AstModule& module) const;

    // ---- State. Every table starts empty, every counter at 0, every Type unknown.
    DiagnosticEngine* engine = nullptr;
    std::deque<TextMap<Symbol>> scopes;  // front: global scope
    // The lets of the open blocks not reached yet: a count per name over all of
    // them, and each let in block order with its name's count, so that reaching
    // a let or closing its block touches the count without a search.
    struct PendingLet {
        const AstStmt* let;
        int* count;
    };
    TextMap<int> pending_let_counts;
    std::vector<PendingLet> pending_lets;
    TextMap<const AstStructDecl*> structs;
    TextMap<const AstEnumDecl*> enums;
    std::unordered_map<std::string, const AstTraitDecl*> traits;
    TextMap<const AstFuncDecl*> functions;
    TextMap<std::string> type_aliases;
    TextMap<std::vector<std::string>> generic_alias_params;
    Type current_return_type;
    Type self_type;
    bool self_of_foreign_type = false;  // in a method of another file's type, whose Type is unknown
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
    // The entry of function_names_used last written and its key: most uses come
    // from the same function as the one before, and a map node stays put.
    std::set<std::string>* names_used_entry = nullptr;
    std::string names_used_key;
    std::vector<ThreadEntry> thread_entries;
    std::vector<TaskContext> task_stack;
    std::vector<std::size_t> closure_scopes;
    std::vector<Type> closure_return_types;
    const AstExpr* value_match = nullptr;
    bool value_match_is_return = false;
    std::size_t module_scope_count = 0;
    std::unordered_set<std::string> mutable_globals;
    TextMap<bool> local_used;
    std::unordered_map<std::string, std::pair<int, int>> local_decl_pos;

    // Names of other files. Their declarations are not loaded, so what `use` and
    // `import` bring in is taken as written, with the unknown type.
    std::unordered_set<std::string> imported_names;  // declared by a `use`
    std::unordered_set<std::string> foreign_scopes;  // what a path may start with: modules, imported names
    bool has_glob_use = false;                       // a `use m::*`: an undeclared name may be one of m's
    std::unordered_set<std::string> brought_names;   // every name a `use` names, known before any check
    void note_imports(const AstModule* module);
    bool is_foreign_path(const std::string& path);
    bool is_foreign_name(const std::string& name);
    bool is_glob_name(const std::string& name);
    bool is_foreign_decl(const std::string& name);   // a trait or type another file declares
    bool implements_foreign_trait(const std::string& type_name);
    void bind_foreign_enum_pattern(AstEnumPattern* pattern);
    bool spawns_foreign_function(const AstExpr* arg);

    // loose_statements.cpp: the generated main's body while it is checked, the index of
    // its scope, and the builtin names (kept only for a file with loose statements).
    const AstBlockStmt* loose_body = nullptr;
    std::size_t loose_scope = 0;
    std::unordered_set<std::string> loose_builtin_names;
    void note_builtins_for_loose_code(const AstModule* module);
    bool assignment_declares(const std::string& name);
    void declare_loose_variable(AstStmtPtr& stmt);
    bool declare_nested_loose_variable(AstAssignStmt* stmt);
    // The variables of the loose statements in sight to their end (lets and first
    // assignments at their top, first assignments in their blocks), in the order met;
    // those that an assignment declared and nobody read are looked at as misspellings.
    struct LooseVariable {
        std::string name;
        int line = 0;
        int column = 0;
        bool by_assignment = false;
    };
    std::vector<LooseVariable> loose_variables;
    const AstStmt* let_from_assignment = nullptr;  // the let a loose assignment just became
    void note_loose_variable(const std::string& name, int line, int column, bool by_assignment);
    std::vector<std::string> misspelt_names(const std::vector<std::tuple<int, int, std::string>>& unused) const;
    // Names used before the let (or first assignment) that declares them: the one
    // error is that use, so the variable does not count as unused as well.
    std::unordered_set<std::string> used_before_definition;
    bool take_early_use(const std::string& name);

    // ---- frame: driver, scopes, collection, impls, types, builtins
    void push_scope();
    void pop_scope();
    bool declare(const std::string& name, const Symbol& symbol);
    bool declare(const std::string& name, Symbol&& symbol);
    Symbol* find_symbol(const std::string& name);
    Symbol* find_symbol(const HashedText& key);
    Symbol* find_symbol(const HashedText& key, std::size_t& level);
    bool is_declared_later(const std::string& name) const;
    void warn_unused_variables();
    void register_builtins();
    void collect_decl(const AstDecl* decl);
    void register_impl(const AstImplDecl& impl);
    void inherit_trait_defaults(const AstImplDecl& impl);
    Type resolve_type(std::string_view text);
    Type resolve_type_uncached(std::string_view text);
    // Answers of resolve_type per text, valid while the tables it reads are the
    // ones they were found under: the analysis only adds to those tables, so
    // their sizes and the generic parameters in scope tell when to forget.
    struct ResolveMemoTables {
        std::size_t structs = 0, enums = 0, aliases = 0, alias_params = 0;
        std::vector<std::string> generics;
    };
    TextMap<Type> resolve_memo;
    ResolveMemoTables resolve_memo_tables;
    std::string expand_inner_aliases(std::string_view text, int depth);
    bool names_inner_alias(std::string_view text) const;
    std::vector<std::string> aliases_in_expansion;

    // ---- frame: declaration checks and conformance
    void check_decl(AstDecl* decl);
    void check_func_decl(AstFuncDecl* fn);
    void check_global_decl(AstGlobalVarDecl* global);
    void check_struct_decl(AstStructDecl* st);
    void check_alias_decl(const AstTypeAliasDecl* alias);
    void check_use_decl(const AstUseDecl* use);
    void check_import_decl(const AstImportDecl* import);
    void check_trait_decl(AstTraitDecl* trait);
    void check_impl_decl(AstImplDecl* impl);
    void declare_impl_symbols(const AstModule* module);

    // ---- frame: statement-shape queries
    bool stmt_diverges(const AstStmt* stmt) const;
    void make_tail_return(AstStmt* stmt);

    // ---- frame: trait queries, assignability, operator methods
    bool type_implements_trait(const std::string& type_text, const std::string& trait);
    bool tuple_of_copy(const std::string& tuple_text, int depth);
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
    void fold_constants(AstDecl* decl);
    void fold_const_stmt(AstStmt* stmt);
    void fold_const_expr(AstExprPtr& slot);
    std::vector<AstExprPtr*> fold_spines;  // fold_const_expr's, one above the other
    bool eval_const_expr(const AstExpr* expr, ConstValue& out);

    // frame: memo of holds_drop_value by (type text, remaining depth); an answer
    // that only the depth limit produced is not kept. Per text, bit d of `known`
    // says depth d was answered and the same bit of `holds` gives the answer.
    struct DepthAnswers {
        std::uint32_t known = 0;
        std::uint32_t holds = 0;
    };
    TextMap<DepthAnswers> drop_memo;
    // frame: holds_resource answers per (type text, remaining depth), for the
    // same reason; resource_memo keeps the texts found to hold a resource.
    std::map<std::pair<std::string, int>, bool> resource_depth_memo;
    // frame: impl symbols declared ahead of their impl's check, which refreshes them.
    std::unordered_set<std::string> early_impl_symbols;
    // frame: globals declared ahead of their own check, so that bodies above
    // them can use them; an initialiser does not see the ones still here, so
    // globals stay in declaration order among themselves.
    void declare_globals_early(const AstModule* module);
    std::unordered_set<std::string> early_globals;
    bool in_global_initializer = false;
    bool hidden_global(const std::string& name, const Symbol* symbol) const;
    // frame: global symbols of functions whose result text did not resolve when
    // collected (it may name an alias, which is registered later); an alias
    // declaration resolves them again. Key -> (result text, type parameters).
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> unresolved_results;
    // The same entries in the same order with their symbols found once: every
    // alias walks them all, so a walk must not search the global scope again.
    struct UnresolvedResult {
        const std::string* key;
        const std::pair<std::string, std::vector<std::string>>* result;
        Symbol* symbol;
    };
    std::vector<UnresolvedResult> unresolved_walk;
    const std::vector<UnresolvedResult>& unresolved_results_walk();

    // ---- stmtexpr: statements, loops, block values, mutability, suggestions, expressions
    // (the fixed entry points between owners are declared here already)
    void visit_stmt(AstStmt* stmt);
    Type block_type(AstBlockStmt* block);
    Type visit_expr(AstExpr* expr);
    Type visit_expr_inner(AstExpr* expr);
    // --- stmtexpr: add below
    // statements.cpp: blocks, lets, destructuring, assignment, expression statements
    void visit_block(AstBlockStmt* block);
    void visit_var_decl(AstVarDeclStmt* stmt);
    void visit_destructure(AstDestructureStmt* stmt);
    void visit_scope(AstScopeStmt* stmt);
    void visit_assign(AstAssignStmt* stmt);
    void visit_expr_stmt(AstExprStmt* stmt);
    // loops.cpp: conditionals, loops, jumps, defer
    void visit_if(AstIfStmt* stmt);
    void visit_if_let(AstIfStmt* stmt);
    void visit_for(AstForStmt* stmt);
    void visit_while(AstWhileStmt* stmt);
    void visit_for_in(AstForInStmt* stmt);
    void visit_break(AstBreakStmt* stmt);
    void visit_continue(const AstContinueStmt* stmt);
    void visit_return(AstReturnStmt* stmt);
    // block_values.cpp
    std::string expr_type_text(const AstExpr* expr, const Type& type);
    // mutability.cpp
    void check_mutable_place(const AstExpr* place, const std::string& message_template, int line, int column,
                             bool receiver);
    // suggestions.cpp
    std::string suggest_name(const std::string& name, int limit) const;
    Type iterable_type(const AstExpr* expr);
    Type element_type(Type type);
    std::vector<std::string> collect_visible_names() const;
    bool candidate_position(std::size_t scope_index, const std::string& name, int& line, int& column) const;
    // A candidate as the user writes it: a key of the method table is a path.
    std::string candidate_as_written(const std::string& key, const std::string& declared_name) const;
    // Edit-distance table cells spent on suggestions in this analysis; past a
    // fixed budget no more suggestions are searched (see suggestions.cpp).
    mutable std::size_t suggestion_cells = 0;
    // expr.cpp: the frame, the dispatch and the leaves
    Type visit_literal(const AstLiteralExpr* expr);
    Type visit_identifier(AstIdentifierExpr* expr);
    Type visit_self(const AstSelfExpr* expr);
    Type visit_tuple(AstTupleExpr* expr);
    Type visit_json_object(AstJsonObjectExpr* expr);
    Type visit_await(AstAwaitExpr* expr);
    Type visit_try(AstTryExpr* expr);
    Type visit_optional_chain(AstOptionalChainExpr* expr);
    Type visit_null_coalesce(AstNullCoalesceExpr* expr);
    void report_undeclared_identifier(const AstIdentifierExpr* expr);
    bool is_builtin_time_type(const Type& type) const;
    bool is_generic_enum_path(const AstExpr* expr) const;
    // expr_operators.cpp
    Type visit_cast(AstCastExpr* expr);
    Type visit_binary(AstBinaryExpr* expr);
    Type binary_result(AstBinaryExpr* expr, Type left, Type right);
    std::vector<AstBinaryExpr*> binary_spines;  // visit_binary's, one above the other
    Type visit_unary(AstUnaryExpr* expr);
    Type deref_type(Type type);
    // expr_access.cpp
    Type visit_index(AstIndexExpr* expr);
    Type visit_range(AstRangeExpr* expr);
    std::string check_range_bound(const AstRangeExpr* range, AstExpr* bound);
    // The range of a rewritten `repeat` loop while it is typed (loops.cpp).
    const AstRangeExpr* repeat_range = nullptr;
    Type visit_slice(AstSliceExpr* expr);
    void check_slice_bound(AstExpr* bound, const char* wording);
    Type visit_member_access(AstMemberAccessExpr* expr);
    Type visit_tuple_index(AstTupleIndexExpr* expr);
    void report_tuple_index_error(const AstTupleIndexExpr* expr, const Type& object, const std::string& message);
    // The checks after a node's sub-expressions are typed, kept out of the
    // frames that stay on the stack while those are typed (deep trees).
    void check_typed_expr(AstExpr* expr, const Type& type);
    void note_some_argument(AstCallExpr* call);
    void keep_some_argument_type(const AstExpr* expr, const Type& type);
    void count_pending_lets(const AstBlockStmt* block);
    void reach_pending_let(const AstStmt* stmt, std::size_t& next);
    void forget_pending_lets(std::size_t first, std::size_t next);
    void finish_let(AstVarDeclStmt* stmt, Type& declared, Type value, bool annotated);
    void report_let_cstr(const AstVarDeclStmt* stmt);
    Type for_in_element(AstForInStmt* stmt, Type& iterable_seen);
    void declare_for_in_names(AstForInStmt* stmt, const Type& element, const Type& iterable_seen);
    void warn_unreachable(const AstStmt* jump, const AstStmt* next);
    void check_unused_result(const AstExprStmt* stmt);
    Type unary_result(AstUnaryExpr* expr, Type operand);
    Type cast_result(AstCastExpr* expr, const Type& value);
    Type member_result(AstMemberAccessExpr* expr, Type object);
    // Records the receiver's type of a member for the module's member_uses.
    void note_member_use(const AstExpr& at, const std::string& member, const std::string& receiver_type);
    AstModule* annotated_module = nullptr;
    Type index_result(AstIndexExpr* expr, Type base);
    Type tuple_index_result(AstTupleIndexExpr* expr, Type object);
    Type await_result(const AstAwaitExpr* expr, const Type& operand);
    Type try_result(const Type& operand);
    std::string closure_params(AstClosureExpr* expr, const std::vector<std::string>& expected);
    // expr_blocks.cpp
    Type visit_block_expr(AstBlockExpr* expr);
    Type visit_loop_expr(AstBlockExpr* expr);
    Type visit_if_expr(AstIfExpr* expr);
    Type visit_or_expr(AstOrExpr* expr);
    bool always_leaves(const AstStmt* stmt) const;
    // expr_closures.cpp
    Type visit_closure(AstClosureExpr* expr);
    // visibility.cpp
    bool check_field_visible(const AstStructDecl& decl, const FieldDecl& field, int line, int column);
    bool check_symbol_visible(const Symbol* symbol, int line, int column);
    void check_function_visible(const MethodInfo& info, const std::string& called_name, bool is_path_call,
                                int line, int column);
    // The Type of the argument of each one-argument `Some(x)` call, kept when the
    // argument is typed, so that the call's type text reuses it instead of typing
    // the argument again (which would repeat its errors and grow with nesting).
    std::unordered_map<const AstExpr*, std::optional<Type>> some_argument_types;
    // One bit per hashed address of those arguments: most expressions are none,
    // and testing a bit is cheaper than searching the table for each of them.
    std::array<std::uint64_t, 256> some_argument_filter{};
    static std::size_t some_argument_bit(const AstExpr* expr) {
        const auto address = reinterpret_cast<std::uintptr_t>(expr);
        return ((address >> 4) ^ (address >> 18)) & (256 * 64 - 1);
    }
    void note_some_argument_node(const AstExpr* expr) {
        const std::size_t bit = some_argument_bit(expr);
        some_argument_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool may_be_some_argument(const AstExpr* expr) const {
        const std::size_t bit = some_argument_bit(expr);
        return (some_argument_filter[bit / 64] >> (bit % 64)) & 1;
    }
    // Members of the thread rules (library owner: threads.cpp, spawn.cpp) that these walks call.
    void check_mutable_global_use(const std::string& name, int line, int column);
    void check_mutable_global_use(const std::string& name, std::size_t level, int line, int column);
    std::size_t scope_level_of(const std::string& name) const;
    std::size_t scope_level_of(const HashedText& key) const;
    bool is_task_capture(const std::string& name) const;

    // ---- calls: callee forms, builtin and user calls, aggregates
    // (the fixed entry points between owners are declared here already)
    Type visit_call(AstCallExpr* call);
    Type visit_array_literal(AstArrayLiteralExpr* expr);
    Type visit_struct_literal(AstStructLiteralExpr* expr);
    Type visit_foreign_struct_literal(AstStructLiteralExpr* expr);
    Type visit_scope_access(AstScopeAccessExpr* expr);
    // --- calls: add below
    // One call while it is typed: what the callee lookup found, and the Types of
    // the arguments.
    struct CallSite {
        AstCallExpr* call = nullptr;
        std::string key;                    // the callee with its first "::" as "_"
        Symbol* symbol = nullptr;           // the callee's symbol
        const AstFuncDecl* decl = nullptr;  // the user function called, when it is one
        const BuiltinFunction* builtin = nullptr;  // the catalogue row named like the callee, if any
        std::vector<Type> arg_types;        // one per entry of call->args
        bool named = false;                 // written with a named argument
    };
    // The type arguments of one struct literal: written, or inferred from its values.
    struct StructLiteralBindings {
        std::vector<std::string> params;
        std::unordered_map<std::string, std::string> written;
        std::unordered_map<std::string, std::string> inferred;
        bool inferring = false;
    };
    bool is_unshadowed_type_name(const std::string& name);
    Type visit_tuple_struct_ctor(AstCallExpr* call, const AstStructDecl& decl);
    void warn_drawing_call(const AstCallExpr* call);
    std::optional<Type> visit_builtin_constructor(AstCallExpr* call);
    bool resolve_callee(CallSite& site);
    // Also used by method calls: arguments that find no parameter go to `dropped`.
    void place_named_arguments(AstExprList& args, std::vector<std::string>& arg_names,
                               const std::vector<Param>& params, const std::string& callee_name, int line,
                               int column, AstExprList& dropped);
    void type_call_arguments(CallSite& site);
    void type_call_argument(CallSite& site, std::size_t i, std::unordered_map<std::string, std::string>& bindings);
    void adjust_borrowed_box(const AstExpr* arg, Type& arg_type, const std::string& param_text,
                             const std::vector<std::string>& type_params);
    Type finish_call(CallSite& site);
    void check_builtin_call_params(const CallSite& site);
    void check_printable_args(const CallSite& site);
    std::optional<Type> math_builtin_result(const CallSite& site);
    void check_user_call(CallSite& site);
    void report_call_arity(const std::string& name, const std::vector<Param>& params, std::size_t given, int line,
                           int column);
    void check_call_arguments(const std::string& name, const std::vector<Param>& params,
                              const std::vector<Type>& arg_types, const std::vector<std::string>& generic_names,
                              const std::string& self_text, int line, int column);
    void bind_call_type_args(const CallSite& site, const AstFuncDecl& decl, std::map<std::string, Type>& bindings);
    void infer_call_type_args(const CallSite& site, const AstFuncDecl& decl, std::map<std::string, Type>& bindings);
    std::optional<Type> generic_call_result(const AstFuncDecl& decl, const std::map<std::string, Type>& bindings);
    Type default_call_result(const CallSite& site);
    Type visit_unresolved_call(AstCallExpr* call);
    Type visit_foreign_call(AstCallExpr* call);
    Type report_undeclared_function(AstCallExpr* call);
    Type visit_enum_variant_ctor(AstCallExpr* call, const AstEnumDecl& decl, const std::string& variant_name);
    Type visit_vec_literal(AstArrayLiteralExpr* expr);
    Type visit_array_elements(AstArrayLiteralExpr* expr);
    Type visit_arg_with_expected_type(AstExpr* arg, const std::string& elem_text);
    Type param_type_from_text(const std::string& field_text, const Type& value, StructLiteralBindings& b);
    void mark_shorthand_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl);
    void check_named_struct_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl, StructLiteralBindings& b);
    void check_positional_struct_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl,
                                        StructLiteralBindings& b);
    void check_struct_field_value(const FieldInit& init, const FieldDecl& field, const Type& value,
                                  StructLiteralBindings& b);
    // Variants, fields and parameters by name, indexed on first use: walking the
    // declaration at each use would make a long enum or struct met by many uses
    // quadratic. The first declaration of a repeated name wins.
    const EnumVariant* find_variant(const AstEnumDecl& decl, const std::string& name);
    const FieldDecl* find_field(const AstStructDecl& decl, const std::string& name);
    std::size_t find_param(const std::vector<Param>& params, const std::string& name);
    std::vector<const FieldDecl*> brace_form_fields(const AstCallExpr* call, const EnumVariant& variant);
    std::unordered_map<const AstEnumDecl*, std::unordered_map<std::string, const EnumVariant*>> variant_index;
    std::unordered_map<const AstStructDecl*, std::unordered_map<std::string, const FieldDecl*>> field_index;
    std::unordered_map<const std::vector<Param>*, std::unordered_map<std::string, std::size_t>> param_index;

    // ---- library: time types, heaps, constructors, spawn, threads
    // threads.cpp (analyze calls this one)
    void check_thread_entries();
    // spawn.cpp (the async rules call this one)
    std::string why_not_sendable(const Type& type);
    // --- library: add below
    // Reached from the call case: spawn.cpp, constructors.cpp, time_types.cpp, binary_heap.cpp.
    Type visit_spawn(AstCallExpr* call);
    void record_builtin_call(const CallSite& site);
    Type visit_mutex_new(AstCallExpr* call, const BuiltinConstructor& row);
    Type visit_arc_new(AstCallExpr* call, const BuiltinConstructor& row);
    Type visit_channel_new(AstCallExpr* call);
    Type visit_box_new(AstCallExpr* call, const BuiltinConstructor& row);
    Type visit_collection_new(AstCallExpr* call, const std::string& name);
    Type check_time_type_function_call(AstCallExpr* call);
    Type check_binary_heap_function_call(AstCallExpr* call);
    // threads.cpp: records a use of a name by the current function and every open task.
    void note_name_use(const std::string& name);
    // Reached from method calls: time_types.cpp, binary_heap.cpp.
    Type check_time_type_method_call(AstMethodCallExpr* call, const std::string& type_name,
                                     const std::vector<Type>& arg_types);
    bool type_has_order(const std::string& type_text, int depth);
    // spawn.cpp: spawned tasks and the types that may cross threads
    // (check_mutable_global_use, scope_level_of and is_task_capture are declared
    // with the walks that call them, above; threads.cpp and spawn.cpp define them)
    Type visit_spawn_closure(AstCallExpr* call, AstClosureExpr* closure);
    Type visit_spawn_function(AstCallExpr* call, const AstFuncDecl& fn);
    void check_task_capture(const AstCallExpr* call, AstClosureExpr* closure, const std::string& name);
    Type spawned_task_result(const AstCallExpr* call, const Type& task);
    void begin_spawn_closure(const AstClosureExpr* closure, int line, int column);
    std::string find_unsendable_part(const std::string& type_text, bool inside_arc, int depth);
    std::string find_unsendable_part_uncached(const std::string& type_text, bool inside_arc, int depth);
    const std::vector<std::string>& trait_implementors_of(const std::string& trait);
    // Reasons per (type text, inside an Arc, depth), valid while the aliases and
    // the generic parameters in scope are the ones they were found under.
    std::map<std::pair<std::string, bool>, std::string> unsendable_memo;
    std::set<std::pair<std::string, bool>> unsendable_walked;
    std::size_t unsendable_memo_aliases = 0;
    std::vector<std::string> unsendable_memo_generics;
    // Trait name to the sorted names of the types implementing it, built on first use.
    std::unordered_map<std::string, std::vector<std::string>> trait_implementors;
    bool trait_implementors_built = false;

    // ---- methods: method calls, receivers, builtin methods, match
    // (the fixed entry points between owners are declared here already)
    Type visit_method_call(AstMethodCallExpr* call);
    Type visit_match(AstMatchExpr* match);
    // --- methods: add below
    // method_calls.cpp: the call as written, before the receiver's own rules
    Type method_call_result(AstMethodCallExpr* call, Type receiver);
    std::optional<Type> check_destructor_copies(AstMethodCallExpr* call, const Type& receiver);
    Type visit_variant_method(AstMethodCallExpr* call, const Type& receiver);
    // One pattern is read by several generated calls at its position; a fault
    // of the pattern is reported once.
    void report_pattern_error(const AstMethodCallExpr* call, const std::string& message);
    void report_pattern_error(int line, int column, const std::string& message);
    std::set<std::tuple<int, int, std::string>> reported_pattern_errors;
    // A pattern's wrong count of values is one fault, whether the test of the
    // count or the read of a value past it finds it first.
    void report_pattern_arity(const AstMethodCallExpr* call, const std::string& variant, const std::string& message);
    std::set<std::tuple<int, int, std::string>> reported_pattern_arities;
    // The arm whose pattern is being typed, and the arms whose pattern was
    // found unable to match the subject: coverage leaves those out, so that no
    // arm is called unreachable because of them.
    const MatchArm* current_arm = nullptr;
    std::unordered_set<const MatchArm*> unmatchable_arms;
    Type visit_value_call(AstMethodCallExpr* call, const Type& receiver);
    void give_closure_params(AstMethodCallExpr* call, const Type& receiver);
    const MethodInfo* find_user_method(const Type& receiver, const std::string& method, std::string* key = nullptr);
    void place_named_method_arguments(AstMethodCallExpr* call, const MethodInfo* user_method);
    void type_method_arguments(AstMethodCallExpr* call, const AstFuncDecl* decl,
                               std::unordered_map<std::string, std::string>& bindings, std::vector<Type>& arg_types);
    void type_method_argument(AstMethodCallExpr* call, std::size_t i, const AstFuncDecl* decl,
                              std::unordered_map<std::string, std::string>& bindings, std::vector<Type>& arg_types);
    void learn_collection_type(const AstMethodCallExpr* call, const std::vector<Type>& arg_types);
    // Fields of a struct variant and methods of a trait by name, indexed on
    // first use (the first of a repeated name wins), so long declarations met
    // by many patterns or calls stay linear.
    const FieldDecl* find_variant_field(const EnumVariant& variant, const std::string& name);
    const TraitMethod* find_trait_method(const AstTraitDecl& trait, const std::string& name);
    std::unordered_map<const EnumVariant*, std::unordered_map<std::string, const FieldDecl*>> variant_field_index;
    std::unordered_map<const AstTraitDecl*, std::unordered_map<std::string, const TraitMethod*>> trait_method_index;
    // receivers.cpp: which kind of receiver the call is made on
    Type check_method_call(AstMethodCallExpr* call, const Type& receiver, const std::vector<Type>& arg_types);
    Type check_type_param_method(AstMethodCallExpr* call, const Type& receiver, const std::vector<Type>& arg_types);
    void deref_receiver(AstMethodCallExpr* call, bool arc);
    Type check_dyn_method(AstMethodCallExpr* call, const Type& receiver, const Type& given,
                          const std::vector<Type>& arg_types);
    Type check_user_method(AstMethodCallExpr* call, const Type& receiver, const std::vector<Type>& arg_types);
    Type report_unknown_user_method(const AstMethodCallExpr* call, const std::string& type_name);
    void check_mutating_receiver(const AstMethodCallExpr* call);
    std::string suggest_method(const std::string& type_name, const std::string& method);
    // The methods of each user type in declaration order, for did-you-mean,
    // and their positions in that order by name length: a method more than two
    // bytes longer or shorter than the misspelt name is never within two edits,
    // so only five lengths are searched. Each name also keeps how many of its
    // bytes fall in each of 32 classes: one edit changes at most two of these
    // counts by one, so names whose counts differ by more than four from the
    // misspelt name's are passed over without measuring. Built on the first
    // suggestion, the method table being complete by then; answers are kept
    // per (type, name).
    struct MethodNames {
        std::vector<std::string> names;
        std::vector<std::array<std::uint8_t, 32>> profiles;
        std::vector<std::vector<std::size_t>> by_length;
    };
    std::unordered_map<std::string, MethodNames> methods_by_type;
    bool methods_by_type_built = false;
    std::unordered_map<std::string, std::string> method_suggestions;
    // builtin_methods.cpp: strings, ranges, fixed arrays and the generic containers
    std::optional<Type> check_builtin_method(AstMethodCallExpr* call, Type& receiver, const Type& given,
                                             const std::vector<Type>& arg_types);
    std::optional<Type> check_string_method(AstMethodCallExpr* call);
    std::optional<Type> check_range_method(AstMethodCallExpr* call, const Type& receiver,
                                           const std::vector<Type>& arg_types);
    std::optional<Type> check_array_method(AstMethodCallExpr* call, Type& receiver);
    std::optional<Type> check_container_method(AstMethodCallExpr* call, const Type& receiver, const Type& given,
                                               const std::vector<Type>& arg_types);
    std::optional<Type> check_option_result_method(const Type& receiver,
                                                   const BuiltinMethod* row, const std::vector<std::string>& args,
                                                   const std::vector<Type>& arg_types);
    std::optional<Type> check_sync_method(const AstMethodCallExpr* call, const std::string& base,
                                          const BuiltinMethod* row, const Type& given,
                                          const std::string& element, const std::vector<Type>& arg_types);
    void record_builtin_use(AstMethodCallExpr* call, const BuiltinMethod& row);
    Type builtin_result(const BuiltinMethod& row, const Type& receiver, const std::vector<std::string>& args,
                        const std::string& closure_result = "", const std::string& argument = "");
    std::optional<Type> check_heap_method(const AstMethodCallExpr* call, const BuiltinMethod* row,
                                          const std::string& element,
                                          const std::vector<Type>& arg_types);
    // match_expr.cpp
    void bind_arm_pattern(MatchArm& arm, const Type& subject);
    void bind_option_pattern(AstOptionPattern* pattern, const Type& subject);
    void bind_enum_pattern(AstEnumPattern* pattern, const Type& subject);
    void declare_unknown_bindings(AstEnumPattern* pattern);
    void declare_binding(const std::string* name_field, const Type& type);
    Type match_arm_type(MatchArm& arm, const Type& subject, bool is_statement, bool value_blocks);
    // The ways a statement may leave (1 a return, 2 a break or continue of the
    // loop around), remembered per node: every enclosing match asks again.
    unsigned stmt_exit_flags(const AstStmt* stmt, bool in_loop);
    unsigned stmt_exit_flags_uncached(const AstStmt* stmt, bool in_loop);
    struct ExitFlagsEntry {
        AstNodeKind kind;  // a node replaced after it was asked about is asked again
        unsigned flags;
    };
    std::unordered_map<const AstStmt*, ExitFlagsEntry> exit_flag_memo[2];

    // ---- coverage: match coverage
    // Warnings only: unreachable arms, `if let` / `while let` patterns that
    // always match, and one missing pattern of a match that is not exhaustive.
    void check_match_coverage(AstMatchExpr* match);
    // --- coverage: add below
};

// ---- frame: free functions of the declaration checks and trait queries
// A declaration as its class, told by its kind (each kind names one class, and
// the test costs less than a dynamic_cast); null for another kind.
template <typename Decl, typename From>
Decl* decl_of_kind(From* decl, AstNodeKind kind) {
    return decl->kind == kind ? static_cast<Decl*>(decl) : nullptr;
}
bool is_builtin_trait(const std::string& name);
bool is_operator_trait(const std::string& name);
std::string missing_trait_impl_help(const std::string& expected, const std::string& actual);
bool ends_with_value(const AstStmt* stmt);
bool has_bare_return(const AstStmt* stmt);
void adopt_annotated_generic_type(AstExpr* expr, const std::string& annotation);

// ---- stmtexpr: free functions
// --- stmtexpr: add below
// The canonical text of a Type for comparisons: "auto" for the unknown Type and
// function Types, "[]T" for an array of length 0.
std::string type_annotation_text(const Type& type);
bool is_numeric_literal(const AstExpr* expr);
int numeric_bits(const Type& type);
bool is_cast_scalar(const Type& type);
// An array, vec! or tuple literal: typed against the type its place expects.
bool is_aggregate_literal(const AstExpr* expr);
Type adopt_literal_width(const AstExpr* expr, Type actual, const Type& wanted);
bool all_literal_exprs(AstExprList::const_iterator first, AstExprList::const_iterator last);
bool name_in_list(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last,
                  const std::string& name);
bool is_integer_literal(const AstExpr* expr);
int bit_width_of_name(std::string_view name);
int edit_distance(std::string_view a, std::string_view b);
std::string fill_template(const std::string& message_template, const std::string& text);

// ---- calls: free functions
// --- calls: add below
void bind_generics_from_text(const std::string& declared, const std::string& actual,
                             const std::vector<std::string>& generic_names,
                             std::unordered_map<std::string, std::string>& bindings);
bool text_mentions_none_of(const std::vector<std::string>& names, const std::string& text);

// ---- library: free functions
// --- library: add below

// ---- methods: free functions
// --- methods: add below
bool mentions_self(std::string_view text);

// ---- coverage: free functions
// --- coverage: add below

}  // namespace kest::frontend
