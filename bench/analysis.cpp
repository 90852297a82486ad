// The whole analysis of one document (rewriting, lexing, macro expansion,
// parsing, semantic analysis, the notification text) over generated documents.
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "lsp/server.h"

namespace {

// Swallows the notifications: the benchmark measures building them, not a pipe.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A clean program of about `lines` lines: structs, an enum, an impl, and
// functions with loops, matches and calls, repeated.
std::string clean_document(int lines) {
    std::string text;
    int written = 0;
    for (int unit = 0; written < lines; ++unit) {
        const std::string n = std::to_string(unit);
        text += "/// A point number " + n + ".\n";
        text += "struct Point" + n + " {\n    x: i32,\n    y: i32,\n}\n";
        text += "enum Shape" + n + " { Circle(f64), Rect { w: f64, h: f64 }, Empty = 7 }\n";
        text += "impl Point" + n + " {\n";
        text += "    fn sum(&self) -> i32 {\n        return self.x + self.y * 2;\n    }\n";
        text += "}\n";
        text += "fn work" + n + "(count: i32, scale: f64 = 1.5) -> i32 {\n";
        text += "    let mut total = 0;\n";
        text += "    for i in 0..count {\n        total += i * 3 - (i % 2);\n    }\n";
        text += "    let p = Point" + n + " { x: total, y: 4 };\n";
        text += "    if total > 10 && p.sum() < 100 {\n        total = total / 2;\n    }\n";
        text += "    return total;\n";
        text += "}\n\n";
        written += 22;
    }
    return text;
}

// One syntax error on every line.
std::string broken_document(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "fn f" + std::to_string(i) + "() 5\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = text;
    for (auto _ : state) {
        server.analyze_document(uri);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_AnalyzeCleanDocument(benchmark::State& state) {
    run(state, clean_document(static_cast<int>(state.range(0))));
}

void BM_AnalyzeErrorOnEveryLine(benchmark::State& state) {
    run(state, broken_document(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_AnalyzeCleanDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeErrorOnEveryLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
