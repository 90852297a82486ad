// The analyzer's type value. Most of the analysis carries types as text and
// resolves them on demand; a Type is what gets compared, printed and stored.
#pragma once

#include <cstdint>
#include <string>

namespace kest::frontend {

enum class TypeKind : int32_t {
    Void = 0,
    Int = 1,
    Float = 2,
    Bool = 3,
    String = 4,
    Struct = 5,
    Enum = 6,
    Array = 7,
    Tuple = 8,
    Pointer = 9,
    Ref = 10,
    MutRef = 11,
    Fn = 12,
    Other = 13,
};

// Default-constructed it is the unknown type (Other with an empty name), which
// nearly every check accepts silently so that one fault gives one message.
struct Type {
    static constexpr int32_t kSliceLength = -1;

    TypeKind kind = TypeKind::Other;
    std::string name;      // Struct, Enum, Tuple, Fn, Other: the name or whole text
    std::string elem;      // Array element, Pointer pointee, Ref referent, Fn result
    int32_t array_len = 0;  // Array only; kSliceLength for a slice "[]T"
    std::string num_name;  // Int/Float width; empty means i32 / f32

    static Type make_i32();
    static Type make_i64();
    static Type make_f32();
    static Type make_f64();
    static Type make_struct(std::string name);
    static Type make_enum(std::string name);
    static Type make_array(std::string elem, int32_t length);
    static Type make_tuple(std::string text);
    static Type make_pointer(std::string pointee);
    static Type make_ref(std::string referent);
    static Type make_mut_ref(std::string referent);
    static Type make_fn(const std::string& params, const std::string& result);
    static Type of_kind(TypeKind kind);  // Void, Bool, String: no other field

    bool is_unknown() const { return kind == TypeKind::Other && name.empty(); }
    std::string to_string() const;

    // Scalars and Other compare by kind alone (i32 equals i64, any two Other
    // types are equal); the structured kinds compare their texts part by part
    // with the same rule (type_texts_compatible), and a slice equals an array
    // of its element type of any length.
    bool operator==(const Type& other) const;
    bool operator!=(const Type& other) const { return !(*this == other); }
};

}  // namespace kest::frontend
