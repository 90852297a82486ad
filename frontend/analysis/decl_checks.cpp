// Checks of top-level declarations: functions (extern rules, signatures, where
// clauses, async entries, the body and its return paths), globals, struct field
// defaults and type aliases (`use` and `import` are in imports.cpp).
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Passing 0 as the start position lets rfind match only at index 0, so this is a prefix test that
// never scans the rest of the string.
bool begins(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A parameter without a position is reported at its function.
int param_line(const Param& p, const AstFuncDecl& fn) { return p.line ? p.line : fn.line; }
// The test is on p.line, not p.column, so that line and column always come from the same place.
int param_column(const Param& p, const AstFuncDecl& fn) { return p.line ? p.column : fn.column; }

Symbol local_symbol(const std::string& name, Type type, bool is_mutable) {
    Symbol s;
    s.name = name;
    s.type = std::move(type);
    s.is_mutable = is_mutable;
    return s;
}

}  // namespace

// Each declaration kind names one class, so the kind says what to cast to.
void SemanticAnalyzer::check_decl(AstDecl* decl) {
    switch (decl->kind) {
        case AstNodeKind::UseDecl: check_use_decl(static_cast<AstUseDecl*>(decl)); break;
        case AstNodeKind::FuncDecl: check_func_decl(static_cast<AstFuncDecl*>(decl)); break;
        case AstNodeKind::GlobalVarDecl: check_global_decl(static_cast<AstGlobalVarDecl*>(decl)); break;
        case AstNodeKind::StructDecl: check_struct_decl(static_cast<AstStructDecl*>(decl)); break;
        case AstNodeKind::TraitDecl: check_trait_decl(static_cast<AstTraitDecl*>(decl)); break;
        case AstNodeKind::ImplDecl: check_impl_decl(static_cast<AstImplDecl*>(decl)); break;
        case AstNodeKind::TypeAliasDecl: check_alias_decl(static_cast<AstTypeAliasDecl*>(decl)); break;
        case AstNodeKind::ImportDecl: check_import_decl(static_cast<AstImportDecl*>(decl)); break;
        default: break;
    }
}

namespace {

// The scalars a reference parameter of an extern function may point to.
const std::unordered_set<std::string>& extern_pointee_type_names() {
    // Built once, on the first call. The set serves plain references and Vec elements alike; the
    // caller takes "bool" and "cptr" out again for a Vec.
    static const std::unordered_set<std::string> names = {"i8",  "i16", "i32", "i64",   "u8",   "u16", "u32",
                                                          "u64", "f32", "f64", "float", "bool", "cptr"};
    return names;
}

}  // namespace

