// A text that no rewriting rule can change skips the passes; the result must be the one
// the passes give, byte for byte: text, flags and the map back to the written text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/rewriting/desugar.h"

namespace kf = kest::frontend;

namespace {

// Runs one text through desugar_source and through desugar_source_every_pass, for the lexer and
// then for the formatter, and compares all that a caller can read from the result. No expected
// output is needed, since the full run supplies it. Both modes matter because the flag can change
// the answer: an interpolated string counts as a change for the lexer only.
void expect_same(const std::string& text, const std::string& label) {
    for (bool for_lexer : {true, false}) {
        const kf::DesugarResult fast = kf::desugar_source(text, for_lexer);
        const kf::DesugarResult full = kf::desugar_source_every_pass(text, for_lexer);
        // The trace lasts for one turn of the loop, so a failure names the text and the mode it
        // came from.
        SCOPED_TRACE(label + (for_lexer ? " (lexer)" : " (formatter)"));
        EXPECT_EQ(fast.text, full.text);
        EXPECT_EQ(fast.changed, full.changed);
        EXPECT_EQ(fast.beginner_syntax, full.beginner_syntax);
        const auto& a = fast.map.segments();
        const auto& b = full.map.segments();
        // The sizes must match before the loop below indexes both vectors by the same k. On a
        // mismatch ASSERT_EQ returns from this helper alone: the rest of this text's checks are
        // skipped, and the caller goes on to its next text.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].out_begin, b[k].out_begin) << "segment " << k;
            EXPECT_EQ(a[k].in_begin, b[k].in_begin) << "segment " << k;
            EXPECT_EQ(a[k].generated, b[k].generated) << "segment " << k;
        }
        // Each map is built over its own run's output, so this also compares how the segments read
        // once they are joined with the texts.
        kf::SourceMap fast_map(text, fast.text, fast.map);
        kf::SourceMap full_map(text, full.text, full.map);
        EXPECT_EQ(fast_map.is_identity(), full_map.is_identity());
    }
}

// Binary mode keeps carriage returns as they are on disk, which a byte-for-byte comparison needs.
// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Walks both directories with their subdirectories and tries each regular file as it stands and
// with its ending varied.
TEST(DesugarShortcut, AgreesOnEveryFixtureAndCorpusProgram) {
    std::size_t seen = 0;
    // The second path is made by joining adjacent string literals, so KEST_FIXTURES_DIR has to
    // expand to a literal.
    for (const char* dir : {KEST_FIXTURES_DIR, KEST_FIXTURES_DIR "/../fuzz/corpus"}) {
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = read_file(entry.path());
            expect_same(text, entry.path().string());
            // Without its final line feed, and with one more.
            if (!text.empty() && text.back() == '\n') expect_same(text.substr(0, text.size() - 1), "trimmed");
            // The rewriting drops one final line feed (x with one gives x, x with two gives x with
            // one), so the ending alone can make the two runs differ.
            expect_same(text + "\n", "extended");
            ++seen;
        }
    }
    // A missing directory is skipped without a failure, so this stops the test from passing when
    // no file was compared at all.
    EXPECT_GT(seen, 0u);
}

// Texts that come close to a rule, on either side of it.
TEST(DesugarShortcut, AgreesOnNearMisses) {
    // Rule words stand here beside longer words that contain them (say and sayings, make and
    // remake), and inside strings and comments. A bare "is" or "make" ends the text right after
    // the word, where there is no next byte to look at.
    const std::vector<std::string> texts = {
        "",
        "\n",
        "\n\n",
        "\r\n",
        "fn main() {\n    let x = 1\n}\n",
        "fn main() {\n    let x = 1\n}",
        "fn main() {\r\n    let x = 1\r\n}\r\n",
        // is: a word, inside words, in comments and strings, after a digit or a quote
        "let b = x is 1\n",
        "let this = 1 // this is a comment\n",
        "/* it is */ let island = 1\n",
        "let s = \"it is\"\n",
        "let s = \"open is\n",
        "let v = 9is\n",
        "let c = x'is\n",
        "let c = 'i' is 'j'\n",
        "is",
        "let _is = 1; let is_ok = true\n",
        "let s = \"{x is 1}\"\n",
        // make: the word, a call, blocks
        "let v = make_vec(3, || 1)\n",
        "let v = make 3 { roll() }\n",
        "let v = make 3 {\n    roll()\n}\n",
        "let v = make 3 {}\n",
        "fn remake() {}\nlet v = remake()\n",
        "// make 3 { 1 }\n",
        "let s = \"make 3 { 1 }\"\n",
        "make",
        "make\tx\n",
        // the line rules
        "say 1\n",
        "  say \"hi\"; // greet\n",
        "sayings()\n",
        "ask name\n",
        "asked()\n",
        "let n = ask_number \"How many?\"\n",
        "let n = ask_numbers()\n",
        "repeat 3 times {\n    say 1\n}\n",
        "repeated()\n",
        "every frame {\n    draw()\n}\n",
        "everyone()\n",
        "fade 1 by 2\n",
        "faded()\n",
        "for each x in xs {\n}\n",
        "for each x in xs {\r\n}\r\n",
        "for\teach x in xs {\n}\n",
        "for x in xs {\n}\n",
        "for eachx in xs {\n}\n",
        "\v\fsay 1\n",
        // implicit structs
        "let p = Pet { name: \"Rex\", age: 3 }\n",
        "struct Pet { name: string }\nlet p = Pet { name: \"Rex\" }\n",
        "enum Kind { Pet { name: string } }\nlet p = Pet { name: \"Rex\" }\n",
        "module zoo;\nlet p = Pet { name: \"Rex\" }\n",
        "// Pet { name: \"Rex\" }\n",
        "import zoo\nlet p = Pet { name: \"Rex\" }\n",
    };
    // The text serves as its own label, so a failure shows the input itself.
    for (const std::string& text : texts) expect_same(text, text);
}
