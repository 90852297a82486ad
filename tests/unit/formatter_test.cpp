// Whole documents through the lexer, the parser and Formatter::format: (source, exact
// formatted text) tables, and the two properties over every formatting fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fmt/formatter.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/format_check.h"
#include "support/tree_printer.h"

namespace kest::fmt {
namespace {

// Turns source text into a tree, prints the tree back as text and compares the result with a
// written expectation or with a second formatting of itself. parse returns the tree together with
// its error messages, so a caller can both format and tell a failed parse. format_text builds on
// it, expects no errors, and hands the output to the acceptance check when the formatter reports
// itself faithful after formatting. The tables and the option and wrap tests go through
// format_text; the fixture test calls parse directly, because it has to skip files with errors
// instead of failing on them.
struct Parsed {
    // Owned here and lent to the formatter as a raw pointer, so a Parsed has to outlive the format
    // call that reads its tree.
    std::unique_ptr<frontend::AstModule> module;
    // One "line:column message" line for each error, in the order the engine holds them. Empty is
    // the sign of a usable parse that both format_text and the fixture test rely on.
    std::string errors;
};

// Reports failure only through the errors string: the module is handed back either way. The engine
// is given to the parser alone, so errors holds what was reported during parsing.
Parsed parse(const std::string& text) {
    // The second argument is false here, while the analysis in formatting_check_test.cpp lexes
    // with true and gets interpolated strings expanded. The formatter has to print strings as they
    // were written, so its tree is built from this reading.
    frontend::Lexer lexer(text, false);
    frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    Parsed parsed;
    {
        // The parser works on the tokens and the engine declared outside these braces and is gone
        // before the diagnostics are read below.
        frontend::Parser parser(tokens, &engine);
        parsed.module = parser.parse_module();
    }
    for (const frontend::Diagnostic& d : engine.diagnostics) {
        // Diagnostics of another kind do not count, so text that merely draws a remark is still
        // formatted and checked.
        if (d.kind == frontend::DiagnosticKind::Error) {
            parsed.errors += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message + "\n";
        }
    }
    return parsed;
}

// Callers compare the returned text themselves. The checks in here are EXPECTs because a gtest
// ASSERT returns without a value and so cannot stand in a function that returns a string; after a
// parse error the formatting still goes ahead.
std::string format_text(const std::string& text, FormatOptions options = {}) {
    Parsed parsed = parse(text);
    EXPECT_EQ(parsed.errors, "") << text;
    Formatter formatter(options);
    // The tree and the text have to belong together: the text is the one that this tree was parsed
    // from, and the fixture test keeps the same pairing in its second round.
    std::string out = formatter.format(parsed.module.get(), text);
    // faithful() is asked after format because it speaks of the output just made. Output that the
    // formatter does not vouch for skips this check and is held to the caller's exact comparison
    // alone.
    if (formatter.faithful()) testing::expect_check_accepts(text, out);
    return out;
}

// The pointers refer to string literals, which live as long as the program, so rows can be copied
// freely into the vector.
struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

// Formats with the default options, which indent by four spaces. A failed row does not stop the
// later ones, and its name is printed with the difference.
void run_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // format_text returns a std::string, so comparing it with the const char* compares
        // characters and not addresses.
        EXPECT_EQ(format_text(c.source), c.expected) << c.name;
    }
}

