// The recursive-descent parser: one token list in, one AstModule out, every
// syntax error reported to a DiagnosticEngine instead of stopping.
//
// The implementation is split by grammar area:
//   parser_core.cpp     cursor, expect, recovery, nesting bound, module
//   parser_items.cpp    items, attributes, extern blocks
//   parser_decls.cpp    import/use, functions, structs, enums, traits, impls, aliases, constants
//   parser_types.cpp    type syntax as canonical text
//   parser_stmt.cpp     blocks and simple statements
//   parser_control.cpp  if, while, for, if let, while let, arm bodies
//   parser_expr.cpp     operator levels and postfix forms
//   parser_primary.cpp  primary expressions and call arguments
//   parser_closure.cpp  closures and capture lists
//   parser_match.cpp    match and when
//   parser_pattern.cpp  destructuring patterns
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/lexer/token.h"

namespace kest::frontend {

class DiagnosticEngine;

// Builds a fresh copy of one value expression on every call (pattern lowering
// needs the same sub-expression in several tests and bindings, and every node
// has exactly one owner).
using ExprAccessor = std::function<AstExprPtr()>;

// The names a destructuring pattern binds, each with the accessor of its value.
using PatternBindings = std::vector<std::pair<std::string, ExprAccessor>>;

class Parser {
public:
    // Runs macro expansion over `tokens` (its errors go to `diagnostics`) and
    // keeps the result as the parser's own copy.
    Parser(const TokenList& tokens, DiagnosticEngine* diagnostics);
    // The same without the copy, for a caller done with its tokens.
    Parser(TokenList&& tokens, DiagnosticEngine* diagnostics);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Never null. Call once.
    std::unique_ptr<AstModule> parse_module();

    // ---- state (order as designed; see parser_core.cpp) ----
    // Where parse_module puts the nodes; shared with the module, and with a
    // sub-parser made during the parse. First, so that it goes last.
    std::shared_ptr<AstArena> arena;
    std::vector<std::unique_ptr<AstDecl>> pending_decls;  // extern-block members after the first
    bool allow_top_level_statements = true;
    // Names the macro expansion made unique -> as written; handed to the module.
    std::unordered_map<std::string, std::string> macro_locals;
    TokenList tokens;                    // the macro-expanded input
    const TokenList* token_list;         // what the cursor reads; points to `tokens`
    DiagnosticEngine* diagnostics;       // not owned
    std::size_t pos = 0;                 // index of the current token
    int32_t temp_counter = 0;            // "__pat_" numbering, handed to and back from sub-parsers
    std::size_t last_error_pos = std::numeric_limits<std::size_t>::max();
    bool split_greater = false;          // one '>' of a consumed '>>' is owed to an enclosing list
    bool no_struct_literal = false;      // `Name {` is not a struct literal (conditions)
    // After a syntax error, what the parser reports is only the error's echo until
    // it has found its feet again: it stays silent until a list of statements, arms
    // or items resynchronizes (see resynchronize).
    bool suppress_errors = false;
    int32_t suppressed_since_line = 0;  // the line of the error that began the silence
    // The input opens more braces than it closes: a block still open at an item in
    // the first column is one whose '}' is missing.
    bool unbalanced_braces = false;
    // Type-argument lists open around the cursor: a '>>' owes its second '>' only
    // when an enclosing list is open.
    int32_t open_type_arg_lists = 0;

    // Nesting bound: every recursive rule enters one level, and every postfix form
    // other than a call, and every `??`, counts one too (it makes the tree one level
    // deeper where walks recurse). Binary and call chains are free: walks follow
    // their left spines iteratively. Past
    // kMaxNestingDepth the parse stops: one error is reported, the cursor jumps
    // to EndOfFile so every open rule winds up at once, and parse_module drops
    // what the winding up reports. A sub-parser (if let lowering) starts from its
    // parent's depth and hands its state back (take_nesting_state_from).
    int32_t nesting_depth = 0;
    bool nesting_error_reported = false;
    bool node_limit_reported = false;
    // Where the last failed expect stood and how many failed there in a row.
    std::size_t stalled_at = std::numeric_limits<std::size_t>::max();
    int stalled_expects = 0;
    // Tokens that compound assignments may parse a second time (for the copy of
    // their target); keeps nested compound targets from growing exponentially.
    std::size_t target_copy_budget = 0;
    // Where the budget first ran out (0 = never); reported once by parse_module,
    // since a report made inside a re-read target would be rolled back with it.
    int32_t target_copy_error_line = 0;
    int32_t target_copy_error_column = 0;
    // An operand already parsed by the statement layer's target trial; the next
    // parse_postfix takes it instead of reading tokens (see parse_target_statement).
    AstExprPtr seeded_operand;
    // For each '[' of token_list, the index of its matching ']' (or none), worked
    // out once so the capture-list look-ahead costs no scan per bracket.
    std::vector<std::size_t> bracket_partner;
    std::vector<std::size_t> next_rbracket;
    // For the struct-literal look-ahead: the bracket depth before each token, and
    // per depth the positions where that look-ahead can stop ('}', '..', and
    // `name :` after a ',').
    std::vector<int32_t> depth_before;
    std::vector<std::vector<std::size_t>> struct_stops;
    int32_t lowest_depth = 0;
    const TokenList* bracket_tables_of = nullptr;
    const TokenList* struct_stops_of = nullptr;

