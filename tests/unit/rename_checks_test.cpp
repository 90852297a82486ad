// Renames over small workspaces, each checked by the texts it leaves in every file or by
// the reason it is refused: other files reached through `&mut T`, a member used through
// a factory, taken names, module names, quoted imports, variant fields, builtins and
// words of the language, and the errors a renamed program would publish.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/json_text.h"
#include "lsp/rename_check.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace fs = std::filesystem;
using kest::lsp::LspServer;

namespace {

using Files = std::map<std::string, std::string>;

// The rows drive the server's handlers directly, with no message loop. set_up lays a workspace on
// disk and opens one file, request makes one rename or references call and returns its JSON body,
// and error_of or apply turns that body into something a table can state. uri and request read the
// current folder and server, so set_up has to run first for each row.
class RenameChecks : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string; afterwards that same string holds the path of the new directory.
        std::string pattern = (fs::temp_directory_path() / "kest_rename_checks_XXXXXX").string();
        // On failure this returns from SetUp with root still empty, and GoogleTest then skips the
        // test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so a
        // leftover directory does not fail a test whose checks passed.
        fs::remove_all(root, ec);
    }
    // The result depends on the current folder, so it changes with each set_up. Requests and the
    // lookup in apply both build their URIs here, and apply finds a file only if the server spells
    // its URI in exactly the same way.
    std::string uri(const std::string& file) const { return kest::lsp::path_to_uri((folder / file).string()); }

    // A workspace of its own and a fresh server over it, with `file` open in the editor.
    void set_up(const Files& files, const std::string& file) {
        // The counter gives w1, w2 and so on under one root, so files of an earlier row are not in
        // the folder that the next server gets as its root_path.
        folder = root / ("w" + std::to_string(++workspaces));
        fs::create_directories(folder);
        // Each stream is a temporary that closes at the end of its statement, so every file is
        // complete on disk before the server exists. Binary mode keeps the bytes as the table
        // spells them.
        for (const auto& [name, text] : files) std::ofstream(folder / name, std::ios::binary) << text;
        out.str("");
        // A new server per row keeps documents opened for one row out of the next. The input
        // stream stays empty because the handlers are called directly; what they answer is
        // collected in out.
        server = std::make_unique<LspServer>(in, out);
        server->root_path = folder.string();
        // The open document has the same text as the file on disk. json_quote is needed because
        // the texts hold newlines and, in some rows, quotes. files.at throws if a row names a file
        // that it does not list.
        server->handle_did_open("{\"textDocument\":{\"uri\":\"" + uri(file) +
                               "\",\"languageId\":\"kest\",\"version\":1,\"text\":" +
                               kest::lsp::json_quote(files.at(file)) + "}}");
        // Whatever opening the document wrote is dropped, so that the first message request finds
        // is the reply to its own call.
        out.str("");
    }
    // Any method other than "rename" is sent as references. extra is pasted in after the position
    // object, so a non-empty one has to begin with its own comma, as in ,"newName":"Tally".
    std::string request(const std::string& method, const std::string& file, int line, int character,
                        const std::string& extra) {
        const std::string params = "{\"textDocument\":{\"uri\":\"" + uri(file) + "\"},\"position\":{\"line\":" +
                                   std::to_string(line) + ",\"character\":" + std::to_string(character) + "}" +
                                   extra + "}";
        if (method == "rename") server->handle_rename(1, params);
        else server->handle_references(1, params);
        std::string all = out.str();
        out.str("");
        // The header of a message ends at the first blank line, and 4 is the length of that
        // separator. The body after it is returned as raw JSON text, which the helpers search
        // instead of parsing.
        return all.substr(all.find("\r\n\r\n") + 4);
    }
    // Gives the message of an error reply, or an empty string when the reply is no error, so a row
    // can compare the result with "" to demand success. The text is not unescaped, which suits the
    // expected messages: they quote names with single quotes.
    static std::string error_of(const std::string& reply) {
        const size_t at = reply.find("\"message\":\"");
        if (at == std::string::npos || reply.find("\"error\"") == std::string::npos) return "";
        // 11 is the length of "message":" with its quotes. The last "}} closes the message, the
        // error object and the reply, so the search runs from the back.
        return reply.substr(at + 11, reply.rfind("\"}}") - at - 11);
    }
    // The texts of the files a rename reply edits, the edits applied (one-line ranges,
    // ASCII texts, so UTF-16 units are bytes).
    Files apply(const std::string& reply, const Files& before) {
        Files after;
        for (const auto& [name, text] : before) {
            // A file the reply does not edit gets no entry in the result. Comparing the result
            // with a row's expected map therefore checks which files are edited as well as their
            // texts.
            const size_t at = reply.find("\"" + uri(name) + "\":[");
            if (at == std::string::npos) continue;
            struct Edit { int line, start, end; std::string text; };
            std::vector<Edit> edits;
            // The first closing bracket after the URI ends this file's edit list, which holds as
            // long as no new name contains one. Without this bound the scan would run on into the
            // edits of the next file.
            const size_t end = reply.find(']', at);
            for (size_t p = reply.find("\"range\"", at); p != std::string::npos && p < end;
                 p = reply.find("\"range\"", p + 1)) {
                // stoi stops at the first character that is no digit, so the number is read
                // without finding its end. The search starts at from and takes the nearest key.
                auto number = [&](const char* key, size_t from) {
                    return std::stoi(reply.substr(reply.find(key, from) + std::string(key).size()));
                };
                const size_t new_text = reply.find("\"newText\":\"", p) + 11;
                // The first "line" and "character" after the range belong to its start; the end
                // column is looked up from "end" onwards. The end line is not read, since the
                // ranges stay within one line.
                edits.push_back({number("\"line\":", p), number("\"character\":", p),
                                 number("\"character\":", reply.find("\"end\"", p)),
                                 reply.substr(new_text, reply.find('"', new_text) - new_text)});
            }
            std::vector<std::string> lines = kest::lsp::split_lines(text);
            // Edits go in from last to first, because a replacement of another length shifts the
            // columns after it. In println(shrink(grow(1))) an edit of shrink to reduce keeps its
            // length, but side to width on one line would move a later edit by one. This relies on
            // the reply listing a file's edits in ascending order.
            for (auto e = edits.rbegin(); e != edits.rend(); ++e)
                lines[e->line].replace(e->start, e->end - e->start, e->text);
            std::string joined;
            // Every line gets a newline back, the last one too, which fits the tables: their texts
            // all end with one.
            for (const std::string& l : lines) joined += l + "\n";
            after[name] = joined;
        }
        return after;
    }

    // root is the temporary directory of the whole test; folder is the workspace of the current
    // row inside it.
    fs::path root, folder;
    int workspaces = 0;
    std::istringstream in;
    std::ostringstream out;
    // Declared after the streams it was given, so it is destroyed before them.
    std::unique_ptr<LspServer> server;
};

