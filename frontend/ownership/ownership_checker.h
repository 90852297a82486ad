// Ownership checking of one module that analysis found free of errors: moves,
// borrows and lifetimes through every function and method body.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/ownership/name_slots.h"
#include "frontend/ownership/node_numbers.h"

namespace kest::frontend {

class DiagnosticEngine;
struct AstModule;
struct AstExpr;
struct AstStmt;
struct AstBlockStmt;
struct AstFuncDecl;
struct AstStructDecl;
struct AstCallExpr;
struct AstMethodCallExpr;
struct AstMatchExpr;
struct AstIfExpr;
struct AstOrExpr;
struct AstBlockExpr;
struct AstClosureExpr;
struct AstIfStmt;
struct AstWhileStmt;
struct AstForStmt;
struct AstForInStmt;
struct AstAssignStmt;
struct AstVarDeclStmt;
struct AstDestructureStmt;
struct MatchArm;
struct AstDeferStmt;
struct AstNode;

struct CheckerOptions {
    bool strings_are_copy = false;
    bool user_types_are_copy = false;
    bool collections_are_copy = false;
};

class OwnershipChecker {
public:
    OwnershipChecker(DiagnosticEngine* engine, CheckerOptions options);
    ~OwnershipChecker();

    OwnershipChecker(const OwnershipChecker&) = delete;
    OwnershipChecker& operator=(const OwnershipChecker&) = delete;

    void check_module(const AstModule* module);

    // Lent by the analyzer for one check_module call; none of them is owned.
    // Place expressions whose value holds a destructor.
    const std::set<const AstExpr*>* drop_places = nullptr;
    // Address of a binding's declaring node or name field -> the binding's type text.
    const std::unordered_map<const void*, std::string>* node_types = nullptr;
    // Whether a type text holds a Drop value; empty while no type implements Drop.
    std::function<bool(const std::string&)> holds_drop;

    // Questions about type texts; they report nothing. Valid once check_module
    // has indexed the module (before that, no user type is known).
    bool is_copy(const std::string& type_text);
    bool has_destructor(const std::string& type_text) const;
    bool type_holds_borrow(const std::string& type_text) const;
    const AstFuncDecl* resolve_call(const AstCallExpr* call) const;
    const AstFuncDecl* resolve_method_call(const AstMethodCallExpr* call) const;

    // The flow vocabulary.
    enum class Ctx { Read = 0, Move = 1 };
    enum class AccessKind { Use, Assign, Move, Borrow, MutBorrow };
    enum class MoveState { Owned = 0, Moved = 1, MaybeMoved = 2 };

    struct Origin {
        int32_t var = -1;
        bool mut = false;
        bool operator==(const Origin& o) const { return var == o.var && mut == o.mut; }
        bool operator<(const Origin& o) const { return std::tie(var, mut) < std::tie(o.var, o.mut); }
    };
    using Origins = std::vector<Origin>;

    struct MoveInfo {
        MoveState state = MoveState::Owned;
        int32_t line = 0;
        int32_t col = 0;
        bool in_loop = false;
        bool operator==(const MoveInfo&) const = default;
    };

    struct VarState {
        MoveInfo whole;
        std::map<std::string, MoveInfo> moved_parts;
        bool operator==(const VarState&) const = default;
    };

    // The move states of a function's variables, kept in chunks of 16 and
    // groups of 64 chunks that copies share until one of them changes a part:
    // a snapshot costs one pointer per group rather than one state per
    // variable, and a join passes over the groups and chunks no path changed.
    // Small chunks keep the copy a write makes small (1 KB).
    class VarStateTable {
    public:
        static constexpr std::size_t kChunk = 16;
        static constexpr std::size_t kGroup = 64;  // chunks per group
        using Chunk = std::vector<VarState>;
        using Group = std::vector<std::shared_ptr<Chunk>>;

