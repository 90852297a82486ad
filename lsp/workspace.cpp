// The other .kest sources of the project, for cross-file references and rename.
#include "lsp/workspace.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "frontend/limits.h"
#include "lsp/json_text.h"
#include "lsp/server.h"

namespace fs = std::filesystem;

namespace kest::lsp {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Build output, dependency folders and hidden folders hold no sources of the project.
bool is_skipped_directory(const std::string& name) {
    return name == "build" || name == "target" || name == "node_modules" || (!name.empty() && name[0] == '.');
}

// The whole file ("" when it cannot be opened) without a byte-order mark, or false
// when it holds more than `limit` bytes: the size seen before opening may have grown
// since. `bytes` receives the size read, mark included.
bool read_file(const fs::path& path, std::size_t limit, std::string& text, std::size_t& bytes) {
    text.clear();
    bytes = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return false;
    }
    bytes = text.size();
    drop_byte_order_mark(text);
    return true;
}

// Whether the canonical path `target` lies inside the canonical directory `root`.
bool lies_inside(const fs::path& root, const fs::path& target) {
    auto t = target.begin();
    for (const fs::path& part : root) {
        if (t == target.end() || *t != part) return false;
        ++t;
    }
    return true;
}

}  // namespace

std::string uri_to_path(std::string_view uri) {
    // A client may escape characters of the URI in its JSON (Neovim writes
    // file:\/\/\/a.kest); the path is made of the decoded text.
    const std::string decoded = json_unescape(uri);
    std::string_view rest = decoded;
    if (rest.size() >= 7 && rest.substr(0, 7) == "file://") rest.remove_prefix(7);
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size()) {
            int hi = hex_digit(rest[i + 1]);
            int lo = hex_digit(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                path += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    // /C:/work names the drive path C:/work.
    if (path.size() > 2 && path[0] == '/' && is_ascii_letter(path[1]) && path[2] == ':') path.erase(0, 1);
    return path;
}

std::string path_key(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    fs::path absolute = fs::absolute(p, ec);
    std::string key;
    if (!ec) {
        fs::path canonical = fs::weakly_canonical(absolute, ec);
        if (!ec) key = canonical.string();
    }
    if (ec || key.empty()) key = p.lexically_normal().string();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

void drop_byte_order_mark(std::string& text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

std::string path_to_uri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    if (!path.empty() && path[0] != '/') uri += '/';
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        bool plain = is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/' ||
                     c == ':' || c == '_' || c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0xF];
        }
    }
    return uri;
}

std::vector<std::pair<std::string, std::string>> LspServer::workspace_sources(const std::string& current_uri) const {
    std::vector<std::pair<std::string, std::string>> result;
    for (const WorkspaceSource& source : workspace_source_list(current_uri)) result.emplace_back(source.uri, *source.text);
    return result;
}

std::vector<WorkspaceSource> LspServer::workspace_source_list(const std::string& current_uri) const {
    std::vector<WorkspaceSource> result;
    const std::string current_path = uri_to_path(current_uri);
    const std::string current_key = path_key(current_path);

    // Open documents first, each file once (two URIs may name the same file).
    std::map<std::string, std::string> open_by_key;
    for (const auto& [uri, text] : documents) open_by_key[path_key(uri_to_path(uri))] = uri;
    std::set<std::string> seen{current_key};
    for (const auto& [key, uri] : open_by_key) {
        if (seen.insert(key).second) result.push_back({uri, &documents.at(uri), nullptr});
    }

    fs::path root = root_path.empty() ? fs::path(current_path).parent_path() : fs::path(root_path);
    std::error_code ec;
    // A bare file-system root would mean scanning the whole disk.
    if (root.empty() || !fs::is_directory(root, ec) || ec || root.relative_path().empty()) return result;

    // A file link is followed only into the workspace itself: a rename edits every
    // file found here, and an edit for a link to a file outside would be written
    // through the link by the editor. Directory links are never followed.
    std::error_code root_ec;
    const fs::path canonical_root = fs::canonical(root, root_ec);
    auto link_stays_inside = [&](const fs::directory_entry& entry) {
        std::error_code link_ec;
        if (!entry.is_symlink(link_ec)) return !link_ec;
        if (root_ec) return false;
        const fs::path target = fs::canonical(entry.path(), link_ec);
        return !link_ec && lies_inside(canonical_root, target);
    };
    auto small_enough = [](const fs::directory_entry& entry) {
        std::error_code size_ec;
        const std::uintmax_t size = entry.file_size(size_ec);
        return !size_ec && size <= frontend::kMaxWorkspaceFileBytes;
    };

    // A file read before and unchanged since (same size, same modification time) is
    // taken from the cache, tokens and all; what this scan does not find is dropped.
    auto read_source = [&](const fs::directory_entry& entry) -> std::shared_ptr<const CachedSource> {
        const std::string path = entry.path().string();
        std::error_code stat_ec;
        const std::uintmax_t size = entry.file_size(stat_ec);
        const fs::file_time_type modified = stat_ec ? fs::file_time_type{} : entry.last_write_time(stat_ec);
        if (!stat_ec) {
            if (auto kept = disk_sources_.find(path, size, modified)) return kept;
        }
        std::string text;
        std::size_t bytes = 0;
        if (!read_file(entry.path(), frontend::kMaxWorkspaceFileBytes, text, bytes)) {
            disk_sources_.forget(path);
            return nullptr;
        }
        // A file that could not be opened, or changed while it was read, is not kept.
        if (stat_ec || bytes != size) return std::make_shared<const CachedSource>(path_to_uri(path), std::move(text));
        return disk_sources_.store(path, size, modified, path_to_uri(path), std::move(text));
    };
    disk_sources_.begin_scan();

    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    const fs::recursive_directory_iterator end;
    int files = 0;
    int visited = 0;
    while (!ec && it != end) {
        if (files >= frontend::kMaxWorkspaceFiles || visited >= frontend::kMaxWorkspaceEntries) break;
        const fs::directory_entry& entry = *it;
        std::error_code entry_ec;
        if (entry.is_directory(entry_ec)) {
            if (is_skipped_directory(entry.path().filename().string())) it.disable_recursion_pending();
        } else if (entry.path().extension() == ".kest" && entry.is_regular_file(entry_ec) &&
                   link_stays_inside(entry) && small_enough(entry)) {
            // Only regular files: reading a FIFO or a device would block the
            // single thread for ever. A dangling link is no regular file.
            ++files;
            const std::string key = path_key(entry.path().string());
            if (seen.insert(key).second) {
                if (auto source = read_source(entry)) result.push_back({source->uri, &source->text, source});
            }
        }
        it.increment(ec);
        ++visited;
    }
    disk_sources_.end_scan();
    return result;
}

}  // namespace kest::lsp
