// The expression walk: every access an expression makes to a variable, the
// moves it implies, the rules on values with destructors, and the variables
// the expression's value borrows from.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "frontend/syntax/ast.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// Callees that take their arguments by value although no declaration says so.
bool is_consuming_call(const std::string& callee) {
    // The callee is compared as a whole. A longer path to the same name is not found here, but
    // walk_call treats a call without a declaration as consuming when its name contains "::".
    static constexpr auto names = std::to_array<std::string_view>({
        "drop", "Some", "Ok", "Err", "Box::new", "Arc::new", "Rc::new", "Mutex::new", "RwLock::new", "Cell::new",
        "RefCell::new"});
    return std::find(names.begin(), names.end(), callee) != names.end();
}

// Methods that consume an Option or Result receiver, when no catalogue row
// tells (the receiver's type is not known).
bool is_unwrap_method(const std::string& method) {
    // These names count only through consumes_receiver, and only when the call has no builtin row.
    static constexpr auto names = std::to_array<std::string_view>({
        "unwrap", "expect", "unwrap_or", "unwrap_or_default", "unwrap_or_else", "unwrap_err", "expect_err", "ok_or",
        "ok", "err", "map_err", "filter"});
    return std::find(names.begin(), names.end(), method) != names.end();
}

// Methods that take their arguments by value although no declaration says so.
bool is_insert_method(const std::string& method) {
    // A match makes walk_method_call set arg_uses to "m" for the arguments, unless a builtin row
    // speaks for a call without a declaration.
    static constexpr auto names = std::to_array<std::string_view>({
        "push", "push_back", "push_front", "insert", "append", "extend", "send", "set", "add", "put", "enqueue",
        "replace", "entry", "or_insert"});
    return std::find(names.begin(), names.end(), method) != names.end();
}

// A builtin the analysis found in the catalogue says whether it takes its
// receiver by value; an unknown receiver falls back on the method's name.
bool consumes_receiver(const AstMethodCallExpr* call) {
    return call->builtin_row ? call->consumes_receiver : is_unwrap_method(call->method);
}

// These are the kinds that reach into another value. A plain name or self is not among them, since
// that is where such a path ends.
bool is_place_kind(AstNodeKind k) {
    return k == AstNodeKind::MemberAccessExpr || k == AstNodeKind::TupleIndexExpr || k == AstNodeKind::IndexExpr ||
           k == AstNodeKind::SliceExpr;
}

// One step towards the root: a.b[1] gives a.b, which in turn gives a. The null result marks a node
// that is not a place; `e` itself must not be null.
const AstExpr* place_child(const AstExpr* e) {
    switch (e->kind) {
        case AstNodeKind::MemberAccessExpr: return static_cast<const AstMemberAccessExpr*>(e)->object.get();
        case AstNodeKind::TupleIndexExpr: return static_cast<const AstTupleIndexExpr*>(e)->object.get();
        case AstNodeKind::IndexExpr: return static_cast<const AstIndexExpr*>(e)->base.get();
        case AstNodeKind::SliceExpr: return static_cast<const AstSliceExpr*>(e)->base.get();
        default: return nullptr;
    }
}

// Meant for texts already known to be references, because the first character is cut off without a
// look at it: "&mut File" and "&File" both give "File". An empty text is returned as it is, since
// substr(1) would throw.
std::string without_reference(const std::string& type) {
    if (type.compare(0, 5, "&mut ") == 0) return type.substr(5);
    return type.empty() ? type : type.substr(1);
}

}  // namespace

