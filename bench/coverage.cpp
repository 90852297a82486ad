// The whole analysis of documents whose cost is in match coverage: many
// ordinary matches, one match over a wide enum, and one match whose search
// runs into its work bound.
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

// About `lines` lines of functions, each with matches over an enum, an
// option of a struct-like variant, a pair of bools and strings.
std::string matches_document(int lines) {
    std::string text;
    int written = 0;
    for (int unit = 0; written < lines; ++unit) {
        const std::string n = std::to_string(unit);
        text += "enum Shape" + n + " { Circle(f64), Rect { w: f64, h: f64 }, Empty }\n";
        text += "fn area" + n + "(s: Option<Shape" + n + ">, a: bool, b: bool, w: string) -> f64 {\n";
        text += "    let pair = (a, b)\n";
        text += "    let k = match pair {\n        (true, _) => 1.0,\n        (false, true) => 2.0,\n"
                "        (false, false) => 3.0,\n    }\n";
        text += "    let m = match w {\n        \"one\" => 1.0,\n        \"two\" => 2.0,\n        _ => 0.0,\n    }\n";
        text += "    return match s {\n";
        text += "        Some(Shape" + n + "::Circle(r)) => r * r * k,\n";
        text += "        Some(Shape" + n + "::Rect { w, h: 0.0 }) => w * m,\n";
        text += "        Some(Shape" + n + "::Rect { w, h }) => w * h,\n";
        text += "        Some(Shape" + n + "::Empty) => 0.0,\n";
        text += "        None => -1.0,\n    }\n}\n";
        written += 22;
    }
    return text;
}

// An enum of `count` unit variants and a match that names all but the last.
std::string wide_enum_document(int count) {
    std::string text = "enum E {";
    for (int i = 0; i < count; ++i) text += (i == 0 ? " V" : ", V") + std::to_string(i);
    text += " }\nfn f(v: E) -> i32 {\n    return match v {\n";
    for (int i = 0; i + 1 < count; ++i) text += "        E::V" + std::to_string(i) + " => " + std::to_string(i) + ",\n";
    return text + "    }\n}\n";
}

// A match on 24 bools whose every column is complete and whose one missing
// value is reached last: the search stops at its work bound.
std::string many_bools_document() {
    const int n = 24;
    std::string text = "fn f(v: (";
    for (int c = 0; c < n; ++c) text += c == 0 ? "bool" : ", bool";
    text += ")) -> i32 {\n    return match v {\n";
    const char* const pairs[][2] = {{"true", "true"}, {"true", "false"}, {"false", "true"}};
    for (int i = 0; i < n - 1; ++i) {
        for (const auto& pair : pairs) {
            text += "        (";
            for (int c = 0; c < n; ++c)
                text += std::string(c == 0 ? "" : ", ") + (c == i ? pair[0] : c == n - 1 ? pair[1] : "_");
            text += ") => 1,\n";
        }
    }
    return text + "    }\n}\n";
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

void BM_AnalyzeMatches(benchmark::State& state) { run(state, matches_document(static_cast<int>(state.range(0)))); }

void BM_AnalyzeWideEnumMatch(benchmark::State& state) {
    run(state, wide_enum_document(static_cast<int>(state.range(0))));
}

void BM_AnalyzeMatchPastWorkBound(benchmark::State& state) { run(state, many_bools_document()); }

}  // namespace

BENCHMARK(BM_AnalyzeMatches)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeWideEnumMatch)->Arg(100)->Arg(500)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeMatchPastWorkBound)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
