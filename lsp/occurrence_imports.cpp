// Uses of a public top-level name of another module: the import lines of a file, and
// the places where the name they bring in is used.
#include "lsp/occurrence_search.h"

#include "lsp/json_text.h"

namespace kest::lsp {

namespace detail {

// ---- Uses of a public top-level name of another module.

std::vector<std::string> split_path(const std::string& path) {
    // Splits on "::", so "a::b" gives {"a", "b"}. The part is pushed before the end is tested, so
    // a path without "::" comes back whole and an empty path gives one empty part, not an empty
    // list.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = path.find("::", start);
        parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return parts;
}

std::string join_path(const std::vector<std::string>& parts) {
    std::string path;
    // The separator depends on the path built so far, so {"a", "b"} gives "a::b" and an empty list
    // gives "".
    for (const std::string& p : parts) path += (path.empty() ? "" : "::") + p;
    return path;
}

// Identifier ('::' Identifier)* from `i`; `next` is the token after the path.
std::vector<std::string> OccurrenceSearch::read_path(size_t i, size_t& next) const {
    std::vector<std::string> parts;
    while (i < toks_.size() && kind(i) == TokenKind::Identifier) {
        parts.push_back(toks_[i].text);
        // A '::' is passed only when an identifier follows it. In `a::b::{` the walk therefore
        // stops after `b` with `next` on the second '::', which is where read_imports looks for a
        // glob or a list.
        if (i + 2 < toks_.size() && kind(i + 1) == TokenKind::ColonColon && kind(i + 2) == TokenKind::Identifier) {
            i += 2;
        } else {
            ++i;
            break;
        }
    }
    // With no identifier at `i` the result is empty and `next` is `i` itself, so callers test for
    // an empty path before they use `next`.
    next = i;
    return parts;
}

// The `use` and `import` lines at the top level: which modules bring the name in.
void OccurrenceSearch::read_imports(ImportLines& lines) const {
    const size_t n = toks_.size();
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        // Only tokens outside every brace are looked at. The braces of a `use m::{...}` list raise
        // the depth as well, so this loop passes over the items that the list branch has already
        // read.
        if (depth != 0) continue;
        if (kind(i) == TokenKind::KwImport && kind(i + 1) == TokenKind::StringLiteral) {
            // `import "lib/report.kest"` brings in the module `report`.
            std::string file = toks_[i + 1].text;
            const size_t slash = file.find_last_of("/\\");
            if (slash != std::string::npos) file.erase(0, slash + 1);
            const size_t dot = file.rfind('.');
            // A dot in first place is kept, so a file name that is nothing but an extension does
            // not become empty.
            if (dot != std::string::npos && dot > 0) file.resize(dot);
            if (!file.empty()) lines.imported.push_back(file);
            continue;
        }
        // The path form keeps the whole path, `a::b` as "a::b", where the string form above keeps
        // only the file's base name.
        if (kind(i) == TokenKind::KwImport) {
            size_t next = 0;
            std::vector<std::string> path = read_path(i + 1, next);
            if (!path.empty()) lines.imported.push_back(join_path(path));
            continue;
        }
        if (kind(i) != TokenKind::KwUse) continue;
        size_t next = 0;
        std::vector<std::string> path = read_path(i + 1, next);
        if (path.empty()) continue;
        if (next + 1 < n && kind(next) == TokenKind::ColonColon && kind(next + 1) == TokenKind::Star) {
            lines.globs.push_back(join_path(path));
        } else if (next + 1 < n && kind(next) == TokenKind::ColonColon && kind(next + 1) == TokenKind::LBrace) {
            const std::string module = join_path(path);
            for (size_t j = next + 2; j < n && j < match_[next + 1]; ++j) {
                // A name after `as` is the local alias, not the module's own name. In `use m::{foo
                // as bar}` a search for `foo` records its token as aliased, and a search for `bar`
                // finds nothing here.
                if (kind(j) != TokenKind::Identifier || toks_[j].text != name_ || before_is(j, TokenKind::KwAs)) continue;
                const bool aliased = j + 1 < n && kind(j + 1) == TokenKind::KwAs;
                lines.named.push_back({module, j, aliased});
            }
        } else if (path.size() >= 2 && path.back() == name_) {
            const bool aliased = next < n && kind(next) == TokenKind::KwAs;
            path.pop_back();
            lines.named.push_back({join_path(path), next - 1, aliased});
        }
    }
}

bool OccurrenceSearch::declares_top_level() const {
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < toks_.size(); ++i) {
        if (kind(i) == TokenKind::LBrace) ++depth;
        if (kind(i) == TokenKind::RBrace) --depth;
        // The name has to stand right after its keyword and outside every brace, so methods in an
        // impl body and locals in a function do not count.
        if (depth != 0 || kind(i + 1) != TokenKind::Identifier || toks_[i + 1].text != name_) continue;
        switch (kind(i)) {
            case TokenKind::KwFn: case TokenKind::KwStruct: case TokenKind::KwEnum: case TokenKind::KwLet:
            case TokenKind::KwTrait: case TokenKind::KwConst: case TokenKind::KwType:
            case TokenKind::KwStatic: case TokenKind::KwVariant:
                return true;
            // `let mut x` and `static mut X` declare; `&mut T` in a signature does not.
            case TokenKind::KwMut:
                if (i > 0 && (kind(i - 1) == TokenKind::KwLet || kind(i - 1) == TokenKind::KwStatic)) return true;
                break;
            default: break;
        }
    }
    return false;
}

