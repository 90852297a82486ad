// Cross-module visibility. The parser leaves every module name empty, so these
// tests set the names by hand: directly on the three checks, and on parsed
// declarations for the member-access case.
#include <gtest/gtest.h>

#include <string>

#include "frontend/pipeline.h"
#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

using namespace frontend;

TEST(AnalysisExprVisibility, FieldsOfAnotherModule) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    AstStructDecl decl("Point", 1, 1);
    decl.module_name = "geo";
    FieldDecl hidden;
    hidden.name = "x";
    hidden.type_text = "i32";
    FieldDecl shown;
    shown.name = "y";
    shown.type_text = "i32";
    shown.is_pub = true;

    analyzer.current_module = "geo";
    EXPECT_TRUE(analyzer.check_field_visible(decl, hidden, 3, 4));
    analyzer.current_module = "app";
    EXPECT_TRUE(analyzer.check_field_visible(decl, shown, 3, 4));
    EXPECT_FALSE(analyzer.check_field_visible(decl, hidden, 3, 4));
    decl.module_name.clear();
    EXPECT_TRUE(analyzer.check_field_visible(decl, hidden, 3, 4));

    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "field 'x' of struct 'Point' is private to module 'geo'");
    EXPECT_EQ(engine.diagnostics[0].help, "declare it as 'pub x: i32' to use it from other modules");
    EXPECT_EQ(engine.diagnostics[0].line, 3);
    EXPECT_EQ(engine.diagnostics[0].column, 4);
}

TEST(AnalysisExprVisibility, SymbolsOfAnotherModule) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    analyzer.current_module = "app";
    Symbol symbol;
    symbol.name = "helper";
    EXPECT_TRUE(analyzer.check_symbol_visible(nullptr, 1, 1));
    EXPECT_TRUE(analyzer.check_symbol_visible(&symbol, 1, 1));  // no module: a builtin or this file's own
    symbol.module = "app";
    EXPECT_TRUE(analyzer.check_symbol_visible(&symbol, 1, 1));
    symbol.module = "util";
    symbol.is_pub = true;
    EXPECT_TRUE(analyzer.check_symbol_visible(&symbol, 1, 1));
    symbol.is_pub = false;
    EXPECT_FALSE(analyzer.check_symbol_visible(&symbol, 2, 7));
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "'helper' is private in module 'util'");
    EXPECT_EQ(engine.diagnostics[0].column, 7);
}

TEST(AnalysisExprVisibility, FunctionsAndMethodsOfAnotherModule) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    analyzer.current_module = "app";
    AstFuncDecl method("area", 1, 1);
    MethodInfo info;
    info.decl = &method;
    info.type_name = "Shape";
    info.module = "geo";

    info.trait_name = "Area";  // implements a trait: never reported
    analyzer.check_function_visible(info, "area", false, 1, 1);
    info.trait_name.clear();
    method.is_pub = true;
    analyzer.check_function_visible(info, "Shape::area", true, 1, 1);
    method.is_pub = false;
    info.module = "app";
    analyzer.check_function_visible(info, "area", false, 1, 1);
    EXPECT_TRUE(engine.diagnostics.empty());

    info.module = "geo";
    analyzer.check_function_visible(info, "Shape::area", true, 4, 2);
    analyzer.check_function_visible(info, "area", false, 5, 2);
    MethodInfo inherited = info;
    inherited.decl = nullptr;  // an inherited trait default
    analyzer.check_function_visible(inherited, "area", false, 6, 2);

    ASSERT_EQ(engine.diagnostics.size(), 2u);
    EXPECT_EQ(engine.diagnostics[0].message, "function 'area' of 'Shape' is private to module 'geo'");
    EXPECT_EQ(engine.diagnostics[0].help, "mark it `pub fn` in module 'geo' to call it from other modules");
    EXPECT_EQ(engine.diagnostics[1].message, "method 'area' of 'Shape' is private to module 'geo'");
}

// A member access reads a private field of a struct from another module: one
// report per use, and the field keeps its Type.
TEST(AnalysisExprVisibility, MemberAccessThroughTheWalk) {
    const char* source =
        "struct Point { x: i32 }\nfn show(p: Point) {\n    let s: string = p.x\n    print(s, p.x)\n}\nfn main() {\n}\n";
    frontend::Lexer lexer(source, true);
    const TokenList tokens = lexer.tokenize();
    DiagnosticEngine parse_engine;
    Parser parser(tokens, &parse_engine);
    auto module = parser.parse_module();
    ASSERT_TRUE(module && !parse_engine.has_errors());
    module->decls[0]->module_name = "geo";
    DiagnosticEngine engine;
    {
        SemanticAnalyzer analyzer(&engine);
        kest::frontend::analyze_module(analyzer, module.get());
    }
    std::vector<std::string> messages;
    for (const auto& d : engine.diagnostics)
        messages.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "3:22 field 'x' of struct 'Point' is private to module 'geo'",
                            "3:9 type mismatch in variable initialization: expected string, got i32",
                            "4:15 field 'x' of struct 'Point' is private to module 'geo'",
                        }));
}

}  // namespace
}  // namespace kest::testing
