// Expressions: every expression class with the fewest parentheses its precedence allows,
// and the literal and argument lists that break when they do not fit.
#include <algorithm>
#include <utility>

#include "fmt/formatter.h"

namespace kest::fmt {

using namespace kest::frontend;

namespace {

constexpr int kAtom = 16;
constexpr int kPostfix = 15;
constexpr int kPrefix = 14;

bool is_bitwise_or_shift(const std::string& op) {
    return op == "&" || op == "^" || op == "|" || op == "<<" || op == ">>";
}

void add_clarifying_parens(const AstBinaryExpr* parent, const AstExpr* child, std::string& text) {
    auto binary = dynamic_cast<const AstBinaryExpr*>(child);
    if (binary == nullptr || binary->op == parent->op) return;
    if (!text.empty() && text[0] == '(') return;
    if ((is_bitwise_or_shift(parent->op) && is_bitwise_or_shift(binary->op)) ||
        (parent->op == "||" && binary->op == "&&")) {
        text = "(" + text + ")";
    }
}

// Restores a member on scope exit.
template <typename T>
struct Restore {
    T& ref;
    T saved;
    explicit Restore(T& r) : ref(r), saved(r) {}
    ~Restore() { ref = saved; }
};

// An `if`, a block or a `loop` that begins a statement is read as a statement, so one
// used as an operand at the left of its expression keeps parentheses.
bool reads_as_statement(const AstExpr* e) {
    return e != nullptr && (e->kind == AstNodeKind::IfExpr || e->kind == AstNodeKind::BlockExpr);
}

// A `?` directly followed by `.` or `?` would read back as `?.` or `??`.
std::string after_try(std::string text, const AstExpr* object) {
    if (dynamic_cast<const AstTryExpr*>(object) != nullptr || reads_as_statement(object)) return "(" + text + ")";
    return text;
}

// The object of a postfix form: an `if` or a block would begin a statement; before a
// tuple index, `5.0` would read back as a float literal and `x?.0` as an optional
// chain (`t.0.1` reads back as two indexes).
std::string postfix_object(std::string text, const AstExpr* object, bool tuple_index) {
    if (reads_as_statement(object)) return "(" + text + ")";
    if (tuple_index && object != nullptr) {
        if (object->kind == AstNodeKind::TryExpr) return "(" + text + ")";
        auto literal = dynamic_cast<const AstLiteralExpr*>(object);
        if (literal != nullptr && !literal->is_string && !literal->is_char && !text.empty() && text[0] != '(') {
            return "(" + text + ")";
        }
    }
    return text;
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the printed operand `text` of `e` ends with a cast, following the operands that
// end it unparenthesised (a parenthesised one ends the text with ')').
bool ends_with_cast(const AstExpr* e) {
    while (e != nullptr) {
        switch (e->kind) {
            case AstNodeKind::CastExpr: return true;
            case AstNodeKind::BinaryExpr: e = static_cast<const AstBinaryExpr*>(e)->rhs.get(); break;
            case AstNodeKind::UnaryExpr: e = static_cast<const AstUnaryExpr*>(e)->operand.get(); break;
            case AstNodeKind::NullCoalesceExpr: e = static_cast<const AstNullCoalesceExpr*>(e)->rhs.get(); break;
            case AstNodeKind::RangeExpr: e = static_cast<const AstRangeExpr*>(e)->end.get(); break;
            default: return false;
        }
    }
    return false;
}

// Whether the left operand printed as `text` must keep parentheses before the operator
// `op`, because the parser's look-ahead would read the two otherwise: after a range
// without an end any operator would be taken for its end; before '<', an upper-case
// name would start type arguments of a struct literal, and so would the type of a cast.
bool guards_left_operand(const std::string& text, const AstExpr* operand, const std::string& op) {
    if (text.empty() || text.back() == ')') return false;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "..") == 0) return true;
    if (op != "<" || !is_word_char(text.back())) return false;
    std::size_t start = text.size();
    while (start > 0 && is_word_char(text[start - 1])) --start;
    if (start > 0 && text[start - 1] == '.') return false;  // a member name or a tuple index
    return (text[start] >= 'A' && text[start] <= 'Z') || ends_with_cast(operand);
}

// Binary operators and method calls (a call of a value too) form the chains that may be
// tens of thousands of links long; they are printed by Formatter::chain without recursion.
bool is_chain_link(const AstExpr* e) {
    return e != nullptr && (e->kind == AstNodeKind::BinaryExpr || e->kind == AstNodeKind::MethodCallExpr);
}

const AstExpr* spine_child(const AstExpr* e) {
    if (e->kind == AstNodeKind::BinaryExpr) return static_cast<const AstBinaryExpr*>(e)->lhs.get();
    return static_cast<const AstMethodCallExpr*>(e)->receiver.get();
}

int link_precedence(const AstExpr* e) {
    if (e->kind == AstNodeKind::BinaryExpr) return binary_precedence(static_cast<const AstBinaryExpr*>(e)->op);
    return kPostfix;
}

// Whether link `e` puts its spine child, printed with `child_precedence` and starting
// with '(' or not, in parentheses: below the link's precedence, for clarity between
// bitwise operators, or where the bare text would read back as another form.
bool wraps_spine_child(const AstExpr* e, int child_precedence, bool child_starts_paren) {
    const AstExpr* child = spine_child(e);
    if (reads_as_statement(child)) return true;
    if (e->kind == AstNodeKind::BinaryExpr) {
        auto node = static_cast<const AstBinaryExpr*>(e);
        const int min = node->op == "**" ? kPrefix : binary_precedence(node->op);
        if (child_precedence < min) return true;
        auto binary = dynamic_cast<const AstBinaryExpr*>(child);
        if (binary == nullptr || binary->op == node->op || child_starts_paren) return false;
        return (is_bitwise_or_shift(node->op) && is_bitwise_or_shift(binary->op)) ||
               (node->op == "||" && binary->op == "&&");
    }
    if (child_precedence < kPostfix) return true;
    auto node = static_cast<const AstMethodCallExpr*>(e);
    if (node->method != "__call") return dynamic_cast<const AstTryExpr*>(child) != nullptr;
    // Without parentheses these read back as a method call, an optional-chain call or a
    // call by name, not as a call of the value.
    auto optional = dynamic_cast<const AstOptionalChainExpr*>(child);
    return dynamic_cast<const AstMemberAccessExpr*>(child) != nullptr || (optional != nullptr && !optional->is_call) ||
           dynamic_cast<const AstIdentifierExpr*>(child) != nullptr ||
           dynamic_cast<const AstScopeAccessExpr*>(child) != nullptr;
}

bool if_chain_is_multi_line(const AstIfExpr* node) {
    while (node != nullptr) {
        if (is_block_like_expr(node->then_branch.get())) return true;
        auto next = dynamic_cast<const AstIfExpr*>(node->else_branch.get());
        if (next == nullptr) return is_block_like_expr(node->else_branch.get());
        node = next;
    }
    return false;
}

}  // namespace

