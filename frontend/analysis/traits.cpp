// Trait queries, trait bounds, assignability and operator methods.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

bool in_list(std::string_view name, std::initializer_list<std::string_view> list) {
    for (std::string_view n : list)
        if (n == name) return true;
    return false;
}

bool is_numeric(std::string_view t) {
    // The names are matched as written, so an alias or the word int is not numeric until
    // resolve_type has replaced it.
    return in_list(t, {"i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64", "isize", "usize", "f32", "f64"});
}

bool is_string_like(std::string_view t) { return t == "string" || t == "str" || t == "char"; }

bool builtin_type_has(std::string_view t, std::string_view trait) {
    // This is the last resort of type_implements_trait. Four number rows are enough for resolved
    // types: resolve_type turns u8 or i16 into i32 and u64 into i64, and to_string prints those
    // names.
    if (t == "i32" || t == "i64") return in_list(trait, {"Add", "Sub", "Mul", "Div", "Rem", "Eq"});
    if (t == "f32" || t == "f64") return in_list(trait, {"Add", "Sub", "Mul", "Div", "Eq"});
    if (t == "bool" || t == "string") return trait == "Eq";
    return false;
}

}  // namespace

bool is_operator_trait(const std::string& name) {
    return in_list(name, {"Add", "Sub", "Mul", "Div", "Rem", "Eq", "Ne", "Lt", "Gt", "Le", "Ge", "Neg", "Not",
                          "BitAnd", "BitOr", "BitXor", "Shl", "Shr"});
}

bool is_builtin_trait(const std::string& name) {
    return in_list(name, {"Display", "Debug", "Clone", "Copy", "Eq", "PartialEq", "Ord", "PartialOrd", "Default",
                          "Hash", "Drop"}) ||
           is_operator_trait(name);
}

