// Go to definition: not built yet, every position answers null.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_definition(int id, const std::string& /*params*/) {
    send(spaced_head(id) + ", \"result\": null}");
}

}  // namespace kest::lsp
