// Control-flow statements: the trees they build, their lowerings, and their errors.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_cases.h"
#include "support/parse_helpers.h"
#include "support/tree_printer.h"

namespace {

using kest::testing::parse_source;
using kest::testing::print_statements;

using kest::testing::ParseCase;
using kest::testing::check_parse_cases;

// Parses short control-flow snippets and compares the printed tree and the reports with exact
// text, including line:column positions. Each ParseCase lists the source, the tree and the
// reports, and a table goes to check_parse_cases as a whole. The tests move from plain conditions
// through 'let' patterns, which stay on the statement or are lowered to a match, to loops, match
// arms and the reading of 'Name {' in statement heads. Error cases also fix the tree left after
// recovery. The last test parses whole programs and looks only at the reports.
TEST(ParserControl, IfChainsAndConditions) {
    const ParseCase cases[] = {
        {"if ready { }",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 ready) then=(BlockStmt 1:10 end=1))",
         ""},
        {"if Flag { x } { }",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 Flag) then=(BlockStmt 1:9 end=1 (ExprStmt 1:11 (IdentifierExpr 1:11 x))))\n(BlockStmt 1:15 end=1)",
         ""},
        {"if a < b { x() } else if c { y() } else { z() }",
         "(IfStmt 1:1 cond=(BinaryExpr 1:6 < (IdentifierExpr 1:4 a) (IdentifierExpr 1:8 b)) then=(BlockStmt 1:10 end=1 (ExprStmt 1:12 (CallExpr 1:12 x))) else=(IfStmt 1:23 cond=(IdentifierExpr 1:26 c) then=(BlockStmt 1:28 end=1 (ExprStmt 1:30 (CallExpr 1:30 y))) else=(BlockStmt 1:41 end=1 (ExprStmt 1:43 (CallExpr 1:43 z)))))",
         ""},
        {"if a ?? b { }",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 a) then=(BlockStmt 1:11 end=1))",
         "1:6 expected '{'"},
    };
    check_parse_cases(cases);
}

// A wrapper around one plain name, or a bare None, needs no lowering: the statement itself keeps
// the wrapper, the binding and the subject, for 'if' and 'while' alike.
TEST(ParserControl, SimpleLetForms) {
    // The wrapper is stored as spelled, so 'some(v)' gives let=some rather than let=Some. None has
    // no binding to print. After 'else', the let form is again an IfStmt nested in the else slot.
    const ParseCase cases[] = {
        {"if let Some(v) = cache.get(k) { } else { }",
         "(IfStmt 1:1 let=Some binding=v subject=(MethodCallExpr 1:23 get (IdentifierExpr 1:18 cache) (IdentifierExpr 1:28 k)) then=(BlockStmt 1:31 end=1) else=(BlockStmt 1:40 end=1))",
         ""},
        {"if let None = x { }",
         "(IfStmt 1:1 let=None subject=(IdentifierExpr 1:15 x) then=(BlockStmt 1:17 end=1))",
         ""},
        {"if let some(v) = x { }",
         "(IfStmt 1:1 let=some binding=v subject=(IdentifierExpr 1:18 x) then=(BlockStmt 1:20 end=1))",
         ""},
        {"if let Err(e) = r { }",
         "(IfStmt 1:1 let=Err binding=e subject=(IdentifierExpr 1:17 r) then=(BlockStmt 1:19 end=1))",
         ""},
        {"if a { } else if let Some(x) = y { }",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 a) then=(BlockStmt 1:6 end=1) else=(IfStmt 1:15 let=Some binding=x subject=(IdentifierExpr 1:32 y) then=(BlockStmt 1:34 end=1)))",
         ""},
        {"while let Some(top) = stack.pop() { }",
         "(WhileStmt 1:1 let=Some binding=top subject=(MethodCallExpr 1:28 pop (IdentifierExpr 1:23 stack)) body=(BlockStmt 1:35 end=1))",
         ""},
        {"while let None = x { }",
         "(WhileStmt 1:1 let=None subject=(IdentifierExpr 1:18 x) body=(BlockStmt 1:20 end=1))",
         ""},
    };
    check_parse_cases(cases);
}