// One rename and its outcome. A row is either a success, with refusal null and expected filled in,
// or a refusal, with expected left empty because it is then not looked at.
struct Case {
    const char* what;
    Files files;
    const char* file;  // the file the request is made in
    int line, character;
    const char* new_name;
    // Files the rename must leave alone are not listed here; an edit to one of them would add an
    // entry and fail the comparison.
    Files expected;       // every file the rename edits, as it reads afterwards
    const char* refusal;  // or the refusal's message
};

const char* const kCounter = "pub struct Counter {\n    pub n: i32,\n}\n";
// Both functions use RATE beside a parameter n, so a clash would change the meaning without a
// syntax error. With RATE renamed to n, shrink would read n - n; with grow's n renamed to RATE,
// grow would read RATE * RATE.
const char* const kSizes =
    "pub const RATE: i32 = 2\n"
    "pub fn shrink(n: i32) -> i32 {\n"
    "    return n - RATE\n"
    "}\n"
    "pub fn grow(n: i32) -> i32 {\n"
    "    return RATE * n\n"
    "}\n";
// Names both functions twice, in the import list and in the call, so a rename of shrink has to
// edit two lines here and leave grow as it is.
const char* const kSizesUser = "use sizes::{shrink, grow}\nfn main() {\n    println(shrink(grow(1)))\n}\n";
// make_crate lets another file hold a Crate and read its width without ever writing the type's
// name, so a search for the name Crate would not find that use.
const char* const kCrate =
    "pub struct Crate {\n    pub width: i32,\n}\npub fn make_crate() -> Crate {\n    Crate { width: 1 }\n}\n";
