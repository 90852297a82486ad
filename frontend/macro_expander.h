// Macro definitions and their expansion over a token list.
#pragma once

#include "frontend/token.h"

namespace kest::frontend {

class DiagnosticEngine;

bool has_macro_definitions(const std::vector<Token>& tokens);
std::vector<Token> expand_macros(const std::vector<Token>& tokens, DiagnosticEngine* diagnostics);

}  // namespace kest::frontend
