// The method-call case: `recv.m(args)` as written. The receiver is typed first;
// then come the rules that need the call itself (copies and clones of values
// with destructors, the pattern tests the parser writes, calls of values,
// closure parameters, named arguments, a user method's generics, the argument
// Types, the element type an empty collection learns from its first insertion),
// and everything else about the method is the receiver's business
// (receivers.cpp).
//
// A chain `a.b().c()...` is a tree as deep as it is long: its receivers are
// collected first and typed from the innermost up, so a long chain costs no
// stack.
#include <charconv>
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
#include "frontend/limits.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool is_closure(const AstExpr* expr) { return expr != nullptr && expr->kind == AstNodeKind::ClosureExpr; }

// Methods that copy elements out of a collection, for the receivers and
// methods no catalogue row describes (a row says it itself).
const std::unordered_set<std::string>& element_copying_methods() {
    static const std::unordered_set<std::string> names = {
        "get",    "first",  "last",    "find",   "min_val", "max_val", "filter", "take",  "skip",
        "slice",  "enumerate", "rev",  "reverse", "concat", "sorted",  "dedup",  "values", "front",
        "back",   "peek",   "to_vec",  "chunks", "windows", "zip",     "cloned", "copied", "unwrap_or_default"};
    return names;
}

// Methods of a Vec or array that call a closure on elements, where no Vec row
// says what the method does with its arguments.
const std::unordered_set<std::string>& closure_taking_methods() {
    static const std::unordered_set<std::string> names = {"map",      "for_each", "retain", "take_while", "skip_while",
                                                          "flat_map", "sort_by",  "min_by", "max_by"};
    return names;
}

bool copies_elements(const std::string& base, const std::string& method) {
    const BuiltinMethod* row = find_builtin_method(base, method);
    return row != nullptr ? row->copies_elements : element_copying_methods().count(method) != 0;
}

// A closure given to the method gets the element type.
bool calls_closure_on_elements(const std::string& method) {
    const BuiltinMethod* row = find_builtin_method("Vec", method);
    if (row == nullptr) return closure_taking_methods().count(method) != 0;
    for (std::size_t i = 0; i < row->arguments.letters().size(); ++i)
        if (row->arguments.at(i) == ArgumentUse::CallsClosure) return true;
    return false;
}

// What the parameter of a closure argument is, from the row's parameter text:
// the first parameter of its `fn(...)`, over the receiver's type arguments ("T"
// of `update(f: fn(T) -> T)` on a Mutex<i32> is i32); "" when it takes none.
std::string closure_parameter_text(const BuiltinMethod& row, const std::vector<std::string>& args) {
    const std::string_view params = row.params;
    const std::size_t open = params.find("fn(");
    if (open == std::string_view::npos) return "";
    std::size_t end = open + 3;
    int depth = 0;
    while (end < params.size() && !(depth == 0 && (params[end] == ')' || params[end] == ','))) {
        if (params[end] == '(' || params[end] == '<' || params[end] == '[') ++depth;
        if ((params[end] == ')' || params[end] == '>' || params[end] == ']') && depth > 0) --depth;
        ++end;
    }
    const std::string_view first = params.substr(open + 3, end - open - 3);
    if (first.empty()) return "";
    return instantiate_result(first, args.empty() ? "" : args[0], args.size() > 1 ? args[1] : "");
}

Type through_reference(SemanticAnalyzer& analyzer, const Type& type) {
    if (type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef) return analyzer.resolve_type(type.elem);
    return type;
}

// The untyped parameters of every closure argument take the text.
void fill_closure_params(AstMethodCallExpr* call, const std::string& text) {
    for (AstExprPtr& arg : call->args) {
        if (!is_closure(arg.get())) continue;
        for (Binding& param : static_cast<AstClosureExpr*>(arg.get())->params)
            if (param.type_text.empty()) param.type_text = text;
    }
}

// A count or index written by the parser is a small decimal number; any other
// text (a hand-written call) reads as absent.
std::optional<std::size_t> read_decimal(const std::string& text) {
    std::size_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

// recv '.' name '(' args ')'
Type SemanticAnalyzer::visit_method_call(AstMethodCallExpr* call) {
    std::vector<AstMethodCallExpr*> spine{call};
    while (spine.back()->receiver && spine.back()->receiver->kind == AstNodeKind::MethodCallExpr)
        spine.push_back(static_cast<AstMethodCallExpr*>(spine.back()->receiver.get()));
    Type receiver = visit_expr(spine.back()->receiver.get());
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        receiver = method_call_result(*it, std::move(receiver));
        // A method that wraps its receiver (`fn up(self) -> W<W<T>>`) deepens the type once per call.
        if (receiver.name.size() + receiver.elem.size() > kMaxTypeTextBytes) receiver = Type{};
    }
    return receiver;
}

