// Parser core: the cursor, expect with one error per position, error recovery,
// the nesting bound every recursive rule shares, and the module entry point.
#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/limits.h"
#include "frontend/macros/macro_expander.h"
#include "frontend/syntax/parser.h"

namespace kest::frontend {

namespace {

// Turns a token list into an AstModule. The constructor expands macros into a list the parser
// owns, and parse_module walks it with one index, pos, handing items and loose statements to their
// rules. A failed rule reports through error_at, which silences later messages until resynchronize
// has moved to a likely restart. Both size limits act by moving pos to the final token, so open
// rules unwind as they do at the end of input. The look-ahead helpers answer from tables tied to
// the list token_list points at, and mark with rewind lets a rule be tried and undone.
constexpr const char* kNestingMessage = "this code is nested too deeply to parse";
constexpr const char* kTooLargeMessage = "this code is too large to parse";

// previous() returns a reference even when nothing has been consumed; a static token gives it one
// that outlives the call.
const Token& blank_token() {
    static const Token token{};
    return token;
}

}  // namespace

Parser::Parser(const TokenList& input, DiagnosticEngine* engine) : Parser(TokenList(input), engine) {}

// token_list holds the address of this object's own tokens, so a memberwise copy or move of a
// Parser would leave it pointing into the other object. Members are initialized in declaration
// order, so macro_locals has to be declared before tokens to keep what the expansion writes into
// it.
Parser::Parser(TokenList&& input, DiagnosticEngine* engine)
    : tokens(expand_macros(std::move(input), engine, &macro_locals)), token_list(&tokens), diagnostics(engine) {
    // A parser built while another arena is current shares ownership of it. parse_module then
    // finds arena already set, so it neither creates one nor sets a new node limit.
    if (AstArena* outer = AstArena::current()) arena = outer->shared_from_this();
    // Every cursor operation relies on a final EndOfFile; a list without one
    // (only possible from a faulty producer) gets one rather than an overrun.
    if (tokens.empty() || tokens.back().kind != TokenKind::EndOfFile) {
        // The kind is left at Token's default, which has to be EndOfFile for the list to end as
        // the cursor needs. The position comes from the last real token, so an error at the end
        // still points into the source.
        Token end;
        if (!tokens.empty()) {
            end.line = tokens.back().line;
            end.column = tokens.back().column;
        }
        tokens.push_back(end);
    }
    // A compound assignment reads its target twice; past this many re-read
    // tokens (only nested compound targets get there) it stops repeating.
    target_copy_budget = 4 * tokens.size() + 1024;
    // Signed, because a '}' may come before any '{'. Just the totals are compared: "} {" ends at 0
    // and counts as balanced, and a surplus of '}' leaves the flag false too.
    std::ptrdiff_t balance = 0;
    for (const Token& token : tokens) {
        if (token.kind == TokenKind::LBrace) ++balance;
        if (token.kind == TokenKind::RBrace) --balance;
    }
    unbalanced_braces = balance > 0;
}

Parser::~Parser() = default;

// ---- cursor ----

const Token& Parser::peek_at(std::size_t offset) const {
    // Reading past the end yields the final token. The test subtracts instead of adding, so a huge
    // offset cannot wrap around; this needs a non-empty list and pos <= last. With 10 tokens, pos
    // 8 and offset 3, last is 9 and 3 > 1, so index 9 is returned.
    const std::size_t last = token_list->size() - 1;
    const std::size_t index = (offset > last - pos) ? last : pos + offset;
    return (*token_list)[index];
}

const Token& Parser::previous() const {
    if (pos == 0) return blank_token();
    return (*token_list)[pos - 1];
}

bool Parser::check_next(TokenKind kind) const {
    // Unlike peek_at this does not clamp: on the last token the answer is false for every kind,
    // EndOfFile included.
    if (pos + 1 >= token_list->size()) return false;
    return (*token_list)[pos + 1].kind == kind;
}

const Token& Parser::advance() {
    // At the end pos stays put and the same previous token is returned again, so a loop that waits
    // for some token must also test is_at_end.
    if (!is_at_end()) ++pos;
    return previous();
}

bool Parser::match(TokenKind kind) {
    if (!check(kind)) return false;
    advance();
    return true;
}

// True means the token was consumed. The first failure at a position reports and stays there; the
// next one at the same position silently skips the token, so rules that ignore the result still
// move on. In "fn 5(" the missing name is reported at 5, and the following expect for '(' then
// steps over the 5.
bool Parser::expect(TokenKind kind, std::string_view message) {
    if (check(kind)) {
        advance();
        return true;
    }
    // Since a '}' is not skipped, a rule that loops could fail on it forever. Repeated failures at
    // one position are counted from 0, and once they exceed kMaxStalledExpects the cursor jumps to
    // the end, which closes the open rules.
    if (pos == stalled_at) {
        if (++stalled_expects > kMaxStalledExpects) {
            pos = token_list->size() - 1;
            return false;
        }
    } else {
        stalled_at = pos;
        stalled_expects = 0;
    }
    if (arena && arena->over_node_limit()) {
        report_too_large();
        return false;
    }
    // A '}' is never skipped: it closes something that an enclosing rule still waits for.
    if (!is_at_end() && pos == last_error_pos && !check(TokenKind::RBrace)) {
        advance();
        return false;
    }
    if (pos == last_error_pos && check(TokenKind::RBrace)) return false;
    // Recorded even when error_at stays silent, because the skip above depends on the position and
    // not on whether a message was printed.
    last_error_pos = pos;
    error_at(peek(), std::string(message));
    return false;
}

void Parser::skip_semicolon() { match(TokenKind::Semicolon); }

void Parser::read_path_steps(std::string& text) {
    // The '::' is taken only together with an identifier behind it, so for "a::{" both tokens are
    // left to the caller. The text must already hold the first name: "entities" followed by
    // "::Describe" becomes "entities::Describe".
    while (check(TokenKind::ColonColon) && peek_at(1).kind == TokenKind::Identifier) {
        advance();
        text += "::";
        text += advance().text;
    }
}

void Parser::error_at(const Token& token, const std::string& message) {
    // The first message starts a silence that resynchronize ends, and the stored line tells it how
    // far the echo of this error may reach. Calls made directly on diagnostics bypass the silence.
    if (suppress_errors) return;
    suppress_errors = true;
    suppressed_since_line = token.line;
    diagnostics->error(message, token.line, token.column, 1);
}

void Parser::error_with_help_at(const Token& token, const std::string& message, const std::string& help) {
    if (suppress_errors) return;
    suppress_errors = true;
    suppressed_since_line = token.line;
    diagnostics->error_with_help(message, help, token.line, token.column, 1);
}

AstExprPtr Parser::error_literal(const Token& at) {
    return std::make_unique<AstLiteralExpr>("0", false, false, at.line, at.column);
}

// ---- recovery ----

namespace {

bool is_item_sync_keyword(TokenKind kind) {
    switch (kind) {
        case TokenKind::KwFn:
        case TokenKind::KwStruct:
        case TokenKind::KwLet:
        case TokenKind::KwReturn:
        case TokenKind::KwIf:
        case TokenKind::KwWhile:
        case TokenKind::KwFor:
        case TokenKind::KwBreak:
        case TokenKind::KwContinue:
        case TokenKind::KwDefer:
            return true;
        default:
            return false;
    }
}

bool is_statement_sync_keyword(TokenKind kind) {
    switch (kind) {
        case TokenKind::KwLet:
        case TokenKind::KwReturn:
        case TokenKind::KwIf:
        case TokenKind::KwWhile:
        case TokenKind::KwFor:
        case TokenKind::KwBreak:
        case TokenKind::KwContinue:
        case TokenKind::KwDefer:
        case TokenKind::KwScope:
        case TokenKind::KwMatch:
        case TokenKind::KwConst:
        case TokenKind::KwLoop:
            return true;
        default:
            return false;
    }
}

}  // namespace

void Parser::synchronize_item() {
    if (is_at_end()) return;
    // The unconditional step guarantees progress when an item rule failed without consuming
    // anything. After it the scan stops behind a ';' or '}', or in front of a sync keyword.
    advance();
    while (!is_at_end()) {
        const TokenKind before = previous().kind;
        if (before == TokenKind::Semicolon || before == TokenKind::RBrace) return;
        if (is_item_sync_keyword(peek().kind)) return;
        advance();
    }
}

// May return without moving, for example in front of a '}' or a sync keyword, so a calling loop
// needs its own progress check. The '}' is left for the block that waits for it, while a ';' is
// consumed.
void Parser::synchronize_statement() {
    while (!is_at_end()) {
        if (check(TokenKind::RBrace)) return;
        if (pos > 0 && previous().kind == TokenKind::Semicolon) return;
        if (is_statement_sync_keyword(peek().kind)) return;
        if (check(TokenKind::Semicolon)) {
            advance();
            return;
        }
        advance();
    }
}

namespace {

bool opens_group(TokenKind kind) {
    return kind == TokenKind::LParen || kind == TokenKind::LBracket || kind == TokenKind::LBrace;
}

bool closes_group(TokenKind kind) {
    return kind == TokenKind::RParen || kind == TokenKind::RBracket || kind == TokenKind::RBrace;
}

// A token that can begin a statement when it is the first of its line; the
// others (operators, '.', closers) continue the line before.
bool begins_line_statement(TokenKind kind) {
    switch (kind) {
        case TokenKind::Identifier:
        case TokenKind::KwLet:
        case TokenKind::KwReturn:
        case TokenKind::KwIf:
        case TokenKind::KwWhile:
        case TokenKind::KwFor:
        case TokenKind::KwMatch:
        case TokenKind::KwLoop:
        case TokenKind::KwBreak:
        case TokenKind::KwContinue:
        case TokenKind::KwDefer:
        case TokenKind::KwScope:
        case TokenKind::KwConst:
        case TokenKind::KwFn:
        case TokenKind::KwSelf:
        case TokenKind::KwStruct:
        case TokenKind::KwEnum:
        case TokenKind::KwTrait:
        case TokenKind::KwImpl:
        case TokenKind::KwPub:
        case TokenKind::KwImport:
        case TokenKind::KwUse:
        case TokenKind::Hash:
        case TokenKind::DocComment:
            return true;
        default:
            return false;
    }
}

// The keywords that, opening a line, end whatever recovery left open.
bool is_recovery_item_keyword(TokenKind kind) {
    switch (kind) {
        case TokenKind::KwFn:
        case TokenKind::KwStruct:
        case TokenKind::KwEnum:
        case TokenKind::KwTrait:
        case TokenKind::KwImpl:
        case TokenKind::KwPub:
        case TokenKind::KwImport:
        case TokenKind::KwUse:
        case TokenKind::Hash:
            return true;
        default:
            return false;
    }
}

// An item keyword at the start of a line in the first column: whatever was open
// before it, the user means a new item there.
bool is_line_start_item(const Token& token, const Token& before) {
    return token.column == 1 && token.line > before.line && is_recovery_item_keyword(token.kind);
}

}  // namespace

// Moves pos only if a '{' outside parentheses and brackets is found on this line; otherwise the
// cursor is untouched. From "f(a) {" the depth goes 1, then 0, and pos lands on the '{'. A ')' or
// ']' that takes the depth below 0 belongs to a group opened before pos, so the search ends there.
void Parser::skip_to_brace_on_line() {
    const int32_t line = peek().line;
    int32_t depth = 0;
    std::size_t i = pos;
    for (; i < token_list->size(); ++i) {
        const Token& token = (*token_list)[i];
        if (token.kind == TokenKind::EndOfFile || token.line != line) return;
        if (depth == 0 && token.kind == TokenKind::LBrace) break;
        if (depth == 0 && (token.kind == TokenKind::RBrace || token.kind == TokenKind::Semicolon)) return;
        if (token.kind == TokenKind::LParen || token.kind == TokenKind::LBracket) ++depth;
        if ((token.kind == TokenKind::RParen || token.kind == TokenKind::RBracket) && --depth < 0) return;
    }
    if (i >= token_list->size()) return;
    pos = i;
}

int32_t Parser::line_indent(std::size_t index) const {
    if (index >= token_list->size()) return 1;
    const int32_t line = (*token_list)[index].line;
    while (index > 0 && (*token_list)[index - 1].line == line) --index;
    return (*token_list)[index].column;
}

bool Parser::at_item_keyword_line_start(int32_t indent) const {
    // Accepts an item keyword at or left of the given indent, where at_line_start_item demands
    // column 1. With indent 5, a line starting with 'fn' in column 5 matches and one in column 9
    // does not.
    if (pos == 0 || peek().line <= previous().line || peek().column > indent) return false;
    return is_recovery_item_keyword(peek().kind);
}

bool Parser::at_line_start_item() const { return pos > 0 && is_line_start_item(peek(), previous()); }

// Does nothing unless an error started a silence. It scans to a ';', a '}' of the enclosing list
// or a new line that can begin a statement, ignoring these inside groups opened on the way. An
// item keyword in column 1 stops it at any depth, so an unclosed '(' cannot swallow the rest of
// the file.
void Parser::resynchronize(std::size_t start) {
    if (!suppress_errors) return;
    int32_t depth = 0;
    bool statement_ended = false;
    while (!is_at_end()) {
        const Token& token = peek();
        if (pos > 0 && is_line_start_item(token, previous())) break;
        if (depth == 0) {
            if (token.kind == TokenKind::RBrace) break;
            if (token.kind == TokenKind::Semicolon) {
                advance();
                statement_ended = true;
                break;
            }
            // The element's own first token must not stop the scan: it also opens a line, and
            // stopping there would hand the caller the same broken element again.
            if (pos > start && pos > 0 && token.line > previous().line && begins_line_statement(token.kind)) break;
        }
        if (opens_group(token.kind)) ++depth;
        // Kinds are not matched against each other, just counted, and a stray ')' or ']' at depth
        // 0 is passed over so that the depth never turns negative.
        if (closes_group(token.kind) && depth > 0) --depth;
        advance();
    }
    // A list nested in the broken line (a block, arms) does not end the silence:
    // the rest of that line is the error's echo too.
    if (statement_ended || is_at_end() || peek().line > suppressed_since_line) suppress_errors = false;
}

bool Parser::at_item_start() const {
    switch (peek().kind) {
        case TokenKind::DocComment:
        case TokenKind::KwImport:
        case TokenKind::KwFn:
        case TokenKind::KwStruct:
        case TokenKind::KwEnum:
        case TokenKind::KwTrait:
        case TokenKind::KwImpl:
        case TokenKind::KwConst:
        case TokenKind::KwType:
        case TokenKind::KwUse:
        case TokenKind::KwPub:
        case TokenKind::KwAsync:
        case TokenKind::KwVariant:
        case TokenKind::KwExtern:
        case TokenKind::Hash:
            return true;
        case TokenKind::Identifier:
            // "name: type = value" is a global. A list whose entries look alike, such as struct
            // fields or enum variants, must therefore test for an identifier before asking this.
            return check_next(TokenKind::Colon);
        default:
            return false;
    }
}

// ---- nesting bound ----

Parser::NestingGuard::NestingGuard(Parser& parser) : parser_(parser), ok_(true) {
    // The depth is raised before the test and lowered by the destructor even when the guard
    // refuses, so the count stays balanced. With a limit of 3, the guard that raises it to 4
    // fails.
    ++parser_.nesting_depth;
    if (parser_.nesting_depth > kMaxNestingDepth) {
        ok_ = false;
        parser_.report_too_deep();
    } else if (parser_.arena && parser_.arena->over_node_limit()) {
        ok_ = false;
        parser_.report_too_large();
    }
}

Parser::NestingGuard::~NestingGuard() { --parser_.nesting_depth; }

void Parser::report_too_deep() {
    if (!nesting_error_reported) {
        nesting_error_reported = true;
        suppress_errors = false;  // the one message that always stands
        error_with_help_at(peek(), kNestingMessage, "split it into smaller expressions, blocks or functions");
    }
    // Stop here: every open rule meets EndOfFile and returns, so the tree stays
    // within the bound and no rule descends any further.
    pos = token_list->size() - 1;
    // split_greater belongs to the place the cursor just left; Mark saves the two together for the
    // same reason.
    split_greater = false;
}

void Parser::report_too_large() {
    if (!node_limit_reported) {
        node_limit_reported = true;
        suppress_errors = false;
        error_with_help_at(peek(), kTooLargeMessage, "split the file into smaller files or functions");
    }
    pos = token_list->size() - 1;
    split_greater = false;
}

bool Parser::deepen_chain(int32_t& chain) {
    // Counts a level that no NestingGuard scope covers; chain tells the caller how many levels to
    // take off again. The test runs before the increment, hence >= here and > in NestingGuard:
    // both allow a depth of exactly kMaxNestingDepth.
    if (nesting_depth >= kMaxNestingDepth) {
        report_too_deep();
        return false;
    }
    ++nesting_depth;
    ++chain;
    return true;
}

void Parser::take_nesting_state_from(const Parser& sub) {
    // The sub-parser has already reported the error. Taking over the flag keeps this parser from
    // reporting it again and makes parse_module trim the messages that follow it.
    if (!sub.nesting_error_reported) return;
    nesting_error_reported = true;
    pos = token_list->size() - 1;
    split_greater = false;
}

// Two tables of token_list, each built on its first use (most documents need
// neither: a struct literal whose first entry is named asks for nothing).

// The matching ']' of each '[' and the first ']' at or after each index.
void Parser::build_bracket_tables() {
    const std::size_t none = static_cast<std::size_t>(-1);
    const TokenList& list = *token_list;
    const std::size_t count = list.size();
    bracket_partner.assign(count, none);
    // One extra slot lets a query for the index just past the list answer "none" like any other.
    next_rbracket.assign(count + 1, none);
    std::vector<std::size_t> open;
    std::size_t no_rbracket_yet = 0;  // next_rbracket is filled below this index
    for (std::size_t i = 0; i < count; ++i) {
        switch (list[i].kind) {
            case TokenKind::LBracket:
                open.push_back(i);
                break;
            case TokenKind::RBracket:
                if (!open.empty()) {
                    bracket_partner[open.back()] = i;
                    open.pop_back();
                }
                // Fills the gap since the previous ']', so each slot is written once. For "[ a ] b
                // ]" the ']' at 2 fills slots 0 to 2 and the one at 4 fills slots 3 and 4. The
                // second ']' gets no partner because the stack is empty.
                for (; no_rbracket_yet <= i; ++no_rbracket_yet) next_rbracket[no_rbracket_yet] = i;
                break;
            default:
                break;
        }
    }
    // The tables are recognized by the list's address alone, so a list must not change once they
    // are built.
    bracket_tables_of = token_list;
}

// The bracket depth before each token, and per depth the stops of the struct-literal
// look-ahead (the stops are sorted into their depths once the lowest depth is known).
void Parser::build_struct_stops() {
    const TokenList& list = *token_list;
    const std::size_t count = list.size();
    depth_before.assign(count, 0);
    std::vector<std::pair<int32_t, std::size_t>> stops;  // depth before, index
    int32_t depth = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        depth_before[i] = depth;
        switch (list[i].kind) {
            case TokenKind::LBracket:
            case TokenKind::LParen:
            case TokenKind::LBrace:
                ++depth;
                break;
            case TokenKind::RBracket:
            case TokenKind::RParen:
                --depth;
                break;
            case TokenKind::RBrace:
                // Stored with the depth before the '}' lowers it, which is the depth of the
                // entries inside, so one lookup finds both the entries and the end of their
                // literal.
                stops.emplace_back(depth_before[i], i);
                --depth;
                break;
            case TokenKind::DotDot:
                stops.emplace_back(depth, i);
                break;
            case TokenKind::Identifier:
                // A field named after a comma.
                if (i > 0 && i + 1 < count && list[i - 1].kind == TokenKind::Comma &&
                    list[i + 1].kind == TokenKind::Colon) {
                    stops.emplace_back(depth, i);
                }
                break;
            default:
                break;
        }
        lowest = std::min(lowest, depth);
        highest = std::max(highest, depth);
    }
    // Stray closers can push the depth below 0, so it is shifted by the lowest value to give an
    // index. For ") {" the depth runs 0, -1, 0 and two lists are made.
    lowest_depth = lowest;
    struct_stops.assign(static_cast<std::size_t>(highest - lowest + 1), {});
    for (const auto& [before, i] : stops) struct_stops[static_cast<std::size_t>(before - lowest)].push_back(i);
    struct_stops_of = token_list;
}

