// Control flow through Formatter::format: if, while, for, loops, if let and while let
// printed back as written, match and when arms, if expressions.
#include <gtest/gtest.h>

#include <string>

#include "fmt/formatter.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "support/format_check.h"

namespace kest::fmt {
namespace {

// Lexes, parses and formats one source text and returns the result. Errors in the source are
// reported as test failures but do not stop the run, because EXPECT is not fatal, so a row with a
// mistake in its source shows both the parse errors and the differing output.
std::string format_text(const std::string& text) {
    frontend::Lexer lexer(text, false);
    frontend::TokenList tokens = lexer.tokenize();
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::AstModule> module;
    {
        // The parser lives only in this block. The module it returns and the engine it reports to
        // are declared outside, since both are used after it is gone.
        frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    std::string errors;
    for (const frontend::Diagnostic& d : engine.diagnostics) {
        // Warnings do not count against a row. Each error becomes a line such as "3:message", so
        // the comparison with the empty string prints all of them at once.
        if (d.kind == frontend::DiagnosticKind::Error) errors += std::to_string(d.line) + ":" + d.message + "\n";
    }
    EXPECT_EQ(errors, "") << text;
    Formatter formatter(FormatOptions{});
    // The source goes in along with the tree because parts of it are printed as written: a pattern
    // such as `Point {x, y}` keeps its tight braces.
    std::string out = formatter.format(module.get(), text);
    // Asked after format, since it concerns that run. The extra check on the output is made only
    // when the formatter reports the result as faithful; the callers compare the text either way.
    if (formatter.faithful()) testing::expect_check_accepts(text, out);
    return out;
}

struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

// Compares whole texts, so indentation and the final newline count. A failing row does not stop
// the ones after it, and the name tells them apart.
void run_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(format_text(c.source), c.expected) << c.name;
}

// Statement blocks are opened up even when written on one line, with four more spaces per level
// and `else` on the line of the closing brace. A block with nothing in it closes up to `{}`,
// whatever blank lines it held. `defer` keeps the form it was given, a call or a block.
TEST(FormatterControlFlow, Statements) {
    run_table({
        {"control flow",
         "fn f() {\nif a {\nx()\n} else if b { y() } else { z() }\nwhile n > 0 { n -= 1 }\n"
         "for i: i32 = 0; i < 10; i++ { print(i) }\nfor (k, v) in pairs { print(k) }\n"
         "for x in xs { print(x) }\nloop { break }\ndefer close(f)\ndefer { a() }\n}\n",
         "fn f() {\n    if a {\n        x()\n    } else if b {\n        y()\n    } else {\n        z()\n    }\n"
         "    while n > 0 {\n        n -= 1\n    }\n    for i: i32 = 0; i < 10; i++ {\n        print(i)\n    }\n"
         "    for (k, v) in pairs {\n        print(k)\n    }\n    for x in xs {\n        print(x)\n    }\n"
         "    loop {\n        break\n    }\n    defer close(f)\n    defer {\n        a()\n    }\n}\n"},
        {"empty blocks over several lines", "fn f() {\n    if a {\n\n    }\n}\n",
         "fn f() {\n    if a {}\n}\n"},
        {"fast-path if let and while let",
         "fn f() {\n    if let Some(v) = m.get(k) { print(v) }\n    while let Some(t) = s.pop() { print(t) }\n}\n",
         "fn f() {\n    if let Some(v) = m.get(k) {\n        print(v)\n    }\n"
         "    while let Some(t) = s.pop() {\n        print(t)\n    }\n}\n"},
    });
}

// An arm with an expression ends in a comma, the last one included, while an arm with a block has
// none. In a `when`, `_` becomes `else` and line breaks replace the commas, with one exception:
// after `x > 0 -> a`, an arm starting with `-x` would read on as `a - x`, so the comma between
// them stays.
TEST(FormatterMatch, Table) {
    // Comments around an arrow keep to their arm. One on its own line before the value moves above
    // the arm, as does a block comment on the value's line; one straight after the arrow goes to
    // the end of the arm's line. A comment inside a pattern lands after the opening brace, because
    // within the joined pattern it would swallow the rest of the line. An `if` expression stays on
    // one line while each branch is a single expression; two calls in one branch open up both.
    run_table({
        {"match arms one per line",
         "fn f(v: Option<i32>) -> i32 {\n    return match v { Some(x) => x, None => return 0 }\n}\n",
         "fn f(v: Option<i32>) -> i32 {\n    return match v {\n        Some(x) => x,\n        None => return 0,\n    }\n}\n"},
        {"block arms, alternatives, ranges and destructuring",
         "fn f() {\n    match v {\n        1 | 2 => a(),\n        3..=5 => { b() }\n        Shape::Circle(r) => r,\n"
         "        Some( ( a,b ) ) if a > b => a,\n        _ => {}\n    }\n}\n",
         "fn f() {\n    match v {\n        1 | 2 => a(),\n        3..=5 => {\n            b()\n        }\n"
         "        Shape::Circle(r) => r,\n        Some((a, b)) if a > b => a,\n        _ => {}\n    }\n}\n"},
        {"when without a subject",
         "fn f() {\n    let s = when { x > 0 -> \"pos\", _ -> \"neg\" }\n}\n",
         "fn f() {\n    let s = when {\n        x > 0 -> \"pos\"\n        else -> \"neg\"\n    }\n}\n"},
        {"when arm that would continue the previous one",
         "fn f() {\n    let s = when { x > 0 -> a, -x > 0 -> b }\n}\n",
         "fn f() {\n    let s = when {\n        x > 0 -> a,\n        -x > 0 -> b\n    }\n}\n"},
        {"general if let and while let printed as written",
         "fn f() {\n    if let Shape::Circle(r) = s {\n        print(r)\n    } else if let Point {x,\n y} = p {\n"
         "        print(x)\n    } else {\n        print(0)\n    }\n    while let Node::Link(next) = cur {\n"
         "        cur = next\n    }\n    if let (a, b) = t {}\n}\n",
         "fn f() {\n    if let Shape::Circle(r) = s {\n        print(r)\n    } else if let Point {x, y} = p {\n"
         "        print(x)\n    } else {\n        print(0)\n    }\n    while let Node::Link(next) = cur {\n"
         "        cur = next\n    }\n    if let (a, b) = t {}\n}\n"},
        {"a comment inside a pattern is not copied into it",
         "fn f() {\n    if let Point { x, // the x\n        y } = p {\n        print(x)\n    }\n}\n",
         "fn f() {\n    if let Point { x, y } = p {  // the x\n        print(x)\n    }\n}\n"},
        // A comment stays with the arm it was written in.
        {"comment on its own line between the arrow and the value",
         "fn name(n: i32) -> string {\n    return match n {\n        1 =>\n            // the one case\n"
         "            \"one\",\n        2 => \"two\",\n        _ => \"many\",\n    }\n}\n",
         "fn name(n: i32) -> string {\n    return match n {\n        // the one case\n        1 => \"one\",\n"
         "        2 => \"two\",\n        _ => \"many\",\n    }\n}\n"},
        {"comment after the arrow, value on the next line",
         "fn name(n: i32) -> string {\n    return match n {\n        1 => // the one case\n            \"one\",\n"
         "        _ => \"many\",\n    }\n}\n",
         "fn name(n: i32) -> string {\n    return match n {\n        1 => \"one\",  // the one case\n"
         "        _ => \"many\",\n    }\n}\n"},
        {"block comment before the value on the value's line",
         "fn name(n: i32) -> string {\n    return match n {\n        1 =>\n            /* one */ \"one\",\n"
         "        _ => \"many\",\n    }\n}\n",
         "fn name(n: i32) -> string {\n    return match n {\n        /* one */\n        1 => \"one\",\n"
         "        _ => \"many\",\n    }\n}\n"},
        {"comment before a block value, and one above a pattern",
         "fn show(n: i32) {\n    match n {\n        1 =>\n            // counts up\n            {\n"
         "                print(n)\n            }\n        // everything else\n        _ => print(0),\n    }\n}\n",
         "fn show(n: i32) {\n    match n {\n        // counts up\n        1 => {\n            print(n)\n"
         "        }\n        // everything else\n        _ => print(0),\n    }\n}\n"},
        {"comment before an operator value and in a when",
         "fn f(n: i32) -> i32 {\n    let a = match n {\n        0 =>\n            // doubled\n            n * 2,\n"
         "        _ => n,\n    }\n    return when {\n        a > 0 ->\n            // positive\n            1\n"
         "        _ -> 0\n    }\n}\n",
         "fn f(n: i32) -> i32 {\n    let a = match n {\n        // doubled\n        0 => n * 2,\n        _ => n,\n"
         "    }\n    return when {\n        // positive\n        a > 0 -> 1\n        else -> 0\n    }\n}\n"},
        {"if expressions", "fn f() {\n    let a = if c { 1 } else if d { 2 } else { 3 }\n"
                           "    let b = if c { g()\n h() } else { 3 }\n}\n",
         "fn f() {\n    let a = if c { 1 } else if d { 2 } else { 3 }\n    let b = if c {\n        g()\n        h()\n"
         "    } else {\n        3\n    }\n}\n"},
    });
}

}  // namespace
}  // namespace kest::fmt
