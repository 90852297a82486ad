#include "frontend/desugar.h"

namespace kest::frontend {

// Pass-through until the rewriting rules land.
DesugarResult desugar_source(const std::string& text, bool /*for_lexer*/) {
    DesugarResult result;
    result.text = text;
    return result;
}

}  // namespace kest::frontend
