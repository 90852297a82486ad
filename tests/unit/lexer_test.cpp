/*
 * Lexes short texts and compares the tokens, printed as one line of text, with the expected line.
 * The helpers at the top do the printing: one gives kinds and texts, one adds positions, one gives
 * texts alone for the long expansions of interpolated strings. Most tests go through a helper that
 * switches interpolation on or off without rewriting the source, while a few build the lexer with
 * rewriting on. The last tests feed very large or deeply nested texts, where the running time and
 * the nesting limit are what counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/lexer/lexer.h"
#include "frontend/limits.h"

using kest::frontend::Lexer;
using kest::frontend::lookup_keyword;
using kest::frontend::prefixed_integer_to_decimal;
using kest::frontend::Token;
using kest::frontend::TokenKind;
using kest::frontend::TokenList;
using kest::frontend::token_kind_name;

namespace {

// `interpolate` sets the desugar flag without running the beginner rewriting, so that the
// texts below are lexed exactly as written.
TokenList lex(const std::string& text, bool interpolate = false) {
    // The false keeps the beginner rewriting out, so columns in the expectations refer to the text
    // as the test wrote it.
    Lexer lexer(text, false);
    // Has to be set before tokenize, which is where braces in strings are either expanded or kept
    // as text.
    lexer.desugar = interpolate;
    return lexer.tokenize();
}

// Makes a token text printable and unambiguous, so the expected strings in the tables stay pure
// ASCII. A quote or backslash inside the text is escaped too, which is why such cases carry
// several layers of backslashes.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Plain char may be signed. Byte 0xC3 would then be negative, pass for a control character
        // and give a negative index into the hex digits.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u >= 0x7f) {
            // The high half of the byte comes first: 0xC3 gives index 12, then 3, and prints as
            // \xc3.
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Kinds and texts, without the final EndOfFile: `Identifier "a", Plus "+"`.
std::string kinds_and_texts(const TokenList& tokens) {
    std::string out;
    // Writing i + 1 < size leaves out the last token and also holds for an empty list, where size
    // - 1 would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!out.empty()) out += ", ";
        out += std::string(token_kind_name(tokens[i].kind)) + " " + quoted(tokens[i].text);
    }
    return out;
}

// Every token with its position, EndOfFile included: `Identifier "a" 1:1`.
std::string with_positions(const TokenList& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) out += ", ";
        // Line and column both count from 1, and the column counts bytes.
        out += std::string(token_kind_name(t.kind)) + " " + quoted(t.text) + " " + std::to_string(t.line) + ":" +
               std::to_string(t.column);
    }
    return out;
}

// Only the texts, joined by blanks, for the long interpolation expansions.
std::string texts(const TokenList& tokens) {
    std::string out;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!out.empty()) out += " ";
        // Quotes keep an empty piece visible: without them the "" in front of an interpolation
        // would vanish from the joined text. Other kinds, raw and f-strings among them, are
        // printed bare.
        const bool literal =
            tokens[i].kind == TokenKind::StringLiteral || tokens[i].kind == TokenKind::MultiLineStringLiteral;
        out += literal ? quoted(tokens[i].text) : tokens[i].text;
    }
    return out;
}

// One table row: the source to lex and the line that kinds_and_texts must give for it.
struct Case {
    std::string source;
    std::string expected;
};

// The flag holds for the whole table, so rows that need interpolation on and rows that need it off
// go in separate calls. The source is added to a failure message because the row number is not
// shown.
void expect_table(const std::vector<Case>& cases, bool desugar = false) {
    for (const auto& c : cases) {
        EXPECT_EQ(kinds_and_texts(lex(c.source, desugar)), c.expected) << "source: " << quoted(c.source);
    }
}

}  // namespace

TEST(Lexer, PositionsBlanksAndTheEndToken) {
    // Even an empty text yields one token, the end marker, at the first position.
    EXPECT_EQ(with_positions(lex("")), "EndOfFile \"\" 1:1");
    EXPECT_EQ(with_positions(lex("a\n  b")), "Identifier \"a\" 1:1, Identifier \"b\" 2:3, EndOfFile \"\" 2:4");
    // A tab moves the column by one, not to a tab stop.
    EXPECT_EQ(with_positions(lex("\tx")), "Identifier \"x\" 1:2, EndOfFile \"\" 1:3");
    // A carriage return is a byte of its line; bytes of a multi-byte letter count one column each.
    EXPECT_EQ(with_positions(lex("a\r\nb")), "Identifier \"a\" 1:1, Identifier \"b\" 2:1, EndOfFile \"\" 2:2");
    // The accented letter takes two bytes, columns 4 and 5, and the blank column 6, so x stands at
    // 7. The letter itself gives no token outside a string.
    EXPECT_EQ(with_positions(lex("caf\xC3\xA9 x")), "Identifier \"caf\" 1:1, Identifier \"x\" 1:7, EndOfFile \"\" 1:8");
    EXPECT_EQ(with_positions(lex("let x = r\"a\nb\" + f\"c\" + \"\"\"d\"\"\"")),
              "KwLet \"let\" 1:1, Identifier \"x\" 1:5, Assign \"=\" 1:7, RawStringLiteral \"a\\nb\" 1:9, "
              "Plus \"+\" 2:4, FStringLiteral \"c\" 2:6, Plus \"+\" 2:11, MultiLineStringLiteral \"d\" 2:13, "
              "EndOfFile \"\" 2:20");
}

TEST(Lexer, Comments) {
    expect_table({
        {"a//b", "Identifier \"a\""},
        {"a///b", "Identifier \"a\", DocComment \"b\""},
        {"///   doc  ", "DocComment \"doc  \""},
        {"////x", "DocComment \"/x\""},
        {"/// a\r\nb", "DocComment \"a\\r\", Identifier \"b\""},
        {"/* a /* b */ c */", "Identifier \"c\", Star \"*\", Slash \"/\""},
        {"x /* open", "Identifier \"x\""},
        {"/*/ x */ y", "Identifier \"y\""},
        {"a / b", "Identifier \"a\", Slash \"/\", Identifier \"b\""},
        {"a/", "Identifier \"a\", Slash \"/\""},
        // A backslash before a blank or a word hides the rest of its line.
        {"x \\ y", "Identifier \"x\""},
        {"x\\y", "Identifier \"x\""},
        {"x\\1", "Identifier \"x\", IntLiteral \"1\""},
        {"x\\\ny", "Identifier \"x\", Identifier \"y\""},
        {"x \\ y\nz", "Identifier \"x\", Identifier \"z\""},
        {"x\\", "Identifier \"x\""},
    });
    // A doc comment is placed at its first slash, column 3, not at the text it carries.
    EXPECT_EQ(with_positions(lex("a /// d\nb")),
              "Identifier \"a\" 1:1, DocComment \"d\" 1:3, Identifier \"b\" 2:1, EndOfFile \"\" 2:2");
}

