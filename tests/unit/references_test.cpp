// References and rename through the server object: replies compared as exact text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lsp/server.h"
#include "lsp/workspace.h"

namespace fs = std::filesystem;
using kest::lsp::LspServer;
using kest::lsp::path_to_uri;

namespace {

// Gives each test its own temporary workspace directory and a server writing to a string stream.
// Open documents are put straight into server.documents and files on disk come from write(). Tests
// call the handlers directly, so the input stream stays empty, and then take the answer with
// reply().
class References : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // root may be taken from that string only after the call.
        std::string pattern = (fs::temp_directory_path() / "kest_refs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        server.root_path = root.string();
    }
    void TearDown() override {
        // With the error_code overload a directory that cannot be removed neither throws nor fails
        // the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& relative, const std::string& text) {
        fs::path p = root / relative;
        // Creates the folders in between, so "lib/disk.kest" works without further setup.
        fs::create_directories(p.parent_path());
        // Binary mode keeps each "\n" a single byte, so sizes are the same on every platform. The
        // temporary stream closes at the end of the statement, which puts the text on disk before
        // a handler reads it or a test sets the file time. An existing file is replaced.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string uri(const std::string& relative) const { return path_to_uri((root / relative).string()); }

    // The body of the one framed reply written since the last call.
    std::string reply() {
        std::string all = out.str();
        // Empties the stream so that the next call sees only what is written after this one. A
        // test that skips reply() after one request would find two frames in the next.
        out.str("");
        size_t start = all.find("\r\n\r\n");
        // The blank line ends the frame's header. If there is none, the whole text comes back, so
        // a failed comparison shows what was really written.
        return start == std::string::npos ? all : all.substr(start + 4);
    }
    // The outer object is left open on purpose: the caller appends further members such as context
    // or newName and then the closing "}".
    std::string position(const std::string& u, int line, int character) {
        return "{\"textDocument\":{\"uri\":\"" + u + "\"},\"position\":{\"line\":" + std::to_string(line) +
               ",\"character\":" + std::to_string(character) + "}";
    }
    static std::string loc(const std::string& u, int line, int character, int length) {
        return "{\"uri\":\"" + u + "\",\"range\":{\"start\":{\"line\":" + std::to_string(line) +
               ",\"character\":" + std::to_string(character) + "},\"end\":{\"line\":" + std::to_string(line) +
               ",\"character\":" + std::to_string(character + length) + "}}}";
    }

    fs::path root;
    std::istringstream in;
    std::ostringstream out;
    // Members are initialized in the order they are declared, so both streams must stand above the
    // server that is built from them.
    LspServer server{in, out};
};

const char* kMain = "pub fn area(r: f32) -> f32 {\n    return r * r\n}\nfn main() {\n    let a = area(1.0)\n}\n";

}  // namespace

TEST_F(References, IncludeDeclarationInEitherSpelling) {
    server.documents[uri("main.kest")] = "fn main() {\n    let total = 1\n    print(total)\n}\n";
    const std::string expected_all =
        "[" + loc(uri("main.kest"), 1, 8, 5) + "," + loc(uri("main.kest"), 2, 10, 5) + "]";
    const std::string expected_uses = "[" + loc(uri("main.kest"), 2, 10, 5) + "]";
    struct Case { const char* context; const std::string* expected; };
    // Each context starts with its own comma because it is appended to the open object from
    // position(). A request without a context counts as including the declaration, and false must
    // be understood with and without a space after the colon.
    const Case cases[] = {
        {"", &expected_all},
        {",\"context\":{\"includeDeclaration\":true}", &expected_all},
        {",\"context\":{\"includeDeclaration\":false}", &expected_uses},
        {",\"context\":{\"includeDeclaration\": false}", &expected_uses},
    };
    for (const auto& c : cases) {
        server.handle_references(4, position(uri("main.kest"), 2, 11) + c.context + "}");
        EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":4,\"result\":" + *c.expected + "}") << c.context;
    }
}

