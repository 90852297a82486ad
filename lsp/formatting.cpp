// Whole-document formatting: the stored text is parsed again as written and replaced by
// the formatter's output in one edit.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fmt/formatter.h"
#include "fmt/tree_text.h"
#include "frontend/rewriting/desugar.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/limits.h"
#include "frontend/macros/macro_expander.h"
#include "frontend/syntax/parser.h"
#include "lsp/formatting.h"
#include "lsp/json_text.h"
#include "lsp/json_value.h"
#include "lsp/server.h"

namespace kest::lsp {

namespace {

using frontend::TokenKind;

// The parser keeps nothing of a lifetime's bounds (`'a: 'b`); formatting such a text would
// delete them.
bool has_lifetime_bounds(const frontend::TokenList& tokens) {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Lifetime && tokens[i + 1].kind == TokenKind::Colon) return true;
    }
    return false;
}

// The parser reads a `pub` before a top-level constant, global or impl and keeps nothing
// of it; formatting would delete it.
bool has_unkept_pub(const frontend::TokenList& tokens) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const TokenKind kind = tokens[i].kind;
        if (kind == TokenKind::LBrace) ++depth;
        if (kind == TokenKind::RBrace && depth > 0) --depth;
        if (kind != TokenKind::KwPub || depth != 0) continue;
        const TokenKind next = tokens[i + 1].kind;
        if (next == TokenKind::KwConst || next == TokenKind::KwImpl) return true;
        if (next == TokenKind::Identifier && i + 2 < tokens.size() && tokens[i + 2].kind == TokenKind::Colon) {
            return true;
        }
    }
    return false;
}

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A line that starts with a beginner word is beginner syntax even when no rewriting rule
// took it (`repeat 3 times { say(1) }` on one line): parsed as written it is several
// other statements, which formatting would pull apart.
bool has_beginner_line(const std::string& text) {
    static constexpr std::string_view kWords[] = {"say", "ask", "ask_number", "repeat", "every", "fade", "make"};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t i = start;
        while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t w = i;
        while (w < end && is_word_byte(text[w])) ++w;
        std::string_view word(text.data() + i, w - i);
        for (std::string_view beginner : kWords) {
            if (word == beginner) return true;
        }
        if (word == "for") {
            std::size_t j = w;
            while (j < end && (text[j] == ' ' || text[j] == '\t')) ++j;
            std::size_t k = j;
            while (k < end && is_word_byte(text[k])) ++k;
            if (j > w && std::string_view(text.data() + j, k - j) == "each") return true;
        }
        start = end + 1;
    }
    return false;
}

// Does the first line end with a carriage return and a line feed?
bool first_line_ends_crlf(const std::string& text) {
    std::size_t nl = text.find('\n');
    return nl != std::string::npos && nl > 0 && text[nl - 1] == '\r';
}

// Every "\r\n" as "\n", or the other way round.
std::string without_carriage_returns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string with_carriage_returns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

frontend::TokenList lex_as_analysed(const std::string& text) {
    frontend::Lexer lexer(text, false);
    frontend::TokenList tokens = lexer.tokenize();
    const std::vector<frontend::InterpolatedString>& marks = lexer.interpolated_strings;
    if (marks.empty()) return tokens;
    auto bracket = [](TokenKind kind, const char* spelling, int32_t line, int32_t column) {
        frontend::Token token;
        token.kind = kind;
        token.text = spelling;
        token.line = line;
        token.column = column;
        return token;
    };
    frontend::TokenList grouped;
    grouped.reserve(tokens.size() + 2 * marks.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool marked = next < marks.size() && marks[next].token == i;
        if (marked) grouped.push_back(bracket(TokenKind::LParen, "(", tokens[i].line, tokens[i].column));
        grouped.push_back(std::move(tokens[i]));
        if (marked) {
            grouped.push_back(bracket(TokenKind::RParen, ")", marks[next].close_line, marks[next].close_column));
            ++next;
        }
    }
    return grouped;
}

FormattingReading read_for_formatting(const std::string& text) {
    FormattingReading reading;
    frontend::DesugarResult rewritten = frontend::desugar_source(text, false);
    if (rewritten.beginner_syntax || has_beginner_line(text)) return reading;

    frontend::TokenList tokens = lex_as_analysed(text);
    if (frontend::has_macro_definitions(tokens)) return reading;
    // A call of a macro the document does not define is an error the user has to see; as
    // written it would be formatted as a name and a separate negation.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (frontend::is_macro_call_shape(tokens, i)) return reading;
    }

    frontend::DiagnosticEngine engine;
    {
        frontend::Parser parser(tokens, &engine);
        reading.module = parser.parse_module();
    }
    if (!reading.module || engine.has_errors()) {
        reading.status = FormattingReading::Broken;
        return reading;
    }
    // The only warning of a parse is an attribute it ignores, which the tree cannot hold:
    // formatting would delete it.
    if (engine.has_warnings() || has_lifetime_bounds(tokens) || has_unkept_pub(tokens)) return reading;
    reading.status = FormattingReading::Parsed;
    return reading;
}

bool reads_as_same_program(const frontend::AstModule* input, const std::string& output) {
    FormattingReading again = read_for_formatting(output);
    return again.status == FormattingReading::Parsed &&
           fmt::print_tree_without_layout(again.module.get()) == fmt::print_tree_without_layout(input);
}

namespace {

// "null", "[]" or the one edit that replaces the whole document.
std::string format_result(const std::string& document, const std::string& params) {
    // The formatter prints line feeds, and keeps the bytes of comments and triple-quoted
    // strings as written. A document written with CRLF is formatted without its carriage
    // returns and gets CRLF back everywhere, so that its line endings stay one kind.
    const bool crlf = first_line_ends_crlf(document);
    const std::string text = crlf ? without_carriage_returns(document) : document;
    FormattingReading input = read_for_formatting(text);
    if (input.status == FormattingReading::Refused) return "[]";
    if (input.status == FormattingReading::Broken) return "null";

    fmt::FormatOptions options;
    const JsonValue given = JsonValue(params)["options"];
    const int tab_size = given["tabSize"].int32(-1);
    options.indent_width = tab_size > 0 ? std::min(tab_size, frontend::kMaxFormatIndentWidth) : 4;
    options.use_tabs = !given["insertSpaces"].boolean(true);
    options.max_width = 100;
    options.trailing_commas = true;
    options.spaces_around_binary_ops = true;

    fmt::Formatter formatter(options);
    std::string output = formatter.format(input.module.get(), text);
    if (!formatter.faithful()) return "[]";
    if (output != text && !reads_as_same_program(input.module.get(), output)) return "[]";
    if (crlf) output = with_carriage_returns(output);
    if (output == document) return "[]";

    std::size_t line_feeds = 0;
    for (char c : document) {
        if (c == '\n') ++line_feeds;
    }
    return "[{\"range\":{\"start\":{\"line\":0,\"character\":0},\"end\":{\"line\":" + std::to_string(line_feeds + 1) +
           ",\"character\":0}},\"newText\":" + json_quote(output) + "}]";
}

}  // namespace

void LspServer::handle_formatting(const RequestId& id, const std::string& params) {
    std::string result = "null";
    try {
        auto found = documents.find(text_document_uri(params));
        if (found != documents.end()) result = format_result(found->second, params);
    } catch (...) {
        // Whatever the rewriting, the lexer or the formatter throws, the server answers and
        // goes on; the document is simply not formatted.
        result = "null";
    }
    send_result(id, result);
}

}  // namespace kest::lsp