// Decides who walks the receiver. On true, walk_expr puts the call on its chain, walks the
// receiver with receiver_ctx and hands the origins to walk_method_call. On false, receiver_ctx is
// left alone and walk_method_call deals with the receiver itself.
bool OwnershipChecker::receiver_walked_as_value(const AstMethodCallExpr* call, Ctx& receiver_ctx) {
    const AstExpr* receiver = call->receiver.get();
    // For a bare name or self, walk_method_call needs the variable itself, to borrow, use or move
    // it as the method requires.
    if (!receiver || receiver->kind == AstNodeKind::IdentifierExpr || receiver->kind == AstNodeKind::SelfExpr) {
        return false;
    }
    // These conditions mirror the ones in walk_method_call that move a receiver found in
    // drop_places. If they drift apart, the receiver is walked here with one context and judged
    // there by another.
    if (holds_drop && !in_pattern_test && consumes_receiver(call) && drop_places && drop_places->count(receiver) &&
        !resolve_method_call(call)) {
        receiver_ctx = Ctx::Move;
        return true;
    }
    bool through_reference = false;
    // A place with a root, such as a.b in a.b.f(), is left to walk_method_call, which records the
    // access on the variable a. In f().x.g() there is no variable to find, so the receiver is
    // simply read.
    if (place_root(receiver, through_reference)) return false;
    receiver_ctx = Ctx::Read;
    return true;
}

