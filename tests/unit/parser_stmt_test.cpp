// Blocks and simple statements: dispatch, declarations, destructuring,
// assignments with their lowered forms, local functions, return, break,
// defer, scope, and blocks read as values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/syntax/parser.h"
#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using namespace kest::frontend;
using namespace kest::testing;

// A row pairs source text with the printed tree and the diagnostics, so a faulty row pins both the
// message and the tree that recovery leaves. Where an expression is missing, the parser puts a
// literal `0` at the place it was looking: `let value` has 9 characters, so the filler and the
// error both stand at 1:10. Where a name is missing, the token before it lends its text and
// position: `let 5` declares a variable called `let` at 1:1, and `let (a, 1) = pair` binds `,` as
// element 1. Changing a filler breaks these rows even if the message stays the same.
TEST(ParserStatements, Table) {
    // Compound forms are lowered to a plain assignment of a binary expression, and the new node
    // takes the position of the target: `obj.field += 1` prints both at 1:4, the dot. The `1` that
    // `x++` adds has no token of its own, so it also stands at 1:1, while the `2` of `count -= 2`
    // keeps its real 1:10. A plain name prints bare, any other target as `target=`. In `bind=`
    // lists the last part is the element index, or the field name for brace patterns: `y: py`
    // prints as `py@1:16:y`.
    const StatementCase rows[] = {
        {"x++",
         "(AssignStmt 1:1 x (BinaryExpr 1:1 + (IdentifierExpr 1:1 x) (LiteralExpr 1:1 \"1\")))",
         ""},
        {"x++;",
         "(AssignStmt 1:1 x (BinaryExpr 1:1 + (IdentifierExpr 1:1 x) (LiteralExpr 1:1 \"1\")))",
         ""},
        {"x--",
         "(AssignStmt 1:1 x (BinaryExpr 1:1 - (IdentifierExpr 1:1 x) (LiteralExpr 1:1 \"1\")))",
         ""},
        {"count -= 2",
         "(AssignStmt 1:1 count (BinaryExpr 1:1 - (IdentifierExpr 1:1 count) (LiteralExpr 1:10 \"2\")))",
         ""},
        {"x **= 2",
         "(AssignStmt 1:1 x (BinaryExpr 1:1 ** (IdentifierExpr 1:1 x) (LiteralExpr 1:7 \"2\")))",
         ""},
        {"x <<= 1; y >>= 2; z ^= 3; w |= 4; v &= 5; u %= 6; t /= 7; s *= 8; r += 9",
         "(AssignStmt 1:1 x (BinaryExpr 1:1 << (IdentifierExpr 1:1 x) (LiteralExpr 1:7 \"1\")))\n(AssignStmt 1:10 y (BinaryExpr 1:10 >> (IdentifierExpr 1:10 y) (LiteralExpr 1:16 \"2\")))\n(AssignStmt 1:19 z (BinaryExpr 1:19 ^ (IdentifierExpr 1:19 z) (LiteralExpr 1:24 \"3\")))\n(AssignStmt 1:27 w (BinaryExpr 1:27 | (IdentifierExpr 1:27 w) (LiteralExpr 1:32 \"4\")))\n(AssignStmt 1:35 v (BinaryExpr 1:35 & (IdentifierExpr 1:35 v) (LiteralExpr 1:40 \"5\")))\n(AssignStmt 1:43 u (BinaryExpr 1:43 % (IdentifierExpr 1:43 u) (LiteralExpr 1:48 \"6\")))\n(AssignStmt 1:51 t (BinaryExpr 1:51 / (IdentifierExpr 1:51 t) (LiteralExpr 1:56 \"7\")))\n(AssignStmt 1:59 s (BinaryExpr 1:59 * (IdentifierExpr 1:59 s) (LiteralExpr 1:64 \"8\")))\n(AssignStmt 1:67 r (BinaryExpr 1:67 + (IdentifierExpr 1:67 r) (LiteralExpr 1:72 \"9\")))",
         ""},
        {"obj.field += 1",
         "(AssignStmt 1:4 target=(MemberAccessExpr 1:4 field (IdentifierExpr 1:1 obj)) (BinaryExpr 1:4 + (MemberAccessExpr 1:4 field (IdentifierExpr 1:1 obj)) (LiteralExpr 1:14 \"1\")))",
         ""},
        {"a[i] -= 1",
         "(AssignStmt 1:2 target=(IndexExpr 1:2 (IdentifierExpr 1:1 a) (IdentifierExpr 1:3 i)) (BinaryExpr 1:2 - (IndexExpr 1:2 (IdentifierExpr 1:1 a) (IdentifierExpr 1:3 i)) (LiteralExpr 1:9 \"1\")))",
         ""},
        {"*p += 1",
         "(AssignStmt 1:1 target=(UnaryExpr 1:1 * (IdentifierExpr 1:2 p)) (BinaryExpr 1:1 + (UnaryExpr 1:1 * (IdentifierExpr 1:2 p)) (LiteralExpr 1:7 \"1\")))",
         ""},
        {"items[i] = v",
         "(AssignStmt 1:6 target=(IndexExpr 1:6 (IdentifierExpr 1:1 items) (IdentifierExpr 1:7 i)) (IdentifierExpr 1:12 v))",
         ""},
        {"self = other",
         "(AssignStmt 1:1 target=(SelfExpr 1:1) (IdentifierExpr 1:8 other))",
         ""},
        {"self.count = 0",
         "(AssignStmt 1:5 target=(MemberAccessExpr 1:5 count (SelfExpr 1:1)) (LiteralExpr 1:14 \"0\"))",
         ""},
        {"*p = 3",
         "(AssignStmt 1:1 target=(UnaryExpr 1:1 * (IdentifierExpr 1:2 p)) (LiteralExpr 1:6 \"3\"))",
         ""},
        {"foo(1)",
         "(ExprStmt 1:1 (CallExpr 1:1 foo (LiteralExpr 1:5 \"1\")))",
         ""},
        {"a.b.c()",
         "(ExprStmt 1:1 (MethodCallExpr 1:4 c (MemberAccessExpr 1:2 b (IdentifierExpr 1:1 a))))",
         ""},
        {"obj.count++",
         "(ExprStmt 1:1 (MemberAccessExpr 1:4 count (IdentifierExpr 1:1 obj)))\n(ExprStmt 1:10 (LiteralExpr 1:10 \"0\"))",
         "1:10 expected expression"},
        {"f(a b)",
         "(ExprStmt 1:1 (CallExpr 1:1 f (IdentifierExpr 1:3 a)))",
         "1:5 expected ')'"},
        {"f(1 +) += 2",
         "(AssignStmt 1:1 target=(CallExpr 1:1 f (BinaryExpr 1:5 + (LiteralExpr 1:3 \"1\") (LiteralExpr 1:6 \"0\"))) (BinaryExpr 1:1 + (CallExpr 1:1 f (BinaryExpr 1:5 + (LiteralExpr 1:3 \"1\") (LiteralExpr 1:6 \"0\"))) (LiteralExpr 1:11 \"2\")))",
         "1:6 expected expression"},
        {"let value = 5",
         "(VarDeclStmt 1:5 value:auto (LiteralExpr 1:13 \"5\"))",
         ""},
        {"let mut value = 5",
         "(VarDeclStmt 1:9 value:auto mut (LiteralExpr 1:17 \"5\"))",
         ""},
        {"let value: i32 = 5",
         "(VarDeclStmt 1:5 value:i32 (LiteralExpr 1:18 \"5\"))",
         ""},
        {"let value",
         "(VarDeclStmt 1:5 value:auto (LiteralExpr 1:10 \"0\"))",
         "1:10 expected '='"},
        {"let 5",
         "(VarDeclStmt 1:1 let:auto (LiteralExpr 1:6 \"0\"))",
         "1:5 expected variable name after 'let'"},
        {"let",
         "(VarDeclStmt 1:1 let:auto (LiteralExpr 1:4 \"0\"))",
         "1:4 expected variable name after 'let'"},
        {"let (a, b) = pair",
         "(DestructureStmt 1:5 tuple type=auto bind=[a@1:6:0 b@1:9:1] (IdentifierExpr 1:14 pair))",
         ""},
        {"let (a, b): (i32, i32) = pair",
         "(DestructureStmt 1:5 tuple type=\"(i32, i32)\" bind=[a@1:6:0 b@1:9:1] (IdentifierExpr 1:26 pair))",
         ""},
        {"let () = unit",
         "(DestructureStmt 1:5 tuple type=auto (IdentifierExpr 1:10 unit))",
         ""},
        // A `_` binds nothing and keeps its place: `b` is still element 1.
        {"let (a, _) = pair",
         "(DestructureStmt 1:5 tuple type=auto bind=[a@1:6:0 _@1:9:1] (IdentifierExpr 1:14 pair))",
         ""},
        {"let (_, b) = pair",
         "(DestructureStmt 1:5 tuple type=auto bind=[_@1:6:0 b@1:9:1] (IdentifierExpr 1:14 pair))",
         ""},
        {"let mut (a, b) = pair",
         "(DestructureStmt 1:9 tuple type=auto bind=[a@1:10:0 b@1:13:1] (IdentifierExpr 1:18 pair))",
         ""},
        {"let (a, 1) = pair",
         "(DestructureStmt 1:5 tuple type=auto bind=[a@1:6:0 ,@1:7:1] (LiteralExpr 1:10 \"0\"))",
         "1:9 expected variable name in tuple pattern"},
        {"let Point { x, y: py } = p",
         "(DestructureStmt 1:5 brace field type=Point bind=[x@1:13:x py@1:16:y] (IdentifierExpr 1:26 p))",
         ""},
        {"let point { x } = p",
         "(VarDeclStmt 1:5 point:auto (BlockExpr 1:11 (BlockStmt 1:11 end=1)))",
         "1:11 expected '='"},
        {"let Point { x, y: 3 } = p",
         "(DestructureStmt 1:5 brace field type=Point bind=[x@1:13:x :@1:16:y] (LiteralExpr 1:21 \"0\"))",
         "1:19 expected a variable name after ':'"},
        {"let Point { x } p",
         "(DestructureStmt 1:5 brace field type=Point bind=[x@1:13:x] (IdentifierExpr 1:17 p))",
         "1:17 expected '=' after struct pattern"},
        {"{a, b}: Pair = p",
         "(DestructureStmt 1:1 brace type=Pair bind=[a@1:2:a b@1:5:b] (IdentifierExpr 1:16 p))",
         ""},
        {"{a, b,}: Pair = p",
         "(BlockStmt 1:1 end=1 (ExprStmt 1:2 (IdentifierExpr 1:2 a)) (ExprStmt 1:3 (LiteralExpr 1:3 \"0\")))",
         "1:3 expected expression"},
        {"{a} x",
         "(BlockStmt 1:1 end=1 (ExprStmt 1:2 (IdentifierExpr 1:2 a)))\n(ExprStmt 1:5 (IdentifierExpr 1:5 x))",
         ""},
        {"{} ;",
         "(BlockStmt 1:1 end=1)",
         ""},
        {"loop { } ;",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1))",
         ""},
        {"[first, second]: [i32; 2] = arr",
         "(DestructureStmt 1:1 type=\"[2]i32\" bind=[first@1:2:0 second@1:9:1] (IdentifierExpr 1:29 arr))",
         ""},
        {"[first, 2]: [i32; 2] = arr",
         "(DestructureStmt 1:1 type=\"]\" bind=[first@1:2:0 ,@1:7:1] (IndexExpr 1:13 (LiteralExpr 1:11 \"0\") (IdentifierExpr 1:14 i32)))",
         "1:9 expected variable name"},
        {"[1, 2]",
         "(ExprStmt 1:1 (ArrayLiteralExpr 1:1 (LiteralExpr 1:2 \"1\") (LiteralExpr 1:5 \"2\")))",
         ""},
        {"[a] + b",
         "(ExprStmt 1:1 (BinaryExpr 1:5 + (ArrayLiteralExpr 1:1 (IdentifierExpr 1:2 a)) (IdentifierExpr 1:7 b)))",
         ""},
        {"return\nx",
         "(ReturnStmt 1:1)\n(ExprStmt 2:1 (IdentifierExpr 2:1 x))",
         ""},
        {"return }",
         "(ReturnStmt 1:1)\n(ExprStmt 1:8 (LiteralExpr 1:8 \"0\"))",
         "1:8 expected expression"},
        {"return;",
         "(ReturnStmt 1:1)",
         ""},
        // A ',' ends the arm the return stands in, as for break.
        {"return, x",
         "(ReturnStmt 1:1)\n(ExprStmt 1:7 (LiteralExpr 1:7 \"0\"))",
         "1:7 expected expression"},
        {"return 1; return 2",
         "(ReturnStmt 1:1 (LiteralExpr 1:8 \"1\"))\n(ReturnStmt 1:11 (LiteralExpr 1:18 \"2\"))",
         ""},
        {"loop { break, }",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1 (BreakStmt 1:8) (ExprStmt 1:13 (LiteralExpr 1:13 \"0\"))))",
         "1:13 expected expression"},
        {"loop { break continue }",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1 (BreakStmt 1:8) (ContinueStmt 1:14)))",
         ""},
        {"loop { break value }",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1 (BreakStmt 1:8 (IdentifierExpr 1:14 value))))",
         ""},
        {"loop { break\nvalue }",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=2 (BreakStmt 1:8) (ExprStmt 2:1 (IdentifierExpr 2:1 value))))",
         ""},
        {"loop { continue; }",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1 (ContinueStmt 1:8)))",
         ""},
        {"{ fn add(a: i32, b: i32) -> i32 { a + b } }",
         "(BlockStmt 1:1 end=1 (VarDeclStmt 1:6 add:auto (ClosureExpr 1:3 params=[a@1:10:i32 b@1:18:i32] ret=i32 block=(BlockStmt 1:33 end=1 (ExprStmt 1:35 (BinaryExpr 1:37 + (IdentifierExpr 1:35 a) (IdentifierExpr 1:39 b)))))))",
         ""},
        {"{ fn log() { } }",
         "(BlockStmt 1:1 end=1 (VarDeclStmt 1:6 log:auto (ClosureExpr 1:3 ret=void block=(BlockStmt 1:12 end=1))))",
         ""},
        {"{ fn (a: i32) { } }",
         "(BlockStmt 1:1 end=1 (VarDeclStmt 1:3 fn:auto (ClosureExpr 1:3 params=[a@1:7:i32] ret=void block=(BlockStmt 1:15 end=1))))",
         "1:6 expected local function name"},
        {"{ fn f(a) { } }",
         "(BlockStmt 1:1 end=1 (VarDeclStmt 1:6 f:auto (ClosureExpr 1:3 params=[a@1:8:\")\"] ret=void block=(BlockStmt 1:11 end=1))))",
         "1:9 expected ':' after parameter name"},
        {"defer close(f)",
         "(DeferStmt 1:7 single (BlockStmt 1:7 (ExprStmt 1:7 (CallExpr 1:7 close (IdentifierExpr 1:13 f)))))",
         ""},
        {"defer { a(); b() }",
         "(DeferStmt 1:7 (BlockStmt 1:7 end=1 (ExprStmt 1:9 (CallExpr 1:9 a)) (ExprStmt 1:14 (CallExpr 1:14 b))))",
         ""},
        {"defer defer x",
         "(DeferStmt 1:7 single (BlockStmt 1:7 (DeferStmt 1:13 single (BlockStmt 1:13 (ExprStmt 1:13 (IdentifierExpr 1:13 x))))))",
         ""},
        {"scope s = make()",
         "(ScopeStmt 1:7 s (CallExpr 1:11 make))",
         ""},
        {"scope = 1",
         "(ScopeStmt 1:1 scope (LiteralExpr 1:9 \"1\"))",
         "1:7 expected scope name"}
    };
    // One source can give several statements, and the expected text then joins their trees with a
    // newline. That is how the rows show where a statement ends: `return\nx` must give two trees,
    // the first without a value, while `loop { break value }` gives one break that holds its
    // value. `++` follows plain names only, so `obj.count++` ends its statement before column 10
    // and fails there, though `obj.field += 1` is accepted.
    for (const StatementCase& row : rows) expect_statements(row);
}

