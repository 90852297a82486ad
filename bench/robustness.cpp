// The whole analysis of hostile documents, each at two sizes: deep nesting of
// every recursive construct and long operator and postfix chains. The work per
// keystroke must stay linear, so the larger size may take at most about twice
// the time of the smaller; quadratic behaviour shows as four times.
#include <benchmark/benchmark.h>

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>

#include "lsp/server.h"

namespace {

// Output sink for the servers built below. It sets up no buffer area, so written characters reach
// one of the two overrides, which report success and store nothing; replies therefore pile up no
// memory inside the timed loops.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    // Claims all n characters as written. A smaller count would make the ostream set its bad bit,
    // and later writes would be skipped.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string repeat(const std::string& text, int64_t count) {
    std::string out;
    // Reserves the exact final size, so the appends never reallocate. The count must not be
    // negative: the cast would turn it into a huge size and reserve would throw. Zero gives an
    // empty string.
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out += text;
    return out;
}

// The text is built by the caller before the loop starts, so generating it is not timed. One
// server analyses the same document again in each iteration, which means whatever it keeps between
// runs carries over.
void analyze(benchmark::State& state, const std::string& text) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    // The server reads and writes through these streams later on, so they are declared first and
    // destroyed after it.
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = text;
    for (auto _ : state) server.analyze_document(uri);
    // Bytes per second makes the growth easy to read: linear work gives about the same rate at
    // both sizes, quadratic work halves it at the larger one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    // The benchmark argument counts units, not bytes: "Parentheses" at 50000 makes 4 + 50000 + 1 +
    // 50000 = 100005 bytes.
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Formatting parses again and walks the tree, so it gets documents that parse.
void format(benchmark::State& state, const std::string& text) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = text;
    // Built once, outside the timed loop. The uri must equal the key stored in documents, and it
    // is spliced in unescaped, so it may hold no quotes or backslashes.
    const std::string params = R"({"textDocument":{"uri":")" + uri + R"("},"options":{"tabSize":4,"insertSpaces":true}})";
    for (auto _ : state) server.handle_formatting(1, params);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

using Generator = std::function<std::string(int64_t)>;

// `count` units of nesting or chaining, by construct.
const std::pair<const char*, Generator> kHostile[] = {
    {"Parentheses", [](int64_t n) { return "x = " + repeat("(", n) + "1" + repeat(")", n); }},
    {"Brackets", [](int64_t n) { return "x = " + repeat("[", n) + "1" + repeat("]", n); }},
    {"Braces", [](int64_t n) { return repeat("{\n", n) + repeat("}\n", n); }},
    {"UnclosedBraces", [](int64_t n) { return repeat("{", n); }},
    {"Closures", [](int64_t n) { return "x = " + repeat("|| ", n) + "1"; }},
    {"CallsOfClosures", [](int64_t n) { return repeat("f(|| { ", n) + "1" + repeat(" })", n); }},
    {"IfBlocks", [](int64_t n) { return repeat("if a {\n", n) + "x = 1\n" + repeat("}\n", n); }},
    {"ElseIfChain", [](int64_t n) { return "if a { 1 }" + repeat(" else if a { 1 }", n) + " else { 2 }"; }},
    {"MatchArmsInArms", [](int64_t n) { return "x = " + repeat("match a { _ => ", n) + "1" + repeat(" }", n); }},
    {"NestedPatterns", [](int64_t n) { return "match a {\n    " + repeat("Some(", n) + "y" + repeat(")", n) + " => 1,\n}"; }},
    {"GenericTypes", [](int64_t n) { return "let x: " + repeat("Vec<", n) + "i32" + repeat(">", n) + " = 1"; }},
    {"PrefixMinus", [](int64_t n) { return "x = " + repeat("- ", n) + "x"; }},
    {"PrefixNot", [](int64_t n) { return "x = " + repeat("!", n) + "x"; }},
    {"MemberChain", [](int64_t n) { return "x = a" + repeat(".b", n); }},
    {"CallChain", [](int64_t n) { return "x = f" + repeat("()", n); }},
    {"IndexChain", [](int64_t n) { return "x = a" + repeat("[0]", n); }},
    {"SumChain", [](int64_t n) { return "x = 1" + repeat("+1", n); }},
    {"OrChain", [](int64_t n) { return "x = a" + repeat(" or b", n); }},
    {"NestedInterpolation", [](int64_t n) { return "x = \"" + repeat("{\"", n) + "a" + repeat("\"}", n) + "\""; }},
    {"InterpolationBraces", [](int64_t n) { return "x = \"" + repeat("{", n) + "a" + repeat("}", n) + "\""; }},
    {"RepeatBlocks", [](int64_t n) { return repeat("repeat 3 times {\n", n) + repeat("}\n", n); }},
    {"UnclosedMakeBlocks", [](int64_t n) { return repeat("make 1 { ", n); }},
    {"IsWords", [](int64_t n) { return "x = a" + repeat(" is a", n); }},
    {"Quotes", [](int64_t n) { return "x = " + repeat("\"{", n); }},
    {"UnknownAttributes", [](int64_t n) { return repeat("#[foo)]\n", n) + "fn f() {}\n"; }},
    {"StructLiterals", [](int64_t n) { return "x = " + repeat("A { a: ", n) + "1" + repeat(" }", n); }},
    {"UseGroups", [](int64_t n) { return "use " + repeat("a::{", n) + "b" + repeat("}", n); }},
    {"NestedMacroCalls",
     [](int64_t n) { return "macro m($x: expr) => $x\nfn main() {\nx = " + repeat("m!(", n) + "1" + repeat(")", n) + "\n}\n"; }},
    {"SelfReferentialDropTypes",
     [](int64_t n) {
         // S and U contain themselves directly and through Option, Box, Vec and a tuple, so a walk
         // over their fields has to stop at types it has already met. At n = 50000 there are 1000
         // functions using them.
         return "struct File { fd: i32 }\nimpl Drop for File { fn drop(&mut self) { } }\n"
                "struct S { a: S, b: S, c: Option<Box<S>>, d: (S, S) }\n"
                "struct U { a: U, b: U, c: Vec<U> }\n" +
                repeat("fn g(v: Vec<S>, u: U) { for s in v { let k = s }\n let w = [u; 3] }\n", n / 50);
     }},
    {"FoldedArithmetic",
     [](int64_t n) {
         // Operands sit at numeric limits: 3 to the 40th already exceeds a signed 64-bit integer,
         // the parenthesised value is the smallest one, whose division by -1 does not fit, and
         // 2.5e300 * 1e10 exceeds a double.
         return "fn main() {\n" +
                repeat("let a = 3 ** 9223372036854775807 + (-9223372036854775807 - 1) / -1 * 2.5e300 * 1e10\n", n / 80) +
                "}\n";
     }},
    // Programs that parse and reach each pass of the analysis with its worst shape.
    {"EnumVariantsMatched",
     [](int64_t n) {
         std::string text = "enum Big {\n";
         for (int64_t i = 0; i < n / 100; ++i) text += "    V" + std::to_string(i) + ",\n";
         text += "}\nfn number(b: Big) -> i32 {\n    return match b {\n";
         // Uses the same bound as the loop above, so every variant has its own arm and no wildcard
         // is needed. At n = 50000 that is 500 variants and 500 arms.
         for (int64_t i = 0; i < n / 100; ++i) text += "        Big::V" + std::to_string(i) + " => 1,\n";
         return text + "    }\n}\nfn main() {\n    println(number(Big::V0))\n}\n";
     }},
    {"StructFields",
     [](int64_t n) {
         std::string text = "struct Big {\n";
         for (int64_t i = 0; i < n / 10; ++i) text += "    f" + std::to_string(i) + ": i32,\n";
         text += "}\nfn main() {\n    let b = Big { ";
         // The first field gets no comma before it: "f0: 1", then ", f1: 1". Every declared field
         // must appear here for the literal to be complete.
         for (int64_t i = 0; i < n / 10; ++i) text += (i ? ", f" : "f") + std::to_string(i) + ": 1";
         return text + " }\n    println(b.f0)\n}\n";
     }},
    {"Functions",
     [](int64_t n) {
         std::string text;
         for (int64_t i = 0; i < n / 10; ++i) {
             text += "fn f" + std::to_string(i) + "(x: i32) -> i32 {\n    let y = x * 3 + 1\n    return y\n}\n";
         }
         return text + "fn main() {\n    println(f0(1))\n}\n";
     }},
    {"UndeclaredNames",
     [](int64_t n) {
         // Each name is different, so a lookup done for one does not answer the next; 50000 gives
         // 2000 of them.
         std::string text = "fn main() {\n";
         for (int64_t i = 0; i < n / 25; ++i) text += "    println(name_" + std::to_string(i) + ")\n";
         return text + "}\n";
     }},
    {"CallChainFromAsyncFn",
     [](int64_t n) {
         // Only the last function writes COUNTER, so finding out that start reaches that write
         // means following n + 1 calls. The count is not divided here: 50000 gives about 2 MB of
         // text.
         std::string text = "COUNTER: i32 = 0\nasync fn start() -> i32 {\n    return f0()\n}\n";
         for (int64_t i = 0; i < n; ++i) {
             text += "fn f" + std::to_string(i) + "() -> i32 { return f" + std::to_string(i + 1) + "() }\n";
         }
         return text + "fn f" + std::to_string(n) + "() -> i32 {\n    COUNTER = COUNTER + 1\n    return 1\n}\n" +
                "fn main() {\n    let v = start().await\n    println(v)\n}\n";
     }},
    {"AliasCycle",
     [](int64_t n) {
         std::string text;
         for (int64_t i = 0; i < n / 10; ++i) {
             // The modulo closes the ring: with 5000 aliases, L4999 names L0. Following aliases
             // from any of them never arrives at a concrete type.
             text += "type L" + std::to_string(i) + " = L" + std::to_string((i + 1) % (n / 10)) + "\n";
         }
         return text + "fn f(l: L0) -> L7 {\n    return l\n}\nfn main() {\n    println(\"x\")\n}\n";
     }},
    {"NestedLoopsMoving",
     [](int64_t n) {
         std::string text = "fn take(s: string) { }\n";
         for (int64_t f = 0; f < n / 2000; ++f) {
             text += "fn g" + std::to_string(f) + "() {\n    let mut s = \"x\"\n";
             // The depth stays at 30 and only the number of functions grows. A pass that visited
             // each loop body twice per level would reach the innermost one 2^30 times, about a
             // billion.
             for (int i = 0; i < 30; ++i) text += "for i" + std::to_string(i) + " in 0..2 {\n";
             // Assigning s again after the call gives it a value at the end of each round and at
             // the println after the loops.
             text += "take(s)\ns = \"y\"\n" + repeat("}\n", 30) + "    println(s)\n}\n";
         }
         return text + "fn main() {\n    g0()\n}\n";
     }},
    {"BoolTupleMatches",
     [](int64_t n) {
         // A tuple of 24 bools has 2^24 = 16777216 values, too many for a match check that lists
         // them one by one.
         std::string tuple = "(" + repeat("bool, ", 23) + "bool)";
         std::string text;
         for (int64_t f = 0; f < n / 10000; ++f) {
             text += "fn count" + std::to_string(f) + "(t: " + tuple + ") -> i32 {\n    return match t {\n";
             for (int i = 0; i < 24; ++i) {
                 // Each arm has i + 1 + (23 - i) = 24 places, with true at place i. Together with
                 // the all-false arm below, the arms cover every value.
                 text += "        (" + repeat("_, ", i) + "true" + repeat(", _", 23 - i) + ") => 1,\n";
             }
             text += "        (" + repeat("false, ", 23) + "false) => 0,\n    }\n}\n";
         }
         return text + "fn main() {\n    println(\"x\")\n}\n";
     }},
    {"MacroCalls", [](int64_t n) { return "macro m($x: expr) { let t = $x; t }\nfn main() {\n" + repeat("m!(1)\n", n) + "}\n"; }},
};

// `count` functions, each nested as deep as the parser still accepts: the
// accepted trees go on to the analysis and the formatter.
std::string deep_functions(int64_t count) {
    // The argument sets the number of functions; the depths of 100 calls, 60 ifs and 200 additions
    // are fixed, so doubling it doubles the text without deepening any tree.
    std::string text;
    for (int64_t i = 0; i < count; ++i) {
        text += "fn f" + std::to_string(i) + "(a: i32) -> i32 {\n";
        text += "    let x = " + repeat("g(a, ", 100) + "1" + repeat(")", 100) + "\n";
        text += "    " + repeat("if a > 0 {\n", 60) + "return x\n" + repeat("}\n", 60);
        text += "    return " + repeat("a + ", 200) + "1\n}\n";
    }
    return text;
}

// Registers at run time because the names and generators come from a table. It must run before the
// benchmarks are selected and started.
void register_all() {
    for (const auto& [name, make] : kHostile) {
        // A named copy, since a lambda cannot capture a structured binding before C++20. The
        // closure keeps its own generator for when the benchmark runs.
        const Generator generate = make;
        // The document is generated inside the lambda, so a benchmark left out by a filter never
        // builds its text.
        benchmark::RegisterBenchmark((std::string("BM_Analyze") + name).c_str(),
                                     [generate](benchmark::State& state) { analyze(state, generate(state.range(0))); })
            ->Arg(50000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_AnalyzeDeepFunctions",
                                 [](benchmark::State& state) { analyze(state, deep_functions(state.range(0))); })
        ->Arg(500)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
    // Takes the same documents and sizes as the analysis above, so the two times can be compared
    // directly.
    benchmark::RegisterBenchmark("BM_FormatDeepFunctions",
                                 [](benchmark::State& state) { format(state, deep_functions(state.range(0))); })
        ->Arg(500)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Written out instead of using BENCHMARK_MAIN, to make room for the registration call. Initialize
// removes the flags it knows from argv, so the check after it sees only leftovers and a mistyped
// flag ends the run with 1.
int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
