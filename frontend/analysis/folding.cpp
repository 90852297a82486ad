// Constant folding of function and method bodies: an expression over literals
// becomes one literal in canonical form. It runs after typing and reports
// nothing. Integer arithmetic is done in unsigned 64-bit two's complement (the
// program's overflow must not be ours), and whatever has no 64-bit or finite
// result is left as written.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The integer reading of a literal's text: leading blanks, an optional sign, the
// longest run of digits of the base (after an optional 0x for base 16); the rest
// is ignored. False when there are no digits or the value needs more than 64 bits.
bool read_int(std::string_view text, int base, int64_t& out) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 1 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        // "0x" followed by no hex digit reads as the 0 before the x.
        uint64_t probe = 0;
        auto r = std::from_chars(text.data() + i + 2, text.data() + text.size(), probe, 16);
        if (r.ec != std::errc::invalid_argument) i += 2;
    }
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude, base);
    if (ec != std::errc()) return false;
    (void)end;
    if (negative) {
        if (magnitude > uint64_t(1) << 63) return false;
        out = static_cast<int64_t>(0 - magnitude);
    } else {
        if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

// The float reading: decimal or hexadecimal, the longest valid prefix; false
// when there is none or the value is out of range.
bool read_float(std::string_view text, double& out) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double value = 0.0;
    std::from_chars_result r{};
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        r = std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument) {
            value = 0.0;  // only the 0 before the x is a number
            r.ec = std::errc();
        }
    } else {
        r = std::from_chars(first, last, value, std::chars_format::general);
    }
    if (r.ec != std::errc() || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

bool eval_literal(const AstLiteralExpr& lit, ConstValue& out) {
    if (lit.is_string) {
        out.kind = ConstValue::String;
        out.string_value = lit.text;
        return true;
    }
    if (lit.is_char) return false;
    const std::string& t = lit.text;
    if (t == "true" || t == "false") {
        out.kind = ConstValue::Bool;
        out.bool_value = t == "true";
        return true;
    }
    if ((!t.empty() && t.find('.') != std::string::npos) || t.find_first_of("eE") != std::string::npos) {
        if (!read_float(t, out.float_value)) return false;
        out.kind = ConstValue::Float;
        return true;
    }
    bool ok;
    if (t.size() >= 3 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B'))
        ok = read_int(std::string_view(t).substr(2), 2, out.int_value);
    else if (t.size() >= 3 && t[0] == '0' && (t[1] == 'o' || t[1] == 'O'))
        ok = read_int(std::string_view(t).substr(2), 8, out.int_value);
    else if (t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        ok = read_int(t, 16, out.int_value);
    else
        ok = read_int(t, 10, out.int_value);
    if (!ok) return false;
    out.kind = ConstValue::Int;
    return true;
}

// Wrapped power by repeated squaring: the exponent may be any 64-bit value.
uint64_t wrapped_power(uint64_t base, int64_t exponent) {
    uint64_t result = 1;
    uint64_t e = static_cast<uint64_t>(exponent);
    while (e) {
        if (e & 1) result *= base;
        base *= base;
        e >>= 1;
    }
    return result;
}

bool set_bool(ConstValue& out, bool v) {
    out.kind = ConstValue::Bool;
    out.bool_value = v;
    return true;
}

bool compare(const std::string& op, auto a, auto b, ConstValue& out) {
    if (op == "==") return set_bool(out, a == b);
    if (op == "!=") return set_bool(out, a != b);
    if (op == "<") return set_bool(out, a < b);
    if (op == "<=") return set_bool(out, a <= b);
    if (op == ">") return set_bool(out, a > b);
    if (op == ">=") return set_bool(out, a >= b);
    return false;
}

bool eval_binary(const std::string& op, const ConstValue& l, const ConstValue& r, ConstValue& out) {
    if (l.kind == ConstValue::Int && r.kind == ConstValue::Int) {
        const uint64_t a = static_cast<uint64_t>(l.int_value);
        const uint64_t b = static_cast<uint64_t>(r.int_value);
        uint64_t v;
        if (op == "+")
            v = a + b;
        else if (op == "-")
            v = a - b;
        else if (op == "*")
            v = a * b;
        else if (op == "/" || op == "%") {
            if (r.int_value == 0) return false;
            if (l.int_value == std::numeric_limits<int64_t>::min() && r.int_value == -1) return false;
            v = static_cast<uint64_t>(op == "/" ? l.int_value / r.int_value : l.int_value % r.int_value);
        } else if (op == "**")
            v = r.int_value <= 0 ? 1 : wrapped_power(a, r.int_value);
        else
            return compare(op, l.int_value, r.int_value, out);
        out.kind = ConstValue::Int;
        out.int_value = static_cast<int64_t>(v);
        return true;
    }
    const bool numeric_l = l.kind == ConstValue::Int || l.kind == ConstValue::Float;
    const bool numeric_r = r.kind == ConstValue::Int || r.kind == ConstValue::Float;
    if (numeric_l && numeric_r) {
        const double a = l.kind == ConstValue::Float ? l.float_value : static_cast<double>(l.int_value);
        const double b = r.kind == ConstValue::Float ? r.float_value : static_cast<double>(r.int_value);
        double v;
        if (op == "+")
            v = a + b;
        else if (op == "-")
            v = a - b;
        else if (op == "*")
            v = a * b;
        else if (op == "/") {
            if (b == 0.0) return false;
            v = a / b;
        } else
            return compare(op, a, b, out);
        // An infinite or undefined result has no literal form.
        if (!std::isfinite(v)) return false;
        out.kind = ConstValue::Float;
        out.float_value = v;
        return true;
    }
    if (l.kind == ConstValue::Bool && r.kind == ConstValue::Bool) {
        if (op == "&&") return set_bool(out, l.bool_value ? r.bool_value : false);
        if (op == "||") return set_bool(out, l.bool_value ? true : r.bool_value);
        if (op == "==") return set_bool(out, l.bool_value == r.bool_value);
        if (op == "!=") return set_bool(out, l.bool_value != r.bool_value);
        return false;
    }
    if (l.kind == ConstValue::String && r.kind == ConstValue::String && op == "+") {
        out.kind = ConstValue::String;
        out.string_value = l.string_value + r.string_value;
        return true;
    }
    return false;
}

std::string float_text(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    std::string text(buffer);
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

// Operands are folded before their parent, so only literals count as constant
// operands here; the evaluation never descends further.
bool SemanticAnalyzer::eval_const_expr(const AstExpr* expr, ConstValue& out) {
    if (!expr) return false;
    if (expr->kind == AstNodeKind::LiteralExpr) return eval_literal(*static_cast<const AstLiteralExpr*>(expr), out);
    auto operand = [](const AstExpr* e, ConstValue& v) {
        return e && e->kind == AstNodeKind::LiteralExpr && eval_literal(*static_cast<const AstLiteralExpr*>(e), v);
    };
    if (expr->kind == AstNodeKind::BinaryExpr) {
        auto* bin = static_cast<const AstBinaryExpr*>(expr);
        ConstValue l, r;
        if (!operand(bin->lhs.get(), l) || !operand(bin->rhs.get(), r)) return false;
        return eval_binary(bin->op, l, r, out);
    }
    if (expr->kind == AstNodeKind::UnaryExpr) {
        auto* un = static_cast<const AstUnaryExpr*>(expr);
        ConstValue v;
        if (!operand(un->operand.get(), v)) return false;
        if (un->op == "-" && v.kind == ConstValue::Int) {
            out.kind = ConstValue::Int;
            out.int_value = static_cast<int64_t>(0 - static_cast<uint64_t>(v.int_value));
            return true;
        }
        if (un->op == "-" && v.kind == ConstValue::Float) {
            out.kind = ConstValue::Float;
            out.float_value = -v.float_value;
            return true;
        }
        if (un->op == "!" && v.kind == ConstValue::Bool) return set_bool(out, !v.bool_value);
        return false;
    }
    return false;
}

namespace {

void replace_by_literal(AstExprPtr& slot, const ConstValue& v) {
    std::string text;
    bool is_string = false;
    switch (v.kind) {
        case ConstValue::Int: text = std::to_string(v.int_value); break;
        case ConstValue::Float: text = float_text(v.float_value); break;
        case ConstValue::Bool: text = v.bool_value ? "true" : "false"; break;
        case ConstValue::String:
            text = v.string_value;
            is_string = true;
            break;
        default: return;
    }
    const int32_t line = slot->line;
    const int32_t column = slot->column;
    slot = std::make_unique<AstLiteralExpr>(std::move(text), is_string, false, line, column);
}

}  // namespace

// A binary chain leans left and can be thousands of operators long, so its
// left spine is collected and folded bottom-up without recursion; the right
// operands and unary operands recurse once per nesting level.
void SemanticAnalyzer::fold_const_expr(AstExprPtr& slot) {
    if (!slot) return;
    std::vector<AstExprPtr*> spine;
    AstExprPtr* cur = &slot;
    while (*cur && (*cur)->kind == AstNodeKind::BinaryExpr) {
        spine.push_back(cur);
        cur = &static_cast<AstBinaryExpr*>(cur->get())->lhs;
    }
    if (*cur && (*cur)->kind == AstNodeKind::UnaryExpr) fold_const_expr(static_cast<AstUnaryExpr*>(cur->get())->operand);
    if (*cur) {
        ConstValue v;
        if (eval_const_expr(cur->get(), v)) replace_by_literal(*cur, v);
    }
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        AstExprPtr& node = **it;
        fold_const_expr(static_cast<AstBinaryExpr*>(node.get())->rhs);
        ConstValue v;
        if (eval_const_expr(node.get(), v)) replace_by_literal(node, v);
    }
}

void SemanticAnalyzer::fold_const_stmt(AstStmt* stmt) {
    while (stmt) {
        switch (stmt->kind) {
            case AstNodeKind::BlockStmt:
                for (auto& s : static_cast<AstBlockStmt*>(stmt)->stmts) fold_const_stmt(s.get());
                return;
            case AstNodeKind::VarDeclStmt: {
                // Destructuring shares the kind and is left alone.
                if (auto* let = dynamic_cast<AstVarDeclStmt*>(stmt)) fold_const_expr(let->init);
                return;
            }
            case AstNodeKind::ReturnStmt: fold_const_expr(static_cast<AstReturnStmt*>(stmt)->value); return;
            case AstNodeKind::ExprStmt: fold_const_expr(static_cast<AstExprStmt*>(stmt)->expr); return;
            case AstNodeKind::IfStmt: {
                auto* ifs = static_cast<AstIfStmt*>(stmt);
                fold_const_expr(ifs->cond);
                fold_const_stmt(ifs->then_block.get());
                stmt = ifs->else_branch.get();
                continue;
            }
            case AstNodeKind::WhileStmt: {
                auto* w = static_cast<AstWhileStmt*>(stmt);
                fold_const_expr(w->cond);
                stmt = w->body.get();
                continue;
            }
            case AstNodeKind::ForInStmt: stmt = static_cast<AstForInStmt*>(stmt)->body.get(); continue;
            default: return;
        }
    }
}

// Called for each declaration right after its check, while its body is still in
// the cache: nothing checked later reads another declaration's body.
void SemanticAnalyzer::fold_constants(AstDecl* decl) {
    if (auto* fn = decl_of_kind<AstFuncDecl>(decl, AstNodeKind::FuncDecl)) {
        if (fn->body) fold_const_stmt(fn->body.get());
    } else if (auto* impl = decl_of_kind<AstImplDecl>(decl, AstNodeKind::ImplDecl)) {
        for (auto& m : impl->methods)
            if (m->body) fold_const_stmt(m->body.get());
    }
}

}  // namespace kest::frontend
