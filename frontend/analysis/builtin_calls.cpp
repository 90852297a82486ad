// The three places where a call of a builtin function is treated specially,
// each read from the builtin's catalogue row: the parameter lists of the
// builtins that have fixed ones, values that cannot be printed, and the math
// builtins whose result follows their arguments. A user function of the same
// name switches each of them off.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

using BuiltinParams = std::vector<std::pair<std::string, std::string>>;  // (name, type text)

// "key: string, data: string" as (name, type) pairs; a comma inside <> or ()
// belongs to a type.
BuiltinParams parse_params(std::string_view text) {
    BuiltinParams params;
    auto trimmed = [](std::string_view part) {
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        return std::string(part);
    };
    auto add = [&](std::string_view part) {
        const std::size_t colon = part.find(':');
        if (colon == std::string_view::npos) return;
        params.emplace_back(trimmed(part.substr(0, colon)), trimmed(part.substr(colon + 1)));
    };
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' || c == '(') ++depth;
        if ((c == '>' || c == ')') && depth > 0) --depth;
        if (c == ',' && depth == 0) {
            add(text.substr(start, i - start));
            start = i + 1;
        }
    }
    add(text.substr(start));
    return params;
}

// The builtins whose rows give a fixed parameter list.
const BuiltinParams* fixed_params(const std::string& callee) {
    static const std::unordered_map<std::string, BuiltinParams> table = [] {
        std::unordered_map<std::string, BuiltinParams> built;
        for (const BuiltinFunction& row : builtin_functions())
            if ((row.flags & kFixedParams) != 0) built.emplace(std::string(row.name), parse_params(row.params));
        return built;
    }();
    const auto found = table.find(callee);
    return found == table.end() ? nullptr : &found->second;
}

bool has_flag(const BuiltinFunction* row, unsigned flag) {
    return row != nullptr && (row->flags & flag) != 0;
}

bool is_number(const Type& type) { return type.kind == TypeKind::Int || type.kind == TypeKind::Float; }

}  // namespace

// The builtins with a fixed parameter list; a call written with named arguments is not checked.
void SemanticAnalyzer::check_builtin_call_params(const CallSite& site) {
    const AstCallExpr* call = site.call;
    const BuiltinParams* fixed = fixed_params(call->callee);
    if (fixed == nullptr || functions.count(call->callee) != 0 || site.named) return;
    const BuiltinParams& params = *fixed;
    if (site.arg_types.size() != params.size()) {
        engine->error("'" + call->callee + "' takes " + std::to_string(params.size()) + " argument(s) but " +
                          std::to_string(site.arg_types.size()) + " were given",
                      call->line, call->column);
        return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Type& given = site.arg_types[i];
        const bool borrowed = given.kind == TypeKind::Ref || given.kind == TypeKind::MutRef;
        const Type compared = borrowed ? resolve_type(given.elem) : given;
        const Type expected = resolve_type(params[i].second);
        if (is_assignable(expected, compared)) continue;
        const AstNode* at = i < call->args.size() && call->args[i] ? static_cast<const AstNode*>(call->args[i].get())
                                                                     : static_cast<const AstNode*>(call);
        engine->error("argument " + std::to_string(i + 1) + " ('" + params[i].first + "') of '" + call->callee +
                          "' expects '" + expected.to_string() + "' but got '" + given.to_string() + "'",
                      at->line, at->column);
    }
}

// A user struct or enum prints only through its own to_string.
void SemanticAnalyzer::check_printable_args(const CallSite& site) {
    const AstCallExpr* call = site.call;
    if (!has_flag(site.builtin, kPrints) || functions.count(call->callee) != 0) return;
    const std::size_t shared = std::min(site.arg_types.size(), call->args.size());
    for (std::size_t i = 0; i < shared; ++i) {
        const Type& type = site.arg_types[i];
        const AstExpr* arg = call->args[i].get();
        if (arg == nullptr || (type.kind != TypeKind::Struct && type.kind != TypeKind::Enum)) continue;
        if (structs.count(type.name) == 0 && enums.count(type.name) == 0) continue;
        if (methods.count(type.name + "_to_string") != 0) continue;
        engine->error_with_help("'" + type.name + "' cannot be printed or converted to a string",
                                "implement Display for it: 'impl Display for " + type.name +
                                    " { fn to_string(self) -> string { ... } }'",
                                arg->line, arg->column);
    }
}

// abs(x) keeps x's width; sqrt of an i64 is an f64. Literals adapt, so the
// first non-literal argument decides, or else the widest. An argument of
// unknown type (another file's value) may be of any width: it is passed over,
// and when nothing else decides, the result is unknown too.
std::optional<Type> SemanticAnalyzer::math_builtin_result(const CallSite& site) {
    const AstCallExpr* call = site.call;
    const bool int_math = has_flag(site.builtin, kIntMath);
    const bool float_math = has_flag(site.builtin, kFloatMath);
    if (functions.count(site.key) != 0 || site.arg_types.empty() || !(int_math || float_math)) return std::nullopt;
    bool any_unknown = false;
    for (const Type& type : site.arg_types) {
        if (type.is_unknown()) {
            any_unknown = true;
        } else if (!is_number(type)) {
            return std::nullopt;
        }
    }
    const Type* widest = nullptr;
    const Type* chosen = nullptr;
    bool any_float = false;
    for (std::size_t i = 0; i < site.arg_types.size(); ++i) {
        const Type& type = site.arg_types[i];
        if (type.is_unknown()) continue;
        if (type.kind == TypeKind::Float) any_float = true;
        if (widest == nullptr || numeric_bits(type) > numeric_bits(*widest)) widest = &type;
        const AstExpr* arg = i < call->args.size() ? call->args[i].get() : nullptr;
        if (arg == nullptr || is_numeric_literal(arg)) continue;
        if (chosen == nullptr || numeric_bits(type) > numeric_bits(*chosen) ||
            (type.kind == TypeKind::Float && chosen->kind == TypeKind::Int)) {
            chosen = &type;
        }
    }
    if (chosen == nullptr && any_unknown) return Type();
    const Type& deciding = chosen != nullptr ? *chosen : *widest;
    if (int_math) {
        if (any_float && deciding.kind == TypeKind::Int) return Type::make_f32();
        return deciding;
    }
    if (deciding.kind == TypeKind::Float) return deciding;
    if (numeric_bits(deciding) == 64) return Type::make_f64();
    return Type::make_f32();
}

}  // namespace kest::frontend
