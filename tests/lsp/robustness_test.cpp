// Hostile documents and hostile messages through the real server binary. Each
// run must end within a generous bound with status 0, write nothing to
// standard error (where the sanitizers report), send only well-formed frames
// of valid JSON, answer every request exactly once, publish a sensible list
// for the document, and still answer an ordinary request afterwards.
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/server_process.h"

namespace {

using kest::testing::frame_message;
using kest::testing::is_valid_json;
using kest::testing::json_string_body;
using kest::testing::run_server_process;
using kest::testing::ServerRun;
using kest::testing::split_frames;

// Long enough for the sanitizer build on a loaded machine; a hang still fails.
constexpr auto kTimeBound = std::chrono::seconds(300);

constexpr int kDepth = 100000;
constexpr size_t kMegabyte = 1 << 20;

const std::string kUri = "file:///hostile.kest";
const std::string kAfterUri = "file:///after.kest";
const std::string kPublicUri = "file:///public.kest";
const std::string kNested = "nested too deeply";

std::string repeat(const std::string& text, size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Text for the inside of a JSON string that hands the server the bytes as they
// are: only the quote and the backslash are escaped, so NULs, control bytes and
// invalid UTF-8 reach the document itself (an escape like \u0000 would be kept
// as its six characters).
std::string raw_string_body(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A small program that parses cleanly, repeated until it reaches `bytes`.
std::string clean_program(size_t bytes) {
    std::string text;
    for (int unit = 0; text.size() < bytes; ++unit) {
        const std::string n = std::to_string(unit);
        text += "struct Point" + n + " {\n    x: i32,\n    y: i32,\n}\n";
        text += "fn work" + n + "(count: i32) -> i32 {\n";
        text += "    let mut total = 0;\n";
        text += "    for i in 0..count {\n        total += i * 3 - (i % 2);\n    }\n";
        text += "    let p = Point" + n + " { x: total, y: 4 };\n";
        text += "    if total > 10 && p.x < 100 {\n        total = total / 2;\n    }\n";
        text += "    return total;\n}\n\n";
    }
    return text;
}

// Every byte value, NULs included, in a fixed pseudo-random order.
std::string binary_bytes(size_t bytes) {
    std::string text;
    text.reserve(bytes);
    uint32_t state = 12345;
    while (text.size() < bytes) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>((state >> 16) & 0xFF);
    }
    return text;
}

// A match on a tuple of 24 bools: one arm per position that is true, then the
// arm of all false when `exhaustive`.
std::string bool_tuple_match(bool exhaustive) {
    const int n = 24;
    auto tuple = [n](const char* fill, int at, const char* value) {
        std::string t = "(";
        for (int j = 0; j < n; ++j) t += std::string(j ? ", " : "") + (j == at ? value : fill);
        return t + ")";
    };
    std::string text = "fn count(t: " + tuple("bool", -1, "") + ") -> i32 {\n    return match t {\n";
    for (int i = 0; i < n; ++i) text += "        " + tuple("_", i, "true") + " => " + std::to_string(i + 1) + ",\n";
    if (exhaustive) text += "        " + tuple("false", -1, "") + " => 0,\n";
    return text + "    }\n}\nfn main() {\n    println(count(" + tuple("false", -1, "") + "))\n}\n";
}

// 30 nested loops around a move of `s`: a use in a later pass, or, when
// `assign_again`, a new value after each move.
std::string nested_loops_moving(bool assign_again) {
    const int depth = 30;
    std::string text = std::string("fn take(s: string) { }\nfn main() {\n    let ") + (assign_again ? "mut " : "") + "s = \"x\"\n";
    for (int i = 0; i < depth; ++i) text += std::string(4 * (i + 1), ' ') + "for i" + std::to_string(i) + " in 0..2 {\n";
    text += std::string(4 * (depth + 1), ' ') + "take(s)\n";
    if (assign_again) text += std::string(4 * (depth + 1), ' ') + "s = \"y\"\n";
    for (int i = depth; i > 0; --i) text += std::string(4 * i, ' ') + "}\n";
    return text + (assign_again ? "    println(s)\n}\n" : "}\n");
}

// A match on a tuple of 24 bools whose every column is complete and whose one
// missing value, all false, the coverage search reaches last: each arm fixes
// one column and the last, as (true, true), (true, false) and (false, true).
std::string match_on_many_bools() {
    const int n = 24;
    std::string text = "fn f(v: (";
    for (int c = 0; c < n; ++c) text += c == 0 ? "bool" : ", bool";
    text += ")) -> i32 {\n    return match v {\n";
    const char* const pairs[][2] = {{"true", "true"}, {"true", "false"}, {"false", "true"}};
    for (int i = 0; i < n - 1; ++i) {
        for (const auto& pair : pairs) {
            text += "        (";
            for (int c = 0; c < n; ++c) text += std::string(c == 0 ? "" : ", ") + (c == i ? pair[0] : c == n - 1 ? pair[1] : "_");
            text += ") => 1,\n";
        }
    }
    return text + "    }\n}\n";
}

// An enum of 500 unit variants and a match that names all but the last.
std::string match_on_many_variants() {
    std::string text = "enum E {";
    for (int i = 0; i < 500; ++i) text += (i == 0 ? " V" : ", V") + std::to_string(i);
    text += " }\nfn f(v: E) -> i32 {\n    return match v {\n";
    for (int i = 0; i < 499; ++i) text += "        E::V" + std::to_string(i) + " => " + std::to_string(i) + ",\n";
    return text + "    }\n}\n";
}

struct HostileDocument {
    const char* name;
    std::function<std::string()> text;
    // Must appear in the published list; "" when any well-formed list will do.
    std::string expect;
    // Hand the bytes over unescaped (see raw_string_body).
    bool raw = false;
};

// Test names show the case, not its bytes.
void PrintTo(const HostileDocument& doc, std::ostream* out) { *out << doc.name; }

std::string r(const std::string& t, size_t n = kDepth) { return repeat(t, n); }

const std::vector<HostileDocument>& hostile_documents() {
    static const std::vector<HostileDocument> cases = {
        // Nesting of every recursive construct.
        {"parentheses", [] { return "x = " + r("(") + "1" + r(")"); }, kNested},
        {"brackets", [] { return "x = " + r("[") + "1" + r("]"); }, kNested},
        {"braces", [] { return r("{") + r("}"); }, kNested},
        {"braces_on_lines", [] { return r("{\n") + r("}\n"); }, kNested},
        {"unclosed_braces", [] { return r("{"); }, kNested},
        {"only_one_brace", [] { return std::string("{"); }, "expected '}'"},
        {"closures", [] { return "x = " + r("|| ") + "1"; }, kNested},
        {"closure_blocks", [] { return "x = " + r("|| { ") + "1" + r(" }"); }, kNested},
        {"calls_of_closures", [] { return r("f(|| { ") + "1" + r(" })"); }, kNested},
        {"if_blocks", [] { return r("if a { ") + "x = 1" + r(" }"); }, kNested},
        {"while_blocks", [] { return r("while a {\n") + r("}\n"); }, kNested},
        // ...but an else-if chain is read flat, and reaches the analysis.
        {"else_if_chain", [] { return "if a { 1 }" + r(" else if a { 1 }") + " else { 2 }"; },
         "use of undeclared identifier 'a'"},
        {"match_arms_in_arms", [] { return "x = " + r("match a { _ => ") + "1" + r(" }"); }, kNested},
        // Scopes of one name: every closure and every arm binds `a` again.
        {"closures_binding_one_name", [] { return "fn f(a: i32) {\n    let g = " + r("|a| ") + "a\n}\n"; }, kNested},
        {"arms_binding_one_name",
         [] { return "fn f(a: i32) -> i32 {\n    match a {\n" + r("        a if a > 1 => a,\n", 5000) + "    }\n}\n"; }, ""},
        {"nested_patterns", [] { return "match a {\n    " + r("Some(") + "y" + r(")") + " => 1,\n}"; }, kNested},
        {"nested_tuple_patterns", [] { return "let " + r("(") + "a" + r(")") + " = b"; }, kNested},
        {"generic_types", [] { return "let x: " + r("Vec<") + "i32" + r(">") + " = 1"; }, kNested},
        {"generic_types_in_fn", [] { return "fn f(x: " + r("Vec<") + "i32" + r(">") + ") {}"; }, kNested},
        {"prefix_minus", [] { return "x = " + r("- ") + "x"; }, kNested},
        // Unspaced, the minus signs lex as '--' tokens, none of which starts an expression.
        {"decrement_tokens", [] { return "x = " + r("-") + "x"; }, "expected expression"},
        {"prefix_not", [] { return "x = " + r("!") + "x"; }, kNested},
        {"member_chain", [] { return "x = a" + r(".b"); }, kNested},
        // Calls and binary operators make flat chains, which parse however long they are.
        {"call_chain", [] { return "x = f" + r("()"); }, ""},
        {"index_chain", [] { return "x = a" + r("[0]"); }, kNested},
        {"sum_chain", [] { return "x = 1" + r("+1"); }, ""},
        // One expression holds one fallback; every further 'or' is an error of its own.
        {"or_chain", [] { return "x = a" + r(" or b"); }, "expected expression"},
        {"and_chain", [] { return "x = a" + r(" && b"); }, ""},
        {"coalesce_chain", [] { return "x = a" + r(" ?? b"); }, kNested},
        {"nested_interpolation", [] { return "x = \"" + r("{\"", 5000) + "a" + r("\"}", 5000) + "\""; }, ""},
        {"interpolation_braces", [] { return "x = \"" + r("{") + "a" + r("}") + "\""; }, ""},
        {"unclosed_interpolations", [] { return r("x = \"{\"{\"{\n", 30000); }, ""},
        {"struct_literals", [] { return "x = " + r("A { a: ") + "1" + r(" }"); }, kNested},
        {"vec_macros", [] { return "x = " + r("vec![") + "1" + r("]"); }, kNested},
        {"use_groups", [] { return "use " + r("a::{") + "b" + r("}"); }, ""},
        {"closure_parameter_patterns", [] { return "x = |" + r("(") + "a" + r(")") + "| 1"; }, ""},
        // Many attributes the parser does not know: each is a warning, and the
        // check for an error of its own must not count all earlier ones.
        {"unknown_attributes", [] { return r("#[foo)]\n") + "fn f() {}\n"; }, "\"diagnostics\": []"},
        // Macros: a call of itself, expansions that multiply, calls nested and unclosed.
        {"macro_calling_itself", [] { return "macro r($x: expr) => r!($x)\nfn main() {\n" + r("x = r!(1)\n", 1000) + "}\n"; },
         "expands too deeply"},
        {"macro_expansion_blowup",
         [] {
             return "macro d($x: tokens) => " + r("$x ", 1000) + "\nfn main() {\nx = d!(d!(d!(" + r("a ", 1000) + ")))\n}\n";
         },
         "expands too deeply"},
        {"nested_macro_calls", [] { return "macro m($x: expr) => $x\nfn main() {\nx = " + r("m!(") + "1" + r(")") + "\n}\n"; }, ""},
        {"unclosed_macro_calls", [] { return "macro m($x: expr) => $x\nfn main() {\n" + r("x = m!(\n"); }, ""},
        // The deepest nesting the parser still accepts: these trees reach the
        // formatter and the analysis, whose walks must fit the stack as well and
        // must not be exponential in the depth.
        {"deepest_parentheses", [] { return "x = " + r("(", 126) + "1" + r(")", 126); }, ""},
        {"deepest_calls", [] { return "x = " + r("f(a, ", 126) + "1" + r(")", 126); }, ""},
        {"deepest_closures", [] { return "x = " + r("|| ", 126) + "1"; }, ""},
        {"deepest_calls_of_closures", [] { return r("f(|| { ", 50) + "1" + r(" })", 50); }, ""},
        {"deepest_if_blocks", [] { return "fn main() {\n" + r("if a {\n", 84) + "x = 1\n" + r("}\n", 84) + "}\n"; }, ""},
        {"deepest_match_arms", [] { return "x = " + r("match a { _ => ", 84) + "1" + r(" }", 84); }, ""},
        {"deepest_arrays", [] { return "x = " + r("[1, ", 126) + "1" + r("]", 126); }, ""},
        {"deepest_types", [] { return "fn f(x: " + r("Vec<", 255) + "i32" + r(">", 255) + ") {}"; }, ""},
        {"deepest_patterns", [] { return "match a {\n    " + r("Some(", 125) + "y" + r(")", 125) + " => 1,\n}"; }, ""},
        {"longest_sum_chain", [] { return "x = 1" + r(" + 1", 252); }, ""},
        // Flat chains of 10,000 terms in clean programs: every walk of the analysis and the
        // formatter follows them without running out of stack, and finds nothing to report.
        {"long_sum", [] { return "fn main() {\n    let total = 1" + r(" + 1", 10000) + "\n    println(total)\n}\n"; },
         "\"diagnostics\": []"},
        {"long_string_concatenation",
         [] { return "fn main() {\n    let text = \"a\"" + r(" + \"b\"", 10000) + "\n    println(text)\n}\n"; },
         "\"diagnostics\": []"},
        {"long_condition",
         [] { return "fn main() {\n    let n = 3\n    if n > 0" + r(" && n < 10 || n == 5", 5000) + " {\n        println(n)\n    }\n}\n"; },
         "\"diagnostics\": []"},
        {"long_method_chain",
         [] {
             return "struct Counter {\n    n: i32,\n}\n\nimpl Counter {\n    fn add(self, k: i32) -> Counter {\n"
                    "        return Counter { n: self.n + k }\n    }\n}\n\nfn main() {\n    let c = Counter { n: 0 }" +
                    r(".add(1)", 10000) + "\n    println(c.n)\n}\n";
         },
         "\"diagnostics\": []"},
        {"many_interpolations",
         [] { return "fn main() {\n    let n = 7\n    let text = \"" + r("{n} and ", 10000) + "\"\n    println(text)\n}\n"; },
         "\"diagnostics\": []"},
        {"long_mixed_chain",
         [] {
             return "fn main() {\n    let words = \"a b\"\n    let n = words.len()" + r(" * 2 + words.len() - 1", 5000) +
                    "\n    println(n)\n}\n";
         },
         "\"diagnostics\": []"},
        {"longest_else_if_chain", [] { return "if a { 1 }" + r(" else if a { 1 }", 249) + " else { 2 }"; }, ""},
        // An else-if chain is not nesting: 100,000 arms, as statements and as a value,
        // through every walk of the tree and every request.
        {"else_if_chain_of_100000_arms",
         [] {
             return "fn main() {\n    let n = 7\n    if n == 0 {\n        println(0)\n    }" +
                    r(" else if n == 1 {\n        println(1)\n    }", 100000) + " else {\n        println(n)\n    }\n}\n";
         },
         "\"diagnostics\": []"},
        {"else_if_value_of_100000_arms",
         [] {
             return "fn name(n: i32) -> string {\n    return if n == 0 { \"zero\" }" + r(" else if n == 1 { \"one\" }", 100000) +
                    " else { \"many\" }\n}\n\nfn main() {\n    println(name(3))\n}\n";
         },
         "\"diagnostics\": []"},
        {"longest_member_chain", [] { return "x = a" + r(".b", 253); }, ""},
        {"longest_prefix_chain", [] { return "x = " + r("- ", 252) + "1"; }, ""},
        // Half-typed enum-pattern bindings, found by fuzzing and reached by typing: a list
        // that stood at a token it could not read went round at it for ever.
        {"enum_bindings_after_a_string", [] { return std::string("match b{B::(\"\"}"); }, "expected variant name"},
        {"enum_bindings_half_typed",
         [] { return std::string("fn f() {\n    match s {\n        Shape::(\n    }\n}"); }, "expected variant name"},
        {"enum_bindings_after_a_name", [] { return std::string("match b{B::(x}"); }, "expected variant name"},
        {"enum_bindings_after_a_number", [] { return std::string("match b{B::(1}"); }, "expected variant name"},
        {"variant_bindings_unclosed", [] { return std::string("fn f() {\n    match s {\n        Shape::Circle(r"); },
         "expected"},
        // Beginner syntax, rewritten before lexing.
        {"unclosed_make_blocks", [] { return r("make 1 { "); }, ""},
        {"nested_make_blocks", [] { return r("make 1 { ") + "0" + r(" }"); }, ""},
        {"nested_repeat_blocks", [] { return r("repeat 3 times {\n") + r("}\n"); }, ""},
        {"nested_every_frame", [] { return r("every frame {\n") + r("}\n"); }, ""},
        {"many_is_words", [] { return "x = a" + r(" is a"); }, ""},
        // Long lines and large files.
        {"megabyte_identifier", [] { return "x = " + std::string(kMegabyte, 'a'); }, ""},
        {"megabyte_string", [] { return "x = \"" + std::string(kMegabyte, 'a') + "\""; }, ""},
        {"megabyte_unterminated_string", [] { return "x = \"" + std::string(kMegabyte, 'a'); }, ""},
        {"megabyte_comment", [] { return "// " + std::string(kMegabyte, 'a') + "\nx = 1"; }, ""},
        {"megabyte_say_line", [] { return "say " + std::string(kMegabyte, 'a'); }, ""},
        {"megabyte_quotes", [] { return "x = " + r("\"", kMegabyte); }, ""},
        {"megabyte_of_operators", [] { return r("+-*/<>=!&|", kMegabyte / 10); }, ""},
        {"five_megabyte_program", [] { return clean_program(5 * kMegabyte); }, "\"diagnostics\": []"},
        {"error_on_every_line", [] { return r("fn f() 5\n", 200000); }, "expected"},
        // Types that contain themselves (a destructor question walks each field
        // again per level), and arithmetic without a 64-bit or finite result.
        {"self_referential_drop_struct",
         [] {
             return "struct File { fd: i32 }\nimpl Drop for File { fn drop(&mut self) { } }\n"
                    "struct S { a: S, b: S, c: Option<Box<S>>, d: (S, S) }\n"
                    "struct U { a: U, b: U, c: Vec<U> }\n"
                    "fn take(s: S) { }\n" +
                    r("fn use_it(v: Vec<S>, u: U) { for s in v { take(s) }\n let w = [u; 3] }\n", 200) + "fn main() { }\n";
         },
         ""},
        {"folding_without_64bit_result",
         [] {
             return "fn main() {\n" +
                    r("let a = (-9223372036854775807 - 1) / -1\nlet b = (-9223372036854775807 - 1) % -1\n"
                      "let c = 3 ** 9223372036854775807\nlet d = 1e308 * 10.0\nlet e = 99999999999999999999999 + 1\n"
                      "let f = 10 / 0\nprintln(a + b + c + e + f)\nprintln(d)\n",
                      200) +
                    "}\n";
         },
         ""},
        // Programs that parse and are clean for the analysis (or break one rule on
        // purpose), each the worst shape for one of its passes.
        {"use_and_import_paths_of_100000_steps",
         [] {
             return "use " + r("geo::", 100000) + "Point\nimport " + r("geo::", 100000) + "shapes\n"
                    "fn main() {\n    println(geo::x(Point { x: 1 }))\n    println(shapes::y)\n}\n";
         },
         "\"diagnostics\": []"},
        {"paths_of_100000_steps_in_every_place",
         [] {
             const std::string m = "m" + r("::m", 100000);
             return "import m\nstruct S {\n    a: i32\n}\nimpl " + m + "::Tr for S {\n}\n"
                    "fn f<T: " + m + "::Tr>(x: " + m + "::T, t: &T) -> i32 {\n    return match x {\n        " + m +
                    "::E::V(a) => a,\n        _ => 0,\n    }\n}\nfn main() {\n    println(" + m + "::f(1))\n    println(" +
                    m + "::E::V)\n}\n";
         },
         "\"diagnostics\": []"},
        {"deepest_blocks_of_a_clean_body",
         [] { return "fn main() {\n    let mut n = 0\n" + r("{\n", 126) + "n += 1\n" + r("}\n", 126) + "    println(n)\n}\n"; },
         "\"diagnostics\": []"},
        {"deepest_if_else_values",
         [] {
             return "fn pick(n: i32) -> i32 {\n    return " + r("if n > 0 { 1 } else { ", 83) + "0" + r(" }", 83) +
                    "\n}\nfn main() {\n    println(pick(3))\n}\n";
         },
         "\"diagnostics\": []"},
        {"longest_else_if_returns",
         [] {
             std::string text = "fn pick(n: i32) -> i32 {\n    if n == 0 {\n        return 0\n    }";
             for (int i = 1; i < 249; ++i) {
                 text += " else if n == " + std::to_string(i) + " {\n        return " + std::to_string(i) + "\n    }";
             }
             return text + " else {\n        return -1\n    }\n}\nfn main() {\n    println(pick(3))\n}\n";
         },
         "\"diagnostics\": []"},
        {"deepest_clean_closures",
         [] { return "fn main() {\n    let f = " + r("|| ", 126) + "1\n    let _g = f\n}\n"; }, "\"diagnostics\": []"},
        {"deepest_some_values",
         [] {
             return "fn main() {\n    let v = " + r("Some(", 126) + "1" + r(")", 126) +
                    "\n    if v.is_some() {\n        println(\"some\")\n    }\n}\n";
         },
         "\"diagnostics\": []"},
        {"deepest_generic_parameter",
         [] {
             return "fn f(x: " + r("Vec<", 255) + "i32" + r(">", 255) +
                    ") -> i32 {\n    return x.len()\n}\nfn main() {\n    println(\"x\")\n}\n";
         },
         "\"diagnostics\": []"},
        // Match coverage of 24 bools: the exhaustive match is proved or left alone,
        // and the one without its last arm must not make the search explode.
        {"exhaustive_match_on_24_bools",
         [] { return bool_tuple_match(true); }, "\"diagnostics\": []"},
        {"match_on_24_bools_without_the_last_arm", [] { return bool_tuple_match(false); }, ""},
        {"enum_of_500_variants",
         [] {
             std::string text = "enum Big {\n";
             for (int i = 0; i < 500; ++i) text += "    V" + std::to_string(i) + ",\n";
             text += "}\nfn number(b: Big) -> i32 {\n    return match b {\n";
             for (int i = 0; i < 500; ++i) text += "        Big::V" + std::to_string(i) + " => " + std::to_string(i) + ",\n";
             return text + "    }\n}\nfn main() {\n    println(number(Big::V7))\n}\n";
         },
         "\"diagnostics\": []"},
        {"thirty_nested_loops_moving_a_variable", [] { return nested_loops_moving(false); }, "use of moved value: 's'"},
        {"thirty_nested_loops_moving_and_assigning", [] { return nested_loops_moving(true); }, "\"diagnostics\": []"},
        // The search for mutable globals follows calls from every thread entry.
        {"call_chain_of_100000_functions_from_an_async_fn",
         [] {
             std::string text = "COUNTER: i32 = 0\nasync fn start() -> i32 {\n    return f0()\n}\n";
             for (int i = 0; i < 100000; ++i) {
                 text += "fn f" + std::to_string(i) + "() -> i32 { return f" + std::to_string(i + 1) + "() }\n";
             }
             return text + "fn f100000() -> i32 {\n    COUNTER = COUNTER + 1\n    return 1\n}\n"
                           "fn main() {\n    let v = start().await\n    println(v)\n}\n";
         },
         "async fn 'start' cannot use the mutable global 'COUNTER'"},
        {"alias_cycles_and_self_containing_aliases",
         [] {
             std::string text = "type A = B\ntype B = C\ntype C = A\ntype Node = Box<Node>\ntype Pair = (Pair, i32)\n";
             for (int i = 0; i < 5000; ++i) {
                 text += "type L" + std::to_string(i) + " = L" + std::to_string((i + 1) % 5000) + "\n";
             }
             return text + "fn f(x: A, n: Node, p: Pair, l: L0) -> L7 {\n    return l\n}\n"
                           "fn main() {\n    println(\"x\")\n}\n";
         },
         "\"diagnostics\": []"},
        {"ten_thousand_functions",
         [] {
             std::string text;
             for (int i = 0; i < 10000; ++i) {
                 text += "fn f" + std::to_string(i) + "(x: i32) -> i32 {\n    let y = x * " + std::to_string(i % 7) +
                         " + 1\n    return y\n}\n";
             }
             text += "fn main() {\n    let mut t = 0\n";
             for (int i = 0; i < 10000; i += 97) text += "    t += f" + std::to_string(i) + "(t)\n";
             return text + "    println(t)\n}\n";
         },
         "\"diagnostics\": []"},
        {"struct_of_10000_fields",
         [] {
             std::string text = "struct Big {\n";
             for (int i = 0; i < 10000; ++i) text += "    f" + std::to_string(i) + ": i32,\n";
             text += "}\nfn main() {\n    let b = Big { ";
             for (int i = 0; i < 10000; ++i) text += (i ? ", f" : "f") + std::to_string(i) + ": " + std::to_string(i);
             return text + " }\n    println(b.f0 + b.f9999)\n}\n";
         },
         "\"diagnostics\": []"},
        // Every name gets its did-you-mean search over the visible names.
        {"two_thousand_undeclared_names",
         [] {
             std::string text = "fn main() {\n";
             for (int i = 0; i < 2000; ++i) text += "    println(name_" + std::to_string(i) + ")\n";
             return text + "}\n";
         },
         "use of undeclared identifier 'name_1999'"},
        // Match coverage, exponential by nature: past its work bound a match
        // reports nothing; a wide enum stays within it.
        {"match_on_24_bools", [] { return match_on_many_bools(); }, "\"diagnostics\": []"},
        {"match_on_500_variants", [] { return match_on_many_variants(); }, "non-exhaustive match: missing E::V499"},
        // Inferred types that double per line, or deepen per line, or per call of a
        // method that wraps its receiver: the analysis gives up a type past a fixed
        // length instead of building 2^lines of text.
        {"doubling_tuple_types",
         [] {
             std::string text = "fn main() {\n    let x0 = 1\n";
             for (int k = 1; k < 64; ++k) {
                 const std::string prev = "x" + std::to_string(k - 1);
                 text += "    let x" + std::to_string(k) + " = (" + prev + ", " + prev + ")\n";
             }
             return text + "    println(x63)\n}\n";
         },
         "\"diagnostics\": []"},
        {"doubling_generic_results",
         [] {
             return "fn dup<T: Clone>(x: T) -> (T, T) {\n    return (x.clone(), x)\n}\n\nfn main() {\n    let d = " + r("dup(", 60) +
                    "1" + r(")", 60) + "\n    println(d)\n}\n";
         },
         "\"diagnostics\": []"},
        {"deepening_option_types",
         [] {
             std::string text = "fn main() {\n    let x0 = \"s\"\n";
             for (int k = 1; k < 3000; ++k)
                 text += "    let x" + std::to_string(k) + " = Some(x" + std::to_string(k - 1) + ")\n";
             return text + "    println(x2999)\n}\n";
         },
         "\"diagnostics\": []"},
        {"receiver_wrapping_method_chain",
         [] {
             return "struct W<T> {\n    v: T,\n}\n\nimpl<T> W<T> {\n    fn up(self) -> W<W<T>> {\n"
                    "        return W { v: self }\n    }\n}\n\nfn main() {\n    let w = W { v: 1 }" +
                    r(".up()", 10000) + "\n    println(w)\n}\n";
         },
         "\"diagnostics\": []"},
        // Bytes that are not text.
        {"binary_bytes", [] { return binary_bytes(200000); }, "", true},
        {"nul_bytes", [] { return "x = 1\n" + std::string(1000, '\0') + "\ny = \"\0\"\n"; }, "", true},
        {"invalid_utf8",
         [] {
             return "x = \"\xff\xfe\"\n\xc3\n\xe2\x82\n\x80\x80 = 1\nfn \xf0\x9f() {}\n// \xed\xa0\x80\nlet \xc0\xaf = 2\n";
         },
         "", true},
        {"empty_document", [] { return std::string(); }, "\"diagnostics\": []"},
    };
    return cases;
}

// The 0-based line and character of byte `offset` of `text`.
std::pair<size_t, size_t> position_of(const std::string& text, size_t offset) {
    size_t line = 0, start = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return {line, offset - start};
}

std::string initialize_message() {
    return frame_message(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":null,"capabilities":{}}})") +
        frame_message(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
}

std::string open_message(const std::string& uri, const std::string& text_body) {
    return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
                         R"(","languageId":"kest","version":1,"text":")" + text_body + R"("}}})");
}

