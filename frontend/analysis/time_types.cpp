// The builtin time types Duration, Instant and DateTime: their associated
// functions (`Duration::seconds(90)`) and methods (`start.elapsed()`), each
// checked against a fixed table of signatures. A user struct or enum of one of
// these names is an ordinary type and never reaches this file.
#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics.h"

namespace kest::frontend {

// Parameter and result type texts of one time function or method, resolved at
// each call (a user alias cannot change them: the names are builtin).
struct FnSignature {
    std::vector<std::string> params;
    std::string return_type;
};

namespace {

using SignatureTable = std::unordered_map<std::string, FnSignature>;

const SignatureTable& time_type_functions() {
    static const SignatureTable table = {
        {"Duration::nanos", {{"i64"}, "Duration"}},
        {"Duration::micros", {{"i64"}, "Duration"}},
        {"Duration::millis", {{"i64"}, "Duration"}},
        {"Duration::seconds", {{"i64"}, "Duration"}},
        {"Duration::minutes", {{"i64"}, "Duration"}},
        {"Duration::hours", {{"i64"}, "Duration"}},
        {"Duration::days", {{"i64"}, "Duration"}},
        {"Instant::now", {{}, "Instant"}},
        {"DateTime::now", {{}, "DateTime"}},
        {"DateTime::from_unix", {{"i64"}, "Result<DateTime, string>"}},
        {"DateTime::from_unix_millis", {{"i64"}, "Result<DateTime, string>"}},
        {"DateTime::from_parts", {{"i32", "i32", "i32", "i32", "i32", "i32"}, "Result<DateTime, string>"}},
        {"DateTime::parse", {{"string"}, "Result<DateTime, string>"}},
    };
    return table;
}

const std::unordered_map<std::string, SignatureTable>& time_type_methods() {
    static const std::unordered_map<std::string, SignatureTable> table = {
        {"Duration",
         {
             {"as_nanos", {{}, "i64"}},
             {"as_micros", {{}, "i64"}},
             {"as_millis", {{}, "i64"}},
             {"as_secs", {{}, "i64"}},
             {"as_minutes", {{}, "i64"}},
             {"as_hours", {{}, "i64"}},
             {"as_secs_f64", {{}, "f64"}},
             {"plus", {{"Duration"}, "Duration"}},
             {"minus", {{"Duration"}, "Duration"}},
             {"times", {{"i64"}, "Duration"}},
             {"div", {{"i64"}, "Duration"}},
             {"abs", {{}, "Duration"}},
             {"is_negative", {{}, "bool"}},
             {"is_zero", {{}, "bool"}},
             {"to_string", {{}, "string"}},
             {"clone", {{}, "Duration"}},
         }},
        {"Instant",
         {
             {"elapsed", {{}, "Duration"}},
             {"duration_since", {{"Instant"}, "Duration"}},
             {"plus", {{"Duration"}, "Instant"}},
             {"minus", {{"Duration"}, "Instant"}},
             {"clone", {{}, "Instant"}},
         }},
        {"DateTime",
         {
             {"unix", {{}, "i64"}},
             {"unix_millis", {{}, "i64"}},
             {"year", {{}, "i32"}},
             {"month", {{}, "i32"}},
             {"day", {{}, "i32"}},
             {"hour", {{}, "i32"}},
             {"minute", {{}, "i32"}},
             {"second", {{}, "i32"}},
             {"nanosecond", {{}, "i32"}},
             {"weekday", {{}, "i32"}},
             {"day_of_year", {{}, "i32"}},
             {"date_string", {{}, "string"}},
             {"to_iso", {{}, "string"}},
             {"to_string", {{}, "string"}},
             {"plus", {{"Duration"}, "DateTime"}},
             {"minus", {{"Duration"}, "DateTime"}},
             {"since", {{"DateTime"}, "Duration"}},
             {"clone", {{}, "DateTime"}},
         }},
    };
    return table;
}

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

    const SignatureTable& table = time_type_functions();
    const auto found = table.find(callee);
    if (found == table.end()) {
        const std::string prefix = type_name + "::";
        std::vector<std::string> names;
        for (const auto& [key, signature] : table) {
            if (key.compare(0, prefix.size(), prefix) == 0) names.push_back(key.substr(prefix.size()));
        }
        engine->error_with_help("'" + type_name + "' has no function '" + function + "'",
                                type_name + " functions: " + joined_sorted(std::move(names)), call->line,
                                call->column, 1);
        return Type();
    }
    const FnSignature& signature = found->second;
    if (arg_types.size() != signature.params.size()) {
        engine->error(arity_message(callee, signature.params.size(), arg_types.size()), call->line, call->column, 1);
        return resolve_type(signature.return_type);
    }
    for (std::size_t i = 0; i < arg_types.size(); ++i) {
        const AstExpr* arg = call->args[i].get();
        if (arg == nullptr || is_assignable(resolve_type(signature.params[i]), arg_types[i])) continue;
        engine->error("argument " + std::to_string(i + 1) + " of '" + callee + "' must be " + signature.params[i] +
                          ", got " + arg_types[i].to_string(),
                      arg->line, arg->column, 1);
    }
    return resolve_type(signature.return_type);
}

// receiver '.' name '(' args ')' on a Duration, Instant or DateTime; the
// caller has typed the arguments.
Type SemanticAnalyzer::check_time_type_method_call(AstMethodCallExpr* call, const std::string& type_name,
                                                   const std::vector<Type>& arg_types) {
    const auto methods_of = time_type_methods().find(type_name);
    if (methods_of == time_type_methods().end()) return Type();
    const SignatureTable& table = methods_of->second;
    const std::string& method = call->method;
    const auto found = table.find(method);
    if (found == table.end()) {
        std::vector<std::string> names;
        names.reserve(table.size());
        for (const auto& [name, signature] : table) names.push_back(name);
        engine->error_with_help("no method named '" + method + "' for type '" + type_name + "'",
                                type_name + " methods: " + joined_sorted(std::move(names)), call->line, call->column,
                                1);
        return Type();
    }
    const FnSignature& signature = found->second;
    if (arg_types.size() != signature.params.size()) {
        engine->error(arity_message(method, signature.params.size(), arg_types.size()), call->line, call->column, 1);
        return resolve_type(signature.return_type);
    }
    for (std::size_t i = 0; i < arg_types.size(); ++i) {
        const AstExpr* arg = i < call->args.size() ? call->args[i].get() : nullptr;
        if (arg == nullptr || is_assignable(resolve_type(signature.params[i]), arg_types[i])) continue;
        engine->error("argument " + std::to_string(i + 1) + " of '" + method + "' must be " + signature.params[i] +
                          ", got " + arg_types[i].to_string(),
                      arg->line, arg->column, 1);
    }
    return resolve_type(signature.return_type);
}

}  // namespace kest::frontend
