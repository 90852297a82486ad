// Rename and references that follow what a name refers to: each local binding on its
// own, struct shorthand written out, names inside interpolations at the cursor, and
// across files only where a file imports the renamed declaration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/json_text.h"
#include "lsp/occurrences.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace fs = std::filesystem;
using kest::lsp::LspServer;
using kest::lsp::Occurrence;
using kest::lsp::OccurrenceTarget;

namespace {

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const fs::path kFixtures = fs::path(KEST_FIXTURES_DIR) / "rename";

// "line:character" per occurrence; "*" marks a declaration, "=" a shorthand.
std::string render(const std::vector<Occurrence>& list) {
    std::string out;
    for (const auto& o : list) {
        if (!out.empty()) out += " ";
        out += std::to_string(o.line) + ":" + std::to_string(o.character) + (o.is_declaration ? "*" : "") +
               (o.shorthand ? "=" : "");
    }
    return out;
}

}  // namespace

// One function, five bindings named `count`: a closure parameter, an outer `let`, a
// loop-body `let`, a match binding and a struct field. Each is its own name, found
// from any of its places, interpolations included.
TEST(ScopedOccurrences, EachBindingIsItsOwnName) {
    const std::string text = read(kFixtures / "bindings.kest");
    struct Case {
        const char* what;
        int line, character;
        const char* expected;
    };
    const Case cases[] = {
        {"closure parameter", 6, 16, "6:16* 6:28"},
        {"use inside the closure", 6, 29, "6:16* 6:28"},
        {"loop-body let", 8, 12, "8:12* 9:18"},
        {"its use in an interpolation", 9, 19, "8:12* 9:18"},
        {"match binding", 12, 13, "12:13* 12:39"},
        {"outer let", 5, 8, "5:8* 15:27 16:14 17:11"},
        {"outer let from the value of a field initialiser", 15, 28, "5:8* 15:27 16:14 17:11"},
        {"outer let from inside an interpolation", 16, 15, "5:8* 15:27 16:14 17:11"},
        {"the field, from its initialiser", 15, 20, "1:4* 15:20 16:25"},
        {"the field, from `it.count` in an interpolation", 16, 26, "1:4* 15:20 16:25"},
    };
    for (const Case& c : cases) {
        OccurrenceTarget target;
        auto found = kest::lsp::find_scoped_occurrences(text, c.line, c.character, target);
        EXPECT_EQ(target.name, "count") << c.what;
        EXPECT_EQ(render(found), c.expected) << c.what;
    }
}

TEST(ScopedOccurrences, ShadowingAndScopes) {
    struct Case {
        const char* what;
        const char* text;
        int line, character;
        const char* expected;
        bool local;
    };
    const Case cases[] = {
        {"`let x = x + 1` reads the earlier x", "fn f() {\n    let x = 1\n    let x = x + 1\n    print(x)\n}\n", 2, 12,
         "1:8* 2:12", true},
        {"the new x is seen after its statement", "fn f() {\n    let x = 1\n    let x = x + 1\n    print(x)\n}\n", 3,
         10, "2:8* 3:10", true},
        {"a block's let ends with the block", "fn f() {\n    let n = 1\n    if true {\n        let n = 2\n        print(n)\n    }\n    print(n)\n}\n",
         6, 10, "1:8* 6:10", true},
        {"a parameter, shadowed by a for variable", "fn f(i: i32, v: Vec<i32>) {\n    for i in v {\n        print(i)\n    }\n    print(i)\n}\n",
         4, 10, "0:5* 4:10", true},
        {"an if-let binding is seen in its block only", "fn f(o: Option<i32>, n: i32) {\n    if let Some(n) = o {\n        print(n)\n    }\n    print(n)\n}\n",
         2, 14, "1:16* 2:14", true},
        {"a capture list uses the outer name", "fn f() {\n    let total = 1\n    let g = [total] || total + 1\n}\n", 1, 8,
         "1:8* 2:13 2:23", true},
        {"a top-level function is not its same-named local", "fn area() -> i32 {\n    return 1\n}\nfn g() {\n    let area = 2\n    print(area)\n    print(area())\n}\n",
         0, 3, "0:3*", false},
        {"and the local is not the function", "fn area() -> i32 {\n    return 1\n}\nfn g() {\n    let area = 2\n    print(area)\n}\n",
         5, 10, "4:8* 5:10", true},
    };
    for (const Case& c : cases) {
        OccurrenceTarget target;
        auto found = kest::lsp::find_scoped_occurrences(c.text, c.line, c.character, target);
        EXPECT_EQ(render(found), c.expected) << c.what;
        EXPECT_EQ(target.local, c.local) << c.what;
    }
}