// side appears in three roles: the field in the declaration and the literal, the shorthand in the
// pattern that is field and binding at once, and the binding alone in side * side.
const char* const kShapes =
    "enum Shape {\n"
    "    Square { side: i32 },\n"
    "}\n"
    "fn area(s: Shape) -> i32 {\n"
    "    match s {\n"
    "        Shape::Square { side } => side * side,\n"
    "    }\n"
    "}\n"
    "fn main() {\n"
    "    println(area(Shape::Square { side: 2 }))\n"
    "}\n";
// The shorthand { side } has to become { width: side }. The field gets its new name while the
// binding keeps the old one, so side * side still refers to something and stays unedited.
const char* const kShapesRenamed =
    "enum Shape {\n"
    "    Square { width: i32 },\n"
    "}\n"
    "fn area(s: Shape) -> i32 {\n"
    "    match s {\n"
    "        Shape::Square { width: side } => side * side,\n"
    "    }\n"
    "}\n"
    "fn main() {\n"
    "    println(area(Shape::Square { width: 2 }))\n"
    "}\n";
// The rows that use this ask to rename geo itself, once in the import line and once in the path
// geo::area.
const char* const kGeo = "pub fn area() -> i32 {\n    return 1\n}\n";
const char* const kReport = "pub fn statement() -> i32 {\n    return 1\n}\n";
// The import names a file in quotes, yet the call goes through the module name report. Renaming
// statement must reach both files whichever one the request starts in.
const char* const kReportUser = "import \"report.kest\"\nfn main() {\n    println(report::statement())\n}\n";
const char* const kMacro = "macro twice($x: expr) => $x + $x\nfn main() {\n    let v = vec![1, 2]\n    println(twice!(len(v)))\n}\n";

}  // namespace

