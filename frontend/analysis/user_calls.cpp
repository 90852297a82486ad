// The checks of a call against what its callee declares, and the call's Type:
// user functions (plain, generic, extern with a variadic tail), function values,
// the default result of builtins, enum-variant constructors, undeclared names.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_word_char(char c) { return is_alnum(c) || c == '_'; }

// `name` at a place whose neighbours are not ASCII letters or digits; an
// underscore is a boundary here, so `T` occurs in `My_T`.
bool occurs_as_whole_word(std::string_view text, std::string_view name) {
    // An empty name would be found everywhere, so it is ruled out first.
    if (name.empty()) return false;
    // The search moves on by one character after a hit with a bad boundary, so in "TT, T" the
    // first two hits for "T" fail and the last one succeeds.
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const bool open = at == 0 || !is_alnum(text[at - 1]);
        const std::size_t end = at + name.size();
        const bool close = end == text.size() || !is_alnum(text[end]);
        if (open && close) return true;
    }
    return false;
}

// Each whole-word occurrence replaced; the scan resumes after the inserted text.
std::string replace_whole_words(const std::string& text, const std::string& name, const std::string& by) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // An empty name compares equal at every position and would leave i where it is, so it is
        // excluded.
        if (text.compare(i, name.size(), name) == 0 && !name.empty()) {
            // Both neighbours are read from the source text, not from out, so text inserted just
            // before does not change where a word begins.
            const bool open = i == 0 || !is_alnum(text[i - 1]);
            const std::size_t end = i + name.size();
            const bool close = end == text.size() || !is_alnum(text[end]);
            if (open && close) {
                out += by;
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

bool unusable_binding(const std::string& text) {
    // The substring test also catches a type with an unknown part, such as "Vec<<unknown>>".
    return text.empty() || contains(text, "unknown") || contains(text, "?");
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    return out;
}

std::string arity_text(const std::vector<Param>& params) {
    const std::size_t total = params.size();
    // Parameters without a default are the required ones: three parameters of which two have
    // defaults print as "1 to 3", and three without any print as "3".
    const std::size_t required = static_cast<std::size_t>(
        std::count_if(params.begin(), params.end(), [](const Param& p) { return p.default_value == nullptr; }));
    if (required == total) return std::to_string(required);
    return std::to_string(required) + " to " + std::to_string(total);
}

// A reference is accepted where its value is expected.
Type through_reference(SemanticAnalyzer& analyzer, const Type& type) {
    // One level is taken off; a reference to a reference still yields a reference.
    if (type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef) return analyzer.resolve_type(type.elem);
    return type;
}

}  // namespace

// The checks run in a fixed order; the first that gives a Type ends the call.
Type SemanticAnalyzer::finish_call(CallSite& site) {
    check_builtin_call_params(site);
    check_printable_args(site);
    check_user_call(site);
    // site.key is the lookup key in the function table. A callee that is not there, such as a
    // builtin or a function value, has no declaration to bind type parameters from, so its result
    // comes from math_builtin_result or from the symbol.
    const auto declared = functions.find(site.key);
    if (declared == functions.end()) {
        if (std::optional<Type> math = math_builtin_result(site)) return std::move(*math);
        return default_call_result(site);
    }
    std::map<std::string, Type> bindings;
    // Written type arguments and direct matches go in before inference, which keeps whatever is
    // already bound. Inference runs for a generic function that is not extern and was called
    // without written type arguments.
    bind_call_type_args(site, *declared->second, bindings);
    if (!declared->second->type_params.empty() && site.call->type_args.empty() && !declared->second->is_extern) {
        infer_call_type_args(site, *declared->second, bindings);
    }
    for (const TypeParam& param : site.symbol->type_params) {
        // A type parameter that nothing has bound is passed over here, without a bounds check.
        // site.symbol has to be set by the time this runs.
        const auto bound = bindings.find(param.name);
        if (bound != bindings.end()) {
            check_trait_bounds(param, bound->second, param.bounds, site.call->line, site.call->column);
        }
    }
    // An empty optional means that the bindings do not change the declared result, and the default
    // result is then the right one.
    if (std::optional<Type> generic = generic_call_result(*declared->second, bindings)) return std::move(*generic);
    return default_call_result(site);
}

void SemanticAnalyzer::report_call_arity(const std::string& name, const std::vector<Param>& params,
                                         std::size_t given, int line, int column) {
    engine->error("'" + name + "' takes " + arity_text(params) + " argument(s) but " + std::to_string(given) +
                      " were given",
                  line, column);
}

// The arity and argument types of a call against a parameter list; every message
// stands at (line, column). Parameters that mention a generic name are not checked.
void SemanticAnalyzer::check_call_arguments(const std::string& name, const std::vector<Param>& params,
                                            const std::vector<Type>& arg_types,
                                            const std::vector<std::string>& generic_names,
                                            const std::string& self_text, int line, int column) {
    const std::size_t total = params.size();
    const std::size_t required = static_cast<std::size_t>(
        std::count_if(params.begin(), params.end(), [](const Param& p) { return p.default_value == nullptr; }));
    const std::size_t given = arg_types.size();
    // With the wrong number of arguments there is one message and no type check. Arguments left
    // out because of defaults are not looked at either, as the loop below stops at the number
    // given.
    if (given < required || given > total) {
        report_call_arity(name, params, given, line, column);
        return;
    }
    for (std::size_t i = 0; i < given; ++i) {
        // A copy is needed because "Self" may be replaced in it. An empty self_text leaves "Self"
        // alone, and a parameter with an empty type text accepts any argument here.
        std::string text = params[i].type_text;
        if (!self_text.empty()) text = substitute_self(text, self_text);
        if (text.empty()) continue;
        const bool generic = std::any_of(generic_names.begin(), generic_names.end(),
                                         [&](const std::string& g) { return occurs_as_whole_word(text, g); });
        if (generic) continue;
        const Type expected = resolve_type(text);
        // The expected type goes first, then the actual one. A mismatch does not stop the loop, so
        // each bad argument gets its own message.
        if (is_assignable(expected, arg_types[i])) continue;
        const std::string want = expected.to_string();
        const std::string got = arg_types[i].to_string();
        std::string message = "argument " + std::to_string(i + 1) + " ('" + params[i].name + "') of '" + name +
                              "' expects '" + want + "' but got '" + got + "'";
        // The help is looked up by the printed types, so want and got are made before the message
        // is chosen; an empty help means a plain error.
        std::string help = missing_trait_impl_help(want, got);
        if (help.empty()) {
            engine->error(std::move(message), line, column);
        } else {
            engine->error_with_help(std::move(message), std::move(help), line, column);
        }
    }
}

// Arity and argument types of a declared function, with the variadic tail of a C function.
void SemanticAnalyzer::check_user_call(CallSite& site) {
    // Calls with named arguments and calls without a declaration are skipped altogether, which
    // includes the marking of C callbacks at the end.
    if (site.named || site.decl == nullptr) return;
    const AstFuncDecl& decl = *site.decl;
    AstCallExpr* call = site.call;
    if (decl.receiver.empty() && decl.is_variadic) {
        // With one declared parameter and three arguments, one argument goes through the normal
        // check and the other two through the loop below. With too few arguments, all of them are
        // passed on and check_call_arguments reports the count. Handing it the full list would
        // make each extra argument an arity error.
        const std::size_t fixed = std::min(site.arg_types.size(), decl.params.size());
        const std::vector<Type> declared_part(site.arg_types.begin(), site.arg_types.begin() + fixed);
        check_call_arguments(call->callee, decl.params, declared_part, {}, "", call->line, call->column);
        for (std::size_t k = decl.params.size(); k < site.arg_types.size(); ++k) {
            // A reference to a number counts as the number. A type that is not known passes too,
            // since nothing can be said against it.
            const Type value = through_reference(*this, site.arg_types[k]);
            const bool passable = value.kind == TypeKind::Int || value.kind == TypeKind::Float ||
                                  value.kind == TypeKind::Bool || value.kind == TypeKind::String ||
                                  value.to_string() == "cptr" || value.is_unknown();
            if (passable) continue;
            // The message stands at the argument when there is a node for it, and at the call when
            // the list is shorter or the entry is null.
            const AstExpr* arg = k < call->args.size() && call->args[k] ? call->args[k].get() : call;
            engine->error_with_help("argument " + std::to_string(k + 1) + " of the C function '" + call->callee +
                                        "' cannot be a '" + value.to_string() + "'",
                                    "after the declared parameters, a C function takes numbers, bool, string "
                                    "(passed as a C string) and cptr",
                                    arg->line, arg->column);
        }
    } else if (decl.receiver.empty()) {
        check_call_arguments(call->callee, decl.params, site.arg_types, decl.type_params, "", call->line,
                             call->column);
    }
    if (!decl.is_extern) return;
    const std::size_t shared = std::min(call->args.size(), decl.params.size());
    for (std::size_t i = 0; i < shared; ++i) {
        // A closure is marked when it is written directly in the call, at a place whose parameter
        // text begins with "fn(". The cast gives null for any other expression, so a closure held
        // in a variable is not marked. This runs even if the checks above reported errors.
        auto* closure = dynamic_cast<AstClosureExpr*>(call->args[i].get());
        if (closure != nullptr && starts_with(decl.params[i].type_text, "fn(")) closure->is_c_callback = true;
    }
}

// Written type arguments, then what the argument Types show: an exact `T`
// parameter binds once, a wrapper `Vec<T>` rebinds on every argument.
void SemanticAnalyzer::bind_call_type_args(const CallSite& site, const AstFuncDecl& decl,
                                           std::map<std::string, Type>& bindings) {
    const AstCallExpr* call = site.call;
    if (!call->type_args.empty()) {
        const std::vector<std::string> pieces = split_type_args(call->type_args);
        // A wrong count is reported and binds none of the written arguments; the argument types
        // below can still bind names.
        if (pieces.size() != decl.type_params.size()) {
            engine->error("'" + call->callee + "' takes " + std::to_string(decl.type_params.size()) +
                              " type argument(s) but " + std::to_string(pieces.size()) + " were given",
                          call->line, call->column);
        } else {
            for (std::size_t j = 0; j < pieces.size(); ++j) bindings[decl.type_params[j]] = resolve_type(pieces[j]);
        }
    }
    if (decl.type_params.empty()) return;
    // The shorter length bounds the loop, as defaults, a variadic tail or a wrong count can make
    // the two lists differ.
    const std::size_t shared = std::min(decl.params.size(), site.arg_types.size());
    for (std::size_t i = 0; i < shared; ++i) {
        const std::string& text = decl.params[i].type_text;
        for (const std::string& name : decl.type_params) {
            if (text == name) {
                // For a parameter that is just "T", a binding made earlier, whether written or
                // from an argument before it, stays in place.
                if (bindings.count(name) == 0) bindings[name] = site.arg_types[i];
                break;
            }
            const std::size_t open = text.find('<');
            const std::size_t close = text.rfind('>');
            if (open == std::string::npos || close == std::string::npos || close <= open) continue;
            // The whole inside, from the first '<' to the last '>', must be the name. "Vec<T>"
            // matches T, but "HashMap<K, V>" has the inside "K, V" and matches neither name; such
            // shapes are left to infer_call_type_args.
            if (text.compare(open + 1, close - open - 1, name) != 0) continue;
            const std::string printed = site.arg_types[i].to_string();
            const std::size_t p_open = printed.find('<');
            const std::size_t p_close = printed.rfind('>');
            // An argument that prints without angle brackets shows no inside to take, so the name
            // stays as it was. The order test also keeps the length below from wrapping.
            if (p_open == std::string::npos || p_close == std::string::npos || p_close <= p_open) continue;
            // For "Vec<T>" and an argument that prints as "Vec<Vec<i32>>", the outermost brackets
            // count and T becomes "Vec<i32>".
            bindings[name] = resolve_type(printed.substr(p_open + 1, p_close - p_open - 1));
        }
    }
}

// The type arguments a generic call was not given, learned from the argument
// texts and from the type the call is expected to have; written into the call
// only when every one of them is known.
void SemanticAnalyzer::infer_call_type_args(const CallSite& site, const AstFuncDecl& decl,
                                            std::map<std::string, Type>& bindings) {
    AstCallExpr* call = site.call;
    std::unordered_map<std::string, std::string> texts;
    // What is already bound goes in first. bind_generics_from_text does not replace an entry, so
    // these win over the arguments, and the arguments win over the expected type.
    for (const auto& [name, type] : bindings) texts[name] = type.to_string();
    const std::size_t shared = std::min(decl.params.size(), site.arg_types.size());
    for (std::size_t i = 0; i < shared; ++i) {
        bind_generics_from_text(decl.params[i].type_text, site.arg_types[i].to_string(), decl.type_params, texts);
    }
    // The expected type belongs to one node. Comparing with this call keeps it from being applied
    // to a call nested somewhere inside the expression it was meant for.
    if (expected_type_node == call && !expected_type.is_unknown()) {
        std::string result = decl.return_type;
        const std::size_t cut = call->callee.find("::");
        // For "Stack::new" with the declared result "Option<Self>", the text becomes
        // "Option<Stack>" before it is matched with the expected type.
        if (cut != std::string::npos) result = substitute_self(result, call->callee.substr(0, cut));
        bind_generics_from_text(result, expected_type.to_string(), decl.type_params, texts);
    }
    std::vector<std::string> list;
    for (const std::string& name : decl.type_params) {
        const auto found = texts.find(name);
        // Leaving here writes no type arguments into the call, but bindings added for earlier
        // names stay, and finish_call still uses them for the bounds and the result.
        if (found == texts.end() || unusable_binding(found->second)) return;
        Type resolved = resolve_type(found->second);
        if (resolved.kind == TypeKind::Fn || resolved.is_unknown()) return;
        if (bindings.count(name) == 0) bindings[name] = std::move(resolved);
        list.push_back(found->second);
    }
    // The list follows the order of the declared type parameters, for example "i32, string".
    // bind_call_type_args reads the same field, so if this call is checked again the list counts
    // as written.
    call->type_args = join(list);
}

// The declared result with the bound type parameters put in, when that changes it.
std::optional<Type> SemanticAnalyzer::generic_call_result(const AstFuncDecl& decl,
                                                          const std::map<std::string, Type>& bindings) {
    if (bindings.empty()) return std::nullopt;
    // A result that is just a parameter's name returns the bound Type itself, without the detour
    // through its printed text.
    const auto exact = bindings.find(decl.return_type);
    if (exact != bindings.end()) return exact->second;
    // Declaration order, so that the result never depends on a container's order.
    std::string text = decl.return_type;
    for (const std::string& name : decl.type_params) {
        const auto bound = bindings.find(name);
        // With T bound to i32 and E to string, "Result<T, E>" becomes "Result<i32, E>" and then
        // "Result<i32, string>". An unbound name stays in the text.
        if (bound != bindings.end()) text = replace_whole_words(text, name, bound->second.to_string());
    }
    if (text == decl.return_type) return std::nullopt;
    return resolve_type(text);
}

// A builtin's registered result, a declared function's result, or the result of
// a function value.
Type SemanticAnalyzer::default_call_result(const CallSite& site) {
    const Type& callee = site.symbol->type;
    // The symbol of a declared function already carries the result as its type. The table is asked
    // as well as the kind because such a function may itself return a function type, which must
    // not be opened up here.
    if (callee.kind != TypeKind::Fn || functions.count(site.key) != 0) return callee;
    const std::string& result = callee.elem;
    // When the value's result is not known, the call gets a default Type and no message.
    if (result.empty() || result == "auto" || result == "unknown") return Type();
    return resolve_type(result);
}

// No symbol has the callee's key: an enum-variant constructor, or an undeclared function.
Type SemanticAnalyzer::visit_unresolved_call(AstCallExpr* call) {
    const std::size_t cut = call->callee.find("::");
    // For "Shape::Circle" the text before the "::" is looked up as an enum. A name without "::"
    // goes straight to the not-found case.
    const auto found = cut == std::string::npos ? enums.end() : enums.find(call->callee.substr(0, cut));
    if (found == enums.end()) {
        // Enums are tried first, so an enum's name wins over a foreign one; the
        // undeclared-function error is what remains.
        if (is_foreign_name(call->callee)) return visit_foreign_call(call);
        return report_undeclared_function(call);
    }
    // This is reached only if an enum was found, so cut is a real position and cut + 2 steps over
    // the "::".
    return visit_enum_variant_ctor(call, *found->second, call->callee.substr(cut + 2));
}

Type SemanticAnalyzer::report_undeclared_function(AstCallExpr* call) {
    std::string message = "call to undeclared function '" + call->callee + "'";
    const std::string suggestion = suggest_name(call->callee, 3);
    if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
    engine->error(std::move(message), call->line, call->column);
    return Type();
}

// `Shape::Circle(1.0)`, `Maybe::Some(5)`, `Shape::Rect { w: 1, h: 2 }`
Type SemanticAnalyzer::visit_enum_variant_ctor(AstCallExpr* call, const AstEnumDecl& decl,
                                               const std::string& variant_name) {
    const std::string& enum_name = decl.name;
    const EnumVariant* variant = find_variant(decl, variant_name);
    if (variant == nullptr) {
        engine->error("unknown variant '" + variant_name + "' for enum '" + enum_name + "'", call->line,
                      call->column);
        return Type();
    }
    // A variant without tuple types is measured by its fields. A unit variant has neither, so its
    // count is 0 and any argument is an error.
    const bool tuple = !variant->tuple_types.empty();
    const std::size_t count = tuple ? variant->tuple_types.size() : variant->fields.size();
    if (call->args.size() != count) {
        if (count == 0) {
            engine->error("unit variant '" + variant_name + "' takes no arguments", call->line, call->column);
        } else {
            engine->error("wrong number of arguments for enum variant '" + variant_name + "': expected " +
                              std::to_string(count) + ", got " + std::to_string(call->args.size()),
                          call->line, call->column);
        }
        // The call is given up before its arguments are visited, as there is no sure pairing of
        // values and declared types.
        return Type();
    }

    const std::vector<std::string>& params = decl.type_params;
    std::unordered_map<std::string, std::string> texts;
    if (!params.empty()) {
        std::vector<std::string> list;
        // Written type arguments come before the expected type. With "Maybe<i32>" expected for
        // `Maybe::Some(5)`, the list is {"i32"}; an expected type with another base leaves it
        // empty, and the arguments have to show the types.
        if (!call->type_args.empty()) {
            list = split_type_args(call->type_args);
        } else if (expected_type_node == call) {
            std::string base = expected_type.to_string();
            std::vector<std::string> args;
            split_generic_args(base, base, args);
            if (base == enum_name) list = std::move(args);
        }
        // An empty list is no error, it just means that nothing is known yet. The length has to
        // match otherwise, since list[j] is paired with params[j] below.
        if (!list.empty() && list.size() != params.size()) {
            engine->error("'" + enum_name + "' takes " + std::to_string(params.size()) + " type argument(s) but " +
                              std::to_string(list.size()) + " were given",
                          call->line, call->column);
            return Type();
        }
        for (std::size_t j = 0; j < list.size(); ++j) texts[params[j]] = list[j];
    }

    const std::vector<const FieldDecl*> by_name = brace_form_fields(call, *variant);
    for (std::size_t j = 0; j < count; ++j) {
        AstExpr* arg = call->args[j].get();
        if (arg == nullptr) continue;
        // brace_form_fields gives one field per argument, so by_name[j] is the field that argument
        // j names. In `Shape::Rect { h: 2, w: 1 }` the first value is checked against h, even if w
        // is declared first.
        const FieldDecl* field = tuple ? nullptr : (by_name.empty() ? &variant->fields[j] : by_name[j]);
        const std::string& value_text = tuple ? variant->tuple_types[j] : field->type_text;
        const std::string sub = substitute_type_params(value_text, texts);
        // An argument gets an expected type once no type parameter is left in its declared text.
        // With T known as i32, "Vec<T>" reads "Vec<i32>" and can guide the visit; with T open, the
        // argument is visited first and T is learned from its type.
        const bool typed_against = params.empty() || text_mentions_none_of(params, sub);
        // The expected node and type are members that visit_expr reads and nested calls may
        // change. They are saved for each argument and put back right after the visit, before
        // anything else relies on them.
        const AstExpr* saved_node = expected_type_node;
        Type saved_type = expected_type;
        if (typed_against) {
            expected_type_node = arg;
            expected_type = resolve_type(sub);
        }
        const Type actual = visit_expr(arg);
        expected_type_node = saved_node;
        expected_type = std::move(saved_type);
        // Binding here lets later arguments profit: if two values are both declared as T, the
        // first one binds T and the second is visited with that type expected.
        if (!typed_against) bind_generics_from_text(value_text, actual.to_string(), params, texts);
        // The substitution is done again because the line above may have bound more names than sub
        // was made with.
        const Type expected = resolve_type(substitute_type_params(value_text, texts));
        if (is_assignable(expected, actual)) continue;
        const std::string what = tuple ? "argument " + std::to_string(j + 1) : "field '" + field->name + "'";
        engine->error(what + " of '" + enum_name + "::" + variant_name + "' expects '" + expected.to_string() +
                          "' but got '" + actual.to_string() + "'",
                      arg->line, arg->column);
    }

    // An enum without type parameters is complete at this point and leaves inferred_type
    // untouched.
    if (params.empty()) return Type::make_enum(enum_name);
    std::vector<std::string> bound;
    for (const std::string& param : params) {
        const auto found = texts.find(param);
        // A parameter that neither a type argument, the expected type nor a value has shown is an
        // error, as in `Maybe::None` with nothing expected.
        if (found == texts.end() || unusable_binding(found->second)) {
            // The hint keeps what is known and fills the gaps with "i32". For two parameters of
            // which just the first is known, as string, it suggests "<string, i32>".
            std::vector<std::string> hint;
            for (const std::string& p : params) {
                const auto known = texts.find(p);
                const bool usable = known != texts.end() && !known->second.empty() && !contains(known->second, "unknown");
                hint.push_back(usable ? known->second : "i32");
            }
            const std::string list = join(hint);
            engine->error_with_help("cannot infer the type parameter '" + param + "' of '" + enum_name + "' for '" +
                                        enum_name + "::" + variant_name + "'",
                                    "give the value a type, as in 'let x: " + enum_name + "<" + list +
                                        "> = ...', or name it: '" + enum_name + "::<" + list + ">::" +
                                        variant_name + "'",
                                    call->line, call->column);
            return Type();
        }
        bound.push_back(found->second);
    }
    // The full text, such as "Maybe<i32>", is kept on the call node as well as returned as a Type.
    call->inferred_type = enum_name + "<" + join(bound) + ">";
    return resolve_type(call->inferred_type);
}

// `Shape::Rect { h: 2, w: 1 }` names its fields: each value goes with the field
// it names, as a struct literal's do. Empty (values by position) unless every
// name is a distinct field of the variant.
std::vector<const FieldDecl*> SemanticAnalyzer::brace_form_fields(const AstCallExpr* call,
                                                                  const EnumVariant& variant) {
    std::vector<const FieldDecl*> out;
    if (!call->brace_form || call->arg_names.size() != call->args.size()) return out;
    std::unordered_map<std::string, const FieldDecl*> fields;
    // The pointers lead into the variant's own field list, so the result is valid as long as the
    // declaration is. For a repeated field name the first one is kept.
    for (const FieldDecl& field : variant.fields) fields.try_emplace(field.name, &field);
    for (const std::string& name : call->arg_names) {
        const auto found = fields.find(name);
        // An unknown name, or one whose field was already taken, discards the fields gathered so
        // far. The caller must not see a partial list, because it indexes the result by argument.
        if (found == fields.end() || found->second == nullptr) return {};
        out.push_back(found->second);
        found->second = nullptr;  // each field takes one value
    }
    return out;
}

// Binds generic names by walking a declared type text against an actual one:
// `Vec<T>` against `Vec<i32>` binds T to i32. A name keeps its first binding.
void bind_generics_from_text(const std::string& declared, const std::string& actual,
                             const std::vector<std::string>& generic_names,
                             std::unordered_map<std::string, std::string>& bindings) {
    // `&'a Vec<T>` binds T as `&Vec<T>` does: the value's text carries no lifetimes.
    const std::string d =
        strip_ref_prefixes(declared.find('\'') == std::string::npos ? declared : strip_lifetimes(declared));
    // Reference prefixes are dropped on both sides, so "Vec<T>" meets "&Vec<i32>", and a plain T
    // against "&i32" binds i32.
    const std::string a = strip_ref_prefixes(actual);
    if (d.empty() || a.empty()) return;
    if (std::find(generic_names.begin(), generic_names.end(), d) != generic_names.end()) {
        // A text that is "auto" or holds "unknown" binds nothing, which leaves the name free for a
        // later argument to settle.
        if (bindings.count(d) != 0 || a == "auto" || contains(a, "unknown")) return;
        bindings[d] = a;
        return;
    }
    std::vector<std::string> d_params;
    std::string d_result;
    // Function types are handled before the cut at '<', which would split "fn(Vec<T>) -> R" in the
    // middle of its parameters.
    if (split_fn_type(d, d_params, d_result)) {
        std::vector<std::string> a_params;
        std::string a_result;
        if (!split_fn_type(a, a_params, a_result)) return;
        const std::size_t shared = std::min(d_params.size(), a_params.size());
        for (std::size_t i = 0; i < shared; ++i) bind_generics_from_text(d_params[i], a_params[i], generic_names, bindings);
        // An actual type without an arrow has the result "void", so "fn(T) -> R" against "fn(i32)"
        // binds T to i32 and R to void.
        bind_generics_from_text(d_result, a_result, generic_names, bindings);
        return;
    }
    std::string d_base = d;
    std::string a_base = a;
    std::vector<std::string> d_args;
    std::vector<std::string> a_args;
    split_generic_args(d, d_base, d_args);
    split_generic_args(a, a_base, a_args);
    // A declared Vec also learns its element from an array or slice. "[i32; 3]" gives the text
    // between '[' and ';', while "[3]i32" and "[]i32" give the text after the ']'; each time T is
    // bound to i32.
    if (d_base == "Vec" && d_args.size() == 1 && starts_with(a, "[")) {
        const std::size_t semicolon = a.find(';');
        std::string elem;
        if (semicolon != std::string::npos) {
            elem = a.substr(1, semicolon - 1);
        } else if (const std::size_t close = a.find(']'); close != std::string::npos) {
            elem = a.substr(close + 1);
        }
        if (!elem.empty()) bind_generics_from_text(d_args[0], elem, generic_names, bindings);
        return;
    }
    // Different bases or argument counts bind nothing and report nothing; a mismatch is left for
    // the assignability check. An empty d_args also ends the walk for a plain type such as "i32".
    if (d_args.empty() || d_base != a_base || d_args.size() != a_args.size()) return;
    // The recursion reaches nested names: "HashMap<K, Vec<V>>" against "HashMap<string, Vec<i32>>"
    // binds K to string and V to i32.
    for (std::size_t i = 0; i < d_args.size(); ++i) bind_generics_from_text(d_args[i], a_args[i], generic_names, bindings);
}

// True when no word of the text (a run of letters, digits and '_') is one of the names.
bool text_mentions_none_of(const std::vector<std::string>& names, const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // The underscore is part of a word here, unlike in occurs_as_whole_word, so "My_T" is one
        // word and does not mention T.
        if (!is_word_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_word_char(text[end])) ++end;
        // The word is a view into text, so the comparison with the names copies nothing.
        const std::string_view word(text.data() + i, end - i);
        if (std::find(names.begin(), names.end(), word) != names.end()) return false;
        i = end;
    }
    return true;
}

}  // namespace kest::frontend
