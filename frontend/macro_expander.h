// Token-level macros: `macro name($x: expr, ...) => tokens` or `macro name(...) { statements }`
// at the top level, called as `name!(arguments)`. Definitions are taken out of the token
// list and every call of a defined macro is replaced by its expansion, before parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/token.h"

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

// The state of one run of expand_macros; nothing survives the run.
class MacroExpander {
public:
    explicit MacroExpander(DiagnosticEngine* engine) : engine(engine) {}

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

    // Expands the call whose name is tokens[at], with inner calls expanded too, and
    // appends the expansion to `out`. On failure `out` is left as it was. `next`
    // receives the index just after the call either way.
    bool expand_call(const TokenList& tokens, std::size_t at, int depth, std::size_t& next, TokenList& out);

    DiagnosticEngine* engine;  // not owned
    std::unordered_map<std::string, MacroDef> macros;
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
    bool is_call(const TokenList& tokens, std::size_t i) const;
    // Just after the call whose name is tokens[at]: the index expansion goes on at.
    static std::size_t call_end(const TokenList& tokens, std::size_t at);
    TokenList expand_in_new_list(TokenList input, const std::vector<Span>& definitions);
    // Each kept token moves at most once, and the tokens before the first definition
    // or call not at all.
    TokenList expand_in_place(TokenList input, const std::vector<Span>& definitions, const std::vector<Span>& calls);
    std::size_t produced_tokens_ = 0;  // tokens built by this run's expansions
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