TEST_F(RenameChecks, EditsEveryFileOrRefusesWithTheReason) {
    // Some rows pair up to show where a rule ends. circle is refused where nothing declares it but
    // renamed where the file has its own fn circle. width is refused as a builtin in "say width",
    // while the field width of Crate can be renamed. That field is refused in turn once another
    // file imports from its module, even though only make_crate is imported.
    const Case cases[] = {
        // Other files are found through any signature.
        {"&mut T as a parameter",
         {{"decl.kest", kCounter},
          {"user.kest", "use decl::Counter\npub fn bump(c: &mut Counter) {\n    c.n = c.n + 1\n}\n"}},
         "decl.kest", 0, 12, "Tally",
         {{"decl.kest", "pub struct Tally {\n    pub n: i32,\n}\n"},
          {"user.kest", "use decl::Tally\npub fn bump(c: &mut Tally) {\n    c.n = c.n + 1\n}\n"}},
         nullptr},
        {"&mut T as a result",
         {{"decl.kest", kCounter},
          {"user.kest", "use decl::Counter\npub fn keep(c: &mut Counter) -> &mut Counter {\n    c\n}\n"}},
         "decl.kest", 0, 12, "Tally",
         {{"decl.kest", "pub struct Tally {\n    pub n: i32,\n}\n"},
          {"user.kest", "use decl::Tally\npub fn keep(c: &mut Tally) -> &mut Tally {\n    c\n}\n"}},
         nullptr},
        {"&T, the control row",
         {{"decl.kest", kCounter}, {"user.kest", "use decl::Counter\npub fn peek(c: &Counter) -> i32 {\n    c.n\n}\n"}},
         "decl.kest", 0, 12, "Tally",
         {{"decl.kest", "pub struct Tally {\n    pub n: i32,\n}\n"},
          {"user.kest", "use decl::Tally\npub fn peek(c: &Tally) -> i32 {\n    c.n\n}\n"}},
         nullptr},
        {"the field of a public type another file uses through &mut",
         {{"decl.kest", kCounter},
          {"user.kest", "use decl::Counter\npub fn bump(c: &mut Counter) {\n    c.n = c.n + 1\n}\n"}},
         "decl.kest", 1, 8, "count", {},
         "cannot rename 'n': user.kest uses module 'decl' and may use the member of its public type 'Counter', "
         "whose uses in other files are not told apart from other members"},
        // A member reached through a value of a function's result.
        {"a field used through a factory in another file",
         {{"shapes.kest", kCrate},
          {"user.kest", "use shapes::make_crate\nfn f() -> i32 {\n    let c = make_crate()\n    c.width\n}\n"}},
         "shapes.kest", 1, 9, "breadth", {},
         "cannot rename 'width': user.kest uses module 'shapes' and may use the member of its public type 'Crate', "
         "whose uses in other files are not told apart from other members"},
        {"the same field while no other file takes from the module",
         {{"shapes.kest", kCrate}, {"user.kest", "fn f() -> i32 {\n    let width = 2\n    width\n}\n"}},
         "shapes.kest", 1, 9, "breadth",
         {{"shapes.kest",
           "pub struct Crate {\n    pub breadth: i32,\n}\npub fn make_crate() -> Crate {\n    Crate { breadth: 1 }\n}\n"}},
         nullptr},
        // Taken names.
        {"a function to the name of its neighbour", {{"sizes.kest", kSizes}, {"user.kest", kSizesUser}}, "sizes.kest", 1,
         8, "grow", {}, "cannot rename 'shrink' to 'grow': 'grow' is already declared at line 5 of sizes.kest"},
        {"a constant to a parameter's name", {{"sizes.kest", kSizes}, {"user.kest", kSizesUser}}, "sizes.kest", 0, 11,
         "n", {}, "cannot rename 'RATE' to 'n': 'n' is already declared at line 2 of sizes.kest"},
        {"a parameter to a constant's name", {{"sizes.kest", kSizes}, {"user.kest", kSizesUser}}, "sizes.kest", 4, 12,
         "RATE", {}, "cannot rename 'n' to 'RATE': 'RATE' is already declared at line 1 of sizes.kest"},
        {"a function to a name the importing file declares",
         {{"sizes.kest", kSizes},
          {"user.kest", "use sizes::{shrink}\nfn reduce() -> i32 {\n    2\n}\nfn main() {\n    println(shrink(reduce()))\n}\n"}},
         "sizes.kest", 1, 8, "reduce", {}, "cannot rename 'shrink' to 'reduce': 'reduce' is already declared at line 2 of user.kest"},
        {"a free name goes through, in both files", {{"sizes.kest", kSizes}, {"user.kest", kSizesUser}}, "sizes.kest", 1,
         8, "reduce",
         {{"sizes.kest",
           "pub const RATE: i32 = 2\npub fn reduce(n: i32) -> i32 {\n    return n - RATE\n}\npub fn grow(n: i32) -> i32 {\n"
           "    return RATE * n\n}\n"},
          {"user.kest", "use sizes::{reduce, grow}\nfn main() {\n    println(reduce(grow(1)))\n}\n"}},
         nullptr},
        // Module names are file names.
        {"a module in its import line",
         {{"geo.kest", kGeo}, {"main.kest", "import geo\nfn main() {\n    println(geo::area())\n}\n"}}, "main.kest", 0, 8,
         "shapes", {}, "cannot rename 'geo': it is the name of a module, which is its file's name; rename the file instead"},
        {"a module in a path",
         {{"geo.kest", kGeo}, {"main.kest", "import geo\nfn main() {\n    println(geo::area())\n}\n"}}, "main.kest", 2, 13,
         "shapes", {}, "cannot rename 'geo': it is the name of a module, which is its file's name; rename the file instead"},
        // A quoted file import brings its module in.
        {"a quoted import, from the use", {{"report.kest", kReport}, {"main.kest", kReportUser}}, "main.kest", 2, 22,
         "summary",
         {{"report.kest", "pub fn summary() -> i32 {\n    return 1\n}\n"},
          {"main.kest", "import \"report.kest\"\nfn main() {\n    println(report::summary())\n}\n"}},
         nullptr},
        {"a quoted import, from the declaration", {{"report.kest", kReport}, {"main.kest", kReportUser}}, "report.kest", 0,
         8, "summary",
         {{"report.kest", "pub fn summary() -> i32 {\n    return 1\n}\n"},
          {"main.kest", "import \"report.kest\"\nfn main() {\n    println(report::summary())\n}\n"}},
         nullptr},
        // The field of a struct-shaped variant: its declaration, literals and patterns.
        {"a variant field from its declaration", {{"shapes.kest", kShapes}}, "shapes.kest", 1, 15, "width",
         {{"shapes.kest", kShapesRenamed}}, nullptr},
        {"a variant field from a literal", {{"shapes.kest", kShapes}}, "shapes.kest", 9, 34, "width",
         {{"shapes.kest", kShapesRenamed}}, nullptr},
        // At a shorthand the cursor is on the binding, as for a struct's.
        {"a pattern's shorthand renames its binding", {{"shapes.kest", kShapes}}, "shapes.kest", 5, 25, "length",
         {{"shapes.kest",
           std::string(kShapes).replace(std::string(kShapes).find("{ side } => side * side"), 23,
                                        "{ side: length } => length * length")}},
         nullptr},
        // Builtins and the language's own words.
        {"a drawing builtin", {{"game.kest", "every frame {\n    circle(10, 20, 5)\n}\n"}}, "game.kest", 1, 5, "ring", {},
         "cannot rename 'circle': it is a builtin of the language, which no file of the program declares"},
        {"println", {{"main.kest", kMacro}}, "main.kest", 3, 6, "show", {},
         "cannot rename 'println': it is a builtin of the language, which no file of the program declares"},
        {"len", {{"main.kest", kMacro}}, "main.kest", 3, 19, "size", {},
         "cannot rename 'len': it is a builtin of the language, which no file of the program declares"},
        {"vec of vec!", {{"main.kest", kMacro}}, "main.kest", 2, 13, "list", {},
         "cannot rename 'vec': it is a builtin of the language, which no file of the program declares"},
        {"a builtin type",
         {{"main.kest", "fn main() {\n    let v: Vec<i32> = Vec::new()\n    println(len(v))\n}\n"}}, "main.kest", 1,
         12, "List", {}, "cannot rename 'Vec': it is a builtin type of the language, which no file of the program declares"},
        {"a builtin variant in an if-let",
         {{"main.kest", "fn main() {\n    let o = Some(2)\n    if let Some(y) = o {\n        println(y)\n    }\n}\n"}},
         "main.kest", 2, 12, "Just", {},
         "cannot rename 'Some': it is a builtin type of the language, which no file of the program declares"},
        {"width", {{"game.kest", "say width\n"}}, "game.kest", 0, 6, "w", {},
         "cannot rename 'width': it is a builtin of the language, which no file of the program declares"},
        {"the word macro", {{"main.kest", kMacro}}, "main.kest", 0, 2, "mac", {},
         "cannot rename 'macro': it is a word of the language, which no file of the program declares"},
        {"a beginner word", {{"game.kest", "say \"hi\"\nsay \"again\"\n"}}, "game.kest", 1, 1, "tell", {},
         "cannot rename 'say': it is a word of the language, which no file of the program declares"},
        {"a macro fragment kind", {{"main.kest", kMacro}}, "main.kest", 0, 18, "thing", {},
         "cannot rename 'expr': it is a kind of macro parameter, a word of the language"},
        {"a user function that takes over a builtin's name",
         {{"main.kest", "fn circle(r: i32) -> i32 {\n    r\n}\nfn main() {\n    println(circle(2))\n}\n"}}, "main.kest", 4,
         13, "ring",
         {{"main.kest", "fn ring(r: i32) -> i32 {\n    r\n}\nfn main() {\n    println(ring(2))\n}\n"}}, nullptr},
        // The true reason.
        {"a private function of another module",
         {{"entities.kest", "fn spawn_enemy() -> i32 {\n    return 1\n}\n"},
          {"main.kest", "import entities\nfn main() {\n    println(entities::spawn_enemy())\n}\n"}},
         "main.kest", 2, 24, "spawn_foe", {},
         "cannot rename 'spawn_enemy': module 'entities' declares it without 'pub', so no other file may use it"},
    };
    for (const Case& c : cases) {
        // Each row starts from a clean workspace, so rows can be added, removed or reordered
        // without affecting one another.
        set_up(c.files, c.file);
        const std::string reply = request("rename", c.file, c.line, c.character, ",\"newName\":\"" + std::string(c.new_name) + "\"");
        if (c.refusal) {
            // EXPECT lets the remaining rows run after a mismatch, and c.what tells which row
            // failed.
            EXPECT_EQ(error_of(reply), c.refusal) << c.what << "\n" << reply;
        } else {
            // Checked before the texts because an error reply edits no file: the comparison below
            // would then show just an empty map, and this line shows the reason.
            EXPECT_EQ(error_of(reply), "") << c.what;
            EXPECT_EQ(apply(reply, c.files), c.expected) << c.what << "\n" << reply;
        }
    }
}