// Runs in three stages: an extern function has its reference parameters checked and returns; any
// other has its signature checked as text; then its scope and context are set up, the body is
// visited and the context is put back. Nothing returns between push_scope and pop_scope, and a new
// early exit there would leave the scope open and this function's context in place for the next
// declaration.
void SemanticAnalyzer::check_func_decl(AstFuncDecl* fn) {
    if (fn->is_extern) {
        for (const Param& p : fn->params) {
            std::string t = strip_lifetimes(p.type_text);
            // Only references are judged here; a parameter passed by value goes through without an
            // error from this loop.
            if (t.empty() || t[0] != '&') continue;
            // Index 0 is the '&'. For "&mut Vec<f32>" the "mut " moves i from 1 to 5, which leaves
            // "Vec<f32>" as the rest, and the block below cuts that to "f32".
            std::size_t i = 1;
            while (i < t.size() && t[i] == ' ') ++i;
            if (t.size() - i >= 4 && t.compare(i, 4, "mut ") == 0) i += 4;
            while (i < t.size() && t[i] == ' ') ++i;
            std::string rest = t.substr(i);
            bool is_vec = false;
            if (rest.size() >= 4 && begins(rest, "Vec<") && rest.back() == '>') {
                // Five characters go: four for "Vec<" and one for the closing '>'. "Vec<f32>" has
                // 8, so 3 are kept from index 4. The test on the last character rules out a bare
                // "Vec<", so the length cannot wrap below zero.
                rest = rest.substr(4, rest.size() - 5);
                is_vec = true;
            }
            bool accepted = extern_pointee_type_names().count(rest) > 0;
            if (!accepted) {
                // A name that is no listed scalar may still be a struct, but only one that is
                // itself declared extern.
                auto st = structs.find(rest);
                accepted = st != structs.end() && st->second->is_extern;
            }
            // "&bool" is accepted while "&Vec<bool>" is not, so this has to come after the lookup
            // in the shared set.
            if (is_vec && (rest == "bool" || rest == "cptr")) accepted = false;
            if (!accepted)
                engine->error_with_help(
                    "C cannot take '" + p.type_text + "' (parameter '" + p.name + "' of '" + fn->name + "')",
                    "a reference parameter of an extern fn is a C pointer to a number, bool, cptr or extern struct, "
                    "or to the elements of a Vec of numbers or extern structs; pass a string as 'cstr'",
                    param_line(p, *fn), param_column(p, *fn), 1);
        }
        // Leaving here keeps extern functions away from the 'cstr' errors below, and from the body
        // checks.
        return;
    }

    for (const Param& p : fn->params) {
        const std::string t = strip_lifetimes(p.type_text);
        // A borrowed "&Mutex<i32>" starts with '&' and so does not match; only the by-value form
        // is reported.
        if (begins(t, "Mutex<") || begins(t, "Channel<"))
            engine->error_with_help("a " + t.substr(0, t.find('<')) + " cannot be copied; parameter '" + p.name +
                                        "' must borrow it",
                                    "write '" + p.name + ": &" + t + "'", param_line(p, *fn), param_column(p, *fn), 1);
        if (p.type_text == "cstr")
            engine->error("'cstr' can only be used in an extern fn; use 'string' for parameter '" + p.name + "'",
                          param_line(p, *fn), param_column(p, *fn), 1);
    }
    if (fn->return_type == "cstr")
        engine->error("'cstr' can only be used in an extern fn; return 'string' from '" + fn->name + "'", fn->line,
                      fn->column, 1);
    // The name and the traits of a bound are checked independently, so one where clause can yield
    // several errors. A trait counts as known if it is declared, built in or foreign.
    for (const TypeParam& bound : fn->bounds) {
        bool known = false;
        for (const std::string& tp : fn->type_params) known = known || tp == bound.name;
        if (!known)
            engine->error("where clause references unknown type parameter '" + bound.name + "'", bound.line,
                          bound.column, 1);
        for (const std::string& trait : bound.bounds)
            if (!traits.count(trait) && !is_builtin_trait(trait) && !is_foreign_decl(trait))
                engine->error("where clause references unknown trait '" + trait + "'", bound.line, bound.column, 1);
    }

    push_scope();
    // These are copies, since the members are overwritten just below and must come back unchanged
    // after the body.
    const std::vector<std::string> saved_generics = generic_params;
    const auto saved_bounds = type_param_bounds;
    const Type saved_return = current_return_type;
    const std::string saved_function = current_function;
    // A method leaves current_function as it was; only a function without a receiver sets it.
    if (fn->receiver.empty()) current_function = fn->name;
    // Set before any resolve_type call below, so that the receiver, parameters and return type are
    // resolved with this function's own type parameters.
    generic_params = fn->type_params;
    type_param_bounds.clear();
    for (const TypeParam& bound : fn->bounds) {
        // Bounds are appended because a parameter may be bounded more than once: "T: A" and "T: B"
        // end up as one list, A then B.
        auto& list = type_param_bounds[bound.name];
        list.insert(list.end(), bound.bounds.begin(), bound.bounds.end());
    }
    if (!fn->receiver.empty()) {
        self_type = resolve_type(fn->receiver);
        declare("self", local_symbol("self", self_type, true));
    }
    // Parameters and self go into the scope pushed above; the body block opens a further one
    // inside it. All are declared mutable.
    for (const Param& p : fn->params) declare(p.name, local_symbol(p.name, resolve_type(p.type_text), true));

    if (fn->is_async && fn->receiver.empty()) {
        for (const Param& p : fn->params) {
            // An empty reason means the type may cross to the other thread. Methods skip this
            // whole block, so they are not recorded as thread entries here either.
            const std::string reason = why_not_sendable(resolve_type(p.type_text));
            if (!reason.empty())
                engine->error_with_help("async fn '" + fn->name + "' runs on another thread, so its parameter '" +
                                            p.name + "' cannot be passed to it: " + reason,
                                        "take owned data (numbers, strings, collections of them), or share it with Arc",
                                        param_line(p, *fn), param_column(p, *fn), 1);
        }
        if (!fn->return_type.empty() && fn->return_type != "void") {
            const std::string reason = why_not_sendable(resolve_type(fn->return_type));
            if (!reason.empty())
                engine->error_with_help("async fn '" + fn->name + "' cannot return '" + fn->return_type +
                                            "' from another thread: " + reason,
                                        "return owned data, or open the resource on the thread that uses it",
                                        fn->line, fn->column, 1);
        }
        // The entry is recorded even when errors were reported above.
        ThreadEntry entry;
        entry.names.insert(fn->name);
        entry.description = "async fn '" + fn->name + "'";
        entry.line = fn->line;
        entry.column = fn->column;
        thread_entries.push_back(std::move(entry));
    }

    current_return_type = resolve_type(fn->return_type);
    // `main` written without an arrow carries "i32" but owes no value.
    const bool is_main = fn->name == "main" && fn->receiver.empty();
    // A method called main has a receiver, so it still owes its value.
    const bool owes_value = current_return_type.kind != TypeKind::Void && !is_main;
    // Must run before the visit and before stmt_diverges, as both work on the body it may have
    // changed.
    if (owes_value) make_tail_return(fn->body.get());
    // Emptied first so that the report after the visit holds only collections found in this body.
    untyped_collections.clear();
    const AstBlockStmt* saved_loose_body = loose_body;
    const std::size_t saved_loose_scope = loose_scope;
    loose_body = fn->is_implicit_main ? fn->body.get() : nullptr;
    // The current count is the index the next scope will get: with scopes 0 and 1 open, the body
    // block becomes 2.
    loose_scope = scopes.size();  // the scope the body block opens
    visit_stmt(fn->body.get());
    loose_body = saved_loose_body;
    loose_scope = saved_loose_scope;
    // Reported by position: the table is a hash map.
    std::vector<std::pair<std::string, const AstVarDeclStmt*>> untyped(untyped_collections.begin(),
                                                                       untyped_collections.end());
    std::sort(untyped.begin(), untyped.end(), [](const auto& a, const auto& b) {
        return a.second->line != b.second->line ? a.second->line < b.second->line : a.second->column < b.second->column;
    });
    for (const auto& [name, let] : untyped) {
        std::string callee;
        if (let->init && let->init->kind == AstNodeKind::CallExpr)
            callee = static_cast<const AstCallExpr*>(let->init.get())->callee;
        // For "Vec::new" the prefix is "Vec" and the suggestion "Vec<i32>"; "HashMap::new" needs
        // two arguments and gets its own text. Without a "::", find gives npos and the prefix is
        // the whole callee.
        const std::string prefix = callee.substr(0, callee.find("::"));
        const std::string suggested = prefix == "HashMap" ? std::string("HashMap<string, i32>") : prefix + "<i32>";
        engine->error_with_help("cannot infer the element type of '" + name + "'",
                                "give it a type: 'let " + name + ": " + suggested + " = " + callee + "()'",
                                let->line, let->column, 1);
    }
    untyped_collections.clear();
    if (owes_value && !stmt_diverges(fn->body.get()))
        engine->error("function '" + fn->name + "' does not return a value on all code paths", fn->line, fn->column,
                      1);

    pop_scope();
    generic_params = saved_generics;
    type_param_bounds = saved_bounds;
    current_return_type = saved_return;
    current_function = saved_function;
    // Unlike the members above, self_type is reset and not restored, so a caller cannot rely on a
    // value it set before the call.
    self_type = Type();
}