// Is the name at k written as `module::name` of this module path?
bool OccurrenceSearch::after_module_path(size_t k, const std::vector<std::string>& module) const {
    // Walks backwards from the name, last module part first. For {"a", "b"} it expects `b ::`
    // before the name, then `a ::` before that. The `at < 2` test keeps the unsigned index from
    // wrapping near the start of the file.
    size_t at = k;
    for (size_t p = module.size(); p-- > 0;) {
        if (at < 2 || kind(at - 1) != TokenKind::ColonColon || kind(at - 2) != TokenKind::Identifier ||
            toks_[at - 2].text != module[p])
            return false;
        at -= 2;
    }
    // A further '::' in front means a longer path, so `x::a::b::name` is not a use of module
    // `a::b`.
    return !before_is(at, TokenKind::ColonColon);
}

// Every place the file's own top-level `name` is meant: outside the locals that hide it.
std::vector<Occurrence> OccurrenceSearch::run_free(const std::string& name) {
    if (toks_.empty() || name.empty()) return {};
    // Must be set before collect_bindings, which records only bindings spelled like `name_`;
    // resolve_bindings then turns those into the binding each token reaches.
    name_ = name;
    build_tables();
    collect_bindings();
    const std::vector<size_t> reach = resolve_bindings();
    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    for (size_t k = 0; k < toks_.size(); ++k) {
        const Token& t = toks_[k];
        if (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral) {
            // A local that hides the name is also what the words inside this string would mean, so
            // the whole string is passed over.
            if (reach[k] != npos) continue;
            scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
                if (length == name_.size() && lines[l].compare(from, length, name_) == 0 && lead_matches(before, '\0'))
                    out_.push_back({l, static_cast<int32_t>(from), false});
            });
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        const bool plain = !is_member_like(k);
        // A bare name counts only where no local binding reaches it. One written after '::' cannot
        // mean a local, so it is taken whatever is in scope.
        if ((plain && reach[k] == npos) || before_is(k, TokenKind::ColonColon))
            out_.push_back({t.line - 1, t.column - 1, is_declaration(k), plain && shorthand_at(k)});
    }
    // `out_` is a member, so without the move it would be copied; the search object is left spent
    // and serves one run.
    return std::move(out_);
}