bool Parser::struct_literal_names_fields(std::size_t from) {
    // How far the look-ahead reads before it gives up.
    constexpr std::size_t kLookaheadTokens = 4096;
    const std::size_t count = token_list->size();
    if (from + 1 >= count) return false;
    if ((*token_list)[from].kind == TokenKind::Identifier && (*token_list)[from + 1].kind == TokenKind::Colon) {
        return true;
    }
    if (struct_stops_of != token_list) build_struct_stops();
    const auto& stops = struct_stops[static_cast<std::size_t>(depth_before[from] - lowest_depth)];
    // The first stop at the same depth decides: a named field after a comma or a '..' means true,
    // the closing '}' means false. In "{ a, b: 1 }", asked from a, the first stop is b, so the
    // answer is true; in "{ a, b }" it is the '}'.
    const auto it = std::lower_bound(stops.begin(), stops.end(), from);
    if (it == stops.end() || *it - from > kLookaheadTokens) return false;
    return (*token_list)[*it].kind != TokenKind::RBrace;
}

std::size_t Parser::matching_bracket(std::size_t open_index) {
    if (bracket_tables_of != token_list) build_bracket_tables();
    return open_index < bracket_partner.size() ? bracket_partner[open_index] : static_cast<std::size_t>(-1);
}