// Patterns beyond the simple forms become a match with two arms. The first holds the pattern and
// the written body; the second is a generated '_' arm, placed at the '=', that holds the else part
// or stays empty. For 'while let' the match sits in a LoopStmt and the '_' arm holds a break, so
// the loop ends on the first value that does not match.
TEST(ParserControl, GeneralLetFormsBecomeMatches) {
    // 'Shape::Circle(r)' stays an EnumPattern, while patterns on Some turn into a condition on a
    // generated subject. 'Some(1)' becomes is_some joined by '&&' to a comparison of unwrap with
    // 1, with the is_some test on the left. 'Some((a, b))' declares a and b from tuple elements 0
    // and 1 ahead of the written body, which is why that body is a nested block. A lower-case
    // 'none' also takes this route, unlike 'None'.
    const ParseCase cases[] = {
        {"if let Shape::Circle(r) = s { a } else if c { b } else { d }",
         "(ExprStmt 1:1 (MatchExpr 1:8 origin=1 catch_all pattern=1:8 assign=1:25 (IdentifierExpr 1:27 s) (Arm 1:8 patterns=[(EnumPattern 1:8 Shape::Circle tuple=[r])] body=(BlockStmt 1:25 end=1 (BlockStmt 1:29 end=1 (ExprStmt 1:31 (IdentifierExpr 1:31 a))))) (Arm 1:25 patterns=[(IdentifierExpr 1:25 _)] body=(BlockStmt 1:25 end=1 (IfStmt 1:40 cond=(IdentifierExpr 1:43 c) then=(BlockStmt 1:45 end=1 (ExprStmt 1:47 (IdentifierExpr 1:47 b))) else=(BlockStmt 1:56 end=1 (ExprStmt 1:58 (IdentifierExpr 1:58 d))))))))",
         ""},
        {"if let Some(_) = x { a() }",
         "(ExprStmt 1:1 (MatchExpr 1:8 origin=1 catch_all pattern=1:8 assign=1:16 (IdentifierExpr 1:18 x) (Arm 1:8 subject=__pat_0 cond=(MethodCallExpr 1:8 is_some (IdentifierExpr 1:8 __pat_0)) guard_at=1:16 shape=Some(_) body=(BlockStmt 1:16 end=1 (BlockStmt 1:20 end=1 (ExprStmt 1:22 (CallExpr 1:22 a))))) (Arm 1:16 patterns=[(IdentifierExpr 1:16 _)] body=(BlockStmt 1:16 end=1))))",
         ""},
        {"if let Some((a, b)) = pair { }",
         "(ExprStmt 1:1 (MatchExpr 1:8 origin=1 catch_all pattern=1:8 assign=1:21 (IdentifierExpr 1:23 pair) (Arm 1:8 subject=__pat_0 cond=(MethodCallExpr 1:8 is_some (IdentifierExpr 1:8 __pat_0)) guard_at=1:21 bindings=2 shape=Some(()2(_,_)) body=(BlockStmt 1:21 end=1 (VarDeclStmt 1:8 a:\"\" generated (TupleIndexExpr 1:13 0 (MethodCallExpr 1:8 unwrap (IdentifierExpr 1:8 __pat_0)))) (VarDeclStmt 1:8 b:\"\" generated (TupleIndexExpr 1:13 1 (MethodCallExpr 1:8 unwrap (IdentifierExpr 1:8 __pat_0)))) (BlockStmt 1:28 end=1))) (Arm 1:21 patterns=[(IdentifierExpr 1:21 _)] body=(BlockStmt 1:21 end=1))))",
         ""},
        {"if let none = x { }",
         "(ExprStmt 1:1 (MatchExpr 1:8 origin=1 catch_all pattern=1:8 assign=1:13 (IdentifierExpr 1:15 x) (Arm 1:8 subject=none body=(BlockStmt 1:13 end=1 (BlockStmt 1:17 end=1))) (Arm 1:13 patterns=[(IdentifierExpr 1:13 _)] body=(BlockStmt 1:13 end=1))))",
         ""},
        {"if a { } else if let Some(1) = y { }",
         "(IfStmt 1:1 cond=(IdentifierExpr 1:4 a) then=(BlockStmt 1:6 end=1) else=(ExprStmt 1:15 (MatchExpr 1:22 origin=1 catch_all pattern=1:22 assign=1:30 (IdentifierExpr 1:32 y) (Arm 1:22 subject=__pat_0 cond=(BinaryExpr 1:22 && (MethodCallExpr 1:22 is_some (IdentifierExpr 1:22 __pat_0)) (BinaryExpr 1:27 \"==\" (MethodCallExpr 1:22 unwrap (IdentifierExpr 1:22 __pat_0)) (LiteralExpr 1:27 \"1\"))) guard_at=1:30 shape=Some(=1) body=(BlockStmt 1:30 end=1 (BlockStmt 1:34 end=1))) (Arm 1:30 patterns=[(IdentifierExpr 1:30 _)] body=(BlockStmt 1:30 end=1)))))",
         ""},
        {"while let Node::Link(next) = cur { cur = next }",
         "(LoopStmt 1:1 (BlockStmt 1:1 (ExprStmt 1:1 (MatchExpr 1:11 origin=2 catch_all pattern=1:11 assign=1:28 (IdentifierExpr 1:30 cur) (Arm 1:11 patterns=[(EnumPattern 1:11 Node::Link tuple=[next])] body=(BlockStmt 1:28 end=1 (BlockStmt 1:34 end=1 (AssignStmt 1:36 cur (IdentifierExpr 1:42 next))))) (Arm 1:28 patterns=[(IdentifierExpr 1:28 _)] body=(BlockStmt 1:28 end=1 (BreakStmt 1:1)))))))",
         ""},
    };
    check_parse_cases(cases);
}

