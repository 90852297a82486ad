// Inlay hints: not built yet, none is shown.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_inlay_hint(int id, const std::string& /*params*/) {
    send(compact_head(id) + ",\"result\":[]}");
}

}  // namespace kest::lsp