TEST(Lexer, Operators) {
    // The longest operator that fits at the current byte wins, with no look at what remains. So
    // <<<= splits into << and <=, three dots give .. and a single dot, and &&= falls apart because
    // no such operator exists. A dollar sign counts only in front of a name, so in $1 it is
    // dropped and the digit survives.
    expect_table({
        {"( ) { } [ ] , ; ~ #",
         "LParen \"(\", RParen \")\", LBrace \"{\", RBrace \"}\", LBracket \"[\", RBracket \"]\", Comma \",\", "
         "Semicolon \";\", Tilde \"~\", Hash \"#\""},
        {"! != % %= & && &= | || |= ^ ^=",
         "Bang \"!\", BangEqual \"!=\", Percent \"%\", PercentEqual \"%=\", And \"&\", AndAnd \"&&\", "
         "AndEqual \"&=\", Or \"|\", OrOr \"||\", OrEqual \"|=\", Caret \"^\", CaretEqual \"^=\""},
        {"* ** *= **=", "Star \"*\", StarStar \"**\", StarEqual \"*=\", StarStarEqual \"**=\""},
        {"+ ++ += - -- -= ->",
         "Plus \"+\", PlusPlus \"++\", PlusEqual \"+=\", Minus \"-\", MinusMinus \"--\", MinusEqual \"-=\", "
         "Arrow \"->\""},
        {". .. ..= ...", "Dot \".\", DotDot \"..\", DotDotEqual \"..=\", DotDot \"..\", Dot \".\""},
        {"/ /= : ::", "Slash \"/\", SlashEqual \"/=\", Colon \":\", ColonColon \"::\""},
        {"< <= << <<=", "Less \"<\", LessEqual \"<=\", LessLess \"<<\", LessLessEqual \"<<=\""},
        {"> >= >> >>=", "Greater \">\", GreaterEqual \">=\", GreaterGreater \">>\", GreaterGreaterEqual \">>=\""},
        {"= == =>", "Assign \"=\", EqualEqual \"==\", FatArrow \"=>\""},
        {"? ?? ?.", "Question \"?\", QuestionQuestion \"??\", QuestionDot \"?.\""},
        {"&&=", "AndAnd \"&&\", Assign \"=\""},
        {"->>", "Arrow \"->\", Greater \">\""},
        {"!==", "BangEqual \"!=\", Assign \"=\""},
        {"***=", "StarStar \"**\", StarEqual \"*=\""},
        {"<<<=", "LessLess \"<<\", LessEqual \"<=\""},
        {"a>>b", "Identifier \"a\", GreaterGreater \">>\", Identifier \"b\""},
        // Bytes outside the language are dropped.
        {"@ ` \x01 \x7f \xff $ $1", "IntLiteral \"1\""},
    });
}

