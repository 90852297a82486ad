#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/macros/macro_expander.h"

namespace kf = kest::frontend;
using kf::TokenKind;

namespace {

kf::TokenList lex(const std::string& text) { return kf::Lexer(text, false).tokenize(); }

// Token texts joined by blanks; the final end token is checked, not printed.
std::string texts(const kf::TokenList& tokens) {
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i + 1 == tokens.size()) {
            EXPECT_EQ(TokenKind::EndOfFile, tokens[i].kind);
            break;
        }
        if (!out.empty()) out += ' ';
        out += tokens[i].text;
    }
    return out;
}

std::vector<std::string> messages(const kf::DiagnosticEngine& engine) {
    std::vector<std::string> out;
    for (const auto& d : engine.diagnostics) {
        std::string m = std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
        if (!d.help.empty()) m += " | " + d.help;
        out.push_back(m);
    }
    return out;
}

struct Expanded {
    std::string tokens;
    std::vector<std::string> diagnostics;
};

Expanded expand(const std::string& source) {
    kf::DiagnosticEngine engine;
    kf::TokenList out = kf::expand_macros(lex(source), &engine);
    return {texts(out), messages(engine)};
}

const std::string kHelp =
    " | a macro is written 'macro name($x: expr) => body' or 'macro name($x: expr) { statements }'";

}  // namespace

TEST(MacroExpansion, Results) {
    struct Case {
        const char* source;
        const char* tokens;
    };
    const Case cases[] = {
        {"macro sq($x: expr) => $x * $x\nsq!(a + 1)", "( ( a + 1 ) * ( a + 1 ) )"},
        {"macro sq($x: expr) => $x * $x\nsq!(a)", "( a * a )"},
        {"macro show($x: expr) {\n    let tmp = $x\n    print(tmp)\n}\nshow!(5)\nshow!(6)",
         "{ let tmp__m1 = 5 ; print ( tmp__m1 ) } { let tmp__m2 = 6 ; print ( tmp__m2 ) }"},
        {"macro loop2($n: expr) {\n    let mut i = 0\n    for j in 0..$n {\n        i = j\n    }\n}\nloop2!(3)",
         "{ let mut i__m1 = 0 ; for j__m1 in 0 .. 3 { i__m1 = j__m1 } }"},
        {"macro pair($v: expr) {\n    let (a, b) = $v\n    a\n}\npair!(p)", "{ let ( a , b ) = p ; a }"},
        {"macro g($a: expr, $rest: expr...) => f($a, $rest...)\ng!(a)\ng!(a, b, c + 1)",
         "( f ( a ) ) ( f ( a , b , ( c + 1 ) ) )"},
        {"macro m() {\n    let x = a +\n        b\n    x\n        .f()\n    if x {\n        y\n    }\n    else {\n"
         "        z\n    }\n}\nm!()",
         "{ let x__m1 = a + b ; x__m1 . f ( ) ; if x__m1 { y } else { z } }"},
        {"macro twice($s: tokens) {\n    $s\n    $s\n}\ntwice!(say(1))", "{ say ( 1 ) ; say ( 1 ) }"},
        {"macro sq($x: expr) => $x * $x\nmacro quad($x: expr) => sq!(sq!($x))\nquad!(2)",
         "( ( ( ( 2 * 2 ) ) * ( ( 2 * 2 ) ) ) )"},
        {"macro mk($n: ident, $t: type) => let $n: $t = 0\nmk!(x, Vec<i32>)", "( let x : Vec < i32 > = 0 )"},
        {"f!(1)\nmacro f($x: expr) => $x", "( 1 )"},
        {"macro m() => f(1,\n    2)\nm!()", "( f ( 1 , 2 ) )"},
        {"macro m() =>\n    1 + 2\nx m!()", "x ( 1 + 2 )"},
        {"macro m() => 1\nundefined!(1) m !()", "undefined ! ( 1 ) ( 1 )"},
        {"macro m($x: expr) => [$x]\nm!((a, b))", "( [ ( ( a , b ) ) ] )"},
        {"m!(1)", "m ! ( 1 )"},
        {"fn f() {\n    macro m() => 1\n}", "fn f ( ) { macro m ( ) => 1 }"},
        {") macro m() => 1\nm!()", ") ( 1 )"},
        // Definitions between code and no call: the code around them is kept, in order.
        {"let a = 1\nmacro m() => 1\nlet b = [a]\nmacro n() { x }\nf(b)", "let a = 1 let b = [ a ] f ( b )"},
    };
    for (const auto& c : cases) {
        Expanded e = expand(c.source);
        EXPECT_EQ(c.tokens, e.tokens) << c.source;
        EXPECT_TRUE(e.diagnostics.empty()) << c.source << "\n" << (e.diagnostics.empty() ? "" : e.diagnostics[0]);
    }
}