int binary_precedence(const std::string& op) {
    if (op == "||") return 3;
    if (op == "&&") return 4;
    if (op == "|") return 5;
    if (op == "^") return 6;
    if (op == "&") return 7;
    if (op == "==" || op == "!=") return 8;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") return 9;
    if (op == "<<" || op == ">>") return 10;
    if (op == "+" || op == "-") return 11;
    if (op == "*" || op == "/" || op == "%") return 12;
    if (op == "**") return 13;
    return 3;
}

bool is_block_like_expr(const AstExpr* expr) {
    return dynamic_cast<const AstBlockExpr*>(expr) != nullptr || dynamic_cast<const AstMatchExpr*>(expr) != nullptr;
}

std::string Formatter::format_expr(const AstExpr* e, int min_precedence) {
    if (e == nullptr) return "";
    int precedence = kAtom;
    std::string text = expr(e, precedence);
    if (precedence < min_precedence) return "(" + text + ")";
    return text;
}

std::string Formatter::condition(const AstExpr* e, int min_precedence) {
    StructLiteralContext context(*this, true);
    return format_expr(e, min_precedence);
}

std::string Formatter::expr(const AstExpr* e, int& precedence) {
    precedence = kAtom;
    if (e == nullptr) return "";
    // Only the leftmost operand of a statement stands at its start: the forms that begin
    // with their first operand hand the mark on to it, every other form drops it.
    const bool at_start = statement_start_;
    statement_start_ = false;
    auto leftmost = [&](const AstExpr* operand) { statement_start_ = at_start && operand != nullptr; };
    if (auto node = dynamic_cast<const AstIdentifierExpr*>(e)) return node->name;
    if (auto node = dynamic_cast<const AstLiteralExpr*>(e)) return literal(node);
    if (dynamic_cast<const AstSelfExpr*>(e) != nullptr) return "self";
    if (dynamic_cast<const AstNoneExpr*>(e) != nullptr) return "None";
    if (auto node = dynamic_cast<const AstScopeAccessExpr*>(e)) return node->scope + "::" + node->member;
    if (is_chain_link(e)) {
        statement_start_ = at_start;
        return chain(e, precedence);
    }
    if (auto node = dynamic_cast<const AstUnaryExpr*>(e)) {
        precedence = kPrefix;
        std::string operand = format_expr(node->operand.get(), kPrefix);
        std::string op = node->op == "&mut" ? "&mut " : node->op;
        if (!op.empty() && !operand.empty() && (op == "-" || op == "&") && op.back() == operand.front()) {
            return op + " " + operand;
        }
        return op + operand;
    }
    if (auto node = dynamic_cast<const AstCallExpr*>(e)) {
        std::string callee = node->callee;
        if (!node->type_args.empty()) {
            std::string args = "::<" + node->type_args + ">";
            std::size_t last = callee.rfind("::");
            if (last != std::string::npos) {
                callee.insert(last, args);
            } else {
                callee += args;
            }
        }
        if (node->brace_form) {
            // In a condition the braces would open the block: the literal goes in parentheses.
            const bool guarded = no_struct_literal_;
            StructLiteralContext context(*this, false);
            std::vector<std::string> items;
            {
                Restore<int32_t> keep(indent_level);
                ++indent_level;
                for (std::size_t i = 0; i < node->args.size(); ++i) {
                    std::string value = format_expr(node->args[i].get(), 0);
                    if (i < node->arg_names.size() && !node->arg_names[i].empty()) {
                        items.push_back(node->arg_names[i] + ": " + value);
                    } else {
                        items.push_back(value);
                    }
                }
            }
            std::string text = items.empty() ? callee + " {}" : callee + " " + wrap_list("{", items, "}", true);
            return guarded ? "(" + text + ")" : text;
        }
        return callee + call_args(node->args, node->arg_names);
    }
    if (auto node = dynamic_cast<const AstMemberAccessExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->object.get());
        return after_try(format_expr(node->object.get(), kPostfix), node->object.get()) + "." + node->member;
    }
    if (auto node = dynamic_cast<const AstIndexExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->base.get());
        std::string base = postfix_object(format_expr(node->base.get(), kPostfix), node->base.get(), false);
        StructLiteralContext context(*this, false);
        return base + "[" + format_expr(node->index.get(), 0) + "]";
    }
    if (auto node = dynamic_cast<const AstSliceExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->base.get());
        std::string base = postfix_object(format_expr(node->base.get(), kPostfix), node->base.get(), false);
        StructLiteralContext context(*this, false);
        return base + "[" + format_expr(node->start.get(), 11) + (node->inclusive ? "..=" : "..") +
               format_expr(node->end.get(), 11) + "]";
    }
    if (auto node = dynamic_cast<const AstTupleIndexExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->object.get());
        return postfix_object(format_expr(node->object.get(), kPostfix), node->object.get(), true) + "." +
               std::to_string(node->index);
    }
    if (auto node = dynamic_cast<const AstTryExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->operand.get());
        return after_try(format_expr(node->operand.get(), kPostfix), node->operand.get()) + "?";
    }
    if (auto node = dynamic_cast<const AstAwaitExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->operand.get());
        return after_try(format_expr(node->operand.get(), kPostfix), node->operand.get()) + ".await";
    }
    if (auto node = dynamic_cast<const AstOptionalChainExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->object.get());
        std::string text = after_try(format_expr(node->object.get(), kPostfix), node->object.get()) + "?." + node->member;
        if (node->is_call) text += call_args(node->args, node->arg_names);
        return text;
    }
    if (auto node = dynamic_cast<const AstCastExpr*>(e)) {
        precedence = kPostfix;
        leftmost(node->operand.get());
        return postfix_object(format_expr(node->operand.get(), kPostfix), node->operand.get(), false) + " as " +
               node->type_text;
    }
    if (auto node = dynamic_cast<const AstNullCoalesceExpr*>(e)) {
        precedence = 2;
        leftmost(node->lhs.get());
        std::string left = postfix_object(format_expr(node->lhs.get(), 2), node->lhs.get(), false);
        if (guards_left_operand(left, node->lhs.get(), "??")) left = "(" + left + ")";
        return left + " ?? " + format_expr(node->rhs.get(), 3);
    }
    if (auto node = dynamic_cast<const AstOrExpr*>(e)) {
        precedence = 1;
        leftmost(node->value.get());
        std::string text = postfix_object(format_expr(node->value.get(), 2), node->value.get(), false);
        if (guards_left_operand(text, node->value.get(), "or")) text = "(" + text + ")";
        text += " or ";
        if (node->fallback_expr) return text + format_expr(node->fallback_expr.get(), 2);
        if (node->fallback_block) return text + block(node->fallback_block.get(), indent_level);
        if (node->fallback_stmt) return text + stmt(node->fallback_stmt.get(), indent_level);
        return text;
    }
    if (auto node = dynamic_cast<const AstRangeExpr*>(e)) {
        precedence = 10;
        leftmost(node->start.get());
        std::string start = format_expr(node->start.get(), 11);
        return start + (node->inclusive ? "..=" : "..") + format_expr(node->end.get(), 11);
    }
    if (auto node = dynamic_cast<const AstArrayLiteralExpr*>(e)) {
        StructLiteralContext context(*this, false);
        std::string opening = node->is_vec ? "vec![" : "[";
        if (node->repeat_value) {
            return opening + format_expr(node->repeat_value.get(), 0) + "; " + format_expr(node->repeat_count.get(), 0) +
                   "]";
        }
        std::vector<std::string> items;
        {
            Restore<int32_t> keep(indent_level);
            ++indent_level;
            for (const auto& element : node->elements) items.push_back(format_expr(element.get(), 0));
        }
        return wrap_list(opening, items, "]", false);
    }
    if (auto node = dynamic_cast<const AstTupleExpr*>(e)) {
        StructLiteralContext context(*this, false);
        std::vector<std::string> items;
        for (const auto& element : node->elements) items.push_back(format_expr(element.get(), 0));
        if (items.size() == 1) return "(" + items[0] + ",)";
        return "(" + join_strings(items, ", ") + ")";
    }
    if (auto node = dynamic_cast<const AstStructLiteralExpr*>(e)) {
        // In a condition the braces would open the block: the literal goes in parentheses.
        const bool guarded = no_struct_literal_;
        StructLiteralContext context(*this, false);
        std::vector<std::string> items;
        {
            Restore<int32_t> keep(indent_level);
            ++indent_level;
            for (const FieldInit& field : node->fields) {
                auto name = dynamic_cast<const AstIdentifierExpr*>(field.value.get());
                if (name != nullptr && name->name == field.name && name->line == field.line &&
                    name->column == field.column) {
                    items.push_back(field.name);
                } else if (field.name.empty()) {
                    items.push_back(format_expr(field.value.get(), 0));
                } else {
                    items.push_back(field.name + ": " + format_expr(field.value.get(), 0));
                }
            }
            if (node->base) items.push_back(".." + format_expr(node->base.get(), 0));
        }
        std::string text =
            items.empty() ? node->type_name + " {}" : node->type_name + " " + wrap_list("{", items, "}", true);
        return guarded ? "(" + text + ")" : text;
    }
    // A '{' or `loop` that begins a statement would open a block or a loop statement.
    if (auto node = dynamic_cast<const AstJsonObjectExpr*>(e)) {
        StructLiteralContext context(*this, false);
        std::vector<std::string> items;
        for (const JsonEntry& entry : node->entries) {
            items.push_back("\"" + escape_string(entry.key, '"') + "\": " + format_expr(entry.value.get(), 0));
        }
        std::string text = "{" + join_strings(items, ", ") + "}";
        return at_start ? "(" + text + ")" : text;
    }
    if (auto node = dynamic_cast<const AstMatchExpr*>(e)) return match_expr(node);
    if (auto node = dynamic_cast<const AstBlockExpr*>(e)) {
        StructLiteralContext context(*this, no_struct_literal_ && node->is_loop);
        std::string text = (node->is_loop ? "loop " : "") + block(node->block.get(), indent_level);
        return at_start ? "(" + text + ")" : text;
    }
    if (auto node = dynamic_cast<const AstIfExpr*>(e)) return if_expr(node, if_chain_is_multi_line(node));
    if (auto node = dynamic_cast<const AstClosureExpr*>(e)) {
        precedence = 0;
        return closure(node);
    }
    if (auto node = dynamic_cast<const AstEnumPattern*>(e)) {
        std::string text = node->enum_name + "::" + node->variant;
        if (node->is_tuple) {
            if (!node->tuple_bindings.empty()) text += "(" + join_strings(node->tuple_bindings, ", ") + ")";
            return text;
        }
        std::vector<std::string> items;
        for (const auto& [field, binding] : node->field_bindings) {
            items.push_back(field == binding ? field : field + ": " + binding);
        }
        return text + " { " + join_strings(items, ", ") + " }";
    }
    if (auto node = dynamic_cast<const AstOptionPattern*>(e)) {
        return node->binding.empty() ? node->name : node->name + "(" + node->binding + ")";
    }
    return "/* kest fmt: unsupported expression */";
}

