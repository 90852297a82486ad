// Top-level items and declarations: each case is a source, the printed
// declarations of its module (one per line) and the diagnostics of the parse.
#include <gtest/gtest.h>

#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/tree_printer.h"

namespace kest::frontend {
namespace {

// Tokens as the formatter and the tests see them: no source rewriting.
TokenList lex(const std::string& source) { return Lexer(source, false).tokenize(); }

// What one run of the parser leaves behind, flattened to text so that a table row can be checked
// with two string comparisons. Both members own their characters, so a Parsed stays usable after
// the engine, parser and module that produced it are gone.
struct Parsed {
    // One line per top-level declaration, each ending in a newline; it stays empty when the module
    // has no declarations, as the doc_before_statement row expects.
    std::string tree;
    // The text made by describe(); empty means that nothing at all was reported, warnings
    // included.
    std::string diagnostics;
};

std::string describe(const DiagnosticEngine& engine) {
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        // A kind other than Error or Warning gets "? ". No row expects that prefix, so such a
        // diagnostic fails the comparison instead of passing for an error or a warning.
        out += d.kind == DiagnosticKind::Error ? "E " : d.kind == DiagnosticKind::Warning ? "W " : "? ";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
        // The help part appears only when there is help text, so rows for diagnostics without help
        // need no empty "(help: )" at the end.
        if (!d.help.empty()) out += " (help: " + d.help + ")";
        out += "\n";
    }
    return out;
}

// Runs the lexer and parser on one source and reduces the outcome to text. Sources with errors
// take the same path: declarations that survive recovery go into the tree while the complaints go
// into the diagnostics, so a row can pin both at once.
Parsed parse(const std::string& source) {
    // Declared before the parser, which holds a pointer to it: locals are destroyed in reverse
    // order, so the engine outlives the parser. Only the parser is handed this engine; lex() gets
    // the source alone.
    DiagnosticEngine engine;
    Parser parser(lex(source), &engine);
    std::unique_ptr<AstModule> module = parser.parse_module();
    Parsed result;
    // The module keeps ownership of its declarations and the printer only borrows each one. The
    // loop needs a non-null module even for a source full of errors. The newline is added after
    // every declaration, the last one too, so each expected tree line must end in one.
    for (const auto& decl : module->decls) result.tree += testing::print_tree(decl.get()) + "\n";
    // Has to follow parse_module(), since the engine is filled while the parser runs.
    result.diagnostics = describe(engine);
    return result;
}

// One table row. The members are plain pointers to string literals, which live for the whole
// program, so copying a row into the test parameters leaves nothing dangling.
struct Case {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    const char* source;
    // Exact printer output. In "fn f() {}" the function is placed at its name, 1:4, and its body
    // at the opening brace, 1:8. Text such as "&'a T" or "(T, T)" is printed in quotes, while a
    // plain type such as i32 is not. A changed column or a reordered property fails the row.
    const char* tree;
    // Exact describe() output, one line per diagnostic in the order reported. An empty string is a
    // real expectation: the source must parse without any message.
    const char* diagnostics;
};

// GoogleTest finds this overload through the namespace of Case, so it has to stay beside the
// struct. Without it a failing parameter would be shown as a dump of raw bytes rather than by its
// row name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One fixture serves every table in the file; each INSTANTIATE_TEST_SUITE_P below feeds it another
// array. The leading :: picks GoogleTest's namespace even if a namespace called testing is visible
// inside kest.
class DeclTable : public ::testing::TestWithParam<Case> {};

TEST_P(DeclTable, ParsesToTreeAndDiagnostics) {
    const Case& c = GetParam();
    const Parsed parsed = parse(c.source);
    // EXPECT rather than ASSERT, so a wrong tree does not hide wrong diagnostics: both are
    // compared on each run. The source is added to the message because the row name alone does not
    // show what was parsed.
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.source;
}

// Names each test after its row instead of its index, so inserting a row does not rename the ones
// after it. The full name reads like Items/DeclTable.ParsesToTreeAndDiagnostics/doc_comments_join,
// which is also what a test filter matches.
std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Doc comments, attributes and their errors, `pub`, extern items and blocks.
const Case kItemCases[] = {
    {"doc_comments_join", "/// a\n/// b\nfn f() {}",
     "(FuncDecl 3:4 f ret=void implicit_ret doc=\"a\\nb\" end=3 body=(BlockStmt 3:8 end=3))\n",
     ""},
    {"doc_before_import_dropped", "/// gone\nimport std::io;",
     "(ImportDecl 2:8 std::io end=2)\n",
     ""},
    {"doc_before_statement", "/// a\nlet x = 1",
     "",
     "E 2:1 unexpected top-level declaration\n"},
    {"test_with_expected_panic", "#[test] #[should_panic(expected = \"boom\")] fn t() {}",
     "(FuncDecl 1:47 t ret=void test should_panic expected_panic=boom attr_line=1 implicit_ret end=1 body=(BlockStmt 1:51 end=1))\n",
     ""},
    {"should_panic_needs_test", "#[should_panic] fn t() {}",
     "(FuncDecl 1:20 t ret=void should_panic attr_line=1 implicit_ret end=1 body=(BlockStmt 1:24 end=1))\n",
     "E 1:1 '#[should_panic]' can only be used on a #[test] function\n"},
    {"should_panic_without_expected", "#[test] #[should_panic(5)] fn t() {}",
     "(FuncDecl 1:31 t ret=void test should_panic attr_line=1 implicit_ret end=1 body=(BlockStmt 1:35 end=1))\n",
     "E 1:24 expected 'expected = \"...\"' in #[should_panic(...)]\n"
     "E 1:24 expected ')' to close #[should_panic(...)]\n"},
    {"tags_in_order", "#[tag(\"a\", \"b\")] #[tag(\"c\")] #[test] fn t() {}",
     "(FuncDecl 1:41 t ret=void test tags=[a b c] attr_line=1 implicit_ret end=1 body=(BlockStmt 1:45 end=1))\n",
     ""},
    {"tag_trailing_comma", "#[tag(\"a\",)] #[test] fn t() {}",
     "(FuncDecl 1:25 t ret=void test tags=[a] attr_line=1 implicit_ret end=1 body=(BlockStmt 1:29 end=1))\n",
     "E 1:11 expected a tag name as a string\n"},
    {"ignore_with_and_without_reason", "#[ignore = \"slow\"] #[test] fn a() {}\n#[ignore] #[test] fn b() {}",
     "(FuncDecl 1:31 a ret=void test ignored ignore_reason=slow attr_line=1 implicit_ret end=1 body=(BlockStmt 1:35 end=1))\n"
     "(FuncDecl 2:22 b ret=void test ignored attr_line=2 implicit_ret end=2 body=(BlockStmt 2:26 end=2))\n",
     ""},
    {"ignore_reason_not_a_string", "#[test] #[ignore = 3] fn t() {}",
     "(FuncDecl 1:26 t ret=void test ignored attr_line=1 implicit_ret end=1 body=(BlockStmt 1:30 end=1))\n",
     "E 1:20 expected the reason as a string: #[ignore = \"reason\"]\n"},
    {"unknown_attributes_warn_and_skip", "#[inline] fn f() {}\n#[derive(Debug, [x])] fn g() {}",
     "(FuncDecl 1:14 f ret=void attr_line=1 implicit_ret end=1 body=(BlockStmt 1:18 end=1))\n"
     "(FuncDecl 2:26 g ret=void attr_line=2 implicit_ret end=2 body=(BlockStmt 2:30 end=2))\n",
     "W 1:3 unknown attribute '#[inline]' is ignored\n"
     "W 2:3 unknown attribute '#[derive]' is ignored\n"},
    // A closer with no opener pending ends the skip instead of eating the file.
    {"unknown_attribute_stray_closer", "#[foo)]\nfn f() {}\n#[bar(])]\nfn g() {}",
     "(FuncDecl 2:4 f ret=void attr_line=1 implicit_ret end=2 body=(BlockStmt 2:8 end=2))\n"
     "(FuncDecl 4:4 g ret=void attr_line=3 implicit_ret end=4 body=(BlockStmt 4:8 end=4))\n",
     "W 1:3 unknown attribute '#[foo]' is ignored\n"
     "W 3:3 unknown attribute '#[bar]' is ignored\n"},
    {"unknown_attribute_at_end_of_input", "#[x(",
     "",
     "W 1:3 unknown attribute '#[x]' is ignored\n"
     "E 1:5 expected ']' after attribute\n"},
    {"attribute_without_name", "#[5] fn f() {}",
     "(FuncDecl 1:9 f ret=void attr_line=1 implicit_ret end=1 body=(BlockStmt 1:13 end=1))\n",
     "E 1:3 expected attribute name\n"
     "W 1:2 unknown attribute '#[[]' is ignored\n"},
    {"include_on_extern_fn", "#[include(\"stdio.h\")] extern fn puts(s: cstr) -> i32;",
     "(FuncDecl 1:33 puts (Param 1:38 s cstr) ret=i32 attr_line=1 extern includes=[stdio.h] end=1)\n",
     ""},
    {"include_on_plain_fn", "#[include(\"stdio.h\")] fn f() {}",
     "(FuncDecl 1:26 f ret=void attr_line=1 includes=[stdio.h] implicit_ret end=1 body=(BlockStmt 1:30 end=1))\n",
     "E 1:1 '#[include]' can only be used on an extern fn\n"},
    {"link_on_extern_struct_dropped", "#[link(\"m\")] extern struct S { x: i32 }",
     "(StructDecl 1:28 S extern end=1 (Field 1:32 x i32))\n",
     ""},
    {"empty_include_name", "#[include(\"\", \"a.h\")] extern fn f();",
     "(FuncDecl 1:33 f ret=void attr_line=1 extern includes=[a.h] implicit_ret end=1)\n",
     "E 1:11 #[include(...)] needs a non-empty name\n"},
    {"extern_block_members", "/// maths\n#[link(\"m\")] extern {\n    /// sine\n    fn sin(x: f64) -> f64;\n    pub fn cos(x: f64) -> f64;\n"
     "    struct Div { q: i32 }\n}",
     "(FuncDecl 4:8 sin (Param 4:12 x f64) ret=f64 attr_line=2 extern links=[m] extern_block_line=2 doc=sine end=4)\n"
     "(FuncDecl 5:12 cos (Param 5:16 x f64) ret=f64 pub attr_line=2 extern links=[m] extern_block_line=2 end=5)\n"
     "(StructDecl 6:12 Div extern (Field 6:18 q i32))\n",
     ""},
    {"extern_block_bad_member", "extern { let x; fn f(); }",
     "(FuncDecl 1:20 f ret=void extern extern_block_line=1 implicit_ret end=1)\n",
     "E 1:10 expected 'fn' or 'struct' in an extern block\n"},
    {"empty_extern_block_gives_next_item", "extern { }\nfn f() {}",
     "(FuncDecl 2:4 f ret=void implicit_ret end=2 body=(BlockStmt 2:8 end=2))\n",
     "E 1:1 an extern block must declare at least one function\n"},
    {"pub_dropped_on_impl_const_global", "pub impl T { }\npub const X = 1\npub x: i32 = 1",
     "(ImplDecl 1:10 type=T type_text=T end=1)\n"
     "(GlobalVarDecl 2:11 end=2 (VarDeclStmt 2:11 X:auto const (LiteralExpr 2:15 \"1\")))\n"
     "(GlobalVarDecl 3:5 end=3 (VarDeclStmt 3:5 x:i32 mut (LiteralExpr 3:14 \"1\")))\n",
     ""},
    {"async_functions", "async fn f() {}\npub async fn g() {}",
     "(FuncDecl 1:10 f ret=void async implicit_ret end=1 body=(BlockStmt 1:14 end=1))\n"
     "(FuncDecl 2:14 g ret=void pub async implicit_ret end=2 body=(BlockStmt 2:18 end=2))\n",
     ""},
};
// The first argument is a prefix that must differ between the instantiations of DeclTable; it
// keeps equal row names in two tables apart. ValuesIn takes the whole array, so a new row is
// picked up without a count to update.
INSTANTIATE_TEST_SUITE_P(Items, DeclTable, ::testing::ValuesIn(kItemCases), case_name);

// Imports, `use` and extern structs. Several rows pin what is kept after an error: when a name is
// missing, the token just before the offending one stands in for it. In "use geo::{Circle,}" the
// error is at the brace, 1:18, and the list becomes [Circle ,]. In "use a::5" the failed step adds
// "::" to "a::", giving a::::. A group takes no alias, so in use_group_takes_no_alias the leftover
// "as" at 1:14 ends up in an implicit main whose body is the literal 0. Extern structs of the
// wrong shape are reported but still appear in the tree.
const Case kUseCases[] = {
    {"import_file_and_path", "import \"shapes.kest\"\nimport std::io::file;",
     "(ImportDecl 1:8 shapes.kest file=shapes.kest is_file end=1)\n"
     "(ImportDecl 2:8 std::io::file end=2)\n",
     ""},
    {"use_group_alias_glob_pub", "use geo::shapes::{Circle, Square};\nuse geo::Point as P;\nuse geo::*\npub use geo::Point",
     "(UseDecl 1:5 geo::shapes names=[Circle Square] end=1)\n"
     "(UseDecl 2:5 geo::Point alias=P end=2)\n"
     "(UseDecl 3:5 geo glob end=3)\n"
     "(UseDecl 4:9 geo::Point pub end=4)\n",
     ""},
    {"use_group_trailing_comma", "use geo::{Circle,}",
     "(UseDecl 1:5 geo names=[Circle ,] end=1)\n",
     "E 1:18 expected name in use\n"},
    {"use_group_takes_no_alias", "use geo::{A} as B",
     "(UseDecl 1:5 geo names=[A] end=1)\n"
     "(FuncDecl 1:14 main ret=i32 implicit_ret implicit_main body=(BlockStmt 1:14 (ExprStmt 1:14 (LiteralExpr 1:14 \"0\"))))\n",
     "E 1:14 expected expression\n"},
    {"use_path_step_not_a_name", "use a::5",
     "(UseDecl 1:5 a:::: end=1)\n",
     "E 1:8 expected identifier after '::''\n"},
    {"extern_struct_shapes", "extern struct Point { x: f64, y: f64 }\nextern struct Handle;\nextern struct Pair(i32, i32);\n"
     "extern struct Box<T> { v: T }",
     "(StructDecl 1:15 Point extern end=1 (Field 1:23 x f64) (Field 1:31 y f64))\n"
     "(StructDecl 2:15 Handle unit extern end=2)\n"
     "(StructDecl 3:15 Pair tuple extern end=3 (Field 3:20 _0 i32) (Field 3:25 _1 i32))\n"
     "(StructDecl 4:15 Box type_params=[T] extern end=4 (Field 4:24 v T))\n",
     "E 2:15 an extern struct must be a plain struct with named fields (help: declare the C struct's fields: 'extern struct Point { x: f64, y: f64 }')\n"
     "E 3:15 an extern struct must be a plain struct with named fields (help: declare the C struct's fields: 'extern struct Point { x: f64, y: f64 }')\n"
     "E 4:15 an extern struct must be a plain struct with named fields (help: declare the C struct's fields: 'extern struct Point { x: f64, y: f64 }')\n"},
};
INSTANTIATE_TEST_SUITE_P(ImportUse, DeclTable, ::testing::ValuesIn(kUseCases), case_name);

// Signatures. `implicit_ret` marks a function written without "->"; its return type is void,
// except for a free function called main, which gets i32, while Game.main stays void. The receiver
// shows up as flags and not as a Param: "&mut self" sets self_mut and self_ref, "mut self" only
// self_mut. A late "self" is reported and its flag is still set. Bounds are listed one entry per
// clause with their positions, so T appears twice in generics_bounds_where, and U is listed
// although it is not a type parameter there.
const Case kFunctionCases[] = {
    {"main_returns_i32", "fn main() { }\nfn Game.main() { }",
     "(FuncDecl 1:4 main ret=i32 implicit_ret end=1 body=(BlockStmt 1:11 end=1))\n"
     "(FuncDecl 2:4 main receiver=Game ret=void implicit_ret end=2 body=(BlockStmt 2:16 end=2))\n",
     ""},
    {"method_form", "fn Point.length(self) -> f64 { }",
     "(FuncDecl 1:4 length receiver=Point ret=f64 self end=1 body=(BlockStmt 1:30 end=1))\n",
     ""},
    {"generics_bounds_where", "fn f<'a, T: Show + Eq>(x: &'a T) where T: Clone, U: A + B { }",
     "(FuncDecl 1:4 f type_params=[T] lifetimes=['a] bounds=[T@1:10:Show+Eq T@1:40:Clone U@1:50:A+B] (Param 1:24 x \"&'a T\") ret=void implicit_ret end=1 body=(BlockStmt 1:59 end=1))\n",
     ""},
    {"lifetime_bounds_dropped", "fn f<'a: 'b + 'c, T>() { }",
     "(FuncDecl 1:4 f type_params=[T] lifetimes=['a] ret=void implicit_ret end=1 body=(BlockStmt 1:24 end=1))\n",
     ""},
    {"default_values", "fn f(x: i32 = 5, y: i32) { }",
     "(FuncDecl 1:4 f (Param 1:6 x i32 default=(LiteralExpr 1:15 \"5\")) (Param 1:18 y i32) ret=void implicit_ret end=1 body=(BlockStmt 1:26 end=1))\n",
     ""},
    {"receivers", "fn f(&mut self, n: i32) { }\nfn g(n: i32, self) { }\nfn h(mut self) { }",
     "(FuncDecl 1:4 f (Param 1:17 n i32) ret=void self self_mut self_ref implicit_ret end=1 body=(BlockStmt 1:25 end=1))\n"
     "(FuncDecl 2:4 g (Param 2:6 n i32) ret=void self implicit_ret end=2 body=(BlockStmt 2:20 end=2))\n"
     "(FuncDecl 3:4 h ret=void self self_mut implicit_ret end=3 body=(BlockStmt 3:16 end=3))\n",
     "E 2:14 'self' must be the first parameter\n"},
    {"variadic", "extern fn printf(fmt: String, ...) -> i32;\nextern fn f(...)\nfn g(a: i32, ...) { }",
     "(FuncDecl 1:11 printf (Param 1:18 fmt String) ret=i32 extern variadic end=1)\n"
     "(FuncDecl 2:11 f ret=void extern variadic implicit_ret end=2)\n"
     "(FuncDecl 3:4 g (Param 3:6 a i32) ret=void variadic implicit_ret end=3 body=(BlockStmt 3:19 end=3))\n",
     "E 2:13 a variadic C function needs at least one parameter before '...'\n"
     "E 3:14 only an extern fn can take a variable number of arguments ('...') (help: take a Vec or a slice instead)\n"},
    {"extern_without_return_type", "extern fn f()\nfn g() { }\nextern fn h()",
     "(FuncDecl 1:11 f ret=void extern implicit_ret end=1)\n"
     "(FuncDecl 2:4 g ret=void implicit_ret end=2 body=(BlockStmt 2:8 end=2))\n"
     "(FuncDecl 3:11 h ret=void extern implicit_ret end=3)\n",
     ""},
    {"no_body_no_arrow", "fn f() 5\nfn g() { }",
     "(FuncDecl 2:4 g ret=void implicit_ret end=2 body=(BlockStmt 2:8 end=2))\n",
     "E 1:8 expected '->' and return type, or '{' to start the function body\n"},
    {"trailing_comma_in_params", "fn f(a: i32,) { }",
     "(FuncDecl 1:4 f (Param 1:6 a i32) (Param 1:12 , \")\") ret=void implicit_ret end=1 body=(BlockStmt 1:15 end=1))\n",
     "E 1:13 expected parameter name\n"},
};
INSTANTIATE_TEST_SUITE_P(Functions, DeclTable, ::testing::ValuesIn(kFunctionCases), case_name);

// Struct fields and enum values. A line break can replace the comma between fields; on one line
// the missing comma is reported at the next field, 6:19, and that field is kept. For enums "=5" is
// a written value and "value=6" a counted one: Red starts at 0, Green is set to 5, so Blue counts
// on to 6. The value 3000000000 exceeds i32's largest, 2147483647, so it is reported, A is stored
// as 0 and B counts on to 1.
const Case kStructEnumCases[] = {
    {"struct_forms", "pub struct Point { x: f64, y: f64 = 0.0 }\npub struct Pair(i32, pub bool,);\npub struct Marker;",
     "(StructDecl 1:12 Point pub end=1 (Field 1:20 x f64) (Field 1:28 y f64 default=(LiteralExpr 1:37 \"0.0\")))\n"
     "(StructDecl 2:12 Pair pub tuple end=2 (Field 2:17 _0 i32) (Field 2:26 _1 bool pub))\n"
     "(StructDecl 3:12 Marker pub unit end=3)\n",
     ""},
    {"fields_on_lines_need_no_comma", "struct S {\n    a: i32\n    /// doc\n    pub b: i32\n}\nstruct T { a: i32 b: i32 }",
     "(StructDecl 1:8 S end=5 (Field 2:5 a i32) (Field 4:9 b i32 pub))\n"
     "(StructDecl 6:8 T end=6 (Field 6:12 a i32) (Field 6:19 b i32))\n",
     "E 6:19 expected ',' or '}' after field\n"},
    {"struct_lifetimes", "struct S<'a, T> { r: &'a T }",
     "(StructDecl 1:8 S type_params=[T] lifetimes=['a] end=1 (Field 1:19 r \"&'a T\"))\n",
     ""},
    {"enum_counted_discriminants", "enum Color { Red, Green = 5, Blue, }",
     "(EnumDecl 1:6 Color end=1 (Variant 1:14 Red value=0) (Variant 1:19 Green =5) (Variant 1:30 Blue value=6))\n",
     ""},
    {"enum_discriminant_too_big", "enum E { A = 3000000000, B }",
     "(EnumDecl 1:6 E end=1 (Variant 1:10 A =0) (Variant 1:26 B value=1))\n",
     "E 1:14 enum value '3000000000' does not fit in i32\n"},
    // The count after i32's largest value wraps instead of overflowing.
    // The lexer writes every integer in decimal.
    {"enum_discriminant_hex", "enum E { A = 0x10, B }",
     "(EnumDecl 1:6 E end=1 (Variant 1:10 A =16) (Variant 1:20 B value=17))\n",
     ""},
    {"enum_count_after_largest", "enum E { A = 2147483647, B }",
     "(EnumDecl 1:6 E end=1 (Variant 1:10 A =2147483647) (Variant 1:26 B value=-2147483648))\n",
     ""},
    {"enum_payloads", "enum Shape { Circle(f64), Rect { w: f64; h: f64 }, Unit }",
     "(EnumDecl 1:6 Shape end=1 (Variant 1:14 Circle value=0 tuple=[f64]) (Variant 1:27 Rect value=1 (Field 1:34 w f64) (Field 1:42 h f64)) (Variant 1:52 Unit value=2))\n",
     ""},
    {"variant_keyword", "variant Token { Eof }",
     "(EnumDecl 1:9 Token variant_keyword end=1 (Variant 1:17 Eof value=0))\n",
     ""},
    {"enum_missing_brace_before_item", "enum E { A,\nfn main() { }",
     "(EnumDecl 1:6 E end=1 (Variant 1:10 A value=0))\n"
     "(FuncDecl 2:4 main ret=i32 implicit_ret end=2 body=(BlockStmt 2:11 end=2))\n",
     "E 2:1 expected '}' after enum variants\n"},
    {"enum_variant_errors", "enum E { 5 x, A B, C = -1 }",
     "(EnumDecl 1:6 E end=1 (Variant 1:15 A value=0) (Variant 1:17 B value=1) (Variant 1:20 C =2))\n",
     "E 1:10 expected variant name\n"},
};
INSTANTIATE_TEST_SUITE_P(StructsEnums, DeclTable, ::testing::ValuesIn(kStructEnumCases), case_name);

// Trait and impl bodies. A method inside an impl carries the impl's context: in
// impl_stamps_methods `show` gets receiver Wrapper, type parameters [T U], and the bounds of the
// impl before its own. That receiver wins over a written one, so "fn Other.f()" inside "impl P"
// prints receiver=P. `type` is the bare name while `type_text` keeps the arguments. Type arguments
// on the trait are not kept: From<i32> prints as From. Unlike struct fields and extern block
// members, members here may not have doc comments.
const Case kTraitImplCases[] = {
    {"trait_items", "trait Shape { type Unit; fn area(&self) -> f64; fn describe(self) -> String { \"shape\" } fn next() }",
     "(TraitDecl 1:7 Shape end=1 (AssocType 1:20 Unit) (TraitMethod 1:29 area ret=f64 self self_ref) (TraitMethod 1:52 describe ret=String self default=(BlockStmt 1:77 end=1 (ExprStmt 1:79 (LiteralExpr 1:79 \"shape\" string)))) (TraitMethod 1:92 next ret=void))\n",
     ""},
    {"trait_receiver_not_first", "trait T { fn f(self x: i32); fn g(a: i32, &self); }",
     "(TraitDecl 1:7 T end=1 (TraitMethod 1:14 f ret=void self) (TraitMethod 1:21 x (Param 1:24 i32 \")\") ret=void) (TraitMethod 1:33 g (Param 1:35 a i32) ret=void self self_ref))\n",
     "E 1:21 'self' must be first parameter\n"
     "E 1:21 expected ')'\n"
     "E 1:44 'self' must be the first parameter\n"},
    {"trait_doc_comment_rejected", "trait T {\n    /// doc\n    fn f();\n}",
     "(TraitDecl 1:7 T end=4 (TraitMethod 2:5 doc (Param 3:5 fn f) ret=void) (TraitMethod 3:9 \"(\" (Param 3:10 \")\" ;) ret=void))\n",
     "E 2:5 expected 'fn' or 'type' in trait body\n"},
    {"impl_stamps_methods", "impl<T: Show> Display for Wrapper<T> where T: Clone { fn show<U: Eq>(&self) where U: Hash { } }",
     "(ImplDecl 1:15 trait=Display type=Wrapper type_text=Wrapper<T> type_params=[T] end=1 (FuncDecl 1:58 show receiver=Wrapper type_params=[T U] bounds=[T@1:6:Show T@1:44:Clone U@1:63:Eq U@1:83:Hash] ret=void self self_ref implicit_ret body=(BlockStmt 1:91 end=1)))\n",
     ""},
    {"impl_needs_type_params", "impl Stack<T> { }\nimpl Show for Box<i32> { }",
     "(ImplDecl 1:6 type=Stack type_text=Stack<T> end=1)\n"
     "(ImplDecl 2:6 trait=Show type=Box type_text=Box<i32> end=2)\n",
     "E 1:6 declare the type parameters of this impl: impl<T> Stack<T>\n"
     "E 2:6 declare the type parameters of this impl: impl<i32> Box<i32>\n"},
    {"impl_split_greater", "impl<T> Show for Wrapper<Vec<T>> { }",
     "(ImplDecl 1:9 trait=Show type=Wrapper type_text=Wrapper<Vec<T>> type_params=[T] end=1)\n",
     ""},
    {"impl_paths_keep_their_modules",
     "impl<T: geo::flat::Show> entities::Describe for game::config::Spot<T> where T: a::b::Eq { fn g(&self) { } }\n"
     "fn f(x: &dyn geo::flat::Area, v: Vec<geo::flat::shapes::Point>) -> game::config::Level { }",
     "(ImplDecl 1:26 trait=entities::Describe type=game::config::Spot type_text=game::config::Spot<T> type_params=[T] end=1 (FuncDecl 1:94 g receiver=game::config::Spot type_params=[T] bounds=[T@1:6:geo::flat::Show T@1:77:a::b::Eq] ret=void self self_ref implicit_ret body=(BlockStmt 1:103 end=1)))\n"
     "(FuncDecl 2:4 f (Param 2:6 x \"&dyn geo::flat::Area\") (Param 2:31 v Vec<geo::flat::shapes::Point>) ret=game::config::Level end=2 body=(BlockStmt 2:88 end=2))\n",
     ""},
    {"impl_trait_args_not_kept", "impl From<i32> for Meters { }",
     "(ImplDecl 1:6 trait=From type=Meters type_text=Meters end=1)\n",
     ""},
    {"impl_pub_static_order", "impl P { pub static fn new() -> Self { } static pub fn bad() { } }",
     "(ImplDecl 1:6 type=P type_text=P end=1 (FuncDecl 1:24 new receiver=P ret=Self pub static body=(BlockStmt 1:38 end=1)) (FuncDecl 1:59 \"(\" receiver=P (Param 1:60 \")\" {) ret=void implicit_ret body=(BlockStmt 1:62 end=1)))\n",
     "E 1:49 expected 'fn', 'const', 'type', or 'static' in impl block\n"},
    {"impl_consts_and_types", "impl P { const MAX: i32 = 10; type Output = i32; fn Other.f() { } }",
     "(ImplDecl 1:6 type=P type_text=P assoc_types=[Output@1:36:i32] end=1 consts=[ (Param 1:16 MAX i32 default=(LiteralExpr 1:27 \"10\")) ] (FuncDecl 1:53 f receiver=P ret=void implicit_ret body=(BlockStmt 1:63 end=1)))\n",
     ""},
    {"impl_doc_comment_rejected", "impl P {\n    /// doc\n    fn f() { }\n}",
     "(ImplDecl 1:6 type=P type_text=P end=4 (FuncDecl 3:9 \"(\" receiver=P (Param 3:10 \")\" {) ret=void implicit_ret body=(BlockStmt 3:12 end=3)))\n",
     "E 2:5 expected 'fn', 'const', 'type', or 'static' in impl block\n"},
};
INSTANTIATE_TEST_SUITE_P(TraitsImpls, DeclTable, ::testing::ValuesIn(kTraitImplCases), case_name);

// Aliases, constants and globals. A top-level constant or variable is a VarDeclStmt wrapped in a
// GlobalVarDecl; inside a function the same statement stands directly in the block, as
// constant_in_function shows. A declaration without a written type prints as auto, and `const` or
// `mut` tells a constant from a plain global. Errors do not lose the initializer: "const X 1"
// reports the missing '=' at 2:9 and still reads the 1. Type parameter lists may be empty or end
// in a comma.
const Case kAliasConstGlobalCases[] = {
    {"type_aliases", "type Pair<T> = (T, T)\ntype Id = i32;\npub type Unit<> = ()\ntype Same<T,> = T",
     "(TypeAliasDecl 1:6 Pair \"(T, T)\" type_params=[T] end=1)\n"
     "(TypeAliasDecl 2:6 Id i32 end=2)\n"
     "(TypeAliasDecl 3:10 Unit \"()\" pub end=3)\n"
     "(TypeAliasDecl 4:6 Same T type_params=[T] end=4)\n",
     ""},
    {"type_alias_errors", "type A<T: Show> = T\ntype = i32",
     "(TypeAliasDecl 1:6 A Show type_params=[T] end=1)\n",
     "E 1:9 expected '>' after type parameters\n"},
    {"constants", "const MAX = 100\nconst PI: f64 = 3.14;",
     "(GlobalVarDecl 1:7 end=1 (VarDeclStmt 1:7 MAX:auto const (LiteralExpr 1:13 \"100\")))\n"
     "(GlobalVarDecl 2:7 end=2 (VarDeclStmt 2:7 PI:f64 const (LiteralExpr 2:17 \"3.14\")))\n",
     ""},
    {"constant_errors", "const = 1\nconst X 1",
     "(GlobalVarDecl 1:1 end=1 (VarDeclStmt 1:1 const:auto const (LiteralExpr 1:9 \"1\")))\n"
     "(GlobalVarDecl 2:7 end=2 (VarDeclStmt 2:7 X:auto const (LiteralExpr 2:9 \"1\")))\n",
     "E 1:7 expected variable name after 'const'\n"
     "E 2:9 expected '='\n"},
    {"global_variable", "count: i32 = 0",
     "(GlobalVarDecl 1:1 end=1 (VarDeclStmt 1:1 count:i32 mut (LiteralExpr 1:14 \"0\")))\n",
     ""},
    {"constant_in_function", "fn f() { const N = 1 }",
     "(FuncDecl 1:4 f ret=void implicit_ret end=1 body=(BlockStmt 1:8 end=1 (VarDeclStmt 1:16 N:auto const (LiteralExpr 1:20 \"1\"))))\n",
     ""},
};
INSTANTIATE_TEST_SUITE_P(AliasesConstants, DeclTable, ::testing::ValuesIn(kAliasConstGlobalCases), case_name);

// The first member of an extern block is the item; the others wait in
// pending_decls until the module takes them.
TEST(ExternBlock, LaterMembersWaitInPendingDecls) {
    DiagnosticEngine engine;
    Parser parser(lex("#[link(\"m\")] extern { fn sin(x: f64) -> f64; fn cos(x: f64) -> f64; }"),
                  &engine);
    // Calls parse_item() directly because parse_module() would already have taken the waiting
    // members, leaving nothing in pending_decls to look at.
    std::unique_ptr<AstDecl> item = parser.parse_item();
    // The cast gives null both for a missing item and for one of another type, so the ASSERT below
    // covers both and stops the test before the pointer is used. `item` remains the owner.
    auto* sin = dynamic_cast<AstFuncDecl*>(item.get());
    ASSERT_NE(sin, nullptr);
    EXPECT_EQ(sin->name, "sin");
    // Exactly one, since the block has two members and the first was returned. It has to be an
    // ASSERT: the next line indexes element 0.
    ASSERT_EQ(parser.pending_decls.size(), 1u);
    // Borrowed from the parser's list, so the pointer is good only while the parser lives and the
    // list keeps this element.
    auto* cos = dynamic_cast<AstFuncDecl*>(parser.pending_decls[0].get());
    ASSERT_NE(cos, nullptr);
    EXPECT_EQ(cos->name, "cos");
    // The attribute stands before the block, not before `cos`, so this shows that the block's link
    // names reach the later members as well as the first.
    EXPECT_EQ(cos->links, std::vector<std::string>{"m"});
    EXPECT_FALSE(engine.has_diagnostics());
}

// A long run of empty extern blocks is read in a loop, not one call deeper per
// block: every block reports, and the function after them is still read.
TEST(ExternBlock, LongRunOfEmptyBlocksStaysOffTheStack) {
    std::string source;
    constexpr int kBlocks = 100000;
    // One block per line, so the function that follows is on line kBlocks + 1. The blocks are
    // empty on purpose: each one is an error and yields no declaration, which sends the parser on
    // to the next item.
    for (int i = 0; i < kBlocks; ++i) source += "extern {}\n";
    source += "fn f() {}\n";
    DiagnosticEngine engine;
    Parser parser(lex(source), &engine);
    // The checks below read the module and engine directly rather than going through parse(), so
    // the 100000 messages are never joined into one string.
    std::unique_ptr<AstModule> module = parser.parse_module();
    // One error for each block. A smaller number would mean that some blocks were skipped silently
    // or that reading stopped early.
    EXPECT_EQ(engine.error_count(), kBlocks);
    // The empty blocks leave nothing in the module, so the function is its only declaration.
    // ASSERT protects the access to element 0 below.
    ASSERT_EQ(module->decls.size(), 1u);
    // Only the start of the printed tree matters here: the kind, the position and the name. The
    // expected text is exactly 20 characters long and contains the line number 100001, so changing
    // kBlocks means changing the text, and the length too if the number of digits differs.
    EXPECT_EQ(testing::print_tree(module->decls[0].get()).substr(0, 20), "(FuncDecl 100001:4 f");
}

}  // namespace
}  // namespace kest::frontend