// Match patterns and let patterns must draw their hidden subject names from one running count. If
// either kept its own count, two statements in a source would end up with the same name.
TEST(ParserControl, GeneratedNamesContinueAcrossLetLowering) {
    // Four statements, alternating between match and let forms, each with a pattern that needs one
    // generated subject; numbers 0 to 3 are therefore expected.
    auto parsed = parse_source(
        "match a { (x, y) => 1 }\n"
        "if let Some((p, q)) = b { }\n"
        "while let (m, 0) = c { }\n"
        "match d { (u, v) => 2 }\n");
    // Searches the printed tree for the names instead of comparing it whole, so the test depends
    // on nothing but the numbering.
    const std::string tree = print_statements(*parsed->module);
    for (const char* name : {"__pat_0", "__pat_1", "__pat_2", "__pat_3"}) {
        EXPECT_NE(tree.find(std::string("subject=") + name), std::string::npos) << name << "\n" << tree;
    }
    // A fifth name would mean that one of the four statements had used up more than one number.
    EXPECT_EQ(tree.find("__pat_4"), std::string::npos) << tree;
    // The source has to parse without a report, or the names could come from a tree built during
    // recovery.
    EXPECT_EQ(parsed->diagnostics(), "");
}

// The parser looks for the '=' that ends a let pattern outside brackets, and that search can run
// past the statement. Both cases leave an ExprStmt with nothing in it.
TEST(ParserControl, LetPatternErrors) {
    const ParseCase cases[] = {
        // No '=' outside brackets: the pattern runs to the end of the input.
        {"if let Some(x) { }",
         "(ExprStmt 1:1)",
         "1:19 expected '=' after pattern\n1:16 expected '=>' after pattern"},
        // A later '=' at depth 0 ends the pattern there instead.
        {"if let Some(x) { }\ny = 1",
         "(ExprStmt 1:1)",
         "1:16 expected '=>' after pattern\n2:5 expected '{'\n2:6 expected '}'"},
    };
    check_parse_cases(cases);
}