// Every request the server answers, at one position of `uri`, with ids from `first_id`.
std::string every_request(const std::string& uri, size_t line, size_t character, int first_id) {
    const std::string doc = R"("textDocument":{"uri":")" + uri + R"("})";
    const std::string pos = R"("position":{"line":)" + std::to_string(line) + R"(,"character":)" +
                            std::to_string(character) + "}";
    const std::string range = R"("range":{"start":{"line":)" + std::to_string(line) + R"(,"character":0},"end":{"line":)" +
                              std::to_string(line + 1) + R"(,"character":0}})";
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"textDocument/hover", doc + "," + pos},
        {"textDocument/completion", doc + "," + pos},
        {"textDocument/definition", doc + "," + pos},
        {"textDocument/references", doc + "," + pos + R"(,"context":{"includeDeclaration":true})"},
        {"textDocument/formatting", doc + R"(,"options":{"tabSize":4,"insertSpaces":true})"},
        {"textDocument/rename", doc + "," + pos + R"(,"newName":"renamed")"},
        {"textDocument/codeAction", doc + "," + range + R"(,"context":{"diagnostics":[]})"},
        {"textDocument/inlayHint", doc + "," + range},
        {"textDocument/semanticTokens/full", doc},
        {"textDocument/foldingRange", doc},
    };
    std::string out;
    int id = first_id;
    for (const auto& [method, params] : requests) {
        out += frame_message(R"({"jsonrpc":"2.0","id":)" + std::to_string(id++) + R"(,"method":")" + method +
                             R"(","params":{)" + params + "}}");
    }
    return out;
}