// A semicolon is kept or added where the next line would be read as part of the statement, and
// dropped elsewhere. `foo();` before `[1, 2].len()` keeps it, since `foo()[1, 2]` would be an
// index, while `bar();` before `baz()` loses it. A bare `return` gains one, or the following
// `print(1)` would become its value.
TEST(FormatterStatements, Table) {
    // Some rows change the spelling but not the meaning: `x: i32 = 5` gets its implied `let mut`,
    // and a written `auto` is dropped. An empty module stays empty, without a line feed, while
    // trailing blank lines shrink to the one final line feed.
    run_table({
        {"re-indentation", "fn main() {\nlet x = 1\n      print(x)\n}\n",
         "fn main() {\n    let x = 1\n    print(x)\n}\n"},
        {"empty module", "", ""},
        {"no final newline is added twice, trailing blank lines go", "fn main() {}\n\n\n\n",
         "fn main() {}\n"},
        {"compound assignment and increments as written",
         "fn f() {\n    let mut i = 0\n    i += 2\n    i = i + 2\n    i++\n    i -= 1\n    i--\n}\n",
         "fn f() {\n    let mut i = 0\n    i += 2\n    i = i + 2\n    i++\n    i -= 1\n    i--\n}\n"},
        {"bare return before another statement gets its separator",
         "fn f() {\n    return\n    print(1)\n}\n", "fn f() {\n    return;\n    print(1)\n}\n"},
        {"separators only where the next line would continue the previous",
         "fn f() {\n    foo();\n    [1, 2].len();\n    bar();\n    baz()\n}\n",
         "fn f() {\n    foo();\n    [1, 2].len()\n    bar()\n    baz()\n}\n"},
        {"typed declaration without let and a written auto",
         "fn main() {\n    x: i32 = 5\n    let y: auto = 2\n    const Z = 3\n}\n",
         "fn main() {\n    let mut x: i32 = 5\n    let y = 2\n    const Z = 3\n}\n"},
        {"local functions",
         "fn main() {\n    fn add(a: i32, b: i32) -> i32 {\n        return a + b\n    }\n    fn hi() {\n"
         "        print(1)\n    }\n    hi()\n}\n",
         "fn main() {\n    fn add(a: i32, b: i32) -> i32 {\n        return a + b\n    }\n    fn hi() {\n"
         "        print(1)\n    }\n    hi()\n}\n"},
        // The brace form after a name would read as a struct literal: it gets its separator.
        {"destructuring",
         "fn main() {\n    let (a, b) = pair\n    let Point { x, y: py } = p\n    {c, d}: Pair = q\n}\n",
         "fn main() {\n    let (a, b) = pair\n    let Point { x, y: py } = p;\n    {c, d}: Pair = q\n}\n"},
        {"a defer before a line that would continue it",
         "fn f() {\n    defer log(x);\n    -x\n    defer log(y)\n    g()\n}\n",
         "fn f() {\n    defer log(x);\n    -x\n    defer log(y)\n    g()\n}\n"},
        {"declarations before loose statements that would continue them",
         "extern fn abort();\nabort()\nconst NAMES = names();\n[1, 2, 3].len()\nconst K = 1\nprint(K)\n",
         "extern fn abort();\n\nabort()\n\nconst NAMES = names();\n\n[1, 2, 3].len()\n\nconst K = 1\n\nprint(K)\n"},
        {"the separator of a declaration is for the loose statements right after it only",
         "const K = f()\nfn g() {\n    -x\n}\n[1].len()\n", "const K = f()\n\nfn g() {\n    -x\n}\n\n[1].len()\n"},
        {"loose statements between declarations, no main wrapper",
         "let x = 1\nfn f() {}\nprint(x)\nprint(2)\n", "let x = 1\n\nfn f() {}\n\nprint(x)\nprint(2)\n"},
        {"module line", "module app::net\nfn f() {}\n", "module app::net\n\nfn f() {}\n"},
    });
}

