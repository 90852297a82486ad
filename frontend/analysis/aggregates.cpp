// Literals that build composite values (vec![...], arrays, struct literals) and
// the scope access A::X (an enum variant, an associated constant, a numeric limit).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// A plain substring test: asking for "<" tells whether type arguments appear anywhere in the text,
// and asking for "auto" finds it at any nesting depth.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

const std::unordered_set<std::string>& numeric_type_names() {
    static const std::unordered_set<std::string> names = {"i8",  "i16", "i32",   "i64",   "u8",  "u16",
                                                          "u32", "u64", "isize", "usize", "f32", "f64"};
    return names;
}

// The leading decimal digits of a literal's text; 0 when there are none or they
// do not fit a 32-bit signed number.
int32_t repeat_count_of(const AstExpr* count) {
    // A null count and a count that is not a literal, such as a named constant, both fail the cast
    // and give 0.
    const auto* literal = dynamic_cast<const AstLiteralExpr*>(count);
    if (literal == nullptr) return 0;
    const std::string& text = literal->text;
    int32_t value = 0;
    // from_chars stops at the first character that is not a digit, so a suffix does no harm:
    // "8usize" reads as 8. The end == text.data() test covers text with no number at its start.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end == text.data()) return 0;
    return value < 0 ? 0 : value;
}

// The element text of a `Vec<E>` expected type; empty otherwise.
std::string vec_element_of(const Type& expected) {
    std::string base = expected.to_string();
    std::vector<std::string> args;
    split_generic_args(base, base, args);
    if (base == "Vec" && args.size() == 1) return args[0];
    return "";
}

// Without a '<', find returns npos and substr keeps the whole text: "Pair<i32>" gives "Pair" and
// "Point" stays "Point".
std::string base_name(const std::string& text) { return text.substr(0, text.find('<')); }

// The element text an array literal is expected to hold: of a Vec or an array.
std::string expected_element_of(const Type& expected) {
    std::string element = vec_element_of(expected);
    // A type that is neither Vec nor array leaves the text empty, which
    // visit_arg_with_expected_type reads as "no expectation".
    if (element.empty() && expected.kind == TypeKind::Array) element = expected.elem;
    return element;
}

}  // namespace

// These literals contain values that need typing themselves, so callers hand them the expected
// type before the visit instead of adjusting the result after it. Null gives false.
bool is_aggregate_literal(const AstExpr* expr) {
    return expr && (expr->kind == AstNodeKind::ArrayLiteralExpr || expr->kind == AstNodeKind::TupleExpr);
}

// A numeric literal takes the width its place asks for, as a plain literal does
// in a typed `let`: 1.0 where an f64 is expected is an f64. An integer never
// becomes a float this way.
Type adopt_literal_width(const AstExpr* expr, Type actual, const Type& wanted) {
    // The kinds must agree, so an Int literal where an f64 is wanted keeps its own type and the
    // caller's comparison can still report the mismatch.
    if (is_numeric_literal(expr) && (actual.kind == TypeKind::Int || actual.kind == TypeKind::Float) &&
        wanted.kind == actual.kind)
        return wanted;
    return actual;
}

// '[' ... ']' and 'vec!' '[' ... ']'
Type SemanticAnalyzer::visit_array_literal(AstArrayLiteralExpr* expr) {
    // The vec flag is tested first because visit_vec_literal clears it and visits the same node
    // again to reach the code below.
    if (expr->is_vec) return visit_vec_literal(expr);
    if (expr->repeat_value != nullptr) {
        // `[0.0; 3]` under `[3]f64` holds f64 values; vec![0; 8] keeps its own.
        const std::string expected =
            expected_type_node == expr && expected_type.kind == TypeKind::Array ? expected_type.elem : "";
        const Type value = visit_arg_with_expected_type(expr->repeat_value.get(), expected);
        // The count is visited for its own errors and its type is dropped; the length comes from
        // the literal's text alone.
        visit_expr(expr->repeat_count.get());
        return Type::make_array(type_annotation_text(value), repeat_count_of(expr->repeat_count.get()));
    }
    // visit_array_elements reads elements[0] unconditionally, so an empty list must leave here.
    if (expr->elements.empty()) return Type();
    return visit_array_elements(expr);
}

