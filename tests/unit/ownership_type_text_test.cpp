// The checker's list splitting of type texts: pieces cut at top-level commas only,
// each trimmed, with the arrow of a function type closing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {
namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};

TEST(OwnershipTypeText, SplitTopLevelCutsOnlyOutsideBrackets) {
    const SplitCase cases[] = {
        {"", {""}},
        {"i32", {"i32"}},
        {"  i32 ,string  ", {"i32", "string"}},
        {"HashMap<string, Vec<i32>>, (i32, bool)", {"HashMap<string, Vec<i32>>", "(i32, bool)"}},
        {"[i32; 3], fn(i32, i32) -> i32, u8", {"[i32; 3]", "fn(i32, i32) -> i32", "u8"}},
        {"fn() -> Vec<(a, b)>, c", {"fn() -> Vec<(a, b)>", "c"}},
        {"a,,b,", {"a", "", "b", ""}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(checker_text::split_top_level(c.text), c.pieces) << c.text;
    }
}

}  // namespace
}  // namespace kest::frontend
