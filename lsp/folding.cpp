// Folding ranges: not built yet, nothing folds.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_folding_range(int id, const std::string& /*params*/) {
    send(compact_head(id) + ",\"result\":[]}");
}

}  // namespace kest::lsp