// vec![a, b] is typed as the array [a, b] and then named Vec<elem>; a list of
// plain numeric literals takes the element width the context asks for.
Type SemanticAnalyzer::visit_vec_literal(AstArrayLiteralExpr* expr) {
    const std::string expected = expected_type_node == expr ? vec_element_of(expected_type) : std::string();
    // With the flag cleared, visiting the same node takes the array path; left set, it would come
    // straight back here without end. It is set again before the first return, so the tree still
    // says vec on every path out.
    expr->is_vec = false;
    const Type array = visit_expr(expr);
    expr->is_vec = true;
    if (array.kind != TypeKind::Array || array.elem.empty()) return Type();
    expr->elem_type = array.elem;
    // Only a list of literals may change width here. If the elements came out as i32 and Vec<u8>
    // is expected, both are Int and the result is Vec<u8>; under Vec<f64> the kinds differ and it
    // stays Vec<i32>.
    if (!expected.empty() && expected != array.elem && expr->repeat_value == nullptr &&
        all_literal_exprs(expr->elements.begin(), expr->elements.end())) {
        const Type wanted = resolve_type(expected);
        const Type got = resolve_type(array.elem);
        if (wanted.kind == got.kind && (wanted.kind == TypeKind::Int || wanted.kind == TypeKind::Float)) {
            expr->elem_type = expected;
            return resolve_type("Vec<" + expected + ">");
        }
    }
    expr->holds_resource = holds_resource(array.elem, 0);
    return resolve_type("Vec<" + array.elem + ">");
}

// [a, b, c]: the element texts are unified, so [Some(1), None] is [2]Option<i32>;
// each element that does not fit the first gets its own error.
Type SemanticAnalyzer::visit_array_elements(AstArrayLiteralExpr* expr) {
    std::string expected;
    if (expected_type_node == expr) expected = expected_element_of(expected_type);
    AstExpr* first_expr = expr->elements[0].get();
    const Type first = visit_arg_with_expected_type(first_expr, expected);
    // `running` is the text all elements so far agree on. It may grow more precise as the loop
    // goes on, while `first` stays fixed for the plain comparison.
    std::string running = expr_type_text(first_expr, first);
    // With nothing expected from outside, a generic first element sets the expectation for the
    // rest: after an Option<i32>, a later path into a generic enum can learn its arguments from
    // it.
    if (expected.empty() && contains(first.to_string(), "<")) expected = first.to_string();
    for (std::size_t i = 1; i < expr->elements.size(); ++i) {
        AstExpr* element = expr->elements[i].get();
        const Type type = visit_arg_with_expected_type(element, expected);
        const std::string text = expr_type_text(element, type);
        std::string unified = unify_type_text(running, text);
        // An empty result means the two texts have no common type. `running` then keeps its value,
        // so later elements are still compared with what was agreed before the odd one.
        if (!unified.empty()) {
            running = std::move(unified);
        } else if ((contains(running, "Option<") || contains(text, "Option<")) && !contains(running, "auto") &&
                   !contains(text, "auto")) {
            engine->error("array elements have inconsistent types: " + running + " vs " + text, expr->line,
                          expr->column);
        } else if (type != first && type.kind != TypeKind::Other && first.kind != TypeKind::Other) {
            engine->error("array elements have inconsistent types: " + first.to_string() + " vs " + type.to_string(),
                          expr->line, expr->column);
        }
    }
    // A list of nothing but None fixes no element type: [None, None] becomes an array of 2 "auto".
    if (running == "None") running = "auto";
    return Type::make_array(std::move(running), static_cast<int32_t>(expr->elements.size()));
}