// Three shapes share the keyword: one name with 'in', a parenthesised list with 'in', and the
// three-part form with semicolons. A range is an ordinary iterable expression, and '_' is kept as
// a name in both 'in' shapes.
TEST(ParserControl, ForForms) {
    // Step shorthands are rewritten as assignments: 'i++' at 1:20 becomes i = i + 1, with the
    // made-up literal 1 also placed at 1:20, whereas 'i += 2' keeps the position of the written 2.
    // An init with a type declares a mutable variable; one without a type is a plain assignment.
    // In 'for ; i < n; { }' the init and step are simply absent from the tree.
    const ParseCase cases[] = {
        {"for x in items { }",
         "(ForInStmt 1:1 var=x iterable=(IdentifierExpr 1:10 items) body=(BlockStmt 1:16 end=1))",
         ""},
        {"for x in 0..n { }",
         "(ForInStmt 1:1 var=x iterable=(RangeExpr 1:11 start=(LiteralExpr 1:10 \"0\") end=(IdentifierExpr 1:13 n)) body=(BlockStmt 1:15 end=1))",
         ""},
        {"for _ in 0..3 { }",
         "(ForInStmt 1:1 var=_ iterable=(RangeExpr 1:11 start=(LiteralExpr 1:10 \"0\") end=(LiteralExpr 1:13 \"3\")) body=(BlockStmt 1:15 end=1))",
         ""},
        {"for (k, v) in pairs { }",
         "(ForInStmt 1:1 tuple names=[k v] iterable=(IdentifierExpr 1:15 pairs) body=(BlockStmt 1:21 end=1))",
         ""},
        {"for (_, v) in pairs { }",
         "(ForInStmt 1:1 tuple names=[_ v] iterable=(IdentifierExpr 1:15 pairs) body=(BlockStmt 1:21 end=1))",
         ""},
        {"for () in xs { }",
         "(ForInStmt 1:1 tuple iterable=(IdentifierExpr 1:11 xs) body=(BlockStmt 1:14 end=1))",
         ""},
        {"for i = 0; i < 10; i++ { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"0\")) cond=(BinaryExpr 1:14 < (IdentifierExpr 1:12 i) (LiteralExpr 1:16 \"10\")) step=(AssignStmt 1:20 i (BinaryExpr 1:20 + (IdentifierExpr 1:20 i) (LiteralExpr 1:20 \"1\"))) body=(BlockStmt 1:24 end=1))",
         ""},
        {"for i: i32 = 0; i < n; i += 2 { }",
         "(ForStmt 1:1 init=(VarDeclStmt 1:5 i:i32 mut (LiteralExpr 1:14 \"0\")) cond=(BinaryExpr 1:19 < (IdentifierExpr 1:17 i) (IdentifierExpr 1:21 n)) step=(AssignStmt 1:24 i (BinaryExpr 1:24 + (IdentifierExpr 1:24 i) (LiteralExpr 1:29 \"2\"))) body=(BlockStmt 1:31 end=1))",
         ""},
        {"for i = 1; i < n; i **= 2 { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"1\")) cond=(BinaryExpr 1:14 < (IdentifierExpr 1:12 i) (IdentifierExpr 1:16 n)) step=(AssignStmt 1:19 i (BinaryExpr 1:19 ** (IdentifierExpr 1:19 i) (LiteralExpr 1:25 \"2\"))) body=(BlockStmt 1:27 end=1))",
         ""},
        {"for i = n; i > 0; i-- { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (IdentifierExpr 1:9 n)) cond=(BinaryExpr 1:14 > (IdentifierExpr 1:12 i) (LiteralExpr 1:16 \"0\")) step=(AssignStmt 1:19 i (BinaryExpr 1:19 - (IdentifierExpr 1:19 i) (LiteralExpr 1:19 \"1\"))) body=(BlockStmt 1:23 end=1))",
         ""},
        {"for ; i < n; { }",
         "(ForStmt 1:1 cond=(BinaryExpr 1:9 < (IdentifierExpr 1:7 i) (IdentifierExpr 1:11 n)) body=(BlockStmt 1:14 end=1))",
         ""},
    };
    check_parse_cases(cases);
}