// Every global and constant is known before any body is checked, as functions
// are; its own check later refreshes the symbol, so that an alias declared in
// between counts as it always did.
void SemanticAnalyzer::declare_globals_early(const AstModule* module) {
    for (const auto& decl : module->decls) {
        const auto* global = decl_of_kind<const AstGlobalVarDecl>(decl.get(), AstNodeKind::GlobalVarDecl);
        if (!global || !global->var) continue;
        const AstVarDeclStmt& var = *global->var;
        // The name is marked only if declare accepted it; check_global_decl uses the mark to tell
        // a refresh from a new declaration.
        if (declare(var.name, local_symbol(var.name, resolve_type(var.type_text), var.is_mut)))
            early_globals.insert(var.name);
    }
}

void SemanticAnalyzer::check_global_decl(AstGlobalVarDecl* global) {
    AstVarDeclStmt* var = global->var.get();
    if (!var) return;
    const Symbol symbol = local_symbol(var->name, resolve_type(var->type_text), var->is_mut);
    // erase returns 1 just once per name. With two globals of the same name, the first refreshes
    // the symbol in place and uses up the mark, and the second goes through declare.
    if (early_globals.erase(var->name) && !scopes.empty())
        scopes.front()[var->name] = symbol;
    else
        declare(var->name, symbol);
    if (var->is_mut) mutable_globals.insert(var->name);
    if (!var->init) return;
    const bool saved = in_global_initializer;
    in_global_initializer = true;
    // The global's symbol is already in scope while its own initializer is visited.
    visit_expr(var->init.get());
    in_global_initializer = saved;
}