// A path into a generic enum learns its type arguments from the element type the
// literal is expected to hold; a nested literal is typed against it, and a
// numeric literal takes its width.
Type SemanticAnalyzer::visit_arg_with_expected_type(AstExpr* arg, const std::string& elem_text) {
    if (elem_text.empty()) return visit_expr(arg);
    Type wanted = resolve_type(elem_text);
    // Other expressions are visited without an expectation of their own; at most a numeric literal
    // has its resulting type swapped for the wanted one.
    if (!is_generic_enum_path(arg) && !is_aggregate_literal(arg)) return adopt_literal_width(arg, visit_expr(arg), wanted);
    // Literals nest, so the visit below can come back into this method. The node and its type are
    // saved and restored as a pair, or the outer expression would go on with an inner one's
    // expectation.
    const AstExpr* saved_node = expected_type_node;
    Type saved_type = expected_type;
    expected_type_node = arg;
    expected_type = std::move(wanted);
    Type type = visit_expr(arg);
    expected_type_node = saved_node;
    expected_type = std::move(saved_type);
    return type;
}

// The Type a struct field expects of a value of Type `value`. While the type
// arguments are being inferred it binds them instead and expects nothing.
Type SemanticAnalyzer::param_type_from_text(const std::string& field_text, const Type& value,
                                            StructLiteralBindings& b) {
    if (b.inferring) {
        // A field written as T with an i32 value binds T to i32 in b.inferred. Unknown values are
        // skipped so that they cannot fix a parameter.
        if (!value.is_unknown()) bind_generics_from_text(field_text, value.to_string(), b.params, b.inferred);
        return Type();
    }
    return resolve_type(substitute_type_params(field_text, b.written));
}

// Name '{' fields '}', Name '{' values '}', Name '{' a, b '}', with '..' base
Type SemanticAnalyzer::visit_struct_literal(AstStructLiteralExpr* expr) {
    // The real name is written into the node, so the lookups below and later readers of the tree
    // don't meet "Self".
    if (expr->type_name == "Self" && !current_impl_type.empty()) expr->type_name = current_impl_type;
    const std::string base = base_name(expr->type_name);
    // These three are not looked up among the declared structs. Their values are visited for their
    // own errors, but no field is checked, and the resulting Type has only its name set.
    if (base == "Vec" || base == "Result" || base == "Option") {
        for (FieldInit& field : expr->fields) visit_expr(field.value.get());
        Type type;
        type.name = expr->type_name;
        return type;
    }
    const auto found = structs.find(base);
    if (found == structs.end()) {
        // Foreign names are ruled out before the error, since they are absent from `structs` too.
        if (is_foreign_name(base)) return visit_foreign_struct_literal(expr);
        std::string message = "unknown struct type '" + expr->type_name + "'";
        const std::string suggestion = suggest_name(expr->type_name, 3);
        if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
        engine->error(std::move(message), expr->line, expr->column);
        return Type();
    }
    const AstStructDecl& decl = *found->second;
    // This may turn a positional literal into a named one, so it has to run before named_fields
    // picks the check below.
    mark_shorthand_fields(expr, decl);

    if (expr->base != nullptr) {
        Type from = visit_expr(expr->base.get());
        // One level of reference is looked through, so a base of reference type counts as the
        // struct it refers to.
        if (from.kind == TypeKind::Ref || from.kind == TypeKind::MutRef) from = resolve_type(from.elem);
        // Only the names without arguments are compared, so a Pair<i32> is accepted as the base of
        // a plain `Pair` literal.
        if (from.kind != TypeKind::Other && base_name(from.name) != base) {
            engine->error("'..' takes the remaining fields from a '" + base + "', not a '" + from.to_string() + "'",
                          expr->base->line, expr->base->column);
        } else if (!decl.type_params.empty() && !contains(expr->type_name, "<") && contains(from.name, "<")) {
            // The base value supplies the missing arguments: `Pair { a: 1, ..p }` with p a
            // Pair<i32> becomes Pair<i32>. This must come before the arguments are split off
            // below, which then finds them as if written and turns inference off.
            expr->type_name = from.name;
        }
    }
    check_symbol_visible(find_symbol(base), expr->line, expr->column);

    StructLiteralBindings b;
    b.params = decl.type_params;
    std::string written_base = expr->type_name;
    std::vector<std::string> written_args;
    split_generic_args(expr->type_name, written_base, written_args);
    // Parameters and arguments pair up by position, and the loop stops at the shorter list.
    for (std::size_t i = 0; i < decl.type_params.size() && i < written_args.size(); ++i) {
        b.written[decl.type_params[i]] = written_args[i];
    }
    // Inference runs only for a generic struct with no arguments at all; a single written one
    // switches it off.
    b.inferring = written_args.empty() && !decl.type_params.empty();

    if (expr->named_fields) {
        check_named_struct_fields(expr, decl, b);
    } else {
        check_positional_struct_fields(expr, decl, b);
    }

    if (b.inferring) {
        std::string list;
        for (const std::string& param : decl.type_params) {
            const auto text = b.inferred.find(param);
            // One parameter without a known binding gives up on the whole list. The literal keeps
            // its bare name, in the node as well as in the returned type.
            if (text == b.inferred.end() || contains(text->second, "unknown")) return Type::make_struct(expr->type_name);
            if (!list.empty()) list += ", ";
            list += text->second;
        }
        // With T bound to i32 and U to bool, "Pair" becomes "Pair<i32, bool>" in the node, in
        // declaration order whatever the order of the fields.
        expr->type_name = written_base + "<" + list + ">";
    }
    return Type::make_struct(expr->type_name);
}

