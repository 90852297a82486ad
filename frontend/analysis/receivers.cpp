// A method call judged by its receiver's Type, tried in a fixed order: type
// parameters with their bounds, Box and Arc (looked through by a dereference
// node in the tree), trait objects, the builtin receivers (builtin_methods.cpp),
// the time types, clone, and last the methods of user structs and enums. A
// receiver no rule knows accepts any method and gives the unknown Type.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// substr cuts the length to what is there, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Removes spaces only, and returns a view into the caller's text. The caller has to copy it if
// that text is about to change, as the Box step does before it replaces r.
std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Leaves the kind at Type's default. The "dyn " test in check_method_call looks for kind Other, so
// the default has to be that one for a boxed trait object to be found.
Type other_named(std::string name) {
    Type type;
    type.name = std::move(name);
    return type;
}

bool is_reference(const Type& type) { return type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef; }

}  // namespace

// Looks for "Self" as a whole word: "&Self" and "Vec<Self>" match, "SelfTest" and "MySelf" do not.
// A rejected hit only moves the search on, so "SelfTest<Self>" still matches at its second one.
bool mentions_self(std::string_view text) {
    for (std::size_t at = text.find("Self"); at != std::string_view::npos; at = text.find("Self", at + 4)) {
        const bool open = at == 0 || !is_word_byte(text[at - 1]);
        const std::size_t end = at + 4;
        const bool close = end == text.size() || !is_word_byte(text[end]);
        if (open && close) return true;
    }
    return false;
}

Type SemanticAnalyzer::check_method_call(AstMethodCallExpr* call, const Type& receiver,
                                         const std::vector<Type>& arg_types) {
    // Takes off one reference layer. The untouched `receiver` is still passed to the dyn and
    // builtin checks, which could not tell `&` from `&mut` by looking at r.
    Type r = is_reference(receiver) ? resolve_type(receiver.elem) : receiver;
    // Has to come first: a type parameter is just a name of kind Other, and the later rules would
    // treat it as an unknown type and accept any method.
    if (r.kind == TypeKind::Other && !r.name.empty() &&
        name_in_list(generic_params.begin(), generic_params.end(), r.name)) {
        return check_type_param_method(call, r, arg_types);
    }
    const std::string& method = call->method;

    // "Box<>" is five characters long, so the size test ensures there is something inside. For
    // "Box<i32>", eight long, substr(4, 3) gives "i32".
    if (r.kind == TypeKind::Other && r.name.size() > 5 && starts_with(r.name, "Box<") && r.name.back() == '>') {
        const std::string inner(trim(std::string_view(r.name).substr(4, r.name.size() - 5)));
        // For a boxed trait object only r changes. The tree keeps its receiver without a
        // dereference node, and the "dyn " rule further down takes over. A `clone` on any other
        // Box skips both branches, so r stays the Box type.
        if (starts_with(inner, "dyn ")) {
            r = other_named(inner);
        } else if (method != "clone") {
            // The tree, receiver_type and r change together, so that all three describe the inner
            // value. With `b` a Box<String>, `b.len()` goes on as `(*b).len()` on String.
            deref_receiver(call, false);
            call->receiver_type = inner;
            r = resolve_type(inner);
        }
    }

    // Tests the r that the Box step may just have replaced, so a Box around an Arc can lose both
    // layers in one call. A user struct named Arc switches this rule off.
    if (r.kind == TypeKind::Other && r.name.size() > 5 && starts_with(r.name, "Arc<") && r.name.back() == '>' &&
        structs.count("Arc") == 0) {
        const std::string inner = r.name.substr(4, r.name.size() - 5);
        // Arc's own methods; a clone with arguments is the inner value's.
        const BuiltinMethod* row = find_builtin_method("Arc", method);
        if (row != nullptr && (row->result != "Self" || call->args.empty())) {
            record_builtin_use(call, *row);
            // "Self" in the row stands for the whole Arc type, so cloning an Arc<T> gives Arc<T>
            // again, not T.
            if (row->result == "Self") return r;
            // The error does not end the check: the row's result type is still returned, so the
            // surrounding expression can be typed.
            if (!call->args.empty() && parameter_count(row->params) == 0)
                engine->error("'" + method + "' takes no arguments", call->line, call->column, 1);
            return builtin_result(*row, r, {inner});
        }
        // Marks the new node as an Arc dereference. If the method turns out to be a mutating one,
        // check_mutable_place stops at that mark and refuses it, whatever the variable was
        // declared as.
        deref_receiver(call, true);
        call->receiver_type = inner;
        r = resolve_type(inner);
    }

    if (r.kind == TypeKind::Other && starts_with(r.name, "dyn ")) return check_dyn_method(call, r, receiver, arg_types);

    // An empty optional means no builtin rule applied and the search goes on. Any Type that is
    // returned ends it, even the unknown one.
    if (std::optional<Type> builtin = check_builtin_method(call, r, receiver, arg_types)) return std::move(*builtin);

    // r can still be a reference, for instance when the receiver was a `&&T`. This second layer is
    // looked through for the time types and clone only; the last step tests r itself.
    const Type seen = is_reference(r) ? resolve_type(r.elem) : r;
    if (is_builtin_time_type(seen)) return check_time_type_method_call(call, seen.name, arg_types);

    if (method == "clone" && call->args.empty()) {
        // For "Stack<i32>" the key is "Stack_clone". Without such an entry, clone gives the
        // receiver's own type with the reference removed. With one, the call falls through to
        // check_user_method and the declared signature decides.
        const std::string base = seen.name.substr(0, seen.name.find('<'));
        if (methods.count(base + "_clone") == 0) return seen;
    }

    if (r.kind != TypeKind::Struct && r.kind != TypeKind::Enum) return Type();
    return check_user_method(call, r, arg_types);
}

