/*
 * Keeps files by path, each stamped with the number of the scan that last touched it. A hit in
 * find() or a store() renews the stamp, and end_scan() drops the entries left with an older one.
 */
#include "lsp/source_cache.h"

#include "lsp/occurrences.h"

namespace kest::lsp {

void SourceCache::end_scan() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.generation != generation_) {
            // erase() returns the next valid iterator; advancing the erased one would be
            // undefined.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<const CachedSource> SourceCache::find(const std::string& path, std::uintmax_t size, Time modified) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return nullptr;
    // Any difference counts, an earlier time included.
    if (it->second.size != size || it->second.modified != modified) {
        entries_.erase(it);
        return nullptr;
    }
    it->second.generation = generation_;
    return it->second.source;
}

std::shared_ptr<const CachedSource> SourceCache::store(const std::string& path, std::uintmax_t size, Time modified,
                                                       std::string uri, std::string text) {
    Entry& entry = entries_[path];
    entry.size = size;
    entry.modified = modified;
    entry.generation = generation_;
    entry.source = std::make_shared<const CachedSource>(std::move(uri), std::move(text));
    return entry.source;
}

}  // namespace kest::lsp