TEST(Lexer, Numbers) {
    // Prefixed integers come out in decimal and underscores disappear, but a value past 2^63 - 1
    // keeps its written text. A dot belongs to the number only when a digit follows it, which
    // keeps 1..5 a range and 1.e5 a member access. Digits outside the base end the literal: 0b102
    // is 0b10, printed as 2, followed by a separate 2. Leading zeros without a prefix stay as
    // written.
    expect_table({
        {"0x1F", "IntLiteral \"31\""},
        {"0XFF_FF", "IntLiteral \"65535\""},
        {"0o17", "IntLiteral \"15\""},
        {"0b1010", "IntLiteral \"10\""},
        {"0x", "IntLiteral \"0x\""},
        {"0b_", "IntLiteral \"0b_\""},
        {"0x8000000000000000", "IntLiteral \"0x8000000000000000\""},
        {"0x7FFFFFFFFFFFFFFF", "IntLiteral \"9223372036854775807\""},
        {"0x_7F_FF", "IntLiteral \"32767\""},
        {"0x1.5", "IntLiteral \"1\", Dot \".\", IntLiteral \"5\""},
        {"0b102", "IntLiteral \"2\", IntLiteral \"2\""},
        {"0o8", "IntLiteral \"0o\", IntLiteral \"8\""},
        {"0xg", "IntLiteral \"0x\", Identifier \"g\""},
        {"007", "IntLiteral \"007\""},
        {"1_000", "IntLiteral \"1000\""},
        {"1_000.5_0", "FloatLiteral \"1000.50\""},
        {"1e-3", "FloatLiteral \"1e-3\""},
        {"1E+10", "FloatLiteral \"1E+10\""},
        {"2e", "FloatLiteral \"2e\""},
        {"3else", "FloatLiteral \"3e\", Identifier \"lse\""},
        {"1e_5", "FloatLiteral \"1e\", Identifier \"_5\""},
        {"10km", "IntLiteral \"10\", Identifier \"km\""},
        {"1..5", "IntLiteral \"1\", DotDot \"..\", IntLiteral \"5\""},
        {"1.e5", "IntLiteral \"1\", Dot \".\", Identifier \"e5\""},
        {"t.0.1", "Identifier \"t\", Dot \".\", FloatLiteral \"0.1\""},
        {"1.5.2", "FloatLiteral \"1.5\", Dot \".\", IntLiteral \"2\""},
        {"1.", "IntLiteral \"1\", Dot \".\""},
    });
}