    // ---- cursor (parser_core.cpp) ----
    const Token& peek() const { return (*token_list)[pos]; }
    const Token& peek_at(std::size_t offset) const;  // clamped to EndOfFile
    const Token& previous() const;                   // at the start: a blank EndOfFile token
    bool is_at_end() const { return peek().kind == TokenKind::EndOfFile; }
    bool check(TokenKind kind) const { return peek().kind == kind && kind != TokenKind::EndOfFile; }
    bool check_next(TokenKind kind) const;
    const Token& advance();
    bool match(TokenKind kind);
    // A view: the message is built only when it is reported, not on every match.
    bool expect(TokenKind kind, std::string_view message);
    void skip_semicolon();
    // ('::' name)* after a name: appends each step to `text`; a '::' without a
    // name after it is left for the caller.
    void read_path_steps(std::string& text);
    void synchronize_item();
    void synchronize_statement();
    bool at_item_start() const;
    // After an error in the element that began at token `start` (a statement, an arm,
    // an item): skips to where the next one can begin (a ';', a '}' of the enclosing
    // list, a line that begins a statement, an item in the first column; brackets
    // opened on the way are skipped whole) and ends the silence. Does nothing when no
    // error stands.
    void resynchronize(std::size_t start);
    // An item keyword first on its line, in the first column.
    bool at_line_start_item() const;
    // The column of the first token on the line of token `index`.
    int32_t line_indent(std::size_t index) const;
    // An item keyword first on its line, at or left of `indent`.
    bool at_item_keyword_line_start(int32_t indent) const;
    // After a missing '{': moves to a '{' later on the same line outside brackets,
    // when there is one (`if a = b {`); else stays.
    void skip_to_brace_on_line();

    // Error at a token, length 1.
    void error_at(const Token& token, const std::string& message);
    void error_with_help_at(const Token& token, const std::string& message, const std::string& help);

    // Literal "0" at a token: the stand-in for an operand that could not be read.
    static AstExprPtr error_literal(const Token& at);

    // ---- nesting bound (parser_core.cpp) ----
    // Scope of one nesting level. When `ok()` is false the bound was passed: the
    // error has been reported (once per parse), the cursor stands at EndOfFile,
    // and the caller must not descend: it returns a stand-in at once.
    class NestingGuard {
    public:
        explicit NestingGuard(Parser& parser);
        ~NestingGuard();
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
        bool ok() const { return ok_; }

    private:
        Parser& parser_;
        bool ok_;
    };
    // Reports the nesting error at the current token unless one was reported,
    // then moves the cursor to EndOfFile.
    void report_too_deep();
    // The same stop when the tree outgrows its share of nodes per token.
    void report_too_large();
    // One more operator in a chain: false (and the parse stopped) past the bound.
    bool deepen_chain(int32_t& chain);
    // After a sub-parser ran on this parser's engine: adopt its nesting error.
    void take_nesting_state_from(const Parser& sub);

    // Sets no_struct_literal for one rule and puts it back when the rule ends.
    class StructLiteralFlag {
    public:
        StructLiteralFlag(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
        ~StructLiteralFlag() { flag_ = saved_; }
        StructLiteralFlag(const StructLiteralFlag&) = delete;
        StructLiteralFlag& operator=(const StructLiteralFlag&) = delete;

    private:
        bool& flag_;
        bool saved_;
    };