// Chains (a + b + c, a.f().g(), f().x.y) grow down their first operand as long
// as the text is, so they are walked with an explicit stack: each chain node
// does what comes before its first operand on the way down, and the rest with
// that operand's result on the way back.
OwnershipChecker::Origins OwnershipChecker::walk_expr(const AstExpr* expr, Ctx ctx) {
    // The chain goes on a stack shared with the nested walks, each of which
    // takes its own part off again.
    const std::size_t base = walk_chain.size();
    const AstExpr* e = expr;
    bool rootless_place = false;  // an outer place had no root, so this one has none either
    // For a + b + c, the outer and then the inner addition go on the stack and a is left over as
    // the first operand. On the way back the inner addition walks b and the outer one walks c, so
    // the operands are visited from left to right.
    while (e) {
        const AstExpr* child = nullptr;
        // An operand is read unless a method call that consumes its receiver asks for a move, so
        // the caller's context applies to the outermost node and not to the whole chain.
        Ctx child_ctx = Ctx::Read;
        bool is_chain = true;
        switch (e->kind) {
            case AstNodeKind::BinaryExpr: child = static_cast<const AstBinaryExpr*>(e)->lhs.get(); break;
            case AstNodeKind::TryExpr: child = static_cast<const AstTryExpr*>(e)->operand.get(); break;
            case AstNodeKind::AwaitExpr: child = static_cast<const AstAwaitExpr*>(e)->operand.get(); break;
            case AstNodeKind::CastExpr: child = static_cast<const AstCastExpr*>(e)->operand.get(); break;
            case AstNodeKind::OptionalChainExpr:
                child = static_cast<const AstOptionalChainExpr*>(e)->object.get();
                break;
            case AstNodeKind::NullCoalesceExpr: child = static_cast<const AstNullCoalesceExpr*>(e)->lhs.get(); break;
            case AstNodeKind::RangeExpr: child = static_cast<const AstRangeExpr*>(e)->start.get(); break;
            case AstNodeKind::UnaryExpr: {
                const auto* u = static_cast<const AstUnaryExpr*>(e);
                if (u->op == "&" || u->op == "&mut") {
                    bool through_reference = false;
                    // A borrow of a variable, or of a place inside one, ends the chain and goes to
                    // walk_borrow. A borrow of something without a root, like &f(), stays on the
                    // chain and its operand is read.
                    if (place_root(u->operand.get(), through_reference)) {
                        is_chain = false;
                        break;
                    }
                } else if (ctx == Ctx::Move && drop_places && drop_places->count(e)) {
                    // The error does not end the walk: the operand still goes on the chain, so the
                    // accesses inside it are recorded too.
                    error("cannot move a value with a destructor out of a reference",
                          "its owner would keep a copy that it later drops; borrow it instead", e->line, e->column);
                }
                child = u->operand.get();
                break;
            }
            case AstNodeKind::MethodCallExpr: {
                const auto* call = static_cast<const AstMethodCallExpr*>(e);
                if (!receiver_walked_as_value(call, child_ctx)) {
                    is_chain = false;
                    break;
                }
                child = call->receiver.get();
                break;
            }
            case AstNodeKind::MemberAccessExpr:
            case AstNodeKind::TupleIndexExpr:
            case AstNodeKind::IndexExpr:
            case AstNodeKind::SliceExpr: {
                bool through_reference = false;
                // A place with a root goes to walk_place in one piece, since the access is
                // recorded for the whole path. In f().x.y the search from .y finds no root, so .x
                // needs no search of its own.
                if (!rootless_place && place_root(e, through_reference)) {
                    is_chain = false;
                    break;
                }
                if (ctx == Ctx::Move && drop_places && drop_places->count(e)) {
                    error("cannot move a value with a destructor out of a field, element or reference",
                          "its owner would keep a copy that it later drops; borrow it with '&', or move the whole owner",
                          e->line, e->column);
                }
                child = place_child(e);
                break;
            }
            default: is_chain = false; break;
        }
        // The breaks above only leave the switch, so the flag is what ends the descent. `e` and
        // `ctx` then still describe the node that walk_expr_node has to take.
        if (!is_chain) break;
        // A place gets this far only if it has no root, and then a place directly below it has
        // none either.
        rootless_place = is_place_kind(e->kind);
        walk_chain.push_back(e);
        e = child;
        ctx = child_ctx;
        // That conclusion ends at the first node that is not a place: in (a.b + c).d the outer
        // place has no root, but a.b does and must be searched for it.
        if (e && !is_place_kind(e->kind)) rootless_place = false;
    }

    // `e` is null when the expression or a first operand is missing. A range without a start still
    // goes on the stack, gets an empty result here and has its end walked on the way back. Callers
    // also rely on this to pass optional children unchecked.
    Origins result = e ? walk_expr_node(e, ctx) : Origins{};

    // By index: the nested walks below grow the stack.
    for (std::size_t k = walk_chain.size(); k-- > base;) {
        const AstExpr* n = walk_chain[k];
        switch (n->kind) {
            case AstNodeKind::BinaryExpr:
                walk_expr(static_cast<const AstBinaryExpr*>(n)->rhs.get(), Ctx::Read);
                // The operator makes a new value, so what its operands borrowed from is not passed
                // on.
                result.clear();
                break;
            case AstNodeKind::OptionalChainExpr:
                for (const auto& a : static_cast<const AstOptionalChainExpr*>(n)->args) walk_expr(a.get(), Ctx::Read);
                result.clear();
                break;
            case AstNodeKind::NullCoalesceExpr:
                walk_expr(static_cast<const AstNullCoalesceExpr*>(n)->rhs.get(), Ctx::Read);
                result.clear();
                break;
            case AstNodeKind::RangeExpr:
                walk_expr(static_cast<const AstRangeExpr*>(n)->end.get(), Ctx::Read);
                result.clear();
                break;
            case AstNodeKind::IndexExpr:
                // The base was walked on the way down, so the index follows it, in the order the
                // two are written.
                walk_expr(static_cast<const AstIndexExpr*>(n)->index.get(), Ctx::Read);
                result.clear();
                break;
            case AstNodeKind::SliceExpr:
                walk_expr(static_cast<const AstSliceExpr*>(n)->start.get(), Ctx::Read);
                walk_expr(static_cast<const AstSliceExpr*>(n)->end.get(), Ctx::Read);
                result.clear();
                break;
            case AstNodeKind::MethodCallExpr: {
                // A method call is on the stack only if receiver_walked_as_value said so. Passing
                // the finished origins keeps walk_method_call from walking the receiver again and
                // recording its accesses twice.
                const Origins receiver = std::move(result);
                result = walk_method_call(static_cast<const AstMethodCallExpr*>(n), &receiver);
                break;
            }
            // Nodes with a single operand have nothing left to walk, and the origins of that
            // operand stop here.
            default: result.clear(); break;
        }
    }
    // Nested walks have already cut the stack back to where they found it, so this removes just
    // the nodes of this call. A return placed between the descent and this line would leave nodes
    // behind for the outer walk.
    walk_chain.resize(base);
    return result;
}

