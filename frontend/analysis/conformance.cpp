// Trait declarations (their default bodies) and impl blocks: target and trait,
// conformance to a user trait, associated constants and methods, method bodies.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Shared by both body checks: `self` passes the mutability its method declares, while parameters
// are passed as mutable. Visibility and module keep their defaults.
Symbol local_symbol(const std::string& name, Type type, bool is_mutable) {
    Symbol s;
    s.name = name;
    s.type = std::move(type);
    s.is_mutable = is_mutable;
    return s;
}

}  // namespace

// Checks each default body once, against the trait alone: check_impl_decl walks only the methods
// written in an impl, so a default that inherit_trait_defaults hands to a type is not visited
// again there. Methods without a default body are skipped. The analyzer state changed here is
// saved first and put back at the end.
void SemanticAnalyzer::check_trait_decl(AstTraitDecl* trait) {
    const std::vector<std::string> saved_generics = generic_params;
    const auto saved_bounds = type_param_bounds;
    const Type saved_return = current_return_type;
    // Inside default bodies Self is a type parameter bounded by the trait itself.
    generic_params = {"Self"};
    type_param_bounds.clear();
    type_param_bounds["Self"] = {trait->name};
    for (TraitMethod& m : trait->methods) {
        if (!m.default_body) continue;
        push_scope();
        if (m.has_self) {
            // No concrete type exists inside a trait, so `self` gets a type built by hand whose
            // name matches the one entry of generic_params.
            self_type = Type();
            self_type.name = "Self";
            declare("self", local_symbol("self", self_type, m.self_mut));
        }
        for (const Param& p : m.params) declare(p.name, local_symbol(p.name, resolve_type(p.type_text), true));
        current_return_type = resolve_type(m.return_type);
        const bool owes_value = current_return_type.kind != TypeKind::Void;
        // make_tail_return has to run before the visit and before stmt_diverges, so that both look
        // at the body with its tail already handled. A void method owes no value and skips this
        // step and the divergence check.
        if (owes_value) make_tail_return(m.default_body.get());
        visit_stmt(m.default_body.get());
        if (owes_value && !stmt_diverges(m.default_body.get()))
            engine->error("default method '" + m.name + "' of trait '" + trait->name +
                              "' does not return a value on all code paths",
                          m.line, m.column, 1);
        pop_scope();
        // Cleared for the next default method, which may have no `self` and would otherwise still
        // see this one's type.
        self_type = Type();
        self_of_foreign_type = false;
    }
    generic_params = saved_generics;
    type_param_bounds = saved_bounds;
    current_return_type = saved_return;
}

