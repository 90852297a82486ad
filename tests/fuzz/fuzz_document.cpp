// libFuzzer target: arbitrary bytes as the text of one document, through the
// whole analysis and the text of the notification that publishes its result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lsp/document_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kest::lsp::DocumentAnalysis analysis = kest::lsp::analyze_text(text);
    const std::string body = kest::lsp::publish_diagnostics_body("file:///fuzz.kest", analysis.diagnostics);
    // Every published message must be valid JSON text: no raw control byte may
    // reach the client.
    for (unsigned char c : body) {
        if (c < 0x20) __builtin_trap();
    }
    return 0;
}
