// What a rename is checked against before it is sent: the words it may not touch,
// the names it may not take, and the errors its result would publish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lsp/occurrences.h"

namespace kest::lsp {

// The text a rename writes over one occurrence: a shorthand names a field and a local
// at once, so both are written out, keeping the side that is not renamed.
std::string rename_edit_text(const Occurrence& o, bool member, const std::string& old_name,
                             const std::string& new_name);

// The text with every occurrence renamed; `renamed`, when given, receives where the new
// name stands in the result, in the order of `found` (line -1 for an occurrence that does
// not hold the old name, which is left as it is).
std::string apply_rename(const std::string& text, const std::vector<Occurrence>& found, bool member,
                         const std::string& old_name, const std::string& new_name,
                         std::vector<Occurrence>* renamed = nullptr);

// The error messages the document publishes when analysed alone: its syntax errors, or,
// when it parses, the errors of the analysis.
std::vector<std::string> analysis_errors(const std::string& text);

// The first message of `after` that `before` does not account for, read with the old
// name as the new one (each message of `before` accounts for one of `after`); "" when
// every one is accounted for.
std::string first_new_error(const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::string& old_name, const std::string& new_name);

// Why the word at (line, character) is not the user's to rename whatever the program
// declares: a module's name or a macro fragment kind; "" when neither.
std::string word_refusal(const std::string& text, int32_t line, int32_t character);

// Whether `word` stands in the text as a whole word (comments and strings included: a
// doubt counts as a use).
bool mentions_word(const std::string& text, const std::string& word);

// Whether the text takes anything from module `module` ("a::b"): `use module::...`,
// `import module`, or `import "dir/module.kest"`.
bool imports_module(const std::string& text, const std::string& module);

// What the language itself gives a name: "a builtin of the language" (a function,
// constant or macro), "a builtin type of the language" (a type, variant or trait) or "a
// word of the language" (one the beginner rewriting or a macro definition reads); "" for a
// name it leaves to the program.
std::string builtin_kind(const std::string& name);

}  // namespace kest::lsp