// Members clash within their own type only; what only the analysis of the renamed text
// shows (a name the rewriting generates) refuses too; an error the text had before,
// naming the old name, is no reason.
TEST_F(RenameChecks, MembersAndAnalysisErrors) {
    // In the first row "say helper()" stands outside any function and is wrapped into a generated
    // main, so no declaration named main is there to clash with. In the last row area takes one
    // argument and is called with two; the same error under the name size must not block the
    // rename.
    const Case cases[] = {
        {"the main that loose statements are wrapped into",
         {{"game.kest", "fn helper() -> i32 {\n    return 1\n}\nsay helper()\n"}}, "game.kest", 0, 4, "main", {},
         "cannot rename 'helper' to 'main': game.kest would then report: statements outside a function cannot be used "
         "together with 'fn main'"},
        {"a field to its neighbour's name",
         {{"points.kest", "struct Point {\n    x: i32,\n    y: i32,\n}\nfn f(p: Point) -> i32 {\n    p.x + p.y\n}\n"}},
         "points.kest", 1, 4, "y", {}, "cannot rename 'x' to 'y': 'y' is already declared at line 3 of points.kest"},
        {"a method to its neighbour's name",
         {{"points.kest", "struct P {\n    v: i32,\n}\nimpl P {\n    fn a(self) -> i32 {\n        self.v\n    }\n"
                          "    fn b(self) -> i32 {\n        self.v\n    }\n}\n"}},
         "points.kest", 4, 8, "b", {}, "cannot rename 'a' to 'b': 'b' is already declared at line 8 of points.kest"},
        {"a field to the name of another type's field",
         {{"points.kest", "struct Point {\n    x: i32,\n}\nstruct Size {\n    y: i32,\n}\nfn f(p: Point, s: Size) -> i32 {\n    p.x + s.y\n}\n"}},
         "points.kest", 1, 4, "y",
         {{"points.kest", "struct Point {\n    y: i32,\n}\nstruct Size {\n    y: i32,\n}\nfn f(p: Point, s: Size) -> i32 {\n    p.y + s.y\n}\n"}},
         nullptr},
        {"an error the text had, naming the renamed function",
         {{"main.kest", "fn area(r: i32) -> i32 {\n    r\n}\nfn main() {\n    println(area(1, 2))\n}\n"}}, "main.kest", 0, 4,
         "size", {{"main.kest", "fn size(r: i32) -> i32 {\n    r\n}\nfn main() {\n    println(size(1, 2))\n}\n"}}, nullptr},
    };
    for (const Case& c : cases) {
        set_up(c.files, c.file);
        // The cursor positions here are the first letters of the names, such as column 4 for x in
        // the struct, so a word's start counts as being on it.
        const std::string reply = request("rename", c.file, c.line, c.character, ",\"newName\":\"" + std::string(c.new_name) + "\"");
        if (c.refusal) {
            EXPECT_EQ(error_of(reply), c.refusal) << c.what << "\n" << reply;
        } else {
            EXPECT_EQ(error_of(reply), "") << c.what;
            EXPECT_EQ(apply(reply, c.files), c.expected) << c.what << "\n" << reply;
        }
    }
}

