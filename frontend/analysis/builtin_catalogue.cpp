// The rows of the builtin library. Functions stand in the order they are
// declared in the global scope; a new builtin is one row here.
#include "frontend/analysis/builtin_catalogue.h"

#include <unordered_map>

namespace kest::frontend {

namespace {

// Rows leave out their trailing fields; these fill them in.
constexpr BuiltinFunction row(std::string_view name, std::string_view result, unsigned flags,
                              std::string_view signature = "", std::string_view description = "",
                              std::string_view completion = "", int completion_place = 0) {
    // The initializer is positional, so its order must follow the fields of BuiltinFunction;
    // several neighbours are string_views, and two swapped values would still compile. The last
    // two values leave params empty and the argument uses at their default. A row that needs more
    // is wrapped in fixed() or taking(), which fill those fields in afterwards.
    return BuiltinFunction{name, result, flags, signature, description, completion, completion_place, "", {}};
}

// A builtin whose arguments the call rules check against a fixed list.
constexpr BuiltinFunction fixed(BuiltinFunction f, std::string_view params) {
    // The flag is added with |= so that the flags given to row() survive: exit keeps kReplaceable
    // and kLeaves and gains kFixedParams. The flag is needed beside the text because row() leaves
    // params empty too. draw_calls and width both have empty params, but only draw_calls carries
    // kFixedParams, which marks its list as one to check.
    f.flags |= kFixedParams;
    f.params = params;
    return f;
}

// A builtin that does more to its arguments than read them.
constexpr BuiltinFunction taking(BuiltinFunction f, ArgumentUses arguments) {
    // The row arrives by value, is altered and is handed back, which lets the wrapper run inside
    // the constant initializer of kFunctions. It replaces the default that row() put there, so a
    // function row without this wrapper keeps default argument uses whatever its signature text
    // says.
    f.arguments = arguments;
    return f;
}

// This overload builds method rows; a call lands here because its third argument is text rather
// than flags and a ReceiverUse stands fifth. The receiver use has no default, so a new row cannot
// leave it out. The later defaults can be skipped only from the end: Vec's pop has to spell out
// A::None and false before it can give its signature, description, completion text and place.
constexpr BuiltinMethod row(std::string_view receiver, std::string_view name, std::string_view result,
                            std::string_view params, ReceiverUse receiver_use,
                            ArgumentUses arguments = ArgumentUse::None, bool must_use = false,
                            std::string_view signature = "", std::string_view description = "",
                            std::string_view completion = "", int completion_place = 0) {
    // These values are positional as well, with four string_views in a row at the front, so the
    // compiler will not notice a receiver and a name that change places. The closing false is the
    // starting state that copying() turns to true for methods that hand out copies of elements.
    return BuiltinMethod{receiver,  name,        result,     params,          receiver_use, arguments,
                         must_use,  signature,   description, completion,     completion_place, false};
}

// A method whose result is a copy of some elements.
constexpr BuiltinMethod copying(BuiltinMethod m) {
    // Works on its own copy of the row, so it can wrap row() inside the constant table. The mark
    // is separate from the receiver use: Vec's get reads its receiver and its rev lends it, yet
    // both rows are marked as copying.
    m.copies_elements = true;
    return m;
}

// Names should stay unique, since find_builtin_function keeps the first row of a name and a later
// one would be reachable only by walking the table. Result types are plain text, with "unknown"
// where no fixed type is written and a "struct:" prefix on the struct results. Completion places
// are numbered across this table and kMethods together: println 1, print 2, len 3, push 4, pop 5.
// The other rows keep 0, so a new place has to be chosen with both tables in view.
constexpr BuiltinFunction kFunctions[] = {
    row("print", "void", kReplaceable | kPrints,
     "fn print(value: any) -> void",
     "Prints value without newline", "Print without newline", 2),
    row("println", "void", kReplaceable | kPrints,
     "fn println(value: any) -> void",
     "Prints value with newline", "Print with newline", 1),
    taking(row("Ok", "unknown", kReplaceable,
     "fn Ok<T>(value: T) -> Result<T, E>",
     "Success result variant"), ArgumentUse::Moves),
    taking(row("Err", "unknown", kReplaceable,
     "fn Err<E>(error: E) -> Result<T, E>",
     "Error result variant"), ArgumentUse::Moves),
    taking(row("Some", "unknown", kReplaceable,
     "fn Some<T>(value: T) -> Option<T>",
     "Wraps value in Some variant"), ArgumentUse::Moves),
    row("ok", "unknown", kReplaceable),
    row("err", "unknown", kReplaceable),
    row("some", "unknown", kReplaceable),
    row("len", "i32", kReplaceable,
     "fn len(s: string) -> i32",
     "Returns length of string or collection", "Get length", 3),
    row("is_empty", "bool", kReplaceable),
    row("to_string", "string", kReplaceable | kPrints),
    row("starts_with", "bool", kReplaceable),
    row("ends_with", "bool", kReplaceable),
    row("contains", "bool", kReplaceable),
    row("trim", "string", kReplaceable),
    row("substr", "string", kReplaceable),
    row("abs", "i32", kReplaceable | kIntMath),
    row("min", "i32", kReplaceable | kIntMath),
    row("max", "i32", kReplaceable | kIntMath),
    row("clamp", "i32", kReplaceable | kIntMath),
    row("sqrt", "f32", kFloatMath,
     "fn sqrt(x: f32) -> f32",
     "Square root"),
    row("sin", "f32", kFloatMath,
     "fn sin(x: f32) -> f32",
     "Sine (radians)"),
    row("cos", "f32", kFloatMath,
     "fn cos(x: f32) -> f32",
     "Cosine (radians)"),
    row("tan", "f32", kFloatMath),
    row("asin", "f32", kFloatMath),
    row("acos", "f32", kFloatMath),
    row("atan", "f32", kFloatMath),
    row("atan2", "f32", kFloatMath),
    row("floor", "f32", kFloatMath),
    row("ceil", "f32", kFloatMath),
    row("round", "f32", kFloatMath),
    row("trunc", "f32", kFloatMath),
    row("log", "f32", kFloatMath),
    row("log10", "f32", kFloatMath),
    row("log2", "f32", kFloatMath),
    row("exp", "f32", kFloatMath),
    row("pow", "f32", kFloatMath),
    row("read_line", "string", kReplaceable),
    row("read_number", "f64", kReplaceable),
    row("parse_int", "Option<i32>", kReplaceable),
    row("parse_float", "Option<f32>", kReplaceable),
    row("make_vec", "unknown", kReplaceable),
    taking(row("play_every_frame", "void", kReplaceable | kFrameCode), ArgumentUse::CallsClosure),
    row("background", "void", kReplaceable | kDrawing),
    row("fade", "void", kReplaceable | kDrawing),
    row("paint", "void", kReplaceable | kDrawing),
    row("circle", "void", kReplaceable | kDrawing),
    row("rect", "void", kReplaceable | kDrawing),
    row("line", "void", kReplaceable | kDrawing),
    row("text", "void", kReplaceable | kDrawing),
    row("rgb", "unknown", kReplaceable),
    row("roll", "i32", kReplaceable),
    row("random", "f64", kReplaceable),
    row("key", "bool", kReplaceable),
    row("key_pressed", "bool", kReplaceable),
    row("key_released", "bool", kReplaceable),
    row("gamepad", "struct:Gamepad", kReplaceable),
    row("load_image", "struct:Image", kReplaceable),
    row("load_font", "struct:Font", kReplaceable),
    row("draw_image", "void", kReplaceable),
    row("text_font", "void", kReplaceable),
    row("camera_begin", "void", kReplaceable),
    row("camera_end", "void", kReplaceable),
    row("draw_tilemap", "void", kReplaceable),
    row("overlaps", "bool", kReplaceable),
    row("vec2", "struct:Vec2", kReplaceable),
    row("vec3", "struct:Vec3", kReplaceable),
    row("play_tone", "void", kReplaceable),
    row("play_sound", "void", kReplaceable),
    row("draw_sprite", "void", kReplaceable),
    fixed(row("draw_calls", "i32", kReplaceable), ""),
    fixed(row("sprites_drawn", "i32", kReplaceable), ""),
    fixed(row("audio_init", "bool", kReplaceable), ""),
    fixed(row("audio_load", "i32", kReplaceable), "path: string"),
    fixed(row("audio_play", "i32", kReplaceable), "sound: i32, volume: f64, pitch: f64, looping: bool"),
    fixed(row("audio_stop", "void", kReplaceable), "voice: i32"),
    fixed(row("audio_set_volume", "void", kReplaceable), "voice: i32, volume: f64"),
    fixed(row("audio_is_playing", "bool", kReplaceable), "voice: i32"),
    fixed(row("audio_master_volume", "void", kReplaceable), "volume: f64"),
    row("width", "i32", 0),
    row("height", "i32", 0),
    row("time", "f64", 0),
    row("frame", "i32", 0),
    row("mouse", "struct:PlayMouse", 0),
    row("first", "unknown", kReplaceable),
    row("last", "unknown", kReplaceable),
    row("concat", "unknown", kReplaceable),
    row("flatten", "unknown", kReplaceable),
    row("zip", "unknown", kReplaceable),
    row("unzip", "unknown", kReplaceable),
    row("repeat", "unknown", kReplaceable),
    row("read_file", "Result<string, string>", kReplaceable),
    row("write_file", "Result<bool, string>", kReplaceable),
    row("append_file", "Result<bool, string>", kReplaceable),
    row("file_exists", "bool", kReplaceable),
    row("delete_file", "Result<bool, string>", kReplaceable),
    row("read_lines", "Result<Vec<string>, string>", kReplaceable),
    row("create_dir", "Result<bool, string>", kReplaceable),
    row("remove_dir", "Result<bool, string>", kReplaceable),
    row("list_dir", "Result<Vec<string>, string>", kReplaceable),
    row("path_normalize", "string", kReplaceable),
    row("env", "Option<string>", kReplaceable),
    row("format_time", "string", kReplaceable),
    row("regex_matches", "bool", kReplaceable),
    row("regex_replace", "string", kReplaceable),
    row("run_process", "Result<string, string>", kReplaceable),
    row("log_debug", "void", kReplaceable),
    row("log_info", "void", kReplaceable),
    row("log_warn", "void", kReplaceable),
    row("log_error", "void", kReplaceable),
    fixed(row("args", "Vec<string>", kReplaceable,
     "fn args() -> Vec<string>",
     "Command-line arguments; args()[0] is the program"), ""),
    fixed(row("exit", "void", kReplaceable | kLeaves,
     "fn exit(code: i32) -> void",
     "Ends the program now with the given exit status"), "code: i32"),
    fixed(row("panic", "void", kReplaceable | kLeaves), "message: string"),
    row("eprint", "void", kReplaceable | kPrints,
     "fn eprint(args...) -> void",
     "Like print, but writes to stderr"),
    row("eprintln", "void", kReplaceable | kPrints,
     "fn eprintln(args...) -> void",
     "Like println, but writes to stderr"),
    fixed(row("read_stdin", "string", kReplaceable,
     "fn read_stdin() -> string",
     "All remaining standard input"), ""),
    taking(row("drop", "void", kReplaceable), ArgumentUse::Moves),
    fixed(row("sha256", "string", kReplaceable,
     "fn sha256(data: string) -> string",
     "SHA-256 digest as 64 lowercase hex digits"), "data: string"),
    fixed(row("sha1", "string", kReplaceable,
     "fn sha1(data: string) -> string",
     "SHA-1 digest as 40 hex digits (legacy formats; not for security)"), "data: string"),
    fixed(row("sha512", "string", kReplaceable,
     "fn sha512(data: string) -> string",
     "SHA-512 digest as 128 hex digits"), "data: string"),
    fixed(row("hmac_sha1", "string", kReplaceable,
     "fn hmac_sha1(key: string, data: string) -> string",
     "HMAC-SHA-1 as hex"), "key: string, data: string"),
    fixed(row("hmac_sha256", "string", kReplaceable,
     "fn hmac_sha256(key: string, data: string) -> string",
     "HMAC-SHA-256 as hex"), "key: string, data: string"),
    fixed(row("hmac_sha512", "string", kReplaceable,
     "fn hmac_sha512(key: string, data: string) -> string",
     "HMAC-SHA-512 as hex"), "key: string, data: string"),
    fixed(row("deflate", "string", kReplaceable,
     "fn deflate(data: string) -> string",
     "Raw DEFLATE compression (RFC 1951)"), "data: string"),
    fixed(row("gzip", "string", kReplaceable,
     "fn gzip(data: string) -> string",
     "gzip compression (RFC 1952)"), "data: string"),
    fixed(row("zip_create", "string", kReplaceable,
     "fn zip_create(names: Vec<string>, contents: Vec<string>) -> string",
     "A zip archive of the given files"), "names: Vec<string>, contents: Vec<string>"),
    fixed(row("crc32", "u32", kReplaceable,
     "fn crc32(data: string) -> u32",
     "CRC-32 checksum (as in gzip, zip and PNG)"), "data: string"),
    fixed(row("inflate", "Result<string, string>", kReplaceable,
     "fn inflate(data: string) -> Result<string, string>",
     "Decompresses raw DEFLATE data"), "data: string"),
    fixed(row("gunzip", "Result<string, string>", kReplaceable,
     "fn gunzip(data: string) -> Result<string, string>",
     "Decompresses gzip data"), "data: string"),
    fixed(row("encrypt", "Result<string, string>", kReplaceable,
     "fn encrypt(key: string, plaintext: string) -> Result<string, string>",
     "ChaCha20-Poly1305 with a 32-byte key and a random nonce"), "key: string, plaintext: string"),
    fixed(row("decrypt", "Result<string, string>", kReplaceable,
     "fn decrypt(key: string, data: string) -> Result<string, string>",
     "Opens what encrypt made; Err if it was changed or the key is wrong"), "key: string, data: string"),
    fixed(row("chacha20_poly1305_encrypt", "Result<string, string>", kReplaceable), "key: string, nonce: string, plaintext: string, aad: string"),
    fixed(row("chacha20_poly1305_decrypt", "Result<string, string>", kReplaceable), "key: string, nonce: string, sealed: string, aad: string"),
    fixed(row("derive_key", "string", kReplaceable,
     "fn derive_key(password: string, salt: string, iterations: i32) -> string",
     "A 32-byte key from a password (PBKDF2-HMAC-SHA256)"), "password: string, salt: string, iterations: i32"),
    fixed(row("zip_read", "Result<(Vec<string>, Vec<string>), string>", kReplaceable,
     "fn zip_read(data: string) -> Result<(Vec<string>, Vec<string>), string>",
     "The names and contents of the files in a zip archive"), "data: string"),
    fixed(row("base64_encode", "string", kReplaceable,
     "fn base64_encode(data: string) -> string",
     "Standard Base64 with padding"), "data: string"),
    fixed(row("base64_decode", "Result<string, string>", kReplaceable,
     "fn base64_decode(text: string) -> Result<string, string>",
     "Decodes Base64 (padding optional)"), "text: string"),
    fixed(row("hex_encode", "string", kReplaceable,
     "fn hex_encode(data: string) -> string",
     "Lowercase hex, two digits per byte"), "data: string"),
    fixed(row("url_encode", "string", kReplaceable,
     "fn url_encode(text: string) -> string",
     "Percent-encodes every byte except letters, digits and - . _ ~ (RFC 3986)"), "text: string"),
    fixed(row("url_decode", "Result<string, string>", kReplaceable,
     "fn url_decode(text: string) -> Result<string, string>",
     "Decodes %XX escapes; '+' stays '+'"), "text: string"),
    fixed(row("form_encode", "string", kReplaceable,
     "fn form_encode(text: string) -> string",
     "Like url_encode, but a space becomes '+' (HTML forms)"), "text: string"),
    fixed(row("form_decode", "Result<string, string>", kReplaceable,
     "fn form_decode(text: string) -> Result<string, string>",
     "Like url_decode, but '+' becomes a space"), "text: string"),
    fixed(row("hex_decode", "Result<string, string>", kReplaceable,
     "fn hex_decode(text: string) -> Result<string, string>",
     "Decodes hex digits to bytes"), "text: string"),
    fixed(row("random_bytes", "string", kReplaceable,
     "fn random_bytes(count: i32) -> string",
     "Cryptographically random bytes from the OS"), "count: i32"),
    fixed(row("uuid", "string", kReplaceable,
     "fn uuid() -> string",
     "Random (version 4) UUID"), ""),
    fixed(row("is_null", "bool", kReplaceable), "pointer: cptr"),
    fixed(row("null_ptr", "cptr", kReplaceable), ""),
    row("json_parse", "unknown", kReplaceable),
    row("json_stringify", "string", kReplaceable),
    row("spawn", "unknown", kReplaceable),
    row("delay", "unknown", kReplaceable),
    row("http_request", "unknown", kReplaceable),
    row("http_get", "unknown", kReplaceable),
    row("http_post", "unknown", kReplaceable),
    row("http_put", "unknown", kReplaceable),
    row("http_delete", "unknown", kReplaceable),
    row("http_patch", "unknown", kReplaceable),
    row("http_serve", "unknown", kReplaceable),
    row("http_serve_text", "unknown", kReplaceable),
    row("http_serve_json", "unknown", kReplaceable),
    row("ask_ai", "Result<string, string>", kReplaceable),
    row("assert_true", "void", kReplaceable),
    row("assert_false", "void", 0),
    row("assert", "void", 0),
    row("assert_eq", "void", 0),
    row("assert_ne", "void", 0),
    row("assert_msg", "void", 0),
    row("assert_some", "void", 0),
    row("assert_none", "void", 0),
    row("assert_ok", "void", 0),
    row("assert_err", "void", 0),
    row("assert_contains", "void", 0),
    row("assert_empty", "void", 0),
    row("assert_len", "void", 0),
    row("assert_str_eq", "void", 0),
    row("assert_gt", "void", 0),
    row("assert_lt", "void", 0),
    row("assert_ge", "void", 0),
    row("assert_le", "void", 0),
    row("assert_approx", "void", 0),
    row("time_now_ms", "i32", kReplaceable),
    row("time_now_secs", "i32", kReplaceable),
    row("sleep_ms", "void", kReplaceable),
    row("random_int", "i32", kReplaceable,
     "fn random_int(min: i32, max: i32) -> i32",
     "Random integer in range"),
    row("path_join", "string", kReplaceable),
    row("path_parent", "string", kReplaceable),
    row("path_filename", "string", kReplaceable),
    row("path_extension", "string", kReplaceable),
    row("is_directory", "bool", kReplaceable),
    row("cwd", "string", kReplaceable),
    row("env_get", "Option<string>", kReplaceable),
    row("vec_sort", "void", kReplaceable),
    row("vec_reverse", "void", kReplaceable),
    row("vec_contains", "bool", kReplaceable),
    row("format", "string", kReplaceable),
    row("None", "unknown", kDocOnly,
     "None: Option<T>",
     "Represents absence of value"),
    row("random_float", "f32", kDocOnly,
     "fn random_float() -> f32",
     "Random float 0.0 to 1.0"),
};

using R = ReceiverUse;
using A = ArgumentUse;

// Result texts are templates for instantiate_result, which replaces the lone letters T, K, V, E, F
// and A. Any other letter is copied as it is, so a result must name the closure's type F even
// where the parameter text calls it U, as Option's map does with "Option<F>" and "f: fn(T) -> U".
// "Self" also passes through unchanged and is left to the caller. Receivers are written bare,
// "Vec" and not "Vec<T>", because lookup compares the whole receiver text.
constexpr BuiltinMethod kMethods[] = {
    // string
    row("string", "len", "i32", "", R::Reads),
    row("string", "is_empty", "bool", "", R::Reads),
    row("string", "starts_with", "bool", "prefix: string", R::Reads, A::Borrows),
    row("string", "ends_with", "bool", "suffix: string", R::Reads, A::Borrows),
    row("string", "contains", "bool", "part: string", R::Reads, A::Borrows),
    row("string", "find", "Option<i32>", "part: string", R::Reads, A::Borrows),
    row("string", "trim", "string", "", R::Reads),
    row("string", "trim_start", "string", "", R::Reads),
    row("string", "trim_end", "string", "", R::Reads),
    row("string", "to_uppercase", "string", "", R::Reads),
    row("string", "to_lowercase", "string", "", R::Reads),
    row("string", "to_upper", "string", "", R::Reads),
    row("string", "to_lower", "string", "", R::Reads),
    row("string", "replace", "string", "from: string, to: string", R::Reads, A::Moves),
    row("string", "substr", "string", "start: i32, length: i32", R::Reads, A::Borrows),
    row("string", "repeat", "string", "times: i32", R::Reads, A::Borrows),
    // A new string; the receiver stays as it was.
    row("string", "reverse", "string", "", R::Reads),
    row("string", "to_string", "string", "", R::Reads),
    row("string", "clone", "string", "", R::Reads),
    row("string", "split", "Vec<string>", "separator: string", R::Reads, A::Borrows),
    row("string", "chars", "Vec<char>", "", R::Lends),
    row("string", "parse_int", "Option<i32>", "", R::Reads),
    row("string", "parse_float", "Option<f32>", "", R::Reads),
    // Vec<T>
    row("Vec", "len", "i32", "", R::Reads),
    row("Vec", "count", "i32", "[test: fn(T) -> bool]", R::Reads, A::CallsClosure),
    row("Vec", "is_empty", "bool", "", R::Reads),
    row("Vec", "contains", "bool", "value: &T", R::Reads, A::Borrows),
    row("Vec", "any", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Vec", "all", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Vec", "none", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Vec", "pop", "Option<T>", "", R::Changes, A::None, false,
     "fn pop(vec: Vec<T>) -> Option<T>", "Removes and returns last element", "Pop from collection", 5),
    copying(row("Vec", "get", "Option<T>", "index: i32", R::Reads, A::Borrows)),
    copying(row("Vec", "first", "Option<T>", "", R::Reads)),
    copying(row("Vec", "last", "Option<T>", "", R::Reads)),
    copying(row("Vec", "find", "Option<T>", "test: fn(T) -> bool", R::Reads, A::CallsClosure)),
    copying(row("Vec", "max_val", "Option<T>", "", R::Reads)),
    copying(row("Vec", "min_val", "Option<T>", "", R::Reads)),
    row("Vec", "index_of", "Option<i32>", "value: &T", R::Reads, A::Borrows),
    row("Vec", "position", "Option<i32>", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Vec", "remove", "T", "index: i32", R::Changes, A::Borrows),
    row("Vec", "sum", "T", "", R::Reads),
    row("Vec", "join", "string", "separator: string", R::Reads, A::Borrows),
    // These four give a new collection and leave the receiver as it was.
    copying(row("Vec", "rev", "Self", "", R::Lends, A::None, true)),
    copying(row("Vec", "reverse", "Self", "", R::Reads, A::None, true)),
    copying(row("Vec", "sorted", "Self", "", R::Reads, A::None, true)),
    copying(row("Vec", "dedup", "Self", "", R::Reads, A::None, true)),
    row("Vec", "iter", "Self", "", R::Lends),
    row("Vec", "iter_mut", "Self", "", R::Lends),
    // A loop over it goes on reading the Vec; nothing moves it.
    row("Vec", "into_iter", "Self", "", R::Lends),
    copying(row("Vec", "filter", "Self", "test: fn(T) -> bool", R::Reads, A::CallsClosure)),
    row("Vec", "push", "void", "value: T", R::Changes, A::Moves, false,
     "fn push(vec: Vec<T>, value: T) -> void", "Appends value to vector", "Push to collection", 4),
    row("Vec", "clear", "void", "", R::Changes),
    row("Vec", "insert", "void", "index: i32, value: T", R::Changes, "bm"),
    row("Vec", "extend", "void", "values: Vec<T>", R::Changes, A::Moves),
    row("Vec", "sort", "void", "", R::Changes),
    row("Vec", "truncate", "", "length: i32", R::Changes, A::Borrows),
    row("Vec", "swap", "", "a: i32, b: i32", R::Changes, A::Borrows),
    row("Vec", "reserve", "", "additional: i32", R::Changes, A::Borrows),
    // HashMap<K, V>
    row("HashMap", "len", "i32", "", R::Reads),
    row("HashMap", "is_empty", "bool", "", R::Reads),
    row("HashMap", "contains_key", "bool", "key: &K", R::Reads, A::Borrows),
    copying(row("HashMap", "get", "Option<V>", "key: &K", R::Reads, A::Borrows)),
    row("HashMap", "keys", "Vec<K>", "", R::Lends),
    copying(row("HashMap", "values", "Vec<V>", "", R::Lends)),
    row("HashMap", "insert", "void", "key: K, value: V", R::Changes, A::Moves),
    row("HashMap", "remove", "bool", "key: &K", R::Changes, A::Borrows),
    row("HashMap", "clear", "", "", R::Changes),
    // BinaryHeap<T>
    row("BinaryHeap", "push", "void", "value: T", R::Changes, A::Moves),
    row("BinaryHeap", "pop", "Option<T>", "", R::Changes),
    copying(row("BinaryHeap", "peek", "Option<T>", "", R::Reads)),
    row("BinaryHeap", "len", "i32", "", R::Reads),
    row("BinaryHeap", "is_empty", "bool", "", R::Reads),
    row("BinaryHeap", "clear", "void", "", R::Changes),
    row("BinaryHeap", "reserve", "void", "additional: i32", R::Changes, A::Borrows),
    row("BinaryHeap", "to_sorted_vec", "Vec<T>", "", R::Reads),
    // Option<T>. The unwrap family takes the option by value: an option that
    // holds a value with a destructor is moved by it.
    row("Option", "is_some", "bool", "", R::Reads),
    row("Option", "is_none", "bool", "", R::Reads),
    row("Option", "is_ok", "bool", "", R::Reads),
    row("Option", "is_err", "bool", "", R::Reads),
    row("Option", "is_some_and", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Option", "is_ok_and", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Option", "unwrap", "T", "", R::Consumes),
    row("Option", "expect", "T", "message: string", R::Consumes, A::Borrows),
    row("Option", "unwrap_or", "T", "default: T", R::Consumes, A::Borrows),
    row("Option", "unwrap_or_else", "T", "fallback: fn() -> T", R::Consumes, A::CallsClosure),
    row("Option", "unwrap_or_default", "T", "", R::Consumes),
    row("Option", "filter", "Self", "test: fn(T) -> bool", R::Consumes, A::CallsClosure),
    row("Option", "map", "Option<F>", "f: fn(T) -> U", R::Reads, A::CallsClosure),
    row("Option", "and_then", "F", "f: fn(T) -> Option<U>", R::Reads, A::CallsClosure),
    row("Option", "ok_or", "Result<T, A>", "error: E", R::Consumes, A::Borrows),
    // Result<T, E>
    row("Result", "is_some", "bool", "", R::Reads),
    row("Result", "is_none", "bool", "", R::Reads),
    row("Result", "is_ok", "bool", "", R::Reads),
    row("Result", "is_err", "bool", "", R::Reads),
    row("Result", "is_some_and", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Result", "is_ok_and", "bool", "test: fn(T) -> bool", R::Reads, A::CallsClosure),
    row("Result", "unwrap", "T", "", R::Consumes),
    row("Result", "expect", "T", "message: string", R::Consumes, A::Borrows),
    row("Result", "unwrap_or", "T", "default: T", R::Consumes, A::Borrows),
    row("Result", "unwrap_or_else", "T", "fallback: fn(E) -> T", R::Consumes, A::CallsClosure),
    row("Result", "unwrap_or_default", "T", "", R::Consumes),
    row("Result", "filter", "Self", "test: fn(T) -> bool", R::Consumes, A::CallsClosure),
    row("Result", "map", "Result<F, E>", "f: fn(T) -> U", R::Reads, A::CallsClosure),
    row("Result", "and_then", "F", "f: fn(T) -> Result<U, E>", R::Reads, A::CallsClosure),
    row("Result", "unwrap_err", "E", "", R::Consumes),
    row("Result", "expect_err", "", "message: string", R::Consumes, A::Borrows),
    row("Result", "ok", "Option<T>", "", R::Consumes),
    row("Result", "err", "Option<E>", "", R::Consumes),
    row("Result", "map_err", "Result<T, F>", "f: fn(E) -> F", R::Consumes, A::CallsClosure),
    // Mutex<T> and Channel<T> change what they hold through a shared value, so
    // no call changes the receiver itself. A parameter "value: T" is checked
    // against the held type. The rows of each stand in the order its list of
    // methods shows them.
    row("Mutex", "get", "T", "", R::Reads),
    row("Mutex", "set", "void", "value: T", R::Reads, A::Moves),
    row("Mutex", "update", "T", "f: fn(T) -> T", R::Reads, A::CallsClosure),
    row("Channel", "send", "bool", "value: T", R::Reads, A::Moves),
    row("Channel", "recv", "Option<T>", "", R::Reads),
    row("Channel", "try_send", "bool", "value: T", R::Reads, A::Borrows),
    row("Channel", "try_recv", "Option<T>", "", R::Reads),
    row("Channel", "close", "void", "", R::Reads),
    row("Channel", "is_closed", "bool", "", R::Reads),
    row("Channel", "is_empty", "bool", "", R::Reads),
    // A clone of a reference to a channel is that reference.
    row("Channel", "clone", "Self", "", R::Reads),
    // BinaryHeap's copy is made by the general clone rule.
    row("BinaryHeap", "clone", "", "", R::Reads),
    // Ranges: the rows of a range with both ends, T its element. A range
    // without an end or a start offers only contains.
    row("Range", "len", "i64", "", R::Reads),
    row("Range", "is_empty", "bool", "", R::Reads),
    row("Range", "last", "T", "", R::Reads),
    row("Range", "collect", "Vec<T>", "", R::Reads),
    row("Range", "rev", "Vec<T>", "", R::Lends),
    row("Range", "step_by", "Vec<T>", "step: i32", R::Lends, A::Borrows),
    row("Range", "contains", "bool", "value: T", R::Reads, A::Borrows),
    // The time types: plain values, their arguments checked against the
    // parameter types written here.
    row("Duration", "as_nanos", "i64", "", R::Reads),
    row("Duration", "as_micros", "i64", "", R::Reads),
    row("Duration", "as_millis", "i64", "", R::Reads),
    row("Duration", "as_secs", "i64", "", R::Reads),
    row("Duration", "as_minutes", "i64", "", R::Reads),
    row("Duration", "as_hours", "i64", "", R::Reads),
    row("Duration", "as_secs_f64", "f64", "", R::Reads),
    row("Duration", "plus", "Duration", "other: Duration", R::Reads, A::Borrows),
    row("Duration", "minus", "Duration", "other: Duration", R::Reads, A::Borrows),
    row("Duration", "times", "Duration", "factor: i64", R::Reads, A::Borrows),
    row("Duration", "div", "Duration", "divisor: i64", R::Reads, A::Borrows),
    row("Duration", "abs", "Duration", "", R::Reads),
    row("Duration", "is_negative", "bool", "", R::Reads),
    row("Duration", "is_zero", "bool", "", R::Reads),
    row("Duration", "to_string", "string", "", R::Reads),
    row("Duration", "clone", "Duration", "", R::Reads),
    row("Instant", "elapsed", "Duration", "", R::Reads),
    row("Instant", "duration_since", "Duration", "earlier: Instant", R::Reads, A::Borrows),
    row("Instant", "plus", "Instant", "span: Duration", R::Reads, A::Borrows),
    row("Instant", "minus", "Instant", "span: Duration", R::Reads, A::Borrows),
    row("Instant", "clone", "Instant", "", R::Reads),
    row("DateTime", "unix", "i64", "", R::Reads),
    row("DateTime", "unix_millis", "i64", "", R::Reads),
    row("DateTime", "year", "i32", "", R::Reads),
    row("DateTime", "month", "i32", "", R::Reads),
    row("DateTime", "day", "i32", "", R::Reads),
    row("DateTime", "hour", "i32", "", R::Reads),
    row("DateTime", "minute", "i32", "", R::Reads),
    row("DateTime", "second", "i32", "", R::Reads),
    row("DateTime", "nanosecond", "i32", "", R::Reads),
    row("DateTime", "weekday", "i32", "", R::Reads),
    row("DateTime", "day_of_year", "i32", "", R::Reads),
    row("DateTime", "date_string", "string", "", R::Reads),
    row("DateTime", "to_iso", "string", "", R::Reads),
    row("DateTime", "to_string", "string", "", R::Reads),
    row("DateTime", "plus", "DateTime", "span: Duration", R::Reads, A::Borrows),
    row("DateTime", "minus", "DateTime", "span: Duration", R::Reads, A::Borrows),
    row("DateTime", "since", "Duration", "earlier: DateTime", R::Reads, A::Borrows),
    row("DateTime", "clone", "DateTime", "", R::Reads),
    // Arc<T>: these two answer for the Arc itself; every other method is the
    // shared value's.
    row("Arc", "clone", "Self", "", R::Reads),
    row("Arc", "strong_count", "i32", "", R::Reads),
};

using F = ConstructorForm;

// The Symbol rows are declared in the global scope in this order, after the
// builtin functions.
constexpr BuiltinConstructor kConstructors[] = {
    {"HashMap", "new", F::Symbol, "unknown", "", A::None, kLearnsElement},
    {"Vec", "new", F::Symbol, "unknown", "", A::None, kLearnsElement},
    {"Option", "none", F::Symbol, "unknown", "", A::None},
    {"String", "new", F::Symbol, "string", "", A::None},
    {"Vec", "with_capacity", F::Symbol, "unknown", "capacity: i32", A::None},
    {"HashMap", "with_capacity", F::Symbol, "unknown", "capacity: i32", A::None},
    {"HashSet", "new", F::Symbol, "unknown", "", A::None, kLearnsElement},
    {"Deque", "new", F::Symbol, "unknown", "", A::None, kLearnsElement},
    {"BTreeMap", "new", F::Symbol, "unknown", "", A::None, kLearnsElement},
    {"BinaryHeap", "new", F::Routed, "", "", A::None, kLearnsElement},
    {"BinaryHeap", "new_min", F::Routed, "", "", A::None, kLearnsElement},
    {"Mutex", "new", F::Mutex, "Mutex<T>", "value: T", A::Moves},
    {"Arc", "new", F::Arc, "Arc<T>", "value: T", A::Moves},
    {"Box", "new", F::Box, "Box<T>", "value: T", A::Moves},
    {"Channel", "new", F::Channel, "Channel<T>", "", A::None},
    // BinaryHeap's other associated functions and those of the time types,
    // typed by their own rules from these rows. Like every path call without a
    // declaration they take their arguments by value (the heap keeps its order
    // closure).
    {"BinaryHeap", "from_vec", F::Routed, "", "values: Vec<T>", A::Moves},
    {"BinaryHeap", "with_order", F::Routed, "", "before: fn(T, T) -> bool", A::Moves},
    {"Duration", "nanos", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "micros", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "millis", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "seconds", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "minutes", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "hours", F::Routed, "Duration", "count: i64", A::Moves},
    {"Duration", "days", F::Routed, "Duration", "count: i64", A::Moves},
    {"Instant", "now", F::Routed, "Instant", "", A::None},
    {"DateTime", "now", F::Routed, "DateTime", "", A::None},
    {"DateTime", "from_unix", F::Routed, "Result<DateTime, string>", "seconds: i64", A::Moves},
    {"DateTime", "from_unix_millis", F::Routed, "Result<DateTime, string>", "millis: i64", A::Moves},
    {"DateTime", "from_parts", F::Routed, "Result<DateTime, string>",
     "year: i32, month: i32, day: i32, hour: i32, minute: i32, second: i32", A::Moves},
    {"DateTime", "parse", F::Routed, "Result<DateTime, string>", "text: string", A::Moves},
};

// The collections named here are the same six whose constructor rows carry kLearnsElement, so a
// change to one table should be checked against the other. BTreeMap, HashSet and Deque have no
// rows in kMethods, which means find_builtin_method cannot answer for their inserting methods and
// this table is where they are found. Vec's insert is not listed; its push is.
constexpr ElementLesson kElementLessons[] = {
    {"HashMap", "insert", 2},   {"BTreeMap", "insert", 2},    {"Vec", "push", 1},   {"HashSet", "insert", 1},
    {"Deque", "push_back", 1}, {"Deque", "push_front", 1}, {"BinaryHeap", "push", 1},
};

// Being listed here makes a name a collection but promises no constructor. VecDeque, BTreeSet and
// PriorityQueue have no constructor rows, and those of BinaryHeap are Routed, so
// has_collection_constructor answers false for these four and true for the other five.
constexpr std::string_view kCollections[] = {
    "Vec", "HashMap", "HashSet", "BTreeMap", "Deque", "VecDeque", "BTreeSet", "PriorityQueue", "BinaryHeap",
};

// Joins both parts into one map key, so "Vec" and "push" give "Vec.push". The dot keeps different
// pairs apart that would run together without it, such as "ab" with "c" and "a" with "bc". The
// index and the lookup must both build their keys here, or nothing would be found.
std::string method_key(std::string_view receiver, std::string_view name) {
    std::string key(receiver);
    key += '.';
    key += name;
    return key;
}

// Decides which neighbours make a letter part of a longer name. Digits and the underscore count,
// so the T in "T1" or "T_x" is no placeholder, while brackets, commas and spaces set a letter
// free.
bool is_type_letter(char c) {
    // The ranges are compared by hand, so the answer does not depend on the locale, and a char
    // with a negative value simply fails the tests instead of being passed to a <cctype> function
    // that does not accept it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The three spans view constant arrays with static storage, so they and pointers to their rows
// stay valid for the whole run. Rows come out in table order, which matters to a caller that
// declares builtins from them.
std::span<const BuiltinFunction> builtin_functions() { return kFunctions; }
// The span still holds the raw templates, with T or Self in the result text; a caller that wants a
// concrete type has to pass the row's result through instantiate_result.
std::span<const BuiltinMethod> builtin_methods() { return kMethods; }
// This gives rows of every form. A caller that wants just the ones declared in the global scope
// must select ConstructorForm::Symbol itself, as is_builtin_constructor_key does.
std::span<const BuiltinConstructor> builtin_constructors() { return kConstructors; }

// Finds a row by its exact, case-sensitive name, so "Ok" and "ok" are two different rows. Flags
// are not looked at: documentation rows such as "None", marked kDocOnly, are found like the rest,
// and a caller that must not treat them as callable has to test the flag. The result is null for
// an unknown name and otherwise points into kFunctions, so it must not be freed.
const BuiltinFunction* find_builtin_function(std::string_view name) {
    // The index is built on the first call and reused afterwards; initialization of a local static
    // runs once even when several threads arrive together. Its string_view keys need no copies
    // because they view the literals in the table.
    static const std::unordered_map<std::string_view, const BuiltinFunction*> index = [] {
        std::unordered_map<std::string_view, const BuiltinFunction*> built;
        // The loop variable has to be a reference: with a copy, &row would point at a temporary
        // that is gone after each step. emplace does not overwrite, so the first row of a name
        // wins.
        for (const BuiltinFunction& row : kFunctions) built.emplace(row.name, &row);
        return built;
    }();
    auto found = index.find(name);
    // A name that is absent is an ordinary outcome, since callers such as is_drawing_function may
    // ask about any name, so it is reported as null and must be tested before use.
    return found == index.end() ? nullptr : found->second;
}

// The receiver must be the bare type name. "Vec" with "len" finds a row, while "Vec<i32>" with
// "len" gives null, because the arguments of a type are not stripped here. Equal method names on
// different receivers stay separate rows: "len" returns i32 on Vec and i64 on Range.
const BuiltinMethod* find_builtin_method(std::string_view receiver, std::string_view name) {
    // Unlike the function index, this one owns its keys as std::string. The joined text "Vec.len"
    // exists nowhere in the table, so a string_view key would be left pointing at a temporary.
    static const std::unordered_map<std::string, const BuiltinMethod*> index = [] {
        std::unordered_map<std::string, const BuiltinMethod*> built;
        // A second row with the same receiver and name would be ignored here but still show up in
        // builtin_method_list, which walks the table itself.
        for (const BuiltinMethod& row : kMethods) built.emplace(method_key(row.receiver, row.name), &row);
        return built;
    }();
    // Each lookup builds a key string first, so a caller that needs several fields of a row does
    // better to keep the returned pointer than to ask again.
    auto found = index.find(method_key(receiver, name));
    return found == index.end() ? nullptr : found->second;
}

// Both names must match exactly, so "insert" is found for HashMap and HashSet but not for Vec. The
// table is short enough that a plain scan serves and no index is kept.
const ElementLesson* find_element_lesson(std::string_view collection, std::string_view method) {
    for (const ElementLesson& lesson : kElementLessons)
        if (lesson.collection == collection && lesson.method == method) return &lesson;
    // Null means that the pair has no entry, which is the usual answer for methods that add
    // nothing, such as Vec with "len".
    return nullptr;
}

// Takes the path as written in a call, such as "Vec::new", and finds rows of every form, Routed
// ones included. It does not accept the underscore spelling that constructor_key makes;
// is_builtin_constructor_key is the test for that.
const BuiltinConstructor* find_builtin_constructor(std::string_view callee) {
    // The first "::" is the cut, so a longer path such as "a::Vec::new" splits into "a" and
    // "Vec::new" and matches no row.
    const std::size_t cut = callee.find("::");
    // A plain name without a path cannot be a constructor. Leaving here also matters for the
    // arithmetic below, because adding 2 to npos would wrap round to a small index.
    if (cut == std::string_view::npos) return nullptr;
    // For "Vec::new" the cut is 3, so this is characters 0 to 2, "Vec". Type arguments would stay
    // in the owner: "Vec<i32>::new" gives "Vec<i32>", which equals no owner in the table.
    const std::string_view owner = callee.substr(0, cut);
    // Skips the two colons: with the cut at 3 the name starts at 5 and is "new". If nothing
    // follows the colons, the start equals the length, which substr allows, and the empty name
    // matches no row.
    const std::string_view name = callee.substr(cut + 2);
    // Owner and name have to match together, since "new" alone appears under many owners and
    // "with_capacity" under both Vec and HashMap.
    for (const BuiltinConstructor& row : kConstructors)
        if (row.owner == owner && row.name == name) return &row;
    return nullptr;
}

// Makes a single identifier out of the two parts: "Vec" and "new" give "Vec_new", "HashMap" and
// "with_capacity" give "HashMap_with_capacity". is_builtin_constructor_key recognises this
// spelling, so the separator has to change in both places or in neither. The form is not checked,
// so a Routed row gets a key as well.
std::string constructor_key(const BuiltinConstructor& row) {
    std::string key(row.owner);
    key += '_';
    key += row.name;
    return key;
}

// Answers whether a key belongs to a constructor with the Symbol form. "Vec_new" does;
// "BinaryHeap_new" does not, although constructor_key would produce it, because that row is
// Routed.
bool is_builtin_constructor_key(std::string_view key) {
    // The key is compared with each row in place, without building strings. It is not split at an
    // underscore, since names such as "with_capacity" contain one; the owner's length fixes where
    // the separator must be. The length test comes first so that reading the separator stays
    // within the key: for "Vec_new" it asks for 3 + 1 + 3 = 7 characters and then looks at index
    // 3.
    for (const BuiltinConstructor& row : kConstructors)
        if (row.form == ConstructorForm::Symbol && key.size() == row.owner.size() + 1 + row.name.size() &&
            key.substr(0, row.owner.size()) == row.owner && key[row.owner.size()] == '_' &&
            key.substr(row.owner.size() + 1) == row.name)
            return true;
    return false;
}

namespace {

// A placeholder is a capital letter standing alone, not part of a longer name.
bool alone_at(std::string_view text, std::size_t i) {
    // The start and the end of the text count as free sides, and testing for them first keeps the
    // reads of the neighbours in range; i itself must be a valid index. In "Option<T>" the T
    // stands between brackets and is alone, while the T in "DateTime" follows an e and is not. The
    // character at i is not examined, so callers test for the letter themselves.
    return (i == 0 || !is_type_letter(text[i - 1])) && (i + 1 == text.size() || !is_type_letter(text[i + 1]));
}

}  // namespace

// Turns a result template into a concrete type text by replacing its lone letters. "Result<F, E>"
// with second "string" and closure "bool" becomes "Result<bool, string>". The four replacements
// are inserted as given, so an empty one leaves a hole: "Option<F>" with an empty closure gives
// "Option<>". A caller can ask template_mentions beforehand whether a letter is needed.
std::string instantiate_result(std::string_view result, std::string_view first, std::string_view second,
                               std::string_view closure, std::string_view argument) {
    std::string out;
    // The scan runs over the template and never over the output, so a replacement that itself
    // contains a lone letter is not expanded again. With first "Box<E>", the template "Option<T>"
    // gives "Option<Box<E>>" whatever second holds.
    for (std::size_t i = 0; i < result.size(); ++i) {
        const char c = result[i];
        // Tested against the template's own neighbours, not against what has been written to out,
        // so the text put in for one letter cannot change how the next letter is read.
        const bool alone = alone_at(result, i);
        if (alone && (c == 'T' || c == 'K')) {
            // T and K share one slot because no row needs both: K is the first type argument of a
            // HashMap, T that of the other generic receivers. "Vec<K>" from keys with first
            // "string" gives "Vec<string>".
            out += first;
        } else if (alone && (c == 'V' || c == 'E')) {
            // The second slot serves V for a HashMap and E for a Result. For a receiver with one
            // type argument, such as Vec, the templates do not mention either letter.
            out += second;
        } else if (alone && c == 'F') {
            // F stands for what the closure gives back. The map rows wrap it, as in "Option<F>",
            // while the and_then rows use a bare "F", because there the closure already returns an
            // Option or a Result and wrapping it would nest the type.
            out += closure;
        } else if (alone && c == 'A') {
            // A is the type of the argument passed in the call. Option's ok_or needs it, since an
            // option has no error type of its own: "Result<T, A>" with first "i32" and argument
            // "string" becomes "Result<i32, string>".
            out += argument;
        } else {
            // Everything else is kept, including letters inside longer names, so "Self", "string"
            // and "Duration" come out whole.
            out += c;
        }
    }
    return out;
}

// Uses the same test for a lone letter as instantiate_result, so the two agree on what a
// placeholder is. "Result<T, A>" mentions 'A' and 'T' but not 'R', which is part of a word.
bool template_mentions(std::string_view result, char letter) {
    for (std::size_t i = 0; i < result.size(); ++i)
        if (result[i] == letter && alone_at(result, i)) return true;
    // An empty template ends up here as well, since the loop has nothing to visit.
    return false;
}

// Gives the method names of one receiver as readable text, in table order; for "Mutex" it is "get,
// set, update". An unknown receiver gives an empty string rather than an error, and the same bare
// spelling is needed as in find_builtin_method.
std::string builtin_method_list(std::string_view receiver) {
    std::string out;
    for (const BuiltinMethod& row : kMethods) {
        // The whole table is walked and not just one block, because the rows of a receiver need
        // not be adjacent: the clone row of BinaryHeap stands after those of Channel and still
        // ends up in BinaryHeap's list.
        if (row.receiver != receiver) continue;
        // Written before each name but the first, so the text has no separator at either end.
        if (!out.empty()) out += ", ";
        out += row.name;
    }
    return out;
}

// Counts the parameters in a row's text by its top-level commas. "key: K, value: V" gives 2, while
// "before: fn(T, T) -> bool" gives 1 because its comma lies inside brackets. A parameter written
// in square brackets, like that of Vec's count, is counted like the others, so the number says
// nothing about which ones may be left out.
std::size_t parameter_count(std::string_view params) {
    // Needed because the count starts at 1, one more than the number of commas; without this test
    // a function that takes nothing would be counted as taking one.
    if (params.empty()) return 0;
    std::size_t count = 1;
    int depth = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const char c = params[i];
        // The '>' of "->" closes nothing. In a text such as "[f: fn(T) -> U, x: i32]" treating it
        // as a closing bracket would bring the depth from 1 to 0, and the comma after U would then
        // be counted as a top-level one.
        const bool arrow = c == '>' && i > 0 && params[i - 1] == '-';
        if (c == '(' || c == '<' || c == '[') ++depth;
        // The depth never goes below zero. At -1 the test for depth 0 would fail on later commas,
        // and one stray closing bracket would hide the parameters after it.
        if ((c == ')' || c == ']' || (c == '>' && !arrow)) && depth > 0) --depth;
        // Runs after the depth has been updated for this character, though for a comma the order
        // makes no difference because a comma is not a bracket.
        if (c == ',' && depth == 0) ++count;
    }
    return count;
}

// Gives the types without the parameter names: "index: i32, value: T" yields "i32" and "T". It
// follows the same bracket rules as parameter_count, so for text with balanced brackets the two
// agree on the number; a change to the scan in one belongs in the other too. Placeholders are left
// in the types as they stand.
std::vector<std::string_view> parameter_types(std::string_view params) {
    std::vector<std::string_view> types;
    // Without this the comma supplied at the end of the loop would add one empty type for a
    // function that takes nothing.
    if (params.empty()) return types;
    int depth = 0;
    std::size_t start = 0;
    // Runs one step past the end on purpose. The extra step is what stores the last parameter,
    // which has no comma after it.
    for (std::size_t i = 0; i <= params.size(); ++i) {
        // The conditional keeps the extra step from reading outside the text and puts a comma
        // there instead. That comma counts only at depth 0, so the brackets must balance or the
        // last parameter would be dropped.
        const char c = i < params.size() ? params[i] : ',';
        const bool arrow = c == '>' && i > 0 && params[i - 1] == '-';
        if (c == '(' || c == '<' || c == '[') ++depth;
        if ((c == ')' || c == ']' || (c == '>' && !arrow)) && depth > 0) --depth;
        // Characters inside a parameter, and commas within brackets, end the step here; what
        // follows runs once for each complete parameter.
        if (c != ',' || depth != 0) continue;
        // With "year: i32, month: i32" the first comma is at index 9, so the first piece is "year:
        // i32". The second starts at 10 and is " month: i32", with the space after the comma still
        // in front.
        std::string_view one = params.substr(start, i - start);
        // The first ": " ends the name. Removing up to and including it takes 8 characters from "
        // month: i32" and leaves "i32", so the leading space goes with the name. For a piece
        // without a name nothing is removed here, and the loop over spaces below does the
        // trimming.
        const std::size_t colon = one.find(": ");
        if (colon != std::string_view::npos) one.remove_prefix(colon + 2);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        // The stored views point into the caller's text. For params from the tables that is no
        // burden, as those are literals, but the text of a temporary string would be gone before
        // the result could be used.
        types.push_back(one);
        // Moves past the comma. After the extra step start lies beyond the end, but the loop is
        // over by then and the value is not used again.
        start = i + 1;
    }
    return types;
}

// The flag decides, not the name: "circle" and "text" count as drawing, while "draw_image" and
// "draw_sprite" do not, because their rows lack kDrawing.
bool is_drawing_function(std::string_view name) {
    const BuiltinFunction* row = find_builtin_function(name);
    // The null test has to come first, since a name that is no builtin has no row to read flags
    // from; such a name is simply not a drawing function.
    return row != nullptr && (row->flags & kDrawing) != 0;
}

// True for "exit" and "panic", the rows marked kLeaves. Another builtin that does not return to
// its caller has to get the flag in its row, as nothing is derived from its name or result type;
// "exit" has the result "void" like many functions that do return.
bool is_leaving_function(std::string_view name) {
    const BuiltinFunction* row = find_builtin_function(name);
    return row != nullptr && (row->flags & kLeaves) != 0;
}

// Gives the names for which is_drawing_function is true, in table order from "background" to
// "text". Both read the same flag, so a new drawing row appears in both without further changes.
std::span<const std::string_view> drawing_function_names() {
    // The list is gathered once and kept in a static, because the returned span does not own its
    // elements; a span over a local vector would dangle as soon as the function returned.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> built;
        for (const BuiltinFunction& row : kFunctions)
            if ((row.flags & kDrawing) != 0) built.push_back(row.name);
        return built;
    }();
    return names;
}

// Compares with the bare name, so "Vec" matches and "Vec<i32>" does not. Option, Result, Mutex and
// string have methods in the catalogue but are not collections here.
bool is_builtin_collection(std::string_view name) {
    for (std::string_view c : kCollections)
        if (c == name) return true;
    return false;
}

// True when the collection has a "new" that is declared as a global symbol. A with_capacity row
// alone would not be enough.
bool has_collection_constructor(std::string_view name) {
    // This test is needed because other owners also have a Symbol row called "new": "String" would
    // pass the loop below, though it is not in kCollections.
    if (!is_builtin_collection(name)) return false;
    // The form matters for BinaryHeap, which is a collection and has a "new" row, but a Routed
    // one, so the answer for it is false.
    for (const BuiltinConstructor& row : kConstructors)
        if (row.owner == name && row.name == "new" && row.form == ConstructorForm::Symbol) return true;
    return false;
}

// Tells whether some receiver has a method of this name, without saying which one; a caller that
// knows the receiver should use find_builtin_method. "push_back" gives false, since it appears in
// kElementLessons but not in kMethods.
bool is_builtin_method_name(std::string_view name) {
    static const std::unordered_map<std::string_view, bool> names = [] {
        std::unordered_map<std::string_view, bool> built;
        // Names such as "len" and "clone" occur under several receivers; emplace ignores the
        // repeats. The map is used as a set, and the stored true is never read.
        for (const BuiltinMethod& row : kMethods) built.emplace(row.name, true);
        return built;
    }();
    return names.count(name) != 0;
}

}  // namespace kest::frontend