// Parentheses go where grouping gives the same tree without them: `(x - y) - z` loses them, `x -
// (y - z)` keeps them. `**` groups from the right, so there the left pair `(a ** b) ** c` is the
// one that stays. Some are added for the reader, as in `(x & y) | z` and `x || (y && z)`.
TEST(FormatterExpressions, Table) {
    // Rows whose two texts are equal pin forms that must survive untouched. `- -x` keeps its space
    // because `--` is a token of its own, and `Point { x: x }` is not shortened to the shorthand.
    run_table({
        {"precedence",
         "fn f() {\n    let a = (x - y) - z\n    let b = x - (y - z)\n    let c = x & y | z\n"
         "    let d = x || y && z\n    let e = (x * y) + z\n    let g = a ** b ** c\n    let h = (a ** b) ** c\n"
         "    let i = - -x\n    let j = -(a + b)\n    let k = (a | b) & c ^ d\n    let l = a && b || c\n}\n",
         "fn f() {\n    let a = x - y - z\n    let b = x - (y - z)\n    let c = (x & y) | z\n"
         "    let d = x || (y && z)\n    let e = x * y + z\n    let g = a ** b ** c\n    let h = (a ** b) ** c\n"
         "    let i = - -x\n    let j = -(a + b)\n    let k = (a | b) & c ^ d\n    let l = (a && b) || c\n}\n"},
        {"postfix, casts, coalescing and tuples",
         "fn f() {\n    let a = (a + b) as i32\n    let b = x as i32 + 1\n    let c = a ?? b ?? c\n"
         "    let d = a ?? (b ?? c)\n    let t = (x,)\n    let u = ()\n    let s = v[1..n]\n    let r = v[..=n]\n}\n",
         "fn f() {\n    let a = (a + b) as i32\n    let b = x as i32 + 1\n    let c = a ?? b ?? c\n"
         "    let d = a ?? (b ?? c)\n    let t = (x,)\n    let u = ()\n    let s = v[1..n]\n    let r = v[..=n]\n}\n"},
        {"calls, type arguments and calls of values",
         "fn f() {\n    let v = Vec::<i32>::new()\n    let r = parse::<T>(s)\n    let z = (self.f)(x)\n"
         "    let w = (|x| x * 2)(3)\n    let q = f(1)(2)\n    let n = area(w, h: 2)\n}\n",
         "fn f() {\n    let v = Vec::<i32>::new()\n    let r = parse::<T>(s)\n    let z = (self.f)(x)\n"
         "    let w = (|x| x * 2)(3)\n    let q = f(1)(2)\n    let n = area(w, h: 2)\n}\n"},
        // Without their parentheses these would read back as `?.`, `??`, a method call, an
        // optional-chain call or a call by name.
        {"postfix forms after a try, calls of values",
         "fn f() {\n    let a = (x?).b\n    let b = (x?)?\n    let c = (x?).m()\n    let d = (x?)?.b\n"
         "    let e = (x?).0\n    let g = (a?.b)(x)\n    let h = (g)(x)\n    let i = (A::b)(x)\n    let j = x?[0]\n}\n",
         "fn f() {\n    let a = (x?).b\n    let b = (x?)?\n    let c = (x?).m()\n    let d = (x?)?.b\n"
         "    let e = (x?).0\n    let g = (a?.b)(x)\n    let h = (g)(x)\n    let i = (A::b)(x)\n    let j = x?[0]\n}\n"},
        {"struct literals keep their shorthand",
         "fn f() {\n    let p = Point { x, y: 2 }\n    let q = Point { x: x }\n    let e = Point {}\n"
         "    let b = Point { x: 1, ..base }\n    let j = {\"a\": 1, \"b\": 2}\n}\n",
         "fn f() {\n    let p = Point { x, y: 2 }\n    let q = Point { x: x }\n    let e = Point {}\n"
         "    let b = Point { x: 1, ..base }\n    let j = {\"a\": 1, \"b\": 2}\n}\n"},
        {"or fallbacks",
         "fn f() -> i32 {\n    let a = g() or 0\n    let b = g() or return 1\n    let c = g() or {\n        0\n    }\n"
         "    return a\n}\n",
         "fn f() -> i32 {\n    let a = g() or 0\n    let b = g() or return 1\n    let c = g() or {\n        0\n    }\n"
         "    return a\n}\n"},
        // The lexer ends a prefixed integer at its last digit; the rest is the next statement.
        {"a prefixed integer followed by letters or other digits",
         "fn main() {\n    let a = 0xffu8\n    let b = 0b102\n}\n",
         "fn main() {\n    let a = 0xff\n    u8\n    let b = 0b10\n    2\n}\n"},
        // Each would read back as another program without its parentheses.
        {"parentheses the parser needs",
         "fn f() {\n    if (n as i32) < limit {\n        g()\n    }\n"
         "    let big = (MAX) < n\n    let c = (a + MAX) < n\n    let w = (5).0\n    let e = (0..) == r\n"
         "    let o = (0..) ?? r\n    let v = (if fast { a } else { b })(5)\n    let i = (if fast { t } else { u }).0\n    let j = (x?).0\n}\n",
         "fn f() {\n    if (n as i32) < limit {\n        g()\n    }\n"
         "    let big = (MAX) < n\n    let c = (a + MAX) < n\n    let w = (5).0\n    let e = (0..) == r\n"
         "    let o = (0..) ?? r\n    let v = (if fast { a } else { b })(5)\n    let i = (if fast { t } else { u }).0\n    let j = (x?).0\n}\n"},
        // `t.0.1` reads back as two tuple indexes.
        {"a tuple index of a tuple index",
         "fn f() {\n    let u = (t.0).1\n    let v = t.0.1\n}\n",
         "fn f() {\n    let u = t.0.1\n    let v = t.0.1\n}\n"},
        // The parser reads no struct literal in these heads, so none are needed.
        {"parentheses in heads that the parser does not need",
         "fn f() {\n    for i in (0..MAX) {\n        g(i)\n    }\n    for x in (cached ?? EMPTY) {\n        g(x)\n    }\n"
         "    match (n % SIZE) {\n        _ => 1,\n    }\n    match ((a + b) % 3) {\n        _ => 1,\n    }\n"
         "    if (a) < b {\n        g()\n    }\n}\n",
         "fn f() {\n    for i in 0..MAX {\n        g(i)\n    }\n    for x in cached ?? EMPTY {\n        g(x)\n    }\n"
         "    match n % SIZE {\n        _ => 1,\n    }\n    match (a + b) % 3 {\n        _ => 1,\n    }\n"
         "    if a < b {\n        g()\n    }\n}\n"},
        // A subject that begins with '(' reads as any other operand: a tuple keeps its one
        // pair of parentheses, and a `_` in a destructuring keeps its place.
        {"tuple subjects and `_` in destructuring",
         "fn f() {\n    match (n % 3, n % 5) {\n        (0, 0) => 1,\n        _ => 2,\n    }\n"
         "    let (q, _) = p\n    let (_, r) = p\n    for (i, _) in pairs {\n        g(i)\n    }\n}\n",
         "fn f() {\n    match (n % 3, n % 5) {\n        (0, 0) => 1,\n        _ => 2,\n    }\n"
         "    let (q, _) = p\n    let (_, r) = p\n    for (i, _) in pairs {\n        g(i)\n    }\n}\n"},
        {"literals keep their written form",
         "fn main() {\n    let a = 0xFF\n    let b = 1_000_000\n    let c = r#\"say \"hi\"\"#\n    let d = 1.50\n"
         "    let e = 2.5e-3\n    let f = '\\n'\n    let g = \"tab\\there\"\n    let h = \"\"\"one\ntwo\"\"\"\n    let n = '\\0'\n}\n",
         "fn main() {\n    let a = 0xFF\n    let b = 1_000_000\n    let c = r#\"say \"hi\"\"#\n    let d = 1.50\n"
         "    let e = 2.5e-3\n    let f = '\\n'\n    let g = \"tab\\there\"\n    let h = \"\"\"one\ntwo\"\"\"\n    let n = '\\0'\n}\n"},
    });
}

