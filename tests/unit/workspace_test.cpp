/*
 * Checks how file URIs and paths turn into each other, and how the server gathers the `.kest`
 * sources around a document from open editors and from disk. A fixture gives each workspace test
 * an empty folder and a server on string streams. A test first writes files and sets `root_path`
 * and `documents`, then calls `workspace_sources` with the URI of the current document, which is
 * left out of the result. The files, links and FIFO are real ones, so the tests need a POSIX
 * system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/limits.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace fs = std::filesystem;
using namespace kest::lsp;

TEST(UriToPath, DecodesUris) {
    struct Case { std::string uri, want; };
    const Case cases[] = {
        {"file:///c%3A/work/a.kest", "c:/work/a.kest"},
        {"file:///C:/work", "C:/work"},
        {"file:///home/u/a%20b.kest", "/home/u/a b.kest"},
        {"file:///home/u/%e2%82%ac.kest", "/home/u/\xe2\x82\xac.kest"},
        {"/plain/x%41", "/plain/xA"},
        {"untitled:a%20b", "untitled:a b"},
        {"file:///a%4", "/a%4"},
        {"file:///a%zz%", "/a%zz%"},
        {"file://", ""},
        {"file:/", "file:/"},
        // JSON escapes as a client may write them in the URI.
        {R"(file:\/\/\/a.kest)", "/a.kest"},
        {R"(file:\/\/\/c%3A\/w)", "c:/w"},
    };
    for (const Case& c : cases) EXPECT_EQ(uri_to_path(c.uri), c.want) << c.uri;
}

// Encoding works byte by byte with uppercase hex, so the two bytes of "é" give `%C3%A9`. A
// backslash is encoded, not turned into a slash, and a path that starts with a drive letter gets
// the third slash put in front.
TEST(PathToUri, PercentEncodesAllButPlainBytes) {
    EXPECT_EQ(path_to_uri("/home/u/my file.kest"), "file:///home/u/my%20file.kest");
    EXPECT_EQ(path_to_uri("/a-b_c.d~e/f:g"), "file:///a-b_c.d~e/f:g");
    EXPECT_EQ(path_to_uri("C:\\w\\x.kest"), "file:///C:%5Cw%5Cx.kest");
    EXPECT_EQ(path_to_uri("/caf\xc3\xa9#%"), "file:///caf%C3%A9%23%25");
}

// The key is the absolute path with dot segments resolved and letters lowered, so it serves for
// comparison, not for opening a file. A relative path is taken from the current directory.
TEST(PathKey, SameKeyForEverySpellingOfOneFile) {
    EXPECT_EQ(path_key("/tmp/X/../Y.kest"), path_key("/tmp/y.kest"));
    EXPECT_EQ(path_key("/TMP/./a.KEST"), "/tmp/a.kest");
    EXPECT_EQ(path_key("rel/../x.kest"), path_key(fs::current_path().string() + "/X.kest"));
    EXPECT_NE(path_key("/tmp/a.kest"), path_key("/tmp/b.kest"));
}

namespace {

// A fresh folder under the system's temporary directory, removed at the end.
class Workspace : public ::testing::Test {
protected:
    // `mkdtemp` replaces the X's in the string itself, so `root` may only be set after the call. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kest_ws_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // The `error_code` overload doesn't throw, so a failed cleanup does not fail the test. Links
    // are removed themselves, not what they point to.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Parent folders are created first because `ofstream` does not make them. The temporary stream
    // closes at the end of its statement, so the text is on disk before a scan starts.
    void write(const std::string& relative, const std::string& text) {
        fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string uri(const std::string& relative) const { return path_to_uri((root / relative).string()); }

    // The URIs of the result, in order.
    static std::vector<std::string> uris(const std::vector<std::pair<std::string, std::string>>& sources) {
        std::vector<std::string> out;
        for (const auto& s : sources) out.push_back(s.first);
        return out;
    }

    fs::path root;
    std::istringstream in;
    std::ostringstream out;
    // Must stay below the two streams: members are initialised in declaration order, and the
    // server is built from both.
    LspServer server{in, out};
};

}  // namespace

// `a.kest` is missing although it is both open and on disk, since it is the current document.
// `b.kest` comes with its editor text, not its disk text, and gathering writes nothing to the
// client.
TEST_F(Workspace, OpenDocumentsFirstAndEachFileOnce) {
    write("a.kest", "disk a");
    write("b.kest", "disk b");
    write("c.kest", "disk c");
    server.root_path = root.string();
    server.documents[uri("a.kest")] = "open a";
    server.documents[uri("b.kest")] = "open b";
    const auto sources = server.workspace_sources(uri("a.kest"));
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], std::make_pair(uri("b.kest"), std::string("open b")));
    EXPECT_EQ(sources[1], std::make_pair(uri("c.kest"), std::string("disk c")));
    EXPECT_TRUE(out.str().empty());
}

// Folder names are matched with their case, so `Build` is entered and `build` is not, and a file
// called `build.kest` is unaffected. `.kest` alone is a name without an extension.
TEST_F(Workspace, SkipsBuildAndHiddenFoldersAndOtherExtensions) {
    for (const char* name : {"build/x.kest", "target/x.kest", "node_modules/x.kest", ".git/x.kest",
                             "src/.cache/x.kest", "Main.KEST", ".kest", "notes.kest.txt", "dir.kest/inner.txt"}) {
        write(name, "skipped");
    }
    write("Build/entered.kest", "1");
    write("src/deep/er/found.kest", "2");
    write("src/build.kest", "3");
    server.root_path = root.string();
    // Directory order is unspecified, so both lists are sorted before they are compared.
    auto found = uris(server.workspace_sources(uri("current.kest")));
    std::sort(found.begin(), found.end());
    std::vector<std::string> want = {uri("Build/entered.kest"), uri("src/build.kest"),
                                     uri("src/deep/er/found.kest")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
}

TEST_F(Workspace, PathsThatDifferInLetterCaseAreOneFile) {
    write("lib.kest", "disk");
    write("main.kest", "disk main");
    server.root_path = root.string();
    server.documents[uri("LIB.kest")] = "open";
    const auto sources = server.workspace_sources(uri("Main.kest"));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].first, uri("LIB.kest"));
    EXPECT_EQ(sources[0].second, "open");
}

TEST_F(Workspace, TwoUrisOfOneOpenFileGiveOneEntry) {
    // A bare root is not scanned, which leaves only the open documents in the result.
    server.root_path = "/";
    server.documents[uri("x.kest")] = "one";
    // The same file as Neovim writes its URI inside JSON.
    std::string escaped;
    for (char c : uri("x.kest")) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    server.documents[escaped] = "two";
    EXPECT_EQ(server.workspace_sources(uri("current.kest")).size(), 1u);
    // Passing either spelling as the current document leaves out both entries.
    EXPECT_TRUE(server.workspace_sources(escaped).empty());
}

TEST_F(Workspace, StopsAfterTwoThousandFiles) {
    for (int i = 0; i < 3000; ++i) write("f" + std::to_string(i) + ".kest", "");
    server.root_path = root.string();
    EXPECT_EQ(server.workspace_sources(uri("other.kest")).size(), 2000u);
    // An open file counts among the 2000 when the walk meets it, without a second entry.
    server.documents[uri("f1.kest")] = "open";
    const auto sources = server.workspace_sources(uri("other.kest"));
    EXPECT_EQ(sources.front().first, uri("f1.kest"));
    // The open file is listed first. If the walk meets `f1.kest` before stopping, it uses up one
    // of the 2000 places without a new entry: 1 + 1999 = 2000. If not, the result is 1 + 2000 =
    // 2001.
    EXPECT_GE(sources.size(), 2000u);
    EXPECT_LE(sources.size(), 2001u);
}

TEST_F(Workspace, BareRootOrMissingRootScansNothing) {
    server.documents[uri("open.kest")] = "open";
    for (const char* bare : {"/", "/nonexistent-kest-root"}) {
        server.root_path = bare;
        EXPECT_EQ(uris(server.workspace_sources(uri("current.kest"))), std::vector<std::string>{uri("open.kest")})
            << bare;
    }
    write("plain-file", "");
    server.root_path = (root / "plain-file").string();
    EXPECT_EQ(server.workspace_sources(uri("current.kest")).size(), 1u);
}

TEST_F(Workspace, EmptyRootScansTheDocumentsFolder) {
    write("here/one.kest", "1");
    write("here/two.kest", "2");
    write("elsewhere.kest", "3");
    // `root_path` was never set, so the scan starts in `here`, and `elsewhere.kest` one level up
    // is not found.
    EXPECT_EQ(uris(server.workspace_sources(uri("here/one.kest"))), std::vector<std::string>{uri("here/two.kest")});
}

TEST_F(Workspace, UriWithEncodedBlanks) {
    write("my dir/my file.kest", "spaced");
    write("my dir/cur rent.kest", "current");
    server.root_path = (root / "my dir").string();
    const auto sources = server.workspace_sources(uri("my dir/cur rent.kest"));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_NE(sources[0].first.find("my%20dir/my%20file.kest"), std::string::npos) << sources[0].first;
    EXPECT_EQ(sources[0].second, "spaced");
}

// Opening a FIFO for reading normally waits for a writer, and none ever comes here, so the scan
// runs on its own thread with a time limit.
TEST_F(Workspace, FifoNamedKestDoesNotBlock) {
    ASSERT_EQ(mkfifo((root / "x.kest").c_str(), 0600), 0);
    write("y.kest", "y");
    server.root_path = root.string();
    auto scan = std::async(std::launch::async, [&] { return uris(server.workspace_sources(uri("c.kest"))); });
    if (scan.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan blocked on a FIFO";
        // Leaving normally would wait in the future's destructor for that thread. `_Exit` runs no
        // destructors, so the temporary folder stays behind.
        std::_Exit(1);  // the blocked thread cannot be joined
    }
    EXPECT_EQ(scan.get(), std::vector<std::string>{uri("y.kest")});
}

// A link may name any file of the user's; an edit for it would be written through
// the link. Only a link to a file inside the workspace is followed, and a file far
// larger than any source is not read at all.
TEST_F(Workspace, LinksLeadOnlyInsideAndHugeFilesAreSkipped) {
    // This folder lies beside `root`, not in it, so `TearDown` does not remove it.
    std::string outside_pattern = (fs::temp_directory_path() / "kest_outside_XXXXXX").string();
    ASSERT_NE(mkdtemp(outside_pattern.data()), nullptr);
    const fs::path outside = outside_pattern;
    std::ofstream(outside / "secret.kest", std::ios::binary) << "pub fn secret() {}";

    write("src/real.kest", "inside");
    fs::create_symlink(outside / "secret.kest", root / "out_link.kest");
    fs::create_symlink(root / "src/real.kest", root / "in_link.kest");
    fs::create_symlink(root / "missing.kest", root / "dangling.kest");
    // A directory link is not followed, wherever it leads.
    fs::create_directories(root / "sub");
    fs::create_directory_symlink(outside, root / "sub/linked_dir");
    {
        // Sparse: one byte past the limit, and the test stays fast.
        std::ofstream big(root / "big.kest", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(kest::frontend::kMaxWorkspaceFileBytes));
        big << 'x';
    }
    ASSERT_GT(fs::file_size(root / "big.kest"), kest::frontend::kMaxWorkspaceFileBytes);

    server.root_path = root.string();
    const auto sources = server.workspace_sources(uri("current.kest"));
    std::error_code ec;
    // Removed before the assertions, because a failing `ASSERT_EQ` returns from the test at once.
    fs::remove_all(outside, ec);

    // The inside file comes once, under the link's URI or its own (whichever the walk meets first).
    ASSERT_EQ(sources.size(), 1u) << ::testing::PrintToString(uris(sources));
    EXPECT_TRUE(sources[0].first == uri("in_link.kest") || sources[0].first == uri("src/real.kest"))
        << sources[0].first;
    EXPECT_EQ(sources[0].second, "inside");
}

TEST_F(Workspace, LinkBetweenTwoFilesOfTheProjectIsFollowed) {
    // The target is no .kest file, so the link is the only way the walk finds it.
    write("shared/lib.src", "pub fn lib() {}");
    fs::create_symlink(root / "shared/lib.src", root / "lib.kest");
    server.root_path = root.string();
    const auto sources = server.workspace_sources(uri("current.kest"));
    ASSERT_EQ(sources.size(), 1u);
    // The entry carries the link's URI, not the target's, with the text of the target.
    EXPECT_EQ(sources[0], std::make_pair(uri("lib.kest"), std::string("pub fn lib() {}")));
}

TEST_F(Workspace, LinksAreJudgedByTheCanonicalRoot) {
    // The root named through a link of its own: links inside still lead inside.
    write("real/a.kest", "a");
    fs::create_symlink(root / "real/a.kest", root / "real/b.kest");
    fs::create_directory_symlink(root / "real", root / "alias");
    // The link targets resolve to paths under `real`, which do not begin with `alias`; comparing
    // them with the root as spelled would reject them. `a.kest` and `b.kest` are one file, hence a
    // single entry.
    server.root_path = (root / "alias").string();
    const auto sources = server.workspace_sources(path_to_uri((root / "alias/current.kest").string()));
    ASSERT_EQ(sources.size(), 1u) << ::testing::PrintToString(uris(sources));
    EXPECT_EQ(sources[0].second, "a");
}