        std::size_t size() const { return count; }
        void clear() {
            first_group.reset();
            more_groups.clear();
            count = 0;
            chunks = 0;
        }
        // n fresh states: owned, no moved parts.
        void assign(std::size_t n);
        const VarState& operator[](std::size_t i) const { return (*chunk(i / kChunk))[i % kChunk]; }
        // The state to change; what another table shares with this one is copied first.
        VarState& mut(std::size_t i);
        // Back to owned with no moved parts; a state already so stays shared.
        void reset(std::size_t i) {
            if (!((*this)[i] == VarState{})) mut(i) = VarState{};
        }
        std::size_t chunk_count() const { return chunks; }
        const std::shared_ptr<Chunk>& chunk(std::size_t c) const { return (*group(c / kGroup))[c % kGroup]; }
        void set_chunk(std::size_t c, std::shared_ptr<Chunk> chunk) { own_group(c / kGroup)[c % kGroup] = std::move(chunk); }
        std::size_t group_count() const { return first_group ? 1 + more_groups.size() : 0; }
        const std::shared_ptr<Group>& group(std::size_t g) const { return g == 0 ? first_group : more_groups[g - 1]; }
        bool operator==(const VarStateTable& other) const;

    private:
        Group& own_group(std::size_t g);
        std::shared_ptr<Group>& group_slot(std::size_t g) { return g == 0 ? first_group : more_groups[g - 1]; }
        // The first group apart: most functions have one, and a copy of the
        // table then allocates nothing.
        std::shared_ptr<Group> first_group;
        std::vector<std::shared_ptr<Group>> more_groups;
        std::size_t count = 0;
        std::size_t chunks = 0;
    };

    struct Loan {
        int32_t owner = -1;
        bool mut = false;
        int32_t holder = -1;
        int32_t line = 0;
        int32_t col = 0;
        bool operator==(const Loan&) const = default;
        bool operator<(const Loan& o) const {
            return std::tie(owner, mut, holder, line, col) < std::tie(o.owner, o.mut, o.holder, o.line, o.col);
        }
    };

    // Per variable, what it borrows from. Copies share one map until one of
    // them changes it: the flow state is copied at every branch and loop, and
    // mostly changed nowhere between two copies.
    class OriginTable {
    public:
        using Map = std::map<int32_t, Origins>;
        // The origins of holder, or null when it has no entry.
        const Origins* find(int32_t holder) const {
            if (!map) return nullptr;
            auto it = map->find(holder);
            return it == map->end() ? nullptr : &it->second;
        }
        const Map& all() const { return map ? *map : empty_map(); }
        // The map to change; what another table shares with this one is copied first.
        Map& mut() {
            if (!map) {
                map = std::make_shared<Map>();
            } else if (map.use_count() > 1) {
                map = std::make_shared<Map>(*map);
            }
            return *map;
        }
        void erase(int32_t holder) {
            if (find(holder)) mut().erase(holder);
        }
        void clear() { map.reset(); }
        bool operator==(const OriginTable& other) const { return map == other.map || all() == other.all(); }

    private:
        static const Map& empty_map() {
            static const Map none;
            return none;
        }
        std::shared_ptr<Map> map;
    };

    struct CheckerState {
        VarStateTable var_states;
        std::vector<Loan> loans;
        OriginTable origins;
        bool diverged = false;
        bool operator==(const CheckerState&) const = default;
    };

    // An assignment of a whole new value to a variable, standing directly in a
    // block: every path from earlier in that block passes it.
    struct Reassignment {
        int32_t point = 0;
        int32_t block_start = 0;  // the first point inside the block
        int32_t block_depth = 0;  // the block's place in the nesting of blocks
        int32_t deferred_depth = 0;
    };

    struct VarInfo {
        std::string name;
        std::string type;
        bool moves = false;
        bool is_ref = false;      // the type is a reference
        int8_t destructor = -1;   // has_destructor(type); -1 while not yet asked
        bool is_param = false;
        bool is_self = false;
        int32_t deferred_depth = 0;
        int32_t decl_point = 0;
        int32_t name_entry = -1;  // its name in bound_names, while a scope binds it
        int32_t shadowed = -1;    // the variable of the same name it hides there
        int32_t line = 0;
        int32_t col = 0;
        std::vector<int32_t> use_points;  // ascending: points are handed out in order
        std::vector<std::pair<int32_t, int32_t>> use_positions;
        std::vector<Reassignment> reassignments;  // ascending points