// A same-line comment stands two spaces after the code, and a run of blank lines becomes one. A
// separator has to go in front of the comment, as in `return;  // done`, because behind `//` it
// would be part of the comment.
TEST(FormatterComments, Table) {
    run_table({
        {"same-line and own-line comments, blank lines kept once",
         "// head\nfn main() { // opens\n    // inside\n    let x = 1 // trailing\n\n\n\n    print(x)\n}\n// tail\n",
         "// head\nfn main() {  // opens\n    // inside\n    let x = 1  // trailing\n\n    print(x)\n}\n// tail\n"},
        {"three blank lines between functions become one", "fn a() {}\n\n\n\nfn b() {}\n",
         "fn a() {}\n\nfn b() {}\n"},
        {"a separator goes before the same-line comment",
         "fn f() {\n    return // done\n    x()\n}\n", "fn f() {\n    return;  // done\n    x()\n}\n"},
        {"two same-line comments", "fn f() {\n    a() /* a */ // b\n}\n", "fn f() {\n    a()  /* a */  // b\n}\n"},
        {"a block holding only a comment", "fn f() {\n    // nothing yet\n}\n", "fn f() {\n    // nothing yet\n}\n"},
        {"comment after a closing brace goes before the next item",
         "fn a() {\n} // after a\nfn b() {}\n", "fn a() {}\n\n// after a\nfn b() {}\n"},
        // After the literal's last line it would belong to another line when formatted again.
        {"a same-line comment never enters a multi-line string",
         "fn main() {\n    let s = /* note */ \"\"\"a\nb\"\"\"\n    print(s)\n}\n",
         "fn main() {\n    /* note */\n    let s = \"\"\"a\nb\"\"\"\n    print(s)\n}\n"},
        {"comments inside strings nested in interpolations",
         "fn main() {\n    print(\"files: {list(\"src/*.kest\")}\")\n    let p = \"page: {get(\"http://x.org\")}\"\n    x()\n}\n",
         "fn main() {\n    print(\"files: {list(\"src/*.kest\")}\")\n    let p = \"page: {get(\"http://x.org\")}\"\n    x()\n}\n"},
        {"a string continued after a backslash",
         "fn main() {\n    let s = \"first \\\n// not a comment\"\n    x()\n}\n",
         "fn main() {\n    let s = \"first \\\n// not a comment\"\n    x()\n}\n"},
        {"same-line comment of a function with attributes stays on the attribute line",
         "#[test]\nfn adds() { // checks addition\n    x()\n}\n", "#[test]  // checks addition\nfn adds() {\n    x()\n}\n"},
        {"same-line comment on an attribute line stays there",
         "#[test]  // checks addition\nfn adds() {\n    x()\n}\n", "#[test]  // checks addition\nfn adds() {\n    x()\n}\n"},
        // Joined on one line they would become one comment, or change their order.
        {"comments on several lines of a function head go before it",
         "#[test] // one\n#[ignore] // two\nfn adds() { // three\n    x()\n}\n",
         "// one\n// two\n// three\n#[test]\n#[ignore]\nfn adds() {\n    x()\n}\n"},
        {"an unclosed block comment is kept at the end", "fn f() {}\n/* open\nrest",
         "fn f() {}\n/* open\nrest\n"},
    });
}

