// Hover, definition, references and rename on members, through the server: each answers
// the kind of member under the cursor (a getter is not its field), reaches a trait's
// method through `self` in a default body and through a bounded type parameter, knows
// the types of pattern-bound names, and reads `Self { .. }` as the impl's type. Every
// rename's result is analysed again and must publish nothing the program did not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/json_text.h"
#include "lsp/server.h"
#include "support/published_diagnostics.h"

namespace fs = std::filesystem;
using kest::lsp::LspServer;

namespace {

// Beside each other: several of these programs declare a member `name`, so a receiver
// of unknown type in one of them would be refused for what another declares.
const fs::path kFolder = fs::path(KEST_FIXTURES_DIR) / "members";

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int number_after(const std::string& reply, const std::string& key, size_t from) {
    const size_t at = reply.find(key, from);
    return at == std::string::npos ? -1 : std::stoi(reply.substr(at + key.size()));
}

// "line:character" of every range start in a reply, in the order sent.
std::string starts(const std::string& reply) {
    std::string out;
    for (size_t p = reply.find("\"start\":"); p != std::string::npos; p = reply.find("\"start\":", p + 1)) {
        if (!out.empty()) out += " ";
        out += std::to_string(number_after(reply, "\"line\":", p)) + ":" +
               std::to_string(number_after(reply, "\"character\":", p));
    }
    return out;
}

// The edits of a rename reply (one-line ranges of an ASCII text) applied to the text.
std::string apply_edits(const std::string& text, const std::string& reply) {
    struct Edit {
        int line, start, end;
        std::string text;
    };
    std::vector<Edit> edits;
    for (size_t p = reply.find("\"range\":"); p != std::string::npos; p = reply.find("\"range\":", p + 1)) {
        Edit e{number_after(reply, "\"line\":", p), number_after(reply, "\"character\":", p),
               number_after(reply, "\"character\":", reply.find("\"end\":", p)), ""};
        const size_t q = reply.find("\"newText\":\"", p) + 11;
        e.text = reply.substr(q, reply.find('"', q) - q);
        edits.push_back(e);
    }
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.line != b.line ? a.line > b.line : a.start > b.start; });
    for (const Edit& e : edits) lines.at(e.line).replace(e.start, e.end - e.start, e.text);
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class MemberNavigation : public ::testing::Test {
protected:
    void SetUp() override { server.root_path = kFolder.string(); }

    void open(const std::string& file) {
        text = read(kFolder / file);
        uri = "file://" + (kFolder / file).string();
        server.handle_did_open("{\"textDocument\":{\"uri\":\"" + uri + "\",\"languageId\":\"kest\",\"version\":1,\"text\":" +
                               kest::lsp::json_quote(text) + "}}");
        out.str("");
    }

    std::string request(const std::string& method, int line, int character) {
        const std::string params = "{\"textDocument\":{\"uri\":\"" + uri + "\"},\"position\":{\"line\":" +
                                   std::to_string(line) + ",\"character\":" + std::to_string(character) +
                                   "},\"newName\":\"moniker\"}";
        if (method == "references") server.handle_references(1, params);
        if (method == "rename") server.handle_rename(1, params);
        if (method == "definition") server.handle_definition(1, params);
        if (method == "hover") server.handle_hover(1, params);
        const std::string all = out.str();
        out.str("");
        return all.substr(all.find("\r\n\r\n") + 4);
    }

    std::string text, uri;
    std::istringstream in;
    std::ostringstream out;
    LspServer server{in, out};
};

}  // namespace

