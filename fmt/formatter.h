// The source formatter: prints a parsed module back as text in one fixed layout,
// keeping the comments and single blank lines of the text it was parsed from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/syntax/ast.h"

namespace kest::fmt {

struct FormatOptions {
    int32_t indent_width = 4;
    bool use_tabs = false;
    int32_t max_width = 100;
    bool trailing_commas = true;
    bool spaces_around_binary_ops = true;
};

// One comment of the text being formatted.
struct Comment {
    int32_t line = 0;
    int32_t end_line = 0;
    std::string text;
    bool own_line = false;
};

// Small text helpers shared by the printers.
std::string join_strings(const std::vector<std::string>& items, const std::string& separator);
std::string format_generics(const std::vector<std::string>& lifetimes, const std::vector<std::string>& type_params,
                            const std::vector<frontend::TypeParam>& bounds, std::string& where_clause);
std::string quote_attribute_string(const std::string& text);
void format_attribute(std::string& out, const std::string& indentation, const std::string& name,
                      const std::vector<std::string>& items);
std::string escape_string(const std::string& text, char quote);
std::string unescape_string(const std::string& text);
bool number_spelling_matches(const std::string& written, const std::string& text);
int binary_precedence(const std::string& op);
bool is_block_like_expr(const frontend::AstExpr* expr);
bool starts_as_continuation(const std::string& text, char previous);
// Offset of the first line feed of `text` that lies outside string and char literals
// (npos when there is none), so that a comment is never put inside a literal.
std::size_t first_newline_outside_literals(const std::string& text);
// Whether `text` holds bytes outside literals and comments that the lexer drops without a
// token (or hides behind a backslash), which no tree can print back.
bool has_dropped_bytes(const std::string& text);

class Formatter {
public:
    explicit Formatter(FormatOptions options);
    ~Formatter();

    // Formats `module`, whose positions are looked up in `source` (the text it was parsed from).
    std::string format(const frontend::AstModule* module, const std::string& source);
    void format_to_stream(const frontend::AstModule* module, std::ostream& out);

    // False when the last format met something the tree cannot print back as written
    // (the caller must then not replace the document).
    bool faithful() const { return faithful_; }

    std::string indent(int level) const;
    // `first_line` is the source line of the item's first printed line when that is not
    // `line` (the attribute line of a function); its same-line comments end that line.
    void emit_item(std::string& out, int32_t line, int level, bool allow_blank,
                   const std::function<std::string()>& producer, int32_t first_line = 0);
    // Puts the same-line comments taken from comments [first, end) into `text` at the end
    // of its first line, or, when that line opens a literal running over several lines,
    // on lines of their own in `before` (at `level`), where the next formatting finds
    // them again.
    void place_trailing(std::string& text, std::string& before, int level, std::size_t first, std::size_t end);

    // Comments.
    void collect_comments();
    bool is_blank_line(int64_t line) const;
    void emit_comments_before(int64_t target_line, int level, std::string& out, bool allow_blank,
                              bool pending_only);
    std::string trailing_comment(int32_t line);
    // Prints, each on its own line, the comments that open `line` before its code
    // (`/* note */ let x = 1`): they stay before what they precede.
    void emit_leading_comments(int32_t line, int level, std::string& out);

    // Statements.
    void stmt_list(const std::vector<const frontend::AstStmt*>& stmts, int level, std::string& out,
                   bool blank_before_first);
    std::string block(const frontend::AstStmt* stmt, int level, std::size_t skip = 0);
    std::string indented_stmt(const frontend::AstStmt* stmt, int level);
    std::string stmt(const frontend::AstStmt* stmt, int level);
    std::string var_decl(const frontend::AstVarDeclStmt* decl, bool in_for_head);
    std::string assignment(const frontend::AstAssignStmt* assign);
    std::string if_stmt(const frontend::AstIfStmt* node, int level);
    std::string if_let(const frontend::AstMatchExpr* match, int level);
    std::string let_pattern_head(const frontend::AstMatchExpr* match);

