// Completion: not built yet, the list is empty.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_completion(int id, const std::string& /*params*/) {
    send(spaced_head(id) + ", \"result\": []}");
}

}  // namespace kest::lsp
