// What statement checking and expression typing leave in the tree for later
// stages (the ownership checker, the formatter, hover): inferred let types,
// dereference and look-through marks, range element types, value-loop breaks,
// returned closures taking their captures by move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

using namespace frontend;

// The statements of the body of the function named `name`.
const std::vector<AstStmtPtr>& body_of(const AstModule& module, const std::string& name) {
    // Only the module's top-level declarations are searched, and the first match that has a body
    // wins; a function declared without one is passed over.
    for (const auto& decl : module.decls) {
        const auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (fn && fn->name == name && fn->body) return fn->body->stmts;
    }
    // The function returns a reference, so the empty result must outlive the call; a static does,
    // where a local would leave the caller with a dangling reference.
    static const std::vector<AstStmtPtr> none;
    return none;
}

// `index` counts all statements of the body, not just the lets. The result is null when the index
// is past the end or the statement is of another kind. The pointer is not owned and stays valid
// only while the module lives.
const AstVarDeclStmt* let_at(const AstModule& module, const std::string& fn, size_t index) {
    const auto& stmts = body_of(module, fn);
    return index < stmts.size() ? dynamic_cast<const AstVarDeclStmt*>(stmts[index].get()) : nullptr;
}

// None of the five lets has a written type, so the text compared here was filled in by the
// analysis. The order of `expected` must follow the order of the lets, since `i` indexes both.
TEST(AnalysisExprAnnotations, InferredLetTypes) {
    const auto run = analyze_source(
        "fn main() {\n    let a = 5\n    let b = 2.5\n    let c = (1, \"s\")\n    let d = Some(3)\n    let e = [1, 2]\n"
        "    print(a, b, c, d, e)\n}\n");
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    const char* const expected[] = {"i32", "f32", "(i32, string)", "Option<i32>", "[2]i32"};
    for (size_t i = 0; i < 5; ++i) {
        const AstVarDeclStmt* let = let_at(*run->module, "main", i);
        ASSERT_NE(let, nullptr);
        EXPECT_EQ(let->type_text, expected[i]) << let->name;
    }
}

// Statements count from 0, so 1 is `v`, 3 is `w` and 5 is `u`. The `static_cast`s do not check the
// node kind: if the program text changes, the indexes and casts must change with it.
TEST(AnalysisExprAnnotations, DereferenceAndLookThroughMarks) {
    const auto run = analyze_source(
        "struct P { x: i32 }\nfn main() {\n    let b: Box<i32> = Box::new(1)\n    let v = *b + 1\n"
        "    let a: Arc<Box<P>> = Arc::new(Box::new(P { x: 1 }))\n    let w = a.x\n    let r = &v\n    let u = *r\n"
        "    print(v, w, u)\n}\n");
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    const auto* deref_box = static_cast<const AstUnaryExpr*>(
        static_cast<const AstBinaryExpr*>(let_at(*run->module, "main", 1)->init.get())->lhs.get());
    EXPECT_TRUE(deref_box->derefs_box);
    const auto* member = static_cast<const AstMemberAccessExpr*>(let_at(*run->module, "main", 3)->init.get());
    // `a` is an `Arc<Box<P>>`, so reaching `x` looks through two layers, first the Arc and then
    // the Box.
    EXPECT_EQ(member->deref_count, 2);
    EXPECT_TRUE(member->through_arc);
    const auto* deref_ref = static_cast<const AstUnaryExpr*>(let_at(*run->module, "main", 5)->init.get());
    EXPECT_TRUE(deref_ref->derefs_reference);
}

// The syntax alone does not settle these cases. In `0..n` the literal 0 takes i64 from `n`; `m.0`
// looks like a tuple index but reads a struct field; `Unit` and `none` are both bare identifiers,
// told apart by their flags.
TEST(AnalysisExprAnnotations, RangesTupleStructsAndNames) {
    const auto run = analyze_source(
        "struct Meters(f64)\nstruct Unit\nfn main() {\n    let n: i64 = 9\n    let r = 0..n\n    let m = Meters(1.0)\n"
        "    let f = m.0\n    let u = Unit\n    let o = none\n    print(r, f, o)\n    let _k = u\n}\n");
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    EXPECT_EQ(static_cast<const AstRangeExpr*>(let_at(*run->module, "main", 1)->init.get())->elem_type, "i64");
    EXPECT_TRUE(static_cast<const AstTupleIndexExpr*>(let_at(*run->module, "main", 3)->init.get())->is_struct_field);
    EXPECT_TRUE(static_cast<const AstIdentifierExpr*>(let_at(*run->module, "main", 4)->init.get())->is_unit_struct);
    EXPECT_TRUE(static_cast<const AstIdentifierExpr*>(let_at(*run->module, "main", 5)->init.get())->is_none_literal);
}

TEST(AnalysisExprAnnotations, ValueLoopsAndReturnedClosures) {
    const auto run = analyze_source(
        "fn counter(start: i32) -> fn() -> i32 {\n    return || start + 1\n}\n"
        "fn main() {\n    let v = loop {\n        break 4\n    }\n    print(v, counter(1))\n}\n");
    ASSERT_EQ(run->published(), std::vector<std::string>{});
    const auto* ret = static_cast<const AstReturnStmt*>(body_of(*run->module, "counter")[0].get());
    // The closure uses `start`, a parameter that ends when `counter` returns, so a capture by
    // reference would outlive what it refers to.
    EXPECT_FALSE(static_cast<const AstClosureExpr*>(ret->value.get())->by_ref);
    // A loop used as a value is held in a block expression. Its type comes from `break 4`, hence
    // i32, and the break itself is marked as carrying the value.
    const auto* loop = static_cast<const AstBlockExpr*>(let_at(*run->module, "main", 0)->init.get());
    EXPECT_TRUE(loop->has_value);
    EXPECT_EQ(loop->value_type, "i32");
    const auto* brk = static_cast<const AstBreakStmt*>(loop->block->stmts[0].get());
    EXPECT_TRUE(brk->carries_loop_value);
}

}  // namespace
}  // namespace kest::testing
