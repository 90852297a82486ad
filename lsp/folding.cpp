// "textDocument/foldingRange", from the light scanner's tokens, so a text
// that does not parse folds too.
#include "lsp/folding.h"

#include <optional>

#include "lsp/json_text.h"
#include "lsp/light_scanner.h"
#include "lsp/server.h"

namespace kest::lsp {

namespace {

// Finds foldable regions in one pass over the scanner's tokens. The first token of a line decides
// whether a run of comments or imports starts, goes on or ends, while opening brackets wait on a
// stack until a closer turns them into a range. Ranges are therefore listed in the order they were
// closed, not by start line. The request handler writes them as a JSON array, which is empty for a
// document that is not stored.
struct Run {
    int32_t first = 0;
    int32_t last = 0;
};

class Folder {
public:
    explicit Folder(const std::vector<ScanToken>& tokens) : tokens_(tokens) {}

    // Moves the collected ranges out at the end, so one Folder serves one call.
    std::vector<FoldingRange> run() {
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const ScanToken& t = tokens_[i];
            const bool first_on_line = i == 0 || tokens_[i - 1].line != t.line;
            if (first_on_line && t.kind == ScanComment) {
                if (comments_ && comments_->last == t.line - 1) {
                    comments_->last = t.line;
                } else {
                    close(comments_, "comment");
                    comments_ = Run{t.line, t.line};
                }
                continue;
            }
            if (first_on_line) {
                close(comments_, "comment");
                if (is_import_line(i)) {
                    if (imports_ && t.line <= imports_->last + 1) {
                        imports_->last = t.line;
                    } else {
                        close(imports_, "imports");
                        imports_ = Run{t.line, t.line};
                    }
                } else {
                    close(imports_, "imports");
                }
            }
            check_bracket(t);
        }
        // A run that reaches the end of the text has no later line to close it.
        close(comments_, "comment");
        close(imports_, "imports");
        return std::move(out_);
    }

private:
    bool is_import_line(size_t i) const {
        const ScanToken& t = tokens_[i];
        if (t.kind != ScanWord) return false;
        if (t.text == "import" || t.text == "use") return true;
        return t.text == "pub" && i + 1 < tokens_.size() && tokens_[i + 1].text == "use";
    }

    // A run of one line folds nothing.
    void close(std::optional<Run>& run, const char* kind) {
        if (run && run->last > run->first) out_.push_back({run->first, run->last, kind});
        run.reset();
    }

    // Bracket kinds are not matched against each other: any closer pops the
    // innermost opener.
    void check_bracket(const ScanToken& t) {
        if (t.kind != ScanPunct) return;
        if (t.text == "(" || t.text == "[" || t.text == "{") {
            open_lines_.push_back(t.line);
        } else if ((t.text == ")" || t.text == "]" || t.text == "}") && !open_lines_.empty()) {
            int32_t open_line = open_lines_.back();
            open_lines_.pop_back();
            if (t.line - 1 > open_line) out_.push_back({open_line, t.line - 1, ""});
        }
    }

    const std::vector<ScanToken>& tokens_;
    std::optional<Run> comments_;
    std::optional<Run> imports_;
    std::vector<int32_t> open_lines_;
    std::vector<FoldingRange> out_;
};

}  // namespace

std::vector<FoldingRange> compute_folding_ranges(std::string_view text) {
    const std::vector<ScanToken> tokens = scan_source(text);
    // The Folder keeps a reference to the tokens, so they must outlive it.
    return Folder(tokens).run();
}

void LspServer::handle_folding_range(const RequestId& id, const std::string& params) {
    const std::string uri = text_document_uri(params);
    std::string result = "[";
    auto doc = documents.find(uri);
    if (doc != documents.end()) {
        bool first = true;
        for (const FoldingRange& r : compute_folding_ranges(doc->second)) {
            if (!first) result += ',';
            first = false;
            result += "{\"startLine\":" + std::to_string(r.start_line) + ",\"endLine\":" + std::to_string(r.end_line);
            if (!r.kind.empty()) result += ",\"kind\":" + json_quote(r.kind);
            result += '}';
        }
    }
    result += ']';
    send(compact_head(id) + ",\"result\":" + result + "}");
}

}  // namespace kest::lsp
