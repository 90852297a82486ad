// The parser core and module: statement gathering, the module line, expect,
// item recovery and the integer-literal check.
#include <gtest/gtest.h>

#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using namespace kest::testing;

struct ModuleCase {
    const char* source;
    const char* tree;
    const char* diagnostics;
};

class ModuleTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleTest, TreeAndDiagnostics) {
    const ModuleCase& c = GetParam();
    auto result = parse_source(c.source);
    EXPECT_EQ(print_tree(result->module.get()), c.tree) << c.source;
    EXPECT_EQ(result->diagnostics(), c.diagnostics) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Parser, ModuleTest,
    ::testing::Values(
        ModuleCase{"", "(Module 1:1 main)", ""},
        // Loose statements are gathered into one main returning i32, at the first statement.
        ModuleCase{"\n  print(1)\nx = 2",
                   "(Module 1:1 main (FuncDecl 2:3 main ret=i32 implicit_ret implicit_main body=(BlockStmt 2:3 "
                   "(ExprStmt 2:3 (CallExpr 2:3 print (LiteralExpr 2:9 \"1\"))) "
                   "(AssignStmt 3:1 x (LiteralExpr 3:5 \"2\")))))",
                   ""}));

}  // namespace
