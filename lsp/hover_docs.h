// The word under the cursor and the fixed documentation tables of hover.
#pragma once

#include <cstdint>
#include <string>

namespace kest::lsp {

// The run of [A-Za-z0-9_] that contains the position or ends right before it; "" when none.
std::string word_at_position(const std::string& text, int32_t line, int32_t character);

// The documentation of a builtin type, builtin function or keyword, ready for a JSON
// string; "" when the word is in no table.
std::string builtin_hover_text(const std::string& word);

}  // namespace kest::lsp
