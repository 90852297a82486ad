// Beginner-syntax rewriting: source text to core syntax, before any token exists.
//
// Generated text stays on existing lines (a prefix on the first line of the code, a
// suffix after the last line), so diagnostics keep the editor's line numbers; only a
// `make` block written over several lines moves the lines after it up.
#pragma once

#include <string>

namespace kest::frontend {

struct DesugarResult {
    std::string text;              // the rewritten source text
    bool changed = false;          // beginner syntax, a wrapped main, or (for the lexer) an interpolation
    bool wrapped_main = false;     // the loose code was wrapped into a generated main
    bool beginner_syntax = false;  // some beginner form was rewritten or a struct declared
};

// `for_lexer` only decides whether an interpolated string counts as a change.
DesugarResult desugar_source(const std::string& text, bool for_lexer);

// The line rules (say, ask, repeat ... times, every frame, for each, fade ... by) and
// the one-line `ask_number` and `make` forms. Sets `beginner_syntax` when it changes a
// line, never clears it. Lines are joined with single line feeds, so a final line feed
// of the text is lost.
std::string desugar_beginner_lines(const std::string& text, bool& beginner_syntax);

// Appends a struct declaration to `declarations` for every capitalised name that a
// one-line struct literal uses but the text never declares, with field types guessed
// from the values; sets `beginner_syntax` when it appends one. Returns the text
// unchanged.
std::string declare_implicit_structs(std::string text, std::string& declarations, bool& beginner_syntax);

// Whether a plain or multi-line string literal of the text holds an interpolation.
bool has_implicit_interpolation(const std::string& text);

// The passes before the line rules, exposed for their tests.
// Replaces the word `is` outside strings and comments by `==`.
std::string rewrite_is_comparisons(const std::string& text, bool& beginner_syntax);
// Rewrites `make count { body }` (also over several lines) into make_vec(count, || body).
std::string rewrite_make_blocks(const std::string& text, bool& beginner_syntax);

}  // namespace kest::frontend