std::size_t Parser::next_close_bracket(std::size_t from) {
    if (bracket_tables_of != token_list) build_bracket_tables();
    return from < next_rbracket.size() ? next_rbracket[from] : static_cast<std::size_t>(-1);
}

Parser::Mark Parser::mark() const {
    return Mark{pos, diagnostics->diagnostics.size(), last_error_pos, split_greater};
}

void Parser::rewind(const Mark& saved) {
    pos = saved.pos;
    split_greater = saved.split_greater;
    // This also restores last_error_pos. Otherwise the first failed expect of the second attempt
    // could take its position for one already reported and skip a token without a message.
    drop_diagnostics_since(saved);
}

void Parser::drop_diagnostics_since(const Mark& saved) {
    auto& list = diagnostics->diagnostics;
    if (list.size() > saved.diagnostic_count) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(saved.diagnostic_count), list.end());
    }
    last_error_pos = saved.last_error_pos;
}

// ---- module ----

namespace {

// A "0x"/"0o"/"0b" literal the lexer could not convert: no digit after the
// prefix, or beyond 64 bits.
bool is_unconverted_prefixed_literal(const Token& token) {
    const std::string& text = token.text;
    // Literals the lexer converted hold decimal digits only, so a letter in second place marks one
    // it left alone. The size is tested before text[1] is read, and the cast is needed because
    // std::isalpha is undefined for negative values.
    return token.kind == TokenKind::IntLiteral && text.size() >= 2 && text[0] == '0' &&
           std::isalpha(static_cast<unsigned char>(text[1])) != 0;
}

}  // namespace

