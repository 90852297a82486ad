// Every statement of a parsed module, at any depth (inside blocks, closures, match
// arms and block expressions), for the features that look a statement up by place.
#pragma once

#include <functional>

#include "frontend/syntax/ast.h"

namespace kest::lsp {

// Calls `visit` once per statement node, in no particular order. Walks with its own
// stack, so a deep tree never reaches the call stack.
void for_each_statement(const frontend::AstModule& module,
                        const std::function<void(const frontend::AstStmt&)>& visit);

}  // namespace kest::lsp
