// The builtin time types Duration, Instant and DateTime: their associated
// functions (`Duration::seconds(90)`) and methods (`start.elapsed()`), each
// checked against the parameter types of its catalogue row. The texts are
// resolved at each call (a user alias cannot change them: the names are
// builtin). A user struct or enum of one of these names is an ordinary type and
// never reaches this file.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

std::string joined_sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// "'Duration::days' takes 1 argument, got 0"
std::string arity_message(const std::string& callee, std::size_t expected, std::size_t given) {
    return "'" + callee + "' takes " + std::to_string(expected) + (expected == 1 ? " argument" : " arguments") +
           ", got " + std::to_string(given);
}

}  // namespace

// 'Duration' | 'Instant' | 'DateTime' '::' name '(' args ')'
Type SemanticAnalyzer::check_time_type_function_call(AstCallExpr* call) {
    const std::string& callee = call->callee;
    const std::size_t cut = callee.find("::");
    const std::string type_name = callee.substr(0, cut);
    const std::string function = cut == std::string::npos ? std::string() : callee.substr(cut + 2);

    // The arguments are checked whatever the call turns out to be.
    std::vector<Type> arg_types;
    arg_types.reserve(call->args.size());
    for (AstExprPtr& arg : call->args) arg_types.push_back(arg ? visit_expr(arg.get()) : Type());

    const BuiltinConstructor* row = find_builtin_constructor(callee);
    if (row == nullptr || row->owner != type_name) {
        std::vector<std::string> names;
        for (const BuiltinConstructor& each : builtin_constructors())
            if (each.owner == type_name) names.emplace_back(each.name);
        engine->error_with_help("'" + type_name + "' has no function '" + function + "'",
                                type_name + " functions: " + joined_sorted(std::move(names)), call->line,
                                call->column, 1);
        return Type();
    }
    const std::vector<std::string_view> params = parameter_types(row->params);
    const Type result = resolve_type(row->result);
    if (arg_types.size() != params.size()) {
        engine->error(arity_message(callee, params.size(), arg_types.size()), call->line, call->column, 1);
        return result;
    }
    for (std::size_t i = 0; i < arg_types.size(); ++i) {
        const AstExpr* arg = call->args[i].get();
        if (arg == nullptr || is_assignable(resolve_type(params[i]), arg_types[i])) continue;
        engine->error("argument " + std::to_string(i + 1) + " of '" + callee + "' must be " + std::string(params[i]) +
                          ", got " + arg_types[i].to_string(),
                      arg->line, arg->column, 1);
    }
    return result;
}

// receiver '.' name '(' args ')' on a Duration, Instant or DateTime; the
// caller has typed the arguments.
Type SemanticAnalyzer::check_time_type_method_call(AstMethodCallExpr* call, const std::string& type_name,
                                                   const std::vector<Type>& arg_types) {
    const std::string& method = call->method;
    const BuiltinMethod* row = find_builtin_method(type_name, method);
    if (row == nullptr) {
        std::vector<std::string> names;
        for (const BuiltinMethod& each : builtin_methods())
            if (each.receiver == type_name) names.emplace_back(each.name);
        if (names.empty()) return Type();
        engine->error_with_help("no method named '" + method + "' for type '" + type_name + "'",
                                type_name + " methods: " + joined_sorted(std::move(names)), call->line, call->column,
                                1);
        return Type();
    }
    record_builtin_use(call, *row);
    const std::vector<std::string_view> params = parameter_types(row->params);
    const Type result = resolve_type(row->result);
    if (arg_types.size() != params.size()) {
        engine->error(arity_message(method, params.size(), arg_types.size()), call->line, call->column, 1);
        return result;
    }
    for (std::size_t i = 0; i < arg_types.size(); ++i) {
        const AstExpr* arg = i < call->args.size() ? call->args[i].get() : nullptr;
        if (arg == nullptr || is_assignable(resolve_type(params[i]), arg_types[i])) continue;
        engine->error("argument " + std::to_string(i + 1) + " of '" + method + "' must be " + std::string(params[i]) +
                          ", got " + arg_types[i].to_string(),
                      arg->line, arg->column, 1);
    }
    return result;
}

}  // namespace kest::frontend