TEST(MacroExpansion, Positions) {
    kf::DiagnosticEngine engine;
    kf::TokenList out = kf::expand_macros(lex("macro sq($x: expr) => $x * $x\n  sq!(a + 1)"), &engine);
    std::string where;
    for (const auto& t : out) where += t.text + "@" + std::to_string(t.line) + ":" + std::to_string(t.column) + " ";
    // Generated tokens stand at the call's name; argument tokens keep their own places.
    EXPECT_EQ("(@2:3 (@2:3 a@2:7 +@2:9 1@2:11 )@2:3 *@2:3 (@2:3 a@2:7 +@2:9 1@2:11 )@2:3 )@2:3 @2:13 ", where);
}

TEST(MacroExpansion, Errors) {
    struct Case {
        const char* source;
        std::vector<std::string> diagnostics;
        const char* tokens;  // what is left for the parser
    };
    const Case cases[] = {
        {"macro m(x: expr) => x", {"1:9 expected a macro parameter such as '$x: expr'" + kHelp}, ""},
        {"macro m($x) => $x", {"1:11 expected ':' and a kind (expr, ident, type, tokens) after '$x'" + kHelp}, ""},
        {"macro m($x: int) => $x", {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp},
         ""},
        {"macro m($a: expr..., $b: expr) => 0",
         {"1:26 only the last macro parameter can take the remaining arguments ('...')" + kHelp}, ""},
        {"macro m($x: expr) $x\nnext", {"1:19 expected '=>' or '{' after the parameters of macro 'm'" + kHelp},
         "next"},
        // A broken head still has its body: a whole braced one goes with it, and without
        // a ')' to the parameters the skip stops at a line end outside brackets.
        {"macro m($x: int) {\n    body\n}\nnext",
         {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp}, "next"},
        {"macro m($x: int) => f(\n    1)\nnext",
         {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp}, "next"},
        {"macro m($x: expr) -> {\n    body\n}\nnext", {"1:19 expected '=>' or '{' after the parameters of macro 'm'" + kHelp},
         "next"},
        {"macro m($x: int) {\n    body\nnext", {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp},
         "body next"},
        {"macro m($x: int) { body }\nnext",
         {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp}, "next"},
        {"macro m(", {"1:9 expected a macro parameter such as '$x: expr'" + kHelp}, ""},
        {"macro m() {\n    1\n", {"1:1 the body of macro 'm' is not closed: expected '}'"}, ""},
        {"macro m() {}\nx", {"1:1 macro 'm' has an empty body"}, "x"},
        {"macro m() =>", {"1:1 macro 'm' has an empty body"}, ""},
        {"macro m() => 1\nmacro m() => 2\nm!()", {"2:1 macro 'm' is defined twice"}, "( 2 )"},
        // An unclosed call ends with its line; the placeholder stands for it.
        {"macro m($x: expr) => $x\nm!(1", {"2:1 unclosed call of macro 'm': expected ')'"}, "( $ )"},
        {"macro m($x: expr) => $x\nm!(1]\nnext", {"2:1 unclosed call of macro 'm': expected ')'"}, "( $ ) next"},
        {"macro m() {\n    x\n}\nlet a = m!(b, c(\nnext", {"4:9 unclosed call of macro 'm': expected ')'"},
         "let a = { $ } next"},
        {"macro sq($x: expr) => $x * $x\nsq!(1, 2)",
         {"2:1 macro 'sq' takes 1 argument(s) but 2 were given | its parameters: ($x: expr)"}, "( $ )"},
        {"macro m($x: expr) => $x\nm!()", {"2:1 macro 'm' takes 1 argument(s) but 0 were given | its parameters: ($x: expr)"},
         "( $ )"},
        {"macro m($a: expr, $rest: tokens...) => $a\nm!()",
         {"2:1 macro 'm' takes 1 or more argument(s) but 0 were given | its parameters: ($a: expr, $rest: tokens...)"},
         "( $ )"},
        {"macro m() => 1\nm!(x)", {"2:1 macro 'm' takes 0 argument(s) but 1 were given | its parameters: ()"}, "( $ )"},
        {"macro m($a: expr, $b: expr) {\n    $a\n}\nm!(a,)", {"4:1 argument 2 of macro 'm' is empty"}, "{ $ }"},
        {"macro m($x: ident) => $x\nm!(1)", {"2:4 argument 1 of macro 'm' must be a name ('$x: ident')"}, "( $ )"},
        {"macro m($x: ident) => $x\nm!(a b)", {"2:4 argument 1 of macro 'm' must be a name ('$x: ident')"}, "( $ )"},
        {"macro r($x: expr) => r!($x)\nr!(1) after", {"2:1 macro 'r' expands too deeply (does it call itself?)"},
         "( $ ) after"},
        // A fault of the definition is told once, however many calls meet it.
        {"macro m($x: expr) => $y\nm!(1)\nm!(2)", {"1:22 macro 'm' has no parameter '$y'"}, "( $ ) ( $ )"},
        {"macro m($r: expr...) => f($r)\nm!(1)", {"1:27 '$r' takes several arguments: write '$r...'"}, "( $ )"},
        // A failing call, with everything nested in it, leaves one placeholder; the rest goes on.
        {"macro m($x: ident) => $x\nmacro n($x: tokens) => m!($x)\na n!(1) b m!(c)",
         {"3:6 argument 1 of macro 'm' must be a name ('$x: ident')"}, "a ( $ ) b ( c )"},
        // A call met in an expansion is told where the definition writes it, once.
        {"macro s($a: expr, $r: expr...) => f($a, s!($r...))\ns!(1, 2)\ns!(3)",
         {"1:41 macro 's' takes 1 or more argument(s) but 0 were given | its parameters: ($a: expr, $r: expr...)"},
         "( $ ) ( $ )"},
        {"macro one($x: ident) => $x\nmacro two($y: expr) {\n    one!(7)\n}\ntwo!(1)",
         {"3:10 argument 1 of macro 'one' must be a name ('$x: ident')"}, "{ $ }"},
        {"macro one($x: expr) => $x\nmacro two($y: expr) => one!($y, $y)\nmacro three($z: expr) => two!($z)\nthree!(q)",
         {"2:24 macro 'one' takes 1 argument(s) but 2 were given | its parameters: ($x: expr)"}, "( $ )"},
        // A definition the expander rejects still defines its name: each call becomes the
        // placeholder of the body's shape, in silence, also inside another macro's body.
        {"macro sq($x: int) => $x * $x\nmacro cube($x: expr) => sq!($x) * $x\nsq!(1) cube!(2)",
         {"1:14 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp},
         "( $ ) ( ( $ ) * 2 )"},
        {"macro all($a: expr..., $b: expr) {\n    f($a...)\n    g($b)\n}\nall!(1, 2)",
         {"1:28 only the last macro parameter can take the remaining arguments ('...')" + kHelp}, "{ $ }"},
        {"macro m() {}\nm!()", {"1:1 macro 'm' has an empty body"}, "{ $ }"},
        {"m!(1)\nmacro m() {\n    x\n", {"2:1 the body of macro 'm' is not closed: expected '}'"}, "{ $ }"},
        // A rejected definition beside a correct one of the same name: the correct one counts.
        {"macro m($x: int) => 0\nmacro m($x: expr) => $x\nm!(5)",
         {"1:13 unknown macro parameter kind 'int': use expr, ident, type or tokens" + kHelp}, "( 5 )"},
    };
    for (const auto& c : cases) {
        Expanded e = expand(c.source);
        EXPECT_EQ(c.diagnostics, e.diagnostics) << c.source;
        EXPECT_EQ(c.tokens, e.tokens) << c.source;
    }
}

TEST(MacroExpansion, ExpansionCountLimit) {
    std::string source = "macro a() => 1\n";
    for (int i = 0; i < 100001; ++i) source += "a!()\n";
    kf::DiagnosticEngine engine;
    kf::TokenList out = kf::expand_macros(lex(source), &engine);
    ASSERT_EQ(1u, engine.diagnostics.size());
    EXPECT_EQ("100002:1 macro 'a' expands too deeply (does it call itself?)", messages(engine)[0]);
    // The call past the limit leaves its placeholder of three tokens.
    EXPECT_EQ(100000u * 3 + 3 + 1, out.size());
}

// Each unclosed call and each broken definition with an unclosed body looks ahead to
// the end of the document; a document full of them is still handled in one pass.
TEST(MacroExpansion, ManyUnclosedCallsAndBodies) {
    std::string calls = "macro sq($x: expr) => $x * $x\n";
    std::string bodies;
    for (int i = 0; i < 100000; ++i) {
        calls += "let a = sq!(1, (2\n";
        bodies += "macro m($x: int) {\n";
    }
    kf::DiagnosticEngine engine;
    kf::TokenList out = kf::expand_macros(lex(calls), &engine);
    ASSERT_EQ(100000u, engine.diagnostics.size());
    EXPECT_EQ("100001:9 unclosed call of macro 'sq': expected ')'", messages(engine).back());
    EXPECT_EQ(100000u * 6 + 1, out.size());  // each line: let a = ( $ )

    kf::DiagnosticEngine body_engine;
    out = kf::expand_macros(lex(bodies), &body_engine);
    EXPECT_EQ(100000u, body_engine.diagnostics.size());
    EXPECT_EQ(1u, out.size());
}

TEST(MacroExpansion, OutputLimitStopsADoublingChain) {
    // Each level doubles its argument: 2^40 tokens within 41 nested calls.
    std::string source = "macro d0($x: tokens) => $x\n";
    for (int k = 1; k <= 40; ++k) {
        source += "macro d" + std::to_string(k) + "($x: tokens) => d" + std::to_string(k - 1) + "!($x $x)\n";
    }
    source += "d40!(a) after";
    kf::DiagnosticEngine engine;
    kf::TokenList out = kf::expand_macros(lex(source), &engine);
    ASSERT_EQ(1u, engine.diagnostics.size());
    EXPECT_NE(std::string::npos, engine.diagnostics[0].message.find("expands too deeply"));
    EXPECT_EQ(42, engine.diagnostics[0].line);
    EXPECT_EQ("( $ ) after", texts(out));
}

TEST(MacroDefinitions, Detection) {
    struct Case {
        const char* source;
        bool defines;
    };
    const Case cases[] = {
        {"macro m() => 1", true},
        {"x\nmacro m($x: expr) { $x }", true},
        {"fn f() {\n    macro m() => 1\n}", false},
        {"] macro m() => 1", true},
        {"macro m", false},
        {"macro m!(1)", false},
        {"m!(1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.defines, kf::has_macro_definitions(lex(c.source))) << c.source;
    // Lists that do not end in an end token: three tokens can hold a definition, two cannot.
    kf::TokenList list = lex("macro m(");
    list.pop_back();
    EXPECT_TRUE(kf::has_macro_definitions(list));
    list.pop_back();
    EXPECT_FALSE(kf::has_macro_definitions(list));
}

TEST(MacroDefinitions, WithoutDefinitionsTheListIsCopied) {
    kf::DiagnosticEngine engine;
    kf::TokenList in = lex("m!(1, 2) m!(");
    kf::TokenList out = kf::expand_macros(in, &engine);
    EXPECT_EQ(texts(in), texts(out));
    EXPECT_TRUE(engine.diagnostics.empty());
}

// Calls left after expansion name macros the file does not define.
TEST(MacroExpansion, UnknownCallsAreReported) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"let y = sq!(3)", {"1:9 unknown macro 'sq'"}},
        {"println!(\"x\")\neprintln!(1)",
         {"1:1 'println' is a function: call it as 'println(...)'",
          "2:1 'eprintln' is a function: call it as 'eprintln(...)'"}},
        // A macro body that calls an undefined one: reported once, at the call.
        {"macro m($x: expr) => n!($x)\nlet a = m!(1)", {"2:9 unknown macro 'n'"}},
        {"macro sq($x: expr) => $x * $x\nlet a = sq!(2)", {}},
        // A negation after a name is no call; neither is `!=` nor `vec![...]`.
        {"let a = b !(c)\nlet d = e != (f)\nlet v = vec![1]", {}},
    };
    for (const Case& c : cases) {
        kf::DiagnosticEngine engine;
        kf::TokenList expanded = kf::expand_macros(lex(c.text), &engine);
        kf::report_unknown_macro_calls(expanded, &engine);
        EXPECT_EQ(c.expected, messages(engine)) << c.text;
    }
}

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The in-place expansion against the general path: the same tokens at the same
// positions, the same diagnostics in the same order, the same renamed names.
void expect_same_expansion(const kf::TokenList& tokens, const std::string& label) {
    kf::DiagnosticEngine fast_engine, slow_engine;
    std::unordered_map<std::string, std::string> fast_renamed, slow_renamed;
    const kf::TokenList fast = kf::expand_macros(tokens, &fast_engine, &fast_renamed);
    const kf::TokenList slow = kf::expand_macros_into_new_list(tokens, &slow_engine, &slow_renamed);
    SCOPED_TRACE(label);
    ASSERT_EQ(fast.size(), slow.size());
    for (std::size_t k = 0; k < fast.size(); ++k) {
        EXPECT_EQ(fast[k].kind, slow[k].kind) << "token " << k;
        EXPECT_EQ(fast[k].text, slow[k].text) << "token " << k;
        EXPECT_EQ(fast[k].line, slow[k].line) << "token " << k;
        EXPECT_EQ(fast[k].column, slow[k].column) << "token " << k;
    }
    EXPECT_EQ(messages(fast_engine), messages(slow_engine));
    EXPECT_EQ(fast_renamed, slow_renamed);
}

}  // namespace

