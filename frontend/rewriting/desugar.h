// Beginner-syntax rewriting: source text to core syntax, before any token exists.
//
// Generated text stays on existing lines (implicit struct declarations go on the first
// line of the code); only a `make` block written over several lines moves the lines after
// it up. The result carries a map from the rewritten text back to the written one, so
// that every position shown to the user is one of the text as written.
#pragma once

#include <string>
#include <vector>

#include "frontend/text/source_map.h"

namespace kest::frontend {

struct DesugarResult {
    std::string text;              // the rewritten source text
    bool changed = false;          // beginner syntax, or (for the lexer) an interpolation
    bool beginner_syntax = false;  // some beginner form was rewritten or a struct declared
    OffsetMap map;                 // offsets of `text` to offsets of the written text
};

// `for_lexer` only decides whether an interpolated string counts as a change.
DesugarResult desugar_source(const std::string& text, bool for_lexer);
// The same result, always running every pass: a text that no rule can change skips
// them in desugar_source. Exposed for the test that the two agree.
DesugarResult desugar_source_every_pass(const std::string& text, bool for_lexer);

// The line rules (say, ask, repeat ... times, every frame, for each, fade ... by) and
// the one-line `ask_number` and `make` forms. Sets `beginner_syntax` when it changes a
// line, never clears it. Lines are joined with single line feeds, so a final line feed
// of the text is lost. A trailing line comment is kept after the rewritten statement.
std::string desugar_beginner_lines(const std::string& text, bool& beginner_syntax, OffsetMap* map = nullptr);

// Appends a struct declaration to `declarations` for every capitalised name that a
// one-line struct literal uses but the text never declares, with field types guessed
// from the values; sets `beginner_syntax` when it appends one. Returns the text
// unchanged. `origins`, when given, maps each appended declaration to the literal's type
// name in the text.
std::string declare_implicit_structs(std::string text, std::string& declarations, bool& beginner_syntax,
                                     OffsetMap* origins = nullptr);

// Whether a plain or multi-line string literal of the text holds an interpolation.
bool has_implicit_interpolation(const std::string& text);

// The passes before the line rules, exposed for their tests.
// Replaces the word `is` outside strings and comments by `==`.
std::string rewrite_is_comparisons(const std::string& text, bool& beginner_syntax);
// Rewrites `make count { body }` (also over several lines) into make_vec(count, || body).
std::string rewrite_make_blocks(const std::string& text, bool& beginner_syntax, OffsetMap* map = nullptr);

}  // namespace kest::frontend
