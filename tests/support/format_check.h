// The check that the formatting request makes of its output, applied to what a formatter
// test printed, so that every input of the formatter's tables is checked too.
#pragma once

#include <string>

namespace kest::testing {

// When the formatting request would format `input`, its check accepts `output` (the
// formatter's text for it) as the same program.
void expect_check_accepts(const std::string& input, const std::string& output);

}  // namespace kest::testing
