// The parser core: the module line, gathering loose statements into `main`,
// the integer-literal check, expect with one error per position, and the
// cursor and recovery routines.
#include <gtest/gtest.h>

#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"
#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using namespace kest::frontend;
using namespace kest::testing;

// "name line:column" of the module, then one entry per declaration; the
// synthesized main is marked and its body printed.
std::string module_outline(const AstModule& module) {
    std::string out = module.name + " " + std::to_string(module.line) + ":" + std::to_string(module.column);
    for (const auto& decl : module.decls) {
        out += " | ";
        const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (!func) {
            out += "decl " + std::to_string(decl->line) + ":" + std::to_string(decl->column);
            continue;
        }
        out += "fn " + func->name + " " + std::to_string(func->line) + ":" + std::to_string(func->column);
        if (func->is_implicit_main) {
            out += " implicit ret=" + func->return_type + (func->implicit_return_type ? " implicit_ret " : " ") +
                   print_tree(func->body.get());
        }
    }
    return out;
}

struct ModuleCase {
    const char* source;
    const char* outline;
    const char* diagnostics;
};

class ModuleTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleTest, OutlineAndDiagnostics) {
    const ModuleCase& c = GetParam();
    auto result = parse_source(c.source);
    EXPECT_EQ(module_outline(*result->module), c.outline) << c.source;
    EXPECT_EQ(result->diagnostics(), c.diagnostics) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Parser, ModuleTest,
    ::testing::Values(
        ModuleCase{"", "main 1:1", ""},
        ModuleCase{"module app::net;\nfn f() { }", "app::net 1:8 | fn f 2:4", ""},
        ModuleCase{"module app\nfn f() { }", "app 1:8 | fn f 2:4", ""},
        // The name stays "main"; the rest of the broken line is skipped.
        ModuleCase{"module 1", "main 1:1", "1:8 expected module name"},
        ModuleCase{"module app::", "app 1:8", "1:13 expected module name after '::'"},
        // Loose statements, wherever they stand, become one main after every declaration,
        // positioned at the first of them.
        ModuleCase{"\n  print(1)\nfn f() { }\nx = 2",
                   "main 1:1 | fn f 3:4 | fn main 2:3 implicit ret=i32 implicit_ret (BlockStmt 2:3 (ExprStmt 2:3 "
                   "(CallExpr 2:3 print (LiteralExpr 2:9 \"1\"))) (AssignStmt 4:1 x (LiteralExpr 4:5 \"2\")))",
                   ""},
        // With a written main the loose statements are reported and dropped.
        ModuleCase{"fn f() { }\n  print(1)\nfn main() { }\nx()", "main 1:1 | fn f 1:4 | fn main 3:4",
                   "2:3 statements outside a function cannot be used together with 'fn main'"},
        // A prefixed literal the lexer could not convert.
        ModuleCase{"x = 0x + 0b",
                   "main 1:1 | fn main 1:1 implicit ret=i32 implicit_ret (BlockStmt 1:1 (AssignStmt 1:1 x (BinaryExpr "
                   "1:8 + (LiteralExpr 1:5 \"0x\") (LiteralExpr 1:10 \"0b\"))))",
                   "1:5 invalid integer literal '0x'"}));

TEST(ParserModule, InvalidIntegerLiteralCarriesHelpAndIsReportedOncePerPosition) {
    // Macro expansion may copy a token; the copy keeps its position.
    TokenList tokens = lex_for_test("x = 0x");
    tokens.insert(tokens.end() - 1, tokens[2]);
    DiagnosticEngine engine;
    Parser parser(tokens, &engine);
    parser.parse_module();
    ASSERT_GE(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "invalid integer literal '0x'");
    EXPECT_EQ(engine.diagnostics[0].help, "it needs at least one digit after the prefix and must fit in 64 bits (i64)");
    int reports = 0;
    for (const Diagnostic& d : engine.diagnostics) reports += d.message == "invalid integer literal '0x'";
    EXPECT_EQ(reports, 1);
}

TEST(ParserModule, MainConflictCarriesHelp) {
    auto result = parse_source("go()\nfn main() { }");
    ASSERT_EQ(result->engine.diagnostics.size(), 1u);
    EXPECT_EQ(result->engine.diagnostics[0].help, "move them into main, or remove main so they run as the program");
}

// Expect reports once per token position: the second failure at the same
// token moves past it silently; EndOfFile is never skipped, so each failure
// there reports.
TEST(ParserExpect, OneReportPerPositionAndNoneSkipsEndOfFile) {
    const StatementCase rows[] = {
        // The name and the '=' both fail at `5`: one report, and `5` is skipped.
        {"let 5", "(VarDeclStmt 1:1 let:auto (LiteralExpr 1:6 \"0\"))",
         "1:5 expected variable name after 'let'"},
        {"let", "(VarDeclStmt 1:1 let:auto (LiteralExpr 1:4 \"0\"))",
         "1:4 expected variable name after 'let'"},
    };
    for (const StatementCase& row : rows) expect_statements(row);
}