// `Point { y, x }` names a field and a local at once: renaming either side writes
// the shorthand out, so neither the literal nor the pattern changes meaning.
TEST(ScopedOccurrences, ShorthandIsFoundFromBothSides) {
    const std::string text = read(kFixtures / "shorthand.kest");
    struct Case {
        const char* what;
        int line, character;
        const char* expected;
    };
    const Case cases[] = {
        {"the parameter x", 5, 8, "5:8* 6:15="},
        {"the field x", 1, 4, "1:4* 6:15= 11:16= 17:16"},
        {"the pattern binding x", 11, 16, "11:16*= 11:27"},
    };
    for (const Case& c : cases) {
        OccurrenceTarget target;
        EXPECT_EQ(render(kest::lsp::find_scoped_occurrences(text, c.line, c.character, target)), c.expected) << c.what;
    }
    // A positional literal of a type declared here, with no such field, is no shorthand.
    OccurrenceTarget target;
    auto found = kest::lsp::find_scoped_occurrences(
        "struct P {\n    a: i32,\n}\nfn f(b: i32) -> P {\n    P { b }\n}\n", 3, 5, target);
    EXPECT_EQ(render(found), "3:5* 4:8");
}

// Which files bring a public name of module `geometry` in, and where.
TEST(ImporterOccurrences, OnlyWhereTheFileImportsIt) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"use of the item", "use geometry::area\nfn f() {\n    print(area(1.0))\n}\n", "0:14 2:10"},
        {"use of a group", "use geometry::{Circle, area}\nfn f() {\n    print(area(1.0))\n}\n", "0:23 2:10"},
        {"use of everything", "use geometry::*\nfn f() {\n    print(area(1.0))\n}\n", "2:10"},
        {"a path after import", "import geometry\nfn f() {\n    print(geometry::area(1.0))\n}\n", "2:20"},
        {"import alone does not bring the bare name in", "import geometry\nfn f() {\n    print(area(1.0))\n}\n", ""},
        {"an alias renames only the use line", "use geometry::area as size\nfn f() {\n    print(size(1.0))\n}\n", "0:14"},
        {"another module's name", "use shapes::area\nfn f() {\n    print(area(1.0))\n}\n", ""},
        {"never imported: a field and a local of the same name",
         "struct Room {\n    area: f32,\n}\nfn f(r: Room) -> f32 {\n    let area = r.area\n    area\n}\n", ""},
        {"a local that hides it", "use geometry::area\nfn f() -> f32 {\n    let area = 2.0\n    area\n}\nfn g() {\n    print(area(1.0))\n}\n",
         "0:14 6:10"},
        {"a field initialiser and a member keep their names",
         "use geometry::area\nfn f(r: Room) {\n    let x = Room { area: area(1.0) }\n    print(r.area)\n}\n", "0:14 2:25"},
        {"inside an interpolation", "use geometry::area\nfn f() {\n    print(\"{area(2.0)}\")\n}\n", "0:14 2:12"},
        {"the file declares its own", "use geometry::*\nfn area() -> i32 {\n    return 1\n}\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(kest::lsp::find_importer_occurrences(c.text, "area", "geometry")), c.expected) << c.what;
}

TEST(ImporterOccurrences, ModuleOfAFile) {
    EXPECT_EQ(kest::lsp::module_name_of("// shapes\nmodule shapes::round\nfn f() {}\n", "/w/x.kest"), "shapes::round");
    EXPECT_EQ(kest::lsp::module_name_of("fn f() {}\n", "/w/geometry.kest"), "geometry");
}

namespace {

// The workspace fixture copied to a temporary root, a server over it, and the edits of
// a rename applied as an editor applies them.
class RenameWorkspace : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kest_rename_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::copy(kFixtures / "workspace", root, fs::copy_options::recursive);
        server.root_path = root.string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string uri(const std::string& file) const { return kest::lsp::path_to_uri((root / file).string()); }
    // As the editor shows the file: without a byte-order mark.
    std::string shown(const std::string& file) const {
        std::string text = read(root / file);
        kest::lsp::drop_byte_order_mark(text);
        return text;
    }
    void open(const std::string& file, const std::string& text) {
        server.handle_did_open("{\"textDocument\":{\"uri\":\"" + uri(file) + "\",\"languageId\":\"kest\",\"version\":1,\"text\":" +
                               kest::lsp::json_quote(text) + "}}");
        out.str("");
    }
    std::string rename(const std::string& file, int line, int character, const std::string& new_name) {
        server.handle_rename(1, "{\"textDocument\":{\"uri\":\"" + uri(file) + "\"},\"position\":{\"line\":" +
                                    std::to_string(line) + ",\"character\":" + std::to_string(character) +
                                    "},\"newName\":\"" + new_name + "\"}");
        std::string all = out.str();
        out.str("");
        return all.substr(all.find("\r\n\r\n") + 4);
    }