// The conversion has no way to signal failure other than giving back its input, so every literal
// without digits or out of range must return unchanged instead of throwing.
TEST(Lexer, PrefixedLiteralsNeverThrow) {
    struct Conv {
        std::string literal;
        int base;
        std::string expected;
    };
    // The limit is the largest signed 64-bit number. In octal, 21 sevens are 63 one bits and just
    // fit, while a 1 followed by 21 zeros is 2^63 and does not. Leading zeros must not count
    // towards overflow, and texts too short to hold a prefix, "0" and the empty one, have to be
    // handled without reading past their end.
    const Conv cases[] = {
        {"0xff", 16, "255"},
        {"0b1010", 2, "10"},
        {"0xFF_FF", 16, "65535"},
        {"0x0", 16, "0"},
        {"0x000000000000000000000000001", 16, "1"},
        {"0x7FFFFFFFFFFFFFFF", 16, "9223372036854775807"},
        {"0x8000000000000000", 16, "0x8000000000000000"},
        {"0xFFFFFFFFFFFFFFFFFFFFFFFF", 16, "0xFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"0b" + std::string(64, '1'), 2, "0b" + std::string(64, '1')},
        {"0o777777777777777777777", 8, "9223372036854775807"},
        {"0o1000000000000000000000", 8, "0o1000000000000000000000"},
        {"0x", 16, "0x"},
        {"0x__", 16, "0x__"},
        {"0", 16, "0"},
        {"", 16, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefixed_integer_to_decimal(c.literal, c.base), c.expected) << c.literal;
    }
    // A literal of a hundred thousand digits keeps its text.
    const std::string huge = "0x" + std::string(100000, 'F');
    TokenList tokens = lex(huge);
    // The literal and the end marker. The check must stop the test on failure, because the next
    // lines index the list.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, TokenKind::IntLiteral);
    EXPECT_EQ(tokens[0].text, huge);
}

TEST(Lexer, IdentifiersAndKeywords) {
    // Keywords match whole words and exact case: none and letx are names. A leading dollar sign
    // turns even a keyword into a name. An r followed by hashes starts a raw string only if a
    // quote comes after them; otherwise the r and each hash are separate tokens.
    expect_table({
        {"_ _x $x $_y", "Underscore \"_\", Identifier \"_x\", Identifier \"$x\", Identifier \"$_y\""},
        {"$let", "Identifier \"$let\""},
        {"None none Self self", "KwNone \"None\", Identifier \"none\", Identifier \"Self\", KwSelf \"self\""},
        {"macro Some Ok Err spawn", "Identifier \"macro\", Identifier \"Some\", Identifier \"Ok\", "
                                    "Identifier \"Err\", Identifier \"spawn\""},
        {"f(x)", "Identifier \"f\", LParen \"(\", Identifier \"x\", RParen \")\""},
        {"r#x", "Identifier \"r\", Hash \"#\", Identifier \"x\""},
        {"r##", "Identifier \"r\", Hash \"#\", Hash \"#\""},
        {"fx rx", "Identifier \"fx\", Identifier \"rx\""},
        {"letx continue_", "Identifier \"letx\", Identifier \"continue_\""},
    });
    // Every keyword, and the beginner words as plain names.
    const char* keywords =
        "module import fn struct enum let return if else while for break continue defer scope true false self "
        "match trait impl dyn in mut move const None type loop as use pub from async await where static variant "
        "when or extern";
    TokenList tokens = lex(keywords);
    // 41 words and the end marker; the count guards the indexing below.
    ASSERT_EQ(tokens.size(), 42u);
    for (int i = 0; i < 41; ++i) {
        // Ties the order of the words above to the numeric values of TokenKind: module is 13 and
        // extern, the last, is 53. Adding or moving a kind in that range means changing this list
        // as well.
        EXPECT_EQ(static_cast<int>(tokens[i].kind), 13 + i) << tokens[i].text;
    }
    // These ten words occupy values 54 to 63. The lookup knows them, yet the lexer hands them out
    // as plain identifiers, so both facts are checked for each word.
    for (const Token& t : lex("say ask repeat every frame is times make each by")) {
        if (t.kind == TokenKind::EndOfFile) continue;
        EXPECT_EQ(t.kind, TokenKind::Identifier) << t.text;
        TokenKind kind = TokenKind::Identifier;
        EXPECT_TRUE(lookup_keyword(t.text, &kind)) << t.text;
        EXPECT_GE(static_cast<int>(kind), 54);
        EXPECT_LE(static_cast<int>(kind), 63);
    }
    TokenKind kind = TokenKind::Identifier;
    // The lookup must reject a wrong case, an empty word and a word that merely begins with a
    // keyword.
    EXPECT_FALSE(lookup_keyword("Let", &kind));
    EXPECT_FALSE(lookup_keyword("", &kind));
    EXPECT_FALSE(lookup_keyword("continues", &kind));
}

TEST(Lexer, PlainStrings) {
    // An unknown escape loses its backslash, so \q becomes q, and here \0 becomes the digit 0,
    // unlike in a character literal. A backslash before a line break keeps the break and lets the
    // string go on. Without it the line break ends the string as unterminated, and lexing resumes
    // on the next line.
    expect_table({
        {"\"\"", "StringLiteral \"\""},
        {R"("a\"b\\c\nd\re\tf\qg\0")", "StringLiteral \"a\\\"b\\\\c\\nd\\re\\tf" "qg0\""},
        {"\"a\\\nb\"", "StringLiteral \"a\\nb\""},
        {"\"abc\nx", "UnterminatedString \"abc\", Identifier \"x\""},
        {"\"abc", "UnterminatedString \"abc\""},
        {"\"ab\\", "UnterminatedString \"ab\""},
        {"\"x\" \"y\"", "StringLiteral \"x\", StringLiteral \"y\""},
        {"\"caf\xC3\xA9\"", "StringLiteral \"caf\\xc3\\xa9\""},
    });
    EXPECT_EQ(with_positions(lex("x = \"abc\ny")),
              "Identifier \"x\" 1:1, Assign \"=\" 1:3, UnterminatedString \"abc\" 1:5, Identifier \"y\" 2:1, "
              "EndOfFile \"\" 2:2");
}