// A left-deep chain: the links down the spine are listed, the leftmost operand printed,
// and each link's parentheses decided from the bottom up; then the opening parentheses,
// the operand and each link's remainder (right operand or arguments) are appended in
// source order, so the comment cursor moves as in a recursive print and the text is
// built once.
std::string Formatter::chain(const AstExpr* top, int& precedence) {
    std::vector<const AstExpr*> links;
    const AstExpr* leaf = top;
    while (is_chain_link(leaf)) {
        links.push_back(leaf);
        leaf = spine_child(leaf);
    }
    int leaf_precedence = kAtom;
    std::string body = expr(leaf, leaf_precedence);

    // `body` is the text so far without the opening parentheses, which all come first.
    std::size_t opening = 0;
    int child_precedence = leaf_precedence;
    const AstExpr* child = leaf;
    bool starts_paren = !body.empty() && body[0] == '(';
    const char* gap = options.spaces_around_binary_ops ? " " : "";
    for (std::size_t i = links.size(); i-- > 0;) {
        const AstExpr* link = links[i];
        auto node = dynamic_cast<const AstBinaryExpr*>(link);
        const bool wrap = wraps_spine_child(link, child_precedence, starts_paren) ||
                          (node != nullptr && guards_left_operand(body, child, node->op));
        if (wrap) {
            ++opening;
            body += ')';
            starts_paren = true;
        }
        if (node != nullptr) {
            std::string right = format_expr(node->rhs.get(), node->op == "**" ? 13 : binary_precedence(node->op) + 1);
            add_clarifying_parens(node, node->rhs.get(), right);
            body += gap;
            body += node->op;
            body += gap;
            body += right;
        } else {
            auto call = static_cast<const AstMethodCallExpr*>(link);
            if (call->method != "__call") {
                body += '.';
                body += call->method;
            }
            body += call_args(call->args, call->arg_names);
        }
        child_precedence = link_precedence(link);
        child = link;
    }
    std::string out(opening, '(');
    out += body;
    precedence = link_precedence(top);
    return out;
}