void SemanticAnalyzer::check_struct_decl(AstStructDecl* st) {
    for (FieldDecl& field : st->fields) {
        if (!field.default_value) continue;
        const Type declared = resolve_type(field.type_text);
        const Type value = visit_expr(field.default_value.get());
        // A mismatch is reported only when neither side is of kind Other, the kind printed as
        // "<unknown>" when it has no name.
        if (!(value == declared) && value.kind != TypeKind::Other && declared.kind != TypeKind::Other)
            engine->error("default value type mismatch for field '" + field.name + "'", field.line, field.column, 1);
    }
}

namespace {

// Whether Type::to_string of the type holds `part`, printing only the compound
// kinds (the others print a text they already hold).
bool printed_type_holds(const Type& type, std::string_view part) {
    std::string_view printed;
    switch (type.kind) {
        case TypeKind::Void: printed = "void"; break;
        // The literal is wrapped in a string_view so that both branches give a view. A bare
        // literal beside a std::string would make a temporary string, and the view would outlive
        // it.
        case TypeKind::Int: printed = type.num_name.empty() ? std::string_view("i32") : type.num_name; break;
        case TypeKind::Float: printed = type.num_name.empty() ? std::string_view("f32") : type.num_name; break;
        case TypeKind::Bool: printed = "bool"; break;
        case TypeKind::String: printed = "string"; break;
        case TypeKind::Struct:
        case TypeKind::Enum:
        case TypeKind::Tuple:
        case TypeKind::Fn: printed = type.name; break;
        case TypeKind::Other: printed = type.name.empty() ? std::string_view("<unknown>") : type.name; break;
        default: return type.to_string().find(part) != std::string::npos;
    }
    return printed.find(part) != std::string_view::npos;
}

}  // namespace

// Size is the only sign of change, so the cached walk relies on entries being added and never
// replaced. It holds pointers into the table and the global scope, and needs that scope to exist
// once there are entries.
const std::vector<SemanticAnalyzer::UnresolvedResult>& SemanticAnalyzer::unresolved_results_walk() {
    // The entries are all collected before the first alias is checked; a table
    // that grew since (a caller collecting late) is walked afresh.
    if (unresolved_walk.size() == unresolved_results.size()) return unresolved_walk;
    unresolved_walk.clear();
    for (const auto& [key, result] : unresolved_results) {
        auto symbol = scopes.front().find(key);
        // Symbols are never removed from the global scope, so one found stays.
        unresolved_walk.push_back({&key, &result, symbol == scopes.front().end() ? nullptr : &symbol->second});
    }
    return unresolved_walk;
}

void SemanticAnalyzer::check_alias_decl(const AstTypeAliasDecl* alias) {
    // The first definition stays; a duplicate returns before it changes any table.
    if (type_aliases.count(alias->name)) {
        engine->error("type alias already defined: " + alias->name, alias->line, alias->column, 1);
        return;
    }
    // Stored before the loop below, so that resolve_type already finds the new alias.
    type_aliases[alias->name] = alias->target;
    if (!alias->type_params.empty()) generic_alias_params[alias->name] = alias->type_params;

    // Function results written with this alias were collected before it was
    // known; from here on calls see the type it stands for, as every
    // declaration after the alias does.
    if (scopes.empty()) return;
    const std::vector<std::string> saved_generics = generic_params;
    // A result stays on the list once resolved: an alias declared later may
    // still stand inside it (`type Row = [Cell; 2]` before `type Cell = f64`).
    for (const UnresolvedResult& entry : unresolved_results_walk()) {
        const auto& [text, type_params] = *entry.result;
        Symbol* symbol = entry.symbol;
        if (!symbol) {
            // The walk may have been built before this function was declared, so a null symbol is
            // looked up again each time.
            auto found = scopes.front().find(*entry.key);
            if (found == scopes.front().end()) continue;
            symbol = &found->second;
        }
        // With "Row" written as the result, `type Row = [Cell; 2]` matches the text. A later `type
        // Cell = f64` matches only through the printed type, which still holds "Cell". A chance
        // match inside a longer name merely costs one more resolve.
        if (text.find(alias->name) == std::string::npos && !printed_type_holds(symbol->type, alias->name)) continue;
        generic_params = type_params;
        // Resolved from the written text under the function's own type parameters, not from the
        // type the symbol holds now.
        Type resolved = resolve_type(text);
        // If the text is still unknown, the symbol keeps its earlier type.
        if (!resolved.is_unknown()) symbol->type = std::move(resolved);
    }
    generic_params = saved_generics;
}

}  // namespace kest::frontend
