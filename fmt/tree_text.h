// Compact S-expression text of a syntax tree, so that two trees compare as text.
//
// One parenthesised group per node: the node kind, its position "line:column",
// then its fields. Strings print bare when they hold no blank, bracket, quote or
// '=' and are not empty, otherwise quoted; flags print as their name when set;
// empty strings, empty lists, false flags, zero numbers and null children are
// left out, so a missing field reads as its default. Labelled children print as
// `label=(...)`; the children every node of a class has print unlabelled, in
// field order. Bindings print as name@line:column[:type].
#pragma once

#include <string>

#include "frontend/syntax/ast.h"

namespace kest::fmt {

std::string print_tree(const frontend::AstNode* node);
std::string print_shape(const frontend::PatShape& shape);

// The tree without what formatting may change: positions, the line numbers of ends,
// attributes and extern blocks (only whether they are set), the numbers of generated
// names and how the bounds of one parameter are split between entries.
std::string print_tree_without_layout(const frontend::AstNode* node);

}  // namespace kest::fmt
