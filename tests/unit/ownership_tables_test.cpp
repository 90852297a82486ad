// The checker's per-function tables: node numbers emptied by a new generation
// and names in scope in a table of their own must forget what the last
// function left, keep everything across growth, and a function's variables,
// made from the last function's, must carry none of their answers over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ownership/name_slots.h"
#include "frontend/ownership/node_numbers.h"
#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

TEST(OwnershipTables, NodeNumbersForgetWhatAClearLeftAndKeepAllThroughGrowth) {
    std::vector<int> nodes(1000);
    NodeNumbers table;
    for (int i = 0; i < 300; ++i) table.set(&nodes[i], i);
    table.clear();
    for (int i = 0; i < 300; ++i) EXPECT_EQ(table.find(&nodes[i]), nullptr) << i;
    // More than the table held before: it grows while earlier slots are stale.
    for (int i = 100; i < 1000; ++i) table.set(&nodes[i], -i);
    for (int i = 0; i < 1000; ++i) {
        const int32_t* found = table.find(&nodes[i]);
        if (i < 100) {
            EXPECT_EQ(found, nullptr) << i;
        } else {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, -i);
        }
    }
    // A small function after a large one: the table is made small again.
    table.clear();
    table.set(&nodes[7], 70);
    table.set(&nodes[7], 71);
    ASSERT_NE(table.find(&nodes[7]), nullptr);
    EXPECT_EQ(*table.find(&nodes[7]), 71);
    EXPECT_EQ(table.find(&nodes[8]), nullptr);
    EXPECT_EQ(table.find(nullptr), nullptr);
}

TEST(OwnershipTables, NameSlotsKeepEveryNameThroughGrowth) {
    NameSlots names;
    EXPECT_EQ(names.find("x"), -1);
    std::vector<int32_t> entries;
    for (int i = 0; i < 500; ++i) {
        const int32_t entry = names.entry_of("name_" + std::to_string(i));
        names.value(entry) = i;
        entries.push_back(entry);
    }
    for (int i = 0; i < 500; ++i) {
        const std::string name = "name_" + std::to_string(i);
        EXPECT_EQ(names.entry_of(name), entries[static_cast<std::size_t>(i)]) << name;
        EXPECT_EQ(names.find(name), i) << name;
    }
    EXPECT_EQ(names.find("name_"), -1);
    EXPECT_EQ(names.find("name_5000"), -1);
    EXPECT_EQ(names.find(""), -1);
    names.value(names.entry_of("")) = 9;
    EXPECT_EQ(names.find(""), 9);
}

}  // namespace
}  // namespace kest::frontend

namespace kest::testing {
namespace {

// The same names in one function after another, with types that move and types
// that copy, references and shadowing: each function is judged on its own.
TEST(OwnershipTables, AFunctionsVariablesCarryNothingFromTheLastOne) {
    expect_rows({
        {"fn first(r: &string) -> i32 {\n"
         "    let s = \"text\"\n"
         "    let t = s\n"
         "    println(t)\n"
         "    return 1\n"
         "}\n"
         "fn second(r: i32) -> i32 {\n"
         "    let s = 4\n"
         "    let t = s\n"
         "    let u = s\n"
         "    return r + t + u\n"
         "}\n"
         "fn third() {\n"
         "    let s = 5\n"
         "    if s > 0 {\n"
         "        let s = \"moved\"\n"
         "        let t = s\n"
         "        println(s)\n"
         "        println(t)\n"
         "    }\n"
         "    println(s)\n"
         "}\n"
         "fn main() {\n"
         "    println(first(&\"a\"))\n"
         "    println(second(2))\n"
         "    third()\n"
         "}\n",
         {"error 18:17 use of moved value: 's'"}},
        // The uses of the first function's variables, late in its body, are
        // not the uses of the second's: the borrow in r ends where r is last used.
        {"fn first() -> i32 {\n"
         "    let a = 1\n"
         "    let b = 2\n"
         "    println(b)\n"
         "    println(b)\n"
         "    println(b)\n"
         "    println(a + b)\n"
         "    println(a + b)\n"
         "    return a + b\n"
         "}\n"
         "fn second() -> i32 {\n"
         "    let mut x = 1\n"
         "    let r = &mut x\n"
         "    println(r)\n"
         "    return x\n"
         "}\n"
         "fn main() {\n"
         "    println(first() + second())\n"
         "}\n",
         {}},
    });
}

}  // namespace
}  // namespace kest::testing