TEST(Lexer, OtherLiterals) {
    // A word after a single quote is a lifetime only if no quote follows it: 'a b has one, 'ab'
    // does not and yields the character a first. Raw strings keep backslashes and end at a quote
    // followed by as many hashes as opened them, so in r##"a"#b"## the inner quote with one hash
    // is content. Raw, f- and triple-quoted strings left open run to the end of the text and keep
    // their ordinary kind.
    expect_table({
        {"'a'", "CharLiteral \"a\""},
        {"'a b", "Lifetime \"'a\", Identifier \"b\""},
        {"'static", "Lifetime \"'static\""},
        {"&'a T", "And \"&\", Lifetime \"'a\", Identifier \"T\""},
        {"'ab'", "CharLiteral \"a\", Identifier \"b\", CharLiteral \"\""},
        {R"('\n' '\0' '\'' '\\' '\q')",
         "CharLiteral \"\\n\", CharLiteral \"\\x00\", CharLiteral \"'\", CharLiteral \"\\\\\", CharLiteral \"q\""},
        {"'1'", "CharLiteral \"1\""},
        {"' '", "CharLiteral \" \""},
        {"'\xC3\xA9'", "CharLiteral \"\\xc3\", CharLiteral \"\""},  // the second byte is dropped
        {"'", "CharLiteral \"\""},
        {"'\\", "CharLiteral \"\\\\\""},
        {R"(r"a\nb")", "RawStringLiteral \"a\\\\nb\""},
        {R"(r#"say "hi""#)", "RawStringLiteral \"say \\\"hi\\\"\""},
        {R"(r##"a"#b"##)", "RawStringLiteral \"a\\\"#b\""},
        {R"(r#"a"###)", "RawStringLiteral \"a\", Hash \"#\", Hash \"#\""},
        {"r\"open", "RawStringLiteral \"open\""},
        {R"(f"x {a} \" y")", "FStringLiteral \"x {a} \\\\\\\" y\""},
        {"f\"open\nz", "FStringLiteral \"open\\nz\""},
        // The first quote followed by two more ends it.
        {"\"\"\"a\\nb\n\"c\"\"\"\"", "MultiLineStringLiteral \"a\\\\nb\\n\\\"c\", UnterminatedString \"\""},
        {"\"\"\"open\nrest", "MultiLineStringLiteral \"open\\nrest\""},
    });
}

