/*
 * Checks the syntax tree classes on their own: type properties, kind numbers, constructor
 * defaults, public flags, copying of pattern shapes, and teardown. Trees are built by hand, with
 * no parser run, so a test sets each link a parser would set. The teardown tests share two global
 * counters that a leaf node class updates as it is built and destroyed, which is why the counters
 * are reset before a tree is built. The last test ties the depth of a destroyed tree to the
 * nesting limit from the limits header.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "frontend/syntax/ast.h"
#include "frontend/limits.h"

namespace {

using namespace kest::frontend;

// Records holding an owned child move but do not copy; the plain ones copy.
static_assert(std::is_copy_constructible_v<Binding> && std::is_copy_constructible_v<Capture> &&
              std::is_copy_constructible_v<TypeParam> && std::is_copy_constructible_v<PatShape> &&
              std::is_copy_constructible_v<TraitAssocType>);
// A growing vector moves its elements when their move cannot throw, so a list of arms can
// reallocate without copying an arm and without being left half moved by an exception.
static_assert(!std::is_copy_constructible_v<MatchArm> && std::is_nothrow_move_constructible_v<MatchArm>);
static_assert(!std::is_copy_constructible_v<Param> && std::is_move_constructible_v<Param>);
static_assert(!std::is_copy_constructible_v<FieldInit> && !std::is_copy_constructible_v<JsonEntry>);
static_assert(!std::is_copy_constructible_v<AstIdentifierExpr>);
// Nodes are deleted through base pointers, as in the factories below, and without a virtual
// destructor that would be undefined behaviour.
static_assert(std::has_virtual_destructor_v<AstNode>);

TEST(AstNodeKind, EveryClassBuildsItsOwnKind) {
    // A row pairs a factory with the number its node must carry. The factories return the base
    // pointer so that nodes of unrelated classes fit one table, and the node is built only when
    // its row runs.
    struct Case {
        std::function<std::unique_ptr<AstNode>()> make;
        int kind;
    };
    // The numbers are written out rather than taken from the enum, so inserting or reordering a
    // kind fails here instead of silently shifting the values. A new kind placed before 51, for
    // example, would move the slice expression to 52 and break its row. Number 19 stands twice
    // because two statement classes share it.
    const Case cases[] = {
        {[] { return std::make_unique<AstModule>(1, 1); }, 0},
        {[] { return std::make_unique<AstImportDecl>("a", 1, 1); }, 1},
        {[] { return std::make_unique<AstUseDecl>("a", 1, 1); }, 2},
        {[] { return std::make_unique<AstFuncDecl>("f", 1, 1); }, 3},
        {[] { return std::make_unique<AstGlobalVarDecl>(1, 1); }, 4},
        {[] { return std::make_unique<AstStructDecl>("S", 1, 1); }, 5},
        {[] { return std::make_unique<AstEnumDecl>("E", 1, 1); }, 6},
        {[] { return std::make_unique<AstTraitDecl>("T", 1, 1); }, 7},
        {[] { return std::make_unique<AstImplDecl>(1, 1); }, 8},
        {[] { return std::make_unique<AstTypeAliasDecl>("A", "i32", 1, 1); }, 9},
        {[] { return std::make_unique<AstBlockStmt>(1, 1); }, 10},
        {[] { return std::make_unique<AstIfStmt>(1, 1); }, 11},
        {[] { return std::make_unique<AstWhileStmt>(1, 1); }, 12},
        {[] { return std::make_unique<AstForStmt>(1, 1); }, 13},
        {[] { return std::make_unique<AstForInStmt>(1, 1); }, 14},
        {[] { return std::make_unique<AstBreakStmt>(1, 1); }, 15},
        {[] { return std::make_unique<AstContinueStmt>(1, 1); }, 16},
        {[] { return std::make_unique<AstDeferStmt>(1, 1); }, 17},
        {[] { return std::make_unique<AstAssignStmt>(1, 1); }, 18},
        {[] { return std::make_unique<AstVarDeclStmt>("x", "auto", nullptr, false, 1, 1); }, 19},
        {[] { return std::make_unique<AstDestructureStmt>(1, 1); }, 19},
        {[] { return std::make_unique<AstScopeStmt>(1, 1); }, 20},
        {[] { return std::make_unique<AstReturnStmt>(1, 1); }, 21},
        {[] { return std::make_unique<AstExprStmt>(1, 1); }, 22},
        {[] { return std::make_unique<AstLoopStmt>(1, 1); }, 23},
        {[] { return std::make_unique<AstIdentifierExpr>("x", 1, 1); }, 24},
        {[] { return std::make_unique<AstLiteralExpr>("1", false, false, 1, 1); }, 25},
        {[] { return std::make_unique<AstCallExpr>(1, 1); }, 26},
        {[] { return std::make_unique<AstMethodCallExpr>(1, 1); }, 27},
        {[] { return std::make_unique<AstBinaryExpr>("+", 1, 1); }, 28},
        {[] { return std::make_unique<AstUnaryExpr>("-", nullptr, 1, 1); }, 29},
        {[] { return std::make_unique<AstIndexExpr>(1, 1); }, 30},
        {[] { return std::make_unique<AstArrayLiteralExpr>(1, 1); }, 31},
        {[] { return std::make_unique<AstJsonObjectExpr>(1, 1); }, 32},
        {[] { return std::make_unique<AstMemberAccessExpr>(1, 1); }, 33},
        {[] { return std::make_unique<AstStructLiteralExpr>("S", 1, 1); }, 34},
        {[] { return std::make_unique<AstScopeAccessExpr>("E", "A", 1, 1); }, 35},
        {[] { return std::make_unique<AstSelfExpr>(1, 1); }, 36},
        {[] { return std::make_unique<AstMatchExpr>(false, 1, 1); }, 37},
        {[] { return std::make_unique<AstClosureExpr>(1, 1); }, 38},
        {[] { return std::make_unique<AstTryExpr>(1, 1); }, 39},
        {[] { return std::make_unique<AstOptionalChainExpr>(1, 1); }, 40},
        {[] { return std::make_unique<AstNullCoalesceExpr>(1, 1); }, 41},
        {[] { return std::make_unique<AstAwaitExpr>(1, 1); }, 42},
        {[] { return std::make_unique<AstRangeExpr>(1, 1); }, 43},
        {[] { return std::make_unique<AstTupleExpr>(1, 1); }, 44},
        {[] { return std::make_unique<AstTupleIndexExpr>(1, 1); }, 45},
        {[] { return std::make_unique<AstNoneExpr>(1, 1); }, 46},
        {[] { return std::make_unique<AstOptionPattern>("Some", "x", 1, 1); }, 47},
        {[] { return std::make_unique<AstEnumPattern>("E", "V", 1, 1); }, 48},
        {[] { return std::make_unique<AstCastExpr>(1, 1); }, 49},
        {[] { return std::make_unique<AstIfExpr>(1, 1); }, 50},
        {[] { return std::make_unique<AstSliceExpr>(1, 1); }, 51},
        {[] { return std::make_unique<AstOrExpr>(1, 1); }, 52},
        {[] { return std::make_unique<AstBlockExpr>(1, 1); }, 53},
    };
    // A mismatch does not stop the loop, so one run shows all the rows that moved. The expected
    // number in the failure output identifies the row, except for 19, which has two.
    for (const auto& c : cases) {
        const auto node = c.make();
        EXPECT_EQ(static_cast<int>(node->kind), c.kind);
    }
}

TEST(AstNodeKind, SharedKindNineteenIsToldApartByDowncast) {
    // Both nodes are held as the statement base, the way a walker over a block meets them. Code
    // that branches on kind 19 must still downcast with a check, since a static cast to the wrong
    // one of the two classes is undefined.
    std::unique_ptr<AstStmt> let = std::make_unique<AstVarDeclStmt>("x", "auto", nullptr, false, 1, 1);
    std::unique_ptr<AstStmt> tuple = std::make_unique<AstDestructureStmt>(2, 1);
    EXPECT_EQ(let->kind, tuple->kind);
    EXPECT_NE(dynamic_cast<AstVarDeclStmt*>(let.get()), nullptr);
    EXPECT_EQ(dynamic_cast<AstDestructureStmt*>(let.get()), nullptr);
    EXPECT_NE(dynamic_cast<AstDestructureStmt*>(tuple.get()), nullptr);
    EXPECT_EQ(dynamic_cast<AstVarDeclStmt*>(tuple.get()), nullptr);
}

TEST(AstDefaults, ConstructorsSetPositionAndValuesAndNothingElse) {
    AstModule module(1, 1);
    EXPECT_EQ(module.name, "main");
    EXPECT_TRUE(module.decls.empty());

    AstFuncDecl fn("area", 3, 8);
    // Line and column are different numbers, 3 and 8, so a constructor that swapped them would be
    // caught.
    EXPECT_EQ(fn.line, 3);
    EXPECT_EQ(fn.column, 8);
    EXPECT_EQ(fn.name, "area");
    EXPECT_EQ(fn.return_type, "");
    EXPECT_EQ(fn.body, nullptr);
    // Joining the flags with || inside one EXPECT_FALSE fails as soon as one of them starts out
    // true, though the message does not tell which.
    EXPECT_FALSE(fn.is_pub || fn.has_self || fn.is_implicit_main || fn.implicit_return_type);
    EXPECT_EQ(fn.attr_line, 0);
    EXPECT_EQ(fn.end_line, 0);
    EXPECT_TRUE(fn.module_name.empty() && fn.source_file.empty() && fn.doc.empty());

    auto init = std::make_unique<AstLiteralExpr>("1", false, false, 4, 13);
    // The raw pointer is taken before the move because init is null afterwards. Comparing it with
    // var.init shows that the declaration took over the very same node and did not build another.
    AstExpr* init_ptr = init.get();
    AstVarDeclStmt var("x", "i32", std::move(init), true, 4, 5);
    EXPECT_EQ(var.name, "x");
    EXPECT_EQ(var.type_text, "i32");
    EXPECT_EQ(var.init.get(), init_ptr);
    EXPECT_TRUE(var.is_mut);
    EXPECT_FALSE(var.is_const || var.is_generated || var.holds_drop);

    AstAssignStmt assign(5, 1);
    EXPECT_EQ(assign.op, "=");
    EXPECT_EQ(assign.operator_method, "");

    AstMatchExpr when(true, 6, 1);
    // One class serves both match and when, and the constructor argument is what tells them apart.
    EXPECT_TRUE(when.is_when);
    EXPECT_TRUE(when.check_coverage);
    EXPECT_EQ(when.match_origin, 0);
    EXPECT_FALSE(when.is_statement || when.has_catch_all || when.subject_holds_drop);
    EXPECT_EQ(when.subject, nullptr);

    AstClosureExpr closure(7, 1);
    EXPECT_TRUE(closure.by_ref);
    EXPECT_FALSE(closure.has_capture_list || closure.is_c_callback);

    AstEnumPattern pattern("Shape", "Circle", 8, 1);
    EXPECT_TRUE(pattern.is_tuple);
    EXPECT_EQ(pattern.enum_name, "Shape");
    EXPECT_EQ(pattern.variant, "Circle");

    AstUnaryExpr deref("*", std::make_unique<AstIdentifierExpr>("b", 9, 2), 9, 1);
    EXPECT_EQ(static_cast<AstIdentifierExpr*>(deref.operand.get())->name, "b");
    // The operator text alone sets none of the three deref flags; a node fresh from its
    // constructor does not yet say what kind of value is dereferenced.
    EXPECT_FALSE(deref.derefs_reference || deref.derefs_box || deref.derefs_arc);

    AstLiteralExpr text("hi", true, false, 10, 1);
    EXPECT_TRUE(text.is_string);
    EXPECT_FALSE(text.is_char);

    MatchArm arm;
    EXPECT_EQ(arm.guard, nullptr);
    EXPECT_EQ(arm.shape, nullptr);
    EXPECT_EQ(arm.binding_count, 0u);
    PatShape shape;
    EXPECT_EQ(shape.kind, 0);
}

TEST(AstDecl, IsPubAnswersOnlyForClassesWhosePubCounts) {
    AstFuncDecl fn("f", 1, 1);
    AstStructDecl st("S", 1, 1);
    AstEnumDecl en("E", 1, 1);
    AstTraitDecl tr("T", 1, 1);
    AstTypeAliasDecl alias("A", "i32", 1, 1);
    // On these concrete classes the name is_pub is a data member that hides the base class method
    // of the same name. The method can therefore be called only through the AstDecl type, which is
    // why the loop and the cast below go through the base.
    fn.is_pub = st.is_pub = en.is_pub = tr.is_pub = alias.is_pub = true;
    // The list type is spelled out because pointers to five different classes give the compiler no
    // common type to deduce.
    for (const AstDecl* d : std::initializer_list<const AstDecl*>{&fn, &st, &en, &tr, &alias}) {
        EXPECT_TRUE(d->is_pub()) << static_cast<int>(d->kind);
    }
    AstStructDecl private_struct("P", 1, 1);
    EXPECT_FALSE(static_cast<const AstDecl&>(private_struct).is_pub());

    AstUseDecl use("a::b", 1, 1);
    use.is_pub = true;  // `pub use` is recorded, but not reported as a public declaration
    AstImplDecl impl(1, 1);
    AstImportDecl import("a", 1, 1);
    AstGlobalVarDecl global(1, 1);
    // Only the use declaration has its flag set, so it alone shows that a set flag is ignored; the
    // other three show the answer for a declaration left as constructed.
    for (const AstDecl* d : std::initializer_list<const AstDecl*>{&use, &impl, &import, &global}) {
        EXPECT_FALSE(d->is_pub()) << static_cast<int>(d->kind);
    }
}

TEST(PatShapeCopy, IsDeep) {
    // The shape nests two levels: Some holds one two-part tuple, whose parts are a default shape
    // and the value test =1. The edits below reach the inner level, so a copy that shared its
    // argument list would change the original name to =2 as well.
    PatShape some{1, "Some", {PatShape{1, "()2", {PatShape{}, PatShape{1, "=1", {}, {}, false, false}}, {}, false, false}},
                  {}, false, false};
    PatShape copy = some;
    copy.args[0].args[1].name = "=2";
    copy.args[0].has_rest = true;
    EXPECT_EQ(some.args[0].args[1].name, "=1");
    EXPECT_FALSE(some.args[0].has_rest);
}

// Leaves that count how often they are destroyed.
int g_live_leaves = 0;
// Counted apart from the live total, because a leaf destroyed too early still brings the live
// count back to zero but raises this one above the number of leaves seen alive.
int g_destroyed_leaves = 0;

// Deriving from a real expression class lets a counted leaf stand wherever the tree takes an
// expression, and the overridden destructor runs even when the owner holds only a base pointer.
struct CountedLeaf : AstIdentifierExpr {
    CountedLeaf(std::string name, int32_t line, int32_t column) : AstIdentifierExpr(std::move(name), line, column) {
        ++g_live_leaves;
    }
    ~CountedLeaf() override {
        --g_live_leaves;
        ++g_destroyed_leaves;
    }
};

std::unique_ptr<CountedLeaf> leaf(const char* name) { return std::make_unique<CountedLeaf>(name, 1, 1); }

// match p { (a, b) if a > b => { let a = ...; a } ... }, built as the parser lowers it:
// the condition joins the pattern test and the guard, and `guard` points at the guard.
MatchArm guarded_arm(int index) {
    MatchArm arm;
    arm.line = index + 2;
    arm.subject_name = "__pat_" + std::to_string(index);
    auto guard = std::make_unique<AstBinaryExpr>(">", arm.line, 12);
    guard->lhs = leaf("a");
    guard->rhs = leaf("b");
    // This pointer does not own the guard. It is taken while the local still holds the node and
    // stays valid when the guard moves into the condition below, because moving a unique_ptr
    // leaves the node at its address.
    arm.guard = guard.get();
    auto test = std::make_unique<AstBinaryExpr>("==", arm.line, 5);
    test->lhs = leaf("__pat_len");
    test->rhs = std::make_unique<AstLiteralExpr>("2", false, false, arm.line, 5);
    auto condition = std::make_unique<AstBinaryExpr>("&&", arm.line, 5);
    condition->lhs = std::move(test);
    condition->rhs = std::move(guard);
    arm.condition = std::move(condition);
    arm.guard_line = arm.line;
    arm.guard_column = 12;
    arm.body = std::make_unique<AstBlockStmt>(arm.line, 20);
    arm.body->stmts.push_back(std::make_unique<AstVarDeclStmt>("a", "auto", leaf("__pat_0"), false, arm.line, 5));
    // Counts the bindings at the front of the body: here the single let for a, ahead of the tail
    // expression.
    arm.binding_count = 1;
    auto tail = std::make_unique<AstExprStmt>(arm.line, 30);
    tail->expr = leaf("a");
    arm.body->stmts.push_back(std::move(tail));
    arm.patterns.push_back(leaf("_"));
    arm.shape = std::make_shared<PatShape>(PatShape{1, "()2", {PatShape{}, PatShape{}}, {}, false, false});
    return arm;
}

TEST(AstDestruction, ModuleWithGuardedArmsFreesEveryNodeOnce) {
    // The counters are globals and keep their values between runs in one process, so a repeated
    // run would otherwise start from old totals.
    g_live_leaves = 0;
    g_destroyed_leaves = 0;
    int built = 0;
    {
        auto module = std::make_unique<AstModule>(1, 1);
        auto fn = std::make_unique<AstFuncDecl>("main", 1, 4);
        fn->params.push_back(Param{"p", "(i32, i32)", leaf("default"), 1, 9});
        fn->body = std::make_unique<AstBlockStmt>(1, 20);
        auto match = std::make_unique<AstMatchExpr>(false, 2, 5);
        match->subject = leaf("p");
        // Several arms, so the list grows and moves the arms it already holds.
        for (int i = 0; i < 9; ++i) match->arms.push_back(guarded_arm(i));
        // This must run before the match is moved into its statement. By now earlier arms have
        // been moved by the growing vector, and their guard must still equal the right side of the
        // && that owns it. The static cast is valid because guarded_arm always makes the condition
        // a binary expression.
        for (const MatchArm& arm : match->arms) {
            const auto* condition = static_cast<const AstBinaryExpr*>(arm.condition.get());
            ASSERT_EQ(arm.guard, condition->rhs.get()) << "a moved arm must keep pointing into its condition";
        }
        auto stmt = std::make_unique<AstExprStmt>(2, 5);
        stmt->expr = std::move(match);
        fn->body->stmts.push_back(std::move(stmt));
        module->decls.push_back(std::move(fn));

        auto impl = std::make_unique<AstImplDecl>(20, 1);
        auto method = std::make_unique<AstFuncDecl>("get", 21, 8);
        method->body = std::make_unique<AstBlockStmt>(21, 20);
        auto ret = std::make_unique<AstReturnStmt>(22, 9);
        ret->value = leaf("self_value");
        method->body->stmts.push_back(std::move(ret));
        impl->methods.push_back(std::move(method));
        impl->assoc_consts.push_back(Param{"MAX", "i32", leaf("max"), 23, 11});
        module->decls.push_back(std::move(impl));

        auto tr = std::make_unique<AstTraitDecl>("Show", 30, 7);
        TraitMethod show;
        show.name = "show";
        show.default_body = std::make_unique<AstBlockStmt>(31, 20);
        auto call = std::make_unique<AstExprStmt>(32, 9);
        call->expr = leaf("print");
        show.default_body->stmts.push_back(std::move(call));
        tr->methods.push_back(std::move(show));
        module->decls.push_back(std::move(tr));

        auto st = std::make_unique<AstStructDecl>("Point", 40, 8);
        st->fields.push_back(FieldDecl{"x", "i32", leaf("zero"), false, 41, 5});
        auto en = std::make_unique<AstEnumDecl>("Shape", 50, 6);
        EnumVariant v;
        v.name = "Circle";
        v.fields.push_back(FieldDecl{"r", "f64", leaf("one"), false, 51, 12});
        en->variants.push_back(std::move(v));
        module->decls.push_back(std::move(st));
        module->decls.push_back(std::move(en));

        auto global = std::make_unique<AstGlobalVarDecl>(60, 1);
        auto literal = std::make_unique<AstStructLiteralExpr>("Point", 60, 14);
        literal->fields.push_back(FieldInit{"x", leaf("x0"), 60, 20});
        auto json = std::make_unique<AstJsonObjectExpr>(60, 30);
        json->entries.push_back(JsonEntry{"k", leaf("v")});
        literal->base = std::move(json);
        global->var = std::make_unique<AstVarDeclStmt>("origin", "Point", std::move(literal), false, 60, 1);
        module->decls.push_back(std::move(global));

        // Read while the module still owns the whole tree; after the closing brace the live count
        // is already back down.
        built = g_live_leaves;
        // Six leaves per arm, nine elsewhere.
        EXPECT_EQ(built, 9 * 6 + 9);
    }
    // Zero means that no leaf leaked. With 63 leaves built, one that was never freed would leave 1
    // here, and the check after it would see 62 destroyed.
    EXPECT_EQ(g_live_leaves, 0);
    EXPECT_EQ(g_destroyed_leaves, built);
}

// Destruction recurses once per tree level and relies on the parser's nesting
// bound. A parse level may stack several nodes (a block expression, its block,
// a statement, an operator), so destroy a tree several node levels deep per
// allowed nesting level, with margin.
TEST(AstDestruction, TreeAsDeepAsTheParserAllowsFitsTheStack) {
    AstExprPtr e = std::make_unique<AstIdentifierExpr>("x", 1, 1);
    // Each turn wraps the tree in four more nodes: a block expression, its block, an expression
    // statement and a sum. The loop thus reaches about sixteen node levels per allowed nesting
    // level; were the limit 100, that would be 400 turns and 1601 levels. The right side of each
    // sum stays null, so destruction also passes over empty children.
    for (int i = 0; i < 4 * kMaxNestingDepth; ++i) {
        auto stmt = std::make_unique<AstExprStmt>(1, 1);
        auto sum = std::make_unique<AstBinaryExpr>("+", 1, 1);
        sum->lhs = std::move(e);
        stmt->expr = std::move(sum);
        auto block = std::make_unique<AstBlockExpr>(1, 1);
        block->block = std::make_unique<AstBlockStmt>(1, 1);
        block->block->stmts.push_back(std::move(stmt));
        e = std::move(block);
    }
    // The whole chain is destroyed in this call. Running out of stack would end the process rather
    // than fail an expectation, so reaching the next line is the result being tested.
    e.reset();
    SUCCEED();
}

}  // namespace