// A ';' right after a statement that ends in a block is skipped (macro bodies
// put one after every line).
TEST(ParserStatements, SemicolonAfterBlockStatements) {
    // The skipped ';' must leave no trace in the tree, so each of these prints just as it would
    // without it. In `loop { };;` the first ';' is at column 9 and is consumed; the second, at
    // column 10, starts a new statement that has no expression, hence the filler `0` there. In the
    // macro row the expanded nodes all carry 6:1, the position of the call `m!()`, and not their
    // lines in the macro body.
    const StatementCase rows[] = {
        {"if a { };",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 a) then=(BlockStmt 1:6 end=1))",
         ""},
        {"while a { };",
         "(WhileStmt 1:1 cond=(IdentifierExpr 1:7 a) body=(BlockStmt 1:9 end=1))",
         ""},
        {"for x in y { };",
         "(ForInStmt 1:1 var=x iterable=(IdentifierExpr 1:10 y) body=(BlockStmt 1:12 end=1))",
         ""},
        {"loop { };",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1))",
         ""},
        {"{ fn f() { }; }",
         "(BlockStmt 1:1 end=1 (VarDeclStmt 1:6 f:auto (ClosureExpr 1:3 ret=void block=(BlockStmt 1:10 end=1))))",
         ""},
        {"defer { };",
         "(DeferStmt 1:7 (BlockStmt 1:7 end=1))",
         ""},
        // One ';' only: a second one is a stray token.
        {"loop { };;",
         "(LoopStmt 1:1 (BlockStmt 1:6 end=1))\n(ExprStmt 1:10 (LiteralExpr 1:10 \"0\"))",
         "1:10 expected expression"},
        // Where the ';' comes from: a braced macro body gets one after each
        // line, also after a line that ends with a block.
        {"macro m() {\n  fn h() { }\n  defer { }\n  g()\n}\nm!()",
         "(BlockStmt 6:1 end=6 (VarDeclStmt 6:1 h:auto (ClosureExpr 6:1 ret=void block=(BlockStmt 6:1 end=6))) (DeferStmt 6:1 (BlockStmt 6:1 end=6)) (ExprStmt 6:1 (CallExpr 6:1 g)))",
         ""},
    };
    for (const StatementCase& row : rows) expect_statements(row);
}

