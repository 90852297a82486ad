// Statements and blocks: one statement per line with its comments and blank lines, the ";"
// that keeps two statements apart, and the print-back of the parser's rewritings.
#include <algorithm>
#include <optional>

#include "fmt/formatter.h"

namespace kest::fmt {

using namespace kest::frontend;

namespace {

// Tests ASCII ranges only, so a byte of a multi-byte UTF-8 character does not count as part of a
// word.
bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns the closure when the declaration must be printed back as `fn name(...) { ... }`,
// otherwise null. The test is positional: the closure has to start on the declaration's line and
// to the left of it, as `fn` does before a name. A closure written after `=` starts to the right
// and stays a `let`. A missing initializer also gives null, since dynamic_cast passes a null
// pointer through.
const AstClosureExpr* local_function(const AstVarDeclStmt* decl) {
    auto closure = dynamic_cast<const AstClosureExpr*>(decl->init.get());
    if (closure == nullptr || !closure->body_block || decl->is_mut || decl->is_const) return nullptr;
    if (closure->line != decl->line || closure->column >= decl->column) return nullptr;
    return closure;
}

// Tells whether a statement's text may run on into the next line, so that stmt_list has to
// remember where a ";" could go after it. Local functions and statements that end in a block are
// not candidates. A null statement fails every cast and gives false.
bool is_separator_candidate(const AstStmt* s) {
    if (auto decl = dynamic_cast<const AstVarDeclStmt*>(s)) return local_function(decl) == nullptr;
    // `defer` with one statement ends where that statement ends.
    if (auto defer = dynamic_cast<const AstDeferStmt*>(s)) {
        // The test recurses into the deferred statement, so `defer f()` is a candidate because
        // `f()` is one, while a `defer` with a braced body is not.
        auto body = dynamic_cast<const AstBlockStmt*>(defer->body.get());
        return defer->single_statement && body != nullptr && body->stmts.size() == 1 &&
               is_separator_candidate(body->stmts[0].get());
    }
    return dynamic_cast<const AstExprStmt*>(s) != nullptr || dynamic_cast<const AstAssignStmt*>(s) != nullptr ||
           dynamic_cast<const AstDestructureStmt*>(s) != nullptr || dynamic_cast<const AstScopeStmt*>(s) != nullptr ||
           dynamic_cast<const AstReturnStmt*>(s) != nullptr || dynamic_cast<const AstBreakStmt*>(s) != nullptr;
}

// Measures lines in bytes without their line feed. A line of exactly max_width bytes still fits:
// with a width of 80, 80 bytes give false and 81 give true. A negative width counts as 0, so that
// the cast to an unsigned type cannot turn it into a huge limit.
bool has_overlong_line(const std::string& text, int32_t max_width) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start > static_cast<std::size_t>(std::max(max_width, 0))) return true;
        start = end + 1;
    }
    return false;
}

// Finds a match expression that the parser made out of another construct; the callers here pass
// origin 1 for `if let` and 2 for `while let`. On success there are exactly two arms, both with
// bodies, and the first body is not empty. if_let and the loop branch of stmt rely on this when
// they take `arms[0].body->stmts.back()` without a check.
const AstMatchExpr* lowered_match(const AstStmt* s, int origin) {
    auto expr_stmt = dynamic_cast<const AstExprStmt*>(s);
    if (expr_stmt == nullptr) return nullptr;
    auto match = dynamic_cast<const AstMatchExpr*>(expr_stmt->expr.get());
    if (match == nullptr || match->match_origin != origin || match->arms.size() != 2) return nullptr;
    if (!match->arms[0].body || match->arms[0].body->stmts.empty() || !match->arms[1].body) return nullptr;
    return match;
}

}  // namespace

// Decides from the first character after spaces and tabs whether a line would be read as going on
// with the expression before it. `-x` after `a` would become `a - x`. The argument `previous`
// matters just for `{`, which can follow a name or a closing `>` as a literal or brace call.
bool starts_as_continuation(const std::string& text, char previous) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) return false;
    switch (text[i]) {
        case '&': case '+': case '-': case '[': case '|': case '.': return true;
        // A single `*` returns false, so `*p = 1` on its own line gets no separator, while a line
        // starting with `**` does.
        case '*': return i + 1 < text.size() && text[i + 1] == '*';  // `**` is the power operator
        case '{': return is_word_byte(previous) || previous == '>';
        default: return false;
    }
}