        // Empty again, keeping what its strings and lists hold, for the next function's variables.
        void reuse() {
            name.clear();
            type.clear();
            moves = is_ref = is_param = is_self = false;
            destructor = -1;
            deferred_depth = decl_point = line = col = 0;
            name_entry = shadowed = -1;
            use_points.clear();
            use_positions.clear();
            reassignments.clear();
        }
    };

    struct LoopContext {
        std::vector<CheckerState> breaks;
        std::vector<CheckerState> continues;
    };

    struct ActiveBorrow {
        int32_t var = -1;
        std::vector<std::string> path;
        std::string text;
        int32_t line = 0;
        int32_t column = 0;
        bool is_match = false;
        bool operator==(const ActiveBorrow&) const = default;
    };

    struct CaptureFrame {
        int32_t depth = 0;
        std::set<int32_t> outer_vars;
        // A spawned task's frame: the variables moved into the task, now its own.
        std::set<int32_t> owned;
    };

    struct DeferRead {
        int32_t var = -1;
        const AstBlockStmt* block = nullptr;
        int32_t line = 0;
        int32_t col = 0;
        bool operator==(const DeferRead&) const = default;
    };

    struct CallBorrow {
        int32_t var = -1;
        bool mut = false;
        int32_t line = 0;
        int32_t col = 0;
    };

    // The branches of walk_branches: walks alternative path i.
    using Branch = std::function<void(std::size_t)>;

private:
    // ---- module pass (ownership_checker.cpp)
    bool error(const std::string& message, const std::string& help, int32_t line, int32_t column);
    void check_no_ref_in_generic(const std::string& type_text, int32_t line, int32_t column);
    void check_struct_fields(const AstStructDecl* decl);

    // ---- function entry and signature lifetimes (function_entry.cpp)
    void check_function(const AstFuncDecl* fn, const std::string& owner);
    void check_signature_lifetimes(const AstFuncDecl* fn);
    void check_lifetimes_declared(const std::string& type_text);

    // ---- classification (classification.cpp)
    bool is_copy_at(const std::string& type_text, int depth, bool& depth_limited);
    struct TypeAnswers;
    bool copy_answer(TypeAnswers& answers, const std::string& type_text);
    bool destructor_answer(TypeAnswers& answers, const std::string& type_text) const;

    // ---- pre-pass (pre_pass.cpp, pre_pass_scoped.cpp)
    int32_t declare_var(const std::string& name, const std::string& type_text, const void* node, int32_t line,
                        int32_t column);
    int32_t lookup_var(const std::string& name) const;
    // The type of the field or element path a generated binding reads out of a
    // borrow, when it holds a destructor; "" otherwise.
    std::string lent_part_type(const AstExpr* init) const;
    int32_t var_of_node(const void* node) const;
    int32_t point_of_node(const void* node) const;
    int32_t decl_var_of(const void* node) const;
    void open_scope() { scope_starts.push_back(scope_bindings.size()); }
    void close_scope();
    template <typename Body>
    void with_scope(const Body& body) {
        open_scope();
        body();
        close_scope();
    }
    void pre_block(const AstBlockStmt* block);
    void pre_stmt(const AstStmt* stmt);
    void pre_expr(const AstExpr* expr);
    void pre_expr_node(const AstExpr* expr);
    void pre_name_use(const AstExpr* expr, const std::string& name);
    void pre_if_let(const AstIfStmt* stmt);
    void pre_while(const AstWhileStmt* stmt);
    void pre_for(const AstForStmt* stmt);
    void pre_for_in(const AstForInStmt* stmt);
    void pre_match(const AstMatchExpr* match);
    void pre_closure(const AstClosureExpr* closure);
    void pre_or(const AstOrExpr* expr);
    int32_t take_point() { return next_point++; }
    void note_jump();
    std::optional<std::pair<int32_t, int32_t>> next_use_after(int32_t var, int32_t point) const;
    // The use of var that keeps what it holds at point alive (index into its
    // use_points), or -1: a later use, or a use in a later pass of a loop
    // around point, reached before every path gives var a new value.
    int32_t live_use_after(int32_t var, int32_t point) const;
    // The point of the first reassignment of var that every path from point
    // passes before anything after it; INT32_MAX when there is none.
    int32_t reassignment_horizon(int32_t var, int32_t point) const;
    // The first use of var inside [first, last], or -1 (index into use_points).
    int32_t first_use_within(const VarInfo& info, int32_t first, int32_t last) const;

