// Where a name occurs: in the current document (token rules with scopes) and in
// other documents of the workspace (public top-level names only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/text/source_map.h"
#include "frontend/text/string_scan.h"
#include "frontend/lexer/token.h"

namespace kest::lsp {

// Where a member's name stands, for telling the members of different types apart.
enum class MemberPlace : uint8_t {
    Other,         // a named argument, or not a member
    Declaration,   // a field or variant in its type's body, or a method in an impl or trait
    AfterDot,      // `x.name`
    LiteralField,  // `T { name: v }`, a struct pattern's field, a shorthand
    AfterPath,     // `T::name`
};

// Which kind of member a place names: a field and a method of one name are two things.
enum class MemberKind : uint8_t {
    Any,     // not told by the place alone (`T::name`: a variant or an associated function)
    Field,   // a field or variant: `x.name`, `T { name: v }`, a field in its struct's body
    Method,  // `fn name` in an impl or trait, a call `x.name()`
};

struct Occurrence {
    Occurrence() = default;
    Occurrence(int32_t line, int32_t character, bool is_declaration = false, bool shorthand = false)
        : line(line), character(character), is_declaration(is_declaration), shorthand(shorthand) {}

    int32_t line = 0;       // 0-based
    int32_t character = 0;  // 0-based, in bytes
    bool is_declaration = false;
    // The name stands for a field and a local at once (`Point { x }`, `P { x, .. }`): a
    // rename must write both out, or one of the two would change meaning.
    bool shorthand = false;
    // Filled by the scoped search for a member: the type the place names (the struct,
    // enum or impl type; the literal's type; the path before '::'), the trait of an
    // impl or trait block, and for AfterDot where its '.' stands.
    MemberPlace place = MemberPlace::Other;
    std::string owner;
    std::string trait;
    int32_t dot_line = -1;
    int32_t dot_character = -1;
    MemberKind kind = MemberKind::Any;
};

// What the name at the cursor turned out to be.
struct OccurrenceTarget {
    std::string name;     // as for find_occurrences
    bool member = false;  // a field, method or variant, or a name after '.' or '::'
    bool local = false;   // a local, parameter or pattern binding: no other document sees it
    bool declared_here = false;  // a plain name the document declares at the top level
    // For a plain name: the modules whose `use` line (or a `module::name` path at the
    // cursor) names it, and those the document takes everything from.
    std::vector<std::string> named_from, glob_from;
    int32_t line = -1;    // where the target's own name stands (0-based, bytes)
    int32_t character = -1;
};

// The scoped search: a local, parameter, closure parameter or pattern binding is its
// own name (the binding and the uses it reaches, within its scope); any other plain
// name is searched in the whole file, leaving out the locals that hide it. A name
// inside an interpolation at the cursor is a target too. Meant for a text that parses;
// the search above is the answer for one that does not.
// Uses, in another document, of the public top-level `name` of module `module` ("a::b"):
// where the document brings it in (`use module::name`, `use module::{name, ..}`,
// `use module::*`, or `module::name` after `import module`), and not where a local,
// a field, a member after '.' or the document's own declaration means another thing.
std::vector<Occurrence> find_importer_occurrences(const std::string& text, const std::string& name,
                                                  const std::string& module);

// The document's own top-level `name` wherever it is meant: every plain use that no
// local hides, and `x::name`.
std::vector<Occurrence> find_free_occurrences(const std::string& text, const std::string& name);

// A file's module: its `module` line, else its file name without ".kest".
std::string module_name_of(const std::string& text, const std::string& path);

std::vector<Occurrence> find_scoped_occurrences(const std::string& text, int32_t line, int32_t character,
                                                OccurrenceTarget& target);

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

}  // namespace kest::lsp
