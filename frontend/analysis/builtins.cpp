// The builtin functions and values every program may use without declaring
// them: names and result types only (argument lists are checked by the call
// rules). Names in builtin_names are the ones a user function may take over.
#include <string>
#include <string_view>
#include <unordered_map>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

constexpr std::string_view play_builtin_names[] = {
    "make_vec",     "play_every_frame", "background",    "fade",          "paint",        "circle",
    "rect",         "line",             "text",          "rgb",           "roll",         "random",
    "key",          "key_pressed",      "key_released",  "gamepad",       "load_image",   "load_font",
    "draw_image",   "text_font",        "camera_begin",  "camera_end",    "draw_tilemap", "play_tone",
    "play_sound",   "vec2",             "vec3",          "overlaps",      "draw_sprite",  "draw_calls",
    "sprites_drawn", "audio_init",      "audio_load",    "audio_play",    "audio_stop",   "audio_set_volume",
    "audio_is_playing", "audio_master_volume"};

constexpr std::string_view system_builtin_names[] = {
    "create_dir", "remove_dir", "list_dir",  "path_normalize", "env",       "format_time",
    "regex_matches", "regex_replace", "run_process", "log_debug", "log_info", "log_warn",
    "log_error",  "json_parse", "json_stringify", "spawn",     "delay"};

constexpr std::string_view process_builtin_names[] = {"args", "exit", "panic", "eprint", "eprintln", "read_stdin"};

constexpr std::string_view codec_builtin_names[] = {
    "sha256",      "base64_encode", "base64_decode", "hex_encode",  "hex_decode",  "random_bytes",
    "uuid",        "url_encode",    "url_decode",    "form_encode", "form_decode", "sha1",
    "sha512",      "hmac_sha1",     "hmac_sha256",   "hmac_sha512", "crc32",       "deflate",
    "inflate",     "gzip",          "gunzip",        "zip_create",  "zip_read",    "encrypt",
    "decrypt",     "derive_key",    "chacha20_poly1305_encrypt", "chacha20_poly1305_decrypt"};

constexpr std::string_view codec_string_result_names[] = {"sha1",        "sha512",  "hmac_sha1", "hmac_sha256",
                                                           "hmac_sha512", "deflate", "gzip",      "zip_create"};

constexpr std::string_view codec_result_names[] = {"encrypt", "decrypt", "chacha20_poly1305_encrypt",
                                                    "chacha20_poly1305_decrypt"};

constexpr std::string_view web_builtin_names[] = {"http_request",    "http_get",        "http_post", "http_put",
                                                   "http_delete",     "http_patch",      "http_serve",
                                                   "http_serve_text", "http_serve_json", "ask_ai"};

constexpr std::string_view math_names[] = {"sqrt", "sin",   "cos",  "tan",   "asin", "acos", "atan", "atan2", "floor",
                                           "ceil", "round", "trunc", "log", "log10", "log2", "exp",  "pow"};

constexpr std::string_view assertion_names[] = {
    "assert_true",  "assert_false", "assert",     "assert_eq",       "assert_ne",     "assert_msg",   "assert_some",
    "assert_none",  "assert_ok",    "assert_err", "assert_contains", "assert_empty",  "assert_len",   "assert_str_eq",
    "assert_gt",    "assert_lt",    "assert_ge",  "assert_le",       "assert_approx"};

constexpr std::string_view constructor_names[] = {"HashMap_new",       "Vec_new",               "Option_none",
                                                   "String_new",        "Vec_with_capacity",     "HashMap_with_capacity",
                                                   "HashSet_new",       "Deque_new",             "BTreeMap_new"};

