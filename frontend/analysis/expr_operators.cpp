// Casts, binary operators and prefix operators.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Gives casts, binary operators and prefix operators their types and reports the operands they
// refuse. Each visit function types the operands first and passes them to a matching result
// function, which picks the type and may mark the node with what it found, such as an operator
// method or the kind of dereference. Operands whose type is unknown pass without a new error, so
// one mistake is not reported again further out. Binary chains share one member stack, which
// nested calls must leave at the height they found.
struct OperatorTrait {
    const char* op;
    const char* trait;
    const char* method;
};

// The traits a user type implements to give an arithmetic operator meaning;
// only the help text of a refused operation reads it.
const OperatorTrait* operator_trait_of(const std::string& op) {
    static const OperatorTrait table[] = {
        {"+", "Add", "add"}, {"-", "Sub", "sub"}, {"*", "Mul", "mul"}, {"/", "Div", "div"}, {"%", "Rem", "rem"},
    };
    for (const OperatorTrait& row : table)
        if (op == row.op) return &row;
    // Operators without a row, such as "**", give null, and binary_result then falls back to the
    // message without an implementation hint.
    return nullptr;
}

bool is_comparison(std::string_view op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

bool is_numeric(const Type& type) { return type.kind == TypeKind::Int || type.kind == TypeKind::Float; }

bool is_char_literal(const AstExpr* expr) {
    return expr && expr->kind == AstNodeKind::LiteralExpr && static_cast<const AstLiteralExpr*>(expr)->is_char;
}

// The text between "Name<" and the final '>', when the text has that form.
bool inner_of(const std::string& text, const char* head, std::string& inner) {
    const std::string_view prefix(head);
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0 || text.back() != '>')
        return false;
    // For "Box<i32>" and the head "Box<" this takes 8 - 4 - 1 = 3 characters from position 4,
    // "i32".
    inner = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    return true;
}

}  // namespace

