// Variables of loose statements are checked as lets are: a name used before the
// assignment that declares it is that one error, a first assignment inside a block
// is a variable that may be unused, and one never read that is a slip of the keys
// from a variable in sight is reported as the misspelling. Each row is a whole
// program and the exact list the server publishes for it.
#include <gtest/gtest.h>

#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

using testing::expect_rows;

TEST(BeginnerVariables, AMisspeltAssignmentIsNamed) {
    expect_rows({
        // The loop would never end: the flag it waits for is never set.
        {"found = false\nwhile !found {\n    fuond = true\n}\n",
         {"error 3:5 assignment to undeclared variable 'fuond'; did you mean 'found'?"}},
        {"found = false\nfuond = true\nsay found\n",
         {"error 2:1 assignment to undeclared variable 'fuond'; did you mean 'found'?"}},
        {"let found = false\nrepeat 3 times {\n    if !found {\n        fonud = true\n    }\n}\nsay found\n",
         {"error 4:9 assignment to undeclared variable 'fonud'; did you mean 'found'?"}},
        // Inside a function the same slip was an error already.
        {"fn main() {\n    let found = false\n    while !found {\n        fuond = true\n    }\n}\n",
         {"error 4:9 assignment to undeclared variable 'fuond'; did you mean 'found'?"}},
        // Only a variable declared before it and still in sight is one it misspells.
        {"fuond = true\nfound = false\nsay found\n",
         {"warning 1:1 unused variable 'fuond' (prefix with '_' to silence)"}},
        {"if true {\n    let found = 1\n    say found\n}\nfuond = 2\n",
         {"warning 5:1 unused variable 'fuond' (prefix with '_' to silence)"}},
        // A look-alike that is read is a variable of its own.
        {"found = false\nwhile !found {\n    fuond = true\n    say fuond\n    found = true\n}\n", {}},
        {"total = 0\nfor i in 0..3 {\n    totl = total + i\n    say totl\n}\n", {}},
    });
}

// Never read, a first assignment in a block warns as a let does; names that
// differ in a digit, or are too short to tell a slip, are only unused.
TEST(BeginnerVariables, NestedFirstAssignmentsAreTrackedAsUnused) {
    expect_rows({
        {"if true {\n    winner = \"me\"\n}\nsay \"done\"\n",
         {"warning 2:5 unused variable 'winner' (prefix with '_' to silence)"}},
        {"step1 = 1\nif true {\n    step2 = 2\n}\nsay step1\n",
         {"warning 3:5 unused variable 'step2' (prefix with '_' to silence)"}},
        {"x = 1\nif true {\n    y = 2\n}\nsay x\n", {"warning 3:5 unused variable 'y' (prefix with '_' to silence)"}},
        {"total = 0\nrepeat 3 times {\n    total = total + 1\n    best = total\n}\nsay best\nsay total\n", {}},
        {"if true {\n    _spare = 1\n}\nsay \"done\"\n", {}},
    });
}

// The message a let gets for a use before it, and only that one: the use counts,
// so the variable is not unused as well.
TEST(BeginnerVariables, AUseBeforeTheFirstAssignmentIsOneError) {
    expect_rows({
        {"say \"{score}\"\nscore = 10\n", {"error 1:7 use of identifier 'score' before its definition"}},
        {"if true {\n    say score\n}\nscore = 10\nsay score\n",
         {"error 2:9 use of identifier 'score' before its definition"}},
        {"fn main() {\n    println(score)\n    let score = 10\n}\n",
         {"error 2:13 use of identifier 'score' before its definition"}},
        // Later assignments are assignments: only the first declares.
        {"score = 1\nsay score\nscore = 2\nsay \"{score}\"\n", {}},
    });
}

}  // namespace
}  // namespace kest::frontend
