// The whole analysis of documents made mostly of method calls and matches:
// user methods through Box and trait objects, container methods with closures,
// empty collections that learn their element type, matches used as values with
// destructuring arms; and one wide type whose methods are called from every
// line (a lookup that walked the type's methods would make it quadratic).
// Also the did-you-mean of misspelt method calls on a type with many methods: a
// search that measured each method against each typo would cost their product.
// Names of many lengths (the usual case) and names all of one length (where only
// the distances tell them apart), with typos close to a method and close to none.
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "lsp/server.h"

namespace {

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string method_document(int lines) {
    std::string text =
        "trait Shape { fn area(&self) -> f64 }\n"
        "struct Circle { r: f64 }\n"
        "impl Shape for Circle { fn area(&self) -> f64 { return self.r * self.r } }\n"
        "impl Circle { fn grow(&self, by: f64) -> Circle { return Circle { r: self.r + by } } }\n"
        "enum Msg { Move { x: i32, y: i32 }, Say(string), Quit }\n";
    int written = 5;
    for (int unit = 0; written < lines; ++unit) {
        const std::string n = std::to_string(unit);
        text += "fn use" + n + "(shapes: &Vec<Box<dyn Shape>>, m: Msg) -> f64 {\n";
        text += "    let b = Box::new(Circle { r: " + n + ".0 })\n";
        text += "    let mut out = Vec::new()\n";
        text += "    out.push(b.grow(by: 1.0).area())\n";
        text += "    let big = shapes.filter(|s| s.area() > 1.0).len()\n";
        text += "    let code = match m {\n";
        text += "        Msg::Move { x, y: 0 } => x,\n";
        text += "        Msg::Say(s) => s.trim().len(),\n";
        text += "        Msg::Quit => big,\n";
        text += "    }\n";
        text += "    return out.pop().unwrap_or(0.0) + code as f64\n";
        text += "}\n";
        written += 12;
    }
    return text;
}

std::string wide_type_document(int lines) {
    const int width = lines / 2;
    std::string text = "struct W { n: i32 }\nimpl W {\n";
    for (int i = 0; i < width; ++i) text += "    fn method_" + std::to_string(i) + "(&self) -> i32 { return 1 }\n";
    text += "}\nfn main() {\n    let w = W { n: 1 }\n";
    for (int i = 0; i < width; ++i) {
        const std::string n = std::to_string(width - 1 - i);
        text += "    let _ = w.method_" + n + "()\n";
    }
    text += "}\n";
    return text;
}

const char* const kWords[] = {"load", "save", "parse", "render", "update", "compute", "validate", "refresh",
                              "total", "count", "index", "buffer", "cache", "layout", "record", "summary"};

// A method name of one to four words and a number, so lengths run from about
// 6 to 40 bytes; with `same_length` every name is 16 bytes.
std::string method_name(int i, bool same_length) {
    if (same_length) {
        std::string n = std::to_string(i);
        return "method_" + std::string(9 - n.size(), '0') + n;
    }
    std::string name = kWords[i % 16];
    for (int w = 1; w <= (i / 16) % 4; ++w) name += std::string("_") + kWords[(i * 7 + w * 3) % 16];
    return name + "_" + std::to_string(i);
}

std::string typo_document(int methods, int typos, bool same_length) {
    std::string text = "struct Wide { n: i32 }\nimpl Wide {\n";
    for (int i = 0; i < methods; ++i) text += "    fn " + method_name(i, same_length) + "(&self) -> i32 { 1 }\n";
    text += "}\nfn main() {\n    let w = Wide { n: 1 }\n";
    for (int t = 0; t < typos; ++t) {
        // Half the typos drop one byte of a method's name; the others are far
        // from every method.
        std::string typo = method_name((t * 37) % methods, same_length);
        if (t % 2 == 0)
            typo.erase(typo.size() / 2, 1);
        else
            typo = "zq" + std::to_string(t) + "xv" + typo.substr(0, typo.size() / 3);
        text += "    let a" + std::to_string(t) + " = w." + typo + "()\n";
        text += "    println(a" + std::to_string(t) + ")\n";
    }
    text += "}\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = text;
    for (auto _ : state) server.analyze_document(uri);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_AnalyzeMethodDocument(benchmark::State& state) {
    run(state, method_document(static_cast<int>(state.range(0))));
}

void BM_AnalyzeWideType(benchmark::State& state) { run(state, wide_type_document(static_cast<int>(state.range(0)))); }

// Arguments: methods, misspelt calls.
void BM_MethodTyposVariedLengths(benchmark::State& state) {
    run(state, typo_document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false));
}

void BM_MethodTyposOneLength(benchmark::State& state) {
    run(state, typo_document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true));
}

}  // namespace

BENCHMARK(BM_AnalyzeMethodDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeWideType)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MethodTyposVariedLengths)
    ->Args({2000, 100})
    ->Args({8000, 400})
    ->Args({16000, 800})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodTyposOneLength)->Args({2000, 100})->Args({8000, 400})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
