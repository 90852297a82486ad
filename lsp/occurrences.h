// Where a name occurs: in the current document (token rules with scopes) and in
// other documents of the workspace (public top-level names only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/source_map.h"
#include "frontend/string_scan.h"
#include "frontend/token.h"

namespace kest::lsp {

struct Occurrence {
    int32_t line = 0;       // 0-based
    int32_t character = 0;  // 0-based, in bytes
    bool is_declaration = false;
};

// Every occurrence of the identifier at (line, character) in text, lexed without
// source rewriting. `name` receives the identifier's text when one is found. A macro
// parameter ($x) is found within its macro definition only, as the name after its
// '$' (so `name` is "x" and each occurrence starts after the '$'); `local_only`, when
// given, is then set, since no other document can use it.
std::vector<Occurrence> find_occurrences(const std::string& text, int32_t line, int32_t character,
                                         std::string& name, bool* local_only = nullptr);

// Names equal to `name` inside the {..} interpolations of the plain string whose
// opening quote is at `quote` of one line (0-based `line0`), in text order: a name
// counts when a '.' stands before it exactly when `after_dot` is set. Strings nested
// in interpolations are scanned too, to a bounded depth.
void scan_interpolated_names(frontend::InterpolationScanner& scan, const std::string& line_text, size_t quote,
                             const std::string& name, bool after_dot, int32_t line0, std::vector<Occurrence>& out);

// The interpolation scanner of one line at a time, for a walk that goes forward
// through the lines: asking again for the same line reuses its remembered answers.
class LineScanners {
public:
    frontend::InterpolationScanner& at(const std::vector<std::string>& lines, size_t line0);

private:
    std::optional<frontend::InterpolationScanner> scanner_;
    size_t line_ = 0;
};

// Names equal to `name` inside the {..} interpolations of the triple-quoted string whose
// first quote is at byte `quote` of line `line0` (0-based) of `lines`, as for
// scan_interpolated_names. Such a string may span lines; each interpolation lies on one.
void scan_triple_quoted_names(LineScanners& scanners, const std::vector<std::string>& lines, size_t line0,
                              size_t quote, const std::string& name, bool after_dot, std::vector<Occurrence>& out);

struct TopLevelDecl {
    std::string name;
    bool is_pub = false;
};

// The document's tokens lexed with source rewriting on; empty when lexing fails.
// `positions`, when given, receives how token positions map back to the written text.
std::vector<frontend::Token> lex_document(const std::string& text);
std::vector<frontend::Token> lex_document(const std::string& text, frontend::SourceMap* positions);

// With `positions`, declarations that the rewriting generated are left out.
void collect_top_level_decls(const std::vector<frontend::Token>& tokens, std::vector<TopLevelDecl>& out,
                             const frontend::SourceMap* positions = nullptr);

bool is_public_top_level_name(const std::string& text, const std::string& name);

// Uses of name in another document, at positions of that document's own text.
std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::string& name);
// The same search over the text's tokens and positions as lex_document gives them.
std::vector<Occurrence> find_external_occurrences(const std::string& text, const std::vector<frontend::Token>& tokens,
                                                  const frontend::SourceMap& positions, const std::string& name);

}  // namespace kest::lsp
