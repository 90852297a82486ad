// Declaration collection: every top-level function, struct, enum and trait is
// known before any body is checked; then the impl blocks enter their methods in
// the method table.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

Symbol type_symbol(const std::string& name, Type type, bool is_pub, const std::string& module) {
    Symbol s;
    s.name = name;
    s.type = std::move(type);
    s.is_pub = is_pub;
    s.module = module;
    return s;
}

// A result text an alias declared later may change: one that resolves to
// nothing yet, or a compound that may hold an alias inside (`(Id, Id)`).
bool alias_may_change(const Type& type, const std::string& text) {
    return type.is_unknown() || text.find_first_of("(<[&*") != std::string::npos;
}

}  // namespace

void SemanticAnalyzer::collect_decl(const AstDecl* decl) {
    if (auto* fn = decl_of_kind<const AstFuncDecl>(decl, AstNodeKind::FuncDecl)) {
        Symbol s;
        s.name = fn->name;
        if (fn->is_async) {
            s.type.name = "Future<" + (fn->return_type.empty() ? std::string("void") : fn->return_type) + ">";
        } else {
            s.type = resolve_type(fn->return_type);
        }
        s.is_pub = fn->is_pub;
        s.module = fn->module_name;
        s.generic_params = fn->type_params;
        for (const TypeParam& bound : fn->bounds) {
            TypeParam copy;
            copy.name = bound.name;
            copy.bounds = bound.bounds;
            s.type_params.push_back(std::move(copy));
        }
        // The first user function of a name takes over every builtin of that
        // name, so that its calls are checked against what the user declared.
        // Structs, enums and traits are collected first and keep their names.
        bool owns_symbol = declare(fn->name, s);
        if (!owns_symbol && !functions.count(fn->name) && !structs.count(fn->name) && !enums.count(fn->name) &&
            !traits.count(fn->name)) {
            scopes.back()[fn->name] = s;
            builtin_names.erase(fn->name);
            owns_symbol = true;
        }
        if (owns_symbol && !fn->is_async && alias_may_change(s.type, fn->return_type))
            unresolved_results[fn->name] = {fn->return_type, fn->type_params};
        functions[fn->name] = fn;
        if (!fn->receiver.empty()) {
            const std::string key = fn->receiver + "_" + fn->name;
            MethodInfo info;
            info.decl = fn;
            info.type_name = fn->receiver;
            info.top_level = true;
            methods[key] = std::move(info);
            // `fn Point.origin()` is also called as `Point::origin()`.
            if (declare(key, s) && !fn->is_async && s.type.is_unknown())
                unresolved_results[key] = {fn->return_type, fn->type_params};
            if (!functions.count(key)) functions[key] = fn;
        }
    } else if (auto* st = decl_of_kind<const AstStructDecl>(decl, AstNodeKind::StructDecl)) {
        declare(st->name, type_symbol(st->name, Type::make_struct(st->name), st->is_pub, st->module_name));
        structs[st->name] = st;
    } else if (auto* en = decl_of_kind<const AstEnumDecl>(decl, AstNodeKind::EnumDecl)) {
        declare(en->name, type_symbol(en->name, Type::make_enum(en->name), en->is_pub, en->module_name));
        enums[en->name] = en;
    } else if (auto* tr = decl_of_kind<const AstTraitDecl>(decl, AstNodeKind::TraitDecl)) {
        declare(tr->name, type_symbol(tr->name, Type(), tr->is_pub, tr->module_name));
        traits[tr->name] = tr;
    }
}

void SemanticAnalyzer::register_impl(const AstImplDecl& impl) {
    const std::string& type_name = impl.type_name;
    if (impl.trait_name == "Drop") {
        if (structs.count(type_name))
            drop_types.insert(type_name);
        else
            engine->error("Drop can be implemented only for structs; '" + type_name + "' is not one", impl.line,
                          impl.column, 1);
        bool shaped = impl.methods.size() == 1;
        if (shaped) {
            const AstFuncDecl& m = *impl.methods.front();
            shaped = m.name == "drop" && m.has_self && m.self_mut && m.params.empty() &&
                     (m.return_type.empty() || m.return_type == "void");
        }
        if (!shaped)
            engine->error_with_help("impl Drop must have exactly one method, fn drop(&mut self)",
                                    "write: impl Drop for " + type_name + " { fn drop(&mut self) { ... } }",
                                    impl.line, impl.column, 1);
    }
    for (const auto& method : impl.methods) {
        const std::string key = type_name + "_" + method->name;
        auto existing = methods.find(key);
        if (existing != methods.end() && existing->second.decl && existing->second.decl != method.get()) {
            const std::string origin = existing->second.trait_name.empty()
                                           ? std::string("an inherent impl")
                                           : "trait '" + existing->second.trait_name + "'";
            engine->error("duplicate method '" + method->name + "' for type '" + type_name + "' (also defined by " +
                              origin + ")",
                          method->line, method->column, 1);
            continue;
        }
        MethodInfo info;
        info.decl = method.get();
        info.trait_name = impl.trait_name;
        info.type_name = type_name;
        info.impl_generics = impl.type_params;
        info.module = impl.module_name;
        methods[key] = std::move(info);
    }
}

void SemanticAnalyzer::inherit_trait_defaults(const AstImplDecl& impl) {
    if (impl.trait_name.empty()) return;
    auto trait = traits.find(impl.trait_name);
    if (trait == traits.end()) return;
    for (const TraitMethod& tm : trait->second->methods) {
        if (!tm.default_body) continue;
        const std::string key = impl.type_name + "_" + tm.name;
        if (methods.count(key)) continue;
        MethodInfo info;
        info.default_source = &tm;
        info.trait_name = impl.trait_name;
        info.type_name = impl.type_name;
        methods[key] = std::move(info);
    }
}

// The associated functions and constants of every impl the checks will accept,
// declared before any body is checked so that `T::f()` and `T::C` work above
// the impl. The impl's own check later refreshes these symbols (an alias
// declared in between then counts, as it would have without this pass).
void SemanticAnalyzer::declare_impl_symbols(const AstModule* module) {
    const std::vector<std::string> saved_generics = generic_params;
    for (const auto& decl : module->decls) {
        auto* impl = decl_of_kind<const AstImplDecl>(decl.get(), AstNodeKind::ImplDecl);
        if (!impl) continue;
        if (!structs.count(impl->type_name) && !enums.count(impl->type_name) && !is_foreign_decl(impl->type_name))
            continue;
        if (!impl->trait_name.empty() && !traits.count(impl->trait_name) && !is_builtin_trait(impl->trait_name) &&
            !is_foreign_decl(impl->trait_name))
            continue;
        const std::string& self_text = impl->type_text.empty() ? impl->type_name : impl->type_text;
        for (const Param& c : impl->assoc_consts) {
            const std::string key = impl->type_name + "_" + c.name;
            Symbol s;
            s.name = c.name;
            s.type = resolve_type(c.type_text);
            if (declare(key, s)) early_impl_symbols.insert(key);
        }
        for (const auto& method : impl->methods) {
            const std::string key = impl->type_name + "_" + method->name;
            generic_params = method->type_params;
            Symbol s;
            s.name = method->name;
            s.type = resolve_type(substitute_self(method->return_type, self_text));
            s.generic_params = method->type_params;
            if (declare(key, s)) {
                early_impl_symbols.insert(key);
                if (alias_may_change(s.type, method->return_type))
                    unresolved_results[key] = {substitute_self(method->return_type, self_text), method->type_params};
            }
            if (!functions.count(key)) functions[key] = method.get();
        }
    }
    generic_params = saved_generics;
}

}  // namespace kest::frontend
