// Declaration classes of the syntax tree, their element records, and the file root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/syntax/ast_arena.h"
#include "frontend/syntax/ast_expr.h"
#include "frontend/syntax/ast_node.h"
#include "frontend/syntax/ast_stmt.h"

namespace kest::frontend {

// A function or method parameter, or an associated constant of an impl.
struct Param {
    std::string name;
    std::string type_text;
    AstExprPtr default_value;  // after '='; for an impl constant its value
    int32_t line = 0;          // 0 when unknown
    int32_t column = 0;
};

// A struct field or a field of a struct-like enum variant.
struct FieldDecl {
    std::string name;  // "_0", "_1", ... for tuple structs
    std::string type_text;
    AstExprPtr default_value;
    bool is_pub = false;
    int32_t line = 0;
    int32_t column = 0;
};

struct EnumVariant {
    std::string name;
    bool has_value = false;  // an explicit `= N` was written
    int32_t value = 0;       // explicit, or counted on from the previous variant
    std::vector<std::string> tuple_types;
    std::vector<FieldDecl> fields;
    int32_t line = 0;
    int32_t column = 0;
};

// A method signature inside a trait.
struct TraitMethod {
    std::string name;
    std::vector<Param> params;  // without the receiver
    std::string return_type;
    AstBlockPtr default_body;  // none for a bare signature
    bool has_self = false;
    bool self_mut = false;
    bool self_ref = false;
    int32_t line = 0;
    int32_t column = 0;
};

// A `type Name;` item of a trait.
struct TraitAssocType {
    std::string name;
    int32_t line = 0;
    int32_t column = 0;
};

// A generic parameter with its trait bounds.
struct TypeParam {
    std::string name;
    std::vector<std::string> bounds;  // trait names in written order
    int32_t line = 0;
    int32_t column = 0;
};

struct AstImportDecl : AstDecl {
    std::string path;  // `a::b::c`, or the text of the string in `import "file"`
    std::string file;  // the string form's text; empty for a path
    bool is_file = false;

    AstImportDecl(std::string path, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::ImportDecl, line, column), path(std::move(path)) {}
};

// `pub use` sets is_pub, but AstDecl::is_pub still answers false.
struct AstUseDecl : AstDecl {
    std::string path;
    std::vector<std::string> names;  // a `::{a, b}` group, in order
    std::string alias;               // after `as`
    bool is_glob = false;            // `::*`
    bool is_pub = false;

    AstUseDecl(std::string path, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::UseDecl, line, column), path(std::move(path)) {}
};

struct AstFuncDecl : AstDecl {
    std::string name;
    std::string receiver;  // owner type of a method; empty for a free function
    std::vector<std::string> type_params;
    std::vector<std::string> lifetimes;  // as written ("'a")
    std::vector<TypeParam> bounds;       // from `<T: A + B>` and `where`
    std::vector<Param> params;           // the receiver is not among them
    std::string return_type;             // "void" when none is written ("i32" for `main`)
    AstBlockPtr body;                    // none for an extern function
    bool is_pub = false;
    bool is_async = false;
    bool is_static = false;
    bool is_test = false;
    bool should_panic = false;
    std::string expected_panic;
    bool is_ignored = false;
    std::string ignore_reason;
    std::vector<std::string> tags;
    int32_t attr_line = 0;  // first '#' of the attributes; 0 = none
    bool is_extern = false;
    bool is_variadic = false;  // the parameter list ends with `...`
    std::vector<std::string> includes;
    std::vector<std::string> links;
    int32_t extern_block_line = 0;  // line of the enclosing `extern { }`; 0 outside one
    bool has_self = false;
    bool self_mut = false;  // `mut self` or `&mut self`
    bool self_ref = false;  // `&self` or `&mut self`
    bool implicit_return_type = false;  // no `->` was written
    bool is_implicit_main = false;      // synthesized from top-level statements

    AstFuncDecl(std::string name, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::FuncDecl, line, column), name(std::move(name)) {}

private:
    bool public_flag() const override { return is_pub; }
};

// A top-level `name: T = e` or `const`; takes the variable's position.
struct AstGlobalVarDecl : AstDecl {
    std::unique_ptr<AstVarDeclStmt> var;

    AstGlobalVarDecl(int32_t line, int32_t column) : AstDecl(AstNodeKind::GlobalVarDecl, line, column) {}
};

struct AstStructDecl : AstDecl {
    std::string name;
    std::vector<std::string> type_params;
    std::vector<std::string> lifetimes;
    std::vector<FieldDecl> fields;
    bool is_pub = false;
    bool is_tuple = false;
    bool is_unit = false;
    bool is_extern = false;  // a C struct
    std::vector<std::string> includes;

    AstStructDecl(std::string name, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::StructDecl, line, column), name(std::move(name)) {}

private:
    bool public_flag() const override { return is_pub; }
};

struct AstEnumDecl : AstDecl {
    std::string name;
    std::vector<EnumVariant> variants;
    std::vector<std::string> type_params;
    bool is_pub = false;
    bool is_variant_keyword = false;  // declared with `variant`

    AstEnumDecl(std::string name, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::EnumDecl, line, column), name(std::move(name)) {}

private:
    bool public_flag() const override { return is_pub; }
};

struct AstTraitDecl : AstDecl {
    std::string name;
    std::vector<TraitAssocType> assoc_types;
    std::vector<TraitMethod> methods;
    bool is_pub = false;

    AstTraitDecl(std::string name, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::TraitDecl, line, column), name(std::move(name)) {}

private:
    bool public_flag() const override { return is_pub; }
};

struct AstImplDecl : AstDecl {
    std::string trait_name;  // empty for an inherent impl
    std::string type_name;   // without type arguments
    std::vector<std::string> type_params;
    std::string type_text;             // with type arguments
    std::vector<Binding> assoc_types;  // `type Name = T;`
    std::vector<std::unique_ptr<AstFuncDecl>> methods;
    std::vector<Param> assoc_consts;  // `const NAME: T = v;`

    AstImplDecl(int32_t line, int32_t column) : AstDecl(AstNodeKind::ImplDecl, line, column) {}
};

struct AstTypeAliasDecl : AstDecl {
    std::string name;
    std::string target;
    std::vector<std::string> type_params;
    bool is_pub = false;

    AstTypeAliasDecl(std::string name, std::string target, int32_t line, int32_t column)
        : AstDecl(AstNodeKind::TypeAliasDecl, line, column), name(std::move(name)), target(std::move(target)) {}

private:
    bool public_flag() const override { return is_pub; }
};

// A member written after '.' (`x.m` or `x.m()`) and the type the analysis found for
// the value before the '.'.
struct MemberUse {
    int32_t line = 0;  // the '.', in the analysed text
    int32_t column = 0;
    std::string member;
    std::string receiver_type;  // references, Box and Arc removed; "" when not known
};

// One parsed file.
struct AstModule : AstNode {
    // The arena of the nodes below; first, so that it goes last. The module itself
    // lives on the heap.
    std::shared_ptr<AstArena> arena;
    std::string name = "main";  // from the `module` line, parts joined with "::"
    std::vector<std::unique_ptr<AstDecl>> decls;
    std::vector<MemberUse> member_uses;  // analysis: every member typed, in the order typed
    // The names a macro expansion made unique ("tmp__m1") -> as the macro wrote
    // them ("tmp"), so that messages show what the user wrote.
    std::unordered_map<std::string, std::string> macro_locals;

    AstModule(int32_t line, int32_t column) : AstNode(AstNodeKind::Module, line, column) {}

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* module, std::size_t) noexcept { ::operator delete(module); }
};

}  // namespace kest::frontend