std::string Formatter::wrap_list(const std::string& opening, const std::vector<std::string>& items,
                                 const std::string& closing, bool pad) {
    if (items.empty()) return opening + closing;
    const std::string inner_pad = pad ? " " : "";
    std::string one_line = opening + inner_pad + join_strings(items, ", ") + inner_pad + closing;
    const int64_t used = static_cast<int64_t>(options.indent_width) * indent_level + static_cast<int64_t>(one_line.size());
    if (one_line.find('\n') == std::string::npos && used <= options.max_width) return one_line;
    std::string out = opening + "\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += indent(indent_level + 1) + items[i];
        if (i + 1 < items.size() || options.trailing_commas) out += ",";
        out += "\n";
    }
    return out + indent(indent_level) + closing;
}

std::string Formatter::call_args(const std::vector<std::unique_ptr<AstExpr>>& args,
                                 const std::vector<std::string>& names) {
    StructLiteralContext context(*this, false);
    auto item = [&](std::size_t i) {
        std::string value = format_expr(args[i].get(), 0);
        if (i < names.size() && !names[i].empty()) return names[i] + ": " + value;
        return value;
    };
    std::vector<std::string> items;
    const std::size_t saved_comment = next_comment;
    const int32_t saved_line = last_emitted_line;
    for (std::size_t i = 0; i < args.size(); ++i) items.push_back(item(i));
    std::string one_line = "(";
    one_line += join_strings(items, ", ");
    one_line += ')';
    if (!wrap_mode || args.empty() || one_line.size() < 41 || one_line.find('\n') != std::string::npos) {
        return one_line;
    }
    // A one-line argument text has no block in it, so printing it again a level deeper
    // only changes the lists inside; the comment cursor is put back all the same.
    next_comment = saved_comment;
    last_emitted_line = saved_line;
    items.clear();
    {
        Restore<int32_t> keep(indent_level);
        ++indent_level;
        for (std::size_t i = 0; i < args.size(); ++i) items.push_back(item(i));
    }
    std::string out = "(\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += indent(indent_level + 1) + items[i];
        if (i + 1 < items.size()) out += ",";
        out += "\n";
    }
    return out + indent(indent_level) + ")";
}