// A block read as a value: an if/else chain ending it becomes if
// expressions; a simple `if let` stays a statement.
TEST(ParserStatements, BlocksReadAsValues) {
    // When the chain can be converted, the outer braces vanish as well: the first row assigns an
    // IfExpr at 1:7 directly, with no BlockExpr around it. Without an else there is no value for
    // the false case, so the third row keeps a BlockExpr at 1:5, the opening brace, and the IfStmt
    // inside it. An `else if` nests as the third operand of the IfExpr before it, as the second
    // row shows at 1:23.
    const StatementCase rows[] = {
        {"x = { if c { 1 } else { 2 } }",
         "(AssignStmt 1:1 x (IfExpr 1:7 (IdentifierExpr 1:10 c) (LiteralExpr 1:14 \"1\") (LiteralExpr 1:25 \"2\")))",
         ""},
        {"x = { if c { 1 } else if d { 2 } else { 3 } }",
         "(AssignStmt 1:1 x (IfExpr 1:7 (IdentifierExpr 1:10 c) (LiteralExpr 1:14 \"1\") (IfExpr 1:23 (IdentifierExpr 1:26 d) (LiteralExpr 1:30 \"2\") (LiteralExpr 1:41 \"3\"))))",
         ""},
        {"x = { if c { 1 } }",
         "(AssignStmt 1:1 x (BlockExpr 1:5 (BlockStmt 1:5 end=1 (IfStmt 1:7 cond=(IdentifierExpr 1:10 c) then=(BlockStmt 1:12 end=1 (ExprStmt 1:14 (LiteralExpr 1:14 \"1\")))))))",
         ""},
        {"x = { if let Some(v) = o { v } else { 0 } }",
         "(AssignStmt 1:1 x (BlockExpr 1:5 (BlockStmt 1:5 end=1 (IfStmt 1:7 let=Some binding=v subject=(IdentifierExpr 1:24 o) then=(BlockStmt 1:26 end=1 (ExprStmt 1:28 (IdentifierExpr 1:28 v))) else=(BlockStmt 1:37 end=1 (ExprStmt 1:39 (LiteralExpr 1:39 \"0\")))))))",
         ""}
    };
    for (const StatementCase& row : rows) expect_statements(row);
}