// Tokens that no source byte stands for borrow a nearby position. The outer parenthesis takes the
// string's quote, 1:5; the plus, to_string and its parenthesis take the byte after the opening
// brace, 1:10; the closing one takes the closing brace, 1:14. What joins the next piece sits right
// after that, at 1:15.
TEST(Lexer, InterpolationPositions) {
    // A string holding a greeting, a name between braces and an exclamation mark.
    EXPECT_EQ(with_positions(lex("put(\"Hi {name}!\")", true)),
              "Identifier \"put\" 1:1, LParen \"(\" 1:4, LParen \"(\" 1:5, StringLiteral \"Hi \" 1:6, "
              "Plus \"+\" 1:10, Identifier \"to_string\" 1:10, LParen \"(\" 1:10, Identifier \"name\" 1:10, "
              "RParen \")\" 1:14, Plus \"+\" 1:15, StringLiteral \"!\" 1:15, RParen \")\" 1:15, RParen \")\" 1:17, "
              "EndOfFile \"\" 1:18");
    // With nothing around the braces both text pieces are empty but still present, so the sum
    // begins with a string.
    EXPECT_EQ(with_positions(lex("\"{x}\"", true)),
              "LParen \"(\" 1:1, StringLiteral \"\" 1:2, Plus \"+\" 1:3, Identifier \"to_string\" 1:3, "
              "LParen \"(\" 1:3, Identifier \"x\" 1:3, RParen \")\" 1:4, Plus \"+\" 1:5, StringLiteral \"\" 1:5, "
              "RParen \")\" 1:5, EndOfFile \"\" 1:6");
    // Tokens inside the braces keep their document positions, on later lines too.
    EXPECT_EQ(with_positions(lex("\n  \"{ a +  b }\"", true)),
              "LParen \"(\" 2:3, StringLiteral \"\" 2:4, Plus \"+\" 2:5, Identifier \"to_string\" 2:5, "
              "LParen \"(\" 2:5, Identifier \"a\" 2:6, Plus \"+\" 2:8, Identifier \"b\" 2:11, RParen \")\" 2:13, "
              "Plus \"+\" 2:14, StringLiteral \"\" 2:14, RParen \")\" 2:14, EndOfFile \"\" 2:15");
}