// Appends the statements to `out`, one after another. The ";" is decided late: after a statement
// only its possible place is remembered, and it is inserted once the text of the next statement is
// known. A list's last statement therefore gets none from this call.
void Formatter::stmt_list(const std::vector<const AstStmt*>& stmts, int level, std::string& out,
                          bool blank_before_first) {
    // The carried state is taken over and cleared at once, before any statement is printed. Nested
    // lists run through this same method on the same object and would otherwise pick up a
    // separator position that belongs to another string.
    std::size_t separator_at = carried_separator_;
    bool previous_bare = carried_bare_;
    carried_separator_ = std::string::npos;
    carried_bare_ = false;
    for (std::size_t i = 0; i < stmts.size(); ++i) {
        const AstStmt* s = stmts[i];
        if (s == nullptr) continue;
        emit_comments_before(s->line, level, out, i > 0 || blank_before_first, false);
        emit_leading_comments(s->line, level, out);
        // The two readings of next_comment around trailing_comment bracket the comments it took,
        // as the half-open range from trailing_first to trailing_end. This happens before the
        // statement is printed, so lists nested in it start with the comments after that range.
        const std::size_t trailing_first = next_comment;
        trailing_comment(s->line);
        const std::size_t trailing_end = next_comment;
        std::string t = indented_stmt(s, level);
        // Printing a nested block may already have moved last_emitted_line further down, so it is
        // only ever raised here, not set back to the statement's first line.
        last_emitted_line = std::max(last_emitted_line, s->line);
        std::string comment_lines;
        const std::size_t length_before = t.size();
        place_trailing(t, comment_lines, level, trailing_first, trailing_end);
        // code_end is the offset in `t` at which a ";" would be inserted, which is just before the
        // last line feed.
        std::size_t code_end = t.rfind('\n');
        if (code_end == std::string::npos) code_end = t.size();
        // A one-line statement ends before its comment; a longer one at its last line feed.
        if (t.size() != length_before && t.find('\n') == code_end) code_end = length_before - 1;
        out += comment_lines;
        // separator_at is an offset into `out`. It stays valid because `out` has only been
        // appended to since it was stored: comments and blank lines come after it.
        if (separator_at != std::string::npos) {
            // Offset 0 has no byte before it in `out`, so a letter stands in, which makes a
            // following `{` count as a continuation.
            char before = separator_at == 0 ? 'a' : out[separator_at - 1];
            // After a bare `return` or `break` the ";" is added whatever comes next, because the
            // next statement could be read as its value.
            if (previous_bare || starts_as_continuation(t, before)) out.insert(separator_at, 1, ';');
        }
        std::string code = t.substr(0, code_end);
        while (!code.empty() && (code.back() == ' ' || code.back() == '\n')) code.pop_back();
        bool bare = false;
        // Looks at the printed text, not the node type, so it also catches a `return` that ends a
        // longer statement. The byte before the six letters must not be a word byte: `x or return`
        // matches, `my_return` does not.
        if (code.size() >= 6 && code.compare(code.size() - 6, 6, "return") == 0 &&
            (code.size() == 6 || !is_word_byte(code[code.size() - 7]))) {
            bare = true;
        }
        if (auto brk = dynamic_cast<const AstBreakStmt*>(s); brk != nullptr && !brk->value) bare = true;
        // `t` has not been appended yet, so out.size() is where it will start, and adding code_end
        // gives the offset in `out`. This must be computed after the insertion above, which shifts
        // the text by one.
        separator_at = is_separator_candidate(s) ? out.size() + code_end : std::string::npos;
        previous_bare = bare;
        out += t;
    }
}

// Prints a braced block whose closing brace sits at `level` and whose statements sit one level
// deeper. The first `skip` statements are left out. A statement that is not a block gets braces
// around it, and a null one prints as `{}`.
std::string Formatter::block(const AstStmt* s, int level, std::size_t skip) {
    std::string out = "{\n";
    if (auto b = dynamic_cast<const AstBlockStmt*>(s)) {
        std::vector<const AstStmt*> list;
        for (std::size_t i = skip; i < b->stmts.size(); ++i) list.push_back(b->stmts[i].get());
        stmt_list(list, level + 1, out, false);
        // Comments between the last statement and the closing brace are flushed here; otherwise
        // they would come out after the block. An end_line of 0 means no closing line is known.
        if (b->end_line > 0) emit_comments_before(b->end_line, level + 1, out, !list.empty(), true);
    } else if (s != nullptr) {
        stmt_list({s}, level + 1, out, false);
    }
    // Compares the text, not the statement count, so a block that holds nothing but comments keeps
    // its braces on separate lines.
    if (out == "{\n") return "{}";
    out += indent(level);
    out += "}";
    return out;
}

