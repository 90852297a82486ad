// The diagnostics the server publishes for one document, read back as text, for
// tests that drive the analysis through the server as an editor would.
#pragma once

#include <string>
#include <vector>

namespace kest::testing {

// Opens `text` as a document, analyses it and returns the published list, each
// entry as "error 3:13 message" or "warning 3:13 message" with the 1-based
// position an editor shows, in the order the server sent them.
std::vector<std::string> published_diagnostics(const std::string& text);

// The same list read out of the body the server wrote for one notification.
std::vector<std::string> published_of(const std::string& body);

// A whole program and the exact list it must publish.
struct PublishedRow {
    const char* source;
    std::vector<std::string> expected;
};

// Checks every row through the server, naming the program of a row that differs.
void expect_rows(const std::vector<PublishedRow>& rows);

}  // namespace kest::testing
