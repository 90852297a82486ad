/*
 * Builds Type values, prints them as type texts and compares them. Each factory starts from a
 * default Type and fills only the fields its kind uses, and to_string and operator== then pick the
 * fields to read by kind. The nested parts of a type stay as text, so comparing them is left to
 * type_texts_compatible. The printed form matters beyond messages: trait lookup and the
 * assignability rules work on it.
 */
#include "frontend/analysis/type.h"

#include <utility>

#include "frontend/analysis/type_text.h"

namespace kest::frontend {

namespace {

Type with_kind(TypeKind kind) {
    Type t;
    t.kind = kind;
    return t;
}

// The width only affects printing; operator== does not read num_name.
Type number(TypeKind kind, const char* width) {
    Type t = with_kind(kind);
    t.num_name = width;
    return t;
}

}  // namespace

Type Type::make_i32() { return number(TypeKind::Int, "i32"); }
Type Type::make_i64() { return number(TypeKind::Int, "i64"); }
Type Type::make_f32() { return number(TypeKind::Float, "f32"); }
Type Type::make_f64() { return number(TypeKind::Float, "f64"); }
Type Type::of_kind(TypeKind kind) { return with_kind(kind); }

Type Type::make_struct(std::string name) {
    Type t = with_kind(TypeKind::Struct);
    t.name = std::move(name);
    return t;
}

Type Type::make_enum(std::string name) {
    Type t = with_kind(TypeKind::Enum);
    t.name = std::move(name);
    return t;
}

// Passing kSliceLength as the length makes a slice.
Type Type::make_array(std::string elem, int32_t length) {
    Type t = with_kind(TypeKind::Array);
    t.elem = std::move(elem);
    t.array_len = length;
    return t;
}

// The text keeps its parentheses, as to_string prints name unchanged.
Type Type::make_tuple(std::string text) {
    Type t = with_kind(TypeKind::Tuple);
    t.name = std::move(text);
    return t;
}

Type Type::make_pointer(std::string pointee) {
    Type t = with_kind(TypeKind::Pointer);
    t.elem = std::move(pointee);
    return t;
}

Type Type::make_ref(std::string referent) {
    Type t = with_kind(TypeKind::Ref);
    t.elem = std::move(referent);
    return t;
}

Type Type::make_mut_ref(std::string referent) {
    Type t = with_kind(TypeKind::MutRef);
    t.elem = std::move(referent);
    return t;
}

// The result is stored twice: inside name, which is printed and compared, and alone in elem.
// Parameters "i32, bool" with result "void" give "fn(i32, bool) -> void".
Type Type::make_fn(const std::string& params, const std::string& result) {
    Type t = with_kind(TypeKind::Fn);
    t.name = "fn(" + params + ") -> " + result;
    t.elem = result;
    return t;
}

std::string Type::to_string() const {
    switch (kind) {
        case TypeKind::Void: return "void";
        case TypeKind::Int: return num_name.empty() ? "i32" : num_name;
        case TypeKind::Float: return num_name.empty() ? "f32" : num_name;
        case TypeKind::Bool: return "bool";
        case TypeKind::String: return "string";
        case TypeKind::Struct:
        case TypeKind::Enum:
        case TypeKind::Tuple:
        case TypeKind::Fn: return name;
        case TypeKind::Array:
            if (array_len == kSliceLength) return "[]" + elem;
            return "[" + std::to_string(array_len) + "]" + elem;
        // resolve_type reads "cptr" as a pointer to void, so printing it this way gives back the
        // same word.
        case TypeKind::Pointer: return elem == "void" ? "cptr" : "*" + elem;
        case TypeKind::Ref: return "&" + elem;
        case TypeKind::MutRef: return "&mut " + elem;
        // type_implements_trait searches for this exact text to let unknown types pass, so the two
        // must change together.
        case TypeKind::Other: return name.empty() ? "<unknown>" : name;
    }
    return "<unknown>";
}

bool Type::operator==(const Type& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case TypeKind::Array:
            // The slice rule makes equality non-transitive: [3]i32 and [4]i32 each equal []i32 but
            // not each other. Code that groups or deduplicates types by == would depend on their
            // order.
            return (array_len == other.array_len || array_len == kSliceLength || other.array_len == kSliceLength) &&
                   type_texts_compatible(elem, other.elem);
        case TypeKind::Pointer:
        case TypeKind::Ref:
        case TypeKind::MutRef: return type_texts_compatible(elem, other.elem);
        case TypeKind::Struct:
        case TypeKind::Enum:
        case TypeKind::Tuple:
        case TypeKind::Fn: return type_texts_compatible(name, other.name);
        default: return true;
    }
}

}  // namespace kest::frontend