constexpr int kRequestsPerPosition = 10;
constexpr int kAfterHoverId = 900;
constexpr int kShutdownId = 901;

// An ordinary document and a hover on `main`, then shutdown and exit: the
// server must still answer them properly after the hostile input.
std::string closing_messages() {
    return open_message(kAfterUri, "fn main() {\\n    let x = 1;\\n}\\n") +
           frame_message(R"({"jsonrpc":"2.0","id":)" + std::to_string(kAfterHoverId) +
                         R"(,"method":"textDocument/hover","params":{"textDocument":{"uri":")" + kAfterUri +
                         R"("},"position":{"line":0,"character":3}}})") +
           frame_message(R"({"jsonrpc":"2.0","id":)" + std::to_string(kShutdownId) + R"(,"method":"shutdown"})") +
           frame_message(R"({"jsonrpc":"2.0","method":"exit"})");
}

// The id of a reply, or -1000 for a notification.
long reply_id(const std::string& body) {
    size_t at = body.find("\"id\"");
    if (at == std::string::npos || body.find("\"method\"") < at) return -1000;
    size_t i = at + 4;
    while (i < body.size() && (body[i] == ' ' || body[i] == ':')) ++i;
    bool negative = i < body.size() && body[i] == '-';
    if (negative) ++i;
    long value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9' && value < 1000000000) value = value * 10 + (body[i++] - '0');
    return negative ? -value : value;
}

