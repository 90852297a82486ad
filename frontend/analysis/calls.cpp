// The call case: which form a call takes (a `Self::` path, a spawned task, a
// tuple-struct constructor, a builtin constructor, a named callee), the lookup
// of the callee, named arguments, and the typing of the arguments. The checks
// against what the callee declares follow in user_calls.cpp and
// builtin_calls.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_closure(const AstExpr* expr) { return expr != nullptr && expr->kind == AstNodeKind::ClosureExpr; }

std::string lookup_key(const std::string& callee) {
    const std::size_t cut = callee.find("::");
    if (cut == std::string::npos) return callee;
    return callee.substr(0, cut) + "_" + callee.substr(cut + 2);
}

}  // namespace

// name '(' args ')' | Path '::' name '(' args ')'
Type SemanticAnalyzer::visit_call(AstCallExpr* call) {
    // Inside `impl Point`, `Self::new` is `Point::new` from here on, for every later
    // pass too; so is the constructor `Self(1, 2)` of a tuple struct.
    if (!current_impl_type.empty() && starts_with(call->callee, "Self::")) {
        call->callee = current_impl_type + call->callee.substr(4);
    } else if (!current_impl_type.empty() && call->callee == "Self") {
        call->callee = current_impl_type;
    }
    if (call->callee == "spawn" && builtin_names.count("spawn") != 0 && functions.count("spawn") == 0 &&
        call->args.size() == 1) {
        return visit_spawn(call);
    }
    const auto tuple_struct = structs.find(call->callee);
    if (tuple_struct != structs.end() && tuple_struct->second->is_tuple && is_unshadowed_type_name(call->callee)) {
        return visit_tuple_struct_ctor(call, *tuple_struct->second);
    }
    // The callee stays as it is from here on: its catalogue row is found once.
    const BuiltinFunction* builtin = find_builtin_function(call->callee);
    if (builtin != nullptr && (builtin->flags & kDrawing) != 0) warn_drawing_call(call);
    if (std::optional<Type> built = visit_builtin_constructor(call)) return std::move(*built);

    CallSite site;
    site.call = call;
    site.builtin = builtin;
    if (!resolve_callee(site)) return visit_unresolved_call(call);
    // The ownership checker treats `area(c)` of an imported `area` as it treats `shapes::area(c)`.
    if (site.decl == nullptr && imported_names.count(site.key) != 0 && scope_level_of(site.key) < module_scope_count) {
        call->foreign_callee = true;
    }
    record_builtin_call(site);
    type_call_arguments(site);
    return finish_call(site);
}

// A call that reaches a builtin of the global scope carries what its row says
// it does to the arguments, for the ownership checker.
void SemanticAnalyzer::record_builtin_call(const CallSite& site) {
    AstCallExpr* call = site.call;
    if (site.decl != nullptr || functions.count(site.key) != 0 || scopes.empty()) return;
    const auto builtin = scopes.front().find(site.key);
    if (builtin == scopes.front().end() || site.symbol != &builtin->second) return;
    // `Vec::with_capacity` and the other path calls keep the checker's reading
    // of a path callee without a declaration.
    if (const BuiltinFunction* row = site.builtin) {
        call->builtin_row = true;
        call->argument_uses = row->arguments.letters();
    }
}

// A variable of another struct type named like the struct hides its constructor;
// a variable of any other type does not.
bool SemanticAnalyzer::is_unshadowed_type_name(const std::string& name) {
    const Symbol* symbol = find_symbol(name);
    return symbol == nullptr || symbol->type.kind != TypeKind::Struct || symbol->type.name == name;
}

// `Point(1, 2)` for `struct Point(i32, i32)`
Type SemanticAnalyzer::visit_tuple_struct_ctor(AstCallExpr* call, const AstStructDecl& decl) {
    call->is_tuple_struct_ctor = true;
    const std::size_t fields = decl.fields.size();
    const std::size_t given = call->args.size();
    if (given != fields) {
        engine->error("'" + decl.name + "' takes " + std::to_string(fields) + (fields == 1 ? " value" : " values") +
                          ", got " + std::to_string(given),
                      call->line, call->column);
    }
    for (std::size_t i = 0; i < given; ++i) {
        AstExpr* arg = call->args[i].get();
        if (arg == nullptr) continue;
        const Type actual = visit_expr(arg);
        if (i >= fields) continue;
        const Type declared = resolve_type(decl.fields[i].type_text);
        if (actual.kind == TypeKind::Other || declared.kind == TypeKind::Other || actual == declared) continue;
        const bool numeric = (actual.kind == TypeKind::Int || actual.kind == TypeKind::Float) &&
                             (declared.kind == TypeKind::Int || declared.kind == TypeKind::Float);
        if (numeric && arg->kind == AstNodeKind::LiteralExpr) continue;  // numeric literals adapt
        engine->error("type mismatch in '" + decl.name + "' value " + std::to_string(i) + ": expected " +
                          declared.to_string() + ", got " + actual.to_string(),
                      arg->line, arg->column);
    }
    return resolve_type(decl.name);
}