// Takes the node at the end of a chain, which must not be null. The context matters to names,
// places, match and if; the other kinds decide for themselves how their parts are used.
OwnershipChecker::Origins OwnershipChecker::walk_expr_node(const AstExpr* expr, Ctx ctx) {
    switch (expr->kind) {
        case AstNodeKind::IdentifierExpr:
        case AstNodeKind::SelfExpr: return walk_name(expr, ctx);
        case AstNodeKind::UnaryExpr: {
            // Only a borrow of a place reaches here; other unary nodes are chain nodes.
            const auto* u = static_cast<const AstUnaryExpr*>(expr);
            return walk_borrow(u->operand.get(), u->op == "&mut");
        }
        case AstNodeKind::MemberAccessExpr:
        case AstNodeKind::TupleIndexExpr:
        case AstNodeKind::IndexExpr:
        case AstNodeKind::SliceExpr: return walk_place(expr, ctx);
        case AstNodeKind::ArrayLiteralExpr: {
            const auto* a = static_cast<const AstArrayLiteralExpr*>(expr);
            Origins out;
            for (const auto& el : a->elements) {
                // Elements are moved into the array, and the array borrows from whatever any of
                // them borrows from: [&a, &b] has both a and b as origins.
                Origins o = walk_expr(el.get(), Ctx::Move);
                out.insert(out.end(), o.begin(), o.end());
            }
            // For an array written as a list these two are absent, and walk_expr returns at once
            // for null.
            walk_expr(a->repeat_value.get(), Ctx::Read);
            walk_expr(a->repeat_count.get(), Ctx::Read);
            return out;
        }
        case AstNodeKind::TupleExpr: {
            Origins out;
            for (const auto& el : static_cast<const AstTupleExpr*>(expr)->elements) {
                Origins o = walk_expr(el.get(), Ctx::Move);
                out.insert(out.end(), o.begin(), o.end());
            }
            return out;
        }
        case AstNodeKind::StructLiteralExpr: return walk_struct_literal(expr);
        case AstNodeKind::JsonObjectExpr:
            for (const JsonEntry& entry : static_cast<const AstJsonObjectExpr*>(expr)->entries) {
                walk_expr(entry.value.get(), Ctx::Read);
            }
            return {};
        case AstNodeKind::CallExpr: return walk_call(static_cast<const AstCallExpr*>(expr));
        // The null pointer says that the receiver has not been walked yet.
        case AstNodeKind::MethodCallExpr: return walk_method_call(static_cast<const AstMethodCallExpr*>(expr), nullptr);
        case AstNodeKind::MatchExpr: return walk_match(static_cast<const AstMatchExpr*>(expr), ctx);
        case AstNodeKind::IfExpr: return walk_if_expr(static_cast<const AstIfExpr*>(expr), ctx);
        case AstNodeKind::OrExpr: return walk_or(static_cast<const AstOrExpr*>(expr));
        case AstNodeKind::BlockExpr: return walk_block_expr(static_cast<const AstBlockExpr*>(expr));
        case AstNodeKind::ClosureExpr: return walk_closure(static_cast<const AstClosureExpr*>(expr));
        default: return {};  // literals, scope accesses, None, patterns
    }
}

