// Formatting throughput over generated documents of 1,000, 10,000 and 100,000 lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "fmt/formatter.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/server.h"

namespace {

// About ten lines per function, with comments, literals, closures, matches and calls.
std::string generated_document(int lines) {
    std::string text = "// generated\nstruct Point { x: i32, y: i32 }\n\n";
    // Stops on bytes, not on counted lines: 25 per line are assumed, so 1000 lines ask for 25,000
    // bytes. The last function is always finished, so the text may end a little past that.
    for (int i = 0; text.size() < static_cast<std::size_t>(lines) * 25; ++i) {
        const std::string n = std::to_string(i);
        text += "fn f" + n + "(a: i32, b: i32) -> i32 {\n";
        text += "  let x = a + b * 0xFF // mixed\n";
        // The indent of six spaces differs from the two around it, so the input is not already in
        // a uniform layout.
        text += "      let p = Point { x: a, y: b }\n";
        text += "  let add = |v: i32| v + " + n + "\n";
        text += "  if x > 3 { return add(g(x, [1, 2, 3], p.x)) }\n";
        text += "  let r = match x { 0 => 1, _ => { x - 1 } }\n";
        text += "  while x < 10 { x += 1 }\n";
        text += "  return r\n}\n\n";
    }
    return text;
}

// Times the printing alone. Lexing and parsing happen once before the loop, and each iteration
// prints the same tree, together with the text it was parsed from.
void BM_Format(benchmark::State& state) {
    const std::string text = generated_document(static_cast<int>(state.range(0)));
    kest::frontend::Lexer lexer(text, false);
    kest::frontend::TokenList tokens = lexer.tokenize();
    kest::frontend::DiagnosticEngine engine;
    // Declared outside the block because the tree must outlive the parser, which is gone before
    // the first iteration.
    std::unique_ptr<kest::frontend::AstModule> module;
    {
        kest::frontend::Parser parser(tokens, &engine);
        module = parser.parse_module();
    }
    kest::fmt::Formatter formatter(kest::fmt::FormatOptions{});
    for (auto _ : state) {
        std::string out = formatter.format(module.get(), text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_Format)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reports each write as complete without keeping it, so the stream stays usable and memory does
// not grow with the number of iterations.
class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The whole request as the editor sends it: the refusal checks, the parse, the printing,
// and the check that reads the output again and compares its tree with the input's.
void BM_FormattingRequest(benchmark::State& state) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    server.documents[uri] = generated_document(static_cast<int>(state.range(0)));
    // The uri is pasted in without JSON escaping, so it must hold no quotes or backslashes, and it
    // must equal the key used in documents. The raw strings supply the quotes on both sides of it.
    const std::string params = R"({"textDocument":{"uri":")" + uri + R"("},"options":{"tabSize":4,"insertSpaces":true}})";
    for (auto _ : state) server.handle_formatting(1, params);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(server.documents[uri].size()));
}

BENCHMARK(BM_FormattingRequest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, so this source has to be linked as a program of its own, apart from the other
// benchmarks.
BENCHMARK_MAIN();