// `Point { x, y }` with locals named like the fields binds them by name.
void SemanticAnalyzer::mark_shorthand_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl) {
    if (expr->named_fields || expr->fields.empty()) return;
    for (const FieldInit& field : expr->fields) {
        const auto* name = dynamic_cast<const AstIdentifierExpr*>(field.value.get());
        // It is all or nothing: one value that is not an identifier naming a field returns before
        // anything is changed, so `Point { x, 0 }` stays positional.
        if (name == nullptr || find_field(decl, name->name) == nullptr) return;
    }
    expr->named_fields = true;
    // The static_cast relies on the loop above, which has already found every value to be an
    // identifier.
    for (FieldInit& field : expr->fields) field.name = static_cast<const AstIdentifierExpr*>(field.value.get())->name;
}

void SemanticAnalyzer::check_named_struct_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl,
                                                 StructLiteralBindings& b) {
    for (FieldInit& init : expr->fields) {
        const FieldDecl* field = find_field(decl, init.name);
        if (field == nullptr) {
            engine->error("unknown struct field", init.line, init.column);
            // The value of an unknown field is not visited, so it adds no errors of its own.
            continue;
        }
        check_field_visible(decl, *field, init.line, init.column);
        const AstExpr* saved_node = expected_type_node;
        Type saved_type = expected_type;
        // While inferring, the field text still names unbound parameters, so nothing is set. The
        // old expectation stays in place but belongs to another node, so the value does not match
        // it.
        if (!b.inferring) {
            expected_type_node = init.value.get();
            expected_type = resolve_type(substitute_type_params(field->type_text, b.written));
        }
        const Type value = visit_expr(init.value.get());
        expected_type_node = saved_node;
        expected_type = std::move(saved_type);
        check_struct_field_value(init, *field, value, b);
    }
}

void SemanticAnalyzer::check_positional_struct_fields(AstStructLiteralExpr* expr, const AstStructDecl& decl,
                                                      StructLiteralBindings& b) {
    if (expr->fields.size() > decl.fields.size()) {
        engine->error("too many initializers for struct", expr->line, expr->column);
    }
    // Values pair with fields by index. After the error above, those that have a field are still
    // checked, and the double bound keeps the surplus from reading past decl.fields.
    for (std::size_t i = 0; i < expr->fields.size() && i < decl.fields.size(); ++i) {
        FieldInit& init = expr->fields[i];
        check_field_visible(decl, decl.fields[i], init.line, init.column);
        // Only an aggregate literal is given the field's type in advance, and only once the type
        // arguments are known; anything else is typed by itself and compared afterwards.
        const Type value = b.inferring || !is_aggregate_literal(init.value.get())
                               ? visit_expr(init.value.get())
                               : visit_arg_with_expected_type(init.value.get(),
                                                              substitute_type_params(decl.fields[i].type_text, b.written));
        check_struct_field_value(init, decl.fields[i], value, b);
    }
}

void SemanticAnalyzer::check_struct_field_value(const FieldInit& init, const FieldDecl& field, const Type& value,
                                                StructLiteralBindings& b) {
    // This call must run even when no comparison follows, because during inference it is what
    // records the bindings visit_struct_literal reads at the end.
    const Type expected = param_type_from_text(field.type_text, value, b);
    if (value != expected && value.kind != TypeKind::Other && expected.kind != TypeKind::Other) {
        engine->error("type mismatch in struct field initialization", init.line, init.column);
    }
}

