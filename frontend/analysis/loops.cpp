// Statement checking: if and if-let, the three forms of `for`, `while` and
// `while let`, and the jumps `break`, `continue` and `return`.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Types the statements that steer control flow, and reports conditions that are not bool,
// misplaced jumps and returned values that do not fit. Loops raise loop_depth around their bodies
// and drop it again; visit_break and visit_continue read it to tell whether there is a loop to
// leave, so each raise needs its matching drop. Names bound by a pattern or a loop live in a scope
// pushed for that statement, and for some of them the type text is also stored in node_types under
// the address of the name inside the node. An unknown type is mostly let through in silence, so
// that one mistake is not reported again at each later step.
bool is_reference(const Type& type) { return type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef; }

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Patterns match in either spelling, while the type text they are held against must say Option or
// Result exactly.
bool is_some_pattern(const std::string& name) { return name == "Some" || name == "some"; }
bool is_ok_pattern(const std::string& name) { return name == "Ok" || name == "ok"; }
bool is_err_pattern(const std::string& name) { return name == "Err" || name == "err"; }

// The payload a simple pattern binds out of an `Option<T>` or `Result<T, E>`
// text, the arguments split by depth; "" when the text has no such payload.
std::string pattern_payload(const std::string& text, const std::string& pattern) {
    std::string base;
    std::vector<std::string> args;
    split_generic_args(text, base, args);
    // The argument count is tested before args is indexed. For `Result<i32, Error>`, Ok gives
    // `i32` and Err gives `Error`, while Some gives "" because the base is not Option.
    if (is_some_pattern(pattern) && base == "Option" && args.size() == 1) return args[0];
    if (base == "Result" && args.size() == 2) {
        if (is_ok_pattern(pattern)) return args[0];
        if (is_err_pattern(pattern)) return args[1];
    }
    return "";
}

}  // namespace

void SemanticAnalyzer::visit_if(AstIfStmt* stmt) {
    // An else-if chain is walked link by link, without recursion.
    while (true) {
        if (stmt->is_if_let) {
            visit_if_let(stmt);
        } else {
            const Type condition = visit_expr(stmt->cond.get());
            // A condition whose type is not known was reported where it went wrong.
            if (condition.kind != TypeKind::Bool && !condition.is_unknown())
                engine->error("if condition must be bool, got " + condition.to_string(), stmt->line, stmt->column, 1);
            visit_stmt(stmt->then_block.get());
        }
        // A missing else and a plain else block both end the chain here, so visit_stmt is also
        // called with null and has to accept it. Only another IfStmt goes round again, which is
        // what makes the cast below valid.
        AstStmt* rest = stmt->else_branch.get();
        if (rest == nullptr || rest->kind != AstNodeKind::IfStmt) {
            visit_stmt(rest);
            return;
        }
        stmt = static_cast<AstIfStmt*>(rest);
    }
}

void SemanticAnalyzer::visit_if_let(AstIfStmt* stmt) {
    const Type subject = visit_expr(stmt->subject.get());
    Type bound;
    // The payload's type whatever kind the subject's Option or Result was typed as (a
    // call's result is not a Struct), so that members of the binding are known.
    if (!is_reference(subject)) {
        const std::string payload = pattern_payload(subject.to_string(), stmt->pattern_name);
        if (!payload.empty()) bound = resolve_type(payload);
    } else {
        // `if let Some(p) = &opt` binds a reference into the payload.
        const std::string payload = pattern_payload(subject.elem, stmt->pattern_name);
        // The subject's reference moves onto the payload: `&mut Option<i32>` binds `&mut i32`.
        // Without a payload, bound keeps the unknown type.
        if (!payload.empty())
            bound = resolve_type((subject.kind == TypeKind::MutRef ? "&mut " : "&") + payload);
    }
    if (!stmt->binding.empty()) {
        std::string text = type_annotation_text(bound);
        // The text stored for the binding is preferably the payload cut from the subject's own
        // annotation text; the text of the resolved type is used only when that cut yields
        // nothing.
        const std::string written = strip_one_ref_prefix(type_annotation_text(subject));
        const std::string payload = pattern_payload(written, stmt->pattern_name);
        if (!payload.empty()) text = payload;
        // The key is the address of the string in the node, so the entry holds only while the node
        // stays alive and in place.
        node_types[&stmt->binding] = text;
        // Only a subject held by value can be moved from. A bare generic parameter counts as soon
        // as drop_types has an entry, because the parameter may stand for such a type.
        stmt->moves_subject =
            !is_reference(subject) &&
            (holds_drop_value(text, 0) ||
             (!drop_types.empty() && name_in_list(generic_params.begin(), generic_params.end(), text)));
    }
    // Opened after the subject is typed, so in `if let Some(x) = x` the subject is the outer x. It
    // is closed before visit_if goes on to the else branch, which therefore does not see the
    // binding.
    push_scope();
    if (!stmt->binding.empty()) {
        Symbol symbol;
        symbol.name = stmt->binding;
        symbol.type = bound;
        declare(stmt->binding, std::move(symbol));
    }
    visit_stmt(stmt->then_block.get());
    pop_scope();
}

