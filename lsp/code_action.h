// The drawing-call quick fix: wrap a line that draws into an "every frame" block.
#pragma once

#include <string>
#include <string_view>

namespace kest::lsp {

// Whether the line calls background, fade, paint, circle, rect, line or text:
// the name as a whole word, then white space, then "(" (a search, anywhere).
bool has_drawing_call(std::string_view line);

// The JSON array of code actions for one line of a document's text; `uri` is
// the raw URI as the client wrote it. The fix is offered only when the text parses
// (with the beginner rewriting on) and the line belongs to a call of a builtin
// drawing function that is a statement of its own, alone on its lines; the edit
// covers all of those lines.
std::string compute_code_actions(const std::string& uri, const std::string& text, int line);

}  // namespace kest::lsp
