// The ownership checker alone, on trees parsed once: a document of many small
// functions, one long body with many variables and branches (every branch
// copies the flow state), loops nested ever deeper, and one match of many
// guarded arms, each arm binding a name and some moving a string.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/ownership/ownership_checker.h"
#include "frontend/syntax/parser.h"

namespace {

using namespace kest::frontend;

// The loop only borrows label, since a move there would be repeated on the next turn. The move
// comes afterwards, in one branch of the if, so the two branches can leave different states to be
// joined.
std::string many_functions(int lines) {
    std::string text = "fn take(s: string) { }\nfn look(s: &string) -> i32 { return 1 }\n";
    for (int unit = 0, written = 0; written < lines; ++unit, written += 12) {
        const std::string n = std::to_string(unit);
        text += "fn work" + n + "(count: i32, name: string) -> i32 {\n";
        text += "    let mut total: i32 = 0\n";
        text += "    let label: string = name\n";
        text += "    for i in 0..count {\n        total = total + look(&label)\n    }\n";
        text += "    if total > 10 {\n        take(label)\n    } else {\n        print(label)\n    }\n";
        text += "    return total\n}\n";
    }
    return text;
}

// One body, as a beginner's script wrapped into main: a variable and a branch per line pair.
std::string one_long_body(int lines) {
    // All variables share one scope and stay declared to the end of main. With 10000 lines there
    // are 5000 strings and 5000 branches, so the state at a branch grows with its position in the
    // body.
    std::string text = "fn take(s: string) { }\nfn main() {\n";
    for (int i = 0; i < lines / 2; ++i) {
        const std::string n = std::to_string(i);
        text += "    let s" + n + ": string = \"x\"\n";
        text += "    if s" + n + ".len() > 3 { take(s" + n + ") }\n";
    }
    return text + "}\n";
}

// Each level declares a string outside its loop and may move it inside, so the state after one
// turn matters to the next. A checker that walked every loop body twice would reach the innermost
// one 2^30 times at depth 30, which is why the depths stay small.
std::string nested_loops(int depth) {
    std::string text = "fn take(s: string) { }\nfn main() {\n    let mut n: i32 = 0\n";
    for (int d = 0; d < depth; ++d) {
        const std::string v = std::to_string(d);
        text += "    let v" + v + ": string = \"a\"\n    for k in 0..2 {\n    let r" + v + ": &i32 = &n\n";
        text += "    if n > " + v + " { take(v" + v + ") } else { print(r" + v + ") }\n";
    }
    // Assigns n at the innermost level, after every level has made its own reference to it.
    text += "    n = 1\n";
    for (int d = 0; d < depth; ++d) text += "    }\n";
    return text + "}\n";
}

// Every arm binds its own name and has a guard, so only the last arm, the wildcard, matches
// unconditionally. Arms 3, 10, 17 and so on move s, 143 of them for 1000 arms, and the print after
// the match uses s again, so the outcomes of all arms have to be combined.
std::string wide_match(int arms) {
    std::string text = "fn take(s: string) { }\nfn main() {\n    let n: i32 = 5\n    let s: string = \"x\"\n";
    text += "    let r: i32 = match n {\n";
    for (int i = 0; i < arms; ++i) {
        const std::string v = std::to_string(i);
        text += "        k" + v + " if k" + v + " == " + v + " => ";
        text += i % 7 == 3 ? "{\n            take(s)\n            k" + v + "\n        },\n" : "k" + v + " + 1,\n";
    }
    text += "        _ => 0,\n    }\n    print(s)\n    print(r)\n}\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    Lexer lexer(text, false);
    DiagnosticEngine parse_engine;
    Parser parser(lexer.tokenize(), &parse_engine);
    std::unique_ptr<AstModule> module = parser.parse_module();
    // A broken generator shows up as a benchmark error instead of a fast time for a partial tree.
    // Only parse errors count here; what the ownership checker reports does not stop the run.
    if (!module || parse_engine.has_errors()) {
        state.SkipWithError("the generated program does not parse");
        return;
    }
    for (auto _ : state) {
        // Engine and checker are rebuilt for each iteration, so no findings or flow state carry
        // over; the tree is the one thing shared.
        DiagnosticEngine engine;
        OwnershipChecker checker(&engine, CheckerOptions{});
        checker.check_module(module.get());
        benchmark::DoNotOptimize(engine.diagnostics.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_OwnershipManyFunctions(benchmark::State& state) { run(state, many_functions(static_cast<int>(state.range(0)))); }
void BM_OwnershipOneLongBody(benchmark::State& state) { run(state, one_long_body(static_cast<int>(state.range(0)))); }
void BM_OwnershipNestedLoops(benchmark::State& state) { run(state, nested_loops(static_cast<int>(state.range(0)))); }
void BM_OwnershipWideMatch(benchmark::State& state) { run(state, wide_match(static_cast<int>(state.range(0)))); }

}  // namespace

BENCHMARK(BM_OwnershipManyFunctions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnershipOneLongBody)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnershipNestedLoops)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnershipWideMatch)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
