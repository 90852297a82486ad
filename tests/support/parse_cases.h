// Tables of (source, printed statements, diagnostics) for parser tests.
//
// With the environment variable KEST_PRINT_ACTUAL set, every row is also
// printed as it actually came out, written as a C++ table row, so that a table
// can be refreshed after a deliberate change and reviewed as a diff.
#pragma once

#include <cstddef>
#include <string>

namespace kest::testing {

struct ParseCase {
    const char* source;
    const char* statements;  // the statements gathered into main, printed one per line
    const char* diagnostics;  // "line:column message", one per line; all of them
};

void check_parse_cases(const ParseCase* begin, const ParseCase* end);

template <std::size_t N>
void check_parse_cases(const ParseCase (&cases)[N]) {
    check_parse_cases(cases, cases + N);
}

// A C++ string literal holding the text.
std::string cpp_literal(const std::string& text);

}  // namespace kest::testing