    // ---- flow state (flow_state.cpp)
    CheckerState snapshot() const;
    void restore(const CheckerState& state);
    CheckerState join_states(const std::vector<CheckerState>& exits) const;
    CheckerState join_states(std::span<const CheckerState* const> exits) const;
    static std::shared_ptr<VarStateTable::Chunk> join_chunk(const std::vector<const VarStateTable::Chunk*>& paths);
    static std::map<std::string, MoveInfo> join_parts(const std::vector<const VarStateTable::Chunk*>& paths,
                                                      std::size_t k);
    void clear_origins(int32_t var);
    void add_origins(int32_t holder, const Origins& new_origins, int32_t line, int32_t column);
    void set_moved(int32_t var, int32_t line, int32_t column);

    // ---- statement walk (walk_stmt.cpp)
    void walk_block(const AstBlockStmt* block);
    void walk_stmt(const AstStmt* stmt);
    void end_block(const AstBlockStmt* block);
    void walk_if_stmt(const AstIfStmt* stmt);
    void walk_while(const AstWhileStmt* stmt);
    void walk_for_in(const AstForInStmt* stmt);
    void walk_var_decl(const AstVarDeclStmt* stmt);
    void walk_destructure(const AstDestructureStmt* stmt);
    void walk_assign(const AstAssignStmt* stmt);
    void walk_defer(const AstDeferStmt* stmt);

    // ---- expression walk (walk_expr.cpp)
    Origins walk_expr(const AstExpr* expr, Ctx ctx);
    Origins walk_expr_node(const AstExpr* expr, Ctx ctx);
    Origins walk_name(const AstExpr* expr, Ctx ctx);
    Origins walk_place(const AstExpr* expr, Ctx ctx);
    Origins walk_struct_literal(const AstExpr* expr);
    Origins walk_call(const AstCallExpr* call);
    // The receiver's origins are given when the walk of a chain has already
    // walked the receiver (it is then not walked again).
    Origins walk_method_call(const AstMethodCallExpr* call, const Origins* walked_receiver);
    bool receiver_walked_as_value(const AstMethodCallExpr* call, Ctx& receiver_ctx);

    // ---- matches, closures and branching expressions (walk_match.cpp)
    Origins walk_match(const AstMatchExpr* match, Ctx ctx);
    Origins walk_if_expr(const AstIfExpr* expr, Ctx ctx);
    Origins walk_or(const AstOrExpr* expr);
    Origins walk_block_expr(const AstBlockExpr* expr);
    Origins walk_closure(const AstClosureExpr* closure);
    int32_t owner_depth(int32_t var) const;
    bool arm_takes_ownership(const AstMatchExpr* match, std::size_t arm_index);
    bool arm_moves_parts(const AstMatchExpr* match, std::size_t arm_index, std::vector<std::string>& parts);
    void rebind_arm_names(const MatchArm& arm);
    bool names_lent_drop_value(const AstExpr* subject) const;

    // ---- access checks (access_check.cpp)
    void check_access(int32_t var, AccessKind kind, int32_t point, int32_t line, int32_t column,
                      const std::string& part);
    bool check_partial_moves(int32_t var, AccessKind kind, int32_t line, int32_t column, const std::string& part);

    // ---- place paths (place_path.cpp)
    const AstExpr* place_root(const AstExpr* place, bool& through_reference) const;
    void walk_place_indices(const AstExpr* place);
    bool place_path(const AstExpr* place, int32_t& var, std::vector<std::string>& components,
                    std::string& text) const;
    std::string place_text(const AstExpr* place, int32_t var, std::string* part_type);
    std::string place_type(const std::string& type_text, const std::vector<std::string>& components) const;
    std::string place_type_uncached(const std::string& type_text, const std::vector<std::string>& components) const;

