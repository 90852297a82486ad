// The whole analysis (lexing, parsing, semantic analysis, ownership) of a clean
// program built from the realistic programs of the test corpus, beside the parse
// alone in the same run, and the memory the server keeps per open document.
// The program repeats the corpus with every top-level name given a suffix per
// copy, so it uses every construct the corpus uses; a copy is about 1,000 lines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"
#include "lsp/json_text.h"
#include "lsp/server.h"

// Live heap bytes, for the memory a document holds after its analysis; counted
// only while a measurement is open, so the timed runs pay nothing for it.
namespace {
std::atomic<int64_t> g_live_bytes{0};
std::atomic<bool> g_counting{false};
}

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        g_live_bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    if (g_counting.load(std::memory_order_relaxed)) {
        g_live_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct CorpusProgram {
    std::string text;
    std::set<std::string> names;  // declared at top level, main included
};

// The names a program declares at the start of a line: fn, struct, enum, trait, const, macro,
// type (an alias left unrenamed would be declared twice, or hide a library type in later copies).
std::set<std::string> top_level_names(const std::string& text) {
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    for (const char* keyword : {"fn ", "struct ", "enum ", "trait ", "const ", "macro ", "type "}) {
        lines.clear();
        lines.seekg(0);
        const std::string k = keyword;
        while (std::getline(lines, line)) {
            if (line.compare(0, k.size(), k) != 0) continue;
            std::size_t end = k.size();
            while (end < line.size() && word_char(line[end])) ++end;
            if (end > k.size()) names.insert(line.substr(k.size(), end - k.size()));
        }
    }
    return names;
}

// Every word of `names` gets `suffix`, except after a '.' (a method or field
// of the same name) and before a single ':' (a field in a literal).
std::string rename(const std::string& text, const std::set<std::string>& names, const std::string& suffix) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!word_char(c) || (i > 0 && word_char(text[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && word_char(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        out += word;
        const bool after_dot = i > 0 && text[i - 1] == '.' && !(i > 1 && text[i - 2] == '.');  // not a range
        const bool declared_const = i >= 6 && text.compare(i - 6, 6, "const ") == 0;
        const bool field = !declared_const && end < text.size() && text[end] == ':' &&
                           (end + 1 >= text.size() || text[end + 1] != ':');
        // Strings are renamed too: an interpolation may name a declaration.
        if (!after_dot && !field && names.count(word)) out += suffix;
        i = end;
    }
    return out;
}

const std::vector<CorpusProgram>& corpus() {
    static const std::vector<CorpusProgram> programs = [] {
        std::vector<CorpusProgram> list;
        std::vector<fs::path> paths;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(KEST_CORPUS_DIR), ec)) {
            if (entry.path().extension() == ".kest") paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            std::ifstream in(path);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("//~") != std::string::npos) continue;  // a program that expects diagnostics
            list.push_back(CorpusProgram{text, top_level_names(text)});
        }
        return list;
    }();
    return programs;
}

// About `lines` lines: copies of the corpus, and a main that calls every copy's main.
std::string corpus_document(int64_t lines) {
    std::string text;
    std::string calls;
    int64_t written = 0;
    for (int copy = 0; written < lines; ++copy) {
        int index = 0;
        for (const CorpusProgram& program : corpus()) {
            const std::string suffix = "_" + std::to_string(copy) + "_" + std::to_string(index++);
            text += rename(program.text, program.names, suffix);
            text += "\n";
            calls += "    main" + suffix + "()\n";
            written += std::count(program.text.begin(), program.text.end(), '\n') + 2;
            if (written >= lines) break;
        }
    }
    return text + "fn main() {\n" + calls + "}\n";
}

struct Document {
    std::string text;
    std::string problem;  // what the document publishes when it is not clean
};