// A declaration written without `let` is mutable (at top level the same form
// is a global, so this one stands in a function).
TEST(ParserStatements, TypedDeclarationIsMutable) {
    auto result = parse_source("fn main() { value: i32 = 5 }");
    // The printed `mut` is what counts here, since the source has no such word. The same
    // declaration with `let` in front, `let value: i32 = 5`, prints without it in the statement
    // table.
    EXPECT_EQ(print_main_body(*result->module),
              "(BlockStmt 1:11 end=1 (VarDeclStmt 1:13 value:i32 mut (LiteralExpr 1:26 \"5\")))");
    // The quiet parse shows that the form is accepted as a declaration, not rebuilt by recovery
    // after an error.
    EXPECT_EQ(result->diagnostics(), "");
}

// The compound form reads its target twice: the two trees are separate nodes.
TEST(ParserStatements, CompoundAssignmentHasTwoIndependentTargets) {
    // Lowering turns this into `obj.field = obj.field + 1`, so the target appears once on the left
    // and once as the left operand of the addition.
    auto result = parse_source("obj.field += 1");
    // The statement stands at top level, yet the first declaration is a function: loose statements
    // are gathered into one, and the assignment is the first statement of its body. The
    // `ASSERT_NE` checks after each cast stop the test before a null pointer is followed.
    const auto* func = dynamic_cast<const AstFuncDecl*>(result->module->decls.at(0).get());
    ASSERT_NE(func, nullptr);
    const auto* assign = dynamic_cast<const AstAssignStmt*>(func->body->stmts.at(0).get());
    ASSERT_NE(assign, nullptr);
    const auto* binary = dynamic_cast<const AstBinaryExpr*>(assign->value.get());
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(assign->target, nullptr);
    ASSERT_NE(binary->lhs, nullptr);
    // Different addresses with equal printed text is the whole point. If both places held one
    // node, a later change to the target would also change the operand that is read.
    EXPECT_NE(assign->target.get(), binary->lhs.get());
    EXPECT_EQ(print_tree(assign->target.get()), print_tree(binary->lhs.get()));
    // The `+` now lives in the binary expression, so the assignment itself must say plain `=`.
    // Keeping `+=` here would describe the addition twice.
    EXPECT_EQ(assign->op, "=");
}