// One call of the chain, its receiver's Type known.
Type SemanticAnalyzer::method_call_result(AstMethodCallExpr* call, Type receiver) {
    if (std::optional<Type> refused = check_destructor_copies(call, receiver)) return std::move(*refused);
    const std::string& method = call->method;
    if (method == "__variant_is" || method == "__variant_field") return visit_variant_method(call, receiver);
    if (method == "__call") return visit_value_call(call, receiver);

    give_closure_params(call, receiver);
    if (receiver.kind == TypeKind::Ref || receiver.kind == TypeKind::MutRef) {
        call->receiver_type = strip_lifetimes(receiver.elem);
    } else {
        call->receiver_type = receiver.to_string();
    }
    note_member_use(*call, method, call->receiver_type);

    std::string key;
    const MethodInfo* user = find_user_method(receiver, method, &key);
    place_named_method_arguments(call, user);
    std::unordered_map<std::string, std::string> bindings;
    const AstFuncDecl* decl = nullptr;
    if (user != nullptr) {
        check_function_visible(*user, method, false, call->line, call->column);
        note_name_use(key);
        decl = user->decl;
        if (!user->impl_generics.empty()) {
            const Type seen = through_reference(*this, receiver);
            std::string base;
            std::vector<std::string> type_args;
            split_generic_args(strip_ref_prefixes(seen.name), base, type_args);
            for (std::size_t i = 0; i < user->impl_generics.size() && i < type_args.size(); ++i)
                bindings[user->impl_generics[i]] = type_args[i];
        }
    }

    std::vector<Type> arg_types;
    type_method_arguments(call, decl, bindings, arg_types);

    if (decl != nullptr && !decl->type_params.empty()) {
        std::string inferred;
        bool complete = true;
        for (const std::string& name : decl->type_params) {
            const auto bound = bindings.find(name);
            if (bound == bindings.end() || bound->second.empty() || bound->second == "auto" ||
                bound->second.find("unknown") != std::string::npos) {
                complete = false;
                break;
            }
            if (!inferred.empty()) inferred += ", ";
            inferred += bound->second;
        }
        if (complete) call->type_args = inferred;
    }

    learn_collection_type(call, arg_types);

    if (method == "is_ok" || method == "is_err" || method == "is_some" || method == "is_none")
        return Type::of_kind(TypeKind::Bool);
    return check_method_call(call, receiver, arg_types);
}

// Collection elements and values with destructors may not be copied by a
// method; only a program with some `impl Drop` can meet these rules.
std::optional<Type> SemanticAnalyzer::check_destructor_copies(AstMethodCallExpr* call, const Type& receiver) {
    if (drop_types.empty()) return std::nullopt;
    const std::string& method = call->method;
    const std::string text = strip_one_ref_prefix(type_annotation_text(receiver));
    const std::string base = text.substr(0, text.find('<'));
    const bool copies = (is_builtin_collection(base) && copies_elements(base, method)) ||
                        (base == "Mutex" && (method == "get" || method == "update"));
    if (copies && holds_drop_value(text, 0)) {
        engine->error_with_help("'" + method + "' copies elements of '" + text + "', which have a destructor (impl Drop)",
                                "read elements in place: index them (list[i].field), or loop with `for x in &list`",
                                call->line, call->column, 1);
        return Type();
    }
    if (!call->args.empty() || (method != "drop" && method != "clone")) return std::nullopt;
    if (method == "drop") {
        if (drop_types.count(base) == 0) return std::nullopt;
        engine->error_with_help("drop() is called automatically when a value ends", "to end it now, write drop(value)",
                                call->line, call->column, 1);
        return Type::of_kind(TypeKind::Void);
    }
    if (!holds_drop_value(text, 0) || methods.count(base + "_clone") != 0) return std::nullopt;
    const std::string what = drop_types.count(base) != 0 ? "it has a destructor (impl Drop)"
                                                         : "it holds a value with a destructor (impl Drop)";
    engine->error_with_help("cannot clone '" + text + "': " + what +
                                ", and a copy would release the same resource twice",
                            "implement Clone for the type to decide what a copy owns", call->line, call->column, 1);
    return receiver;
}

