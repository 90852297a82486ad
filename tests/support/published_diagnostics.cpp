/*
 * Runs the language server's analysis on one text in memory and reads the diagnostics back out of
 * the JSON it wrote. The reader is a plain text scan, not a JSON parser, so it relies on the
 * server's exact spacing and on the key order range, severity, message.
 */
#include "support/published_diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lsp/server.h"

namespace kest::testing {

namespace {

// Reads the number after `key` at or after `from`; -1 when there is none.
long number_after(const std::string& body, const std::string& key, size_t& from) {
    // `from` moves past the number on success and stays put when the key is missing, so successive
    // calls read successive fields.
    const size_t at = body.find(key, from);
    if (at == std::string::npos) return -1;
    size_t i = at + key.size();
    long value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') value = value * 10 + (body[i++] - '0');
    from = i;
    return value;
}

}  // namespace

std::vector<std::string> published_diagnostics(const std::string& text) {
    std::istringstream in;
    std::ostringstream out;
    lsp::LspServer server(in, out);
    const std::string uri = "file:///w/test.kest";
    // The text is stored directly, with no client message, and must be there before the analysis
    // looks it up by URI.
    server.documents[uri] = text;
    server.analyze_document(uri);
    return published_of(out.str());
}

std::vector<std::string> published_of(const std::string& body) {
    std::vector<std::string> result;
    size_t at = 0;
    while ((at = body.find("{\"range\": {\"start\": {\"line\": ", at)) != std::string::npos) {
        const long line = number_after(body, "\"line\": ", at);
        const long column = number_after(body, "\"character\": ", at);
        const long severity = number_after(body, "\"severity\": ", at);
        size_t i = body.find("\"message\": \"", at);
        if (i == std::string::npos) break;
        // Skips the 12 characters of the key, colon, space and opening quote.
        i += 12;
        std::string message;
        for (; i < body.size() && body[i] != '"'; ++i) {
            if (body[i] == '\\' && i + 1 < body.size()) {
                const char e = body[++i];
                // An escaped quote or backslash stands for itself.
                message += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            } else {
                message += body[i];
            }
        }
        at = i;
        result.push_back(std::string(severity == 1 ? "error " : severity == 2 ? "warning " : "? ") +
                         std::to_string(line + 1) + ":" + std::to_string(column + 1) + " " + message);
    }
    return result;
}

void expect_rows(const std::vector<PublishedRow>& rows) {
    for (const auto& r : rows) EXPECT_EQ(published_diagnostics(r.source), r.expected) << r.source;
}

}  // namespace kest::testing