// A count of zero or less gives an empty string, because the loop body never runs.
std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// A call statement is tried as an assignment target first. The statements
// inside its closures are read once, not once per try: a fault at the bottom
// of 30 nested levels is reported once (reading twice per level would also
// take 2^30 passes).
TEST(ParserStatements, NestedCallStatementsAreReadOnce) {
    const std::string source = repeat("f(|| {\n", 30) + "g(1 +)\n" + repeat("})\n", 30);
    auto result = parse_source(source);
    // The whole diagnostics text is compared, so a second copy of the same message would fail the
    // test as surely as a missing one.
    EXPECT_EQ(result->diagnostics(), "31:6 expected expression");
}

// The same holds for compound assignments, whose target is read a second time
// for the left operand: what that reading reports is not reported again.
TEST(ParserStatements, SecondReadingOfATargetReportsNothing) {
    // The fault sits inside the target itself: `)` is character 8, where the right operand of `+`
    // should be. The first reading reports it, and the second reading passes over the same tokens.
    auto result = parse_source("a[f(1 +)] += 2");
    EXPECT_EQ(result->diagnostics(), "1:8 expected expression");
}

// Compound assignments nested inside the targets of compound assignments would
// double the tree at each level; past a budget of re-read tokens the copy is
// given up with one error.
TEST(ParserStatements, NestedCompoundTargetsStayBounded) {
    // Each target holds a closure whose body is the next assignment, so copying a target copies
    // everything below it. Without a limit, 20 levels would give 2^20, over a million, copies of
    // the innermost `x += 1`.
    const std::string source = repeat("a[f(|| { ", 20) + "x += 1" + repeat(" })] += 1", 20);
    auto result = parse_source(source);
    int reports = 0;
    // Checking each message in a loop also rules out follow-up errors of another kind, and it
    // needs no index into a list that might be empty.
    for (const Diagnostic& d : result->engine.diagnostics) {
        EXPECT_EQ(d.message, "this assignment target is too complex to repeat");
        ++reports;
    }
    // Zero fails as well as two: the limit has to be reached, and the levels still open around it
    // must not report it again.
    EXPECT_EQ(reports, 1);
}