TEST_F(References, PublicNameReachesOpenDocumentsAndWorkspaceFilesOnce) {
    server.documents[uri("main.kest")] = kMain;
    server.documents[uri("open.kest")] = "use main::area\nfn other() {\n    area(2.0)\n}\n";
    // Both open documents also exist on disk with other text. The open text has to win: reading
    // this copy as well would add hits for its two area words.
    write("main.kest", "stale copy on disk: area area\n");
    write("open.kest", "stale copy on disk\n");
    write("lib/disk.kest", "use main::area\nfn third() {\n    let x = area(3.0) + area(4.0)\n}\n");
    write("lib/own.kest", "use main::area\nfn area() {}\nfn f() { area() }\n");  // declares the name itself
    // The request starts from the call, not the declaration. The reply lists the requesting
    // document first, then the other open one, then the file on disk, each in text order.
    // lib/own.kest is absent, although it has the use line, because its area is its own function.
    server.handle_references(1, position(uri("main.kest"), 4, 13) + "}");
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":[" + loc(uri("main.kest"), 0, 7, 4) + "," +
                           loc(uri("main.kest"), 4, 12, 4) + "," + loc(uri("open.kest"), 0, 10, 4) + "," +
                           loc(uri("open.kest"), 2, 4, 4) + "," + loc(uri("lib/disk.kest"), 0, 10, 4) + "," +
                           loc(uri("lib/disk.kest"), 2, 12, 4) + "," + loc(uri("lib/disk.kest"), 2, 24, 4) + "]}");
}

TEST_F(References, PrivateNameStaysInItsDocument) {
    // Without pub the name is not looked up elsewhere, so the call in disk.kest stays out of the
    // reply although it is spelled the same.
    server.documents[uri("main.kest")] = "fn area() {}\nfn main() { area() }\n";
    write("disk.kest", "fn g() { area() }\n");
    server.handle_references(2, position(uri("main.kest"), 0, 4) + "}");
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":[" + loc(uri("main.kest"), 0, 3, 4) + "," +
                           loc(uri("main.kest"), 1, 12, 4) + "]}");
}

TEST_F(References, RenameEditsEveryDocumentThatUsesThePublicName) {
    server.documents[uri("main.kest")] = kMain;
    write("disk.kest", "use main::area\nfn g() {\n    area(1.0)\n}\n");
    // A file without the name must not appear under changes at all, not even with an empty list.
    write("none.kest", "fn h() {}\n");
    server.handle_rename(3, position(uri("main.kest"), 0, 8) + ",\"newName\":\"surface\"}");
    // The range covers the old name, so its length is the 4 of "area" whatever the length of the
    // new name. Every range refers to the text before any edit is applied.
    auto edit = [](int line, int character) {
        return "{\"range\":{\"start\":{\"line\":" + std::to_string(line) + ",\"character\":" +
               std::to_string(character) + "},\"end\":{\"line\":" + std::to_string(line) +
               ",\"character\":" + std::to_string(character + 4) + "}},\"newText\":\"surface\"}";
    };
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":{\"changes\":{\"" + uri("main.kest") + "\":[" +
                           edit(0, 7) + "," + edit(4, 12) + "],\"" + uri("disk.kest") + "\":[" + edit(0, 10) +
                           "," + edit(2, 4) + "]}}}");
}

TEST_F(References, RenameInsideInterpolation) {
    server.documents[uri("main.kest")] = "fn main() {\n    let name = 1\n    print(\"{name}\")\n}\n";
    server.handle_rename(5, position(uri("main.kest"), 1, 9) + ",\"newName\":\"who\"}");
    std::string body = reply();
    // The braces hold code inside a string: in print("{name}") the name begins at character 12,
    // after the quote and the brace. Only the start positions are looked for, so the order of the
    // edits does not matter here.
    EXPECT_NE(body.find("{\"start\":{\"line\":2,\"character\":12}"), std::string::npos) << body;
    EXPECT_NE(body.find("{\"start\":{\"line\":1,\"character\":8}"), std::string::npos) << body;
}