// A read records a use and is done. A move first passes the rules on destructors, then becomes a
// plain use if the type does not move, and otherwise is checked against live borrows and marks the
// variable as moved.
OwnershipChecker::Origins OwnershipChecker::walk_name(const AstExpr* expr, Ctx ctx) {
    const int32_t v = var_of_node(expr);
    // A name that is tied to no variable has no state to check and lends nothing.
    if (v < 0 || v >= static_cast<int32_t>(vars.size())) return {};
    const int32_t point = point_of_node(expr);
    const bool is_self = expr->kind == AstNodeKind::SelfExpr;
    // A variable that holds a reference passes on what it borrows from: after `let r = &x`, the
    // value of r has x as its origin, not r.
    auto own_origins = [this, v]() -> Origins {
        const Origins* held = origins.find(v);
        return held ? *held : Origins{};
    };
    if (ctx == Ctx::Read) {
        check_access(v, AccessKind::Use, point, expr->line, expr->column, "");
        return own_origins();
    }
    const VarInfo& info = vars[v];
    // The destructor question is asked about the type behind the reference. Type texts with a
    // parenthesis, such as those of tuples and functions, are left out of this rule.
    if (!is_self && holds_drop && info.is_ref && info.type.find('(') == std::string::npos &&
        holds_drop(trim_spaces(without_reference(info.type)))) {
        error("cannot move '" + info.name + "': it is a borrow of a value with a destructor",
              "only the owner can give the value away; match or loop over the owned value to take it, or pass a "
              "reference",
              expr->line, expr->column);
    }
    if (is_self && holds_drop) {
        // "&mut File", "&File" and "File" all end up as "File", so the rule holds for each way of
        // declaring self.
        std::string t = info.type;
        if (t.compare(0, 5, "&mut ") == 0) {
            t = t.substr(5);
        } else if (!t.empty() && t[0] == '&') {
            t = t.substr(1);
        }
        if (holds_drop(trim_spaces(t))) {
            error("cannot move 'self' out of a method: its type has a destructor",
                  "a method reads self in place, even when it is declared `self`; return a new value, or write a "
                  "function that takes the value (fn finish(x: T))",
                  expr->line, expr->column);
        }
    }
    // Moving a value whose type does not move leaves the variable usable, so it counts as a use
    // and the state stays as it is.
    if (!info.moves) {
        check_access(v, AccessKind::Use, point, expr->line, expr->column, "");
        return own_origins();
    }
    // The error needs both the declaration and the owner to lie outside the deferred body; a
    // variable that the body declares or owns can be moved there.
    if (!is_self && var_has_destructor(v) && info.deferred_depth < deferred_depth && holds_drop &&
        holds_drop(info.type) && owner_depth(v) < deferred_depth) {
        error("cannot move '" + info.name + "' inside a closure or defer: it has a destructor",
              "the closure may run more than once, or not at all; move it in with [move " + info.name +
                  "] or borrow it",
              expr->line, expr->column);
    }
    // The body of a closure or defer does not run at this point of the text, so the borrows active
    // here say nothing about a move inside it.
    if (deferred_depth == 0) {
        check_mutation_while_borrowed(v, {}, info.name, "move", expr->line, expr->column);
    }
    // Must come before set_moved, or the check would meet the mark left by this very move and take
    // it for an earlier one.
    check_access(v, AccessKind::Move, point, expr->line, expr->column, "");
    // What a task took in is gone for the rest of its body, which runs once.
    const bool task_owned = !capture_frames.empty() && capture_frames.back().owned.count(v) != 0;
    // Only a variable that is still owned gets the mark. After f(s) and then g(s) it keeps the
    // position of the first move, the one a message about the second has to point at.
    if ((deferred_depth == 0 || task_owned) && var_states[v].whole.state == MoveState::Owned) {
        set_moved(v, expr->line, expr->column);
    }
    return own_origins();
}