// Takes over the statement and wraps it in a block that is always at 1:1, whatever position the
// statement has. No end line is set, which is why the hand-built blocks print without the `end=`
// seen in parsed ones.
AstBlockPtr block_of(AstStmtPtr stmt) {
    auto block = std::make_unique<AstBlockStmt>(1, 1);
    block->stmts.push_back(std::move(stmt));
    return block;
}

// The position is read from the expression before it is moved into the statement, so `expr` must
// not be null. Statement and expression therefore share one position.
std::unique_ptr<AstExprStmt> expr_stmt(AstExprPtr expr) {
    auto stmt = std::make_unique<AstExprStmt>(expr->line, expr->column);
    stmt->expr = std::move(expr);
    return stmt;
}

AstExprPtr literal(const char* text, int column) {
    return std::make_unique<AstLiteralExpr>(text, false, false, 1, column);
}

// Builds `if c` with one literal in each branch, at offsets from `column` that tell the parts
// apart in print: column 3 puts the condition at 6, the `1` at 10 and the `2` at 23; column 30
// gives 33, 37 and 50. Without `with_else` the else branch is left unset, and the chain cases
// below fill it in themselves.
std::unique_ptr<AstIfStmt> if_stmt(int column, bool with_else) {
    auto stmt = std::make_unique<AstIfStmt>(1, column);
    stmt->cond = std::make_unique<AstIdentifierExpr>("c", 1, column + 3);
    stmt->then_block = block_of(expr_stmt(literal("1", column + 7)));
    if (with_else) stmt->else_branch = block_of(expr_stmt(literal("2", column + 20)));
    return stmt;
}

