// "initialize" and "shutdown"; "initialized" and "exit" only set a flag in the dispatcher.
#include <string>

#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace kest::lsp {

namespace {

// The editor relies on this text byte for byte; the token type and modifier
// positions are the numbers the semantic-tokens handler sends.
constexpr const char* kInitializeHead = "{\n        \"jsonrpc\": \"2.0\",\n        \"id\": ";
constexpr const char* kInitializeResult = R"(,
        "result": {
            "capabilities": {
                "textDocumentSync": 1,
                "hoverProvider": true,
                "completionProvider": {
                    "triggerCharacters": [".", ":", "<"]
                },
                "definitionProvider": true,
                "renameProvider": true,
                "referencesProvider": true,
                "documentFormattingProvider": true,
                "codeActionProvider": true,
                "inlayHintProvider": true,
                "foldingRangeProvider": true,
                "semanticTokensProvider": {
                    "legend": {
                        "tokenTypes": ["keyword","function","type","variable","parameter","property","number","string","comment","macro","enumMember","method","namespace"],
                        "tokenModifiers": ["declaration", "readonly", "defaultLibrary"]
                    },
                    "full": true
                }
            },
            "serverInfo": {
                "name": "kest-lsp",
                "version": "0.1.0"
            }
        }
    })";

}  // namespace

void LspServer::handle_initialize(const RequestId& id, const std::string& params) {
    const std::string root_uri = std::string(JsonValue(params)["rootUri"].string_raw());
    if (!root_uri.empty()) root_path = uri_to_path(root_uri);
    send(kInitializeHead + id.text() + kInitializeResult);
}

void LspServer::handle_shutdown(const RequestId& id) {
    send(spaced_head(id) + ", \"result\": null}");
}

}  // namespace kest::lsp