// Works on the whole path at once. Moving a part out of an owned variable marks that part alone as
// moved; other accesses count as a use of the part, or of the whole variable if the path leads
// through a reference.
OwnershipChecker::Origins OwnershipChecker::walk_place(const AstExpr* expr, Ctx ctx) {
    const bool drop_place = drop_places && drop_places->count(expr);
    bool through_reference = false;
    const AstExpr* root = place_root(expr, through_reference);
    if (!root) {
        // Reached only from a chain already walked; kept for completeness.
        walk_expr(place_child(expr), Ctx::Read);
        return {};
    }
    if (ctx == Ctx::Move && drop_place) {
        error("cannot move a value with a destructor out of a field, element or reference",
              "its owner would keep a copy that it later drops; borrow it with '&', or move the whole owner",
              expr->line, expr->column);
    }
    // In a[i].b the index i is an access of its own, made before the one to a.
    walk_place_indices(expr);
    const int32_t v = var_of_node(root);
    if (v < 0 || v >= static_cast<int32_t>(vars.size())) return {};
    std::string part_type;
    // An empty text stands for the whole variable. Behind a reference no part is named, which also
    // keeps such a path out of the move branch below.
    const std::string part = through_reference ? "" : place_text(expr, v, &part_type);
    // A part moves only if its type is known and is not a copy. Taking an integer field p.n in a
    // move context therefore falls through and is recorded as a use. A part with a destructor was
    // reported above and is not marked as moved.
    if (ctx == Ctx::Move && !part.empty() && vars[v].moves && !part_type.empty() && !is_copy(part_type) &&
        !drop_place) {
        // A moved field is placed where its variable is written, as a read of it is.
        if (deferred_depth == 0) check_place_write(expr, "move", root->line, root->column);
        check_access(v, AccessKind::Move, point_of_node(root), root->line, root->column, part);
        const VarState& vs = var_states[v];
        // The variable as a whole stays owned and just the part is entered, once, so the position
        // of its first move is kept. Deferred bodies enter nothing, because they do not run here.
        if (deferred_depth == 0 && vs.whole.state == MoveState::Owned && !vs.moved_parts.count(part)) {
            var_states.mut(v).moved_parts.emplace(part, MoveInfo{MoveState::Moved, root->line, root->column, loop_depth > 0});
        }
        return {};
    }
    check_access(v, AccessKind::Use, point_of_node(root), root->line, root->column, part);
    if (expr->kind == AstNodeKind::MemberAccessExpr) {
        const auto* m = static_cast<const AstMemberAccessExpr*>(expr);
        // Only a field taken directly from the variable passes on origins. If the field's declared
        // type holds a borrow, the value borrows from whatever the variable borrows from; for
        // a.b.c nothing is returned.
        if (m->object.get() == root) {
            // The struct is looked up by its bare name: "&mut Parser<T>" first becomes "Parser<T>"
            // and then, through base_type_name, "Parser".
            std::string t = trim_spaces(strip_lifetimes(vars[v].type));
            if (t.compare(0, 5, "&mut ") == 0) {
                t = t.substr(5);
            } else if (!t.empty() && t[0] == '&') {
                t = t.substr(1);
            }
            auto s = structs.find(base_type_name(trim_spaces(t)));
            const Origins* held = origins.find(v);
            if (s != structs.end() && held) {
                for (const FieldDecl& f : s->second->fields) {
                    if (f.name == m->member && type_holds_borrow(f.type_text)) return *held;
                }
            }
        }
    }
    return {};
}

OwnershipChecker::Origins OwnershipChecker::walk_struct_literal(const AstExpr* expr) {
    const auto* lit = static_cast<const AstStructLiteralExpr*>(expr);
    Origins out;
    // Field values are moved into the new struct, which borrows from everything they borrow from.
    // They are walked before the base.
    for (const FieldInit& f : lit->fields) {
        Origins o = walk_expr(f.value.get(), Ctx::Move);
        out.insert(out.end(), o.begin(), o.end());
    }
    const AstExpr* base = lit->base.get();
    if (!base) return out;
    const bool named = base->kind == AstNodeKind::IdentifierExpr || base->kind == AstNodeKind::SelfExpr;
    // The -1 makes `known` false for a base that is not a name, so that vars is not indexed with
    // it.
    const int32_t v = named ? var_of_node(base) : -1;
    const bool known = v >= 0 && v < static_cast<int32_t>(vars.size());
    if (named && holds_drop && known && vars[v].is_ref &&
        holds_drop(without_reference(vars[v].type))) {
        const std::string& x = vars[v].name;
        error("cannot build a value from '.." + x + "': it is borrowed, and its type has a destructor",
              "the new value would copy fields that '" + x + "' still owns; set every field instead", base->line,
              base->column);
    }
    // A base whose type has a destructor is moved, since two owners of the same fields would both
    // drop them; any other base is read. Names are judged by the type of their variable, self and
    // other expressions by drop_places.
    Ctx ctx = Ctx::Read;
    if (holds_drop && base->kind == AstNodeKind::IdentifierExpr) {
        if (known && holds_drop(vars[v].type)) ctx = Ctx::Move;
    } else if (drop_places && drop_places->count(base)) {
        ctx = Ctx::Move;
    }
    walk_expr(base, ctx);
    return out;
}