// The receiver becomes `*receiver`, as if the dereference had been written, for
// every later pass too.
void SemanticAnalyzer::deref_receiver(AstMethodCallExpr* call, bool arc) {
    if (!call->receiver) return;
    // The position is read first because moving the receiver into the new node leaves
    // call->receiver null. The node takes over the old receiver's position, so later messages
    // point at the same spot.
    const int line = call->receiver->line;
    const int column = call->receiver->column;
    auto deref = std::make_unique<AstUnaryExpr>("*", std::move(call->receiver), line, column);
    deref->derefs_box = !arc;
    deref->derefs_arc = arc;
    call->receiver = std::move(deref);
}

// `x.area()` with `x: T` and `T: Shape`: the first bound whose trait declares
// the method answers.
Type SemanticAnalyzer::check_type_param_method(AstMethodCallExpr* call, const Type& receiver,
                                               const std::vector<Type>& arg_types) {
    const std::string& name = receiver.name;
    const std::string& method = call->method;
    const auto bounds = type_param_bounds.find(name);
    if (bounds != type_param_bounds.end()) {
        for (const std::string& trait_name : bounds->second) {
            const auto trait = traits.find(trait_name);
            // A bound without a usable declaration is passed over here, so that a later bound can
            // still answer.
            if (trait == traits.end() || trait->second == nullptr) continue;
            const TraitMethod* tm = find_trait_method(*trait->second, method);
            if (tm == nullptr) continue;
            call->via_bound = true;
            if (tm->self_mut) check_mutating_receiver(call);
            check_call_arguments(name + "::" + method, tm->params, arg_types, generic_params, name, call->line,
                                 call->column);
            // Self becomes the parameter's name: a method returning "Self" called on `x: T` gives
            // T, which stays generic.
            return resolve_type(substitute_self(tm->return_type, name));
        }
    }
    // Guards the uses of bounds->second below, since the iterator is the end one when the
    // parameter has no entry. An empty list of bounds counts as having none.
    const bool bounded = bounds != type_param_bounds.end() && !bounds->second.empty();
    // A bound naming no trait was reported where it was written; the method may be its.
    if (bounded) {
        for (const std::string& trait_name : bounds->second)
            if (!traits.count(trait_name) && !is_builtin_trait(trait_name)) return Type{};
    }
    // Reached only when no declared trait among the bounds has the method, so a user trait's own
    // `to_string` wins over this rule.
    if (method == "to_string" && call->args.empty() && bounded &&
        (name_in_list(bounds->second.begin(), bounds->second.end(), "Display") ||
         name_in_list(bounds->second.begin(), bounds->second.end(), "Debug"))) {
        return Type::of_kind(TypeKind::String);
    }
    // Cloning is accepted for any type parameter, with or without a bound.
    if (method == "clone" && call->args.empty()) return receiver;
    // Without bounds, `x.area()` on T is reported as "no method 'area' found for type parameter
    // 'T'; add a trait bound that declares it (e.g. 'T: SomeTrait')".
    const std::string suffix =
        bounded ? std::string(" in its bounds")
                : "; add a trait bound that declares it (e.g. '" + name + ": SomeTrait')";
    engine->error("no method '" + method + "' found for type parameter '" + name + "'" + suffix, call->line,
                  call->column, 1);
    return Type();
}

