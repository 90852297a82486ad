// The deepest tree of each kind that the parser accepts goes through the whole
// analysis without exhausting the stack (the sanitizer build runs this too,
// with frames several times larger), and long operator chains are typed with
// a loop, not one recursion level per operator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "frontend/pipeline.h"
#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

std::string repeat(const std::string& piece, int count) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

bool parses(const std::string& source) {
    frontend::Lexer lexer(source, true);
    const frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    frontend::Parser parser(tokens, &engine);
    auto module = parser.parse_module();
    return module && !engine.has_errors();
}

// The largest depth in [1, limit] whose program parses without an error; the
// parser's own bound decides, so the test follows it when it changes.
int deepest_accepted(const std::function<std::string(int)>& program, int limit) {
    int low = 1;
    int high = limit;
    if (!parses(program(low))) return 0;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (parses(program(mid))) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

struct DeepCase {
    const char* kind;
    std::function<std::string(int)> program;
    int limit;
};

TEST(AnalysisExprDeep, DeepestAcceptedTreeOfEachKindIsAnalysed) {
    const DeepCase cases[] = {
        {"nested blocks",
         [](int d) { return "fn main() {\n" + repeat("{ let a = 1\n", d) + "print(a)\n" + repeat("}\n", d) + "}\n"; },
         100000},
        {"nested ifs",
         [](int d) {
             return "fn main() {\nlet c = true\n" + repeat("if c {\n", d) + "print(c)\n" + repeat("}\n", d) + "}\n";
         },
         100000},
        {"else-if chain",
         [](int d) {
             return "fn main() {\nlet c = 1\nif c == 0 {\nprint(0)\n}" + repeat(" else if c == 1 {\nprint(1)\n}", d) +
                    "\n}\n";
         },
         100000},
        {"value blocks",
         [](int d) { return "fn main() {\nlet v = " + repeat("{ ", d) + "1" + repeat(" }", d) + "\nprint(v)\n}\n"; },
         100000},
        {"if expressions",
         [](int d) {
             return "fn main() {\nlet c = true\nlet v = " + repeat("if c { ", d) + "1" + repeat(" } else { 2 }", d) +
                    "\nprint(v)\n}\n";
         },
         100000},
        {"closures",
         [](int d) {
             return "fn main() {\nlet f = " + repeat("|x: i32| { let g = ", d) + "1" + repeat("\ng }", d) +
                    "\nprint(f)\n}\n";
         },
         100000},
        {"parentheses and unary minus",
         [](int d) { return "fn main() {\nlet v = " + repeat("-(", d) + "1" + repeat(")", d) + "\nprint(v)\n}\n"; },
         100000},
        {"operator chain",
         [](int d) { return "fn main() {\nlet x = 1\nlet v = x" + repeat(" + x", d) + "\nprint(v)\n}\n"; }, 20000},
        {"logical chain",
         [](int d) { return "fn main() {\nlet b = true\nlet v = b" + repeat(" && b", d) + "\nprint(v)\n}\n"; }, 20000},
        {"value loops",
         [](int d) { return "fn main() {\nlet v = " + repeat("loop { break ", d) + "1" + repeat(" }", d) + "\nprint(v)\n}\n"; },
         100000},
    };
    for (const DeepCase& row : cases) {
        const int depth = deepest_accepted(row.program, row.limit);
        ASSERT_GT(depth, 10) << row.kind;
        const auto run = analyze_source(row.program(depth));
        EXPECT_EQ(run->published(), std::vector<std::string>{}) << row.kind << " at depth " << depth;
    }
}

// A chain is typed bottom-up in one loop, so an error deep in it is reported
// once, at its own operator, and the chain's Type flows out of the loop.
TEST(AnalysisExprDeep, ChainTypedBottomUp) {
    const int depth = deepest_accepted(
        [](int d) { return "fn main() {\nlet x: i64 = 1\nlet v = x" + repeat(" + 1", d) + "\nprint(v)\n}\n"; }, 20000);
    ASSERT_GT(depth, 10);
    const std::string source = "fn main() {\nlet x: i64 = 1\nlet v = x + \"s\"" + repeat(" + 1", depth - 1) +
                               "\nlet w: bool = v\nprint(w)\n}\n";
    const auto run = analyze_source(source);
    // Past the refused step the unknown Type gives way to the literals' i32.
    EXPECT_EQ(run->published(),
              (std::vector<std::string>{"error 3:11 invalid binary operator operands: cannot apply '+' to i64 and string",
                                        "error 4:5 type mismatch in variable initialization: expected bool, got i32"}));
    const std::string typed = "fn main() {\nlet x: i64 = 1\nlet v = x" + repeat(" + 1", depth) +
                              "\nlet w: bool = v\nprint(w)\n}\n";
    EXPECT_EQ(analyze_source(typed)->published(),
              (std::vector<std::string>{"error 4:5 type mismatch in variable initialization: expected bool, got i64"}));
}

// A chain longer than the parser's bound (the parser is to stop counting chains
// as nesting), built by hand: `let v = x + x + ... + x` with 10,000 operators,
// then `let w: bool = v`, through every pass of the analysis.
TEST(AnalysisExprDeep, TenThousandTermChainBuiltByHand) {
    using namespace frontend;
    constexpr int kTerms = 10000;
    auto module = std::make_unique<AstModule>(1, 1);
    auto main_fn = std::make_unique<AstFuncDecl>("main", 1, 1);
    main_fn->return_type = "void";
    main_fn->body = std::make_unique<AstBlockStmt>(1, 11);
    auto& stmts = main_fn->body->stmts;
    stmts.push_back(std::make_unique<AstVarDeclStmt>("x", "auto",
                                                     std::make_unique<AstLiteralExpr>("1", false, false, 2, 9),
                                                     false, 2, 5));
    AstExprPtr chain = std::make_unique<AstIdentifierExpr>("x", 3, 9);
    for (int i = 0; i < kTerms; ++i) {
        auto plus = std::make_unique<AstBinaryExpr>("+", 3, 11);
        plus->lhs = std::move(chain);
        plus->rhs = std::make_unique<AstIdentifierExpr>("x", 3, 13);
        chain = std::move(plus);
    }
    stmts.push_back(std::make_unique<AstVarDeclStmt>("v", "auto", std::move(chain), false, 3, 5));
    stmts.push_back(std::make_unique<AstVarDeclStmt>("_w", "bool", std::make_unique<AstIdentifierExpr>("v", 4, 15),
                                                     false, 4, 5));
    module->decls.push_back(std::move(main_fn));

    DiagnosticEngine engine;
    {
        SemanticAnalyzer analyzer(&engine);
        kest::frontend::analyze_module(analyzer, module.get());
    }
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "type mismatch in variable initialization: expected bool, got i32");
    EXPECT_EQ(engine.diagnostics[0].line, 4);
}

}  // namespace
}  // namespace kest::testing