// Sets up how the arguments are used, walks them, and lets returned_origins work out from the
// callee and the origins of each argument what the result borrows from.
OwnershipChecker::Origins OwnershipChecker::walk_call(const AstCallExpr* call) {
    const AstFuncDecl* callee = resolve_call(call);
    // Reports drop() on a borrow. The argument is walked below all the same, so its access is
    // still recorded.
    if (call->callee == "drop" && call->args.size() == 1 && call->args[0] &&
        call->args[0]->kind == AstNodeKind::IdentifierExpr) {
        const int32_t v = var_of_node(call->args[0].get());
        if (v >= 0 && v < static_cast<int32_t>(vars.size()) && vars[v].is_ref) {
            error("drop() takes ownership of a value; '" + vars[v].name + "' is a borrow",
                  "only the owner can end a value", call->line, call->column);
        }
    }
    // Nested calls in the arguments set the flag for themselves; this call's
    // value comes back for the arguments after them.
    // A builtin's row says per argument; other calls without a declaration
    // fall back on the callee's name.
    const std::string_view saved = arg_uses;
    const bool consumed = is_consuming_call(call->callee) ||
                          (!callee && (call->foreign_callee || call->callee.find("::") != std::string::npos));
    // The builtin's row wins if there is no declaration; otherwise "m" marks arguments taken by
    // value and "" leaves the matter open. Without a row, Some(s) gives "m".
    arg_uses = !callee && call->builtin_row ? call->argument_uses : consumed ? "m" : "";
    // Keeps the closure node itself rather than a flag, so that another closure nested in the
    // task's body cannot be mistaken for it. It is set just while the arguments are walked.
    if (!callee && call->callee == "spawn" && call->args.size() == 1 && call->args[0] &&
        call->args[0]->kind == AstNodeKind::ClosureExpr) {
        task_closure = static_cast<const AstClosureExpr*>(call->args[0].get());
    }
    const std::vector<Origins> per_argument = walk_call_args(call->args, call->arg_names, callee, {});
    task_closure = nullptr;
    arg_uses = saved;
    return returned_origins(callee, {}, per_argument);
}

