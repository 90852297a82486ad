// Casts of tree nodes by their kind, without the cost of a dynamic cast: each
// kind is one class, except the variable declaration and the destructuring,
// which share theirs and are told apart by their dynamic type.
#pragma once

#include <typeinfo>

#include "frontend/syntax/ast.h"

namespace kest::frontend {

inline const AstVarDeclStmt* as_var_decl(const AstNode* node) {
    return node && node->kind == AstNodeKind::VarDeclStmt && typeid(*node) == typeid(AstVarDeclStmt)
               ? static_cast<const AstVarDeclStmt*>(node)
               : nullptr;
}

inline const AstDestructureStmt* as_destructure(const AstNode* node) {
    return node && node->kind == AstNodeKind::DestructureStmt && typeid(*node) == typeid(AstDestructureStmt)
               ? static_cast<const AstDestructureStmt*>(node)
               : nullptr;
}

// The node as the one class of its kind, or null when it is of another kind.
template <typename T>
const T* of_kind(const AstNode* node, AstNodeKind kind) {
    return node && node->kind == kind ? static_cast<const T*>(node) : nullptr;
}

inline const AstOptionPattern* as_option_pattern(const AstNode* node) {
    return of_kind<AstOptionPattern>(node, AstNodeKind::OptionPattern);
}

inline const AstEnumPattern* as_enum_pattern(const AstNode* node) {
    return of_kind<AstEnumPattern>(node, AstNodeKind::EnumPattern);
}

}  // namespace kest::frontend