// The result type of each builtin, as a text in this small language: one of the
// words below, "struct:Name", or a type text resolved when declared.
const std::unordered_map<std::string_view, std::string_view>& result_texts() {
    static const std::unordered_map<std::string_view, std::string_view> table = [] {
        std::unordered_map<std::string_view, std::string_view> t;
        auto put = [&t](std::string_view result, std::initializer_list<std::string_view> names) {
            for (std::string_view n : names) t[n] = result;
        };
        put("void", {"print", "println", "play_every_frame", "background", "fade", "paint", "circle", "rect", "line",
                     "text", "draw_image", "text_font", "camera_begin", "camera_end", "draw_tilemap", "play_tone",
                     "play_sound", "draw_sprite", "audio_stop", "audio_set_volume", "audio_master_volume",
                     "log_debug", "log_info", "log_warn", "log_error", "exit", "panic", "eprint", "eprintln", "drop",
                     "sleep_ms", "vec_sort", "vec_reverse"});
        for (std::string_view n : assertion_names) t[n] = "void";
        put("unknown", {"Ok", "Err", "Some", "ok", "err", "some", "make_vec", "rgb", "first", "last", "concat",
                        "flatten", "zip", "unzip", "repeat", "json_parse", "spawn", "delay", "http_request",
                        "http_get", "http_post", "http_put", "http_delete", "http_patch", "http_serve",
                        "http_serve_text", "http_serve_json"});
        for (std::string_view n : constructor_names) t[n] = "unknown";
        t["String_new"] = "string";
        put("i32", {"len", "abs", "min", "max", "clamp", "roll", "draw_calls", "sprites_drawn", "audio_load",
                    "audio_play", "time_now_ms", "time_now_secs", "random_int", "width", "height", "frame"});
        t["crc32"] = "u32";
        for (std::string_view n : math_names) t[n] = "f32";
        put("f64", {"read_number", "random", "time"});
        put("bool", {"is_empty", "starts_with", "ends_with", "contains", "key", "key_pressed", "key_released",
                     "overlaps", "audio_init", "audio_is_playing", "file_exists", "regex_matches", "is_null",
                     "is_directory", "vec_contains"});
        put("string", {"to_string", "trim", "substr", "read_line", "path_normalize", "format_time", "regex_replace",
                       "read_stdin", "sha256", "sha1", "sha512", "hmac_sha1", "hmac_sha256", "hmac_sha512",
                       "deflate", "gzip", "zip_create", "derive_key", "base64_encode", "hex_encode", "url_encode",
                       "form_encode", "random_bytes", "uuid", "json_stringify", "path_join", "path_parent",
                       "path_filename", "path_extension", "cwd", "format"});
        t["gamepad"] = "struct:Gamepad";
        t["load_image"] = "struct:Image";
        t["load_font"] = "struct:Font";
        t["vec2"] = "struct:Vec2";
        t["vec3"] = "struct:Vec3";
        t["mouse"] = "struct:PlayMouse";
        t["null_ptr"] = "cptr";
        t["parse_int"] = "Option<i32>";
        t["parse_float"] = "Option<f32>";
        put("Option<string>", {"env", "env_get"});
        t["args"] = "Vec<string>";
        put("Result<string, string>", {"read_file", "run_process", "inflate", "gunzip", "encrypt", "decrypt",
                                       "chacha20_poly1305_encrypt", "chacha20_poly1305_decrypt", "base64_decode",
                                       "url_decode", "form_decode", "hex_decode", "ask_ai"});
        put("Result<bool, string>", {"write_file", "append_file", "delete_file", "create_dir", "remove_dir"});
        put("Result<Vec<string>, string>", {"read_lines", "list_dir"});
        t["zip_read"] = "Result<(Vec<string>, Vec<string>), string>";
        return t;
    }();
    return table;
}

}  // namespace