    // Declarations.
    std::string decl(const frontend::AstDecl* decl);
    std::string close_body(int32_t end_line, std::string text);
    std::string func_decl(const frontend::AstFuncDecl* func, int level, bool in_impl);

    // Expressions.
    std::string format_expr(const frontend::AstExpr* expr, int min_precedence);
    // An expression where the parser reads `Name {` as a name and the start of a block (a
    // condition, a match subject, a loop head): a struct literal in it gets parentheses.
    std::string condition(const frontend::AstExpr* expr, int min_precedence);
    std::string expr(const frontend::AstExpr* expr, int& precedence);
    std::string chain(const frontend::AstExpr* top, int& precedence);
    std::string wrap_list(const std::string& opening, const std::vector<std::string>& items,
                          const std::string& closing, bool pad);
    std::string call_args(const std::vector<std::unique_ptr<frontend::AstExpr>>& args,
                          const std::vector<std::string>& names);
    std::string closure(const frontend::AstClosureExpr* node);
    std::string match_expr(const frontend::AstMatchExpr* node);
    std::string if_expr(const frontend::AstIfExpr* node, bool multi_line);

    // Literals and source spans.
    std::string literal(const frontend::AstLiteralExpr* node);
    std::string source_text(int32_t start_line, int32_t start_column, int32_t end_line, int32_t end_column) const;

    FormatOptions options;
    std::string source;
    std::vector<std::size_t> line_starts;
    std::vector<Comment> comments;
    std::size_t next_comment = 0;
    int32_t last_emitted_line = 0;
    int32_t indent_level = 0;
    std::size_t impl_generic_count = 0;
    bool wrap_mode = false;

private:
    std::string if_branch(const frontend::AstExpr* branch, bool multi_line);
    std::string impl_decl(const frontend::AstImplDecl* impl);
    void format_extern_group(const std::vector<const frontend::AstFuncDecl*>& members, std::string& out);
    void check_impl_without_methods(const frontend::AstImplDecl* impl);
    void check_trait_arguments(const frontend::AstImplDecl* impl);
    int64_t offset_of(int32_t line, int32_t column) const;

    // A statement printed at a level, remembered so that printing its parent a second
    // time (wrap mode) reuses it instead of printing the whole subtree again.
    struct PrintedStmt {
        std::size_t comment_before = 0;
        int32_t line_before = 0;
        std::size_t comment_after = 0;
        int32_t line_after = 0;
        std::string text;
    };
    struct StmtKey {
        const frontend::AstStmt* stmt;
        int level;
        bool operator==(const StmtKey& other) const { return stmt == other.stmt && level == other.level; }
    };
    struct StmtKeyHash {
        std::size_t operator()(const StmtKey& key) const {
            return std::hash<const void*>()(key.stmt) ^ (std::hash<int>()(key.level) << 1);
        }
    };
    std::unordered_map<StmtKey, PrintedStmt, StmtKeyHash> printed_;
    std::vector<StmtKey> printed_log_;
    int open_statements_ = 0;  // statements being printed around the current one
    // Where a top-level declaration ends that the statement run after it could continue
    // (a constant's value), and whether that run must be separated whatever it starts with
    // (a body-less function): handed to the run's statement list.
    std::size_t carried_separator_ = static_cast<std::size_t>(-1);
    bool carried_bare_ = false;
    bool faithful_ = true;
    // As in the parser: inside a condition or loop head, outside any bracket.
    bool no_struct_literal_ = false;
    // The next expression printed begins a statement, where '{' opens a block.
    bool statement_start_ = false;

    // Sets no_struct_literal_ for one printer and puts it back afterwards.
    struct StructLiteralContext {
        StructLiteralContext(Formatter& f, bool no_literal) : formatter(f), saved(f.no_struct_literal_) {
            f.no_struct_literal_ = no_literal;
        }
        ~StructLiteralContext() { formatter.no_struct_literal_ = saved; }
        StructLiteralContext(const StructLiteralContext&) = delete;
        StructLiteralContext& operator=(const StructLiteralContext&) = delete;
        Formatter& formatter;
        bool saved;
    };
};

}  // namespace kest::fmt