// Returns the statement with its indentation and line feed. It is printed flat first, and again
// with wrap_mode on if a line is too long. Since an outer statement may thus print its children
// twice, ten nested levels could mean 2^10 printings of the innermost one; the results kept in
// printed_ prevent that.
std::string Formatter::indented_stmt(const AstStmt* s, int level) {
    const StmtKey key{s, level};
    if (auto found = printed_.find(key); found != printed_.end()) {
        const PrintedStmt& entry = found->second;
        // The text depends on which comments were still pending and on the last line emitted, so
        // an entry is reused only if both are as they were. A hit must also move both forward, as
        // printing would have done.
        if (entry.comment_before == next_comment && entry.line_before == last_emitted_line) {
            next_comment = entry.comment_after;
            last_emitted_line = entry.line_after;
            return entry.text;
        }
    }
    const int32_t saved_indent = indent_level;
    const bool saved_wrap = wrap_mode;
    const std::size_t saved_comment = next_comment;
    const int32_t saved_line = last_emitted_line;
    const std::size_t log_mark = printed_log_.size();

    indent_level = level;
    // Each statement starts flat again, so an outer statement that had to wrap does not force
    // wrapping on the statements inside it.
    wrap_mode = false;
    ++open_statements_;
    std::string t = indent(level) + stmt(s, level) + "\n";
    if (has_overlong_line(t, options.max_width)) {
        // The flat attempt has already consumed comments. Without this rewind the second attempt
        // would leave them out of the text.
        next_comment = saved_comment;
        last_emitted_line = saved_line;
        wrap_mode = true;
        t = indent(level) + stmt(s, level) + "\n";
    }
    wrap_mode = saved_wrap;
    indent_level = saved_indent;
    --open_statements_;

    // Only a statement whose parent is still being printed can be asked for again, so the
    // ones below this statement are forgotten now and an outermost one is not kept at all;
    // the memory stays within the size of the statement being printed.
    for (std::size_t i = log_mark; i < printed_log_.size(); ++i) printed_.erase(printed_log_[i]);
    // The log works as a stack: entries below log_mark belong to earlier siblings whose parent is
    // still open, and they have to stay for the parent's second attempt.
    printed_log_.resize(log_mark);
    if (open_statements_ > 0) {
        printed_[key] = PrintedStmt{saved_comment, saved_line, next_comment, last_emitted_line, t};
        printed_log_.push_back(key);
    }
    return t;
}