// `shape.area()` with `shape: &dyn Shape`: the trait's own signature decides,
// and a method whose signature needs the concrete type cannot be called.
Type SemanticAnalyzer::check_dyn_method(AstMethodCallExpr* call, const Type& receiver, const Type& given,
                                        const std::vector<Type>& arg_types) {
    // Drops the four characters of "dyn ", so "dyn Shape" gives "Shape". The caller has already
    // checked that prefix.
    const std::string trait_name = receiver.name.substr(4);
    const std::string& method = call->method;
    const int line = call->line;
    const int column = call->column;
    const auto trait = traits.find(trait_name);
    if (trait == traits.end() || trait->second == nullptr) {
        // Another file's trait: what its methods take and give is not known here.
        if (is_foreign_decl(trait_name)) return Type();
        engine->error("unknown trait '" + trait_name + "' in 'dyn " + trait_name + "'", line, column, 1);
        return Type();
    }
    const TraitMethod* tm = find_trait_method(*trait->second, method);
    if (tm == nullptr) {
        engine->error("no method '" + method + "' in trait '" + trait_name + "'", line, column, 1);
        return Type();
    }
    // Collected before the has_self test but reported after it, so a method that has no receiver
    // and also mentions Self gets only the first message.
    bool signature_mentions_self = mentions_self(tm->return_type);
    for (const Param& param : tm->params)
        if (mentions_self(param.type_text)) signature_mentions_self = true;
    if (!tm->has_self) {
        engine->error_with_help("'" + trait_name + "::" + method + "' has no 'self' parameter, so it cannot be called on a 'dyn " +
                                    trait_name + "'",
                                "call it on a concrete type instead: 'SomeType::" + method + "(...)'", line, column, 1);
        return Type();
    }
    // A method taking `other: Self` is an example: behind the trait object nothing tells which
    // type `other` would need to have.
    if (signature_mentions_self) {
        engine->error_with_help("method '" + method + "' cannot be called on 'dyn " + trait_name +
                                    "' because its signature mentions 'Self'",
                                "a trait object does not know its concrete type; use a generic parameter 'T: " +
                                    trait_name + "' instead",
                                line, column, 1);
        return Type();
    }
    // `given` is the type before its reference was removed. A `&mut dyn` passes and a `&dyn` is
    // refused here with its own advice. What is left, such as a Box<dyn Shape> held in a variable,
    // depends on whether that variable may change.
    if (tm->self_mut && given.kind != TypeKind::MutRef) {
        if (given.kind == TypeKind::Ref) {
            engine->error_with_help("cannot call mutating method '" + method + "' through a shared reference '" +
                                        given.to_string() + "'",
                                    "take it as '&mut dyn " + trait_name + "'", line, column, 1);
        } else {
            check_mutating_receiver(call);
        }
    }
    // Set only after the refusals that return early. A mutability error above does not return, so
    // such a call is still marked and its arguments are still checked.
    call->is_dyn_call = true;
    // No generic names and no Self text are passed, because signatures that mention Self were
    // turned away above.
    check_call_arguments(trait_name + "::" + method, tm->params, arg_types, {}, "", line, column);
    if (tm->return_type.empty()) return Type::of_kind(TypeKind::Void);
    return resolve_type(tm->return_type);
}

