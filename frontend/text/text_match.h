// Hand-written matchers for the text patterns of the beginner-syntax rewriting.
//
// Each function has exactly the meaning of the ECMAScript regular expression quoted
// above it, as std::regex runs it (leftmost match, first alternative and greedy or lazy
// quantifiers in priority order, `^`/`$` only at the ends of the subject, `.` anything
// but line feed and carriage return). std::regex recurses once per matched byte and
// overflows the stack on long lines; these scanners run in linear time and constant
// stack depth. tests/unit/text_match_test.cpp compares every one with std::regex.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frontend/text/source_map.h"

namespace kest::frontend {

// Capture groups 1 to 3 of a match (unused groups stay empty).
using Captures = std::array<std::string_view, 3>;

// Whole-line matches (as std::regex_match). The subject is one line without its
// line feed; a carriage return may stand anywhere in it.

// ^(\s*)every\s+frame\s*\{\s*$
std::optional<Captures> match_every_frame_line(std::string_view line);
// ^(\s*)repeat\s+(.+?)\s+times\s*\{\s*$
std::optional<Captures> match_repeat_line(std::string_view line);
// ^(\s*)for\s+each\s+([A-Za-z_][A-Za-z0-9_]*)\s+in\s+(.+)$
std::optional<Captures> match_for_each_line(std::string_view line);
// ^(\s*)say\s+(.+?)\s*;?\s*$
std::optional<Captures> match_say_line(std::string_view line);
// ^(\s*)ask\s+([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$
std::optional<Captures> match_ask_line(std::string_view line);
// ^(\s*)fade\s+(.+?)\s+by\s+(.+?)\s*;?\s*$
std::optional<Captures> match_fade_line(std::string_view line);

// Replacements of every match (as std::regex_replace with the default format), on
// one line without its line feed.

// \bask_number\s+("(?:\\.|[^"])*")  ->  read_number($1)
// When it replaces something and `map` is given, `map` receives where the output came from.
std::string replace_ask_number(std::string_view line, OffsetMap* map = nullptr);
// \bmake\s+([^{}\n]+?)\s*\{\s*([^{}\n]+?)\s*\}  ->  make_vec($1, || $2)
std::string replace_inline_make(std::string_view line, OffsetMap* map = nullptr);

// Searches over a whole text (as std::regex_search).

// ^((?:[ \t]*(?://[^\r\n]*)?\r?\n)*[ \t]*module\s+[A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)*\s*;?[ \t]*(?:\n|$))
// Answers the length of the match (group 1 is the whole match), or nullopt.
std::optional<std::size_t> match_module_prefix(std::string_view text);
// (^|\n)\s*(?:pub\s+)?(?:import|use)\s
bool has_import_or_use_line(std::string_view text);

// Iterated searches (as std::sregex_iterator, each search starting at the end of the
// previous match).

// \b(?:enum|variant)\s+[A-Za-z_][A-Za-z0-9_]*[^{;]*\{
// Answers the offset of the final opening brace of every match, in order.
std::vector<std::size_t> enum_header_braces(std::string_view text);

// \b([A-Z][A-Za-z0-9_]*)\b over text[begin, end): adds group 1 of every match.
void collect_capitalised_words(std::string_view text, std::size_t begin, std::size_t end,
                               std::unordered_set<std::string>& words);

// \b([A-Z][A-Za-z0-9_]*)\s*\{([^{}\n]*)\}
struct StructLiteralMatch {
    std::size_t name_begin = 0;  // offset of group 1
    std::string_view name;       // group 1
    std::string_view body;       // group 2
};
std::vector<StructLiteralMatch> struct_literal_matches(std::string_view text);

// The names N for which \b(?:struct|enum|variant|type)\s+N\b is found in the text.
std::unordered_set<std::string> declared_type_names(std::string_view text);

}  // namespace kest::frontend