    // Applies the edits of a reply (one-line ranges, ASCII fixture) to the shown texts.
    std::map<std::string, std::string> apply(const std::string& reply) {
        std::map<std::string, std::string> files;
        for (const char* file : {"geometry.kest", "main.kest", "report.kest", "rooms.kest", "stack.kest", "pets.kest"}) {
            const std::string u = uri(file);
            size_t at = reply.find("\"" + u + "\":[");
            std::string text = shown(file);
            if (at != std::string::npos) {
                struct Edit { int line, start, end; std::string text; };
                std::vector<Edit> edits;
                size_t end = reply.find(']', at);
                for (size_t p = reply.find("\"range\"", at); p != std::string::npos && p < end;
                     p = reply.find("\"range\"", p + 1)) {
                    auto number = [&](const char* key, size_t from) {
                        size_t k = reply.find(key, from) + std::string(key).size();
                        return std::stoi(reply.substr(k));
                    };
                    Edit e{number("\"line\":", p), number("\"character\":", p), 0, ""};
                    e.end = number("\"character\":", reply.find("\"end\"", p));
                    size_t q = reply.find("\"newText\":\"", p) + 11;
                    e.text = reply.substr(q, reply.find('"', q) - q);
                    edits.push_back(e);
                }
                std::vector<std::string> lines;
                std::stringstream ss(text);
                for (std::string l; std::getline(ss, l);) lines.push_back(l);
                std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
                    return a.line != b.line ? a.line > b.line : a.start > b.start;
                });
                for (const Edit& e : edits) lines[e.line].replace(e.start, e.end - e.start, e.text);
                text.clear();
                for (const auto& l : lines) text += l + "\n";
            }
            files[file] = text;
        }
        return files;
    }

    fs::path root;
    std::istringstream in;
    std::ostringstream out;
    LspServer server{in, out};
};

}  // namespace

// The function's declaring file starts with a byte-order mark; the rename is asked at
// a call in an importer. Every file that imports it changes at the right columns, and
// the file with an unrelated field and local of that name does not change at all.
TEST_F(RenameWorkspace, PublicFunctionFromAnImporter) {
    open("main.kest", shown("main.kest"));
    for (const auto& [file, line, character] : {std::tuple{"main.kest", 5, 12}, std::tuple{"geometry.kest", 0, 8}}) {
        if (std::string(file) == "geometry.kest") open(file, read(root / file));  // sent with its mark
        auto after = apply(rename(file, line, character, "surface"));
        EXPECT_EQ(after["geometry.kest"].substr(0, 28), "pub fn surface(r: f32) -> f3") << file;
        EXPECT_EQ(after["main.kest"], "use geometry::{surface, make_circle}\n\nfn main() {\n    let c = make_circle(2.0)\n"
                                      "    println(\"{surface(1.0)} {c.radius}\")\n    println(surface(c.radius))\n}\n")
            << file;
        EXPECT_NE(after["report.kest"].find("use geometry::{surface}"), std::string::npos) << file;
        EXPECT_NE(after["report.kest"].find("let doubled = surface(r) * 2.0"), std::string::npos) << file;
        EXPECT_NE(after["report.kest"].find("    let area = 3.0\n    println(\"{area}\")\n    area\n"), std::string::npos)
            << file;
        EXPECT_EQ(after["rooms.kest"], shown("rooms.kest")) << file;
    }
}

// Renaming at an imported name renames the declaration and every importer, or, when
// the declaring module is not in the workspace, nothing.
TEST_F(RenameWorkspace, ImportedNameIsRenamedWholeOrRefused) {
    open("main.kest", shown("main.kest"));
    auto after = apply(rename("main.kest", 3, 15, "new_circle"));
    EXPECT_NE(after["main.kest"].find("use geometry::{area, new_circle}"), std::string::npos);
    EXPECT_NE(after["main.kest"].find("let c = new_circle(2.0)"), std::string::npos);
    EXPECT_NE(after["geometry.kest"].find("pub fn new_circle(radius: f32)"), std::string::npos);

    fs::remove(root / "geometry.kest");
    EXPECT_EQ(rename("main.kest", 3, 15, "new_circle"),
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32602,\"message\":\"cannot rename 'make_circle': it is "
              "declared in module 'geometry', which is not in the workspace\"}}");
}