void SemanticAnalyzer::visit_for(AstForStmt* stmt) {
    // The scope opens before the init statement, so that its variable is visible to the condition,
    // body and step and ends with the loop.
    push_scope();
    // `for i = 0; ...` with no `i` in sight declares a mutable `i` for the loop.
    if (stmt->init && stmt->init->kind == AstNodeKind::AssignStmt) {
        auto* assign = static_cast<AstAssignStmt*>(stmt->init.get());
        // Only a plain `=` to a bare name that cannot be found is turned into a declaration; `i +=
        // 1`, or an `i` already in reach, stays an assignment.
        if (!assign->target && assign->op == "=" && !find_symbol(assign->target_name)) {
            // The new node is built in full, taking over the value, before the assignment to init
            // frees the old one. After this statement `assign` dangles and must not be used.
            stmt->init = std::make_unique<AstVarDeclStmt>(assign->target_name, "", std::move(assign->value), true,
                                                          assign->line, assign->column);
        }
    }
    visit_stmt(stmt->init.get());
    if (stmt->cond) {
        const Type condition = visit_expr(stmt->cond.get());
        if (condition.kind != TypeKind::Bool && condition.kind != TypeKind::Other)
            engine->error("for condition must be bool, got " + condition.to_string(), stmt->line, stmt->column, 1);
    }
    ++loop_depth;
    visit_stmt(stmt->body.get());
    --loop_depth;
    // Typed after the body and with loop_depth already lowered, but before the scope is closed,
    // since the step usually changes the loop variable.
    visit_stmt(stmt->step.get());
    pop_scope();
}

void SemanticAnalyzer::visit_while(AstWhileStmt* stmt) {
    // Raised before the subject or condition is typed, so these already count as part of this
    // loop, unlike the condition in visit_for.
    ++loop_depth;
    if (stmt->is_while_let) {
        const Type subject = visit_expr(stmt->subject.get());
        Type bound;
        const std::string payload = pattern_payload(subject.to_string(), stmt->pattern_name);
        if (!payload.empty()) bound = resolve_type(payload);
        // The subject is typed before this scope exists, so it cannot refer to the name the
        // pattern binds.
        push_scope();
        if (!stmt->binding.empty()) {
            std::string text = type_annotation_text(bound);
            const std::string written = pattern_payload(strip_one_ref_prefix(type_annotation_text(subject)),
                                                        stmt->pattern_name);
            // As in visit_if_let, the payload cut from the subject's annotation text wins over the
            // text of the resolved type.
            if (!written.empty()) text = written;
            node_types[&stmt->binding] = text;
            Symbol symbol;
            symbol.name = stmt->binding;
            symbol.type = bound;
            declare(stmt->binding, std::move(symbol));
        }
        visit_stmt(stmt->body.get());
        pop_scope();
    } else {
        const Type condition = visit_expr(stmt->cond.get());
        if (condition.kind != TypeKind::Bool && !condition.is_unknown())
            engine->error("while condition must be bool, got " + condition.to_string(), stmt->line, stmt->column,
                          1);
        visit_stmt(stmt->body.get());
    }
    --loop_depth;
}