    // Saved cursor and error bookkeeping, for trial parses that must leave no trace.
    struct Mark {
        std::size_t pos;
        std::size_t diagnostic_count;
        std::size_t last_error_pos;
        bool split_greater;
    };
    Mark mark() const;
    void rewind(const Mark& mark);           // cursor and diagnostics back to the mark
    void drop_diagnostics_since(const Mark& mark);  // diagnostics and error position only

    // ---- items and attributes (parser_items.cpp) ----
    struct ItemAttributes {
        std::string doc;
        bool is_test = false;
        bool should_panic = false;
        std::string expected_panic;
        bool is_ignored = false;
        std::string ignore_reason;
        std::vector<std::string> tags;
        std::vector<std::string> includes;
        std::vector<std::string> links;
        std::string test_attr_name;
        std::string c_attr_name;
        int32_t attr_line = 0;
        int32_t attr_column = 0;
    };
    std::unique_ptr<AstDecl> parse_item();
    void apply_attributes(AstDecl* decl, const ItemAttributes& attributes);

    // ---- declarations (parser_decls.cpp) ----
    std::unique_ptr<AstImportDecl> parse_import();
    std::unique_ptr<AstUseDecl> parse_use(bool is_pub);
    std::unique_ptr<AstDecl> parse_extern_struct(bool is_pub);
    std::unique_ptr<AstFuncDecl> parse_function(bool is_pub, bool is_async, bool is_test, bool is_extern);
    bool parse_self_receiver(bool& is_mut, bool& is_ref);
    std::unique_ptr<AstStructDecl> parse_struct(bool is_pub);
    std::unique_ptr<AstEnumDecl> parse_enum(bool is_pub, bool is_variant_keyword);
    std::unique_ptr<AstTraitDecl> parse_trait(bool is_pub);
    std::unique_ptr<AstImplDecl> parse_impl();
    // One generic parameter with its trait bounds, for functions and impls.
    void parse_bounded_type_param(std::vector<std::string>& names, std::vector<TypeParam>& bounds);
    std::unique_ptr<AstTypeAliasDecl> parse_type_alias(bool is_pub);
    std::unique_ptr<AstVarDeclStmt> parse_const();
    std::unique_ptr<AstGlobalVarDecl> parse_global_var();

    // ---- types (parser_types.cpp) ----
    std::string parse_type();
    std::string parse_type_args();
    std::string parse_type_or_lifetime();

    // ---- blocks and simple statements (parser_stmt.cpp) ----
    AstBlockPtr parse_block();
    AstStmtPtr parse_statement();
    AstStmtPtr parse_let_statement();
    std::unique_ptr<AstVarDeclStmt> parse_typed_var_decl();
    std::unique_ptr<AstDestructureStmt> parse_destructure_statement(bool is_brace);
    std::unique_ptr<AstAssignStmt> parse_assignment();
    AstExprPtr parse_assign_target();
    std::unique_ptr<AstReturnStmt> parse_return_statement();
    std::unique_ptr<AstBreakStmt> parse_break_statement();
    std::unique_ptr<AstContinueStmt> parse_continue_statement();
    std::unique_ptr<AstDeferStmt> parse_defer_statement();
    std::unique_ptr<AstScopeStmt> parse_scope_statement();
    std::unique_ptr<AstLoopStmt> parse_loop_statement();
    std::unique_ptr<AstExprStmt> parse_expression_statement();
    AstExprPtr parse_block_expr();
    AstExprPtr block_to_expr(AstBlockPtr block);
    AstExprPtr stmt_to_expr(AstStmtPtr stmt);
    // `x++` / `x--` with the cursor at the name: `x = x + 1`.
    std::unique_ptr<AstAssignStmt> parse_increment(bool take_semicolon);
    // `x op= e` with the cursor at the name: `x = x op e`.
    std::unique_ptr<AstAssignStmt> parse_compound_assignment(bool take_semicolon);
    // The binary operator text of a compound assignment token ("+" for `+=`), or null.
    static const char* compound_operator_text(TokenKind kind);
    AstStmtPtr parse_local_function();  // after `fn`
    AstStmtPtr parse_target_statement();  // assignment through a target, or an expression statement

    // ---- control flow (parser_control.cpp) ----
    AstStmtPtr parse_if_statement();
    AstStmtPtr parse_while_statement();
    AstStmtPtr parse_for_statement();
    bool at_simple_option_pattern() const;
    std::unique_ptr<AstMatchExpr> parse_let_pattern_match(int32_t origin);
    bool parse_arm_body(MatchArm& arm);

