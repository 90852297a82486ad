// Expression typing: the frame every expression goes through, the dispatch over
// the expression classes, and the leaf cases (literals, names, self, tuples,
// JSON objects, await, '?', '?.' and '??').
//
// Each class is typed in a function of its own, so one tree level costs only a
// few small stack frames however many cases the dispatch has.
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/limits.h"
#include "frontend/macros/macro_expander.h"

namespace kest::frontend {

std::string type_annotation_text(const Type& type) {
    switch (type.kind) {
        case TypeKind::Void: return "void";
        case TypeKind::Int: return type.num_name.empty() ? "i32" : type.num_name;
        case TypeKind::Float: return type.num_name.empty() ? "f32" : type.num_name;
        case TypeKind::Bool: return "bool";
        case TypeKind::String: return "string";
        case TypeKind::Struct:
        case TypeKind::Enum:
        case TypeKind::Tuple: return type.name;
        case TypeKind::Array:
            if (type.array_len < 1) return "[]" + type.elem;
            return "[" + std::to_string(type.array_len) + "]" + type.elem;
        case TypeKind::Pointer: return type.elem == "void" ? "cptr" : "*" + type.elem;
        case TypeKind::Ref: return "&" + type.elem;
        case TypeKind::MutRef: return "&mut " + type.elem;
        case TypeKind::Fn: return "auto";
        case TypeKind::Other: return type.name.empty() ? "auto" : type.name;
    }
    return "auto";
}

bool is_numeric_literal(const AstExpr* expr) {
    if (expr && expr->kind == AstNodeKind::UnaryExpr) {
        const auto* unary = static_cast<const AstUnaryExpr*>(expr);
        if (unary->op == "-") expr = unary->operand.get();
    }
    if (!expr || expr->kind != AstNodeKind::LiteralExpr) return false;
    const auto* literal = static_cast<const AstLiteralExpr*>(expr);
    return !literal->is_string && !literal->is_char;
}

int numeric_bits(const Type& type) {
    // A number's width is its own text: nothing to print. Views compare the length first.
    const bool number = type.kind == TypeKind::Int || type.kind == TypeKind::Float;
    const std::string printed = number ? std::string() : type.to_string();
    const std::string_view text = !number ? std::string_view(printed)
                                  : !type.num_name.empty() ? std::string_view(type.num_name)
                                  : type.kind == TypeKind::Int ? "i32" : "f32";
    if (text == "i8" || text == "u8") return 8;
    if (text == "i16" || text == "u16") return 16;
    if (text == "i64" || text == "u64" || text == "isize" || text == "usize" || text == "f64") return 64;
    return 32;
}

bool all_literal_exprs(AstExprList::const_iterator first, AstExprList::const_iterator last) {
    for (; first != last; ++first) {
        const AstExpr* expr = first->get();
        if (expr && expr->kind == AstNodeKind::UnaryExpr) {
            const auto* unary = static_cast<const AstUnaryExpr*>(expr);
            if (unary->op == "-") expr = unary->operand.get();
        }
        if (!expr || expr->kind != AstNodeKind::LiteralExpr) return false;
    }
    return true;
}

bool name_in_list(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last,
                  const std::string& name) {
    for (; first != last; ++first)
        if (*first == name) return true;
    return false;
}

bool SemanticAnalyzer::is_builtin_time_type(const Type& type) const {
    if (type.kind != TypeKind::Struct) return false;
    if (type.name != "Duration" && type.name != "Instant" && type.name != "DateTime") return false;
    return structs.count(type.name) == 0 && enums.count(type.name) == 0;
}

bool SemanticAnalyzer::is_generic_enum_path(const AstExpr* expr) const {
    std::string prefix;
    if (expr && expr->kind == AstNodeKind::CallExpr) {
        const std::string& callee = static_cast<const AstCallExpr*>(expr)->callee;
        const size_t colons = callee.find("::");
        if (callee.size() < 2 || colons == std::string::npos) return false;
        prefix = callee.substr(0, colons);
    } else if (expr && expr->kind == AstNodeKind::ScopeAccessExpr) {
        prefix = static_cast<const AstScopeAccessExpr*>(expr)->scope;
    } else {
        return false;
    }
    auto found = enums.find(prefix);
    return found != enums.end() && found->second && !found->second->type_params.empty();
}

Type SemanticAnalyzer::visit_expr(AstExpr* expr) {
    if (expr && expr->kind == AstNodeKind::CallExpr) note_some_argument(static_cast<AstCallExpr*>(expr));
    // One named result on every path, so it is built in place, not moved out.
    Type type = visit_expr_inner(expr);
    if (!expr) return type;
    if (type.name.size() + type.elem.size() > kMaxTypeTextBytes) type = Type{};
    if (may_be_some_argument(expr)) keep_some_argument_type(expr, type);
    if (!drop_types.empty() || expr->kind == AstNodeKind::ArrayLiteralExpr) check_typed_expr(expr, type);
    return type;
}

// The argument of `Some(x)` is typed inside the call; it is marked so that its
// Type is kept for the call's type text.
[[gnu::noinline]] void SemanticAnalyzer::note_some_argument(AstCallExpr* call) {
    if (call->callee == "Some" && call->args.size() == 1 && call->args[0]) {
        some_argument_types.try_emplace(call->args[0].get());
        note_some_argument_node(call->args[0].get());
    }
}

[[gnu::noinline]] void SemanticAnalyzer::keep_some_argument_type(const AstExpr* expr, const Type& type) {
    auto kept = some_argument_types.find(expr);
    if (kept != some_argument_types.end()) kept->second = type;
}

// The two rules that hold for every expression: destructor-holding places are
// recorded, and `[value; n]` is refused for values that must not be copied.
[[gnu::noinline]] void SemanticAnalyzer::check_typed_expr(AstExpr* expr, const Type& type) {
    const AstNodeKind kind = expr->kind;
    if (!drop_types.empty()) {
        const bool place = kind == AstNodeKind::IndexExpr || kind == AstNodeKind::MemberAccessExpr ||
                           kind == AstNodeKind::TupleIndexExpr || kind == AstNodeKind::SliceExpr ||
                           (kind == AstNodeKind::UnaryExpr && static_cast<AstUnaryExpr*>(expr)->op == "*");
        if (place && holds_drop_value(type_annotation_text(type), 0)) drop_places.insert(expr);
    }
    if (kind != AstNodeKind::ArrayLiteralExpr) return;
    auto* array = static_cast<AstArrayLiteralExpr*>(expr);
    // The vec! form types its own node again as a plain array, and that typing
    // is where its repetition is checked; checking the vec! node too would
    // report it twice.
    if (!array->repeat_value || array->is_vec) return;
    const std::string element =
        type.kind == TypeKind::Array && !type.elem.empty() ? type.elem : type_annotation_text(type);
    if (!drop_types.empty() && holds_drop_value(element, 0)) {
        engine->error_with_help("cannot repeat a value with a destructor: [value; n] would copy it",
                                "build the elements one by one (push in a loop)", expr->line, expr->column, 1);
    } else if (holds_resource(element, 0)) {
        engine->error_with_help("cannot repeat a value that cannot be copied (" + element +
                                    "): [value; n] would copy it",
                                "list the values, vec![a, b], or push them in a loop", expr->line, expr->column, 1);
    }
}

Type SemanticAnalyzer::visit_expr_inner(AstExpr* expr) {
    if (!expr) return Type{};
    switch (expr->kind) {
        case AstNodeKind::LiteralExpr: return visit_literal(static_cast<AstLiteralExpr*>(expr));
        case AstNodeKind::CastExpr: return visit_cast(static_cast<AstCastExpr*>(expr));
        case AstNodeKind::IdentifierExpr: return visit_identifier(static_cast<AstIdentifierExpr*>(expr));
        case AstNodeKind::BinaryExpr: return visit_binary(static_cast<AstBinaryExpr*>(expr));
        case AstNodeKind::UnaryExpr: return visit_unary(static_cast<AstUnaryExpr*>(expr));
        case AstNodeKind::AwaitExpr: return visit_await(static_cast<AstAwaitExpr*>(expr));
        case AstNodeKind::CallExpr: return visit_call(static_cast<AstCallExpr*>(expr));
        case AstNodeKind::MethodCallExpr: return visit_method_call(static_cast<AstMethodCallExpr*>(expr));
        case AstNodeKind::IndexExpr: return visit_index(static_cast<AstIndexExpr*>(expr));
        case AstNodeKind::RangeExpr: return visit_range(static_cast<AstRangeExpr*>(expr));
        case AstNodeKind::SliceExpr: return visit_slice(static_cast<AstSliceExpr*>(expr));
        case AstNodeKind::MemberAccessExpr: return visit_member_access(static_cast<AstMemberAccessExpr*>(expr));
        case AstNodeKind::ArrayLiteralExpr: return visit_array_literal(static_cast<AstArrayLiteralExpr*>(expr));
        case AstNodeKind::TupleExpr: return visit_tuple(static_cast<AstTupleExpr*>(expr));
        case AstNodeKind::TupleIndexExpr: return visit_tuple_index(static_cast<AstTupleIndexExpr*>(expr));
        case AstNodeKind::JsonObjectExpr: return visit_json_object(static_cast<AstJsonObjectExpr*>(expr));
        case AstNodeKind::StructLiteralExpr:
            return visit_struct_literal(static_cast<AstStructLiteralExpr*>(expr));
        case AstNodeKind::ScopeAccessExpr: return visit_scope_access(static_cast<AstScopeAccessExpr*>(expr));
        case AstNodeKind::SelfExpr: return visit_self(static_cast<AstSelfExpr*>(expr));
        case AstNodeKind::NoneExpr: return Type::make_struct("None");
        case AstNodeKind::BlockExpr: {
            auto* block = static_cast<AstBlockExpr*>(expr);
            return block->is_loop ? visit_loop_expr(block) : visit_block_expr(block);
        }
        case AstNodeKind::IfExpr: return visit_if_expr(static_cast<AstIfExpr*>(expr));
        case AstNodeKind::MatchExpr: return visit_match(static_cast<AstMatchExpr*>(expr));
        case AstNodeKind::ClosureExpr: return visit_closure(static_cast<AstClosureExpr*>(expr));
        case AstNodeKind::TryExpr: return visit_try(static_cast<AstTryExpr*>(expr));
        case AstNodeKind::OptionalChainExpr: return visit_optional_chain(static_cast<AstOptionalChainExpr*>(expr));
        case AstNodeKind::NullCoalesceExpr: return visit_null_coalesce(static_cast<AstNullCoalesceExpr*>(expr));
        case AstNodeKind::OrExpr: return visit_or_expr(static_cast<AstOrExpr*>(expr));
        default: return Type{};  // the pattern nodes
    }
}

// A number text arrives in decimal; a prefixed one the lexer left as written is
// judged by the same character test.
Type SemanticAnalyzer::visit_literal(const AstLiteralExpr* expr) {
    if (expr->is_string) return Type::of_kind(TypeKind::String);
    if (expr->text == "true" || expr->text == "false") return Type::of_kind(TypeKind::Bool);
    if (expr->is_char) return resolve_type("char");
    if (expr->text.find_first_of(".eE") != std::string::npos) return Type::make_f32();
    return Type::make_i32();
}

Type SemanticAnalyzer::visit_identifier(AstIdentifierExpr* expr) {
    const std::string& name = expr->name;
    const HashedText key(name);  // one hash for the tables searched below
    std::size_t level;
    Symbol* symbol = find_symbol(key, level);
    if (!symbol && name == "none") {
        expr->is_none_literal = true;
        return Type::make_struct("None");
    }
    auto unit = structs.find(key);
    if (unit != structs.end() && unit->second && unit->second->is_unit && (!symbol || symbol->type.name == name)) {
        expr->is_unit_struct = true;
        return resolve_type(name);
    }
    if (!symbol) {
        // What a failed macro call left behind: its error is reported already.
        if (name == kMacroPlaceholderName) return Type{};
        if (!is_glob_name(name) || is_declared_later(name)) report_undeclared_identifier(expr);
        return Type{};
    }
    if (auto used = local_used.find(key); used != local_used.end())
        used->second = true;
    else
        local_used.emplace(name, true);
    check_mutable_global_use(name, level, expr->line, expr->column);
    // Views compare the length first; a string compared with a literal walks both texts.
    const std::string_view word = name;
    if (word == "height" || word == "width" || word == "time" || word == "frame" || word == "mouse") {
        auto outer = scopes.front().find(name);
        expr->is_builtin_global = outer != scopes.front().end() && &outer->second == symbol;
    }
    return symbol->type;
}

// Kept out of the identifier case so that its message strings do not weigh on
// the stack frame of every name.
void SemanticAnalyzer::report_undeclared_identifier(const AstIdentifierExpr* expr) {
    if (is_declared_later(expr->name)) {
        used_before_definition.insert(expr->name);
        engine->error("use of identifier '" + expr->name + "' before its definition", expr->line, expr->column, 1);
        return;
    }
    std::string message = "use of undeclared identifier '" + expr->name + "'";
    const std::string suggestion = suggest_name(expr->name, 3);
    if (!suggestion.empty()) message += "; did you mean '" + suggestion + "'?";
    engine->error(message, expr->line, expr->column, 1);
}

Type SemanticAnalyzer::visit_self(const AstSelfExpr* expr) {
    if (!task_stack.empty()) {
        engine->error_with_help(
            "spawned task cannot use 'self': it refers to the caller's value, which may be gone or changing while "
            "the task runs",
            "copy the fields the task needs into local variables first, then use those", expr->line, expr->column,
            1);
        return Type{};
    }
    if (!self_type.is_unknown() || self_of_foreign_type) return self_type;
    engine->error("'self' used outside of method", expr->line, expr->column, 1);
    return Type{};
}

Type SemanticAnalyzer::visit_tuple(AstTupleExpr* expr) {
    // Under an expected tuple type each element is typed against its own part,
    // so `let p: (f64, f64) = (1.0, 2.0)` holds two f64 values.
    std::vector<std::string> expected;
    if (expected_type_node == expr && expected_type.kind == TypeKind::Tuple && expected_type.name.size() >= 2) {
        expected = split_type_args(std::string_view(expected_type.name).substr(1, expected_type.name.size() - 2));
        for (std::string& part : expected) {
            while (!part.empty() && part.back() == ' ') part.pop_back();
        }
        if (expected.size() != expr->elements.size()) expected.clear();
    }
    std::string text = "(";
    for (std::size_t i = 0; i < expr->elements.size(); ++i) {
        AstExpr* element = expr->elements[i].get();
        const Type type = expected.empty() ? visit_expr(element) : visit_arg_with_expected_type(element, expected[i]);
        if (i > 0) text += ", ";
        text += expr_type_text(element, type);
    }
    text += ")";
    return Type::make_tuple(text);
}

Type SemanticAnalyzer::visit_json_object(AstJsonObjectExpr* expr) {
    for (auto& entry : expr->entries) visit_expr(entry.value.get());
    return Type::make_struct("Json");
}

Type SemanticAnalyzer::visit_await(AstAwaitExpr* expr) { return await_result(expr, visit_expr(expr->operand.get())); }

[[gnu::noinline]] Type SemanticAnalyzer::await_result(const AstAwaitExpr* expr, const Type& operand) {
    const std::string text = operand.to_string();
    if (text.size() > 8 && text.compare(0, 7, "Future<") == 0 && text.back() == '>')
        return resolve_type(std::string_view(text).substr(7, text.size() - 8));
    if (!operand.is_unknown()) engine->error("await requires an async task, got " + text, expr->line, expr->column, 1);
    return Type{};
}

Type SemanticAnalyzer::visit_try(AstTryExpr* expr) { return try_result(visit_expr(expr->operand.get())); }

// The value type of a Result is its first type argument, found by the
// depth-aware split, so `Result<HashMap<K, V>, E>` gives the whole map type.
[[gnu::noinline]] Type SemanticAnalyzer::try_result(const Type& operand) {
    const std::string text = operand.to_string();
    std::string base;
    std::vector<std::string> args;
    if (text.compare(0, 7, "Result<") == 0) {
        split_generic_args(text, base, args);
        if (base == "Result" && !args.empty()) return resolve_type(args[0]);
        return Type{};
    }
    if (text.compare(0, 7, "Option<") == 0) {
        const size_t close = text.rfind('>');
        if (close != std::string::npos && close > 7) {
            std::string_view inner = std::string_view(text).substr(7, close - 7);
            while (!inner.empty() && inner.front() == ' ') inner.remove_prefix(1);
            while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
            return resolve_type(inner);
        }
    }
    return Type{};
}

Type SemanticAnalyzer::visit_optional_chain(AstOptionalChainExpr* expr) {
    visit_expr(expr->object.get());
    if (expr->is_call)
        for (auto& arg : expr->args) visit_expr(arg.get());
    return Type{};
}

Type SemanticAnalyzer::visit_null_coalesce(AstNullCoalesceExpr* expr) {
    visit_expr(expr->lhs.get());
    return visit_expr(expr->rhs.get());
}

}  // namespace kest::frontend
