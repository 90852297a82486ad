// The three places where a call of a builtin function is treated specially: the
// parameter lists of the builtins that have fixed ones, values that cannot be
// printed, and the math builtins whose result follows their arguments. A user
// function of the same name switches each of them off.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics.h"

namespace kest::frontend {

namespace {

using BuiltinParams = std::vector<std::pair<std::string, std::string>>;  // (name, type text)

const std::unordered_map<std::string, BuiltinParams>& builtin_param_names() {
    static const std::unordered_map<std::string, BuiltinParams> table = {
        {"args", {}},
        {"exit", {{"code", "i32"}}},
        {"panic", {{"message", "string"}}},
        {"read_stdin", {}},
        {"sha256", {{"data", "string"}}},
        {"sha1", {{"data", "string"}}},
        {"sha512", {{"data", "string"}}},
        {"hmac_sha1", {{"key", "string"}, {"data", "string"}}},
        {"hmac_sha256", {{"key", "string"}, {"data", "string"}}},
        {"hmac_sha512", {{"key", "string"}, {"data", "string"}}},
        {"crc32", {{"data", "string"}}},
        {"draw_calls", {}},
        {"sprites_drawn", {}},
        {"audio_init", {}},
        {"audio_load", {{"path", "string"}}},
        {"audio_play", {{"sound", "i32"}, {"volume", "f64"}, {"pitch", "f64"}, {"looping", "bool"}}},
        {"audio_stop", {{"voice", "i32"}}},
        {"audio_set_volume", {{"voice", "i32"}, {"volume", "f64"}}},
        {"audio_is_playing", {{"voice", "i32"}}},
        {"audio_master_volume", {{"volume", "f64"}}},
        {"deflate", {{"data", "string"}}},
        {"inflate", {{"data", "string"}}},
        {"gzip", {{"data", "string"}}},
        {"gunzip", {{"data", "string"}}},
        {"zip_create", {{"names", "Vec<string>"}, {"contents", "Vec<string>"}}},
        {"zip_read", {{"data", "string"}}},
        {"encrypt", {{"key", "string"}, {"plaintext", "string"}}},
        {"decrypt", {{"key", "string"}, {"data", "string"}}},
        {"derive_key", {{"password", "string"}, {"salt", "string"}, {"iterations", "i32"}}},
        {"chacha20_poly1305_encrypt",
         {{"key", "string"}, {"nonce", "string"}, {"plaintext", "string"}, {"aad", "string"}}},
        {"chacha20_poly1305_decrypt", {{"key", "string"}, {"nonce", "string"}, {"sealed", "string"}, {"aad", "string"}}},
        {"base64_encode", {{"data", "string"}}},
        {"base64_decode", {{"text", "string"}}},
        {"hex_encode", {{"data", "string"}}},
        {"url_encode", {{"text", "string"}}},
        {"url_decode", {{"text", "string"}}},
        {"form_encode", {{"text", "string"}}},
        {"form_decode", {{"text", "string"}}},
        {"hex_decode", {{"text", "string"}}},
        {"random_bytes", {{"count", "i32"}}},
        {"uuid", {}},
        {"is_null", {{"pointer", "cptr"}}},
        {"null_ptr", {}},
    };
    return table;
}

const std::unordered_set<std::string>& int_math_builtins() {
    static const std::unordered_set<std::string> names = {"abs", "min", "max", "clamp"};
    return names;
}

const std::unordered_set<std::string>& float_math_builtins() {
    static const std::unordered_set<std::string> names = {"sqrt", "sin",   "cos",  "tan",   "asin", "acos",
                                                          "atan", "atan2", "floor", "ceil", "round", "trunc",
                                                          "log",  "log10", "log2", "exp",   "pow"};
    return names;
}

const std::unordered_set<std::string>& printing_builtins() {
    static const std::unordered_set<std::string> names = {"println", "print", "to_string", "eprintln", "eprint"};
    return names;
}

bool is_number(const Type& type) { return type.kind == TypeKind::Int || type.kind == TypeKind::Float; }

}  // namespace

// The builtins with a fixed parameter list; a call written with named arguments is not checked.
void SemanticAnalyzer::check_builtin_call_params(const CallSite& site) {
    const AstCallExpr* call = site.call;
    const auto entry = builtin_param_names().find(call->callee);
    if (entry == builtin_param_names().end() || functions.count(call->callee) != 0 || site.named) return;
    const BuiltinParams& params = entry->second;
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
    if (printing_builtins().count(call->callee) == 0 || functions.count(call->callee) != 0) return;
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
// first non-literal argument decides, or else the widest.
std::optional<Type> SemanticAnalyzer::math_builtin_result(const CallSite& site) {
    const AstCallExpr* call = site.call;
    const bool int_math = int_math_builtins().count(call->callee) != 0;
    const bool float_math = float_math_builtins().count(call->callee) != 0;
    if (functions.count(site.key) != 0 || site.arg_types.empty() || !(int_math || float_math)) return std::nullopt;
    for (const Type& type : site.arg_types) {
        if (!is_number(type)) return std::nullopt;
    }
    const Type* widest = nullptr;
    const Type* chosen = nullptr;
    bool any_float = false;
    for (std::size_t i = 0; i < site.arg_types.size(); ++i) {
        const Type& type = site.arg_types[i];
        if (type.kind == TypeKind::Float) any_float = true;
        if (widest == nullptr || numeric_bits(type) > numeric_bits(*widest)) widest = &type;
        const AstExpr* arg = i < call->args.size() ? call->args[i].get() : nullptr;
        if (arg == nullptr || is_numeric_literal(arg)) continue;
        if (chosen == nullptr || numeric_bits(type) > numeric_bits(*chosen) ||
            (type.kind == TypeKind::Float && chosen->kind == TypeKind::Int)) {
            chosen = &type;
        }
    }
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