    // ---- changes under an active borrow (active_borrows.cpp)
    void check_mutation_while_borrowed(int32_t var, const std::vector<std::string>& components,
                                       const std::string& text, const std::string& verb, int32_t line,
                                       int32_t column);
    void check_place_write(const AstExpr* place, const std::string& verb, int32_t line, int32_t column);

    // ---- branches and loops (branch_loop.cpp)
    void walk_branches(std::size_t count, const Branch& branch);
    void walk_loop(const AstExpr* cond, const AstStmt* body, const AstStmt* step, bool break_only, Ctx cond_ctx);
    void walk_loop_uncached(const AstExpr* cond, const AstStmt* body, const AstStmt* step, bool break_only,
                            Ctx cond_ctx, const std::vector<int32_t>& rebound);
    bool loop_state_stable(const CheckerState& merged, const CheckerState& top) const;

    // ---- iteration borrows (iteration_borrows.cpp)
    void register_iteration(const AstExpr* iterable);

    // ---- borrows and call arguments (call_borrows.cpp)
    Origins walk_borrow(const AstExpr* operand, bool mut);
    std::vector<Origins> walk_call_args(const std::vector<std::unique_ptr<AstExpr>>& args,
                                        const std::vector<std::string>& arg_names, const AstFuncDecl* callee,
                                        std::vector<CallBorrow> call_borrows);
    Origins returned_origins(const AstFuncDecl* callee, const Origins& receiver,
                             const std::vector<Origins>& per_argument) const;
    bool binding_holds_drop(const std::string* name) const;
    bool var_has_destructor(int32_t var);
    bool binding_takes_ownership(const std::string* name);

    // ---- returned references (returned_refs.cpp)
    void check_return(const Origins& returned, int32_t line, int32_t column);

    // What the call whose arguments are being walked does to each of them where
    // no declared parameter says (letters as on a call node); a moved argument
    // is consumed.
    std::string_view arg_uses;
    DiagnosticEngine* engine;
    CheckerOptions options;

    std::unordered_map<std::string, const AstFuncDecl*> functions;
    std::unordered_map<std::string, const AstFuncDecl*> methods;
    std::unordered_map<std::string, const AstStructDecl*> structs;
    std::unordered_map<std::string, bool> enums;
    std::set<std::string> copy_types;

    std::vector<VarInfo> vars;
    // The variables of earlier functions, their buffers kept for the next ones.
    std::vector<VarInfo> spare_vars;
    NodeNumbers node_points;
    NodeNumbers block_end_points;
    NodeNumbers node_vars;
    NodeNumbers decl_vars;
    // The variables each block declares, ascending: a range of block_var_list
    // per block that declares any (block_var_ranges, numbered in block_var_range).
    NodeNumbers block_var_range;
    std::vector<std::pair<int32_t, int32_t>> block_var_ranges;  // first, end
    std::vector<int32_t> block_var_list;
    // Per block being pre-passed, the variables declared in it so far,
    // innermost block's last.
    std::vector<int32_t> open_block_vars;
    std::vector<std::pair<int32_t, int32_t>> loop_ranges;
    // Names in scope: per name the innermost variable binding it (one hash per
    // lookup however deep the scopes), each variable keeping the one it
    // shadows; the variables the open scopes bind, in order, and per open
    // scope where its own start in scope_bindings.
    NameSlots bound_names;
    std::vector<int32_t> scope_bindings;
    std::vector<std::size_t> scope_starts;
    std::vector<const AstBlockStmt*> pre_blocks;
    std::vector<const AstExpr*> pre_chain;  // chains being pre-walked, outermost first
    std::vector<const AstExpr*> walk_chain;  // chains being walked, outermost first
    int32_t next_point = 0;
    // Per loop being pre-passed, innermost last: the number of blocks around it
    // (-1 for a closure or defer body, which no jump leaves).
    std::vector<int32_t> pre_loop_depths;
    // A break or continue: the next point at it, and the blocks around its loop.
    struct Jump {
        int32_t point = 0;
        int32_t loop_depth = 0;
    };
    std::vector<Jump> jumps;  // ascending points