bool is_publish_for(const std::string& body, const std::string& uri) {
    return body.find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
           body.find("\"uri\": \"" + uri + "\"") != std::string::npos;
}

struct Checked {
    std::vector<std::string> bodies;
    std::map<long, int> replies;  // id -> how many replies carried it
};

// What every run must satisfy, whatever its input.
Checked check_run(const ServerRun& run, bool expect_exit_zero = true) {
    Checked c;
    EXPECT_FALSE(run.timed_out) << "server did not end within the time bound";
    EXPECT_FALSE(WIFSIGNALED(run.status)) << "server died by signal " << WTERMSIG(run.status) << "\n"
                                          << run.err.substr(0, 4000);
    if (expect_exit_zero && WIFEXITED(run.status)) {
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
    }
    EXPECT_EQ(run.err.substr(0, 4000), "") << "server wrote to standard error";
    std::string frame_error;
    c.bodies = split_frames(run.out, frame_error);
    EXPECT_EQ(frame_error, "");
    for (const std::string& body : c.bodies) {
        std::string error;
        EXPECT_TRUE(is_valid_json(body, error)) << error;
        for (const char* negative : {"\"line\": -", "\"line\":-", "\"character\": -", "\"character\":-"}) {
            EXPECT_EQ(body.find(negative), std::string::npos) << "negative position in " << body.substr(0, 300);
        }
        long id = reply_id(body);
        if (id != -1000) ++c.replies[id];
    }
    return c;
}