// A method whose calls include one on a value from another file (its type unknown here)
// is renamed only while no other file may declare a member of that name.
TEST_F(RenameWorkspace, UnknownReceiverIsRefusedWhenAnotherFileHasTheMember) {
    const std::string text =
        "use tanks::{make_tank}\n"
        "struct Crate { w: i32 }\n"
        "impl Crate {\n"
        "    fn volume(&self) -> i32 { self.w * 2 }\n"
        "}\n"
        "fn main() {\n"
        "    let c = Crate { w: 2 }\n"
        "    let t = make_tank()\n"
        "    println(\"{c.volume()} {t.volume()}\")\n"
        "}\n";
    write(root / "crates.kest", text);
    open("crates.kest", text);
    const std::string taken = rename("crates.kest", 3, 8, "capacity");
    EXPECT_EQ(taken.find("error"), std::string::npos) << taken;
    EXPECT_NE(taken.find("capacity"), std::string::npos) << taken;
    // Both calls on line 9 are taken while nothing else could be meant.
    EXPECT_NE(taken.find("{\"line\":8,\"character\":29}"), std::string::npos) << taken;

    write(root / "tanks.kest",
          "pub struct Tank { litres: i32 }\nimpl Tank {\n    pub fn volume(&self) -> i32 { self.litres }\n}\n"
          "pub fn make_tank() -> Tank { Tank { litres: 9 } }\n");
    const std::string refused = rename("crates.kest", 3, 8, "capacity");
    EXPECT_NE(refused.find("\"code\":-32602"), std::string::npos) << refused;
    EXPECT_NE(refused.find("the type of the value before '.volume' at line 9 is not known"), std::string::npos)
        << refused;
}

// A struct shorthand in another file is written out when the imported function it
// names is renamed, and the parameter shorthand in the declaring file likewise.
TEST_F(RenameWorkspace, ShorthandParameterIsWrittenOut) {
    open("geometry.kest", shown("geometry.kest"));
    auto after = apply(rename("geometry.kest", 8, 20, "r"));
    EXPECT_NE(after["geometry.kest"].find("pub fn make_circle(r: f32) -> Circle {\n    Circle { radius: r }\n}"),
              std::string::npos)
        << after["geometry.kest"];
}

namespace {

// A server with one document opened from a fixture (analysed, so receiver types are known).
class OpenDocument : public ::testing::Test {
protected:
    void open(const fs::path& path) {
        uri = "file://" + path.string();
        server.handle_did_open("{\"textDocument\":{\"uri\":\"" + uri + "\",\"languageId\":\"kest\",\"version\":1,\"text\":" +
                               kest::lsp::json_quote(read(path)) + "}}");
        out.str("");
    }
    std::string request(const char* method, int line, int character, const std::string& extra = "") {
        const std::string params = "{\"textDocument\":{\"uri\":\"" + uri + "\"},\"position\":{\"line\":" +
                                   std::to_string(line) + ",\"character\":" + std::to_string(character) + "}" + extra + "}";
        const std::string m = method;
        if (m == "references") server.handle_references(1, params);
        if (m == "rename") server.handle_rename(1, params);
        if (m == "definition") server.handle_definition(1, params);
        if (m == "hover") server.handle_hover(1, params);
        std::string all = out.str();
        out.str("");
        return all.substr(all.find("\r\n\r\n") + 4);
    }
    // The starts of the ranges of a references reply, as "line:character".
    static std::string starts(const std::string& reply) {
        std::string out;
        // Definition writes its reply with blanks, references without.
        for (size_t p = reply.find("\"start\":"); p != std::string::npos; p = reply.find("\"start\":", p + 1)) {
            size_t l = reply.find("\"line\":", p) + 7;
            size_t c = reply.find("\"character\":", l) + 12;
            if (!out.empty()) out += " ";
            out += std::to_string(std::stoi(reply.substr(l))) + ":" + std::to_string(std::stoi(reply.substr(c)));
        }
        return out;
    }

    std::string uri;
    std::istringstream in;
    std::ostringstream out;
    LspServer server{in, out};
};

}  // namespace

