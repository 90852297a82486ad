// The scope stack, the use-before-let test and the unused-variable warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"
#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

Symbol typed(const std::string& name, Type t) {
    Symbol s;
    s.name = name;
    s.type = std::move(t);
    return s;
}

TEST(AnalysisScopes, DeclareShadowFindPop) {
    DiagnosticEngine engine;
    SemanticAnalyzer a(&engine);
    EXPECT_EQ(a.find_symbol("x"), nullptr);
    EXPECT_FALSE(a.declare("x", typed("x", Type::make_i32())));
    a.push_scope();
    EXPECT_TRUE(a.declare("x", typed("x", Type::make_i32())));
    EXPECT_FALSE(a.declare("x", typed("x", Type::make_f64())));
    EXPECT_EQ(a.find_symbol("x")->type.to_string(), "i32");
    a.push_scope();
    EXPECT_TRUE(a.declare("x", typed("x", Type::of_kind(TypeKind::Bool))));
    Symbol* inner = a.find_symbol("x");
    EXPECT_EQ(inner->type.to_string(), "bool");
    a.reported_immutable.insert(inner);
    a.pop_scope();
    EXPECT_TRUE(a.reported_immutable.empty());
    EXPECT_EQ(a.find_symbol("x")->type.to_string(), "i32");
    EXPECT_EQ(a.find_symbol(""), nullptr);
    a.pop_scope();
    EXPECT_TRUE(a.scopes.empty());
}

// A name used ahead of its let, in the block of the let or in one nested in it,
// is used before its definition; a let its block never reached (after a jump) or
// one of a block already closed does not count.
TEST(AnalysisScopes, DeclaredLaterSearchesEveryOpenBlock) {
    const struct {
        const char* source;
        std::vector<std::string> expected;
    } rows[] = {
        {"fn main() {\n    {\n        print(x)\n    }\n    let x = 1\n    print(x)\n}\n",
         {"error 3:15 use of identifier 'x' before its definition"}},
        {"fn main() {\n    let x = 1\n    {\n        print(y)\n        let y = x\n        print(y)\n    }\n}\n",
         {"error 4:15 use of identifier 'y' before its definition"}},
        {"fn f() {\n    {\n        return\n        let late_name = 1\n    }\n    print(late_name)\n}\nfn main() { f() }\n",
         {"error 6:11 use of undeclared identifier 'late_name'", "warning 4:13 unreachable code after line 3"}},
        {"fn main() {\n    {\n        let late_name = 1\n        print(late_name)\n    }\n    print(late_name)\n}\n",
         {"error 6:11 use of undeclared identifier 'late_name'"}},
    };
    for (const auto& r : rows) EXPECT_EQ(testing::published_diagnostics(r.source), r.expected) << r.source;
}

TEST(AnalysisScopes, UnusedVariables) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* source;
        Lines expected;
    } rows[] = {
        {"fn main() {\n  let _tmp = 1\n  let tmp = 2\n}\n", {"warning 3:7 unused variable 'tmp' (prefix with '_' to silence)"}},
        // Two functions binding x: the flag follows the last let in checking order.
        {"fn a() {\n  let x = 1\n  println(x)\n}\nfn b() {\n  let x = 2\n}\nfn main() { }\n",
         {"warning 6:7 unused variable 'x' (prefix with '_' to silence)"}},
        {"fn a() {\n  let x = 1\n}\nfn b() {\n  let x = 2\n  println(x)\n}\nfn main() { }\n", {}},
        {"fn main() {\n  let x = 1\n  if true {\n    let x = x + 1\n  }\n}\n", {"warning 4:9 unused variable 'x' (prefix with '_' to silence)"}},
        // Several warnings come out by position.
        {"fn main() {\n  let zeta = 1\n  let alpha = 2\n  let mid = 3\n}\n",
         {"warning 2:7 unused variable 'zeta' (prefix with '_' to silence)",
          "warning 3:7 unused variable 'alpha' (prefix with '_' to silence)",
          "warning 4:7 unused variable 'mid' (prefix with '_' to silence)"}},
    };
    for (const auto& r : rows) EXPECT_EQ(testing::published_diagnostics(r.source), r.expected) << r.source;
}

}  // namespace
}  // namespace kest::frontend