// Drawing belongs in frame code; other functions may draw for the frame that calls them.
// Only the builtins draw: a function or local of the user's named `line` does not.
void SemanticAnalyzer::warn_drawing_call(const AstCallExpr* call) {
    if (frame_depth != 0 || !(current_function.empty() || current_function == "main")) return;
    if (functions.count(call->callee) != 0 || scopes.empty()) return;
    const auto builtin = scopes.front().find(call->callee);
    if (builtin == scopes.front().end() || find_symbol(call->callee) != &builtin->second) return;
    if (engine->friendly) {
        engine->report(DiagnosticKind::Warning, "Drawing needs an `every frame` block.", call->line, call->column, 1,
                       "B0003", "Wrap this drawing command in `every frame { ... }`.", "", {});
    } else {
        engine->warning("drawing call outside play frame lifecycle", call->line, call->column);
    }
}

// The constructors and associated functions of the builtin generic types; a user
// struct (or enum) of the same name turns each form off.
std::optional<Type> SemanticAnalyzer::visit_builtin_constructor(AstCallExpr* call) {
    const std::string& callee = call->callee;
    const auto user_type = [this](const std::string& name) {
        return structs.count(name) != 0 || enums.count(name) != 0;
    };
    const BuiltinConstructor* row = find_builtin_constructor(callee);
    if (row != nullptr && !user_type(std::string(row->owner))) {
        if (row->form != ConstructorForm::Symbol && row->form != ConstructorForm::Routed) {
            call->builtin_row = true;
            call->argument_uses = row->arguments.letters();
        }
        switch (row->form) {
            case ConstructorForm::Mutex: return visit_mutex_new(call, *row);
            case ConstructorForm::Arc: return visit_arc_new(call, *row);
            case ConstructorForm::Box: return visit_box_new(call, *row);
            case ConstructorForm::Channel: return visit_channel_new(call);
            default: break;
        }
    }
    const std::size_t cut = callee.find("::");
    if (cut != std::string::npos) {
        const std::string owner = callee.substr(0, cut);
        if ((owner == "Duration" || owner == "Instant" || owner == "DateTime") && !user_type(owner)) {
            return check_time_type_function_call(call);
        }
    }
    if (starts_with(callee, "BinaryHeap::") && !user_type("BinaryHeap")) return check_binary_heap_function_call(call);
    if (!call->type_args.empty() && cut != std::string::npos && callee.substr(cut + 2) == "new") {
        const std::string owner = callee.substr(0, cut);
        if (has_collection_constructor(owner) && structs.count(owner) == 0) {
            return visit_collection_new(call, owner);
        }
    }
    return std::nullopt;
}

// The callee's key, visibility and symbol; false when no symbol has the key.
// Named arguments are placed here, once the callee is known.
bool SemanticAnalyzer::resolve_callee(CallSite& site) {
    AstCallExpr* call = site.call;
    site.key = lookup_key(call->callee);
    const std::size_t cut = call->callee.find("::");
    if (cut != std::string::npos) {
        const auto method = methods.find(site.key);
        if (method != methods.end()) {
            check_function_visible(method->second, call->callee.substr(cut + 2), true, call->line, call->column);
        }
    }
    const HashedText key(site.key);  // one hash for the tables searched below
    std::size_t level;
    site.symbol = find_symbol(key, level);
    const auto declared = functions.find(key);
    if (declared != functions.end() && level < module_scope_count) note_name_use(site.key);
    if (site.symbol == nullptr) return false;

    check_symbol_visible(site.symbol, call->line, call->column);
    if (site.symbol->type.kind == TypeKind::Fn) {
        local_used[site.key] = true;
        check_mutable_global_use(site.key, level, call->line, call->column);
    } else if (declared != functions.end()) {
        site.decl = declared->second;
    } else if (level >= module_scope_count) {
        // A local called as a function is used, whatever Type it was given
        // (`let f = twice` gives f the result Type of twice).
        local_used[site.key] = true;
    }

    for (const std::string& name : call->arg_names) {
        if (!name.empty()) site.named = true;
    }
    if (site.named && declared != functions.end()) {
        AstExprList dropped;
        place_named_arguments(call->args, call->arg_names, declared->second->params, call->callee, call->line,
                              call->column, dropped);
        // Arguments that found no parameter were reported; the errors inside them are still wanted.
        for (AstExprPtr& arg : dropped) visit_expr(arg.get());
    }
    return true;
}