// Blocks read as values: an if/else that ends a block becomes an if
// expression, one expression statement becomes that expression, anything else
// stays a block expression.
TEST(ParserBlockValue, BlockToExpr) {
    DiagnosticEngine engine;
    // The parser is needed only for its conversion methods. They work on the trees handed to them,
    // and nothing is parsed in this test.
    Parser parser(lex_for_test(""), &engine);

    // Both one-literal branch blocks and the outer block disappear, and the result keeps the
    // position of the `if`, 1:3. The converted tree is a temporary that lives until the end of the
    // full expression, so passing its raw pointer to `print_tree` is valid.
    EXPECT_EQ(print_tree(parser.block_to_expr(block_of(if_stmt(3, true))).get()),
              "(IfExpr 1:3 (IdentifierExpr 1:6 c) (LiteralExpr 1:10 \"1\") (LiteralExpr 1:23 \"2\"))");
    // With no else the tree must come through whole: the BlockExpr takes the 1:1 of the block, and
    // the branch keeps its own block and statement.
    EXPECT_EQ(print_tree(parser.block_to_expr(block_of(if_stmt(3, false))).get()),
              "(BlockExpr 1:1 (BlockStmt 1:1 (IfStmt 1:3 cond=(IdentifierExpr 1:6 c) then=(BlockStmt 1:1 (ExprStmt "
              "1:10 (LiteralExpr 1:10 \"1\"))))))");

    // else if chains become nested if expressions; a last `else if` without
    // an else stays a block expression over its if statement.
    auto chain = if_stmt(3, false);
    // An `else if` is stored as an IfStmt directly in `else_branch`, not inside a block, so the
    // conversion has to handle both shapes.
    chain->else_branch = if_stmt(30, true);
    EXPECT_EQ(print_tree(parser.block_to_expr(block_of(std::move(chain))).get()),
              "(IfExpr 1:3 (IdentifierExpr 1:6 c) (LiteralExpr 1:10 \"1\") (IfExpr 1:30 (IdentifierExpr 1:33 c) "
              "(LiteralExpr 1:37 \"1\") (LiteralExpr 1:50 \"2\")))");
    // The outer `if` does have an else branch, so it still converts; only the inner one stays a
    // statement. That one had no block around it, so the block made for it takes the position of
    // the inner `if`, 1:30, and not the 1:1 that `block_of` gives.
    auto open_chain = if_stmt(3, false);
    open_chain->else_branch = if_stmt(30, false);
    EXPECT_EQ(print_tree(parser.block_to_expr(block_of(std::move(open_chain))).get()),
              "(IfExpr 1:3 (IdentifierExpr 1:6 c) (LiteralExpr 1:10 \"1\") (BlockExpr 1:30 (BlockStmt 1:30 (IfStmt "
              "1:30 cond=(IdentifierExpr 1:33 c) then=(BlockStmt 1:1 (ExprStmt 1:37 (LiteralExpr 1:37 \"1\")))))))");

    // A simple `if let` is never turned into an expression.
    auto if_let = if_stmt(3, true);
    // Apart from this flag the tree is the one that became an IfExpr in the first check, so the
    // flag alone decides the result.
    if_let->is_if_let = true;
    EXPECT_EQ(parser.block_to_expr(block_of(std::move(if_let)))->kind, AstNodeKind::BlockExpr);

    // The last statement is an expression, but reducing the block to it would drop the first one,
    // so two statements must stay a block.
    auto two = block_of(expr_stmt(literal("1", 3)));
    two->stmts.push_back(expr_stmt(literal("2", 6)));
    EXPECT_EQ(parser.block_to_expr(std::move(two))->kind, AstNodeKind::BlockExpr);

    // The literal comes back itself, with its own position 1:3 and neither the block nor the
    // statement around it.
    EXPECT_EQ(print_tree(parser.block_to_expr(block_of(expr_stmt(literal("7", 3)))).get()), "(LiteralExpr 1:3 \"7\")");
    // A null statement gives a null expression and is not dereferenced.
    EXPECT_EQ(parser.stmt_to_expr(nullptr), nullptr);
    EXPECT_EQ(print_tree(parser.stmt_to_expr(expr_stmt(literal("8", 4))).get()), "(LiteralExpr 1:4 \"8\")");
}

}  // namespace
