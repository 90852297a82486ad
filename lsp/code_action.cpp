// Code actions: not built yet, none is offered.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_code_action(int id, const std::string& /*params*/) {
    send(compact_head(id) + ",\"result\":[]}");
}

}  // namespace kest::lsp