// Each faulty head gives exactly one report and still yields a loop node with its body, so one
// slip does not set off a run of follow-up errors.
TEST(ParserControl, ForErrors) {
    // A missing ')', 'in', '=' or ';' is reported at the token found in its place, and parsing
    // goes on from that same token. In 'for i = 0 i < n; i++ { }' the report is at 1:11, the
    // second 'i', which then starts the condition as usual. A call is not accepted as a step:
    // 'step(i)' is reported at 1:19 and passed over up to the brace at 1:27, leaving the loop
    // without a step.
    const ParseCase cases[] = {
        {"for i = 0; i < n; step(i) { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"0\")) cond=(BinaryExpr 1:14 < (IdentifierExpr 1:12 i) (IdentifierExpr 1:16 n)) body=(BlockStmt 1:27 end=1))",
         "1:19 expected '{'"},
        {"for (k, 1) in pairs { }",
         "(ForInStmt 1:1 tuple names=[k ,] iterable=(LiteralExpr 1:10 \"0\") body=(BlockStmt 1:21 end=1))",
         "1:9 expected variable name in destructuring"},
        {"for (k, v in pairs { }",
         "(ForInStmt 1:1 tuple names=[k v] iterable=(IdentifierExpr 1:14 pairs) body=(BlockStmt 1:20 end=1))",
         "1:11 expected ')' after destructuring pattern"},
        {"for (k, v) pairs { }",
         "(ForInStmt 1:1 tuple names=[k v] iterable=(IdentifierExpr 1:12 pairs) body=(BlockStmt 1:18 end=1))",
         "1:12 expected 'in' after destructuring pattern"},
        {"for i: i32 0; i < n; i++ { }",
         "(ForStmt 1:1 init=(VarDeclStmt 1:5 i:i32 mut (LiteralExpr 1:12 \"0\")) cond=(BinaryExpr 1:17 < (IdentifierExpr 1:15 i) (IdentifierExpr 1:19 n)) step=(AssignStmt 1:22 i (BinaryExpr 1:22 + (IdentifierExpr 1:22 i) (LiteralExpr 1:22 \"1\"))) body=(BlockStmt 1:26 end=1))",
         "1:12 expected '='"},
        {"for i = 0 i < n; i++ { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"0\")) cond=(BinaryExpr 1:13 < (IdentifierExpr 1:11 i) (IdentifierExpr 1:15 n)) step=(AssignStmt 1:18 i (BinaryExpr 1:18 + (IdentifierExpr 1:18 i) (LiteralExpr 1:18 \"1\"))) body=(BlockStmt 1:22 end=1))",
         "1:11 expected ';' after for init"},
        {"for i = 0; i < n i++ { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"0\")) cond=(BinaryExpr 1:14 < (IdentifierExpr 1:12 i) (IdentifierExpr 1:16 n)) step=(AssignStmt 1:18 i (BinaryExpr 1:18 + (IdentifierExpr 1:18 i) (LiteralExpr 1:18 \"1\"))) body=(BlockStmt 1:22 end=1))",
         "1:18 expected ';' after for condition"},
    };
    check_parse_cases(cases);
}

// An arm holds either a body or a value. A return, break or continue is a statement, so it is
// wrapped in a generated block, which prints no end line, unlike the written '{ }' in the first
// case.
TEST(ParserControl, ArmBodies) {
    // The comma closes the arm: 'return y, _' returns y alone and '_' opens the next arm. Braces
    // after '=>' are not necessarily a block, since '{ "k": 1 }' is read as a JSON object and
    // becomes the arm's value. The second case has no '_' arm, so its match is not marked
    // catch_all.
    const ParseCase cases[] = {
        {"match x { 1 => return y, _ => { } }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] body=(BlockStmt 1:16 (ReturnStmt 1:16 (IdentifierExpr 1:23 y)))) (Arm 1:26 patterns=[(IdentifierExpr 1:26 _)] body=(BlockStmt 1:31 end=1))))",
         ""},
        {"match x { 1 => break, 2 => continue }",
         "(ExprStmt 1:1 (MatchExpr 1:1 (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] body=(BlockStmt 1:16 (BreakStmt 1:16))) (Arm 1:23 patterns=[(LiteralExpr 1:23 \"2\")] body=(BlockStmt 1:28 (ContinueStmt 1:28)))))",
         ""},
        {"match x { 1 => { \"k\": 1 }, _ => x + 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (IdentifierExpr 1:7 x) (Arm 1:11 patterns=[(LiteralExpr 1:11 \"1\")] value=(JsonObjectExpr 1:16 \"k\":(LiteralExpr 1:23 \"1\"))) (Arm 1:28 patterns=[(IdentifierExpr 1:28 _)] value=(BinaryExpr 1:35 + (IdentifierExpr 1:33 x) (LiteralExpr 1:37 \"1\")))))",
         ""},
    };
    check_parse_cases(cases);
}