// Returns the statement's text without leading indentation or a final line feed; indented_stmt
// adds both. `level` is needed for the blocks inside. A null statement gives empty text.
std::string Formatter::stmt(const AstStmt* s, int level) {
    if (s == nullptr) return "";
    if (dynamic_cast<const AstBlockStmt*>(s) != nullptr) return block(s, level);
    if (auto decl = dynamic_cast<const AstVarDeclStmt*>(s)) return var_decl(decl, false);
    if (auto assign = dynamic_cast<const AstAssignStmt*>(s)) {
        // The flag is set only if the text begins with an expression, and it is cleared afterwards
        // so that it does not leak into the next expression printed.
        statement_start_ = assign->target != nullptr;
        std::string text = assignment(assign);
        statement_start_ = false;
        return text;
    }
    if (auto expr_stmt = dynamic_cast<const AstExprStmt*>(s)) {
        // An `if let` that was turned into a match must be tested for before the general
        // expression path, which would print the match itself.
        if (const AstMatchExpr* match = lowered_match(s, 1)) return if_let(match, level);
        statement_start_ = true;
        std::string text = format_expr(expr_stmt->expr.get(), 0);
        statement_start_ = false;
        return text;
    }
    if (auto ret = dynamic_cast<const AstReturnStmt*>(s)) {
        return ret->value ? "return " + format_expr(ret->value.get(), 0) : "return";
    }
    if (auto brk = dynamic_cast<const AstBreakStmt*>(s)) {
        return brk->value ? "break " + format_expr(brk->value.get(), 0) : "break";
    }
    if (dynamic_cast<const AstContinueStmt*>(s) != nullptr) return "continue";
    if (auto node = dynamic_cast<const AstIfStmt*>(s)) return if_stmt(node, level);
    if (auto node = dynamic_cast<const AstWhileStmt*>(s)) {
        std::string text = "while ";
        if (node->is_while_let) {
            text += "let " + node->pattern_name;
            if (!node->binding.empty()) text += "(" + node->binding + ")";
            text += " = " + condition(node->subject.get(), 3);
        } else {
            text += condition(node->cond.get(), 3);
        }
        return text + " " + block(node->body.get(), level);
    }
    if (auto node = dynamic_cast<const AstForStmt*>(s)) {
        // The whole head is read without struct literals.
        std::optional<StructLiteralContext> context(std::in_place, *this, true);
        std::string head;
        if (auto init = dynamic_cast<const AstVarDeclStmt*>(node->init.get())) {
            head = var_decl(init, true);
        } else if (auto init_assign = dynamic_cast<const AstAssignStmt*>(node->init.get())) {
            head = assignment(init_assign);
        }
        std::string step;
        if (auto step_assign = dynamic_cast<const AstAssignStmt*>(node->step.get())) {
            step = assignment(step_assign);
        } else if (auto step_expr = dynamic_cast<const AstExprStmt*>(node->step.get())) {
            step = format_expr(step_expr->expr.get(), 0);
        }
        std::string text = "for " + head + "; " + format_expr(node->cond.get(), 0) + ";";
        if (!step.empty()) text += " " + step;
        // Ends the restriction before the body is printed, since struct literals are allowed there
        // again. This is why the context is held in an optional and not in a plain local.
        context.reset();
        return text + " " + block(node->body.get(), level);
    }
    if (auto node = dynamic_cast<const AstForInStmt*>(s)) {
        std::string text = "for ";
        text += node->is_tuple ? "(" + join_strings(node->tuple_names, ", ") + ")" : node->var_name;
        return text + " in " + condition(node->iterable.get(), 0) + " " + block(node->body.get(), level);
    }
    if (auto node = dynamic_cast<const AstLoopStmt*>(s)) {
        const AstBlockStmt* body = node->body.get();
        if (body != nullptr && body->stmts.size() == 1) {
            // A `while let` arrives as a loop whose single statement is a match with origin 2.
            // Only the last statement of its first arm is printed as the body; what precedes it
            // there, and the second arm, are dropped.
            if (const AstMatchExpr* match = lowered_match(body->stmts[0].get(), 2)) {
                return "while let " + let_pattern_head(match) + " " +
                       block(match->arms[0].body->stmts.back().get(), level);
            }
        }
        return "loop " + block(body, level);
    }
    if (auto node = dynamic_cast<const AstDeferStmt*>(s)) {
        auto body = dynamic_cast<const AstBlockStmt*>(node->body.get());
        if (node->single_statement && body != nullptr && body->stmts.size() == 1) {
            std::string inner = indented_stmt(body->stmts[0].get(), level);
            // indented_stmt returns a full line, but here the text follows `defer ` on the same
            // line, so the indentation and the line feed are cut off again.
            inner.erase(0, indent(level).size());
            if (!inner.empty() && inner.back() == '\n') inner.pop_back();
            return "defer " + inner;
        }
        return "defer " + block(node->body.get(), level);
    }
    if (auto node = dynamic_cast<const AstScopeStmt*>(s)) {
        return "scope " + node->name + " = " + format_expr(node->value.get(), 0);
    }
    if (auto node = dynamic_cast<const AstDestructureStmt*>(s)) {
        std::string type = node->type_text == "auto" ? "" : node->type_text;
        std::string init = format_expr(node->init.get(), 0);
        std::vector<std::string> names;
        if (node->is_field_pattern) {
            for (const Binding& b : node->bindings) {
                // In a field pattern type_text holds the field and name the local variable. Equal
                // ones use the short form: x and x give `x`, while x and left give `x: left`.
                names.push_back(b.type_text == b.name ? b.name : b.type_text + ": " + b.name);
            }
            return "let " + type + " { " + join_strings(names, ", ") + " } = " + init;
        }
        for (const Binding& b : node->bindings) names.push_back(b.name);
        if (node->is_tuple) {
            std::string text = "let (" + join_strings(names, ", ") + ")";
            if (!type.empty()) text += ": " + type;
            return text + " = " + init;
        }
        std::string open = node->is_brace ? "{" : "[";
        std::string close = node->is_brace ? "}" : "]";
        return open + join_strings(names, ", ") + close + ": " + type + " = " + init;
    }
    return "// kest fmt: unsupported statement";
}