TEST_F(MemberNavigation, EachRequestAnswersTheMemberUnderTheCursor) {
    struct Case {
        const char* file;
        const char* what;
        const char* method;  // references, rename, definition or hover
        int line, character;
        // references and rename: the starts of every place, in text order; definition:
        // the declaration's start; hover: a piece of the text. "" for a null result;
        // "refused: " and the message for an error.
        const char* expected;
    };
    const char* const kField = "1:4 6:20 11:18 13:16";
    const char* const kGetter = "5:7 12:14 13:30";
    const char* const kName = "1:7 5:22 18:7 27:7 48:16 57:24";
    const char* const kSound = "2:7 4:21 21:7 30:7 40:13";
    const char* const kPerson = "1:4 7:13 15:31 17:18 22:18 24:34 26:18 29:29 32:34 34:26 36:34 37:24";
    const char* const kAge = "1:4 6:22 6:32 9:15 15:22";
    const Case cases[] = {
        // A getter that reads a field of its own name.
        {"getter.kest", "the field, from its declaration", "references", 1, 4, kField},
        {"getter.kest", "the method, from its declaration", "references", 5, 8, kGetter},
        {"getter.kest", "the field, read in an interpolation", "references", 13, 17, kField},
        {"getter.kest", "the method, called in an interpolation", "references", 13, 31, kGetter},
        {"getter.kest", "renaming the field from the literal", "rename", 11, 19, kField},
        {"getter.kest", "renaming the method from a call", "rename", 12, 15, kGetter},
        {"getter.kest", "the field's declaration is no function", "hover", 1, 4, ""},
        {"getter.kest", "a call shows the method", "hover", 12, 15, "fn name(&self) -> string"},
        {"getter.kest", "the getter's body reads the field", "definition", 6, 21, "1:4"},
        {"getter.kest", "a call in an interpolation", "definition", 13, 31, "5:7"},
        // A getter declared by a trait, called from the trait's default body; each
        // implementing type has its own field.
        {"animals.kest", "renaming the trait method from an impl", "rename", 18, 8, kName},
        {"animals.kest", "the call in the default body's interpolation", "references", 5, 23, kName},
        {"animals.kest", "renaming one type's field", "rename", 10, 4, "10:4 19:20 44:18"},
        {"animals.kest", "the other type's field, from an interpolation", "references", 48, 32,
         "14:4 28:20 45:18 48:31"},
        {"animals.kest", "renaming a trait method from an impl", "rename", 21, 8, kSound},
        {"animals.kest", "a call through self in a default body", "references", 4, 22, kSound},
        {"animals.kest", "renaming from the default body", "rename", 4, 22, kSound},
        {"animals.kest", "hover through self", "hover", 4, 22, "fn sound(&self) -> string"},
        {"animals.kest", "definition through self", "definition", 4, 22, "2:7"},
        {"animals.kest", "a bound written inline", "references", 36, 14, "3:7 36:13"},
        {"animals.kest", "hover through an inline bound", "hover", 36, 14, "fn speak(&self) -> string"},
        {"animals.kest", "definition through an inline bound", "definition", 36, 14, "3:7"},
        {"animals.kest", "a bound in a where clause", "references", 40, 14, kSound},
        {"animals.kest", "renaming through a where bound", "rename", 40, 14, kSound},
        {"animals.kest", "definition through a where bound", "definition", 40, 14, "2:7"},
        {"animals.kest", "a bound on the impl", "references", 57, 25, kName},
        {"animals.kest", "definition through the impl's bound", "definition", 57, 25, "1:7"},
        // Values bound by patterns, beside files that declare a member `name` too.
        {"people.kest", "an if-let binding", "definition", 17, 19, "1:4"},
        {"people.kest", "an if-let binding of a reference", "definition", 22, 19, "1:4"},
        {"people.kest", "a while-let binding", "definition", 26, 19, "1:4"},
        {"people.kest", "a match binding", "definition", 29, 30, "1:4"},
        {"people.kest", "a for pattern", "definition", 34, 27, "1:4"},
        {"people.kest", "a let destructuring", "definition", 37, 25, "1:4"},
        {"people.kest", "the field, from its declaration", "references", 1, 4, kPerson},
        {"people.kest", "renaming from the if-let binding's use", "rename", 17, 18, kPerson},
        // `Self { .. }` is the impl's type.
        {"aging.kest", "Self in a literal", "hover", 6, 16, "struct Dog {"},
        {"aging.kest", "Self as a return type", "hover", 8, 19, "struct Dog {"},
        {"aging.kest", "definition of Self", "definition", 6, 16, "0:7"},
        {"aging.kest", "a field of a Self literal", "references", 6, 22, kAge},
        {"aging.kest", "renaming the field a Self literal sets", "rename", 1, 4, kAge},
        {"aging.kest", "an associated function after its type's path", "hover", 14, 18, "fn puppy() -> Self"},
        {"aging.kest", "definition after the path", "definition", 14, 18, "8:7"},
        // A method declared as `fn Type.method`, called through its type's path.
        {"../programs/thermostat.kest", "from its declaration", "references", 40, 12, "32:25 40:11"},
        {"../programs/thermostat.kest", "renaming from the call", "rename", 32, 26, "32:25 40:11"},
        {"../programs/thermostat.kest", "hover on the call", "hover", 32, 26, "fn first() -> Reading"},
        // A call through a box reaches the boxed trait object's method.
        {"../programs/shapes.kest", "a call on a boxed trait object", "references", 44, 26,
         "2:7 16:7 26:7 36:18 44:26"},
        {"../programs/shapes.kest", "renaming from the trait", "rename", 2, 8, "2:7 16:7 26:7 36:18 44:26"},
        // The builtin trait's other impls are nowhere in this file.
        {"../programs/sensor_report.kest", "a method of a builtin trait", "rename", 12, 8,
         "refused: cannot rename 'drop': it is a method of the trait 'Drop', which is not declared in this file"},
    };
    for (const Case& c : cases) {
        open(c.file);
        const std::string where = std::string(c.file) + " " + std::to_string(c.line) + ":" +
                                  std::to_string(c.character) + " (" + c.what + ")";
        const std::string reply = request(c.method, c.line, c.character);
        const std::string expected = c.expected;
        if (expected.rfind("refused: ", 0) == 0) {
            EXPECT_NE(reply.find("\"error\":{\"code\":-32602,\"message\":\"" + expected.substr(9) + "\"}"),
                      std::string::npos)
                << where << ": " << reply;
            continue;
        }
        if (reply.find("\"error\"") != std::string::npos) {
            ADD_FAILURE() << where << ": " << reply;
            continue;
        }
        const std::string method = c.method;
        if (expected.empty()) {
            EXPECT_NE(reply.find("\"result\": null"), std::string::npos) << where << ": " << reply;
        } else if (method == "hover") {
            EXPECT_NE(reply.find(c.expected), std::string::npos) << where << ": " << reply;
        } else {
            EXPECT_EQ(starts(reply), c.expected) << where;
        }
        if (method != "rename") continue;
        const std::string renamed = apply_edits(text, reply);
        EXPECT_NE(renamed, text) << where;
        EXPECT_EQ(kest::testing::published_diagnostics(renamed), kest::testing::published_diagnostics(text))
            << where << "\n" << renamed;
    }
}