// In the head of `for`, `match` and a C-style `for`, as in conditions, a name before `{`
// never starts a struct literal, wherever it stands: upper-case constants in loop
// bounds and subjects are everyday code.
TEST(ParserControl, HeadsReadNoStructLiteral) {
    // The upper-case name stands last in each of the first three heads: as a range end, as a right
    // operand and inside a step. If 'MAX { f(i) }' were taken as a struct literal, the loop would
    // lose the block that is its body. The last case checks that the restriction ends with the
    // head.
    const ParseCase cases[] = {
        {"for i in 0..MAX { f(i) }",
         "(ForInStmt 1:1 var=i iterable=(RangeExpr 1:11 start=(LiteralExpr 1:10 \"0\") end=(IdentifierExpr 1:13 MAX)) body=(BlockStmt 1:17 end=1 (ExprStmt 1:19 (CallExpr 1:19 f (IdentifierExpr 1:21 i)))))",
         ""},
        {"match x + OFFSET { _ => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (BinaryExpr 1:9 + (IdentifierExpr 1:7 x) (IdentifierExpr 1:11 OFFSET)) (Arm 1:20 patterns=[(IdentifierExpr 1:20 _)] value=(LiteralExpr 1:25 \"1\"))))",
         ""},
        {"for i = 0; i < n; i = i + STEP { }",
         "(ForStmt 1:1 init=(AssignStmt 1:5 i (LiteralExpr 1:9 \"0\")) cond=(BinaryExpr 1:14 < (IdentifierExpr 1:12 i) (IdentifierExpr 1:16 n)) step=(AssignStmt 1:19 i (BinaryExpr 1:25 + (IdentifierExpr 1:23 i) (IdentifierExpr 1:27 STEP))) body=(BlockStmt 1:32 end=1))",
         ""},
        // The body is a block again, where a struct literal is a value.
        {"for p in ps { Point { x: 1 } }",
         "(ForInStmt 1:1 var=p iterable=(IdentifierExpr 1:10 ps) body=(BlockStmt 1:13 end=1 (ExprStmt 1:15 (StructLiteralExpr 1:15 Point named (FieldInit 1:23 x (LiteralExpr 1:26 \"1\"))))))",
         ""},
    };
    check_parse_cases(cases);
}

// Only the outermost level of a head is guarded: inside parentheses, brackets and the
// arguments of a call, `Name {` is a struct literal as anywhere else.
TEST(ParserControl, HeadsReadStructLiteralsInsideBrackets) {
    // The restriction must also return once the bracket closes. In 'match (P { x: 1 }).x { _ => 1
    // }' the inner brace belongs to the literal, yet the brace after '.x' opens the arms. The vec
    // case puts the literal two levels down, in an array within a call argument, and the 'sizes'
    // case puts it in an index.
    const ParseCase cases[] = {
        {"for q in [P { x: 1 }, P { x: 2 }] { }",
         "(ForInStmt 1:1 var=q iterable=(ArrayLiteralExpr 1:10 (StructLiteralExpr 1:11 P named (FieldInit 1:15 x (LiteralExpr 1:18 \"1\"))) (StructLiteralExpr 1:23 P named (FieldInit 1:27 x (LiteralExpr 1:30 \"2\")))) body=(BlockStmt 1:35 end=1))",
         ""},
        {"for i in 0..total(vec![P { x: 1 }]) { }",
         "(ForInStmt 1:1 var=i iterable=(RangeExpr 1:11 start=(LiteralExpr 1:10 \"0\") end=(CallExpr 1:13 total (ArrayLiteralExpr 1:23 vec (StructLiteralExpr 1:24 P named (FieldInit 1:28 x (LiteralExpr 1:31 \"1\")))))) body=(BlockStmt 1:37 end=1))",
         ""},
        {"match f(P { x: 1 }) { _ => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (CallExpr 1:7 f (StructLiteralExpr 1:9 P named (FieldInit 1:13 x (LiteralExpr 1:16 \"1\")))) (Arm 1:23 patterns=[(IdentifierExpr 1:23 _)] value=(LiteralExpr 1:28 \"1\"))))",
         ""},
        {"match (P { x: 1 }).x { _ => 1 }",
         "(ExprStmt 1:1 (MatchExpr 1:1 catch_all (MemberAccessExpr 1:19 x (StructLiteralExpr 1:8 P named (FieldInit 1:12 x (LiteralExpr 1:15 \"1\")))) (Arm 1:24 patterns=[(IdentifierExpr 1:24 _)] value=(LiteralExpr 1:29 \"1\"))))",
         ""},
        {"for i in 0..sizes[P { x: 1 }.x] { }",
         "(ForInStmt 1:1 var=i iterable=(RangeExpr 1:11 start=(LiteralExpr 1:10 \"0\") end=(IndexExpr 1:18 (IdentifierExpr 1:13 sizes) (MemberAccessExpr 1:29 x (StructLiteralExpr 1:19 P named (FieldInit 1:23 x (LiteralExpr 1:26 \"1\")))))) body=(BlockStmt 1:33 end=1))",
         ""},
        {"while ok(P { x: 1 }) { }",
         "(WhileStmt 1:1 cond=(CallExpr 1:7 ok (StructLiteralExpr 1:10 P named (FieldInit 1:14 x (LiteralExpr 1:17 \"1\")))) body=(BlockStmt 1:22 end=1))",
         ""},
    };
    check_parse_cases(cases);
}

