// The field reader: members found only where they stand, values read by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/json_value.h"

using namespace kest::lsp;

namespace {

// The raw text of the value at a path of member names, "<missing>" when there is none.
std::string at_path(const std::string& text, const std::vector<std::string>& path) {
    JsonValue value(text);
    for (const std::string& key : path) value = value[key];
    return value.missing() ? "<missing>" : std::string(value.raw());
}

}  // namespace

TEST(JsonMemberPath, OnlyTheObjectsOwnMembersCount) {
    struct Case { std::string text; std::vector<std::string> path; std::string want; };
    const Case cases[] = {
        {R"({"textDocument":{"uri":"file:///a.kest"}})", {"textDocument", "uri"}, R"("file:///a.kest")"},
        // A key's name inside a string value, or as a member of some other object, is no key here.
        {R"({"newName":"uri","textDocument":{"uri":"u"}})", {"textDocument", "uri"}, R"("u")"},
        {R"({"text":"\"uri\": \"x\"","textDocument":{"uri":"u"}})", {"textDocument", "uri"}, R"("u")"},
        {R"({"initializationOptions":{"method":"shutdown","id":7},"id":1,"method":"initialize"})", {"id"}, "1"},
        {R"({"initializationOptions":{"method":"shutdown","id":7},"id":1,"method":"initialize"})", {"method"},
         R"("initialize")"},
        {R"({"context":{"diagnostics":[{"data":{"id":55}}]},"id":3})", {"id"}, "3"},
        {R"({"context":{"diagnostics":[{"range":{"start":{"line":9}}}]},"range":{"start":{"line":3}}})",
         {"range", "start", "line"}, "3"},
        {R"({"a":["id",{"id":1}],"id":2})", {"id"}, "2"},
        {R"({"position":{"line":1}})", {"line"}, "<missing>"},
        // JSON white space wherever JSON allows it, line feeds included.
        {"{ \"options\" :\n {\r\n\t\"insertSpaces\"\n:\nfalse } }", {"options", "insertSpaces"}, "false"},
        {"{\"id\"\n:\n12\n}", {"id"}, "12"},
        // A key written with escapes is the same key; the first of a repeated key counts.
        {R"({"\u0075ri":"x"})", {"uri"}, R"("x")"},
        {R"({"uri":"first","uri":"second"})", {"uri"}, R"("first")"},
        // Values of every kind, nested values whole.
        {R"({"a":{"b":[1,{"c":"}]"}]},"d":0})", {"a"}, R"({"b":[1,{"c":"}]"}]})"},
        {R"({"a":-1.5e3,"b":true})", {"a"}, "-1.5e3"},
        {R"({"a":null})", {"a"}, "null"},
        // Not an object, or a fault before the member: nothing is found, and nothing is guessed.
        {R"(["uri","x"])", {"uri"}, "<missing>"},
        {R"("uri")", {"uri"}, "<missing>"},
        {R"({"a" 1,"uri":"x"})", {"uri"}, "<missing>"},
        {R"({"a":1 "uri":"x"})", {"uri"}, "<missing>"},
        {R"({"a":,"uri":"x"})", {"uri"}, "<missing>"},
        {R"({"uri")", {"uri"}, "<missing>"},
        {"", {"uri"}, "<missing>"},
        // A value cut short runs to the end of the text.
        {R"({"uri":"never closed)", {"uri"}, R"("never closed)"},
        {R"({"params":{"a":{"b":1})", {"params"}, R"({"a":{"b":1})"},
    };
    for (const Case& c : cases) EXPECT_EQ(at_path(c.text, c.path), c.want) << c.text;
}

