// Process entry: one server on standard input and output.
#include <iostream>

#include "lsp/server.h"

int main() {
    // The server is the only user of the standard streams.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    kest::lsp::LspServer server;
    server.run();
    return 0;
}