// References reach the same files and places a rename edits, and a refusal says it in
// the words of references.
TEST_F(RenameChecks, ReferencesFollowTheSameSearch) {
    struct Row {
        const char* what;
        Files files;
        const char* file;
        int line, character;
        // Places are joined by single spaces and compared as one string, so their order counts
        // too: the declaring file comes first, even where main.kest would sort before report.kest.
        // Lines and columns count from 0 and give the start of each name.
        const char* expected;  // "file:line:character" per place, or the refusal's message
    };
    // The declaration is itself one of the places. For Counter these are 0:11 in decl.kest, then
    // the import at 0:10 and the parameter type at 1:20 in user.kest; c.n is no use of the type's
    // name and is not listed.
    const Row rows[] = {
        {"a type used through &mut in another file",
         {{"decl.kest", kCounter},
          {"user.kest", "use decl::Counter\npub fn bump(c: &mut Counter) {\n    c.n = c.n + 1\n}\n"}},
         "decl.kest", 0, 12, "decl.kest:0:11 user.kest:0:10 user.kest:1:20"},
        {"a variant field from a literal reaches its declaration", {{"shapes.kest", kShapes}}, "shapes.kest", 9, 34,
         "shapes.kest:1:13 shapes.kest:5:24 shapes.kest:9:33"},
        {"a quoted import, from the declaration", {{"report.kest", kReport}, {"main.kest", kReportUser}}, "report.kest",
         0, 8, "report.kest:0:7 main.kest:2:20"},
        {"a member another file may use",
         {{"shapes.kest", kCrate},
          {"user.kest", "use shapes::make_crate\nfn f() -> i32 {\n    let c = make_crate()\n    c.width\n}\n"}},
         "shapes.kest", 1, 9,
         "cannot list the references of 'width': user.kest uses module 'shapes' and may use the member of its public "
         "type 'Crate', whose uses in other files are not told apart from other members"},
    };
    for (const Row& r : rows) {
        set_up(r.files, r.file);
        const std::string reply = request("references", r.file, r.line, r.character, "");
        // An error message takes the place of the list, so one comparison serves both kinds of
        // row. A reply with neither leaves an empty string, which no row expects.
        std::string got = error_of(reply);
        if (got.empty()) {
            // Each location object opens with {"uri":", which is 8 characters long; the URI runs
            // from there to the next quote, and the part after its last slash is the file name.
            for (size_t at = reply.find("{\"uri\":\""); at != std::string::npos; at = reply.find("{\"uri\":\"", at + 1)) {
                const size_t start = reply.find('"', at + 8);
                const std::string u = reply.substr(at + 8, start - at - 8);
                const std::string name = u.substr(u.rfind('/') + 1);
                // Takes the text from behind the key up to the next comma or brace. The first
                // "line" and "character" after the URI belong to the start of the range, so the
                // end is ignored.
                auto number = [&](const char* key) {
                    return reply.substr(reply.find(key, at) + std::string(key).size(),
                                        reply.find_first_of(",}", reply.find(key, at) + std::string(key).size()) -
                                            reply.find(key, at) - std::string(key).size());
                };
                got += (got.empty() ? "" : " ") + name + ":" + number("\"line\":") + ":" + number("\"character\":");
            }
        }
        EXPECT_EQ(got, r.expected) << r.what << "\n" << reply;
    }
}