// A tuple is copied element by element, so it is Copy when every element is.
// Nested tuples are followed to the parser's own nesting bound.
bool SemanticAnalyzer::tuple_of_copy(const std::string& t, int depth) {
    // The size test must come first: front() and back() need a character, and size() - 2 below
    // would wrap around for a text shorter than two.
    if (depth > kMaxNestingDepth || t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
    if (t == "()") return true;
    for (const std::string& piece : split_type_args(std::string_view(t).substr(1, t.size() - 2))) {
        std::string_view element = piece;
        while (!element.empty() && element.back() == ' ') element.remove_suffix(1);
        // An empty piece names no type, and front() below needs at least one character.
        if (element.empty()) return false;
        if (element == "auto") continue;  // a part not known yet passes, as the unknown type does
        const std::string text(element);
        // A nested tuple recurses here directly, because going through type_implements_trait would
        // restart the depth at 0 and lose the bound. For "(i32, (bool, string))", i32 passes, the
        // inner tuple is entered at depth 1, and string, having no Copy rule, makes the whole
        // tuple fail.
        if (text.front() == '(' ? !tuple_of_copy(text, depth + 1) : !type_implements_trait(text, "Copy")) return false;
    }
    return true;
}

bool SemanticAnalyzer::type_implements_trait(const std::string& t, const std::string& trait) {
    // Registered impls are looked up by the exact text and win over every rule below. The order of
    // the later steps matters too, since each one may return before the next is asked.
    auto impls = type_traits.find(t);
    const bool has_impls = impls != type_traits.end();
    if (has_impls && impls->second.count(trait)) return true;

    // A generic parameter is judged by its declared bounds alone, before the built-in rules can
    // answer for it. No trait implies another: a T bounded by Ord is not PartialOrd here, and a T
    // without bounds does not even get Clone.
    for (const std::string& param : generic_params) {
        if (param != t) continue;
        auto bounds = type_param_bounds.find(t);
        if (bounds == type_param_bounds.end()) return false;
        for (const std::string& b : bounds->second)
            if (b == trait) return true;
        return false;
    }

    // The unknown type prints as "<unknown>", a text no user name can contain;
    // it passes every test so that one fault gives one message.
    if (t.empty() || t.find("<unknown>") != std::string::npos) return true;

    // Without a '<', find gives npos and base is the whole text; "Vec<i32>" gives "Vec".
    const std::string base = t.substr(0, t.find('<'));
    // True for an enum whose variants carry no tuple types and no fields. Copy, PartialEq and Hash
    // are granted to such enums without an impl.
    auto data_less_enum = [&]() {
        auto en = enums.find(base);
        if (en == enums.end()) return false;
        for (const EnumVariant& v : en->second->variants)
            if (!v.tuple_types.empty() || !v.fields.empty()) return false;
        return true;
    };
    // Eq is in both trait lists, so it skips this block. A data-less enum is therefore PartialEq
    // by rule but Eq only through a registered impl.
    if (is_builtin_trait(trait) && !is_operator_trait(trait)) {
        if (trait == "Clone") return true;
        if (trait == "Display" || trait == "Debug") {
            if (is_numeric(t) || is_string_like(t) || t == "bool" || base == "Vec" || base == "Option") return true;
            // A user type qualifies by having a to_string method: the key for Point<i32> is
            // "Point_to_string".
            return methods.count(base + "_to_string") > 0;
        }
        if (trait == "Copy")
            return is_numeric(t) || t == "bool" || t == "char" || data_less_enum() || tuple_of_copy(t, 0);
        if (trait == "PartialEq") return is_numeric(t) || is_string_like(t) || t == "bool" || data_less_enum();
        if (trait == "Ord" || trait == "PartialOrd") return is_numeric(t) || is_string_like(t);
        if (trait == "Hash") {
            // Among the numeric names only f32 and f64 start with 'f', so this leaves out exactly
            // the floats.
            const bool integer = is_numeric(t) && t[0] != 'f';
            return integer || is_string_like(t) || t == "bool" || data_less_enum();
        }
        if (trait == "Default")
            return is_numeric(t) || is_string_like(t) || t == "bool" || base == "Vec" || base == "HashMap" ||
                   base == "Option";
        // Drop holds only through a registered impl: on to the last two steps.
    }
    // Another file's trait may be implemented there, for any type.
    if (!is_builtin_trait(trait) && traits.count(trait) == 0 && is_foreign_decl(trait)) return true;
    if (has_impls) return false;
    return builtin_type_has(t, trait);
}

// Tests one type argument, passed as bound, against the trait names in bounds. It stops at the
// first trait that fails, so a call reports at most one error.
bool SemanticAnalyzer::check_trait_bounds(const TypeParam& param, const Type& bound,
                                          const std::vector<std::string>& bounds, int line, int column) {
    const std::string t = bound.to_string();
    for (const std::string& b : bounds) {
        // A bound naming no trait was reported at the declaration.
        if (!traits.count(b) && !is_builtin_trait(b)) continue;
        if (type_implements_trait(t, b)) continue;
        engine->error("type '" + t + "' does not implement trait '" + b + "' required by type parameter '" +
                          param.name + "'",
                      line, column, 1);
        return false;
    }
    return true;
}

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

bool SemanticAnalyzer::is_assignable(const Type& expected_in, const Type& actual_in) {
    Type expected = expected_in;
    Type actual = actual_in;
    // Each round removes one reference level; an alias that names a reference
    // to itself could go on for ever, so past the bound the answer is lenient.
    for (int round = 0; round <= kMaxNestingDepth; ++round) {
        // These rules work on text because resolve_type gives Arc<T> the kind Other, which the
        // kind tests further down accept against anything. A user struct named Arc turns them off.
        if (!structs.count("Arc")) {
            const std::string e = strip_lifetimes(expected.to_string());
            const std::string a = strip_lifetimes(actual.to_string());
            // A shared reference to an Arc may stand for a shared reference to its content. For
            // "&Arc<Node>", ten characters long, substr(5, 4) leaves "Node", which matches "&Node"
            // without its '&'.
            if (starts_with(a, "&Arc<") && a.back() == '>' && starts_with(e, "&") && !starts_with(e, "&mut ") &&
                std::string_view(e).substr(1) == std::string_view(a).substr(5, a.size() - 6))
                return true;
            // Offset 5 is the length of "&mut ", so both tests look at the referent. Without this
            // refusal, &mut Arc<A> would pass for &mut B, since the next round would find an
            // Arc<A> of kind Other.
            if (starts_with(a, "&mut ") && starts_with_arc(a, 5)) {
                if (starts_with(e, "&mut ") && !starts_with_arc(e, 5)) return false;
            } else if (starts_with(a, "Arc<") && a.back() == '>' &&
                       std::string_view(a).substr(4, a.size() - 5) == e) {
                return false;
            }
        }

        // The dyn case has to come before the kind tests: "dyn Shape" itself resolves to Other and
        // would accept any value there.
        const std::string e2 = strip_lifetimes_ref_and_box(expected.to_string());
        if (starts_with(e2, "dyn ")) {
            const std::string a2 = strip_lifetimes_ref_and_box(actual.to_string());
            // Two trait objects match only when they name the same trait text; no conversion
            // between traits is tried.
            if (starts_with(a2, "dyn ")) return a2 == e2;
            const Type resolved = resolve_type(a2);
            if (resolved.kind == TypeKind::Other) return true;
            const std::string text = resolved.to_string();
            // The type arguments are cut off, so Circle<f32> is looked up as "Circle"; substr(4)
            // drops "dyn " and leaves the trait name.
            return type_implements_trait(text.substr(0, text.find('<')), e2.substr(4));
        }

        const TypeKind ek = expected.kind;
        const TypeKind ak = actual.kind;
        // Other covers the unknown type, generic parameters and library types such as Vec<T>, so
        // none of these are compared any further.
        if (ek == TypeKind::Other || ak == TypeKind::Other) return true;
        if (ek == TypeKind::Fn || ak == TypeKind::Fn) return true;
        if ((ek == TypeKind::Int && ak == TypeKind::Int) || (ek == TypeKind::Float && ak == TypeKind::Float))
            return true;
        if (ek == TypeKind::MutRef || ek == TypeKind::Ref) {
            // A shared reference accepts either kind of reference, while a mutable one accepts
            // only a mutable one. A plain value is refused for both.
            if (ak != TypeKind::MutRef && (ek == TypeKind::MutRef || ak != TypeKind::Ref)) return false;
            const std::string e_ref = expected.elem;
            const std::string a_ref = actual.elem;
            expected = resolve_type(e_ref);
            actual = resolve_type(a_ref);
            continue;
        }
        // The conversion goes one way: an f32 given for an i32 reaches the comparison below, where
        // the kinds differ.
        if (ek == TypeKind::Float && ak == TypeKind::Int) return true;
        return expected == actual;
    }
    return true;
}

// Returns an empty text when there is nothing to suggest, which report_type_mismatch takes as the
// sign to print no help. Expected "&dyn Shape" with actual "&Circle" suggests "impl Shape for
// Circle { ... }".
std::string missing_trait_impl_help(const std::string& expected, const std::string& actual) {
    const std::string e = strip_lifetimes_ref_and_box(expected);
    const std::string a = strip_lifetimes_ref_and_box(actual);
    if (!starts_with(e, "dyn ") || starts_with(a, "dyn ")) return "";
    const std::string trait = e.substr(4);
    return "'" + a + "' does not implement trait '" + trait + "'; add 'impl " + trait + " for " + a + " { ... }'";
}

void SemanticAnalyzer::report_type_mismatch(const std::string& head, const Type& expected, const Type& actual,
                                            int line, int column) {
    const std::string e = expected.to_string();
    const std::string a = actual.to_string();
    const std::string message = head + ": expected " + e + ", got " + a;
    const std::string help = missing_trait_impl_help(e, a);
    if (help.empty())
        engine->error(message, line, column, 1);
    else
        engine->error_with_help(message, help, line, column, 1);
}

// Returns the key into methods, or an empty text when the left operand is no struct or enum, the
// operator has no row, or the method is not defined. For a left operand Point<i32> and "+", the
// key is "Point_add". method_name may be null and is written only on success.
std::string SemanticAnalyzer::find_operator_method(const Type& left, const std::string& op, std::string* method_name) {
    if (left.kind != TypeKind::Struct && left.kind != TypeKind::Enum) return "";
    // Both "==" and "!=" map to eq, so the result does not tell them apart; a caller must look at
    // op itself to negate the answer.
    static const std::unordered_map<std::string, std::string> operator_method_names = {
        {"+", "add"}, {"-", "sub"}, {"*", "mul"}, {"/", "div"}, {"%", "rem"}, {"==", "eq"},
        {"!=", "eq"}, {"<", "lt"},  {"<=", "le"}, {">", "gt"},  {">=", "ge"}};
    auto row = operator_method_names.find(op);
    if (row == operator_method_names.end()) return "";
    const std::string key = left.name.substr(0, left.name.find('<')) + "_" + row->second;
    if (!methods.count(key)) return "";
    if (method_name) *method_name = row->second;
    return key;
}

}  // namespace kest::frontend
