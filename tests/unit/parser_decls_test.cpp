// Top-level items and declarations: each case is a source, the printed
// declarations of its module (one per line) and the diagnostics of the parse.
#include <gtest/gtest.h>

#include <string>

#include "frontend/diagnostics.h"
#include "frontend/lexer.h"
#include "frontend/parser.h"
#include "support/tree_printer.h"

namespace kest::frontend {
namespace {

struct Parsed {
    std::string tree;
    std::string diagnostics;
};

std::string describe(const DiagnosticEngine& engine) {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        out += d.kind == DiagnosticKind::Error ? "E " : d.kind == DiagnosticKind::Warning ? "W " : "? ";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
        if (!d.help.empty()) out += " (help: " + d.help + ")";
        out += "\n";
    }
    return out;
}

Parsed parse(const std::string& source) {
    Lexer lexer(source, false);
    DiagnosticEngine engine;
    Parser parser(lexer.tokenize(), &engine);
    std::unique_ptr<AstModule> module = parser.parse_module();
    Parsed result;
    for (const auto& decl : module->decls) result.tree += testing::print_tree(decl.get()) + "\n";
    result.diagnostics = describe(engine);
    return result;
}

struct Case {
    const char* name;
    const char* source;
    const char* tree;
    const char* diagnostics;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DeclTable : public ::testing::TestWithParam<Case> {};

TEST_P(DeclTable, ParsesToTreeAndDiagnostics) {
    const Case& c = GetParam();
    const Parsed parsed = parse(c.source);
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.source;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Doc comments, attributes and their errors, `pub`, extern items and blocks.
const Case kItemCases[] = {
    {"doc_comments_join", "/// a\n/// b\nfn f() {}", "", ""},
    {"doc_before_import_dropped", "/// gone\nimport std::io;", "", ""},
    {"doc_before_statement", "/// a\nlet x = 1", "", ""},
    {"test_with_expected_panic", "#[test] #[should_panic(expected = \"boom\")] fn t() {}", "", ""},
    {"should_panic_needs_test", "#[should_panic] fn t() {}", "", ""},
    {"should_panic_without_expected", "#[test] #[should_panic(5)] fn t() {}", "", ""},
    {"tags_in_order", "#[tag(\"a\", \"b\")] #[tag(\"c\")] #[test] fn t() {}", "", ""},
    {"tag_trailing_comma", "#[tag(\"a\",)] #[test] fn t() {}", "", ""},
    {"ignore_with_and_without_reason", "#[ignore = \"slow\"] #[test] fn a() {}\n#[ignore] #[test] fn b() {}", "",
     ""},
    {"ignore_reason_not_a_string", "#[test] #[ignore = 3] fn t() {}", "", ""},
    {"unknown_attributes_warn_and_skip", "#[inline] fn f() {}\n#[derive(Debug, [x])] fn g() {}", "", ""},
    // A closer with no opener pending ends the skip instead of eating the file.
    {"unknown_attribute_stray_closer", "#[foo)]\nfn f() {}\n#[bar(])]\nfn g() {}", "", ""},
    {"unknown_attribute_at_end_of_input", "#[x(", "", ""},
    {"attribute_without_name", "#[5] fn f() {}", "", ""},
    {"include_on_extern_fn", "#[include(\"stdio.h\")] extern fn puts(s: cstr) -> i32;", "", ""},
    {"include_on_plain_fn", "#[include(\"stdio.h\")] fn f() {}", "", ""},
    {"link_on_extern_struct_dropped", "#[link(\"m\")] extern struct S { x: i32 }", "", ""},
    {"empty_include_name", "#[include(\"\", \"a.h\")] extern fn f();", "", ""},
    {"extern_block_members",
     "/// maths\n#[link(\"m\")] extern {\n    /// sine\n    fn sin(x: f64) -> f64;\n    pub fn cos(x: f64) -> f64;\n"
     "    struct Div { q: i32 }\n}",
     "", ""},
    {"extern_block_bad_member", "extern { let x; fn f(); }", "", ""},
    {"empty_extern_block_gives_next_item", "extern { }\nfn f() {}", "", ""},
    {"pub_dropped_on_impl_const_global", "pub impl T { }\npub const X = 1\npub x: i32 = 1", "", ""},
    {"async_functions", "async fn f() {}\npub async fn g() {}", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Items, DeclTable, ::testing::ValuesIn(kItemCases), case_name);

const Case kUseCases[] = {
    {"import_file_and_path", "import \"shapes.kest\"\nimport std::io::file;", "", ""},
    {"use_group_alias_glob_pub",
     "use geo::shapes::{Circle, Square};\nuse geo::Point as P;\nuse geo::*\npub use geo::Point", "", ""},
    {"use_group_trailing_comma", "use geo::{Circle,}", "", ""},
    {"use_group_takes_no_alias", "use geo::{A} as B", "", ""},
    {"use_path_step_not_a_name", "use a::5", "", ""},
    {"extern_struct_shapes",
     "extern struct Point { x: f64, y: f64 }\nextern struct Handle;\nextern struct Pair(i32, i32);\n"
     "extern struct Box<T> { v: T }",
     "", ""},
};
INSTANTIATE_TEST_SUITE_P(ImportUse, DeclTable, ::testing::ValuesIn(kUseCases), case_name);

const Case kFunctionCases[] = {
    {"main_returns_i32", "fn main() { }\nfn Game.main() { }", "", ""},
    {"method_form", "fn Point.length(self) -> f64 { }", "", ""},
    {"generics_bounds_where", "fn f<'a, T: Show + Eq>(x: &'a T) where T: Clone, U: A + B { }", "", ""},
    {"lifetime_bounds_dropped", "fn f<'a: 'b + 'c, T>() { }", "", ""},
    {"default_values", "fn f(x: i32 = 5, y: i32) { }", "", ""},
    {"receivers", "fn f(&mut self, n: i32) { }\nfn g(n: i32, self) { }\nfn h(mut self) { }", "", ""},
    {"variadic", "extern fn printf(fmt: String, ...) -> i32;\nextern fn f(...)\nfn g(a: i32, ...) { }", "", ""},
    {"extern_without_return_type", "extern fn f()\nfn g() { }\nextern fn h()", "", ""},
    {"no_body_no_arrow", "fn f() 5\nfn g() { }", "", ""},
    {"trailing_comma_in_params", "fn f(a: i32,) { }", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Functions, DeclTable, ::testing::ValuesIn(kFunctionCases), case_name);

const Case kStructEnumCases[] = {
    {"struct_forms", "pub struct Point { x: f64, y: f64 = 0.0 }\npub struct Pair(i32, pub bool,);\npub struct Marker;",
     "", ""},
    {"fields_on_lines_need_no_comma", "struct S {\n    a: i32\n    /// doc\n    pub b: i32\n}\nstruct T { a: i32 b: i32 }",
     "", ""},
    {"struct_lifetimes", "struct S<'a, T> { r: &'a T }", "", ""},
    {"enum_counted_discriminants", "enum Color { Red, Green = 5, Blue, }", "", ""},
    {"enum_discriminant_too_big", "enum E { A = 3000000000, B }", "", ""},
    {"enum_discriminant_hex", "enum E { A = 0x10, B }", "", ""},
    // The count after i32's largest value wraps instead of overflowing.
    {"enum_count_after_largest", "enum E { A = 2147483647, B }", "", ""},
    {"enum_payloads", "enum Shape { Circle(f64), Rect { w: f64; h: f64 }, Unit }", "", ""},
    {"variant_keyword", "variant Token { Eof }", "", ""},
    {"enum_missing_brace_before_item", "enum E { A,\nfn main() { }", "", ""},
    {"enum_variant_errors", "enum E { 5 x, A B, C = -1 }", "", ""},
};
INSTANTIATE_TEST_SUITE_P(StructsEnums, DeclTable, ::testing::ValuesIn(kStructEnumCases), case_name);

const Case kTraitImplCases[] = {
    {"trait_items",
     "trait Shape { type Unit; fn area(&self) -> f64; fn describe(self) -> String { \"shape\" } fn next() }", "",
     ""},
    {"trait_receiver_not_first", "trait T { fn f(self x: i32); fn g(a: i32, &self); }", "", ""},
    {"trait_doc_comment_rejected", "trait T {\n    /// doc\n    fn f();\n}", "", ""},
    {"impl_stamps_methods",
     "impl<T: Show> Display for Wrapper<T> where T: Clone { fn show<U: Eq>(&self) where U: Hash { } }", "", ""},
    {"impl_needs_type_params", "impl Stack<T> { }\nimpl Show for Box<i32> { }", "", ""},
    {"impl_split_greater", "impl<T> Show for Wrapper<Vec<T>> { }", "", ""},
    {"impl_trait_args_not_kept", "impl From<i32> for Meters { }", "", ""},
    {"impl_pub_static_order", "impl P { pub static fn new() -> Self { } static pub fn bad() { } }", "", ""},
    {"impl_consts_and_types", "impl P { const MAX: i32 = 10; type Output = i32; fn Other.f() { } }", "", ""},
    {"impl_doc_comment_rejected", "impl P {\n    /// doc\n    fn f() { }\n}", "", ""},
};
INSTANTIATE_TEST_SUITE_P(TraitsImpls, DeclTable, ::testing::ValuesIn(kTraitImplCases), case_name);

const Case kAliasConstGlobalCases[] = {
    {"type_aliases", "type Pair<T> = (T, T)\ntype Id = i32;\npub type Unit<> = ()\ntype Same<T,> = T", "", ""},
    {"type_alias_errors", "type A<T: Show> = T\ntype = i32", "", ""},
    {"constants", "const MAX = 100\nconst PI: f64 = 3.14;", "", ""},
    {"constant_errors", "const = 1\nconst X 1", "", ""},
    {"global_variable", "count: i32 = 0", "", ""},
    {"constant_in_function", "fn f() { const N = 1 }", "", ""},
};
INSTANTIATE_TEST_SUITE_P(AliasesConstants, DeclTable, ::testing::ValuesIn(kAliasConstGlobalCases), case_name);

// The first member of an extern block is the item; the others wait in
// pending_decls until the module takes them.
TEST(ExternBlock, LaterMembersWaitInPendingDecls) {
    Lexer lexer("#[link(\"m\")] extern { fn sin(x: f64) -> f64; fn cos(x: f64) -> f64; }", false);
    DiagnosticEngine engine;
    Parser parser(lexer.tokenize(), &engine);
    std::unique_ptr<AstDecl> item = parser.parse_item();
    auto* sin = dynamic_cast<AstFuncDecl*>(item.get());
    ASSERT_NE(sin, nullptr);
    EXPECT_EQ(sin->name, "sin");
    ASSERT_EQ(parser.pending_decls.size(), 1u);
    auto* cos = dynamic_cast<AstFuncDecl*>(parser.pending_decls[0].get());
    ASSERT_NE(cos, nullptr);
    EXPECT_EQ(cos->name, "cos");
    EXPECT_EQ(cos->links, std::vector<std::string>{"m"});
    EXPECT_FALSE(engine.has_diagnostics());
}

// A long run of empty extern blocks is read in a loop, not one call deeper per
// block: every block reports, and the function after them is still read.
TEST(ExternBlock, LongRunOfEmptyBlocksStaysOffTheStack) {
    std::string source;
    constexpr int kBlocks = 100000;
    for (int i = 0; i < kBlocks; ++i) source += "extern {}\n";
    source += "fn f() {}\n";
    Lexer lexer(source, false);
    DiagnosticEngine engine;
    Parser parser(lexer.tokenize(), &engine);
    std::unique_ptr<AstModule> module = parser.parse_module();
    EXPECT_EQ(engine.error_count(), kBlocks);
    ASSERT_EQ(module->decls.size(), 1u);
    EXPECT_EQ(testing::print_tree(module->decls[0].get()).substr(0, 20), "(FuncDecl 100001:4 f");
}

}  // namespace
}  // namespace kest::frontend
