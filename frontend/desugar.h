// Beginner-syntax rewriting: source text to core syntax, before any token exists.
#pragma once

#include <string>

namespace kest::frontend {

struct DesugarResult {
    std::string text;
    bool changed = false;
    bool wrapped_main = false;
    bool beginner_syntax = false;
};

DesugarResult desugar_source(const std::string& text, bool for_lexer);

}  // namespace kest::frontend
