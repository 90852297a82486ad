// References and rename: not built yet, no occurrence is found.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_references(int id, const std::string& /*params*/) {
    send_result(id, "[]");
}

void LspServer::handle_rename(int id, const std::string& /*params*/) {
    send_null_result(id);
}

}  // namespace kest::lsp
