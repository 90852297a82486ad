// The thread rules on programs whose shape would make a naive search explode:
// a call chain of 100,000 functions below an async function (searched with an
// explicit stack), and 16 levels of structs with 4 fields at each level
// (4^15 paths, each type judged once per depth).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// G: i32 = 0, then f0 calls f1 ... f(n-1) assigns G, and `async fn entry` calls f0.
std::string call_chain_program(int length) {
    std::string text = "G: i32 = 0\n";
    for (int i = 0; i + 1 < length; ++i)
        text += "fn f" + std::to_string(i) + "() { f" + std::to_string(i + 1) + "() }\n";
    text += "fn f" + std::to_string(length - 1) + "() { G = 1 }\n";
    text += "async fn entry() { f0() }\n";
    text += "fn main() { }\n";
    return text;
}

std::string expected_chain_report(int length, const std::string& shown) {
    return "error " + std::to_string(length + 2) + ":10 async fn 'entry' cannot use the mutable global 'G': it calls " +
           shown + ", which uses it, and other threads could change it at the same time";
}

TEST(ThreadEntryChains, AShortChainIsShownWhole) {
    EXPECT_EQ(published_diagnostics(call_chain_program(3)),
              std::vector<std::string>{expected_chain_report(3, "entry -> f0 -> f1 -> f2")});
}

// A long chain shows its head and the function that uses the global.
TEST(ThreadEntryChains, ALongChainShowsItsHeadAndItsEnd) {
    std::string head = "entry";
    for (int i = 0; i < 30; ++i) head += " -> f" + std::to_string(i);
    EXPECT_EQ(published_diagnostics(call_chain_program(40)),
              std::vector<std::string>{expected_chain_report(40, head + " -> ... -> f39")});
}

TEST(ThreadEntryChains, AHundredThousandFunctionsDeep) {
    constexpr int kLength = 100000;
    std::string head = "entry";
    for (int i = 0; i < 30; ++i) head += " -> f" + std::to_string(i);
    EXPECT_EQ(published_diagnostics(call_chain_program(kLength)),
              std::vector<std::string>{
                  expected_chain_report(kLength, head + " -> ... -> f" + std::to_string(kLength - 1))});
}

// Many entries reaching one chain are each answered from what the first search learned.
TEST(ThreadEntryChains, ManyEntriesShareOneSearch) {
    std::string text = "G: i32 = 0\n";
    constexpr int kLength = 2000;
    for (int i = 0; i + 1 < kLength; ++i)
        text += "fn f" + std::to_string(i) + "() { f" + std::to_string(i + 1) + "() }\n";
    text += "fn f" + std::to_string(kLength - 1) + "() { G = 1 }\n";
    constexpr int kEntries = 2000;
    for (int i = 0; i < kEntries; ++i) text += "async fn e" + std::to_string(i) + "() { f0() }\n";
    text += "fn main() { }\n";
    const std::vector<std::string> published = published_diagnostics(text);
    ASSERT_EQ(published.size(), static_cast<std::size_t>(kEntries));
    EXPECT_NE(published.back().find("it calls e1999 -> f0 -> f1 -> "), std::string::npos) << published.back();
    EXPECT_NE(published.back().find(" -> ... -> f1999, which uses it"), std::string::npos) << published.back();
}

// S0 holds four S1 values, each four S2 values, ... down to S15, the deepest
// level that is still checked.
std::string nested_struct_program(const std::string& innermost_field) {
    std::string text;
    for (int level = 0; level < 15; ++level) {
        const std::string next = "S" + std::to_string(level + 1);
        text += "struct S" + std::to_string(level) + " { a: " + next + ", b: " + next + ", c: " + next +
                ", d: " + next + " }\n";
    }
    text += "struct S15 { " + innermost_field + " }\n";
    text += "fn share(s: S0) {\n"
            "    let t = spawn(|| s)\n"
            "    t.await\n"
            "}\n"
            "fn main() { }\n";
    return text;
}

TEST(SendableTypes, AWideDeepStructIsJudgedOncePerLevel) {
    EXPECT_EQ(published_diagnostics(nested_struct_program("v: i32")), std::vector<std::string>{});
}

TEST(SendableTypes, APartDeepInsideAWideStructIsNamedByItsPath) {
    const std::string path = "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.m";
    EXPECT_EQ(published_diagnostics(nested_struct_program("m: Mutex<i32>")),
              (std::vector<std::string>{
                  "error 18:13 spawned task cannot capture 's': its field '" + path +
                      "' holds a Mutex that is not inside an Arc",
                  "error 18:13 a task cannot return 'S0': its field '" + path +
                      "' holds a Mutex that is not inside an Arc"}));
}

}  // namespace
}  // namespace kest::testing

namespace kest::testing {
namespace {

// Tasks spawned inside tasks, as deep as the parser accepts: every task is
// open at once and each name is recorded in all of them; the futures nested
// past the checked depth are refused, nothing else.
TEST(NestedTasks, AsDeepAsTheParserAccepts) {
    constexpr int kDepth = 60;
    std::string text = "fn main() {\n    let x = 1\n    let t = ";
    for (int i = 0; i < kDepth; ++i) text += "spawn(|| ";
    text += "x";
    for (int i = 0; i < kDepth; ++i) text += ")";
    text += "\n    t.await\n}\n";
    const std::vector<std::string> published = published_diagnostics(text);
    ASSERT_FALSE(published.empty());
    for (const std::string& d : published)
        EXPECT_NE(d.find("': it is nested too deeply to be checked ("), std::string::npos) << d;
}

}  // namespace
}  // namespace kest::testing
