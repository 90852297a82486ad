// Whole-document formatting: not built yet, answers null.
#include <string>

#include "lsp/json_text.h"
#include "lsp/server.h"

namespace kest::lsp {

void LspServer::handle_formatting(int id, const std::string& /*params*/) {
    send_result(id, "null");
}

}  // namespace kest::lsp