// Each options object starts from the defaults and changes one field. The source nests two levels,
// so the expected texts show that the unit is repeated per level and not just used once.
TEST(FormatterOptions, TabsAndTabSize) {
    FormatOptions tabs;
    tabs.use_tabs = true;
    EXPECT_EQ(format_text("fn f() {\n    loop {\n        b()\n    }\n}\n", tabs), "fn f() {\n\tloop {\n\t\tb()\n\t}\n}\n");
    FormatOptions two;
    two.indent_width = 2;
    EXPECT_EQ(format_text("fn f() {\n    loop {\n        b()\n    }\n}\n", two), "fn f() {\n  loop {\n    b()\n  }\n}\n");
}

// The two calls share their arguments and differ in what surrounds them, so they stand on either
// side of the line limit. When a list breaks, each argument gets its own line and the last one has
// no trailing comma.
TEST(FormatterWrap, LongStatementBreaksItsArgumentLists) {
    // These arguments take 79 characters. With indentation, `let total = compute(` and the closing
    // parenthesis the first line comes to 4 + 20 + 79 + 1 = 104 and has to break.
    const std::string args = "first_argument_value, second_argument_value, third_argument_value, fourth_value";
    const std::string src = "fn f() {\n    let total = compute(" + args + ")\n    short(" + args + ")\n}\n";
    // The second line is 98 characters: it fits and its argument list stays on one line.
    EXPECT_EQ(format_text(src),
              "fn f() {\n    let total = compute(\n        first_argument_value,\n        second_argument_value,\n"
              "        third_argument_value,\n        fourth_value\n    )\n    short(" +
                  args + ")\n}\n");
}