// The receiver takes one of three routes: it is moved by a consuming builtin, read as a temporary,
// or accessed through the variable at its root. The arguments follow, and returned_origins then
// joins both sides. A non-null walked_receiver means that walk_expr has already done the walk.
OwnershipChecker::Origins OwnershipChecker::walk_method_call(const AstMethodCallExpr* call,
                                                             const Origins* walked_receiver) {
    const AstFuncDecl* callee = resolve_method_call(call);
    Origins receiver_origins;
    std::vector<CallBorrow> call_borrows;
    const AstExpr* receiver = call->receiver.get();
    auto walk_receiver = [&](Ctx ctx) {
        // With origins already at hand the context is ignored, because it was applied when the
        // receiver was walked.
        Origins o = walked_receiver ? *walked_receiver : walk_expr(receiver, ctx);
        receiver_origins.insert(receiver_origins.end(), o.begin(), o.end());
    };

    bool handled = false;
    // A declared method is not treated here, since its signature says what it does with self. A
    // pattern test does not take the value out either.
    if (!callee && holds_drop && !in_pattern_test && consumes_receiver(call) && receiver) {
        if (receiver->kind == AstNodeKind::IdentifierExpr) {
            const int32_t v = var_of_node(receiver);
            if (v >= 0 && v < static_cast<int32_t>(vars.size())) {
                // The name fallback can match methods of unrelated types, so the variable must
                // also be an owned Option or Result: unwrap() on a variable of type Option<File>
                // moves it if that type holds a destructor.
                const std::string& t = vars[v].type;
                if (!vars[v].is_ref && holds_drop(t) &&
                    (t.compare(0, 7, "Option<") == 0 || t.compare(0, 7, "Result<") == 0)) {
                    walk_receiver(Ctx::Move);
                    handled = true;
                }
            }
        } else if (drop_places && drop_places->count(receiver)) {
            // The move context makes the walk report the receiver if it is a field or an element,
            // whose owner would still drop it.
            walk_receiver(Ctx::Move);
            handled = true;
        }
    }
    bool through_reference = false;
    const AstExpr* root = handled ? nullptr : place_root(receiver, through_reference);
    // A receiver without a root, such as the result of a call, has no variable to borrow, so
    // reading it is all there is to do.
    if (!handled && !root) {
        if (receiver) walk_receiver(Ctx::Read);
        handled = true;
    }
    if (!handled) {
        walk_place_indices(receiver);
        const int32_t v = var_of_node(root);
        if (v >= 0 && v < static_cast<int32_t>(vars.size())) {
            const int32_t point = point_of_node(root);
            // Behind a reference the method works on data that someone else owns. The call is then
            // a use of the variable, and the result inherits what it borrows from: with r = &mut
            // list, a reference from r.first() can come from list, not from r.
            const bool through = through_reference || vars[v].is_ref;
            auto through_case = [&] {
                check_access(v, AccessKind::Use, point, root->line, root->column, "");
                if (const Origins* held = origins.find(v)) {
                    receiver_origins.insert(receiver_origins.end(), held->begin(), held->end());
                }
            };
            // A builtin the analysis found in the catalogue says what it does; an
            // unknown receiver falls back on the method's name.
            const bool mutating = callee             ? (callee->has_self && callee->self_mut)
                                  : call->builtin_row ? call->mutates_receiver
                                                      : is_mutating_method(call->method);
            if (mutating) {
                // The verb is made only when a borrow could be in the way.
                if (!active_borrows.empty()) {
                    // Existing borrows are checked before the call adds its own, so the receiver
                    // cannot conflict with itself.
                    check_place_write(receiver, "call '" + call->method + "' on", call->line, call->column);
                }
                if (through) {
                    through_case();
                } else {
                    // An owned variable is borrowed for the call. The origin ties the result to
                    // it, and the entry in call_borrows lets walk_call_args know of the borrow
                    // while it walks the arguments.
                    check_access(v, AccessKind::MutBorrow, point, root->line, root->column, "");
                    receiver_origins.push_back(Origin{v, true});
                    call_borrows.push_back(CallBorrow{v, true, root->line, root->column});
                }
            } else if (callee && callee->has_self) {
                if (through) {
                    through_case();
                } else {
                    // The same as for a mutating call, but shared: the false in both entries is
                    // what sets this borrow apart from a mutable one.
                    check_access(v, AccessKind::Borrow, point, root->line, root->column, "");
                    receiver_origins.push_back(Origin{v, false});
                    call_borrows.push_back(CallBorrow{v, false, root->line, root->column});
                }
            } else if (through) {
                through_case();
            } else {
                // A builtin or unknown method that does not mutate adds neither a borrow nor an
                // origin for an owned receiver.
                check_access(v, AccessKind::Use, point, root->line, root->column, "");
            }
        }
    }

    // A catalogue row says per argument; an unknown receiver falls back on the name.
    const std::string_view saved = arg_uses;
    // Chosen as in walk_call, with the method's name as the fallback: without a row, push gives
    // "m" and a name outside the list gives "". The old value is put back below because this call
    // may itself be an argument of another.
    arg_uses = !callee && call->builtin_row ? call->argument_uses : is_insert_method(call->method) ? "m" : "";
    // The receiver has been dealt with by now, so an argument that uses the same variable meets
    // the state the receiver left behind.
    const std::vector<Origins> per_argument =
        walk_call_args(call->args, call->arg_names, callee, std::move(call_borrows));
    arg_uses = saved;
    return returned_origins(callee, receiver_origins, per_argument);
}

}  // namespace kest::frontend