// The ordinary request after the hostile input got its proper answer.
void expect_still_answering(const Checked& c) {
    bool hover_seen = false;
    for (const std::string& body : c.bodies) {
        if (reply_id(body) == kAfterHoverId) {
            hover_seen = true;
            EXPECT_NE(body.find("fn main() -> "), std::string::npos) << body;
        }
    }
    EXPECT_TRUE(hover_seen) << "no answer to the hover after the hostile input";
    auto shutdown = c.replies.find(kShutdownId);
    EXPECT_TRUE(shutdown != c.replies.end() && shutdown->second == 1) << "no answer to shutdown";
}

class Documents : public ::testing::TestWithParam<HostileDocument> {};

TEST_P(Documents, EveryRequestIsAnswered) {
    const HostileDocument& doc = GetParam();
    const std::string text = doc.text();
    const auto [mid_line, mid_character] = position_of(text, text.size() / 2);
    const auto [end_line, end_character] = position_of(text, text.size());

    std::string input = initialize_message();
    input += open_message(kUri, doc.raw ? raw_string_body(text) : json_string_body(text));
    input += every_request(kUri, 0, 0, 100);
    input += every_request(kUri, mid_line, mid_character, 200);
    input += every_request(kUri, end_line, end_character, 300);
    // A public name of another document: references and rename search the
    // hostile one as well.
    input += open_message(kPublicUri, "pub fn shared() {}\\n");
    input += frame_message(R"({"jsonrpc":"2.0","id":400,"method":"textDocument/references","params":{"textDocument":{"uri":")" +
                           kPublicUri + R"("},"position":{"line":0,"character":8},"context":{"includeDeclaration":true}}})");
    input += frame_message(R"({"jsonrpc":"2.0","id":401,"method":"textDocument/rename","params":{"textDocument":{"uri":")" +
                           kPublicUri + R"("},"position":{"line":0,"character":8},"newName":"common"}})");
    input += closing_messages();

    const ServerRun run = run_server_process(KEST_LSP_BINARY, input, kTimeBound);
    const Checked c = check_run(run);

    for (int id : {400, 401}) {
        auto found = c.replies.find(id);
        EXPECT_TRUE(found != c.replies.end() && found->second == 1) << "request " << id;
    }
    for (int first : {100, 200, 300}) {
        for (int id = first; id < first + kRequestsPerPosition; ++id) {
            auto found = c.replies.find(id);
            EXPECT_TRUE(found != c.replies.end() && found->second == 1) << "request " << id << " answered "
                                                                         << (found == c.replies.end() ? 0 : found->second)
                                                                         << " times";
        }
    }

    // The list published for the document: positions inside it, and the
    // expected message when the case names one.
    // Loose code is wrapped into a generated main whose two closing lines
    // follow the last line; an error at the end of input stands there.
    const size_t last_line = end_line + 2;
    int published = 0;
    for (const std::string& body : c.bodies) {
        if (!is_publish_for(body, kUri)) continue;
        ++published;
        if (!doc.expect.empty()) {
            EXPECT_NE(body.find(doc.expect), std::string::npos) << body.substr(0, 600);
        }
        bool past_end = false;
        for (size_t at = body.find("\"line\": "); at != std::string::npos; at = body.find("\"line\": ", at + 1)) {
            size_t line = 0;
            for (size_t i = at + 8; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
                line = line * 10 + static_cast<size_t>(body[i] - '0');
            }
            if (line > last_line) past_end = true;
        }
        EXPECT_FALSE(past_end) << "diagnostic past the end of the document";
    }
    EXPECT_EQ(published, 1) << "one list for the opened document";
    expect_still_answering(c);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Documents, ::testing::ValuesIn(hostile_documents()),
                         [](const ::testing::TestParamInfo<HostileDocument>& info) { return info.param.name; });