namespace {

// ASCII letters, digits and underscore only; a byte outside ASCII counts as a word boundary.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `Self` and `Self::N` stand for the impl's type and bindings wherever they
// occur in a signature type (`&Self`, `Vec<Self::Item>`), not only as the whole
// text, so that the trait's and the impl's spelling of one type compare equal.
std::string concrete_signature_type(const std::string& text, const std::string& type_name,
                                    const std::vector<Binding>& bindings) {
    std::string t = text;
    for (const Binding& b : bindings) {
        const std::string path = "Self::" + b.name;
        std::size_t at = 0;
        while ((at = t.find(path, at)) != std::string::npos) {
            const std::size_t end = at + path.size();
            // With Item bound to `i32`, `Vec<Self::Item>` matches at 4 and ends at 14, between `<`
            // and `>`, so it becomes `Vec<i32>`. In `Self::Items` the character after the match is
            // `s`, so the longer name is left alone.
            const bool whole = (at == 0 || !is_word_char(t[at - 1])) && (end >= t.size() || !is_word_char(t[end]));
            if (!whole) {
                at = end;
                continue;
            }
            t.replace(at, path.size(), b.type_text);
            // The search resumes behind the inserted text. A binding whose own text contains the
            // path, such as Item bound to `Vec<Self::Item>`, would otherwise be expanded without
            // end.
            at += b.type_text.size();
        }
    }
    // Plain `Self` is replaced last, because the loop above needs the `Self::` prefix intact to
    // find its paths.
    return substitute_self(t, type_name);
}

// Conformance of an impl to the user trait it names.
void check_conformance(SemanticAnalyzer& a, const AstImplDecl& impl, const AstTraitDecl& trait) {
    const std::string& t = trait.name;
    const std::string& x = impl.type_name;
    // Associated types are compared by name in both directions: first the trait's names the impl
    // leaves unbound, reported at the impl, then the impl's names the trait lacks, reported at the
    // binding.
    for (const TraitAssocType& at : trait.assoc_types) {
        bool bound = false;
        for (const Binding& b : impl.assoc_types) bound = bound || b.name == at.name;
        if (!bound) a.engine->error("missing associated type '" + at.name + "' in impl for " + t, impl.line, impl.column, 1);
    }
    for (const Binding& b : impl.assoc_types) {
        bool declared = false;
        for (const TraitAssocType& at : trait.assoc_types) declared = declared || at.name == b.name;
        if (!declared)
            a.engine->error("unknown associated type '" + b.name + "' in impl for " + t, b.line, b.column, 1);
    }
    // Self is the impl's type name; in a generic impl it is also the target
    // with its arguments (`W<T>`), which is how the impl's own bodies see it.
    const std::string full = impl.type_text.empty() ? x : impl.type_text;
    auto normalized = [&](const std::string& text, const std::string& self_text) {
        std::unordered_map<std::string, std::string> subst;
        subst["Self"] = self_text;
        for (const Binding& b : impl.assoc_types) subst["Self::" + b.name] = b.type_text;
        return normalize_type_name(subst, a, concrete_signature_type(text, self_text, impl.assoc_types));
    };
    // The trait's text as the impl may spell it; "" when the impl's text matches.
    auto differs = [&](const std::string& trait_text, const std::string& impl_text, std::string& expected,
                       std::string& actual) {
        actual = normalized(impl_text, full);
        expected = normalized(trait_text, full);
        if (actual == expected) return false;
        // A side that names no known type was reported, if at all, where it was written.
        if (actual.find("<unknown>") != std::string::npos || expected.find("<unknown>") != std::string::npos)
            return false;
        // For a target `W<T>`, a trait's `&Self` is expected as `&W<T>`, but an impl that writes
        // `&W` is accepted through this second comparison. When the target has no arguments both
        // spellings are the same, so the first mismatch is final. The message keeps the full
        // spelling in either case.
        return full == x || actual != normalized(trait_text, x);
    };

    std::unordered_map<std::string, const AstFuncDecl*> impl_methods;
    // emplace keeps the first of two methods with one name, as register_impl does when it reports
    // the later one as a duplicate.
    for (const auto& m : impl.methods) impl_methods.emplace(m->name, m.get());
    std::unordered_set<std::string> trait_methods;
    for (const TraitMethod& tm : trait.methods) trait_methods.insert(tm.name);

    for (const TraitMethod& tm : trait.methods) {
        auto found = impl_methods.find(tm.name);
        if (found == impl_methods.end()) {
            // A method with a default body may be left out; inherit_trait_defaults enters the
            // trait's version in the method table.
            if (!tm.default_body)
                a.engine->error("impl of trait '" + t + "' for '" + x + "' is missing method '" + tm.name + "'",
                                impl.line, impl.column, 1);
            continue;
        }
        const AstFuncDecl& f = *found->second;
        const std::string p = "method '" + tm.name + "' in impl of '" + t + "' for '" + x + "'";
        if (tm.has_self && f.has_self) {
            // The mutability of `self` must agree exactly; an impl that asks for less than the
            // trait is rejected as well as one that asks for more.
            if (tm.self_mut && !f.self_mut)
                a.engine->error(p + " must take 'mut self' as the trait declares", f.line, f.column, 1);
            else if (!tm.self_mut && f.self_mut)
                a.engine->error(p + " takes 'mut self' but the trait declares 'self'", f.line, f.column, 1);
        } else if (tm.has_self) {
            a.engine->error(p + " must take 'self'", f.line, f.column, 1);
        } else if (f.has_self) {
            a.engine->error(p + " must not take 'self'", f.line, f.column, 1);
        }
        // Types are compared by position, which means something only when the counts agree;
        // otherwise the count alone is reported. `self` is not part of params and was dealt with
        // above.
        if (tm.params.size() == f.params.size()) {
            for (std::size_t i = 0; i < tm.params.size(); ++i) {
                std::string expected, actual;
                if (!differs(tm.params[i].type_text, f.params[i].type_text, expected, actual)) continue;
                const Param& fp = f.params[i];
                a.engine->error(p + ": parameter '" + fp.name + "' has type '" + actual + "' but the trait declares '" +
                                    expected + "'",
                                fp.line ? fp.line : f.line, fp.line ? fp.column : f.column, 1);
            }
        } else {
            a.engine->error(p + " takes " + std::to_string(f.params.size()) + " parameter(s) but the trait declares " +
                                std::to_string(tm.params.size()),
                            f.line, f.column, 1);
        }
        std::string r1, r2;
        if (differs(tm.return_type, f.return_type, r1, r2))
            a.engine->error(p + " returns '" + r2 + "' but the trait declares '" + r1 + "'", f.line, f.column, 1);
    }
    for (const auto& m : impl.methods)
        if (!trait_methods.count(m->name))
            a.engine->error("method '" + m->name + "' is not a member of trait '" + t + "'", m->line, m->column, 1);
}

}  // namespace