const Document& document(int64_t lines) {
    static std::vector<std::pair<int64_t, Document>> made;
    for (const auto& [n, doc] : made) {
        if (n == lines) return doc;
    }
    Document doc{corpus_document(lines), ""};
    {
        using namespace kest::frontend;
        Lexer lexer(doc.text, true);
        DiagnosticEngine parse_engine;
        Parser parser(lexer.tokenize(), &parse_engine);
        auto module = parser.parse_module();
        DiagnosticEngine engine;
        if (module && !parse_engine.has_errors()) {
            SemanticAnalyzer analyzer(&engine);
            kest::frontend::analyze_module(analyzer, module.get());
        }
        const DiagnosticEngine& shown = parse_engine.has_errors() ? parse_engine : engine;
        if (!shown.diagnostics.empty()) {
            const auto& d = shown.diagnostics.front();
            doc.problem = "the generated program is not clean: " + std::to_string(shown.diagnostics.size()) +
                          " diagnostics, the first " + std::to_string(d.line) + ":" + std::to_string(d.column) +
                          " " + d.message;
        }
    }
    made.emplace_back(lines, std::move(doc));
    return made.back().second;
}

void finish(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Rewriting and lexing alone, the first stage of the parse below.
void BM_LexCorpusProgram(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) {
        state.SkipWithError(doc.problem.c_str());
        return;
    }
    for (auto _ : state) {
        kest::frontend::Lexer lexer(doc.text, true);
        benchmark::DoNotOptimize(lexer.tokenize());
    }
    finish(state, doc.text);
}

// Rewriting, lexing, macro expansion and parsing, as the server runs them.
void BM_ParseCorpusProgram(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) {
        state.SkipWithError(doc.problem.c_str());
        return;
    }
    for (auto _ : state) {
        kest::frontend::Lexer lexer(doc.text, true);
        kest::frontend::DiagnosticEngine engine;
        kest::frontend::Parser parser(lexer.tokenize(), &engine);
        auto module = parser.parse_module();
        benchmark::DoNotOptimize(module.get());
    }
    finish(state, doc.text);
}

// The parse, then semantic analysis and the ownership checker it hands over to.
void BM_WholeAnalysisCorpusProgram(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) {
        state.SkipWithError(doc.problem.c_str());
        return;
    }
    for (auto _ : state) {
        kest::frontend::Lexer lexer(doc.text, true);
        kest::frontend::DiagnosticEngine parse_engine;
        std::unique_ptr<kest::frontend::AstModule> module;
        {
            kest::frontend::Parser parser(lexer.tokenize(), &parse_engine);
            module = parser.parse_module();
        }
        kest::frontend::DiagnosticEngine engine;
        kest::frontend::SemanticAnalyzer analyzer(&engine);
        kest::frontend::analyze_module(analyzer, module.get());
        benchmark::DoNotOptimize(engine.diagnostics.size());
    }
    finish(state, doc.text);
}

// Semantic analysis and the ownership checker alone, on a tree parsed outside
// the timed part (the analysis annotates its tree, so each run gets a new one).
void BM_AnalyzeCorpusProgram(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) {
        state.SkipWithError(doc.problem.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        kest::frontend::Lexer lexer(doc.text, true);
        const kest::frontend::TokenList tokens = lexer.tokenize();
        kest::frontend::DiagnosticEngine parse_engine;
        std::unique_ptr<kest::frontend::AstModule> module;
        {
            kest::frontend::Parser parser(tokens, &parse_engine);
            module = parser.parse_module();
        }
        state.ResumeTiming();
        kest::frontend::DiagnosticEngine engine;
        {
            kest::frontend::SemanticAnalyzer analyzer(&engine);
            kest::frontend::analyze_module(analyzer, module.get());
        }
        benchmark::DoNotOptimize(engine.diagnostics.size());
        state.PauseTiming();
        module.reset();
        state.ResumeTiming();
    }
    finish(state, doc.text);
}

