#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/json_text.h"

using namespace kest::lsp;

TEST(JsonGetString, FindsTheRawValue) {
    struct Case { std::string text, key, want; };
    const Case cases[] = {
        {R"({"uri":"file:///a.kest"})", "uri", "file:///a.kest"},
        {R"({"uri" :  "x"})", "uri", "x"},
        {"{\"uri\":\n\t\"x\"}", "uri", "x"},
        // Escapes stay as written; an escaped backslash does not escape the quote after it.
        {R"({"uri":"a\\","next":"b"})", "uri", R"(a\\)"},
        {R"({"uri":"a\"b","next":"c"})", "uri", R"(a\"b)"},
        {R"({"uri":"file:\/\/\/a.kest"})", "uri", R"(file:\/\/\/a.kest)"},
        // Only a member of the object itself counts, never one of a nested object
        // nor a key's name inside a string value.
        {R"({"textDocument":{"uri":"inner"},"uri":"outer"})", "uri", "outer"},
        {R"({"textDocument":{"uri":"inner"}})", "uri", ""},
        {R"({"text":"\"uri\":\"decoy\"","uri":"real"})", "uri", "real"},
        {R"({"list":["uri","x"],"uri":"real"})", "uri", "real"},
        {R"({"uri":"never closed)", "uri", "never closed"},
        {R"({"uri":")", "uri", ""},
        {R"({"uri":""})", "uri", ""},
        {R"({"other":"x"})", "uri", ""},
        {R"({"uri"})", "uri", ""},
        // A value that is not a string gives "", not the next string of the text.
        {R"({"rootUri":null,"capabilities":{"x":"y"}})", "rootUri", ""},
        {R"({"rootUri":5,"name":"y"})", "rootUri", ""},
        {R"({"rootUri":{"a":"b"}})", "rootUri", ""},
        {R"({"rootUri": )", "rootUri", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(json_get_string(c.text, c.key), c.want) << c.text;
}

TEST(JsonGetInt, ReadsLeadingDigitsAndNeverThrows) {
    struct Case { std::string text; int want; };
    const Case cases[] = {
        {R"({"line":12})", 12},
        {R"({"line":   12})", 12},
        {"{\"line\":\t7}", 7},
        {R"({"line":-5})", -5},
        {R"({"line":0})", 0},
        {R"({"line":2147483647})", 2147483647},
        {R"({"line":-2147483648})", -2147483648},
        {R"({"line":1-2})", 1},
        {R"({"line":3.9})", 3},
        {R"({"line":1e5})", 1},
        {R"({"line":null})", -1},
        {R"({"line":"7"})", -1},
        {R"({"line":true})", -1},
        {R"({"line":{"a":1}})", -1},
        // JSON white space, line feeds included, may stand on either side of the colon.
        {"{\"line\":\n3}", 3},
        {"{\"line\"\r\n :\t3}", 3},
        {R"({"position":{"line":9},"line":4})", 4},
        {R"({"other":3})", -1},
        {R"({"line"})", -1},
        // Runs that do not form a 32-bit number.
        {R"({"line":-})", -1},
        {R"({"line":--5})", -1},
        {R"({"line":2147483648})", -1},
        {R"({"line":99999999999})", -1},
        {R"({"line":-99999999999999999999999})", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(json_get_int(c.text, "line"), c.want) << c.text;
}

TEST(JsonQuote, EscapesWhatJsonRequires) {
    struct Case { std::string text, want; };
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"a\tb\nc\rd\"e\\f", R"("a\tb\nc\rd\"e\\f")"},
        {std::string("\x01\x1f\x08\x0c", 4), R"("\u0001\u001f\u0008\u000c")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"caf\xc3\xa9 \x7f /", "\"caf\xc3\xa9 \x7f /\""},
    };
    for (const Case& c : cases) EXPECT_EQ(json_quote(c.text), c.want) << c.text;
}

TEST(JsonUnescape, DecodesEscapesAndKeepsMalformedOnes) {
    struct Case { std::string text, want; };
    const Case cases[] = {
        {R"(file:\/\/\/a.kest)", "file:///a.kest"},
        {R"(a\"b\\c\nd\te\rf\bg\fh)", "a\"b\\c\nd\te\rf\bg\fh"},
        {R"(\u0041\u00e9\u20ac)", "A\xc3\xa9\xe2\x82\xac"},
        {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
        {R"(\u0000|\u0001|\u007f|\u0080|\u07FF|\uffff)", std::string("\0|\x01|\x7f|\xc2\x80|\xdf\xbf|\xef\xbf\xbf", 15)},
        // A surrogate without its other half is the replacement character.
        {R"(\ud83d)", "\xef\xbf\xbd"},
        {R"(\ude00x)", "\xef\xbf\xbdx"},
        {R"(\ud83d\u0041)", "\xef\xbf\xbd" "A"},
        {R"(\ud83d\ud83d\ude00)", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {R"(\ud83d\n)", "\xef\xbf\xbd\n"},
        {R"(\u12)", R"(\u12)"},
        {R"(\uZZZZ)", R"(\uZZZZ)"},
        {R"(\x)", R"(\x)"},
        {"end\\", "end\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_unescape(c.text), c.want) << c.text;
}

TEST(RangeJson, OneLineCompactRange) {
    EXPECT_EQ(range_json(3, 4, 5), R"({"start":{"line":3,"character":4},"end":{"line":3,"character":9}})");
    EXPECT_EQ(range_json(0, 0, 0), R"({"start":{"line":0,"character":0},"end":{"line":0,"character":0}})");
    EXPECT_EQ(range_json(1, 2147483647, 1),
              R"({"start":{"line":1,"character":2147483647},"end":{"line":1,"character":2147483648}})");
}

TEST(SplitLines, CutsAtLineFeeds) {
    using Lines = std::vector<std::string>;
    struct Case { std::string text; Lines want; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\nc\r\n", {"a\r", "b\r", "c\r"}},
        {"a\rb", {"a\rb"}},
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_lines(c.text), c.want) << c.text;
        // line_at finds the same lines without splitting, and none past them.
        for (size_t i = 0; i <= c.want.size(); ++i) {
            std::string_view line;
            ASSERT_EQ(line_at(c.text, i, line), i < c.want.size()) << c.text << " " << i;
            if (i < c.want.size()) {
                EXPECT_EQ(line, c.want[i]) << c.text << " " << i;
            }
        }
    }
}

TEST(ParamsText, TakesTheBalancedObject) {
    struct Case { std::string body, want; };
    const Case cases[] = {
        {R"({"method":"x","params":{"a":{"b":1}},"id":2})", R"({"a":{"b":1}})"},
        {R"({"method":"x"})", "{}"},
        {R"({"params":[1, 2]})", "{}"},
        {R"({"params":[1, 2],"z":{"q":1}})", "{}"},
        // The message's own params, not a member named so inside another value.
        {R"({"options":{"params":{"a":1}},"params":{"b":2}})", R"({"b":2})"},
        // Braces inside strings do not count, nor escaped quotes.
        {R"({"params":{"text":"}{ \" }"},"id":1})", R"({"text":"}{ \" }"})"},
        {R"({"params":{"text":"a\\"},"id":1})", R"({"text":"a\\"})"},
        // Unbalanced: up to the end of the body.
        {R"({"params":{"a":{"b":1})", R"({"a":{"b":1})"},
        {R"({"params":{"text":"never closed})", R"({"text":"never closed})"},
    };
    for (const Case& c : cases) EXPECT_EQ(params_text(c.body), c.want) << c.body;
}

TEST(ParamsText, DeepNestingIsLinear) {
    const std::string body = "{\"params\":" + std::string(1000000, '{') + std::string(1000000, '}') + "}";
    EXPECT_EQ(params_text(body).size(), 2000000u);
}

TEST(JsonClosingQuote, BackslashRunsDecide) {
    struct Case { std::string text; size_t open, want; };
    const size_t none = std::string::npos;
    const Case cases[] = {
        {R"("abc")", 0, 4},
        {R"("")", 0, 1},
        {R"("a\"b")", 0, 5},
        // An even run escapes only itself; an odd run escapes the quote.
        {R"("a\\"b")", 0, 4},
        {R"("a\\\"b")", 0, 7},
        {R"("\\\\")", 0, 5},
        // A run that starts right after the opening quote.
        {R"("\"")", 0, 3},
        {R"(x "y" z)", 2, 4},
        {R"("never closed)", 0, none},
        {R"("ends in a backslash\")", 0, none},
        {R"("a\")", 0, none},
    };
    for (const Case& c : cases) EXPECT_EQ(json_closing_quote(c.text, c.open), c.want) << c.text;
}

TEST(ReplyHeads, SpacedAndCompact) {
    EXPECT_EQ(spaced_head(7), R"({"jsonrpc": "2.0", "id": 7)");
    EXPECT_EQ(compact_head(-1), R"({"jsonrpc":"2.0","id":-1)");
}

TEST(JsonMember, TopLevelValueOnly) {
    struct Case { std::string object, key, want; };
    const Case cases[] = {
        // Neovim sends the context, whose diagnostics carry ranges, before the request's range.
        {R"({"context":{"diagnostics":[{"range":{"start":{"line":9}}}]},"range":{"start":{"line":3},"end":{}}})",
         "range", R"({"start":{"line":3},"end":{}})"},
        {R"({"start":{"line":3},"end":{"line":4}})", "start", R"({"line":3})"},
        {R"({ "a" : 12 , "b":2})", "a", "12"},
        {R"({"a":"x,}\"y","b":2})", "a", R"("x,}\"y")"},
        {R"({"a":[1,{"b":2}],"b":3})", "b", "3"},
        {R"({"text":"\"range\": 5","range":7})", "range", "7"},
        {R"({"x":{"range":1}})", "range", ""},
        {R"({"a":1})", "range", ""},
        {"", "range", ""},
        {R"({"range":)", "range", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(json_member(c.object, c.key), c.want) << c.object;
}
