// Function entry: the per-function reset, the lifetime rules of a signature,
// self and the parameters as the first variables, then the pre-pass and the walk.
#include <string>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// Loop body walks one function may spend before loops are walked once only
// (errors a second pass would find are then missed, never invented).
constexpr int64_t kLoopWalkBudget = 200000;

}  // namespace

void OwnershipChecker::check_function(const AstFuncDecl* fn, const std::string& owner) {
    // The last function's scopes are closed while its variables still tell the names they hid.
    while (!scope_starts.empty()) close_scope();
    // The variables of the last function give their buffers to the next one's.
    if (spare_vars.size() < vars.size()) std::swap(spare_vars, vars);
    for (VarInfo& v : vars) spare_vars.push_back(std::move(v));
    vars.clear();
    node_points.clear();
    block_end_points.clear();
    node_vars.clear();
    decl_vars.clear();
    block_var_range.clear();
    block_var_ranges.clear();
    block_var_list.clear();
    open_block_vars.clear();
    loop_ranges.clear();
    pre_blocks.clear();
    pre_loop_depths.clear();
    jumps.clear();
    loans.clear();
    origins.clear();
    loop_stack.clear();
    active_borrows.clear();
    capture_frames.clear();
    task_closure = nullptr;
    defer_reads.clear();
    walk_blocks.clear();
    loop_rebound_vars.clear();
    loop_walks.clear();
    access_recorders.clear();
    loop_walk_budget = kLoopWalkBudget;
    next_point = 0;
    loop_depth = 0;
    deferred_depth = 0;
    diverged = false;
    repeating_loop = false;
    bind_as_borrow = false;
    in_pattern_test = false;

    current_fn = fn;
    check_signature_lifetimes(fn);

    open_scope();
    if (fn->has_self) {
        const std::string t = owner.empty() ? "Self" : owner;
        const int32_t self_var = declare_var("self", (fn->self_mut ? "&mut " : "&") + t, nullptr, fn->line, fn->column);
        vars[self_var].is_param = true;
        vars[self_var].is_self = true;
    }
    for (const Param& p : fn->params) {
        const int32_t v = declare_var(p.name, p.type_text, &p, p.line, p.column);
        vars[v].is_param = true;
    }
    pre_block(fn->body.get());

    // Left as the last function had it until here: assign takes its buffers over.
    var_states.assign(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        if (!vars[i].is_param || !vars[i].is_ref) continue;
        const std::string t = trim_spaces(strip_lifetimes(vars[i].type));
        const bool mut = t.size() > 4 && t.compare(0, 5, "&mut ") == 0;
        origins.mut()[static_cast<int32_t>(i)] = {Origin{static_cast<int32_t>(i), mut}};
    }

    walk_block(fn->body.get());
    current_fn = nullptr;
}

void OwnershipChecker::check_signature_lifetimes(const AstFuncDecl* fn) {
    for (const Param& p : fn->params) {
        check_lifetimes_declared(p.type_text);
        if (p.line > 0) {
            check_no_ref_in_generic(p.type_text, p.line, p.column);
        } else {
            check_no_ref_in_generic(p.type_text, fn->line, fn->column);
        }
    }
    check_lifetimes_declared(fn->return_type);
    check_no_ref_in_generic(fn->return_type, fn->line, fn->column);

    if (type_holds_borrow(fn->return_type) && first_lifetime(fn->return_type).empty() && !fn->has_self) {
        std::vector<std::string> borrowing;
        for (const Param& p : fn->params) {
            if (type_holds_borrow(p.type_text)) borrowing.push_back(p.name);
        }
        if (borrowing.empty()) {
            error("missing lifetime: '" + fn->name +
                      "' returns a reference, but has no reference parameter it could borrow from",
                  "return an owned value instead (for example 'T' rather than '&T')", fn->line, fn->column);
        } else if (borrowing.size() >= 2) {
            const std::string& a = borrowing[0];
            const std::string& b = borrowing[1];
            error("missing lifetime: '" + fn->name +
                      "' returns a reference, but its signature does not say whether it borrows from '" + a +
                      "' or '" + b + "'",
                  "add a lifetime parameter, e.g. fn " + fn->name + "<'a>(" + a + ": &'a T, " + b +
                      ": &'a T) -> &'a T",
                  fn->line, fn->column);
        }
    }
}

void OwnershipChecker::check_lifetimes_declared(const std::string& type_text) {
    // The signature being checked is the current function's.
    const AstFuncDecl* fn = current_fn;
    if (!fn) return;
    for (const std::string& lifetime : lifetimes_in(type_text)) {
        bool known = lifetime == "'static";
        for (const std::string& d : fn->lifetimes) known = known || d == lifetime;
        if (known) continue;
        error("use of undeclared lifetime " + lifetime,
              "declare it on the function: fn " + fn->name + "<" + lifetime + ">(...)", fn->line, fn->column);
    }
}

}  // namespace kest::frontend
