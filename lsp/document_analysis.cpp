// Analysis of one stored document into its published diagnostics. The front
// end does not exist yet, so every document publishes an empty list.
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::analyze_document(const std::string& uri) {
    if (documents.find(uri) == documents.end()) return;
    publish_diagnostics(uri, {});
}

}  // namespace kest::lsp
