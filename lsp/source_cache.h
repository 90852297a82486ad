// The workspace files read from disk, kept between requests: a file whose size and
// modification time have not changed is neither read nor lexed again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/text/source_map.h"
#include "frontend/lexer/token.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

// One file as it was read: its URI and its text.
class CachedSource {
public:
    CachedSource(std::string uri, std::string text) : uri(std::move(uri)), text(std::move(text)) {}

    const std::string uri;
    const std::string text;
};

// Files by the path the scan found them under. Only the files of the latest scan are
// kept, so the cache holds no more than one scan may read.
class SourceCache {
public:
    using Time = std::filesystem::file_time_type;

    // Starts a scan: files not found again before end_scan() are forgotten.
    void begin_scan() { ++generation_; }
    void end_scan();

    // The file as kept, when it was read with this size and modification time.
    std::shared_ptr<const CachedSource> find(const std::string& path, std::uintmax_t size, Time modified);
    std::shared_ptr<const CachedSource> store(const std::string& path, std::uintmax_t size, Time modified,
                                              std::string uri, std::string text);
    // A file that is no longer read (grown past the size limit, or gone).
    void forget(const std::string& path) { entries_.erase(path); }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uintmax_t size = 0;
        Time modified;
        std::uint64_t generation = 0;
        std::shared_ptr<const CachedSource> source;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t generation_ = 0;
};

}  // namespace kest::lsp
