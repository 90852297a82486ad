// Token-level macros: `macro name($x: expr, ...) => tokens` or `macro name(...) { statements }`
// at the top level, called as `name!(arguments)`. Definitions are taken out of the token
// list and every call of a defined macro is replaced by its expansion, before parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "frontend/lexer/token.h"

namespace kest::frontend {

class DiagnosticEngine;

enum class MacroParamKind : int32_t {
    ParamExpr = 0,    // "expr"
    ParamIdent = 1,   // "ident"
    ParamType = 2,    // "type"
    ParamTokens = 3,  // "tokens"
};

struct MacroParam {
    std::string name;  // without the '$'
    MacroParamKind kind = MacroParamKind::ParamExpr;
    bool rest = false;  // written with "...": takes all remaining arguments
};

struct MacroDef {
    std::string name;
    std::vector<MacroParam> params;  // only the last may be a rest parameter
    std::vector<Token> body;         // as lexed, without the braces or the `=>`
    bool block_body = false;         // a body in braces
    std::set<std::string> local_names;  // names the body binds; renamed at every expansion
};

// The name in what a failed call leaves behind: `( $ )` for a macro whose body is an
// expression, `{ $ }` for one whose body is statements. Every later stage takes it as
// a value of unknown type without a message, so the call's one error stands alone;
// no one can write it (the lexer drops a lone '$').
inline constexpr std::string_view kMacroPlaceholderName = "$";

class CallCloser;

// The state of one run of expand_macros; nothing survives the run.
class MacroExpander {
public:
    explicit MacroExpander(DiagnosticEngine* engine);
    ~MacroExpander();
    MacroExpander(const MacroExpander&) = delete;
    MacroExpander& operator=(const MacroExpander&) = delete;

    // Collects the definitions, then expands the calls in the remaining tokens.
    TokenList run(TokenList input);

    // A stretch of a token list: [begin, end).
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    // Reports a fault in a definition's parameters or head, then skips the tokens that
    // follow `from` the way the fault most likely continues; answers where collection
    // goes on.
    std::size_t definition_error(const std::string& message, int32_t line, int32_t column, const TokenList& tokens,
                                 std::size_t from);

    // Where a token stands in the text: an expansion's own tokens all carry the
    // position of the call that made it, but its errors are told where they are written.
    struct Written {
        int32_t line;
        int32_t column;
    };

    // Expands the call whose name is tokens[at], with inner calls expanded too, and
    // appends the expansion to `out`. On failure `out` is left as it was. `next`
    // receives the index just after the call either way. `written`, when given, holds
    // where each token of `tokens` is written (for an expansion: its body tokens in the
    // definition). A call of a rejected definition expands to the placeholder.
    bool expand_call(const TokenList& tokens, std::size_t at, int depth, std::size_t& next, TokenList& out,
                     const std::vector<Written>* written = nullptr);
    // A call in the remaining tokens: its expansion, or the placeholder when it fails.
    void expand_top_call(const TokenList& tokens, std::size_t at, std::size_t& next, TokenList& out);

    DiagnosticEngine* engine;  // not owned
    std::unordered_map<std::string, MacroDef> macros;
    // Names with no definition but rejected ones -> whether the body was in braces:
    // their calls become placeholders in silence, the definition's error standing for them.
    std::unordered_map<std::string, bool> rejected;
    int32_t expansion_count = 0;
    // When set: each name the expansion made unique ("tmp__m1") -> as written ("tmp").
    std::unordered_map<std::string, std::string>* renamed = nullptr;
    // Expansion in the lexed list itself where the result is the same (nearly always);
    // off, the list without definitions is built first and the calls expanded into a
    // new list.
    bool in_place = true;

private:
    // Parses the definition whose `macro` word is tokens[at]; answers where collection
    // goes on.
    std::size_t collect_definition(const TokenList& tokens, std::size_t at);
    // After an error in the head of the definition at tokens[at], whose skip ended at
    // `skipped`: skips the rest of it (a whole body when the parameter list's ')' is
    // found) and notes its name.
    std::size_t reject_definition(const TokenList& tokens, std::size_t at, std::size_t skipped);
    // A definition of `name` was rejected; a valid one, earlier or later, still wins.
    void note_rejected(const std::string& name, bool block_body);
    // The '}' that matches the '{' at `open`, counting only braces, or the end.
    std::size_t matching_brace(const TokenList& tokens, std::size_t open);
    bool is_call(const TokenList& tokens, std::size_t i) const;
    // The index of the ')' that closes the call whose name is tokens[at], or of the
    // list's end when none does; `args`, when given, receives the arguments.
    struct Argument {
        std::size_t begin;
        std::size_t end;
    };
    std::size_t scan_arguments(const TokenList& tokens, std::size_t at, int depth, std::vector<Argument>* args);
    // Just after the call whose name is tokens[at], given where its scan stopped: past
    // the ')', or for an unclosed call, at the next line, so the lines after it are
    // read as written.
    static std::size_t call_end(const TokenList& tokens, std::size_t at, std::size_t close);
    // Reports one error of an expansion once: a fault in a definition is met again at
    // every call of it.
    void report(const std::string& message, const std::string& help, Written at);
    TokenList expand_in_new_list(TokenList input, const std::vector<Span>& definitions);
    // Each kept token moves at most once, and the tokens before the first definition
    // or call not at all.
    TokenList expand_in_place(TokenList input, const std::vector<Span>& definitions, const std::vector<Span>& calls);
    std::size_t produced_tokens_ = 0;  // tokens built by this run's expansions
    // Where the calls of the remaining tokens close, made once the first unclosed one
    // is met: a scan to the end for each of many unclosed calls would be quadratic.
    std::unique_ptr<CallCloser> closer_;
    void forget_closes();
    std::set<std::tuple<int32_t, int32_t, std::string>> reported_;  // (line, column, message)
    // Each '{' -> its '}' (or the end), made once a body is found unclosed: bodies of
    // many rejected definitions would otherwise each be matched to the end.
    std::vector<std::size_t> brace_partner_;
    const TokenList* brace_partner_of_ = nullptr;
};

bool has_macro_definitions(const std::vector<Token>& tokens);

// tokens[i] starts `name!(`, with the '!' written right after the name.
bool is_macro_call_shape(const TokenList& tokens, std::size_t i);
// After expansion every call left is of a macro the file does not define: without this
// report `sq!(3)` would parse as `sq` and a separate `!(3)`, silently another program.
void report_unknown_macro_calls(const TokenList& expanded, DiagnosticEngine* engine);
// Takes the list by value: a caller done with its tokens moves them in, and a list
// without definitions comes back as it went in, uncopied.
TokenList expand_macros(TokenList tokens, DiagnosticEngine* diagnostics);
// The same, also filling `renamed` with each name made unique -> as written.
TokenList expand_macros(TokenList tokens, DiagnosticEngine* diagnostics,
                        std::unordered_map<std::string, std::string>* renamed);
// The same result by the general path alone (definitions taken out, then the calls
// expanded into a new list); exposed for the test that the in-place expansion agrees.
TokenList expand_macros_into_new_list(TokenList tokens, DiagnosticEngine* diagnostics,
                                      std::unordered_map<std::string, std::string>* renamed);

// Appends one argument to an expansion: an expression of several tokens is wrapped in
// parentheses at the call's position, so `sq!(a + 1)` keeps its meaning.
void wrap_macro_argument(const Token& call_name, MacroParamKind kind, const Token* begin, const Token* end,
                         TokenList& expansion);

}  // namespace kest::frontend