TEST(JsonValueKinds, ReadOnlyTheKindAsked) {
    struct Case { std::string value; std::string string_raw; int32_t int32; int boolean; };  // boolean: -1 neither
    const Case cases[] = {
        {R"("a\"b\/c")", R"(a\"b\/c)", -1, -1},
        {R"("")", "", -1, -1},
        {"12", "", 12, -1},
        {"-0", "", 0, -1},
        {"3.9", "", 3, -1},
        {"1e5", "", 1, -1},
        {"2147483647", "", 2147483647, -1},
        {"-2147483648", "", -2147483648, -1},
        {"2147483648", "", -1, -1},
        {"99999999999999999999", "", -1, -1},
        {"true", "", -1, 1},
        {"false", "", -1, 0},
        {"falsehood", "", -1, -1},
        {"null", "", -1, -1},
        {R"({"a":1})", "", -1, -1},
        {"[1]", "", -1, -1},
    };
    for (const Case& c : cases) {
        const JsonValue v(c.value);
        EXPECT_EQ(v.string_raw(), c.string_raw) << c.value;
        EXPECT_EQ(v.int32(-1), c.int32) << c.value;
        // A literal gives its own value whatever the fallback; anything else gives the fallback.
        const int got = v.boolean(true) == v.boolean(false) ? (v.boolean(true) ? 1 : 0) : -1;
        EXPECT_EQ(got, c.boolean) << c.value;
    }
    EXPECT_EQ(JsonValue(R"("caf\u00e9 \/")").string(), "caf\xc3\xa9 /");
}

TEST(JsonElements, StepsThroughAnArray) {
    struct Case { std::string text; std::vector<std::string> want; };
    const Case cases[] = {
        {"[]", {}},
        {"[ ]", {}},
        {R"([{"text":"a"}, {"text":"b,]"} ,3])", {R"({"text":"a"})", R"({"text":"b,]"})", "3"}},
        {"[\n1\n,\n2\n]", {"1", "2"}},
        // A fault ends the walk after what was read whole.
        {"[1 2]", {"1"}},
        {"[1,,2]", {"1"}},
        {R"({"a":1})", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (JsonElements e{JsonValue(c.text)}; e.next();) got.emplace_back(e.value().raw());
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(JsonIsValid, ChecksTheWholeStructure) {
    struct Case { std::string text; bool valid; };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"x","params":{"a":[1,-2.5e+3,true,false,null,"s",{}]}})", true},
        {" \r\n\t{ } \n", true},
        {"[]", true},
        {"0", true},
        {R"("a\"}")", true},
        {R"({"a":"b\\"})", true},
        {"", false},
        {"   ", false},
        {"not json at all", false},
        {"{", false},
        {R"({"a":1)", false},
        {R"({"a":1}})", false},
        {R"({"a":1} x)", false},
        {R"({"a":1}{"b":2})", false},
        {R"({"a":1,})", false},
        {R"({"a"})", false},
        {R"({a:1})", false},
        {R"({"a":[1,2})", false},
        {R"({"a":{"b":1]})", false},
        {R"([1,])", false},
        {R"({"a":tru})", false},
        {R"({"a":truex})", false},
        {R"({"a":01})", false},
        {R"({"a":1.})", false},
        {R"({"a":-})", false},
        {R"({"a":1e})", false},
        {R"({"a":"never closed})", false},
        {R"({"a":"ends in a backslash\"})", false},
        {std::string("{\"a\":1}\0", 8), false},
        // The bytes inside strings are taken as they come: a client's raw bytes reach the document.
        {"{\"a\":\"tab\there \x01 \\x\"}", true},
    };
    for (const Case& c : cases) EXPECT_EQ(json_is_valid(c.text), c.valid) << c.text;
}

TEST(JsonIsCleanString, OnlyWhatCanBeSentBackAsItStands) {
    struct Case { std::string text; bool clean; };
    const Case cases[] = {
        {R"("plain")", true},
        {R"("" rest)", true},
        {R"("\" \\ \/ \b \f \n \r \t \u00e9 \uD83D\uDE00 é")", true},
        {R"("\x")", false},
        {R"("\u12")", false},
        {R"("\u12G4")", false},
        {"\"tab\there\"", false},
        {std::string("\"nul\0\"", 6), false},
        {R"("never closed)", false},
        {R"("ends in a backslash\")", false},
        {"12", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(json_is_clean_string(c.text), c.clean) << c.text;
}

TEST(JsonIsValid, DeepNestingNeedsNoStack) {
    const size_t depth = 1000000;
    std::string deep = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_TRUE(json_is_valid(deep));
    deep.pop_back();
    EXPECT_FALSE(json_is_valid(deep));
    // Reading a member behind a deep value steps over it once.
    const std::string text = "{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"uri\":\"u\"}";
    EXPECT_EQ(JsonValue(text)["uri"].string_raw(), "u");
}
