/*
 * Runs tables of parser cases: each source is parsed, and its printed statements and diagnostics
 * are compared with the row's texts.
 */
#include "support/parse_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/parse_helpers.h"

namespace kest::testing {

// Escapes just the quote, the backslash and the line feed; other characters, tabs included, go
// through unchanged.
std::string cpp_literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
    return out + "\"";
}

void check_parse_cases(const ParseCase* begin, const ParseCase* end) {
    const bool print_actual = std::getenv("KEST_PRINT_ACTUAL") != nullptr;
    for (const ParseCase* c = begin; c != end; ++c) {
        auto parsed = parse_source(c->source);
        const std::string statements = print_statements(*parsed->module);
        const std::string diagnostics = parsed->diagnostics();
        if (print_actual) {
            // Printing does not depend on a mismatch, and the expectations below do not stop the
            // loop, so one run prints the whole table.
            std::printf("        {%s,\n         %s,\n         %s},\n", cpp_literal(c->source).c_str(),
                        cpp_literal(statements).c_str(), cpp_literal(diagnostics).c_str());
        }
        EXPECT_EQ(statements, c->statements) << c->source;
        EXPECT_EQ(diagnostics, c->diagnostics) << c->source;
    }
}

}  // namespace kest::testing