// Code as a new user writes it: none of these may report anything.
TEST(ParserControl, NaturalProgramsParseCleanly) {
    // Besides upper-case names in heads, these cover a bare 'return' that must stop at a comma, a
    // newline or a closing brace instead of taking the next arm as its value, and 'or return' both
    // with and without a value. Heads such as 'match (a + b) % 3' and '0..(N * 2)' contain a
    // parenthesised part, and in the former the expression goes on after it.
    const char* const sources[] = {
        "const MAX = 10\nfn main() {\n    for i in 0..MAX {\n        println(i)\n    }\n}\n",
        "fn f(limit: i32) {\n    let mut i = 0\n    while i < LIMIT {\n        i += 1\n    }\n    if i == MAX {\n        println(i)\n    }\n}\n",
        "fn f(x: i32) -> i32 {\n    match x + OFFSET {\n        0 => return 1,\n        _ => return 2,\n    }\n}\n",
        "fn f(o: Option<i32>) {\n    match o {\n        None => return,\n        Some(v) => println(v),\n    }\n}\n",
        "fn f(o: Option<i32>) {\n    loop {\n        match o {\n            Some(v) => println(v),\n            None => return\n        }\n    }\n}\n",
        "fn f(o: Option<i32>) -> i32 {\n    let v = o or return 0\n    let w = match o { Some(x) => x, None => o or return, }\n    v + w\n}\n",
        "fn f(xs: Vec<i32>) {\n    for x in xs.iter().rev() {\n        println(x)\n    }\n    for k in 0..(N * 2) {\n        println(k)\n    }\n}\n",
        "fn fizzbuzz(n: i32) -> string {\n    match (n % 3, n % 5) {\n        (0, 0) => \"FizzBuzz\",\n        (0, _) => \"Fizz\",\n"
        "        (_, 0) => \"Buzz\",\n        _ => \"{n}\",\n    }\n}\n",
        "fn f(a: i32, b: i32) -> i32 {\n    match (a + b) % 3 {\n        0 => 1,\n        _ => 2,\n    }\n}\n",
        "fn f(p: (i32, i32), pairs: Vec<(i32, i32)>) {\n    let (x, _) = p\n    let (_, y) = p\n"
        "    for (i, _) in pairs {\n        println(i + x + y)\n    }\n}\n",
    };
    // Only the parser runs, so names that are never declared, such as LIMIT or OFFSET, do not
    // matter; the trees are not compared.
    for (const char* source : sources) {
        auto result = parse_source(source);
        // The source is added to the message because the programs share this one assertion.
        EXPECT_EQ(result->diagnostics(), "") << source;
    }
}

}  // namespace