// The body is visited in this small frame; the element type and the names
// the loop declares are worked out in helpers of their own.
void SemanticAnalyzer::visit_for_in(AstForInStmt* stmt) {
    Type iterable_seen;
    // The iterable is typed before the scope is pushed, so `for x in x` reads the outer x.
    // iterable_seen brings back its type with any reference still on it.
    const Type element = for_in_element(stmt, iterable_seen);
    push_scope();
    declare_for_in_names(stmt, element, iterable_seen);
    ++loop_depth;
    visit_stmt(stmt->body.get());
    --loop_depth;
    pop_scope();
}

// The loop variable's Type from the iterable (typed here), and the flags and
// binding type the ownership checker reads.
[[gnu::noinline]] Type SemanticAnalyzer::for_in_element(AstForInStmt* stmt, Type& iterable_type_seen) {
    // An iterable of kind Int, as in `for i in 10`, matches none of the branches that change this,
    // so the loop variable stays i32.
    Type element = Type::make_i32();
    AstExpr* iterable = stmt->iterable.get();
    const auto* method_call = iterable && iterable->kind == AstNodeKind::MethodCallExpr
                                  ? static_cast<const AstMethodCallExpr*>(iterable)
                                  : nullptr;
    if (iterable) {
        // `repeat n times` counts to any number: its range end is checked as a count.
        const bool repeat_loop =
            iterable->kind == AstNodeKind::RangeExpr && starts_with(stmt->var_name, "__kest_repeat_");
        // Set only while this one range is being typed and cleared right after, so that no other
        // range is checked as a count.
        if (repeat_loop) repeat_range = static_cast<const AstRangeExpr*>(iterable);
        Type type = visit_expr(iterable);
        if (repeat_loop) repeat_range = nullptr;
        iterable_type_seen = type;
        if (method_call && method_call->args.empty() &&
            (method_call->method == "iter" || method_call->method == "iter_mut" ||
             method_call->method == "into_iter") &&
            type.is_unknown()) {
            // When the iterator call itself has no known type, the receiver's recorded type stands
            // in, if it is an array or a Vec. A receiver `&Vec<bool>` becomes `Vec<bool>`, and the
            // loop variable is then bool.
            Type receiver = resolve_type(method_call->receiver_type);
            if (is_reference(receiver)) receiver = resolve_type(receiver.elem);
            if (receiver.kind == TypeKind::Array || starts_with(receiver.name, "Vec<")) type = receiver;
        }
        // One reference is peeled off, so looping over `&Vec<i32>` gives i32 and not `&i32`.
        // iterable_type_seen was stored before this and still has the reference.
        if (is_reference(type)) type = resolve_type(type.elem);
        std::string head;
        std::vector<std::string> args;
        split_generic_args(type.name, head, args);
        // Kind Other holds more than the unknown type: ranges and Vec arrive here too and are told
        // apart by the text of their name.
        if (type.kind == TypeKind::Other) {
            if (head == "RangeTo" || head == "RangeToInclusive" || head == "RangeFull") {
                engine->error_with_help("cannot iterate a range without a start",
                                        std::string("give it a start, as in '0") +
                                            (head == "RangeToInclusive" ? "..=" : "..") + "end'",
                                        iterable->line, iterable->column, 1);
                // The unknown type keeps the body from adding errors that only follow from this
                // one.
                element = Type{};
            } else if ((head == "Range" || head == "RangeFrom") && args.size() == 1) {
                element = resolve_type(args[0]);
            } else if (starts_with(type.name, "Vec<") && type.name.back() == '>') {
                // Drops the four characters of `Vec<` and the closing `>`: `Vec<i32>` has 8
                // characters, so 3 are taken from position 4, giving `i32`.
                element = resolve_type(std::string_view(type.name).substr(4, type.name.size() - 5));
            } else {
                element = Type{};
            }
        } else if (type.kind == TypeKind::Array) {
            element = resolve_type(type.elem);
        } else if (type.kind != TypeKind::Int) {
            element = Type{};
        }
    }

    const std::string element_text = element.to_string();
    // Whether the element holds a drop value is asked of the type behind its reference, while the
    // text stored for the loop variable below keeps that reference.
    const std::string owned_text = strip_one_ref_prefix(element_text);
    const bool holds_drop = holds_drop_value(owned_text, 0);
    stmt->elem_holds_resource = starts_with(element_text, "Future<") || starts_with(element_text, "Mutex<") ||
                                starts_with(element_text, "Channel<") || holds_drop;
    if (!stmt->is_tuple && holds_drop) {
        node_types[&stmt->var_name] = element_text;
        // Only a loop over a plain name can use that variable up: `for f in files` does when files
        // is held by value, `for f in &files` does not. The test needs the type as first seen,
        // because the local `type` has lost its reference.
        if (iterable && iterable->kind == AstNodeKind::IdentifierExpr)
            stmt->consumes_iterable = !is_reference(iterable_type_seen);
    }

    return element;
}