// No time is measured: a printer whose work doubles at each level would need 2^20, about a
// million, prints for twenty blocks, and would show as a test that does not finish. No expected
// text is written out either; formatting the output again must give the same text.
TEST(FormatterWrap, DeepNestingStaysLinear) {
    // Twenty blocks deep with a line too long at the bottom: every level is printed a
    // second time in wrap mode; the result must come back at once and the same every time.
    std::string src = "fn f() {\n";
    for (int i = 0; i < 20; ++i) src += "loop {\n";
    // This call is 139 characters before indentation and its first string alone is 122 with its
    // quotes, so breaking the argument list still leaves a line that is too long.
    src += "g(\"" + std::string(120, 'x') + "\", \"" + std::string(10, 'y') + "\")\n";
    // Has to close as many blocks as were opened above, or format_text reports a parse error.
    for (int i = 0; i < 20; ++i) src += "}\n";
    src += "}\n";
    std::string once = format_text(src);
    EXPECT_EQ(format_text(once), once);
    // Closures and calls nested deeply: the inline trial and the argument re-print.
    std::string nested = "fn f() {\n    let v = ";
    // Two rounds in place of 24 would give `h(|x| { h(|x| { x }) })`. Nothing resolves names here,
    // so the repeated `x` does no harm.
    for (int i = 0; i < 24; ++i) nested += "h(|x| { ";
    nested += "x";
    for (int i = 0; i < 24; ++i) nested += " })";
    nested += "\n}\n";
    std::string formatted = format_text(nested);
    EXPECT_EQ(format_text(formatted), formatted);
    // Calls nested in a statement printed in wrap mode: each list is printed again only
    // when it breaks, and then nothing inside it breaks again.
    std::string calls = "fn f() {\n    let v = ";
    // Two rounds would give `call_number(0, call_number(1, 0))`. Sixty make a line of 1023
    // characters with its indentation, far over the limit, in which each call is the last argument
    // of the one around it.
    for (int i = 0; i < 60; ++i) calls += "call_number(" + std::to_string(i) + ", ";
    calls += "0";
    for (int i = 0; i < 60; ++i) calls += ")";
    calls += "\n}\n";
    std::string broken = format_text(calls);
    EXPECT_EQ(format_text(broken), broken);
}

// Every fixture that parses: formatting is idempotent, its output parses cleanly, and to
// the same program.
TEST(FormatterProperties, IdempotentAndFaithfulOverFixtures) {
    namespace fs = std::filesystem;
    // Counts the fixtures that were really compared, so that an empty or wrong directory cannot
    // pass as success.
    int checked = 0;
    // With an error code the iterator's constructor does not throw for a directory it cannot open
    // but yields the end, so the loop is skipped and the count below fails the test.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(KEST_FIXTURES_DIR, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".kest") continue;
        // Binary mode keeps the bytes as stored, so line ends are not translated on their way to
        // the lexer.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        Parsed parsed = parse(text);
        // A fixture with errors has no program to preserve; it is passed over and not counted.
        if (!parsed.errors.empty()) continue;
        // One formatter serves both rounds, so the second also shows that nothing from the first
        // call leaks into the next. faithful() is not asked: every fixture that parses is held to
        // both properties.
        Formatter formatter(FormatOptions{});
        const std::string once = formatter.format(parsed.module.get(), text);
        Parsed again = parse(once);
        EXPECT_EQ(again.errors, "") << entry.path() << "\n" << once;
        // The second round takes the tree and the text of the first output, not those of the
        // fixture.
        EXPECT_EQ(formatter.format(again.module.get(), once), once) << entry.path();
        // Formatting moves tokens to other lines and columns, so the trees are compared in a form
        // that leaves layout out.
        EXPECT_EQ(testing::print_tree_without_layout(again.module.get()), testing::print_tree_without_layout(parsed.module.get())) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kest::fmt