std::unique_ptr<AstModule> Parser::parse_module() {
    if (!arena) {
        arena = std::make_shared<AstArena>();
        arena->set_node_limit(kMaxNodesPerToken * token_list->size() + kNodeAllowance);
    }
    const AstArena::Scope nodes_in_arena(arena.get());
    // Taken after the constructor has run, so errors from macro expansion do not count as syntax
    // errors of this parse further down.
    const int errors_before_parse = diagnostics->error_count();
    std::set<std::pair<int32_t, int32_t>> reported_literals;
    for (const Token& token : *token_list) {
        if (!is_unconverted_prefixed_literal(token)) continue;
        if (!reported_literals.insert({token.line, token.column}).second) continue;
        error_with_help_at(token, "invalid integer literal '" + token.text + "'",
                           "it needs at least one digit after the prefix and must fit in 64 bits (i64)");
    }
    report_unknown_macro_calls(tokens, diagnostics);
    suppress_errors = false;  // those stand on their own: the parse starts afresh

    std::string name = "main";
    int32_t line = 1;
    int32_t column = 1;
    if (check(TokenKind::KwModule)) {
        advance();
        if (expect(TokenKind::Identifier, "expected module name")) {
            name = previous().text;
            line = previous().line;
            column = previous().column;
            while (check(TokenKind::ColonColon)) {
                advance();
                if (!expect(TokenKind::Identifier, "expected module name after '::'")) break;
                name += "::" + previous().text;
            }
        }
        skip_semicolon();
    }

    auto module = std::make_unique<AstModule>(line, column);
    module->arena = arena;
    module->name = name;
    module->macro_locals = macro_locals;

    AstBlockPtr gathered;
    std::size_t element_start = pos;
    while (!is_at_end()) {
        // Clears up after the previous element, whose start is still in element_start. The scan
        // may run to the end of the list, so the end is tested again before anything is parsed.
        resynchronize(element_start);
        if (is_at_end()) break;
        element_start = pos;
        if (allow_top_level_statements && !at_item_start()) {
            const std::size_t start = pos;
            const Token& first = peek();
            AstStmtPtr stmt = parse_statement();
            if (stmt) {
                if (!gathered) gathered = std::make_unique<AstBlockStmt>(first.line, first.column);
                gathered->stmts.push_back(std::move(stmt));
            }
            // A statement rule that consumed nothing would be called on the same token forever.
            if (pos == start && !is_at_end()) advance();
            continue;
        }
        std::unique_ptr<AstDecl> decl = parse_item();
        if (decl) {
            if (decl->end_line == 0) decl->end_line = previous().line;
            module->decls.push_back(std::move(decl));
            // Declarations queued while the item was parsed follow it directly. The queue is then
            // cleared, or its moved-from null pointers would be added after the next item.
            for (auto& pending : pending_decls) module->decls.push_back(std::move(pending));
            pending_decls.clear();
        } else {
            synchronize_item();
        }
    }

    // What the rules reported while winding up after a nesting error is noise.
    // (A sub-parser may have reported it, so it is found by its text.)
    if (nesting_error_reported) {
        auto& list = diagnostics->diagnostics;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].message == kNestingMessage) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1), list.end());
                break;
            }
        }
    }

    if (target_copy_error_line != 0) {
        diagnostics->error("this assignment target is too complex to repeat", target_copy_error_line,
                           target_copy_error_column, 1);
    }

    // Statements that only recovery left outside a function are no fault of the
    // user's: with a syntax error elsewhere they are dropped without a word.
    const bool had_syntax_errors = diagnostics->error_count() > errors_before_parse;
    if (gathered) {
        bool has_main = false;
        for (const auto& decl : module->decls) {
            const auto* func = dynamic_cast<const AstFuncDecl*>(decl.get());
            // A method written "fn Point.main()" has a receiver and does not count as the
            // program's main.
            if (func && func->name == "main" && func->receiver.empty()) has_main = true;
        }
        if (has_main && had_syntax_errors) {
            // dropped
        } else if (has_main) {
            diagnostics->error_with_help("statements outside a function cannot be used together with 'fn main'",
                                         "move them into main, or remove main so they run as the program",
                                         gathered->line, gathered->column, 1);
        } else {
            // Loose statements become the body of a generated i32 main, placed at the first of
            // them. The position is read before gathered is moved away.
            auto main = std::make_unique<AstFuncDecl>("main", gathered->line, gathered->column);
            main->return_type = "i32";
            main->implicit_return_type = true;
            main->is_implicit_main = true;
            main->body = std::move(gathered);
            module->decls.push_back(std::move(main));
        }
    }
    return module;
}

}  // namespace kest::frontend
