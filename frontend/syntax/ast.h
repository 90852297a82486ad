// The syntax tree: every node class and element record.
//
// Nodes are plain structures with public fields. A node is built with its kind,
// its 1-based position and the few values its constructor takes; every other
// field starts empty, null, false or zero unless its declaration says otherwise.
// Children are owned through unique pointers, except a match arm's guard (a
// plain pointer into its condition) and a pattern's shared PatShape. The nodes
// a parse makes live in the module's arena (ast_arena.h), so a node must not
// outlive the module it was parsed into.
//
// Destruction recurses once per nesting level of the tree; the parser bounds
// nesting (kMaxNestingDepth), which keeps that within the default stack.
#pragma once

#include "frontend/syntax/ast_decl.h"
#include "frontend/syntax/ast_expr.h"
#include "frontend/syntax/ast_node.h"
#include "frontend/syntax/ast_stmt.h"
