// Borrows taken with & and &mut, the arguments of a call (which move into the
// callee, one variable lent twice in one call), and what a call's result borrows.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Checks what borrows and call arguments do to the variables they name. walk_borrow turns the
// operand of an `&` or `&mut` into the origins that its reference borrows from. walk_call_args
// goes through the arguments left to right, picks a read or a move for each, and reports a
// variable lent twice in conflict. The origins it collects have the shape returned_origins takes,
// and both ask type_holds_borrow about the return type, so an empty list meets an early return
// there. The mutating-method test matches the bare name, whatever the receiver's type.
bool is_mutating_method(const std::string& method) {
    static constexpr auto names = std::to_array<std::string_view>({
        "push", "pop", "insert", "remove", "clear", "sort", "sort_by", "reverse", "append", "extend", "truncate",
        "push_back", "push_front", "pop_back", "pop_front", "set", "swap", "retain", "drain", "resize", "fill",
        "dedup"});
    return std::find(names.begin(), names.end(), method) != names.end();
}

OwnershipChecker::Origins OwnershipChecker::walk_borrow(const AstExpr* operand, bool mut) {
    bool through_reference = false;
    const AstExpr* root = place_root(operand, through_reference);
    // The operand is no place, so there is no variable to lend: it is walked as a plain read and
    // the borrow has no origins.
    if (!root) {
        walk_expr(operand, Ctx::Read);
        return {};
    }
    // Index expressions inside the place are walked on their own, since the rest of this function
    // looks only at the root and the place's text.
    walk_place_indices(operand);
    const int32_t v = var_of_node(root);
    if (v < 0) return {};
    // Borrowing through a reference lends what that reference already borrows from, not the
    // variable holding it. The holder is therefore merely used, and its origins are passed on.
    if (through_reference) {
        check_access(v, AccessKind::Use, point_of_node(root), root->line, root->column, "");
        Origins out;
        if (const Origins* held = origins.find(v)) {
            for (Origin o : *held) {
                // A reborrow is mutable only if both steps are: `&` through a `&mut` origin gives
                // a shared one, and `&mut` through a shared origin stays shared.
                o.mut = mut && o.mut;
                out.push_back(o);
            }
        }
        return out;
    }
    if (mut) check_place_write(operand, "mutably borrow", root->line, root->column);
    const std::string part = place_text(operand, v, nullptr);
    check_access(v, mut ? AccessKind::MutBorrow : AccessKind::Borrow, point_of_node(root), root->line, root->column,
                 part);
    return {Origin{v, mut}};
}