    VarStateTable var_states;
    std::vector<Loan> loans;
    OriginTable origins;
    bool diverged = false;

    std::vector<LoopContext> loop_stack;
    int32_t loop_depth = 0;
    int32_t deferred_depth = 0;
    bool repeating_loop = false;
    std::set<std::tuple<int32_t, int32_t, std::string>> reported;
    const AstFuncDecl* current_fn = nullptr;
    std::vector<CaptureFrame> capture_frames;
    // The closure a spawn call is about to walk as its argument: a task, which
    // runs once.
    const AstClosureExpr* task_closure = nullptr;
    std::vector<DeferRead> defer_reads;
    std::vector<const AstBlockStmt*> walk_blocks;
    bool bind_as_borrow = false;
    std::vector<int32_t> loop_rebound_vars;
    bool in_pattern_test = false;
    std::vector<ActiveBorrow> active_borrows;
    bool last_error_emitted = false;

    // Buffers of join_states, reused from one join to the next.
    struct JoinScratch {
        // A copy of one chunk of a group that a path holds, and the path.
        struct Copy {
            std::size_t chunk = 0;
            const VarStateTable::Chunk* copy = nullptr;
            std::size_t path = 0;
        };
        std::vector<std::vector<const CheckerState*>> changed;  // per group: the paths whose group differs
        std::vector<Copy> copies;
        std::vector<const VarStateTable::Chunk*> paths;
        std::vector<const CheckerState*> all;   // the paths joined
        std::vector<const CheckerState*> live;  // those of them that did not diverge
    };
    mutable JoinScratch join_scratch;

    // Answers about a type text for this module (the indexes and holds_drop
    // they read do not change once built): -1 while not yet asked.
    struct TypeAnswers {
        int8_t copy = -1;  // is_copy
        int8_t drop = -1;  // a value of it holds a destructor, leaving the function's type parameters aside
        int8_t borrow = -1;  // type_holds_borrow
    };
    mutable std::unordered_map<std::string, TypeAnswers> type_answers;
    // The key of a method looked up in methods, made in place.
    mutable std::string method_key;
    // Answers of place_type for this module, by the type text and the
    // components, each on a line of the key; the key made in place.
    mutable std::unordered_map<std::string, std::string> part_types;
    mutable std::string part_type_key;
    std::vector<std::string> place_components;  // place_text's buffer

    // Nested loops would be walked up to 2^depth times: a loop entered again in
    // the same situation as an earlier walk ends in the state that walk ended
    // in, so that walk's outcome is reused instead.
    struct LoopWalkKey {
        CheckerState entry;
        bool repeating = false;
        bool in_pattern_test = false;
        std::vector<int32_t> rebound;
        std::vector<ActiveBorrow> active_borrows;
        std::vector<DeferRead> defer_reads;
        bool operator==(const LoopWalkKey&) const = default;
    };
    struct LoopWalkResult {
        LoopWalkKey key;
        CheckerState exit;
        std::set<int32_t> accessed;  // variables checked during the walk (for capture frames)
    };
    std::unordered_map<const void*, std::vector<LoopWalkResult>> loop_walks;
    // The accessed-variable sets of the loop walks in progress, innermost last.
    std::vector<std::set<int32_t>*> access_recorders;
    // Loop body walks left in this function before loops are walked once only.
    int64_t loop_walk_budget = 0;
};

// Text helpers of the checker, without checker state.
std::string base_type_name(const std::string& type_text);
std::string trim_spaces(std::string text);
std::vector<std::string> lifetimes_in(const std::string& type_text);
std::string first_lifetime(const std::string& type_text);
bool is_reference_type(const std::string& type_text);
bool is_mutating_method(const std::string& method);

namespace checker_text {
// The pieces of a list cut at commas outside (), <> and [], each trimmed of blanks.
std::vector<std::string> split_top_level(const std::string& text);
// The type arguments of "Base<A, B>" (none when the text has no '<' or does not end with '>').
std::vector<std::string> generic_args(const std::string& text);
}  // namespace checker_text

}  // namespace kest::frontend