// The server's own path for one open document, the notification included; the
// counter `held_per_text_byte` is what the server keeps once the analysis is
// over (the text, the analysed tree, the position map) divided by the text.
void BM_ServerOpenDocument(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) {
        state.SkipWithError(doc.problem.c_str());
        return;
    }
    DiscardBuffer discard;
    std::ostream out(&discard);
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///bench.kest";
    // What is freed while counting was allocated while counting too: the
    // document's analysis runs from its start to its end inside the window.
    g_live_bytes = 0;
    g_counting = true;
    server.documents[uri] = doc.text;
    server.analyze_document(uri);
    g_counting = false;
    const int64_t held = g_live_bytes.load();
    for (auto _ : state) server.analyze_document(uri);
    finish(state, doc.text);
    state.counters["held_per_text_byte"] = static_cast<double>(held) / static_cast<double>(doc.text.size());
}

// The document with a line typed into the body of its last function (main), which
// differs for every `edit`: no answer keyed on the whole text can be reused.
std::string edited(const std::string& text, int64_t edit) {
    const size_t body_end = text.rfind('}');
    return text.substr(0, body_end) + "    let _typed = " + std::to_string(edit) + "\n" + text.substr(body_end);
}

std::string framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string change_message(const std::string& uri, const std::string& text) {
    // json_quote writes the quotes too.
    return framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
                  R"("},"contentChanges":[{"text":)" + kest::lsp::json_quote(text) + "}]}}");
}

// `changes` edits sent back to back, then a hover, through the message loop as the
// editor's bytes arrive; the single edit (changes = 1) is the same path.
void BM_ServerBurst(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    // Measured all the same on a document that is not clean: the path is the same.
    if (!doc.problem.empty()) state.SetLabel(doc.problem);
    const int64_t changes = state.range(1);
    DiscardBuffer discard;
    std::ostream out(&discard);
    const std::string uri = "file:///bench.kest";
    const std::string hover = framed(R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
                                     uri + R"("},"position":{"line":0,"character":3}}})");
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    server.documents[uri] = doc.text;
    server.analyze_document(uri);
    int64_t edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string input;
        for (int64_t i = 0; i < changes; ++i) input += change_message(uri, edited(doc.text, ++edit));
        input += hover;
        in.clear();
        in.str(std::move(input));
        state.ResumeTiming();
        server.run();
    }
    finish(state, doc.text);
}

// Remembers when the server first wrote; writes nothing.
class FirstWriteClock : public std::streambuf {
public:
    std::optional<std::chrono::steady_clock::time_point> first;

protected:
    int overflow(int c) override {
        stamp();
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        stamp();
        return n;
    }

private:
    void stamp() {
        if (!first) first = std::chrono::steady_clock::now();
    }
};

// What the editor waits for after a keystroke: from the start of the message loop
// with one didChange waiting to the write of its publishDiagnostics (wall time).
// Whatever the server does after that write is not counted.
void BM_ServerChangeToPublish(benchmark::State& state) {
    const Document& doc = document(state.range(0));
    if (!doc.problem.empty()) state.SetLabel(doc.problem);
    FirstWriteClock clock;
    std::ostream out(&clock);
    const std::string uri = "file:///bench.kest";
    std::istringstream in;
    kest::lsp::LspServer server(in, out);
    server.documents[uri] = doc.text;
    server.analyze_document(uri);
    int64_t edit = 0;
    for (auto _ : state) {
        in.clear();
        in.str(change_message(uri, edited(doc.text, ++edit)));
        clock.first.reset();
        const auto start = std::chrono::steady_clock::now();
        server.run();
        if (!clock.first) {
            state.SkipWithError("no publish");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*clock.first - start).count());
    }
    finish(state, doc.text);
}

}  // namespace

BENCHMARK(BM_ServerChangeToPublish)->Arg(5000)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerBurst)->Args({5000, 1})->Args({10000, 1})->Args({20000, 1})->Args({10000, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexCorpusProgram)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCorpusProgram)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeAnalysisCorpusProgram)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeCorpusProgram)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerOpenDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