TEST(MacroExpansion, InPlaceAgreesOnEveryFixture) {
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KEST_FIXTURES_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".kest") continue;
        const std::string text = read_file(entry.path());
        expect_same_expansion(kf::Lexer(text, true).tokenize(), entry.path().string());
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

// Definitions and calls in every order, growing and shrinking the list, failing calls,
// and definitions whose removal joins the tokens around them into a call (or takes a
// part of a call's arguments), which the in-place expansion leaves to the general path.
TEST(MacroExpansion, InPlaceAgreesOnMacroPrograms) {
    const std::vector<std::string> texts = {
        "macro sq($x: expr) => $x * $x\nlet a = sq!(1 + 2)\n",
        "let a = sq!(1 + 2)\nmacro sq($x: expr) => $x * $x\nlet b = sq!(b)\n",
        "let a = big!(1)\nlet b = big!(2)\nlet c = big!(3)\nmacro big($x: expr) {\n    let t = $x\n    t + t\n}\n",
        "macro a() => 1\nmacro b() => 2\nmacro c() => 3\nlet x = a!() + b!() + c!()\n",
        "macro long($x: expr, $y: expr, $z: expr) => 1\nlet x = long!(aaa + bbb, ccc * ddd, f(eee, fff))\n",
        "macro m($x: expr) => $x\nlet a = m!(1, 2)\nlet b = m!()\nlet c = m!(\nmacro n() => 2\n",
        "macro m($x: ident) => $x\nlet a = m!(1 + 2)\nlet b = m!(q)\n",
        "macro call($f: ident, $rest: expr...) => $f($rest...)\nlet a = call!(f)\nlet b = call!(g, 1, sq!(2))\n"
        "macro sq($x: expr) => $x * $x\n",
        "macro self_call($x: expr) => self_call!($x)\nlet a = self_call!(1)\n",
        "macro bad($x) => 1\nmacro empty() =>\nmacro open() {\n let a = 1\n",
        "macro m() => 1\nmacro m() => 2\nlet a = m!()\n",
        // Removal joins a name and `!(`, or a name and `!` and `(`, into a call.
        "macro m() => 1\nlet a = m\nmacro n() => 2\n!()\n",
        "macro m() => 1\nlet a = m!\nmacro n() => 2\n()\n",
        "macro m() => 1\nlet a = m\nmacro n() => 2\nmacro o() => 3\n!()\n",
        // A call's arguments that run over a definition: brackets left unbalanced.
        "macro m($x: tokens) => 1\nlet a = m!( }\nmacro n() => 2\n[ )\nlet b = m!(1)\n",
        // Unclosed, over a later definition.
        "macro m($x: expr) => $x\nlet a = m!(1\n}\nmacro n() => 2\nlet b = n!()\n",
        // Rejected definitions, placeholders and unclosed calls before later definitions.
        "macro m($x: int) => 1\nlet a = m!(1)\nlet b = m!(\nmacro n() => 2\nlet c = n!() + m!(2)\n",
        "macro m($x: expr) => $x\nlet a = m!(1, 2\nmacro n() => ]\n)\nlet b = m!(3)\n",
        "macro all($a: expr..., $b: expr) {\n    f($a...)\n}\nall!(1) all!(\nmacro k() {}\nk!()\n",
        "m!(1)\n",
        "",
    };
    for (const std::string& text : texts) {
        expect_same_expansion(lex(text), text);
        expect_same_expansion(kf::Lexer(text, true).tokenize(), text + " (rewritten)");
    }
    // Lists that do not end in an end token.
    kf::TokenList open = lex("macro m($x: expr) => $x\nlet a = m!(1");
    open.pop_back();
    expect_same_expansion(open, "without an end token");
    // Many copies: runs that move up and runs that move down.
    std::string many;
    for (int k = 0; k < 50; ++k) {
        many += "macro d" + std::to_string(k) + "($x: expr) => $x\n";
        many += "let a" + std::to_string(k) + " = d" + std::to_string(k) + "!(1 + " + std::to_string(k) + ")\n";
        if (k % 3 == 0) many += "let b" + std::to_string(k) + " = d0!(x) + d0!(y) + d0!(z)\n";
    }
    expect_same_expansion(lex(many), "many");
}
