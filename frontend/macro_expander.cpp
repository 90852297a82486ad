#include "frontend/macro_expander.h"

namespace kest::frontend {

// Placeholder until macro expansion lands: no definitions, tokens copied.
bool has_macro_definitions(const std::vector<Token>&) { return false; }

std::vector<Token> expand_macros(const std::vector<Token>& tokens, DiagnosticEngine*) { return tokens; }

}  // namespace kest::frontend
