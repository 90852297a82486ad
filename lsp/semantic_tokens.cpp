// Semantic tokens: not built yet, no token is classified.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_semantic_tokens(int id, const std::string& /*params*/) {
    send(compact_head(id) + ",\"result\":{\"data\":[]}}");
}

}  // namespace kest::lsp