struct HostileMessage {
    const char* name;
    // Bytes sent after initialize and the opening of a small document at kUri.
    std::function<std::string()> bytes;
    // Requests among them that must be answered exactly once.
    std::vector<int> answered;
    // Whether the ordinary messages after them still arrive as messages (false
    // when the hostile bytes announce a body that swallows the rest).
    bool closing_answered = true;
};

void PrintTo(const HostileMessage& message, std::ostream* out) { *out << message.name; }

std::string request(int id, const std::string& method, const std::string& params) {
    return frame_message(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
                         R"(","params":)" + params + "}");
}

std::string at_document(const std::string& rest) {
    return R"({"textDocument":{"uri":")" + kUri + R"("})" + rest + "}";
}

std::string at_position(long long line, long long character, const std::string& rest = "") {
    return at_document(R"(,"position":{"line":)" + std::to_string(line) + R"(,"character":)" +
                       std::to_string(character) + "}" + rest);
}

const std::vector<HostileMessage>& hostile_messages() {
    static const std::vector<HostileMessage> cases = {
        // Bodies that are not JSON, or not a whole message.
        {"not_json", [] { return frame_message("hello"); }, {}},
        {"lone_brace", [] { return frame_message("{"); }, {}},
        {"empty_body", [] { return std::string("Content-Length: 0\r\n\r\n"); }, {}},
        {"cut_inside_method", [] { return frame_message(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hov)"); }, {}},
        {"cut_inside_params",
         [] { return frame_message(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":")"); },
         {7}},
        {"binary_body", [] { return frame_message(binary_bytes(10000)); }, {}},
        {"method_not_a_string", [] { return frame_message(R"({"jsonrpc":"2.0","id":7,"method":5})"); }, {}},
        {"deep_params_object",
         [] { return frame_message(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":)" + r("{")); }, {7}},
        {"deep_params_arrays",
         [] { return request(7, "textDocument/completion", R"({"x":)" + r("[") + r("]") + "}"); }, {7}},
        {"megabyte_of_escapes",
         [] { return request(7, "textDocument/hover", at_position(0, 0, R"(,"junk":")" + r("\\\"", kMegabyte / 4) + "\"")); },
         {7}},
        // Headers.
        {"nul_in_header", [] { return std::string("Content-Length: 2\0\r\n\r\n{}", 24); }, {}},
        {"megabyte_header_line",
         [] { return "X-Junk: " + std::string(kMegabyte, 'a') + "\r\n" + request(7, "textDocument/completion", "{}"); },
         {7}},
        {"many_header_lines", [] { return r("X-Junk: y\r\n") + request(7, "textDocument/completion", "{}"); }, {7}},
        {"length_beyond_32_bits", [] { return std::string("Content-Length: 99999999999\r\n\r\n"); }, {}},
        {"length_of_many_digits", [] { return "Content-Length: " + r("9", 10000) + "\r\n\r\n"; }, {}},
        {"negative_length", [] { return std::string("Content-Length: -5\r\n\r\n"); }, {}},
        {"length_not_a_number", [] { return std::string("Content-Length: abc\r\n\r\n"); }, {}},
        {"length_shorter_than_body",
         [] { return "Content-Length: 10\r\n\r\n" + std::string(R"({"jsonrpc":"2.0","id":7,"method":"shutdown"})") + "\r\n\r\n"; },
         {}},
        // The largest length there is: the rest of the input is its body, so
        // nothing more is answered, but the server reads to the end and stops.
        {"largest_length", [] { return std::string("Content-Length: 2147483647\r\n\r\n"); }, {}, false},
        // Values out of range in otherwise good requests.
        {"huge_id", [] { return request(99999999, "textDocument/completion", "{}"); }, {99999999}},
        {"id_beyond_32_bits", [] { return frame_message(R"({"jsonrpc":"2.0","id":99999999999,"method":"textDocument/completion"})"); }, {}},
        {"positions_out_of_range",
         [] {
             std::string out;
             int id = 10;
             for (const char* method : {"textDocument/hover", "textDocument/definition", "textDocument/references",
                                        "textDocument/rename", "textDocument/codeAction", "textDocument/inlayHint"}) {
                 for (long long value : {2147483647LL, 99999999999LL, -5LL}) {
                     std::string params = at_position(value, value, R"(,"newName":"y","range":{"start":{"line":)" +
                                                                         std::to_string(value) + R"(,"character":0},"end":{"line":)" +
                                                                         std::to_string(value) + R"(,"character":0}})");
                     out += request(id++, method, params);
                 }
             }
             return out;
         },
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {"requests_without_params",
         [] {
             std::string out;
             int id = 10;
             for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/definition",
                                        "textDocument/references", "textDocument/formatting", "textDocument/rename",
                                        "textDocument/codeAction", "textDocument/inlayHint",
                                        "textDocument/semanticTokens/full", "textDocument/foldingRange"}) {
                 out += frame_message(R"({"jsonrpc":"2.0","id":)" + std::to_string(id++) + R"(,"method":")" + method + "\"}");
             }
             return out;
         },
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"odd_new_names",
         [] {
             return request(10, "textDocument/rename", at_position(1, 8, R"(,"newName":"a\"b")")) +
                    request(11, "textDocument/rename", at_position(1, 8, R"(,"newName":"")")) +
                    request(12, "textDocument/rename", at_position(1, 8, R"(,"newName":")" + std::string(kMegabyte, 'z') + "\"")) +
                    request(13, "textDocument/rename", at_position(1, 8, R"(,"newName":null)"));
         },
         {10, 11, 12, 13}},
        {"odd_format_options",
         [] {
             std::string out;
             int id = 10;
             for (const char* options : {R"({"tabSize":2147483647,"insertSpaces":true})", R"({"tabSize":-1})",
                                         R"({"tabSize":99999999999,"insertSpaces":false})", R"({"tabSize":"x"})", "null"}) {
                 out += request(id++, "textDocument/formatting", at_document(R"(,"options":)" + std::string(options)));
             }
             return out;
         },
         {10, 11, 12, 13, 14}},
        // Document texts that are not strings, or cut short.
        {"text_not_a_string",
         [] {
             return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
                                  kUri + R"(","text":5}}})") +
                    request(7, "textDocument/foldingRange", at_document(""));
         },
         {7}},
        {"text_cut_short",
         [] {
             return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                                  kUri + R"("},"contentChanges":[{"text":"fn main() { \)") +
                    request(7, "textDocument/semanticTokens/full", at_document(""));
         },
         {7}},
        // Many ordinary messages: memory and time must follow the work.
        {"ten_thousand_changes",
         [] {
             std::string out;
             for (int i = 0; i < 10000; ++i) {
                 out += frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                                      kUri + R"("},"contentChanges":[{"text":"fn main() {\n    let x = )" +
                                      std::to_string(i) + R"(;\n}\n"}]}})");
             }
             return out + request(7, "textDocument/references", at_position(1, 8));
         },
         {7}},
        {"thousand_open_documents",
         [] {
             std::string out;
             for (int i = 0; i < 1000; ++i) {
                 out += open_message("file:///many" + std::to_string(i) + ".kest", "shared()\\n");
             }
             out += open_message(kUri, "pub fn shared() {}\\n");
             return out + request(7, "textDocument/references", at_position(0, 8)) +
                    request(8, "textDocument/rename", at_position(0, 8, R"(,"newName":"common")"));
         },
         {7, 8}},
        {"closed_then_asked",
         [] {
             return frame_message(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" +
                                  kUri + R"("}}})") +
                    every_request(kUri, 0, 0, 10);
         },
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    return cases;
}

class Messages : public ::testing::TestWithParam<HostileMessage> {};

TEST_P(Messages, ServerGoesOn) {
    const HostileMessage& message = GetParam();
    std::string input = initialize_message();
    input += open_message(kUri, "fn main() {\\n    let x = 1;\\n}\\n");
    input += message.bytes();
    input += closing_messages();

    const ServerRun run = run_server_process(KEST_LSP_BINARY, input, kTimeBound);
    const Checked c = check_run(run);
    auto initialize = c.replies.find(1);
    EXPECT_TRUE(initialize != c.replies.end() && initialize->second == 1);
    for (int id : message.answered) {
        auto found = c.replies.find(id);
        EXPECT_TRUE(found != c.replies.end() && found->second == 1)
            << "request " << id << " answered " << (found == c.replies.end() ? 0 : found->second) << " times";
    }
    if (message.closing_answered) expect_still_answering(c);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Messages, ::testing::ValuesIn(hostile_messages()),
                         [](const ::testing::TestParamInfo<HostileMessage>& info) { return info.param.name; });

}  // namespace
