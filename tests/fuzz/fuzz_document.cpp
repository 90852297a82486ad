// libFuzzer target: arbitrary bytes as the text of one document, through the
// server's whole analysis and the notification that publishes its result.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in;
    std::ostringstream out;
    kest::lsp::LspServer server(in, out);
    const std::string uri = "file:///fuzz.kest";
    server.documents[uri] = std::string(reinterpret_cast<const char*>(data), size);
    server.analyze_document(uri);

    // Exactly one framed notification, and its JSON carries no raw control byte.
    const std::string sent = out.str();
    const size_t body = sent.find("\r\n\r\n");
    if (sent.rfind("Content-Length: ", 0) != 0 || body == std::string::npos) __builtin_trap();
    for (size_t i = body + 4; i < sent.size(); ++i) {
        if (static_cast<unsigned char>(sent[i]) < 0x20) __builtin_trap();
    }
    return 0;
}
