// The complete type of a stored syntax tree, needed wherever one is destroyed.
#pragma once

#if __has_include("frontend/ast.h")
#include "frontend/ast.h"
#else
// Until the syntax tree exists no module is ever stored; the type only has to be
// complete so that the map of stored modules can be emptied and destroyed.
namespace kest::frontend {
class AstModule {
public:
    virtual ~AstModule() = default;
};
}  // namespace kest::frontend
#endif
