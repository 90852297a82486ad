#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lsp/server.h"

using namespace kest::lsp;

namespace {

std::string initialize_message(int id, const std::string& params) {
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"initialize\",\"params\":" + params + "}";
}

}  // namespace

// The workspace root that "initialize" leaves behind: the scan for other
// sources starts there, so a wrong root silently loses cross-file results.
TEST(Initialize, RootPathFromRootUri) {
    struct Case { std::string before, params, after; };
    const Case cases[] = {
        {"", R"({"processId":1,"rootUri":"file:///c%3A/work","capabilities":{}})", "c:/work"},
        {"", R"({"rootUri":"file:///home/u/my%20proj"})", "/home/u/my proj"},
        // Neovim escapes every slash inside its JSON.
        {"", R"({"rootUri":"file:\/\/\/home\/u\/proj"})", "/home/u/proj"},
        {"/old", R"({"rootUri":"file:///new"})", "/new"},
        // No usable root keeps the one there was, also when another string follows a null.
        {"/kept", R"({"rootUri":null,"rootPath":"/elsewhere","capabilities":{}})", "/kept"},
        {"/kept", R"({"rootUri":"","capabilities":{}})", "/kept"},
        {"/kept", R"({"capabilities":{}})", "/kept"},
        {"/kept", "[]", "/kept"},
    };
    for (const Case& c : cases) {
        std::istringstream in;
        std::ostringstream out;
        LspServer server(in, out);
        server.root_path = c.before;
        server.handle_message(initialize_message(1, c.params));
        EXPECT_EQ(server.root_path, c.after) << c.params;
        // Exactly one reply, whatever the params.
        EXPECT_EQ(out.str().rfind("Content-Length: 1156\r\n\r\n{\n", 0), 0u) << c.params;
    }
}

TEST(Initialize, ReplyLengthFollowsTheId) {
    std::istringstream in;
    std::ostringstream out;
    LspServer server(in, out);
    server.handle_message(initialize_message(12345, "{}"));
    const std::string reply = out.str();
    const std::string head = "Content-Length: 1160\r\n\r\n";
    ASSERT_EQ(reply.rfind(head, 0), 0u);
    EXPECT_EQ(reply.size() - head.size(), 1160u);
    EXPECT_EQ(reply.substr(head.size(), 42 + 5), "{\n        \"jsonrpc\": \"2.0\",\n        \"id\": 12345");
}
