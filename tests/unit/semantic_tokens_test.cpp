/*
 * Checks how Kest source text is turned into the flat integer list that an editor uses for
 * colouring. One test compares the raw integers, so positions and lengths are pinned there. The
 * table test goes through a helper that decodes the list, pairs each entry with a scanned token by
 * position and prints readable words, which leaves lengths unchecked. A last test pins the sizes
 * of two name sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/light_scanner.h"
#include "lsp/semantic_tokens.h"

using namespace kest::lsp;

namespace {

// "word=type/modifiers" per classified token, for readable tables.
std::string classify(const std::string& text) {
    // Indexed by the type number in the data, so the order matters: 0 prints keyword, 3 variable,
    // 8 comment. A type inserted out of step would rename those after it.
    static const char* kTypes[] = {"keyword", "function", "type",  "variable",   "parameter", "property", "number",
                                   "string",  "comment",  "macro", "enumMember", "method",    "namespace"};
    const std::vector<int32_t> data = compute_semantic_tokens(text);
    const std::vector<ScanToken> tokens = scan_source(text);
    std::string out;
    int line = 0, column = 0;
    // Never moves back, which works because both lists run in source order.
    size_t t = 0;
    // Each token takes five integers: line step, column step, length, type, modifiers. Adding 4 to
    // i, rather than subtracting it from the unsigned size, keeps the test right for empty data.
    for (size_t i = 0; i + 4 < data.size(); i += 5) {
        line += data[i];
        // The column step counts from the previous token only on the same line; after a line step
        // it counts from column 0.
        column = data[i] == 0 ? column + data[i + 1] : data[i + 1];
        while (t < tokens.size() && (tokens[t].line != line || tokens[t].column != column)) ++t;
        // String tokens carry no text and print as "_". So does an entry whose position matches no
        // scanned token; the search has then used up the list, and later words print as "_" too.
        std::string word = t < tokens.size() && !tokens[t].text.empty() ? tokens[t].text : "_";
        if (!out.empty()) out += ' ';
        out += word + "=" + kTypes[data[i + 3]];
        if (data[i + 4]) out += "/" + std::to_string(data[i + 4]);
    }
    return out;
}

}  // namespace

TEST(SemanticTokens, RelativeEncoding) {
    using Data = std::vector<int32_t>;
    EXPECT_EQ(compute_semantic_tokens("fn main() {"), (Data{0, 0, 2, 0, 0, 0, 3, 4, 1, 1}));
    // The `=` gets no entry, so 5 at column 8 is stored as 4 past x at column 4.
    EXPECT_EQ(compute_semantic_tokens("let x = 5"), (Data{0, 0, 3, 0, 0, 0, 4, 1, 3, 1, 0, 4, 1, 6, 0}));
    EXPECT_EQ(compute_semantic_tokens("a\n  b"), (Data{0, 0, 1, 3, 0, 1, 2, 1, 3, 0}));
    // A comment over several lines becomes one entry per line, each from column 0 with leading
    // blanks counted: lengths 4, 2 and 5.
    EXPECT_EQ(compute_semantic_tokens("/* a\n b\n c */"), (Data{0, 0, 4, 8, 0, 1, 0, 2, 8, 0, 1, 0, 5, 8, 0}));
    // After a string continued with a backslash, the next line's tokens stay on their lines.
    EXPECT_EQ(compute_semantic_tokens("let s = \"one \\\ntwo\"\nlet n = 5"),
              (Data{0, 0, 3, 0, 0, 0, 4, 1, 3, 1, 0, 4, 6, 7, 0, 1, 0, 4, 7, 0,
                    1, 0, 3, 0, 0, 0, 4, 1, 3, 1, 0, 4, 1, 6, 0}));
    EXPECT_EQ(compute_semantic_tokens(""), Data{});
    // Brackets get no entries, and closers without an opener must not upset the parenthesis
    // tracking.
    EXPECT_EQ(compute_semantic_tokens("( ) ] ) ) ("), Data{});
}

// Neighbouring rows differ in one detail that decides the class. `const max` gives 3, declaration
// plus readonly (1 + 2), while `const MAX` gives 2 alone. After `.` even the keyword `type` is a
// property, yet `from` after `::` stays a keyword. `x!` is a macro, but the `!` of `a != b` is not
// taken for one.
TEST(SemanticTokens, WordClassification) {
    struct Case { std::string text, want; };
    // Modifier bits: 1 declaration, 2 readonly, 4 defaultLibrary.
    const Case cases[] = {
        {"fn add(a: i32, b: i32) -> i32 { a + b }",
         "fn=keyword add=function/1 a=parameter/1 i32=type/4 b=parameter/1 i32=type/4 i32=type/4 a=parameter "
         "b=parameter"},
        {"fn f(x: i32) {}\nfn g() { x }", "fn=keyword f=function/1 x=parameter/1 i32=type/4 fn=keyword g=function/1 x=parameter"},
        // Only names directly inside the parameter list's own parentheses declare parameters.
        {"fn f(p: fn(q: i32)) {}", "fn=keyword f=function/1 p=parameter/1 fn=keyword q=variable i32=type/4"},
        {"fn f() {} y: i32", "fn=keyword f=function/1 y=variable i32=type/4"},
        {"const MAX = 10", "const=keyword MAX=variable/2 10=number"},
        {"const max = 10", "const=keyword max=variable/3 10=number"},
        {"let mut n = 1", "let=keyword mut=keyword n=variable/1 1=number"},
        {"for i in xs", "for=keyword i=variable/1 in=keyword xs=variable"},
        {"static G = 1", "static=keyword G=type 1=number"},
        {"Color::Red", "Color=type Red=enumMember"},
        {"Option::Some", "Option=type Some=enumMember/4"},
        {"io::read(f)", "io=namespace read=method f=variable"},
        {"parse::<i32>(s)", "parse=function i32=type/4 s=variable"},
        {"a::b", "a=namespace b=variable"},
        {"x.len()", "x=variable len=method"},
        {"x.len", "x=variable len=property"},
        {"x.type", "x=variable type=property"},
        {"f.await", "f=variable await=property"},
        {"println!(s)", "println=macro s=variable"},
        {"a != b", "a=variable b=variable"},
        {"x!", "x=macro"},
        {"macro twice", "macro=keyword twice=macro/1"},
        {"Some(v)", "Some=type/4 v=variable"},
        {"print(v)", "print=function/4 v=variable"},
        {"foo(v)", "foo=function v=variable"},
        {"MAX_LEN", "MAX_LEN=variable/2"},
        {"T", "T=type"},
        {"Ok", "Ok=type/4"},
        {"'outer", "'outer=type"},
        {"$x", "$x=parameter"},
        {"fn test()", "fn=keyword test=keyword"},
        {"String::from(s)", "String=type from=keyword s=variable"},
        {"struct Point", "struct=keyword Point=type/1"},
        {"enum e", "enum=keyword e=type/1"},
        {"use std", "use=keyword std=namespace"},
        {"module m", "module=keyword m=namespace"},
        // A string or comment between hides the word before.
        {"fn \"s\" g", "fn=keyword _=string g=variable"},
        {"x = 'a' + 1.5", "x=variable _=string 1.5=number"},
    };
    for (const Case& c : cases) EXPECT_EQ(classify(c.text), c.want) << c.text;
}

TEST(SemanticTokens, FixedSets) {
    // Only the sizes are compared, so adding a name to either set means updating its number here.
    EXPECT_EQ(primitive_type_names().size(), 19u);
    EXPECT_EQ(builtin_call_names().size(), 17u);
}