// The errors of a renamed text are compared with the old ones read with the new name:
// whole words only, and each old message accounts for one new one.
TEST(RenameErrors, OldMessagesAccountForNewOnesOnce) {
    using kest::lsp::first_new_error;
    struct Row {
        const char* what;
        // The messages before the rename still carry the old name x; those after it carry y.
        std::vector<std::string> before, after;
        // The first message that no old one accounts for, or an empty string when there is none.
        const char* expected;
    };
    // In the second row one old message cancels one of two equal new ones, so the other is
    // reported. In the third, 'xs' stays 'xs' when x is read as y, which leaves 'ys' unexplained.
    // In the last, the old text differs by a suggestion that named x, and the shorter new message
    // still has to count as the same error.
    const Row rows[] = {
        {"the old error under the new name", {"unknown field 'x' of 'P'"}, {"unknown field 'y' of 'P'"}, ""},
        {"one more of the same", {"unknown field 'x' of 'P'"}, {"unknown field 'y' of 'P'", "unknown field 'y' of 'P'"},
         "unknown field 'y' of 'P'"},
        {"a longer word is not the old name", {"unknown field 'xs' of 'P'"}, {"unknown field 'ys' of 'P'"},
         "unknown field 'ys' of 'P'"},
        {"an error gone is no reason", {"unknown field 'x' of 'P'", "type mismatch"}, {"type mismatch"}, ""},
        {"a type text outside quotes", {"expected [4]x, got [4]i32"}, {"expected [4]y, got [4]i32"}, ""},
        {"a did-you-mean that named the old name", {"no method named 'xx' for type 'P'; did you mean 'x'?"},
         {"no method named 'xx' for type 'P'"}, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(first_new_error(r.before, r.after, "x", "y"), r.expected) << r.what;
    // Words of the message itself spelled like the old name.
    EXPECT_EQ(first_new_error({"does not return a value"}, {"does not return a value"}, "a", "b"), "");
    // Here the old name is both an article and a quoted name, and just the quoted one may change:
    // replacing both would give "b value of 'b'", which matches nothing in the new list.
    EXPECT_EQ(first_new_error({"a value of 'a'"}, {"a value of 'b'"}, "a", "b"), "");
}