    // ---- operators (parser_expr.cpp) ----
    AstExprPtr parse_expression();
    AstExprPtr parse_null_coalesce();
    AstExprPtr parse_logical_or();
    AstExprPtr parse_logical_and();
    AstExprPtr parse_bit_or();
    AstExprPtr parse_bit_xor();
    AstExprPtr parse_bit_and();
    AstExprPtr parse_equality();
    AstExprPtr parse_comparison();
    AstExprPtr parse_shift_or_range();
    AstExprPtr parse_additive();
    AstExprPtr parse_multiplicative();
    AstExprPtr parse_power();
    AstExprPtr parse_unary();
    bool value_ends_here(const Token& anchor) const;

    // ---- postfix forms (parser_expr.cpp) ----
    AstExprPtr parse_postfix();

    // ---- primary expressions (parser_primary.cpp) ----
    AstExprPtr parse_primary();
    void parse_call_arguments(AstExprList& args, std::vector<std::string>& arg_names);

    // ---- closures (parser_closure.cpp) ----
    AstExprPtr parse_closure();
    AstExprPtr parse_capture_closure();

    // ---- match and when (parser_match.cpp) ----
    AstExprPtr parse_match_expression(bool is_when);

    // ---- patterns (parser_pattern.cpp) ----
    bool parse_sub_pattern(const ExprAccessor& value, AstExprList& tests, PatternBindings& bindings,
                           PatShape& shape);
    bool parse_nested_pattern(const ExprAccessor& value, AstExprList& tests, PatternBindings& bindings,
                              PatShape& parent);
    ExprAccessor make_method_binding(ExprAccessor inner, std::string method, int32_t line, int32_t column);
    ExprAccessor make_variant_field_binding(ExprAccessor inner, std::string enum_name, std::string variant,
                                            int32_t line, int32_t column, std::string key);
    ExprAccessor make_member_binding(ExprAccessor inner, std::string field, int32_t line, int32_t column);
    ExprAccessor make_tuple_element_binding(ExprAccessor inner, int32_t index, int32_t line, int32_t column);
    void make_literal_condition(const ExprAccessor& value, AstExprPtr literal, AstExprList& tests, int32_t line,
                                int32_t column);
    static AstExprPtr make_string_literal(std::string text, int32_t line, int32_t column);
    void finish_match_arm(MatchArm& arm, AstExprList tests, PatternBindings bindings);
    void prepend_bindings(AstBlockStmt& block, const PatternBindings& bindings, int32_t line, int32_t column);

private:
    // parser-core's own helpers (operators, primaries, closures, statements).
    // The binary levels from `min_level` (0 = '||') to the tightest of its group.
    AstExprPtr parse_binary_from(int min_level);
    AstExprPtr parse_range_rest(AstExprPtr start);
    AstExprPtr make_tuple_index(AstExprPtr object, const std::string& digits, const Token& literal, int32_t line,
                                int32_t column);
    AstExprPtr parse_if_expression();
    AstExprPtr parse_move_closure();
    AstExprPtr parse_other_primary(bool by_ref);
    AstExprPtr parse_paren_expression();
    AstExprPtr parse_brace_expression();
    AstExprPtr parse_json_object();
    AstExprPtr parse_name_expression();
    std::string parse_expression_type_args();
    AstExprPtr parse_array_literal(bool is_vec);
    AstExprPtr parse_parameterless_closure(const Token& at, bool by_ref);
    AstExprPtr parse_struct_literal_body(std::string type_name, const Token& at);
    void parse_closure_params(AstClosureExpr& closure);
    void parse_closure_body(AstClosureExpr& closure);
    std::string parse_type_argument_list();
    bool at_capture_list();
    bool at_brace_destructure() const;
    bool at_bracket_destructure();
    // Bracket tables of token_list, built once per list: the matching ']' of a
    // '[' and the first ']' at or after an index (npos when there is none).
    void build_bracket_tables();
    // The struct-literal look-ahead's tables (depth_before, struct_stops), once per list.
    void build_struct_stops();
    std::size_t matching_bracket(std::size_t open_index);
    std::size_t next_close_bracket(std::size_t from);
    // Whether the struct literal whose entries start at `from` names its fields.
    bool struct_literal_names_fields(std::size_t from);
};

}  // namespace kest::frontend