// `__variant_is("E", "V"[, "n"])` and `__variant_field("E", "V", "f")`: the
// tests and payload reads of a destructuring pattern. Their arguments are the
// parser's literals and are not typed. A test stays a bool after its pattern
// is refused, so the tests joined with it by `&&` raise nothing more.
Type SemanticAnalyzer::visit_variant_method(AstMethodCallExpr* call, const Type& receiver) {
    std::string texts[3];
    std::size_t found = 0;
    for (const AstExprPtr& arg : call->args) {
        if (found == 3) break;
        if (!arg || arg->kind != AstNodeKind::LiteralExpr) continue;
        texts[found++] = static_cast<const AstLiteralExpr*>(arg.get())->text;
    }
    const bool has_third = found == 3;
    const bool is_test = call->method == "__variant_is";
    const Type refused = is_test ? Type::of_kind(TypeKind::Bool) : Type();
    const std::string& enum_name = texts[0];
    const std::string& variant_name = texts[1];

    const auto declared = enums.find(enum_name);
    if (declared == enums.end() || declared->second == nullptr) {
        if (is_foreign_path(enum_name + "::" + variant_name)) return refused;
        report_pattern_error(call, "unknown enum '" + enum_name + "' in pattern");
        return refused;
    }
    const AstEnumDecl& decl = *declared->second;
    const Type subject = through_reference(*this, receiver);
    std::string base;
    std::vector<std::string> type_args;
    split_generic_args(subject.name, base, type_args);
    if (subject.kind != TypeKind::Other && base != enum_name) {
        report_pattern_error(call, "pattern " + enum_name + "::" + variant_name + " cannot match a value of type " +
                                       subject.to_string());
        return refused;
    }
    std::unordered_map<std::string, std::string> bindings;
    for (std::size_t i = 0; i < decl.type_params.size() && i < type_args.size(); ++i)
        bindings[decl.type_params[i]] = type_args[i];

    const EnumVariant* variant = find_variant(decl, variant_name);
    if (variant == nullptr) {
        report_pattern_error(call, "enum '" + enum_name + "' has no variant '" + variant_name + "'");
        return refused;
    }
    const std::string named = enum_name + "::" + variant_name;
    const std::size_t count = variant->tuple_types.size();
    if (is_test) {
        if (has_third) {
            const std::optional<std::size_t> written = read_decimal(texts[2]);
            if (written && *written != count)
                report_pattern_arity(call, named,
                                     named + " has " + std::to_string(count) + " value(s); this pattern has " +
                                         std::to_string(*written));
        }
        return Type::of_kind(TypeKind::Bool);
    }

    const std::string& field_name = texts[2];
    if (count == 0) {
        if (variant->fields.empty()) {
            report_pattern_error(call, named + " has no values to match");
            return Type();
        }
        const FieldDecl* field = find_variant_field(*variant, field_name);
        if (field == nullptr) {
            report_pattern_error(call, named + " has no field '" + field_name + "'");
            return Type();
        }
        return resolve_type(substitute_type_params(field->type_text, bindings));
    }
    const bool digits = !field_name.empty() && field_name.find_first_not_of("0123456789") == std::string::npos;
    const std::optional<std::size_t> index = digits ? read_decimal(field_name) : std::nullopt;
    if (!index || *index >= count) {
        report_pattern_arity(call, named, named + " has " + std::to_string(count) + " value(s); this pattern has more");
        return Type();
    }
    return resolve_type(substitute_type_params(variant->tuple_types[*index], bindings));
}

void SemanticAnalyzer::report_pattern_error(const AstMethodCallExpr* call, const std::string& message) {
    report_pattern_error(call->line, call->column, message);
}

void SemanticAnalyzer::report_pattern_error(int line, int column, const std::string& message) {
    if (current_arm != nullptr) unmatchable_arms.insert(current_arm);
    if (!reported_pattern_errors.emplace(line, column, message).second) return;
    engine->error(message, line, column, 1);
}

void SemanticAnalyzer::report_pattern_arity(const AstMethodCallExpr* call, const std::string& variant,
                                            const std::string& message) {
    if (current_arm != nullptr) unmatchable_arms.insert(current_arm);
    if (!reported_pattern_arities.emplace(call->line, call->column, variant).second) return;
    report_pattern_error(call, message);
}