// A refused rename answers an error that says why: null would read as "nothing to
// change", and the editor would report the rename as done.
TEST_F(References, RefusedRenamesAnswerAnError) {
    server.documents[uri("main.kest")] = kMain;
    // Refused are the empty name, a leading digit, characters outside a name, a lone underscore,
    // and words the language uses, including those of the beginner syntax such as say and make.
    const char* names[] = {"",      "1abc", "a-b",   "fn",    "let",   "match", "None", "true", "_",
                           "a b",   "is",   "make",  "say",   "ask",   "repeat", "times", "every", "frame",
                           "fade",  "each"};
    for (const char* name : names) {
        server.handle_rename(6, position(uri("main.kest"), 0, 8) + ",\"newName\":\"" + name + "\"}");
        // -32602 is the JSON-RPC code for invalid parameters. None of these names needs escaping,
        // so they can be pasted into the expected text as they are.
        EXPECT_EQ(reply(), std::string("{\"jsonrpc\":\"2.0\",\"id\":6,\"error\":{\"code\":-32602,\"message\":\"'") +
                               name + "' is not a valid name\"}}")
            << name;
    }
    // Reserved words are refused only as whole names: island begins with is and saying with say,
    // yet both pass. An underscore in front and a digit at the end are fine too.
    for (const char* name : {"_area2", "island", "saying"}) {
        server.handle_rename(7, position(uri("main.kest"), 0, 8) + ",\"newName\":\"" + name + "\"}");
        EXPECT_NE(reply().find(std::string("\"newText\":\"") + name + "\""), std::string::npos) << name;
    }
    // No identifier at the position, or a document that is not open.
    const std::string no_name = "{\"jsonrpc\":\"2.0\",\"id\":8,\"error\":{\"code\":-32602,\"message\":\"no name to rename here\"}}";
    server.handle_rename(8, position(uri("main.kest"), 2, 0) + ",\"newName\":\"x\"}");
    EXPECT_EQ(reply(), no_name);
    server.handle_rename(8, position(uri("closed.kest"), 0, 0) + ",\"newName\":\"x\"}");
    EXPECT_EQ(reply(), no_name);
    // The new name is quoted in the message as JSON wants it.
    server.handle_rename(8, position(uri("main.kest"), 0, 8) + ",\"newName\":\"a\\\"b\"}");
    // The request carries a\"b, which decodes to a"b and is refused for its quote. The message
    // must escape that quote again, or the reply would not be valid JSON.
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":8,\"error\":{\"code\":-32602,\"message\":\"'a\\\"b' is not a valid name\"}}");
    // Unlike rename, references on a document that is not open answers an empty list and no error.
    server.handle_references(9, position(uri("closed.kest"), 0, 0) + "}");
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":[]}");
}

// The macro: renaming $x in the body keeps the '$' and renames the parameter
// with its uses; a public function of the same name elsewhere is not touched.
TEST_F(References, RenameOfAMacroParameterStaysInItsDefinition) {
    server.documents[uri("main.kest")] = "macro sq($x: expr) => $x * $x\npub fn x() -> i32 {\n    return sq!(2)\n}\n";
    write("disk.kest", "fn g() {\n    x()\n}\n");
    // Character 23 is the x of the first $x in the body, with its '$' at 22. The three edits at
    // 10, 23 and 28 are one character long and start after the '$', which is how the sign
    // survives.
    server.handle_rename(3, position(uri("main.kest"), 0, 23) + ",\"newName\":\"v\"}");
    auto edit = [](int character) {
        return "{\"range\":{\"start\":{\"line\":0,\"character\":" + std::to_string(character) +
               "},\"end\":{\"line\":0,\"character\":" + std::to_string(character + 1) + "}},\"newText\":\"v\"}";
    };
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":{\"changes\":{\"" + uri("main.kest") + "\":[" +
                           edit(10) + "," + edit(23) + "," + edit(28) + "]}}}");
    // Asked from the parameter itself, references finds the same three places, so both requests
    // agree on where the macro's x ends and the function x begins.
    server.handle_references(4, position(uri("main.kest"), 0, 10) + "}");
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":4,\"result\":[" + loc(uri("main.kest"), 0, 10, 1) + "," +
                           loc(uri("main.kest"), 0, 23, 1) + "," + loc(uri("main.kest"), 0, 28, 1) + "]}");
}