// The methods of user structs and enums, found in the method table under
// "<Type>_<method>".
Type SemanticAnalyzer::check_user_method(AstMethodCallExpr* call, const Type& receiver,
                                         const std::vector<Type>& arg_types) {
    // Type arguments are not part of the key: `push` on "Stack<i32>" is looked up as "Stack_push".
    const std::string type_name = receiver.name.substr(0, receiver.name.find('<'));
    const std::string& method = call->method;
    const auto found = methods.find(type_name + "_" + method);
    if (found == methods.end()) {
        const auto st = structs.find(type_name);
        const AstStructDecl* decl = st != structs.end() ? st->second : nullptr;
        if (decl != nullptr) {
            // With no method of that name, a field holding a function can be called with the same
            // syntax. The elem of its type is the result type's text, and an empty one or "void"
            // means no value.
            if (const FieldDecl* field = find_field(*decl, method)) {
                const Type field_type = resolve_type(field->type_text);
                if (field_type.kind == TypeKind::Fn) {
                    call->calls_field_fn = true;
                    if (field_type.elem.empty() || field_type.elem == "void") return Type::of_kind(TypeKind::Void);
                    return resolve_type(field_type.elem);
                }
            }
        }
        // An error is raised only when the type's full set of methods can be known: a non-generic
        // struct or an enum that does not implement a foreign trait. Otherwise the call gets the
        // unknown Type without a message.
        if (((decl != nullptr && decl->type_params.empty()) || enums.count(type_name) != 0) &&
            !implements_foreign_trait(type_name))
            return report_unknown_user_method(call, type_name);
        return Type();  // a generic struct, or a builtin struct no source declares
    }

    const MethodInfo& info = found->second;
    call->lookup_type = type_name;
    const int line = call->line;
    const int column = call->column;
    const std::string called = type_name + "." + method;
    // A method without a declaration of its own takes its signature from a trait method, with Self
    // replaced by the bare type name.
    if (info.decl == nullptr) {
        const TraitMethod* tm = info.default_source;
        if (tm == nullptr) return Type();
        if (tm->self_mut) check_mutating_receiver(call);
        check_call_arguments(called, tm->params, arg_types, {}, type_name, line, column);
        return resolve_type(substitute_self(tm->return_type, type_name));
    }

    const AstFuncDecl& decl = *info.decl;
    // A function found at top level may lack `self` and still be called this way. For other
    // functions without `self` the error is reported, but the declared return type is still given
    // so that the rest of the expression can be checked.
    if (!decl.has_self && !info.top_level) {
        engine->error("'" + method + "' is an associated function of '" + type_name +
                          "', not a method; call it as " + type_name + "::" + method + "(...)",
                      line, column, 1);
        return resolve_type(substitute_self(decl.return_type, type_name));
    }
    if (decl.self_mut) check_mutating_receiver(call);

    // On a `Stack<i32>`, Self is `Stack<i32>` and the impl's parameters are not
    // checked against the bare names they are written with.
    const std::string instance = strip_ref_prefixes(receiver.name);
    std::string base;
    std::vector<std::string> type_args;
    // "Stack<i32>" is split into "Stack" and the single argument "i32". A type without arguments
    // leaves type_args empty, and Self is then the bare type name.
    split_generic_args(instance, base, type_args);
    const std::string& self_text = type_args.empty() ? type_name : instance;
    // Both the method's own parameters and those of the impl count as generic names when the
    // arguments are checked.
    std::vector<std::string> generic_names = decl.type_params;
    generic_names.insert(generic_names.end(), info.impl_generics.begin(), info.impl_generics.end());
    check_call_arguments(called, decl.params, arg_types, generic_names, self_text, line, column);

    if (info.impl_generics.empty()) return resolve_type(substitute_self(decl.return_type, type_name));
    // Pairs impl parameters with the receiver's arguments by position. With T and a receiver
    // Stack<i32>, the map holds T -> i32, so a return type "Option<T>" resolves as "Option<i32>".
    // If one list is shorter, the extra names stay unmapped.
    std::unordered_map<std::string, std::string> map;
    for (std::size_t i = 0; i < info.impl_generics.size() && i < type_args.size(); ++i)
        map[info.impl_generics[i]] = type_args[i];
    if (!call->type_args.empty()) {
        std::string ignored;
        std::vector<std::string> method_args;
        // The call's type arguments are a bare list, so they are wrapped in a dummy type for the
        // splitter: "i32, String" becomes "X<i32, String>" and the "X" is thrown away. These
        // entries are written last, so a method parameter named like an impl parameter takes
        // precedence.
        split_generic_args("X<" + call->type_args + ">", ignored, method_args);
        for (std::size_t i = 0; i < decl.type_params.size() && i < method_args.size(); ++i)
            map[decl.type_params[i]] = method_args[i];
    }
    return resolve_type(substitute_type_params(substitute_self(decl.return_type, self_text), map));
}

// Adds a suggestion only if suggest_method finds one, and returns the unknown Type so that callers
// can report and leave in a single statement.
Type SemanticAnalyzer::report_unknown_user_method(const AstMethodCallExpr* call, const std::string& type_name) {
    std::string message = "no method named '" + call->method + "' for type '" + type_name + "'";
    const std::string suggestion = suggest_method(type_name, call->method);
    if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
    engine->error(message, call->line, call->column, 1);
    return Type();
}

// The "{}" is left for check_mutable_place to fill in once it knows what forbids the change:
// "cannot call mutating method 'push' on immutable variable 'v'". It has to run after
// deref_receiver, because the walk reads the Box and Arc marks from the rewritten receiver.
void SemanticAnalyzer::check_mutating_receiver(const AstMethodCallExpr* call) {
    check_mutable_place(call->receiver.get(), "call mutating method '" + call->method + "' on {}", call->line,
                        call->column, true);
}

// The index of a trait is built on the first lookup and kept under the trait's address. It points
// into trait.methods, so the declaration must not move or gain methods afterwards. With duplicate
// names the first one wins, since try_emplace leaves an existing entry alone.
const TraitMethod* SemanticAnalyzer::find_trait_method(const AstTraitDecl& trait, const std::string& name) {
    auto [entry, fresh] = trait_method_index.try_emplace(&trait);
    if (fresh) {
        for (const TraitMethod& tm : trait.methods) entry->second.try_emplace(tm.name, &tm);
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : found->second;
}

// Works like find_trait_method, with the same need for the variant and its fields to stay in
// place. A variant without fields gets an empty index, so each lookup in it gives null.
const FieldDecl* SemanticAnalyzer::find_variant_field(const EnumVariant& variant, const std::string& name) {
    auto [entry, fresh] = variant_field_index.try_emplace(&variant);
    if (fresh) {
        for (const FieldDecl& field : variant.fields) entry->second.try_emplace(field.name, &field);
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : found->second;
}

}  // namespace kest::frontend
