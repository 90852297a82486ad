// Hostile shapes through the ownership checker: deeply nested loops (a loop
// walked twice per level would cost 2^depth), chains as long as the text
// (walked without recursion), and the deepest nesting the parser accepts. The
// sanitizer build runs these too, with its larger frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/limits.h"
#include "support/ownership_run.h"
#include "support/parse_helpers.h"

namespace kest::frontend {
namespace {

using kest::testing::check_ownership;
using kest::testing::check_ownership_module;
using kest::testing::OwnershipSetup;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(OwnershipRobustness, ThirtyNestedLoopsMovingInTheInnermost) {
    const int depth = 30;
    std::string source =
        "fn take(x: string) { }\n"
        "fn main() {\n"
        "    let s: string = \"a\"\n"
        "    let mut i: i32 = 0\n";
    source += repeat("    while i < 9 {\n", depth);
    source += "    take(s)\n";
    source += repeat("    }\n", depth);
    source += "}\n";
    const std::string line = std::to_string(5 + depth);
    EXPECT_EQ(check_ownership(source), line + ":10 use of moved value: 's'\n  note " + line +
                                           ":10 value moved here, in the previous iteration of the loop");
}

TEST(OwnershipRobustness, ThirtyNestedLoopsWithBranchesAndBorrows) {
    const int depth = 30;
    std::string source =
        "fn take(x: string) { }\n"
        "fn main() {\n"
        "    let mut n: i32 = 0\n"
        "    let mut i: i32 = 0\n";
    for (int d = 0; d < depth; ++d) {
        const std::string v = "v" + std::to_string(d);
        source += "    let " + v + ": string = \"a\"\n";
        source += "    for k in 0..2 {\n";
        source += "    let r" + std::to_string(d) + ": &i32 = &n\n";
        source += "    if i > " + std::to_string(d) + " { take(" + v + ") } else { print(r" + std::to_string(d) +
                  ") }\n";
    }
    source += "    n = 1\n";
    source += repeat("    }\n", depth);
    source += "}\n";
    const std::string out = check_ownership(source);
    // Every level moves its own string in one branch of every pass.
    EXPECT_NE(out.find("use of moved value: 'v0'"), std::string::npos) << out;
    EXPECT_NE(out.find("use of moved value: 'v29'"), std::string::npos) << out;
}

TEST(OwnershipRobustness, DeepestParsedNestingOfEachConstruct) {
    const struct {
        const char* name;
        std::string open;
        std::string close;
    } shapes[] = {
        {"blocks", "{\n", "}\n"},
        {"ifs", "if c {\n", "} else { take(s) }\n"},
        {"whiles", "while c {\n", "}\n"},
        {"fors", "for k in 0..2 {\n", "}\n"},
        {"matches", "match n { 1 => {\n", "}, _ => { } }\n"},
        {"closures", "let f = || {\n", "}\n"},
        {"defers", "defer {\n", "}\n"},
    };
    for (const auto& shape : shapes) {
        // The deepest nesting of this construct that still parses without an error.
        std::unique_ptr<kest::testing::ParseResult> parsed;
        int depth = kMaxNestingDepth;
        for (; depth > 0; --depth) {
            std::string source =
                "fn take(x: string) { }\n"
                "fn main() {\n"
                "let s: string = \"a\"\n"
                "let c: bool = true\n"
                "let n: i32 = 1\n";
            source += repeat(shape.open, depth) + "take(s)\n" + repeat(shape.close, depth) + "}\n";
            parsed = kest::testing::parse_source(source);
            if (parsed->module && !parsed->engine.has_errors()) break;
        }
        ASSERT_GT(depth, 20) << shape.name;
        OwnershipSetup setup;
        // Whatever is found, the walk ends and reports each finding once.
        const std::string out = check_ownership_module(*parsed->module, setup);
        EXPECT_LT(out.size(), 4096u) << shape.name;
    }
}

// Chains as long as the text: a + a + ... and s.f().f()... built by hand, as the
// parser leaves them once it stops counting chains as nesting.
std::unique_ptr<AstModule> module_with_main(std::unique_ptr<AstBlockStmt> body) {
    auto module = std::make_unique<AstModule>(1, 1);
    auto main_fn = std::make_unique<AstFuncDecl>("main", 1, 1);
    main_fn->return_type = "void";
    main_fn->body = std::move(body);
    module->decls.push_back(std::move(main_fn));
    return module;
}

std::unique_ptr<AstStmt> typed_let(const std::string& name, const std::string& type, AstExprPtr init, int line) {
    return std::make_unique<AstVarDeclStmt>(name, type, std::move(init), false, line, 1);
}

TEST(OwnershipRobustness, LongOperatorAndCallChains) {
    const int length = 10000;
    auto body = std::make_unique<AstBlockStmt>(1, 1);
    body->stmts.push_back(typed_let("s", "string", std::make_unique<AstLiteralExpr>("a", true, false, 2, 1), 2));
    body->stmts.push_back(typed_let("n", "i32", std::make_unique<AstLiteralExpr>("1", false, false, 3, 1), 3));

    // n + n + ... + n
    AstExprPtr sum = std::make_unique<AstIdentifierExpr>("n", 4, 1);
    for (int i = 0; i < length; ++i) {
        auto add = std::make_unique<AstBinaryExpr>("+", 4, 2);
        add->lhs = std::move(sum);
        add->rhs = std::make_unique<AstIdentifierExpr>("n", 4, 3);
        sum = std::move(add);
    }
    body->stmts.push_back(typed_let("total", "i32", std::move(sum), 4));

    // s.trim().trim()...: the first call borrows s
    AstExprPtr calls = std::make_unique<AstIdentifierExpr>("s", 5, 1);
    for (int i = 0; i < length; ++i) {
        auto call = std::make_unique<AstMethodCallExpr>(5, 2);
        call->receiver = std::move(calls);
        call->method = "trim";
        calls = std::move(call);
    }
    body->stmts.push_back(typed_let("t", "string", std::move(calls), 5));

    // f().x.y... then the move of s, then a read of the moved s
    AstExprPtr fields = std::make_unique<AstCallExpr>(6, 1);
    static_cast<AstCallExpr*>(fields.get())->callee = "f";
    for (int i = 0; i < length; ++i) {
        auto member = std::make_unique<AstMemberAccessExpr>(6, 2);
        member->object = std::move(fields);
        member->member = i % 2 ? "x" : "y";
        if (i % 3 == 0) {
            auto call = std::make_unique<AstMethodCallExpr>(6, 3);
            call->receiver = std::move(member);
            call->method = "get";
            fields = std::move(call);
        } else {
            fields = std::move(member);
        }
    }
    body->stmts.push_back(typed_let("u", "i32", std::move(fields), 6));
    body->stmts.push_back(typed_let("w", "string", std::make_unique<AstIdentifierExpr>("s", 7, 20), 7));
    auto print = std::make_unique<AstExprStmt>(8, 1);
    auto call = std::make_unique<AstCallExpr>(8, 1);
    call->callee = "print";
    call->args.push_back(std::make_unique<AstIdentifierExpr>("s", 8, 7));
    print->expr = std::move(call);
    body->stmts.push_back(std::move(print));

    auto module = module_with_main(std::move(body));
    OwnershipSetup setup;
    EXPECT_EQ(check_ownership_module(*module, setup), "8:7 use of moved value: 's'\n  note 7:20 value moved here");
}

// The flat chains the parser builds without counting them as nesting.
TEST(OwnershipRobustness, ParsedFlatChains) {
    const int n = 10000;
    const std::string sources[] = {
        "fn main() {\n    let total: i32 = 1" + repeat(" + 1", n) + "\n    print(total)\n}\n",
        "fn main() {\n    let n: i32 = 3\n    if n > 0" + repeat(" && n < 10 || n == 5", n / 2) + " {\n        print(n)\n    }\n}\n",
        "struct Counter { n: i32 }\n"
        "impl Counter { fn add(self, k: i32) -> Counter { return Counter { n: self.n + k } } }\n"
        "fn main() {\n    let c: Counter = Counter { n: 0 }" + repeat(".add(1)", n) + "\n    print(c.n)\n}\n",
        "fn main() {\n    let words: string = \"a b\"\n    let n: i32 = words.len()" +
            repeat(" * 2 + words.len() - 1", n / 2) + "\n    print(words)\n}\n",
        "fn main() {\n    let s: string = \"a\"\n    let t: string = s" + repeat(".trim()", n) +
            "\n    let u: string = s\n    print(s)\n}\n",
    };
    const std::string expected[] = {"", "", "", "", "5:11 use of moved value: 's'\n  note 4:21 value moved here"};
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        auto parsed = kest::testing::parse_source(sources[i]);
        ASSERT_TRUE(parsed->module);
        if (parsed->engine.has_errors()) continue;  // the parser still counts this chain as nesting
        OwnershipSetup setup;
        EXPECT_EQ(check_ownership_module(*parsed->module, setup), expected[i]) << i;
    }
}

// Thousands of variables in one body, so that the flow state spans several
// groups of shared chunks: moves far apart are joined and found correctly.
TEST(OwnershipRobustness, ManyVariablesInOneBody) {
    const int count = 9000;
    std::string source = "fn take(x: string) { }\nfn main() {\n    let c: bool = true\n";
    for (int i = 0; i < count; ++i) source += "    let s" + std::to_string(i) + ": string = \"a\"\n";
    const int base = 4 + count;  // the line of the first statement after the lets
    source += "    if c { take(s8999) } else { take(s10) }\n";  // base
    source += "    if c { take(s4200) }\n";                      // base + 1
    source += "    let mut i: i32 = 0\n";
    source += "    while i < 2 { take(s63); i = i + 1 }\n";        // base + 3
    source += "    print(s8999)\n    print(s10)\n    print(s4200)\n    print(s64)\n}\n";
    const std::string b = std::to_string(base);
    const auto line = [&](int k) { return std::to_string(base + k); };
    EXPECT_EQ(check_ownership(source),
              line(3) + ":24 use of moved value: 's63'\n  note " + line(3) + ":24 value moved here, in the previous "
              "iteration of the loop\n" +
              line(4) + ":11 use of possibly-moved value: 's8999'\n  note " + b + ":17 value moved here, on a path "
              "that may have run\n" +
              line(5) + ":11 use of possibly-moved value: 's10'\n  note " + b + ":38 value moved here, on a path that "
              "may have run\n" +
              line(6) + ":11 use of possibly-moved value: 's4200'\n  note " + line(1) + ":17 value moved here, on a "
              "path that may have run");
}

}  // namespace
}  // namespace kest::frontend