// Files on disk are kept between requests, keyed by path, size and modification time:
// an unchanged file is not read again (here its bytes change behind the cache's back,
// with size and time put back), while a new time or size makes it read afresh.
TEST_F(References, UnchangedWorkspaceFilesAreNotReadAgain) {
    server.documents[uri("main.kest")] = kMain;
    write("disk.kest", "use main::area\nfn g() {\n    area(1.0)\n}\n");
    const fs::path disk = root / "disk.kest";
    // Read back from the file system instead of taken from a clock, so that restoring it later
    // gives exactly the time the first request saw.
    const auto written = fs::last_write_time(disk);
    const std::string own = loc(uri("main.kest"), 0, 7, 4) + "," + loc(uri("main.kest"), 4, 12, 4) + "," +
                            loc(uri("disk.kest"), 0, 10, 4);
    const std::string with_disk =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":[" + own + "," + loc(uri("disk.kest"), 2, 4, 4) + "]}";
    const std::string without_disk = "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":[" + own + "]}";
    const std::string request = position(uri("main.kest"), 4, 13) + "}";

    server.handle_references(1, request);
    EXPECT_EQ(reply(), with_disk);

    // bbbb is as long as area, so the size stays the same and, with the time restored, nothing in
    // the key shows the change. The old answer, still with the call, is the proof that the file
    // was not read.
    write("disk.kest", "use main::area\nfn g() {\n    bbbb(1.0)\n}\n");
    fs::last_write_time(disk, written);
    server.handle_references(1, request);
    EXPECT_EQ(reply(), with_disk) << "the file was read again";
    // The second part of the entry is the source text, which is still the first version and not
    // the bytes now on disk.
    EXPECT_EQ(server.workspace_sources(uri("main.kest")).at(0).second, "use main::area\nfn g() {\n    area(1.0)\n}\n");

    // Only the time changes now. The fresh read finds bbbb, so the call disappears from the reply.
    fs::last_write_time(disk, written + std::chrono::seconds(1));
    server.handle_references(1, request);
    EXPECT_EQ(reply(), without_disk) << "a new modification time did not read the file";

    const auto later = fs::last_write_time(disk);
    // The line grows by the 12 bytes of " + area(2.0)" while the time is put back, so the size
    // alone must cause the read. The second call is then found at character 16.
    write("disk.kest", "use main::area\nfn g() {\n    area(1.0) + area(2.0)\n}\n");
    fs::last_write_time(disk, later);
    server.handle_references(1, request);
    EXPECT_EQ(reply(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":[" + own + "," + loc(uri("disk.kest"), 2, 4, 4) +
                           "," + loc(uri("disk.kest"), 2, 16, 4) + "]}")
        << "a new size did not read the file";
}

// A workspace file in beginner syntax is renamed whole, each edit at the bytes the user
// wrote: a say line, a line below a make block that the rewriting joins, and an
// interpolation inside a triple-quoted string; asked twice, the answer stays the same.
TEST_F(References, RenameReachesEveryUseInABeginnerFile) {
    server.documents[uri("main.kest")] = kMain;
    write("game.kest",
          "use main::area\n"
          "let v = make 2 {\n"
          "    area(1.0)\n"
          "}\n"
          "say area(2.0)\n"
          "report = \"\"\"\n"
          "total: {area(3.0)}\n"
          "\"\"\"\n");
    const std::string expected = "\"" + uri("game.kest") +
                                 "\":[{\"range\":{\"start\":{\"line\":0,\"character\":10},\"end\":{\"line\":0,"
                                 "\"character\":14}},\"newText\":\"surface\"},"
                                 "{\"range\":{\"start\":{\"line\":2,\"character\":4},\"end\":{\"line\":2,"
                                 "\"character\":8}},\"newText\":\"surface\"},{\"range\":{\"start\":{\"line\":4,"
                                 "\"character\":4},\"end\":{\"line\":4,\"character\":8}},\"newText\":\"surface\"},"
                                 "{\"range\":{\"start\":{\"line\":6,\"character\":8},\"end\":{\"line\":6,"
                                 "\"character\":12}},\"newText\":\"surface\"}]";
    // The id is not part of the fragment, so both replies are held to the same text. The second
    // request must neither see edits from the first nor shift positions that were already mapped
    // back.
    for (int id : {4, 5}) {
        server.handle_rename(id, position(uri("main.kest"), 0, 8) + ",\"newName\":\"surface\"}");
        std::string body = reply();
        EXPECT_NE(body.find(expected), std::string::npos) << body;
    }
}