// Puts the arguments of a call with named arguments into parameter order: one
// slot per parameter, empty where nothing was given, names cleared. Arguments
// that find no slot move to `dropped` for the caller to type; each is reported:
// an unknown or repeated name by name, surplus positional arguments once as the
// call's arity error (counting every argument written).
void SemanticAnalyzer::place_named_arguments(AstExprList& args, std::vector<std::string>& arg_names,
                                             const std::vector<Param>& params, const std::string& callee_name,
                                             int line, int column, AstExprList& dropped) {
    AstExprList slots(params.size());
    std::size_t cursor = 0;
    bool surplus = false;
    const std::size_t written = args.size();
    for (std::size_t i = 0; i < written; ++i) {
        const std::string name = i < arg_names.size() ? arg_names[i] : std::string();
        if (!name.empty()) {
            const std::size_t slot = find_param(params, name);
            if (slot == params.size()) {
                engine->error("unknown parameter name '" + name + "'", line, column);
                dropped.push_back(std::move(args[i]));
            } else if (slots[slot] != nullptr) {
                engine->error("duplicate argument for parameter '" + name + "'", line, column);
                dropped.push_back(std::move(args[i]));
            } else {
                slots[slot] = std::move(args[i]);
            }
            continue;
        }
        while (cursor < slots.size() && slots[cursor] != nullptr) ++cursor;
        if (cursor < slots.size()) {
            slots[cursor++] = std::move(args[i]);
        } else {
            surplus = true;
            dropped.push_back(std::move(args[i]));
        }
    }
    if (surplus) report_call_arity(callee_name, params, written, line, column);
    args = std::move(slots);
    arg_names.clear();
}

// The index of the parameter of that name; the count when there is none.
std::size_t SemanticAnalyzer::find_param(const std::vector<Param>& params, const std::string& name) {
    auto [entry, fresh] = param_index.try_emplace(&params);
    if (fresh) {
        for (std::size_t i = 0; i < params.size(); ++i) entry->second.try_emplace(params[i].name, i);
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? params.size() : found->second;
}

// Non-closure arguments first, then closures, so that a closure's parameter
// types can come from what the other arguments bound.
void SemanticAnalyzer::type_call_arguments(CallSite& site) {
    AstCallExpr* call = site.call;
    site.arg_types.assign(call->args.size(), Type());
    const BuiltinFunction* row = site.builtin;
    const bool frame_code = row != nullptr && (row->flags & kFrameCode) != 0;
    if (frame_code) ++frame_depth;
    std::unordered_map<std::string, std::string> bindings;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < call->args.size(); ++i) {
            const AstExpr* arg = call->args[i].get();
            if (arg == nullptr || is_closure(arg) != (pass == 1)) continue;
            type_call_argument(site, i, bindings);
        }
    }
    if (frame_code) --frame_depth;
}

void SemanticAnalyzer::type_call_argument(CallSite& site, std::size_t i,
                                          std::unordered_map<std::string, std::string>& bindings) {
    AstExpr* arg = site.call->args[i].get();
    const Param* param = site.decl != nullptr && i < site.decl->params.size() ? &site.decl->params[i] : nullptr;
    const bool closure = is_closure(arg);

    const AstExpr* saved_node = expected_type_node;
    Type saved_type = expected_type;
    if (param != nullptr) {
        const std::string& text = param->type_text;
        if (closure && starts_with(text, "fn(")) {
            expected_type_node = arg;
            expected_type = resolve_type(substitute_type_params(text, bindings));
        } else if (!closure && site.decl->type_params.empty() && (is_generic_enum_path(arg) || is_aggregate_literal(arg))) {
            expected_type_node = arg;
            expected_type = resolve_type(text);
        }
    }
    site.arg_types[i] = visit_expr(arg);
    expected_type_node = saved_node;
    expected_type = std::move(saved_type);

    if (param == nullptr || closure) return;
    adjust_borrowed_box(arg, site.arg_types[i], param->type_text, site.decl->type_params);
    if (!site.decl->type_params.empty()) {
        bind_generics_from_text(param->type_text, site.arg_types[i].to_string(), site.decl->type_params, bindings);
    }
}

// `greet(&b)` with `b: Box<Dog>` and a `&Dog` parameter: the borrow is seen
// through the box.
void SemanticAnalyzer::adjust_borrowed_box(const AstExpr* arg, Type& arg_type, const std::string& param_text,
                                           const std::vector<std::string>& type_params) {
    const auto* borrow = dynamic_cast<const AstUnaryExpr*>(arg);
    if (borrow == nullptr || (borrow->op != "&" && borrow->op != "&mut") || structs.count("Box") != 0) return;
    const std::string pre = borrow->op == "&mut" ? "&mut " : "&";
    const std::string actual = strip_lifetimes(arg_type.to_string());
    const std::string declared = strip_lifetimes(param_text);
    if (!starts_with(actual, pre + "Box<") || !ends_with(actual, ">") || !starts_with(declared, pre)) return;
    if (pre == "&" && starts_with(declared, "&mut ")) return;
    std::string_view target = std::string_view(declared).substr(pre.size());
    while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
    if (starts_with(target, "Box<") || starts_with(target, "dyn ")) return;
    for (const std::string& name : type_params) {
        if (target == name) return;
    }
    const std::size_t open = pre.size() + 4;
    const std::string inner = actual.substr(open, actual.size() - 1 - open);
    if (starts_with(inner, "dyn ")) return;
    arg_type = resolve_type(pre + inner);
}

}  // namespace kest::frontend