// A method or field is found only where the analysis typed the receiver as its type: a
// method shared by name with Vec's, two structs sharing a field name, and trait methods
// as families (the trait, its impls, calls on implementing types and on a type
// parameter bounded by the trait), apart from another trait's and a type's own method.
TEST_F(OpenDocument, MembersFollowTheReceiverType) {
    struct Case {
        const char* file;
        int line, character;
        const char* expected;  // starts of the references, or the refusal's message
    };
    const Case cases[] = {
        {"workspace/stack.kest", 5, 8, "5:7 12:6"},
        {"workspace/stack.kest", 12, 7, "5:7 12:6"},
        {"workspace/stack.kest", 14, 10, "cannot list the references of 'push': it is a member of the builtin type 'Vec'"},
        {"workspace/pets.kest", 1, 4, "1:4 9:18 11:16"},
        {"workspace/pets.kest", 11, 26, "5:4 10:19 11:25"},
        {"traits.kest", 1, 8, "1:7 21:7 27:7 55:6 63:16 63:27"},
        {"traits.kest", 63, 17, "1:7 21:7 27:7 55:6 63:16 63:27"},
        {"traits.kest", 5, 8, "5:7 33:7 63:38"},
        {"traits.kest", 49, 8, "49:7 63:49"},
    };
    for (const Case& c : cases) {
        open(kFixtures / c.file);
        std::string reply = request("references", c.line, c.character);
        std::string got = reply.find("\"error\"") != std::string::npos
                              ? reply.substr(reply.find("\"message\":\"") + 11, reply.rfind("\"}}") - reply.find("\"message\":\"") - 11)
                              : starts(reply);
        EXPECT_EQ(got, c.expected) << c.file << " " << c.line << ":" << c.character;
    }
    // Renaming the builtin member is refused; the user's own method is renamed alone.
    open(kFixtures / "workspace/stack.kest");
    EXPECT_EQ(request("rename", 14, 10, ",\"newName\":\"add\""),
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"error\":{\"code\":-32602,\"message\":\"cannot rename 'push': it is a member "
              "of the builtin type 'Vec'\"}}");
    EXPECT_EQ(starts(request("rename", 5, 8, ",\"newName\":\"add\"")), "5:7 12:6");
}

// A member of a value whose type the analysis could not tell is not guessed at, nor is
// a member in a text that does not parse.
TEST_F(OpenDocument, UnknownReceiversAreRefused) {
    open(kFixtures / "workspace/pets.kest");
    const std::string broken = read(kFixtures / "workspace/pets.kest") + "fn (\n";
    server.handle_did_change("{\"textDocument\":{\"uri\":\"" + uri + "\",\"version\":2},\"contentChanges\":[{\"text\":" +
                             kest::lsp::json_quote(broken) + "}]}");
    out.str("");
    std::string reply = request("rename", 1, 4, ",\"newName\":\"title\"");
    EXPECT_NE(reply.find("\"code\":-32602"), std::string::npos) << reply;
    EXPECT_NE(reply.find("syntax error"), std::string::npos) << reply;
}

// Definition and hover answer the top-level function only where the word means it.
TEST_F(OpenDocument, DefinitionAndHoverNameWhatTheWordNames) {
    open(kFixtures / "navigation.kest");
    struct Case {
        const char* what;
        int line, character;
        const char* definition;  // start "line:character", or "" for null
        const char* hover;       // a piece of the hover text, or "" for null
    };
    const Case cases[] = {
        {"a method call", 16, 24, "5:7", "fn area(self) -> i32"},
        {"a local named like the function", 16, 9, "16:8", ""},
        {"the local's use", 17, 13, "16:8", ""},
        {"a field after '.'", 18, 20, "1:4", ""},
        {"the builtin function", 19, 13, "", "fn len(s: string) -> i32"},
        {"a builtin method", 21, 6, "", "fn push(vec: Vec<T>, value: T) -> void"},
        {"the top-level function itself", 10, 4, "10:3", "fn area(x: i32) -> i32"},
        {"a field initialiser", 15, 26, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starts(request("definition", c.line, c.character)), c.definition) << c.what;
        std::string hover = request("hover", c.line, c.character);
        if (std::string(c.hover).empty()) {
            EXPECT_NE(hover.find("\"result\": null"), std::string::npos) << c.what << ": " << hover;
        } else {
            EXPECT_NE(hover.find(c.hover), std::string::npos) << c.what << ": " << hover;
        }
    }
}