TEST(Lexer, Interpolation) {
    // Braces are expanded only around something that reads as an expression: empty braces, a
    // colon, an assignment, a semicolon or a comment leave them as text. Doubling a brace does not
    // escape it, since the inner pair still expands; a backslash does. The word is becomes ==
    // inside the braces. A nested string gets its own parentheses, so its sum stays one argument
    // of the call.
    const std::vector<Case> on = {
        {"\"{a}{b}\"", R"(( "" + to_string ( a ) + "" + to_string ( b ) + "" ))"},
        {"\"{x is 1}\"", R"(( "" + to_string ( x == 1 ) + "" ))"},
        {"\"{x == is}\"", R"(( "" + to_string ( x == == ) + "" ))"},
        {"\"{a: 1}\"", R"("{a: 1}")"},
        {"\"{a = 1}\"", R"("{a = 1}")"},
        {"\"{}\"", R"("{}")"},
        {"\"{a; b}\"", R"("{a; b}")"},
        {"\"{a // b}\"", R"("{a // b}")"},
        {"\"{{name}}\"", R"(( "{" + to_string ( name ) + "}" ))"},
        {"\"{\"", R"("{")"},
        // A string nested in the braces, itself interpolated.
        {R"("a{g("b{c}")}d")",
         R"(( "a" + to_string ( g ( ( "b" + to_string ( c ) + "" ) ) ) + "d" ))"},
        // The quote inside the nested string does not end the outer one.
        {R"("{f("}")}")", R"(( "" + to_string ( f ( "}" ) ) + "" ))"},
        {"\"\\{x}\"", R"("{x}")"},
        {"\"\"\"a{x}\nb\"\"\"", "( \"a\" + to_string ( x ) + \"\\nb\" )"},
    };
    for (const auto& c : on) EXPECT_EQ(texts(lex(c.source, true)), c.expected) << quoted(c.source);

    // With rewriting off the braces stay text, nested strings included.
    expect_table({
        {"\"{a}{b}\"", "StringLiteral \"{a}{b}\""},
        {R"("{f("}")}")", "StringLiteral \"{f(\\\"}\\\")}\""},
        {R"("{g("a\tb")}")", "StringLiteral \"{g(\\\"a\\tb\\\")}\""},
        {"\"{x}\nz", "UnterminatedString \"{x}\", Identifier \"z\""},
    });

    // Unterminated strings give back the braces of their interpolations.
    expect_table({{"\"a{x}b\nz", "UnterminatedString \"a{x}b\", Identifier \"z\""},
                  {"\"\"\"a{x}b", "MultiLineStringLiteral \"a{x}b\""}},
                 true);
}

TEST(Lexer, InterpolationLeftOpen) {
    // A call whose string argument lacks its closing quote, so that the closing brace and
    // the outer quote stand inside the argument.
    const std::string line = "put(\"Hi {greet(\"Bob)}\")";
    // One token stands for the whole string: it starts at the inner quote, column 16, and carries
    // the rest of the line. The pieces already read, "Hi " and greet, leave no tokens behind, and
    // the next line is lexed normally.
    EXPECT_EQ(with_positions(lex(line + "\nx", true)),
              "Identifier \"put\" 1:1, LParen \"(\" 1:4, UnterminatedInterpolationString \"\\\"Bob)}\\\")\" 1:16, "
              "Identifier \"x\" 2:1, EndOfFile \"\" 2:2");
    // At the very end of the text no line break is met, and nothing is reported as open.
    for (const Token& t : lex(line, true)) EXPECT_NE(t.kind, TokenKind::UnterminatedInterpolationString);
    // Rewriting off never reports it.
    for (const Token& t : lex(line + "\n", false)) EXPECT_NE(t.kind, TokenKind::UnterminatedInterpolationString);
}

TEST(Lexer, RewritingFlag) {
    // A file with its own main and no beginner syntax: its strings interpolate, and for the
    // lexer an interpolation counts as a change of the source.
    const std::string text = "fn main() {\n    let s = \"{x}\"\n}\n";
    // Here the constructor itself is asked to rewrite, unlike in the lex helper, which only sets
    // the flag.
    Lexer rewriting(text, true);
    EXPECT_EQ(texts(rewriting.tokenize()), R"(fn main ( ) { let s = ( "" + to_string ( x ) + "" ) })");
    EXPECT_TRUE(rewriting.source_changed);
    Lexer plain(text, false);
    EXPECT_EQ(texts(plain.tokenize()), R"(fn main ( ) { let s = "{x}" })");
    // Without rewriting the lexer's own copy of the source must equal the input byte for byte.
    EXPECT_EQ(plain.source, text);
}

TEST(Lexer, NoBeginnerKindsAnywhere) {
    // Puts the beginner words where they could slip through as their own kinds: inside braces, in
    // statements and next to a macro.
    const std::string text =
        "say \"{say} {ask} {repeat} {every} {frame} {x is y} {times} {make} {each} {by}\"\n"
        "repeat 3 times { say is }\nmacro m($x: expr) => $x\n";
    // Covers the lexer alone with interpolation off and on; the loop after it covers the full
    // rewriting.
    for (bool desugar : {false, true}) {
        for (const Token& t : lex(text, desugar)) {
            const int k = static_cast<int>(t.kind);
            // The same range, 54 to 63, that the keyword test fixes for the beginner words.
            EXPECT_FALSE(k >= 54 && k <= 63) << t.text;
        }
    }
    Lexer rewriting(text, true);
    for (const Token& t : rewriting.tokenize()) {
        const int k = static_cast<int>(t.kind);
        EXPECT_FALSE(k >= 54 && k <= 63) << t.text;
    }
}

// Each of these would take far longer than any test timeout if the lexer re-read the text
// per byte, per brace or per level of nesting.
TEST(Lexer, MegabyteInputs) {
    const std::size_t mb = 1u << 20;

    std::string body(mb, 'a');
    // No brace occurs, so even with interpolation on the text must stay a single literal.
    TokenList one = lex("\"" + body + "\"", true);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].text.size(), mb);

    std::string ops;
    while (ops.size() < mb) ops += "+-*/%<<=>>=&&||..=::->=>";
    // No operator is longer than three bytes, so the list must hold more than one token for every
    // four bytes.
    EXPECT_GT(lex(ops).size(), mb / 4);

    std::string nested;
    while (nested.size() < mb) nested += "\"{g(";
    // Each repeat is four bytes and opens one more string, brace and call that never close. The
    // bound asks for more than one token per two repeats, with interpolation off as well as on.
    for (bool desugar : {false, true}) EXPECT_GT(lex(nested, desugar).size(), mb / 8);

    std::string braces = "\"";
    while (braces.size() < mb) braces += "{x} {y: 1} {{z}} ";
    braces += "\"";
    // Mixes braces that expand with braces that stay text. Left unexpanded, the whole string would
    // be one token, so the bound also proves that the expansion took place.
    EXPECT_GT(lex(braces, true).size(), mb / 4);

    std::string block(mb, '*');
    block = "/*" + block;
    // The comment never closes and swallows everything, leaving only the end marker, although each
    // star could have begun the closing pair.
    EXPECT_EQ(lex(block).size(), 1u);
    // Every inner quote might end the raw string until the byte after it turns out not to be a
    // hash.
    EXPECT_EQ(lex("r#\"" + std::string(mb, '"') + "\"#").size(), 2u);
}

TEST(Lexer, DeepInterpolationStaysBounded) {
    // Strings nested in interpolations a hundred thousand levels deep: past the nesting
    // limit the braces stay part of the innermost strings' text.
    const std::size_t depth = 100000;
    // Builds g calls nested in one another's string arguments, with x in the innermost one and all
    // quotes, parentheses and braces closed in reverse order.
    std::string text = "\"";
    for (std::size_t i = 0; i < depth; ++i) text += "{g(\"";
    text += "x";
    for (std::size_t i = 0; i < depth; ++i) text += "\")}";
    text += "\"";
    TokenList tokens = lex(text, true);
    // Must stop the test on failure, since back() on an empty list is undefined.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().kind, TokenKind::EndOfFile);
    std::size_t calls = 0;
    for (const Token& t : tokens) calls += t.text == "to_string";
    // Each expanded level adds exactly one to_string, so the count shows that expansion stops at
    // the limit, neither earlier nor later.
    EXPECT_EQ(calls, static_cast<std::size_t>(kest::frontend::kMaxInterpolationDepth));
}