// Works in two passes over the methods: the first declares every signature, the second visits the
// bodies, so a body may call a method written further down. Both early returns come before any
// analyzer state is changed, so they have nothing to restore.
void SemanticAnalyzer::check_impl_decl(AstImplDecl* impl) {
    const std::string& type_name = impl->type_name;
    // Another file's type: its fields are unknown, the methods written here are checked.
    if (!structs.count(type_name) && !enums.count(type_name) && !is_foreign_decl(type_name)) {
        engine->error("impl for unknown type", impl->line, impl->column, 1);
        return;
    }
    if (!impl->trait_name.empty()) {
        auto trait = traits.find(impl->trait_name);
        // Another file's trait is not loaded, so the impl cannot be held against it.
        if (trait == traits.end() && !is_builtin_trait(impl->trait_name) && !is_foreign_decl(impl->trait_name)) {
            engine->error("impl for unknown trait", impl->line, impl->column, 1);
            return;
        }
        // Only a trait found in the table can be compared. A builtin or foreign one skips this
        // step but is still recorded for the type below.
        if (trait != traits.end()) check_conformance(*this, *impl, *trait->second);
        type_traits[type_name].insert(impl->trait_name);
    }

    // Symbols declared ahead of the checks are refreshed here, so that what is
    // known by now (an alias declared above this impl) counts as it always did.
    auto declare_member = [this](const std::string& key, const Symbol& s) {
        // Erasing the key allows one overwrite per symbol that declare_impl_symbols entered. A
        // second member with the same key goes through declare like any new name. The overwrite
        // targets the innermost scope, so members must be declared before the body loop pushes its
        // own.
        if (early_impl_symbols.erase(key) && !scopes.empty()) {
            scopes.back()[key] = s;
            return;
        }
        declare(key, s);
    };
    for (const Param& c : impl->assoc_consts) {
        Symbol s;
        s.name = c.name;
        s.type = resolve_type(c.type_text);
        declare_member(type_name + "_" + c.name, s);
    }

    // `Self` expands to the target with its arguments, such as `W<T>`, while table keys use the
    // bare name `W`.
    const std::string self_text = impl->type_text.empty() ? type_name : impl->type_text;
    const std::vector<std::string> saved_generics = generic_params;
    const auto saved_bounds = type_param_bounds;
    const std::string saved_function = current_function;
    // visit_call reads this to turn `Self::new` into `Point::new`, so it must be set before any
    // body is visited and cleared after the last.
    current_impl_type = type_name;

    for (const auto& m : impl->methods) {
        generic_params = m->type_params;
        Symbol s;
        s.name = m->name;
        s.type = resolve_type(substitute_self(m->return_type, self_text));
        s.generic_params = m->type_params;
        // `Point::new` is stored as `Point_new`, the same key that lookup_key builds from the
        // call.
        const std::string key = type_name + "_" + m->name;
        declare_member(key, s);
        functions[key] = m.get();
    }

    for (const auto& mp : impl->methods) {
        AstFuncDecl* m = mp.get();
        // Set again because the first pass left the type parameters of the last method in place.
        generic_params = m->type_params;
        type_param_bounds.clear();
        for (const TypeParam& bound : m->bounds) {
            auto& list = type_param_bounds[bound.name];
            // Bounds are appended, so two entries for one parameter, `T: A` and `T: B`, add up
            // instead of the later replacing the earlier.
            list.insert(list.end(), bound.bounds.begin(), bound.bounds.end());
        }
        // The type prefix also keeps a method called `main` apart from the program's `main`: as
        // `Point_main` it does not get the warning of warn_drawing_call.
        current_function = type_name + "_" + m->name;
        push_scope();
        if (!m->is_static) {
            self_type = resolve_type(self_text);
            // A type that is_foreign_decl let through may not resolve here; the flag marks a
            // `self` whose type is unknown for that reason.
            self_of_foreign_type = self_type.is_unknown();
            declare("self", local_symbol("self", self_type, m->self_mut));
        }
        for (const Param& p : m->params)
            declare(p.name, local_symbol(p.name, resolve_type(substitute_self(p.type_text, self_text)), true));
        current_return_type = resolve_type(substitute_self(m->return_type, self_text));
        // A method without a body owes no value, which keeps make_tail_return and stmt_diverges
        // from being handed a null body.
        const bool owes_value = current_return_type.kind != TypeKind::Void && m->body;
        if (owes_value) make_tail_return(m->body.get());
        visit_stmt(m->body.get());
        if (owes_value && !stmt_diverges(m->body.get()))
            engine->error("method '" + type_name + "::" + m->name + "' does not return a value on all code paths",
                          m->line, m->column, 1);
        pop_scope();
        self_type = Type();
    }

    // From here `Self` in a call is no longer rewritten, and the enclosing type parameters, bounds
    // and function name apply again.
    current_impl_type.clear();
    generic_params = saved_generics;
    type_param_bounds = saved_bounds;
    current_function = saved_function;
}

}  // namespace kest::frontend