// A call written after a value that is not a plain name: `get_op()(1, 2)`.
Type SemanticAnalyzer::visit_value_call(AstMethodCallExpr* call, const Type& receiver) {
    const Type callee = through_reference(*this, receiver);
    std::vector<std::string> params;
    std::string returned;
    // Cut by depth, so that a function returning a function keeps its own
    // parameter list.
    if (callee.kind == TypeKind::Fn) split_fn_type(callee.name, params, returned);

    for (std::size_t i = 0; i < call->args.size(); ++i) {
        AstExpr* arg = call->args[i].get();
        if (arg == nullptr) continue;
        const AstExpr* saved_node = expected_type_node;
        Type saved_type = expected_type;
        if (i < params.size()) {
            expected_type_node = arg;
            expected_type = resolve_type(params[i]);
        }
        const Type actual = visit_expr(arg);
        expected_type_node = saved_node;
        expected_type = std::move(saved_type);
        if (i >= params.size()) continue;
        const Type wanted = resolve_type(params[i]);
        if (actual == wanted || actual.kind == TypeKind::Other || wanted.kind == TypeKind::Other) continue;
        if (is_assignable(wanted, actual)) continue;
        engine->error("argument " + std::to_string(i + 1) + " has type " + actual.to_string() + ", expected " +
                          wanted.to_string(),
                      arg->line, arg->column, 1);
    }

    if (callee.kind == TypeKind::Fn) {
        const std::size_t n = params.size();
        const std::size_t m = call->args.size();
        if (n > 0 && n != m) {
            engine->error("this function takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
                              ", got " + std::to_string(m),
                          call->line, call->column, 1);
        }
        const std::string& result = callee.elem;
        if (result.empty() || result == "void") return Type::of_kind(TypeKind::Void);
        if (result == "auto" || result.find("unknown") != std::string::npos) return Type();
        return resolve_type(result);
    }
    if (callee.kind == TypeKind::Other) return Type();
    engine->error("cannot call a value of type " + callee.to_string(), call->line, call->column, 1);
    return Type();
}

// `v.map(|x| x * 2)` types x as the element; Mutex, Option and Result give
// their value (or error) type.
void SemanticAnalyzer::give_closure_params(AstMethodCallExpr* call, const Type& receiver) {
    const std::string& method = call->method;
    std::string element;
    if (receiver.kind == TypeKind::Other && receiver.name.size() > 5 && starts_with(receiver.name, "Vec<") &&
        receiver.name.back() == '>') {
        element = receiver.name.substr(4, receiver.name.size() - 5);
    } else if (receiver.kind == TypeKind::Array) {
        element = receiver.elem;
    }
    if (!element.empty() && calls_closure_on_elements(method)) fill_closure_params(call, element);

    std::string base;
    std::vector<std::string> args;
    split_generic_args(receiver.name, base, args);
    if ((base != "Mutex" || args.size() != 1) && (base != "Option" || args.size() != 1) &&
        (base != "Result" || args.size() != 2))
        return;
    const BuiltinMethod* row = find_builtin_method(base, method);
    if (row == nullptr) return;
    const std::string value = closure_parameter_text(*row, args);
    if (!value.empty()) fill_closure_params(call, value);
}

// The declared method a user type's value calls: not an inherited trait
// default, which declares no parameter names of an impl.
const MethodInfo* SemanticAnalyzer::find_user_method(const Type& receiver, const std::string& method,
                                                     std::string* key) {
    // Read in place unless a reference is looked through; only the base of the
    // type's text is needed.
    Type referent;
    const Type* seen = &receiver;
    if (receiver.kind == TypeKind::Ref || receiver.kind == TypeKind::MutRef) {
        referent = resolve_type(receiver.elem);
        seen = &referent;
    }
    if (seen->name.empty()) return nullptr;
    const std::string stripped = strip_ref_prefixes(seen->name);
    const std::string_view base = generic_base(stripped);
    std::string lookup;
    lookup.reserve(base.size() + 1 + method.size());
    lookup.append(base).append("_").append(method);
    const auto found = methods.find(lookup);
    if (found == methods.end() || found->second.decl == nullptr) return nullptr;
    if (key != nullptr) *key = std::move(lookup);
    return &found->second;
}

// Named arguments are placed by the declaration the call reaches through the
// method table, which is complete before any body is checked, so the order of
// the declarations in the file does not matter, and a generic receiver
// (`Stack<i32>`) or a method declared as `fn T.m` is found too.
void SemanticAnalyzer::place_named_method_arguments(AstMethodCallExpr* call, const MethodInfo* user_method) {
    bool named = false;
    for (const std::string& name : call->arg_names)
        if (!name.empty()) named = true;
    if (!named || call->receiver_type.empty() || user_method == nullptr || user_method->decl == nullptr) return;
    AstExprList dropped;
    place_named_arguments(call->args, call->arg_names, user_method->decl->params,
                          user_method->type_name + "." + call->method, call->line, call->column, dropped);
    // Arguments that found no parameter were reported; the errors inside them are still wanted.
    for (AstExprPtr& arg : dropped) visit_expr(arg.get());
}