// Takes call_borrows by value: entries the caller passes in are compared with the arguments'
// borrows, while those added here end with this call. The result has one entry per argument if the
// callee's return type may hold a borrow, and is empty otherwise.
std::vector<OwnershipChecker::Origins> OwnershipChecker::walk_call_args(const std::vector<AstExprPtr>& args,
                                                                       const std::vector<std::string>& arg_names,
                                                                       const AstFuncDecl* callee,
                                                                       std::vector<CallBorrow> call_borrows) {
    // What the arguments borrow from is read only for a result that may borrow.
    const bool keep = callee && type_holds_borrow(callee->return_type);
    std::vector<Origins> result;
    if (keep) result.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const AstExpr* arg = args[i].get();
        // An empty entry keeps its place, so later arguments still meet their parameters.
        if (!arg) {
            if (keep) result.emplace_back();
            continue;
        }
        Ctx ctx = Ctx::Read;
        if (callee) {
            // The label list may be shorter than the arguments.
            static const std::string no_label;
            const std::string& label = i < arg_names.size() ? arg_names[i] : no_label;
            // Stays null when a label matches no parameter or there are more arguments than
            // parameters; the argument is then only read.
            const Param* param = nullptr;
            if (!label.empty()) {
                for (const Param& p : callee->params) {
                    if (p.name == label) {
                        param = &p;
                        break;
                    }
                }
            } else if (i < callee->params.size()) {
                param = &callee->params[i];
            }
            if (param && !is_reference_type(param->type_text) && !callee->is_extern) ctx = Ctx::Move;
        } else if (argument_use_at(arg_uses, i) == ArgumentUse::Moves) {
            if (arg->kind == AstNodeKind::IdentifierExpr) {
                const int32_t v = var_of_node(arg);
                if (v >= 0 && v < static_cast<int32_t>(vars.size()) && var_has_destructor(v)) ctx = Ctx::Move;
            } else if (drop_places && drop_places->count(arg)) {
                ctx = Ctx::Move;
            }
        }

        if (arg->kind == AstNodeKind::UnaryExpr) {
            const auto* u = static_cast<const AstUnaryExpr*>(arg);
            if (u->op == "&mut" || u->op == "&") {
                bool through_reference = false;
                const AstExpr* root = place_root(u->operand.get(), through_reference);
                const int32_t v = root ? var_of_node(root) : -1;
                if (root && !through_reference && v >= 0 && v < static_cast<int32_t>(vars.size())) {
                    const bool is_mut = u->op == "&mut";
                    for (const CallBorrow& earlier : call_borrows) {
                        // Two shared borrows may coexist, so a pair conflicts only if at least one
                        // is mutable. For `f(&mut a, &a)` the second argument has is_mut false but
                        // earlier.mut true, which selects the last message; `f(&a, &a)` passes.
                        if (earlier.var != v || !(is_mut || earlier.mut)) continue;
                        const std::string& name = vars[v].name;
                        std::string message;
                        if (is_mut && earlier.mut) {
                            message = "cannot borrow '" + name + "' as mutable more than once in the same call";
                        } else if (is_mut) {
                            message = "cannot borrow '" + name +
                                      "' as mutable because it is also borrowed as immutable in the same call";
                        } else {
                            message = "cannot borrow '" + name +
                                      "' as immutable because it is also borrowed as mutable in the same call";
                        }
                        // The related note is added only if error() returns true and the earlier
                        // borrow has a known line.
                        if (error(message,
                                  "the callee would see '" + name +
                                      "' through two references at once, and at least one of them can change it",
                                  arg->line, arg->column) &&
                            earlier.line > 0) {
                            engine->add_related(earlier.line, earlier.col, 1, "first borrow of '" + name + "' here");
                        }
                        // One report per argument is enough, even if several earlier borrows
                        // conflict. The borrow is still recorded afterwards, so later arguments
                        // are compared with it too.
                        break;
                    }
                    call_borrows.push_back(CallBorrow{v, is_mut, arg->line, arg->column});
                }
            }
        }
        Origins origins_of_arg = walk_expr(arg, ctx);
        if (keep) result.push_back(std::move(origins_of_arg));
    }
    return result;
}

// Picks the origins a result may carry. A named lifetime selects the arguments whose parameter
// type has the same first lifetime; `'static` borrows from no argument. Without a name, a method's
// result borrows from its receiver, and a free function's from every argument whose parameter type
// can hold a borrow.
OwnershipChecker::Origins OwnershipChecker::returned_origins(const AstFuncDecl* callee, const Origins& receiver,
                                                             const std::vector<Origins>& per_argument) const {
    if (!callee || !type_holds_borrow(callee->return_type)) return {};
    const std::string lifetime = first_lifetime(callee->return_type);
    if (lifetime == "'static") return {};
    // Bounds both lists, as a call may pass fewer or more arguments than there are parameters.
    const std::size_t n = std::min(callee->params.size(), per_argument.size());
    Origins out;
    if (!lifetime.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            if (first_lifetime(callee->params[i].type_text) == lifetime) {
                out.insert(out.end(), per_argument[i].begin(), per_argument[i].end());
            }
        }
        return out;
    }
    if (callee->has_self) return receiver;
    for (std::size_t i = 0; i < n; ++i) {
        if (type_holds_borrow(callee->params[i].type_text)) {
            out.insert(out.end(), per_argument[i].begin(), per_argument[i].end());
        }
    }
    return out;
}

// Indexes vars unchecked, so the caller must pass a valid index. A negative info.destructor means
// not asked yet; the first answer is then kept for the variable.
bool OwnershipChecker::var_has_destructor(int32_t var) {
    VarInfo& info = vars[var];
    if (info.destructor < 0) info.destructor = has_destructor(info.type) ? 1 : 0;
    return info.destructor != 0;
}

bool OwnershipChecker::binding_holds_drop(const std::string* name) const {
    if (!name || name->empty() || *name == "_" || !node_types || !holds_drop) return false;
    // The lookup key is the address of the name string, not its text: a copy of the same name
    // would not be found.
    auto it = node_types->find(name);
    return it != node_types->end() && holds_drop(it->second);
}

bool OwnershipChecker::binding_takes_ownership(const std::string* name) {
    // Names starting with `__pat_` are refused here as well, unlike in binding_holds_drop.
    if (!name || name->empty() || *name == "_" || name->compare(0, 6, "__pat_") == 0 || !node_types) return false;
    auto it = node_types->find(name);
    return it != node_types->end() && !is_copy(it->second);
}

}  // namespace kest::frontend
