// libFuzzer target: arbitrary bytes as the server's standard input, so that the
// framing, the headers and the reading of every JSON field meet hostile input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "lsp/json_value.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    {
        kest::lsp::LspServer server(in, out);
        server.run();
    }
    // Whatever came in, what goes out is whole frames of valid JSON without raw control bytes.
    const std::string sent = out.str();
    constexpr std::string_view kHead = "Content-Length: ";
    size_t at = 0;
    while (at < sent.size()) {
        if (sent.compare(at, kHead.size(), kHead) != 0) __builtin_trap();
        size_t i = at + kHead.size();
        size_t length = 0;
        while (i < sent.size() && sent[i] >= '0' && sent[i] <= '9') length = length * 10 + (sent[i++] - '0');
        if (sent.compare(i, 4, "\r\n\r\n") != 0 || i + 4 + length > sent.size()) __builtin_trap();
        const std::string_view body(sent.data() + i + 4, length);
        if (!kest::lsp::json_is_valid(body)) __builtin_trap();
        for (char c : body) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != ' ') __builtin_trap();
        }
        at = i + 4 + length;
    }
    return 0;
}
