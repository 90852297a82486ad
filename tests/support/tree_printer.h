// The syntax-tree text of the product, under the names the tests use.
#pragma once

#include "fmt/tree_text.h"

namespace kest::testing {

using fmt::print_shape;
using fmt::print_tree;
using fmt::print_tree_without_layout;

}  // namespace kest::testing