// Non-closure arguments first, then closures, each pass in source order, so
// that a closure's parameter types can come from what the others bound.
void SemanticAnalyzer::type_method_arguments(AstMethodCallExpr* call, const AstFuncDecl* decl,
                                             std::unordered_map<std::string, std::string>& bindings,
                                             std::vector<Type>& arg_types) {
    arg_types.assign(call->args.size(), Type());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < call->args.size(); ++i) {
            const AstExpr* arg = call->args[i].get();
            if (arg == nullptr || is_closure(arg) != (pass == 1)) continue;
            type_method_argument(call, i, decl, bindings, arg_types);
        }
    }
}

void SemanticAnalyzer::type_method_argument(AstMethodCallExpr* call, std::size_t i, const AstFuncDecl* decl,
                                            std::unordered_map<std::string, std::string>& bindings,
                                            std::vector<Type>& arg_types) {
    AstExpr* arg = call->args[i].get();
    const Param* param = decl != nullptr && i < decl->params.size() ? &decl->params[i] : nullptr;
    const bool closure = is_closure(arg);

    const AstExpr* saved_node = expected_type_node;
    Type saved_type = expected_type;
    if (param != nullptr) {
        const std::string& text = param->type_text;
        if ((closure && starts_with(text, "fn(")) ||
            (!closure && (is_generic_enum_path(arg) || (decl->type_params.empty() && is_aggregate_literal(arg))))) {
            expected_type_node = arg;
            expected_type = resolve_type(substitute_type_params(text, bindings));
        }
    }
    arg_types[i] = visit_expr(arg);
    expected_type_node = saved_node;
    expected_type = std::move(saved_type);

    if (param == nullptr) return;
    if (!closure) adjust_borrowed_box(arg, arg_types[i], param->type_text, decl->type_params);
    if (!decl->type_params.empty())
        bind_generics_from_text(param->type_text, arg_types[i].to_string(), decl->type_params, bindings);
}

// `let v = Vec::new()` learns its element type from its first insertion of a
// known value.
void SemanticAnalyzer::learn_collection_type(const AstMethodCallExpr* call, const std::vector<Type>& arg_types) {
    if (untyped_collections.empty() || !call->receiver || call->receiver->kind != AstNodeKind::IdentifierExpr) return;
    const std::string& name = static_cast<const AstIdentifierExpr*>(call->receiver.get())->name;
    const auto pending = untyped_collections.find(name);
    if (pending == untyped_collections.end()) return;
    auto* let = const_cast<AstVarDeclStmt*>(pending->second);
    if (let == nullptr || !let->init || let->init->kind != AstNodeKind::CallExpr) return;
    auto* constructor = static_cast<AstCallExpr*>(let->init.get());
    const std::string base = constructor->callee.substr(0, constructor->callee.find("::"));
    const std::string& method = call->method;

    // Any Type but the unknown one teaches: a `Vec<i32>` or a type parameter
    // is as good an element as a number.
    const auto known = [](const Type& type) { return type.kind != TypeKind::Void && !type.is_unknown(); };
    const ElementLesson* lesson = find_element_lesson(base, method);
    std::string text;
    if (lesson != nullptr && lesson->type_arguments == 2) {
        if (arg_types.size() != 2 || !known(arg_types[0]) || !known(arg_types[1])) return;
        text = base + "<" + type_annotation_text(arg_types[0]) + ", " + type_annotation_text(arg_types[1]) + ">";
    } else if (lesson != nullptr) {
        if (arg_types.size() != 1 || !known(arg_types[0])) return;
        const std::string element = type_annotation_text(arg_types[0]);
        text = base + "<" + element + ">";
        if (base == "BinaryHeap") {
            if (!type_has_order(element, 0)) {
                engine->error_with_help("BinaryHeap<" + element + "> needs an order for its values",
                                        "implement 'lt' for it, or use BinaryHeap::with_order(|a, b| ...)",
                                        call->line, call->column, 1);
            } else {
                constructor->type_args = element;
            }
        }
    } else {
        return;
    }
    let->type_text = text;
    if (Symbol* symbol = find_symbol(name)) symbol->type = resolve_type(text);
    untyped_collections.erase(pending);
}

}  // namespace kest::frontend
