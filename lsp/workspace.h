// Paths of the workspace: URIs to file names, and keys that identify a file.
#pragma once

#include <string>
#include <string_view>

namespace kest::lsp {

// The file-system path a URI names: JSON escapes decoded, "file://" removed,
// %XX decoded, and the "/" before a drive letter dropped.
std::string uri_to_path(std::string_view uri);

// A key that is the same for every spelling of one file's path: weakly
// canonical (lexically normal when that fails), lower-cased.
std::string path_key(const std::string& path);

// The text without a leading UTF-8 byte-order mark. Editors drop the mark from the
// buffer they show, so every position exchanged for such a file counts without it.
void drop_byte_order_mark(std::string& text);

// The URI of a file found on disk: "file://" and the percent-encoded path.
std::string path_to_uri(const std::string& path);

}  // namespace kest::lsp