bool is_cast_scalar(const Type& type) {
    if (type.kind == TypeKind::Int || type.kind == TypeKind::Float || type.kind == TypeKind::Bool) return true;
    static const char* const names[] = {"i8", "u8", "i16", "u16", "char", "u32", "u64", "i64", "usize", "isize", "f64"};
    // Scalars that do not have one of the three kinds above are recognised by their printed name.
    const std::string text = type.to_string();
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

Type SemanticAnalyzer::deref_type(Type type) {
    // One level is removed: if the element is itself a reference, the result is still a reference.
    if (type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef) return resolve_type(type.elem);
    return type;
}

Type SemanticAnalyzer::visit_cast(AstCastExpr* expr) {
    return cast_result(expr, expr->operand ? visit_expr(expr->operand.get()) : Type{});
}

// Kept out of line so that its strings take no room in the frame of visit_cast, which stays on the
// stack while nested operands are visited.
[[gnu::noinline]] Type SemanticAnalyzer::cast_result(AstCastExpr* expr, const Type& value) {
    Type result = resolve_type(expr->type_text);
    // A char literal is accepted by its node, whatever type it was given, and an enum value may be
    // a source although it is not accepted as a target below.
    if (!value.is_unknown() && !is_char_literal(expr->operand.get()) && value.kind != TypeKind::Enum &&
        !is_cast_scalar(value)) {
        engine->error_with_help("cannot convert a '" + value.to_string() + "' with 'as'",
                                "'as' converts between numbers, char and bool", expr->line, expr->column, 1);
        // The target type is returned even after an error, so the surrounding expression is
        // checked as if the cast had worked. Leaving here also keeps a cast to one error at most.
        return result;
    }
    if (result.kind != TypeKind::Other && !is_cast_scalar(result)) {
        engine->error_with_help("cannot convert to '" + expr->type_text + "' with 'as'",
                                "'as' converts between numbers, char and bool", expr->line, expr->column, 1);
    }
    return result;
}

// An operator chain `a + b + c + ...` nests to the left one level per operator,
// and such chains can be very long; the left spine is walked with a loop and
// typed bottom-up, so the depth of the recursion does not grow with the chain.
// The left spine goes on the shared stack above the spines of the binaries
// being typed around this one; each call leaves the stack as it found it.
Type SemanticAnalyzer::visit_binary(AstBinaryExpr* expr) {
    std::vector<AstBinaryExpr*>& spine = binary_spines;
    // The stack is addressed by index because visiting an operand can push more nodes and
    // reallocate the vector, which would invalidate iterators into it.
    const std::size_t first = spine.size();
    spine.push_back(expr);
    while (spine.back()->lhs && spine.back()->lhs->kind == AstNodeKind::BinaryExpr)
        spine.push_back(static_cast<AstBinaryExpr*>(spine.back()->lhs.get()));
    Type left = visit_expr(spine.back()->lhs.get());
    // For `a + b + c` the stack holds the outer node, then `a + b`. The loop types `a + b` first
    // and passes its type on as the left operand for `c`. Counting from size down to first + 1
    // keeps the unsigned index from wrapping when first is 0.
    for (std::size_t i = spine.size(); i > first; --i) {
        AstBinaryExpr* node = spine[i - 1];
        Type right = visit_expr(node->rhs.get());
        left = binary_result(node, std::move(left), std::move(right));
    }
    spine.resize(first);
    return left;
}

[[gnu::noinline]] Type SemanticAnalyzer::binary_result(AstBinaryExpr* expr, Type left, Type right) {
    const std::string& op = expr->op;
    // References are looked through here, so the rules below see the referenced types and a
    // reference to a number adds like the number.
    Type l = deref_type(std::move(left));
    Type r = deref_type(std::move(right));

    // Only a struct or enum can have operator methods.
    std::string method;
    // Operator methods are looked up before the built-in rules, so a type that implements an
    // operator never reaches the refusals below.
    const std::string key = l.kind == TypeKind::Struct || l.kind == TypeKind::Enum
                                ? find_operator_method(l, op, &method)
                                : std::string();
    if (!key.empty()) {
        expr->operator_method = key;
        // A comparison is bool whatever return type its method declares.
        if (is_comparison(op)) return Type::of_kind(TypeKind::Bool);
        std::string return_text;
        auto found = methods.find(key);
        if (found != methods.end()) {
            if (found->second.decl) {
                return_text = found->second.decl->return_type;
            } else if (found->second.default_source) {
                return_text = found->second.default_source->return_type;
            }
        }
        if (return_text.empty()) return Type{};
        // The declared text may say Self, which has to become the left operand's type name before
        // it can be resolved.
        return resolve_type(substitute_self(return_text, l.name));
    }

    // This must precede the general comparison rule, which gives bool without looking at the
    // operands and would let a DateTime be compared with a Duration.
    if (is_builtin_time_type(l) || is_builtin_time_type(r)) {
        const std::string a = is_builtin_time_type(l) ? l.name : l.to_string();
        const std::string b = is_builtin_time_type(r) ? r.name : r.to_string();
        // Stays empty when no rule matches, which leads to the error. `Duration * 3` matches, but
        // `3 * Duration` does not, because the scaling rule wants the Duration on the left.
        // `DateTime - Duration` is a DateTime, and `Instant - Instant` is a Duration.
        std::string result;
        const bool additive = op == "+" || op == "-";
        if (is_comparison(op) && a == b) {
            result = "bool";
        } else if (additive && a == "Duration" && b == "Duration") {
            result = "Duration";
        } else if ((op == "*" || op == "/") && a == "Duration" && r.kind == TypeKind::Int) {
            result = "Duration";
        } else if (additive && (a == "DateTime" || a == "Instant") && b == "Duration") {
            result = a;
        } else if (op == "-" && (a == "DateTime" || a == "Instant") && b == a) {
            result = "Duration";
        }
        if (result == "bool") return Type::of_kind(TypeKind::Bool);
        if (!result.empty()) return resolve_type(result);
        if (l.kind != TypeKind::Other && r.kind != TypeKind::Other) {
            engine->error_with_help("cannot apply '" + op + "' to " + a + " and " + b,
                                    "Duration +/- Duration, Duration * or / an integer, DateTime or Instant +/- "
                                    "Duration, and DateTime - DateTime (a Duration) are defined; comparisons need "
                                    "two values of the same type",
                                    expr->line, expr->column, 1);
        }
        return Type{};
    }

    if (is_comparison(op)) return Type::of_kind(TypeKind::Bool);

    // A logical operator gives a bool even after refusing an operand, so that
    // one bad operand of `a && b && c` is reported once, not again by every
    // operator after it.
    if (op == "&&" || op == "||") {
        // The right operand is tested only when the left one passed, so each operator reports one
        // error at most.
        if (l.kind != TypeKind::Bool && !l.is_unknown()) {
            engine->error("left operand of '" + op + "' must be bool, got " + l.to_string(), expr->line,
                          expr->column, 1);
        } else if (r.kind != TypeKind::Bool && !r.is_unknown()) {
            engine->error("right operand of '" + op + "' must be bool, got " + r.to_string(), expr->line,
                          expr->column, 1);
        }
        return Type::of_kind(TypeKind::Bool);
    }

    if (!is_numeric(l) || !is_numeric(r)) {
        if (l.kind == TypeKind::String && r.kind == TypeKind::String && op == "+")
            return Type::of_kind(TypeKind::String);
        if (l.kind != TypeKind::Other && r.kind != TypeKind::Other) {
            // For `Money + Money` without a method, the help text suggests "impl Add for Money {
            // fn add(self, other: Money) -> Money { ... } }".
            const OperatorTrait* trait = operator_trait_of(op);
            if ((l.kind == TypeKind::Struct || l.kind == TypeKind::Enum) && trait) {
                const std::string ln = l.to_string();
                const std::string rn = r.to_string();
                engine->error_with_help("cannot apply '" + op + "' to " + ln + " and " + rn,
                                        "implement it: 'impl " + std::string(trait->trait) + " for " + ln +
                                            " { fn " + trait->method + "(self, other: " + rn + ") -> " + ln +
                                            " { ... } }'",
                                        expr->line, expr->column, 1);
            } else {
                engine->error("invalid binary operator operands: cannot apply '" + op + "' to " + l.to_string() +
                                  " and " + r.to_string(),
                              expr->line, expr->column, 1);
            }
            return Type{};
        }
        // At least one side has kind Other here, so nothing is reported. A String on either side
        // of + settles the result; otherwise the side with a definite kind does.
        if (op == "+" && (l.kind == TypeKind::String || r.kind == TypeKind::String))
            return Type::of_kind(TypeKind::String);
        return l.kind != TypeKind::Other ? std::move(l) : std::move(r);
    }

    // Both numeric: a literal adapts to the other operand.
    const bool a = is_numeric_literal(expr->lhs.get());
    const bool b = is_numeric_literal(expr->rhs.get());
    // The operands are this frame's own: the result is moved out of one of them.
    if (a == b) {
        // Both or neither are literals: within one kind the wider type wins and a tie keeps the
        // left, so 32 and 64 bits give the 64-bit type. Mixed kinds give the float.
        if (l.kind == r.kind) return numeric_bits(r) > numeric_bits(l) ? std::move(r) : std::move(l);
        return l.kind == TypeKind::Float ? std::move(l) : std::move(r);
    }
    Type& literal = a ? l : r;
    Type& other = a ? r : l;
    // A literal normally takes the other operand's type, even if its own is wider. The exception
    // is a float literal beside an integer: `n + 2.5` is a float. The moves are explicit because
    // both names are references, and a plain return would copy.
    if (literal.kind == TypeKind::Float && other.kind == TypeKind::Int) return std::move(literal);
    return std::move(other);
}

Type SemanticAnalyzer::visit_unary(AstUnaryExpr* expr) { return unary_result(expr, visit_expr(expr->operand.get())); }

[[gnu::noinline]] Type SemanticAnalyzer::unary_result(AstUnaryExpr* expr, Type operand) {
    const std::string& op = expr->op;
    if (op == "&") return Type::make_ref(operand.to_string());
    if (op == "&mut") {
        // The check reports through its own path; the expression is typed as a mutable reference
        // either way.
        check_mutable_place(expr->operand.get(), "borrow {} as mutable", expr->line, expr->column, false);
        return Type::make_mut_ref(operand.to_string());
    }
    // Other prefix operators keep the operand's type, with no check here.
    if (op != "*") return operand;

    if (operand.kind == TypeKind::Pointer) return resolve_type(operand.elem);
    if (operand.kind == TypeKind::Ref || operand.kind == TypeKind::MutRef) {
        // References and raw pointers both resolve to their element type, but only references set
        // this mark on the node.
        expr->derefs_reference = true;
        return resolve_type(operand.elem);
    }
    const std::string text = operand.to_string();
    std::string inner;
    // Box is matched by its printed name, so a program that declares its own struct or enum Box
    // must not get the built-in dereference.
    if (inner_of(text, "Box<", inner) && structs.count("Box") == 0 && enums.count("Box") == 0) {
        if (inner.compare(0, 4, "dyn ") == 0) {
            engine->error_with_help("cannot dereference '" + text + "': a trait object has no value of its own type",
                                    "call its methods directly: 'b.method()'", expr->line, expr->column, 1);
            return Type{};
        }
        expr->derefs_box = true;
        return resolve_type(inner);
    }
    if (inner_of(text, "Arc<", inner) && structs.count("Arc") == 0) {
        expr->derefs_arc = true;
        return resolve_type(inner);
    }
    // An unknown operand gives the unknown type silently.
    if (!operand.is_unknown()) engine->error("cannot dereference non-pointer type " + text, expr->line, expr->column, 1);
    return Type{};
}

}  // namespace kest::frontend