void SemanticAnalyzer::register_builtins() {
    const auto& results = result_texts();
    auto insert = [this](std::string_view name) { builtin_names[std::string(name)] = true; };
    auto declare_one = [this, &results](std::string_view name) {
        Symbol symbol;
        symbol.name = std::string(name);
        auto found = results.find(name);
        const std::string_view text = found == results.end() ? std::string_view("unknown") : found->second;
        if (text == "void")
            symbol.type = Type::of_kind(TypeKind::Void);
        else if (text == "unknown")
            symbol.type = Type();
        else if (text == "bool")
            symbol.type = Type::of_kind(TypeKind::Bool);
        else if (text == "string")
            symbol.type = Type::of_kind(TypeKind::String);
        else if (text == "i32")
            symbol.type = Type::make_i32();
        else if (text == "f32")
            symbol.type = Type::make_f32();
        else if (text == "f64")
            symbol.type = Type::make_f64();
        else if (text == "cptr")
            symbol.type = Type::make_pointer("void");
        else if (text.substr(0, 7) == "struct:")
            symbol.type = Type::make_struct(std::string(text.substr(7)));
        else
            symbol.type = resolve_type(text);
        declare(symbol.name, symbol);
    };

    // 1. The first names of the set.
    constexpr std::string_view core[] = {"print",     "println",   "Ok",          "Err",         "Some",
                                         "ok",        "err",       "some",        "len",         "is_empty",
                                         "to_string", "starts_with", "ends_with", "contains",    "trim",
                                         "substr",    "abs",       "min",         "max",         "clamp",
                                         "read_line", "read_number", "parse_int", "parse_float"};
    constexpr std::string_view lists_and_files[] = {"first",      "last",        "concat",      "flatten",
                                                    "zip",        "unzip",       "repeat",      "read_file",
                                                    "write_file", "append_file", "file_exists", "delete_file",
                                                    "read_lines"};
    for (std::string_view n : core) insert(n);
    for (std::string_view n : play_builtin_names) insert(n);
    for (std::string_view n : lists_and_files) insert(n);
    insert("assert_true");

    // 2. Their declarations, with the math names and the five values.
    for (std::string_view n : core) {
        if (n == "read_line") break;
        declare_one(n);
    }
    for (std::string_view n : math_names) declare_one(n);
    for (std::string_view n : {"read_line", "read_number", "parse_int", "parse_float"}) declare_one(n);
    for (std::string_view n : play_builtin_names) {
        if (n == "overlaps" || n == "vec2" || n == "vec3") continue;
        declare_one(n);
        if (n == "draw_tilemap")
            for (std::string_view m : {"overlaps", "vec2", "vec3"}) declare_one(m);
    }
    for (std::string_view n : {"width", "height", "time", "frame", "mouse"}) declare_one(n);
    for (std::string_view n : lists_and_files) declare_one(n);

    // 3. to 5.
    for (std::string_view n : system_builtin_names) insert(n);
    for (std::size_t i = 0; i < 13; ++i) declare_one(system_builtin_names[i]);
    for (std::string_view n : process_builtin_names) insert(n);
    for (std::string_view n : process_builtin_names) declare_one(n);
    insert("drop");
    declare_one("drop");

    // 6. Codecs.
    for (std::string_view n : codec_builtin_names) insert(n);
    declare_one("sha256");
    for (std::string_view n : codec_string_result_names) declare_one(n);
    for (std::string_view n : {"crc32", "inflate", "gunzip"}) declare_one(n);
    for (std::string_view n : codec_result_names) declare_one(n);
    for (std::string_view n : {"derive_key", "zip_read", "base64_encode", "base64_decode", "hex_encode",
                               "url_encode", "url_decode", "form_encode", "form_decode", "hex_decode",
                               "random_bytes", "uuid"})
        declare_one(n);

    // 7. Pointers and the last system names.
    for (std::string_view n : {"is_null", "null_ptr"}) {
        insert(n);
        declare_one(n);
    }
    for (std::string_view n : {"json_parse", "json_stringify", "spawn", "delay"}) declare_one(n);

    // 8. Web, assertions, constructors.
    for (std::string_view n : web_builtin_names) insert(n);
    for (std::string_view n : web_builtin_names) declare_one(n);
    for (std::string_view n : assertion_names) declare_one(n);
    for (std::string_view n : constructor_names) declare_one(n);

    // 9. The later groups.
    for (std::string_view n : {"time_now_ms", "time_now_secs", "sleep_ms", "random_int", "path_join", "path_parent",
                               "path_filename", "path_extension", "is_directory", "cwd", "env_get", "vec_sort",
                               "vec_reverse", "vec_contains", "format"}) {
        insert(n);
        declare_one(n);
    }
}

}  // namespace kest::frontend