std::string Formatter::var_decl(const AstVarDeclStmt* decl, bool in_for_head) {
    // A `for` head has its own form without `let`, such as `i: int = 0`, and it shows the type
    // even where a `let` would leave out `auto`.
    if (in_for_head) return decl->name + ": " + decl->type_text + " = " + format_expr(decl->init.get(), 0);
    if (const AstClosureExpr* closure = local_function(decl)) {
        std::vector<std::string> params;
        for (const Binding& p : closure->params) params.push_back(p.name + ": " + p.type_text);
        std::string text = "fn " + decl->name + "(" + join_strings(params, ", ") + ")";
        if (!closure->return_type.empty() && closure->return_type != "void") text += " -> " + closure->return_type;
        // indent_level is used because no level is passed in; indented_stmt has set it to the
        // level of the statement being printed.
        return text + " " + block(closure->body_block.get(), indent_level);
    }
    std::string text = decl->is_const ? "const " : decl->is_mut ? "let mut " : "let ";
    text += decl->name;
    if (!decl->type_text.empty() && decl->type_text != "auto") text += ": " + decl->type_text;
    if (decl->init) text += " = " + format_expr(decl->init.get(), 0);
    return text;
}

// Restores `x += 2` and `x++` from the plain assignment of a binary expression they are stored as.
// The sign of such a rewriting is that the binary node has the very position of the assignment and
// its left side prints the same as the target. An `x = x + 2` whose binary node has another
// position is printed in full.
std::string Formatter::assignment(const AstAssignStmt* assign) {
    std::string target = assign->target ? format_expr(assign->target.get(), 0) : assign->target_name;
    auto binary = dynamic_cast<const AstBinaryExpr*>(assign->value.get());
    static const char* const kCompound[] = {"+", "-", "*", "/", "%", "**", "&", "|", "^", "<<", ">>"};
    if (binary != nullptr && binary->line == assign->line && binary->column == assign->column &&
        std::find(std::begin(kCompound), std::end(kCompound), binary->op) != std::end(kCompound) &&
        format_expr(binary->lhs.get(), 0) == target) {
        // For `n++` the literal 1 also carries the position of the statement, whereas in `n += 1`
        // it has its own. The first prints as `n++`, the second keeps `n += 1`. Targets that are
        // expressions and not plain names never take the short form.
        auto one = dynamic_cast<const AstLiteralExpr*>(binary->rhs.get());
        if (!assign->target && one != nullptr && one->text == "1" && !one->is_string && !one->is_char &&
            one->line == assign->line && one->column == assign->column && (binary->op == "+" || binary->op == "-")) {
            return target + (binary->op == "+" ? "++" : "--");
        }
        return target + " " + binary->op + "= " + format_expr(binary->rhs.get(), 0);
    }
    return target + " = " + format_expr(assign->value.get(), 0);
}

// The pattern is copied from the source between its start and the `=`, not rebuilt from the match
// arms.
std::string Formatter::let_pattern_head(const AstMatchExpr* match) {
    std::string pattern =
        source_text(match->pattern_line, match->pattern_column, match->assign_line, match->assign_column);
    return pattern + " = " + condition(match->subject.get(), 3);
}

std::string Formatter::if_let(const AstMatchExpr* match, int level) {
    std::string text =
        "if let " + let_pattern_head(match) + " " + block(match->arms[0].body->stmts.back().get(), level);
    // The second arm stands for `else`. If its body is empty there was nothing to run, and no
    // `else` is printed.
    const AstBlockStmt* rest = match->arms[1].body.get();
    if (rest == nullptr || rest->stmts.empty()) return text;
    const AstStmt* d = rest->stmts[0].get();
    text += " else ";
    if (auto node = dynamic_cast<const AstIfStmt*>(d)) return text + if_stmt(node, level);
    if (dynamic_cast<const AstBlockStmt*>(d) != nullptr) return text + block(d, level);
    // A further `if let` in the else position is an expression statement, so it goes through stmt
    // and comes back here, giving `else if let`.
    return text + stmt(d, level);
}

std::string Formatter::if_stmt(const AstIfStmt* node, int level) {
    // An else-if chain is printed link by link, without recursion.
    std::string text;
    while (true) {
        text += "if ";
        if (node->is_if_let) {
            text += "let " + node->pattern_name;
            if (!node->binding.empty()) text += "(" + node->binding + ")";
            text += " = " + condition(node->subject.get(), 3);
        } else {
            text += condition(node->cond.get(), 3);
        }
        text += ' ';
        text += block(node->then_block.get(), level);
        const AstStmt* rest = node->else_branch.get();
        if (rest == nullptr) return text;
        text += " else ";
        if (auto chained = dynamic_cast<const AstIfStmt*>(rest)) {
            node = chained;
            continue;
        }
        // The chain can change form midway: an else branch that was rewritten to a match is handed
        // to if_let, which prints the rest of the chain.
        if (const AstMatchExpr* match = lowered_match(rest, 1)) return text + if_let(match, level);
        return text + block(rest, level);
    }
}

}  // namespace kest::fmt
