/*
 * Reads the input for formatting and asks the formatter's own check whether the output still holds
 * the same program.
 */
#include "support/format_check.h"

#include <gtest/gtest.h>

#include "lsp/formatting.h"

namespace kest::testing {

void expect_check_accepts(const std::string& input, const std::string& output) {
    lsp::FormattingReading reading = lsp::read_for_formatting(input);
    // Input with any status but Parsed ends here without an expectation, so it passes.
    if (reading.status != lsp::FormattingReading::Parsed) return;
    EXPECT_TRUE(lsp::reads_as_same_program(reading.module.get(), output)) << "--- input\n"
                                                                          << input << "--- formatted\n"
                                                                          << output;
}

}  // namespace kest::testing