std::string Formatter::closure(const AstClosureExpr* node) {
    std::string head;
    if (node->has_capture_list) {
        std::vector<std::string> captures;
        for (const Capture& c : node->captures) {
            captures.push_back(c.mode == 0 ? "&" + c.name : c.mode == 2 ? "move " + c.name : c.name);
        }
        head = "[" + join_strings(captures, ", ") + "]";
    } else if (!node->by_ref) {
        head = "move ";
    }
    if (node->params.empty()) {
        head += "||";
    } else {
        std::vector<std::string> params;
        for (const Binding& p : node->params) {
            std::string text = p.name.size() >= 8 && p.name.compare(0, 8, "_unused_") == 0 ? "_" : p.name;
            if (!p.type_text.empty()) text += ": " + p.type_text;
            params.push_back(text);
        }
        head += "|" + join_strings(params, ", ") + "|";
    }
    if (!node->return_type.empty()) head += " -> " + node->return_type;
    if (node->body_expr) {
        // After the parameters a '{' opens a block body.
        std::string body = format_expr(node->body_expr.get(), 0);
        if (!body.empty() && body[0] == '{') body = "(" + body + ")";
        return head + " " + body;
    }
    const AstBlockStmt* body = node->body_block.get();
    if (body == nullptr) return head + " {}";

    const int level = indent_level;
    const bool single = body->stmts.size() == 1 && (dynamic_cast<const AstExprStmt*>(body->stmts[0].get()) != nullptr ||
                                                    dynamic_cast<const AstReturnStmt*>(body->stmts[0].get()) != nullptr);
    // The block form is printed once and also decides the inline form: its one statement,
    // when it comes out on one short line, is the same text the inline form would hold.
    // Printing the statement a second time for a trial would double the work per nesting level.
    // Inline only when the block printed no comment: what it leaves pending is printed
    // after the statement, where the next formatting finds it outside the closure too.
    const std::size_t comments_before = next_comment;
    std::string text = block(body, level);
    const bool no_comment_inside = next_comment == comments_before;
    if (no_comment_inside && single) {
        const std::string prefix = "{\n" + indent(level + 1);
        const std::string suffix = "\n" + indent(level) + "}";
        if (text.size() >= prefix.size() + suffix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::string inner = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
            if (inner.find('\n') == std::string::npos && inner.size() <= 60) return head + " { " + inner + " }";
        }
    }
    return head + " " + text;
}