[[gnu::noinline]] void SemanticAnalyzer::declare_for_in_names(AstForInStmt* stmt, const Type& element,
                                                                const Type& iterable_type_seen) {
    AstExpr* iterable = stmt->iterable.get();
    const auto* method_call = iterable && iterable->kind == AstNodeKind::MethodCallExpr
                                  ? static_cast<const AstMethodCallExpr*>(iterable)
                                  : nullptr;
    if (stmt->is_tuple) {
        std::vector<Type> parts;
        // `for (i, x) in v.enumerate()` over a `Vec<bool>` gives i the type i32 and x the type
        // bool. The receiver's recorded type is tried first, then the one worked out from its
        // expression.
        if (method_call && method_call->method == "enumerate" && method_call->args.empty()) {
            Type receiver = resolve_type(method_call->receiver_type);
            if (receiver.is_unknown()) receiver = iterable_type(method_call->receiver.get());
            parts.push_back(Type::make_i32());
            parts.push_back(element_type(receiver));
        } else {
            // The sources are tried in order until one is known: a method call's recorded receiver
            // type, the type worked out from the iterable, and, for anything but a method call,
            // the type for_in_element saw.
            Type receiver = method_call ? resolve_type(method_call->receiver_type) : resolve_type("");
            if (!method_call || receiver.is_unknown()) receiver = iterable_type(iterable);
            if (!method_call && receiver.is_unknown()) receiver = iterable_type_seen;
            const Type pair = element_type(receiver);
            if (pair.kind == TypeKind::Tuple && pair.name.size() >= 2) {
                std::string head;
                std::vector<std::string> args;
                // The tuple's name is its text in parentheses, so `(i32, bool)` is rewritten as
                // `X<i32, bool>` to reuse the splitter for generic arguments; X is a mere
                // placeholder. The size test above keeps the subtraction of 2 from wrapping
                // around.
                split_generic_args("X<" + pair.name.substr(1, pair.name.size() - 2) + ">", head, args);
                for (const std::string& arg : args) parts.push_back(resolve_type(arg));
            }
        }
        // Each written name is declared even when its part is not known, with the unknown type, so
        // that the body can still find it. Parts beyond the last name are ignored.
        for (size_t i = 0; i < stmt->tuple_names.size(); ++i) {
            Symbol symbol;
            symbol.name = stmt->tuple_names[i];
            symbol.type = i < parts.size() ? parts[i] : Type{};
            symbol.is_mutable = true;
            declare(stmt->tuple_names[i], std::move(symbol));
        }
    } else {
        Symbol symbol;
        symbol.name = stmt->var_name;
        symbol.type = element;
        symbol.is_mutable = true;
        declare(stmt->var_name, std::move(symbol));
    }
}

void SemanticAnalyzer::visit_break(AstBreakStmt* stmt) {
    // The innermost entry applies only if this break leaves that very loop. With an entry recorded
    // at loop_depth 1, a break in a `while` nested inside sees 2 and is handled as an ordinary
    // break below.
    if (!loop_values.empty() && loop_values.back().loop_depth == loop_depth &&
        loop_values.back().value_context_depth == value_context_depth) {
        stmt->carries_loop_value = true;
        if (!stmt->value) {
            engine->error_with_help("'break' in a 'loop' used as a value needs a value", "write 'break <value>'",
                                    stmt->line, stmt->column, 1);
            return;
        }
        const Type value = visit_expr(stmt->value.get());
        // The typing of the value may have pushed and popped contexts, so the
        // entry is looked up again afterwards.
        LoopValueContext& context = loop_values.back();
        // The first known type sets what the loop yields, and an earlier unknown one gives way to
        // it. After breaks of unknown type, i32 and bool, the type is i32 and the third break is
        // reported.
        if (!context.has_value || context.value_type.kind == TypeKind::Other) {
            context.value_type = value;
            context.has_value = true;
        } else if (value.kind != TypeKind::Other && !is_assignable(context.value_type, value)) {
            engine->error("this 'break' produces " + value.to_string() + " but an earlier one produced " +
                              context.value_type.to_string(),
                          stmt->line, stmt->column, 1);
        }
        return;
    }
    if (stmt->value && loop_depth > 0) {
        engine->error_with_help("'break' with a value can only leave a 'loop' used as a value",
                                "write 'let result = loop { ... break value }', or use a variable", stmt->line,
                                stmt->column, 1);
        // The value is typed although the break is already wrong, so that errors inside it are
        // reported as well.
        visit_expr(stmt->value.get());
        return;
    }
    // value_block_depth only chooses the wording; the error itself depends on loop_depth alone.
    if (loop_depth == 0) {
        engine->error(value_block_depth < 1 ? "break outside loop"
                                            : "'break' cannot be used inside a block that produces a value",
                      stmt->line, stmt->column, 1);
    }
}