TEST(ParserExpect, ConsumesTheExpectedTokenAndRecordsTheErrorPosition) {
    DiagnosticEngine engine;
    Parser parser(lex_for_test("a ; b"), &engine);
    EXPECT_TRUE(parser.expect(TokenKind::Identifier, "name"));
    EXPECT_EQ(parser.pos, 1u);
    EXPECT_FALSE(parser.expect(TokenKind::Identifier, "name"));
    EXPECT_EQ(parser.pos, 1u);
    EXPECT_EQ(parser.last_error_pos, 1u);
    EXPECT_FALSE(parser.expect(TokenKind::Comma, "comma"));
    EXPECT_EQ(parser.pos, 2u);
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "name");
    EXPECT_EQ(engine.diagnostics[0].column, 3);
}

TEST(ParserCursor, ReadsAreGuardedAtBothEnds) {
    DiagnosticEngine engine;
    Parser parser(lex_for_test("a"), &engine);
    // Before anything was consumed there is no token before the cursor.
    EXPECT_EQ(parser.previous().kind, TokenKind::EndOfFile);
    EXPECT_EQ(parser.previous().text, "");
    EXPECT_EQ(parser.peek_at(5).kind, TokenKind::EndOfFile);
    EXPECT_TRUE(parser.check_next(TokenKind::EndOfFile));
    parser.advance();
    EXPECT_TRUE(parser.is_at_end());
    EXPECT_FALSE(parser.check(TokenKind::EndOfFile));
    EXPECT_FALSE(parser.check_next(TokenKind::EndOfFile));
    parser.advance();  // stays at EndOfFile
    EXPECT_EQ(parser.pos, 1u);
    EXPECT_EQ(parser.previous().text, "a");
}

TEST(ParserCursor, AnInputWithoutEndOfFileGetsOne) {
    DiagnosticEngine engine;
    TokenList tokens = lex_for_test("a");
    tokens.pop_back();
    Parser parser(tokens, &engine);
    ASSERT_EQ(parser.tokens.size(), 2u);
    EXPECT_EQ(parser.tokens.back().kind, TokenKind::EndOfFile);
}

struct RecoveryCase {
    const char* source;
    std::size_t start;
    std::size_t stop;
};

TEST(ParserRecovery, StatementRecoveryStopsAtStatementStarts) {
    const RecoveryCase rows[] = {
        {"a b let c", 0, 2},  // before a statement keyword
        {"a b ; c", 0, 3},    // past a ';'
        {"a } b", 0, 1},      // at a '}'
        {"a ; b", 2, 2},      // right after a ';' it does not move
        {"a b", 0, 2},        // at the end
        {"a match x", 0, 1},
    };
    for (const RecoveryCase& row : rows) {
        DiagnosticEngine engine;
        Parser parser(lex_for_test(row.source), &engine);
        parser.pos = row.start;
        parser.synchronize_statement();
        EXPECT_EQ(parser.pos, row.stop) << row.source;
    }
}

TEST(ParserRecovery, ItemRecoveryMovesAtLeastOneToken) {
    const RecoveryCase rows[] = {
        {"5 ; fn f", 0, 2},   // past the ';'
        {"a b } c", 0, 3},    // past the '}'
        {"a b struct", 0, 2}, // before an item keyword
        {"fn fn", 0, 1},      // moves past the first even when it starts an item
        {"", 0, 0},
    };
    for (const RecoveryCase& row : rows) {
        DiagnosticEngine engine;
        Parser parser(lex_for_test(row.source), &engine);
        parser.pos = row.start;
        parser.synchronize_item();
        EXPECT_EQ(parser.pos, row.stop) << row.source;
    }
}

TEST(ParserRecovery, ItemStarts) {
    const struct {
        const char* source;
        bool starts;
    } rows[] = {
        {"/// doc", true}, {"import a", true}, {"fn f", true},    {"struct S", true}, {"enum E", true},
        {"trait T", true}, {"impl T", true},   {"const X", true}, {"type T", true},   {"use a", true},
        {"pub fn", true},  {"async fn", true}, {"variant V", true}, {"extern fn", true}, {"#[test]", true},
        {"count: i32 = 0", true}, {"module m", false}, {"let x", false}, {"count = 0", false}, {"", false},
    };
    for (const auto& row : rows) {
        DiagnosticEngine engine;
        Parser parser(lex_for_test(row.source), &engine);
        EXPECT_EQ(parser.at_item_start(), row.starts) << row.source;
    }
}

}  // namespace
