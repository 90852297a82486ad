// References of a public name over a workspace of 1,500 files on disk: the first
// request reads and lexes every file, later ones find them unchanged and use the
// tokens kept from before.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "lsp/server.h"
#include "lsp/workspace.h"

namespace fs = std::filesystem;

namespace {

class DiscardBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A file of about 60 lines that calls the public function once.
std::string workspace_file(int n) {
    const std::string k = std::to_string(n);
    std::string text;
    for (int unit = 0; unit < 5; ++unit) {
        const std::string u = k + "_" + std::to_string(unit);
        text += "struct Item" + u + " {\n    count: i32,\n    label: string,\n}\n";
        text += "fn step" + u + "(item: Item" + u + ", by: i32) -> i32 {\n";
        text += "    let mut total = item.count\n";
        text += "    for i in 0..by {\n        total += i * 2\n    }\n";
        text += "    println(\"{item.label}: {total}\")\n";
        text += "    return total\n}\n";
    }
    text += "fn use" + k + "() -> f32 {\n    return area(2.0)\n}\n";
    return text;
}

class Workspace {
public:
    Workspace() : out_(&discard_), server_(in_, out_) {
        std::string pattern = (fs::temp_directory_path() / "kest_bench_ws_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        for (int i = 0; i < 1500; ++i) {
            fs::path dir = root_ / ("pkg" + std::to_string(i / 100));
            fs::create_directories(dir);
            std::ofstream(dir / ("f" + std::to_string(i) + ".kest"), std::ios::binary) << workspace_file(i);
        }
        server_.root_path = root_.string();
        uri_ = kest::lsp::path_to_uri((root_ / "main.kest").string());
        server_.documents[uri_] = "pub fn area(r: f32) -> f32 {\n    return r * r\n}\n";
        params_ = "{\"textDocument\":{\"uri\":\"" + uri_ + "\"},\"position\":{\"line\":0,\"character\":8}}";
    }
    ~Workspace() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    void references() { server_.handle_references(1, params_); }
    // A fresh server keeps nothing: what every request cost before the cache.
    void references_without_cache() {
        kest::lsp::LspServer fresh(in_, out_);
        fresh.root_path = server_.root_path;
        fresh.documents = server_.documents;
        fresh.handle_references(1, params_);
    }

private:
    DiscardBuffer discard_;
    std::ostream out_;
    std::istringstream in_;
    kest::lsp::LspServer server_;
    fs::path root_;
    std::string uri_;
    std::string params_;
};

void BM_ReferencesUnchangedWorkspace(benchmark::State& state) {
    Workspace workspace;
    workspace.references();  // the first request reads and lexes every file
    for (auto _ : state) workspace.references();
}
BENCHMARK(BM_ReferencesUnchangedWorkspace)->Unit(benchmark::kMillisecond);

void BM_ReferencesFirstRequest(benchmark::State& state) {
    Workspace workspace;
    for (auto _ : state) workspace.references_without_cache();
}
BENCHMARK(BM_ReferencesFirstRequest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