namespace {

// Where an expression's text begins. Operator and postfix nodes stand at their operator,
// so the leftmost operand is followed down (without recursion: chains are long).
std::pair<int32_t, int32_t> expression_start(const AstExpr* e) {
    std::pair<int32_t, int32_t> best{e->line, e->column};
    while (e != nullptr) {
        if (e->line > 0 && std::make_pair(e->line, e->column) < best) best = {e->line, e->column};
        const AstExpr* next = nullptr;
        switch (e->kind) {
            case AstNodeKind::BinaryExpr: next = static_cast<const AstBinaryExpr*>(e)->lhs.get(); break;
            case AstNodeKind::MethodCallExpr: next = static_cast<const AstMethodCallExpr*>(e)->receiver.get(); break;
            case AstNodeKind::MemberAccessExpr: next = static_cast<const AstMemberAccessExpr*>(e)->object.get(); break;
            case AstNodeKind::IndexExpr: next = static_cast<const AstIndexExpr*>(e)->base.get(); break;
            case AstNodeKind::TupleIndexExpr: next = static_cast<const AstTupleIndexExpr*>(e)->object.get(); break;
            case AstNodeKind::TryExpr: next = static_cast<const AstTryExpr*>(e)->operand.get(); break;
            case AstNodeKind::CastExpr: next = static_cast<const AstCastExpr*>(e)->operand.get(); break;
            case AstNodeKind::RangeExpr: next = static_cast<const AstRangeExpr*>(e)->start.get(); break;
            case AstNodeKind::SliceExpr: next = static_cast<const AstSliceExpr*>(e)->base.get(); break;
            case AstNodeKind::OptionalChainExpr: next = static_cast<const AstOptionalChainExpr*>(e)->object.get(); break;
            case AstNodeKind::NullCoalesceExpr: next = static_cast<const AstNullCoalesceExpr*>(e)->lhs.get(); break;
            case AstNodeKind::AwaitExpr: next = static_cast<const AstAwaitExpr*>(e)->operand.get(); break;
            case AstNodeKind::OrExpr: next = static_cast<const AstOrExpr*>(e)->value.get(); break;
            default: break;
        }
        e = next;
    }
    return best;
}

// The line where an arm's value or body begins in the source; 0 when it has none.
int32_t arm_value_line(const MatchArm& arm) {
    const AstBlockStmt* b = arm.body.get();
    if (arm.value_wrapped && b != nullptr && !b->stmts.empty()) {
        if (auto last = dynamic_cast<const AstExprStmt*>(b->stmts.back().get()); last != nullptr && last->expr) {
            return expression_start(last->expr.get()).first;
        }
        return b->stmts.back()->line;
    }
    if (arm.value) return expression_start(arm.value.get()).first;
    if (b == nullptr) return 0;
    if (b->end_line == 0 && b->stmts.size() > arm.binding_count) return b->stmts.back()->line;
    return b->line;
}

}  // namespace

