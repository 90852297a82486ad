// The whole analysis of documents made mostly of calls and aggregate literals:
// generic and named-argument calls, enum-variant values, struct literals and
// vec!, and one wide enum and struct used from every line (a lookup that walks
// the declaration each time would make the second document quadratic).
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "lsp/server.h"

namespace {

// No put area is set, so single characters go to overflow and blocks to xsputn; both report
// success, which keeps the stream's state good while the output is dropped.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Counts the 5 declaration lines first and then 11 per function. Only whole functions are written,
// so the text can run up to 10 lines over: 1000 gives 91 functions and 1006 lines. Keep both
// counts in step with the strings.
std::string call_document(int lines) {
    std::string text =
        "struct Pair<A, B> { a: A, b: B }\n"
        "enum Opt<T> { Val(T), Empty }\n"
        "enum Shape { Circle(f32), Rect { w: f32, h: f32 } }\n"
        "fn first<T>(v: Vec<T>) -> T { return v[0] }\n"
        "fn scale(x: f32, by: f32 = 2.0, offset: f32 = 0.0) -> f32 { return x * by + offset }\n";
    int written = 5;
    for (int unit = 0; written < lines; ++unit) {
        const std::string n = std::to_string(unit);
        text += "fn use" + n + "() -> f32 {\n";
        text += "    let v = vec![1, 2, " + n + "]\n";
        text += "    let p = Pair { a: first(v), b: \"s" + n + "\" }\n";
        text += "    let o: Opt<i32> = Opt::Val(p.a)\n";
        text += "    let s = Shape::Rect { w: 1.5, h: 2.5 }\n";
        // Names offset and leaves out by, so the call depends on matching arguments by name and on
        // the default 2.0.
        text += "    let c = Shape::Circle(scale(1.0, offset: 0.5))\n";
        text += "    let _ = o\n    let _ = s\n    let _ = c\n";
        text += "    return scale(abs(1.5), 3.0) + sqrt(2.0)\n";
        text += "}\n";
        written += 11;
    }
    return text;
}

std::string wide_declaration_document(int lines) {
    const int width = lines / 2;
    std::string text = "enum E {";
    for (int i = 0; i < width; ++i) text += " Variant_" + std::to_string(i) + ",";
    text += " }\nstruct S {";
    for (int i = 0; i < width; ++i) text += " field_" + std::to_string(i) + ": i32,";
    text += " }\nfn main() {\n";
    for (int i = 0; i < width; ++i) {
        // Uses run from the last declared name to the first. For 10000 lines the width is 5000 and
        // the first use is Variant_4999, the far end for a scan from the front.
        const std::string n = std::to_string(width - 1 - i);
        text += "    let _ = E::Variant_" + n + "\n";
        text += "    let _ = S { field_" + n + ": 1 }\n";
    }
    text += "}\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    // Declared after the streams it is given, so it is destroyed before them. The document is
    // stored directly, with no message read from the empty input.
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = text;
    for (auto _ : state) server.analyze_document(uri);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_AnalyzeCallDocument(benchmark::State& state) { run(state, call_document(static_cast<int>(state.range(0)))); }

void BM_AnalyzeWideDeclarations(benchmark::State& state) {
    run(state, wide_declaration_document(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_AnalyzeCallDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The second size doubles the first, so linear analysis should take about twice as long and
// quadratic analysis four times.
BENCHMARK(BM_AnalyzeWideDeclarations)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