void SemanticAnalyzer::visit_continue(const AstContinueStmt* stmt) {
    // A continue carries no value, so any enclosing loop will do, including one used as a value.
    if (loop_depth != 0) return;
    engine->error(value_block_depth < 1 ? "continue outside loop"
                                        : "'continue' cannot be used inside a block that produces a value",
                  stmt->line, stmt->column, 1);
}

void SemanticAnalyzer::visit_return(AstReturnStmt* stmt) {
    // Checking goes on after this error, so the returned value is still typed.
    if (value_block_depth > 0) {
        engine->error_with_help("'return' cannot be used inside a block that produces a value",
                                "end the block with the value instead, or move the return outside it", stmt->line,
                                stmt->column, 1);
    }
    AstExpr* value = stmt->value.get();
    if (!value) return;
    if (value->kind == AstNodeKind::ClosureExpr) {
        auto* closure = static_cast<AstClosureExpr*>(value);
        // A returned closure outlives the locals of this call, so unless it lists its captures it
        // must not hold them by reference. This has to be settled before the closure is typed
        // below.
        if (!closure->has_capture_list) closure->by_ref = false;
    }
    adopt_annotated_generic_type(value, current_return_type.to_string());
    // The expected type is tied to this one node, so that expressions nested in the value do not
    // take it for theirs. Both fields must be set before visit_expr, and the node is cleared
    // straight after.
    expected_type_node = value;
    expected_type = current_return_type;
    if (value->kind == AstNodeKind::MatchExpr) {
        value_match = value;
        value_match_is_return = true;
    }
    const Type type = visit_expr(value);
    expected_type_node = nullptr;

    // A closure without a known return type has nothing to check against; its returns are
    // collected instead.
    const bool open_closure = !closure_return_types.empty() && current_return_type.is_unknown();
    // A value of unknown type makes the closure's result unknown, not void, until
    // a later return tells it.
    if (open_closure) {
        Type& returned = closure_return_types.back();
        // Void or unknown gives way to the new type, and a known type stays: returns of unknown
        // type, i32 and bool leave i32, with no mismatch reported here.
        if (returned.kind == TypeKind::Void || (returned.is_unknown() && !type.is_unknown())) returned = type;
    }
    if (open_closure) return;

    // Tested before the general comparison, so that a last statement without a value gets this
    // advice instead of a type mismatch.
    if (stmt->is_implicit && type.kind == TypeKind::Void) {
        engine->error_with_help("function does not return a value on all code paths",
                                "the last statement produces no value; add 'return <value>'", stmt->line,
                                stmt->column, 1);
        return;
    }
    const std::string expected_text = current_return_type.to_string();
    // Without a `dyn` in the declared type the two types must be equal, unless one is of kind
    // Other. With one, the value has a concrete type that differs from the declared text, so
    // is_assignable decides.
    if (expected_text.find("dyn ") == std::string::npos) {
        if (type == current_return_type || type.kind == TypeKind::Other ||
            current_return_type.kind == TypeKind::Other)
            return;
        engine->error("return type mismatch: expected " + expected_text + ", got " + type.to_string(), stmt->line,
                      stmt->column, 1);
    } else if (!is_assignable(current_return_type, type)) {
        report_type_mismatch("return type mismatch", current_return_type, type, stmt->line, stmt->column);
    }
}

}  // namespace kest::frontend