std::vector<Occurrence> OccurrenceSearch::run_importer(const std::string& name, const std::string& module_name) {
    if (toks_.empty() || name.empty()) return {};
    name_ = name;
    build_tables();
    // A file that declares the name itself means its own.
    if (declares_top_level()) return {};
    const std::vector<std::string> module = split_path(module_name);
    ImportLines imports;
    read_imports(imports);
    std::vector<size_t> taken;
    bool brings_in = false;
    for (const auto& use : imports.named) {
        if (use.module != module_name) continue;
        taken.push_back(use.token);
        // `use m::foo as f` gives up the token on the import line but does not make a bare `foo`
        // mean the module's item.
        if (!use.aliased) brings_in = true;
    }
    for (const std::string& glob : imports.globs) brings_in = brings_in || glob == module_name;
    // Two degrees of access: `brings_in` lets the bare name count, while `paths` lets only
    // `module::name` count. A plain `import m` gives the second without the first.
    bool paths = brings_in;
    for (const std::string& imported : imports.imported) paths = paths || imported == module_name;
    if (taken.empty() && !paths) return {};

    const size_t n = toks_.size();
    std::vector<size_t> reach;
    // `reach` stays empty when the bare name is not brought in, so every read of it below is
    // guarded by `brings_in`.
    if (brings_in) {
        collect_bindings();
        reach = resolve_bindings();
    }
    std::vector<std::string> lines = split_lines(text_);
    LineScanners scanners;
    size_t next_use = 0;
    // Token order lets `next_use` move forward along with `k`, so the import-line tokens are
    // matched in a single pass.
    std::sort(taken.begin(), taken.end());
    for (size_t k = 0; k < n; ++k) {
        const Token& t = toks_[k];
        if (brings_in && (t.kind == TokenKind::StringLiteral || t.kind == TokenKind::MultiLineStringLiteral)) {
            if (reach[k] != npos) continue;
            scan_string_words_of(scanners, lines, k, [&](int32_t l, size_t from, size_t length, char before) {
                if (length == name_.size() && lines[l].compare(from, length, name_) == 0 && lead_matches(before, '\0'))
                    out_.push_back({l, static_cast<int32_t>(from), false});
            });
            continue;
        }
        if (t.kind != TokenKind::Identifier || t.text != name_) continue;
        bool use_line = false;
        while (next_use < taken.size() && taken[next_use] < k) ++next_use;
        if (next_use < taken.size() && taken[next_use] == k) use_line = true;
        bool take = use_line || (paths && after_module_path(k, module));
        bool shorthand = false;
        // Tried last: a bare use needs the name brought in, no member position and no local hiding
        // it. Only such a use can be a literal's shorthand entry.
        if (!take && brings_in && !is_member_like(k) && reach[k] == npos) {
            take = true;
            shorthand = shorthand_at(k);
        }
        // Never marked as a declaration, because a file that declares the name at top level has
        // already returned. Token positions are 1-based and occurrences 0-based.
        if (take) out_.push_back({t.line - 1, t.column - 1, false, shorthand});
    }
    return std::move(out_);
}

}  // namespace detail

using detail::is_word_byte;
using detail::is_word_start;
using detail::OccurrenceSearch;
using detail::plain_tokens;

std::vector<Occurrence> find_importer_occurrences(const std::string& text, const std::string& name,
                                                  const std::string& module) {
    // Each call builds its own search, since the name, bindings and results are kept in the
    // object.
    OccurrenceSearch search(text, plain_tokens(text));
    return search.run_importer(name, module);
}

std::vector<Occurrence> find_free_occurrences(const std::string& text, const std::string& name) {
    OccurrenceSearch search(text, plain_tokens(text));
    return search.run_free(name);
}

std::string module_name_of(const std::string& text, const std::string& path) {
    // The `module` line comes first, after blank lines and comments; the rest of the
    // file is not read.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (text.compare(i, 2, "//") != 0) break;
        i = text.find('\n', i);
        // A comment that runs to the end of the text has no newline. Left at npos, `i` would make
        // the `compare` after the loop throw; the text's size is a valid position.
        if (i == std::string::npos) i = text.size();
    }
    // The blank after the word is required, so an identifier such as `modules` is not taken for
    // the keyword.
    if (text.compare(i, 6, "module") == 0 && i + 6 < text.size() && (text[i + 6] == ' ' || text[i + 6] == '\t')) {
        size_t j = i + 6;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string name;
        // A lone ':' ends the name, since only a full "::" is accepted, and both of its bytes are
        // consumed together.
        while (j < text.size() && (is_word_byte(text[j]) || text.compare(j, 2, "::") == 0)) {
            if (text[j] == ':') {
                name += "::";
                j += 2;
            } else {
                name += text[j++];
            }
        }
        // A name that is empty or starts with a byte no word can start with is dropped, and the
        // file name decides instead.
        if (!name.empty() && is_word_start(name[0])) return name;
    }
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without a usable `module` line, "src/report.kest" gives "report", the same name read_imports
    // takes from a string import of that file. A file called just ".kest" keeps its name.
    if (file.size() > 5 && file.compare(file.size() - 5, 5, ".kest") == 0) file.erase(file.size() - 5);
    return file;
}

}  // namespace kest::lsp