std::string Formatter::match_expr(const AstMatchExpr* node) {
    std::string out = node->is_when ? "when" : "match";
    if (node->check_coverage) {
        // A subject that begins with '{' would be read as a missing subject.
        std::string subject = condition(node->subject.get(), 3);
        if (!subject.empty() && subject[0] == '{') subject = "(" + subject + ")";
        out += " " + subject;
    }
    out += " {\n";
    const int level = indent_level;
    const std::string arrow = node->is_when ? " -> " : " => ";
    bool previous_expression_like = false;
    std::size_t previous_code_end = std::string::npos;
    for (std::size_t i = 0; i < node->arms.size(); ++i) {
        const MatchArm& arm = node->arms[i];
        emit_comments_before(arm.line, level + 1, out, i > 0, false);
        emit_leading_comments(arm.line, level + 1, out);
        const std::size_t trailing_first = next_comment;
        trailing_comment(arm.line);
        const std::size_t trailing_end = next_comment;
        // Comments between the arrow and a value on a later line describe this arm: they
        // go above it, not on to the next arm.
        if (const int32_t value_line = arm_value_line(arm); value_line > arm.line) {
            emit_comments_before(value_line, level + 1, out, false, true);
            emit_leading_comments(value_line, level + 1, out);
        }
        last_emitted_line = std::max(last_emitted_line, arm.line);
        indent_level = level + 1;

        std::string pattern;
        if (node->check_coverage) {
            if (arm.guard_line < 1) {
                pattern = arm.subject_name;
                if (!arm.patterns.empty()) {
                    std::vector<std::string> alternatives;
                    for (const auto& p : arm.patterns) alternatives.push_back(format_expr(p.get(), 0));
                    if (!pattern.empty()) pattern += " ";
                    pattern += join_strings(alternatives, " | ");
                }
                if (arm.condition) pattern += " if " + format_expr(arm.condition.get(), 0);
            } else {
                pattern = source_text(arm.line, arm.column, arm.guard_line, arm.guard_column);
                // Alternatives after a destructuring pattern stay pattern nodes; without
                // them the arm would match less than it was written to.
                for (const auto& p : arm.patterns) pattern += " | " + format_expr(p.get(), 0);
                if (arm.guard != nullptr) pattern += " if " + format_expr(arm.guard, 0);
            }
        } else {
            pattern = arm.condition ? format_expr(arm.condition.get(), 0) : "else";
        }

        std::string body;
        bool expression_like = true;
        const AstBlockStmt* b = arm.body.get();
        if (arm.value_wrapped && b != nullptr && !b->stmts.empty()) {
            auto last = dynamic_cast<const AstExprStmt*>(b->stmts.back().get());
            body = last != nullptr ? format_expr(last->expr.get(), 0) : stmt(b->stmts.back().get(), level + 1);
        } else if (arm.value) {
            body = format_expr(arm.value.get(), 0);
        } else if (b == nullptr) {
            body = "";
        } else if (b->end_line != 0 || b->stmts.size() - std::min(arm.binding_count, b->stmts.size()) != 1) {
            body = block(b, level + 1, arm.binding_count);
            expression_like = false;
        } else {
            body = stmt(b->stmts.back().get(), level + 1);
        }
        indent_level = level;

        std::string line = indent(level + 1) + pattern + arrow + body;
        if (!node->is_when && expression_like) line += ",";
        if (node->is_when && previous_expression_like && previous_code_end != std::string::npos &&
            starts_as_continuation(pattern, 'a')) {
            out.insert(previous_code_end, ",");
        }
        const std::size_t plain_length = line.size();
        std::string comment_lines;
        place_trailing(line, comment_lines, level + 1, trailing_first, trailing_end);
        out += comment_lines;
        std::size_t code_end = out.size() + line.size();
        if (line.size() != plain_length && line.find('\n') == std::string::npos) code_end = out.size() + plain_length;
        out += line + "\n";
        previous_code_end = code_end;
        previous_expression_like = expression_like;
    }
    return out + indent(level) + "}";
}

std::string Formatter::if_branch(const AstExpr* branch, bool multi_line) {
    StructLiteralContext context(*this, false);
    if (auto node = dynamic_cast<const AstBlockExpr*>(branch)) return block(node->block.get(), indent_level);
    if (multi_line) {
        std::string inner;
        {
            Restore<int32_t> keep(indent_level);
            ++indent_level;
            inner = format_expr(branch, 0);
        }
        return "{\n" + indent(indent_level + 1) + inner + "\n" + indent(indent_level) + "}";
    }
    return "{ " + format_expr(branch, 0) + " }";
}

std::string Formatter::if_expr(const AstIfExpr* node, bool multi_line) {
    // An else-if chain is printed link by link, without recursion.
    std::string text;
    while (true) {
        text += "if " + condition(node->cond.get(), 3) + " " + if_branch(node->then_branch.get(), multi_line);
        text += " else ";
        auto chained = dynamic_cast<const AstIfExpr*>(node->else_branch.get());
        if (chained == nullptr) return text + if_branch(node->else_branch.get(), multi_line);
        node = chained;
    }
}

}  // namespace kest::fmt