// Scope '::' Member
Type SemanticAnalyzer::visit_scope_access(AstScopeAccessExpr* expr) {
    // Inside `impl Color`, `Self::Red` is `Color::Red`, as `Self::f()` is `Color::f()`.
    if (expr->scope == "Self" && !current_impl_type.empty()) expr->scope = current_impl_type;
    const std::string& scope = expr->scope;
    const std::string& member = expr->member;
    const auto found = enums.find(scope);
    if (found == enums.end()) {
        // Associated constants are stored under a joined name: Color::LIMIT is looked up as
        // "Color_LIMIT". This comes before the built-in limits, so a declared "i32_MAX" wins over
        // the numeric one.
        if (const Symbol* constant = find_symbol(scope + "_" + member)) return constant->type;
        const bool limit = numeric_type_names().count(scope) != 0 && (member == "MAX" || member == "MIN");
        const bool float_constant = (scope == "f32" || scope == "f64") &&
                                    (member == "EPSILON" || member == "INFINITY" || member == "NAN");
        // A limit has the type it is named on: u8::MAX is a u8 and f32::NAN an f32. i32::NAN
        // matches neither test and falls through to the checks below.
        if (limit || float_constant) return resolve_type(scope);
        if (is_foreign_path(scope + "::" + member)) return Type();
        engine->error("unknown scope", expr->line, expr->column);
        return Type();
    }
    const AstEnumDecl& decl = *found->second;
    if (const Symbol* symbol = find_symbol(scope)) check_symbol_visible(symbol, expr->line, expr->column);
    if (find_variant(decl, member) == nullptr) {
        engine->error("unknown enum variant '" + member + "' for enum '" + scope + "'", expr->line, expr->column);
        return Type();
    }
    if (decl.type_params.empty()) return Type::make_enum(scope);

    std::string base;
    std::vector<std::string> args;
    // A bare variant of a generic enum says nothing about its arguments, so they can come only
    // from an expectation set for this very node. Without one, `base` stays empty, differs from
    // the scope and leads to the error.
    if (expected_type_node == expr) {
        const std::string text = expected_type.to_string();
        base = text;
        split_generic_args(text, base, args);
    }
    // The expected type must be this enum with a full argument list: Option<i32> fits
    // Option::None, while a different enum or a wrong number of arguments does not.
    if (base != scope || args.size() != decl.type_params.size()) {
        engine->error_with_help("cannot infer the type parameters of '" + scope + "' for '" + scope + "::" + member +
                                    "'",
                                "give the value a type, as in 'let x: " + scope + "<i32> = " + scope + "::" + member +
                                    "'",
                                expr->line, expr->column);
        return Type();
    }
    // The full text is kept in the node too, as the scope alone does not carry the arguments.
    expr->resolved_type = expected_type.to_string();
    return resolve_type(expr->resolved_type);
}

const EnumVariant* SemanticAnalyzer::find_variant(const AstEnumDecl& decl, const std::string& name) {
    // The index for a declaration is built on the first lookup and keyed by its address. It holds
    // pointers into decl.variants, so the declaration must not move, nor its list change, once it
    // has been searched.
    auto [entry, fresh] = variant_index.try_emplace(&decl);
    if (fresh) {
        // try_emplace keeps the earliest entry, so of two variants with the same name the first
        // declared is found.
        for (const EnumVariant& variant : decl.variants) entry->second.try_emplace(variant.name, &variant);
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : found->second;
}

const FieldDecl* SemanticAnalyzer::find_field(const AstStructDecl& decl, const std::string& name) {
    // Works as find_variant does: filled once per declaration, pointing into decl.fields, with the
    // first of any duplicate names kept. A null result means there is no such field, and callers
    // test for it.
    auto [entry, fresh] = field_index.try_emplace(&decl);
    if (fresh) {
        for (const FieldDecl& field : decl.fields) entry->second.try_emplace(field.name, &field);
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : found->second;
}

}  // namespace kest::frontend
