// Fixed documentation shown on hover: builtin types, builtin functions, keywords.
// Texts are stored ready for a JSON string (line breaks as backslash-n).
#include "lsp/hover_docs.h"

#include <unordered_map>

namespace kest::lsp {

namespace {
const std::unordered_map<std::string, std::string>& builtin_type_docs() {
    static const std::unordered_map<std::string, std::string> table = {
        {"i32", "32-bit signed integer"},
        {"i64", "64-bit signed integer"},
        {"f32", "32-bit floating point"},
        {"f64", "64-bit floating point"},
        {"bool", "Boolean type (true/false)"},
        {"string", "UTF-8 string type"},
        {"void", "No return value"},
        {"cstr", "C string (const char*) in an extern fn; a string argument is passed as one"},
        {"cptr", "Opaque C pointer from an extern fn; check it with is_null; null_ptr() makes a null one"},
        {"Vec", "Dynamic array collection"},
        {"Option", "Optional value: Some(T) or None"},
        {"Result", "Result type: Ok(T) or Err(E)"},
        {"HashMap", "Key-value hash map"},
    };
    return table;
}

const std::unordered_map<std::string, std::string>& builtin_function_docs() {
    static const std::unordered_map<std::string, std::string> table = [] {
        struct Entry { const char* word; const char* signature; const char* description; };
        static const Entry entries[] = {
            {"println", "fn println(value: any) -> void", "Prints value with newline"},
            {"print", "fn print(value: any) -> void", "Prints value without newline"},
            {"len", "fn len(s: string) -> i32", "Returns length of string or collection"},
            {"push", "fn push(vec: Vec<T>, value: T) -> void", "Appends value to vector"},
            {"pop", "fn pop(vec: Vec<T>) -> Option<T>", "Removes and returns last element"},
            {"Some", "fn Some<T>(value: T) -> Option<T>", "Wraps value in Some variant"},
            {"None", "None: Option<T>", "Represents absence of value"},
            {"Ok", "fn Ok<T>(value: T) -> Result<T, E>", "Success result variant"},
            {"Err", "fn Err<E>(error: E) -> Result<T, E>", "Error result variant"},
            {"sqrt", "fn sqrt(x: f32) -> f32", "Square root"},
            {"sin", "fn sin(x: f32) -> f32", "Sine (radians)"},
            {"cos", "fn cos(x: f32) -> f32", "Cosine (radians)"},
            {"random_int", "fn random_int(min: i32, max: i32) -> i32", "Random integer in range"},
            {"random_float", "fn random_float() -> f32", "Random float 0.0 to 1.0"},
            {"args", "fn args() -> Vec<string>", "Command-line arguments; args()[0] is the program"},
            {"exit", "fn exit(code: i32) -> void", "Ends the program now with the given exit status"},
            {"eprint", "fn eprint(args...) -> void", "Like print, but writes to stderr"},
            {"eprintln", "fn eprintln(args...) -> void", "Like println, but writes to stderr"},
            {"read_stdin", "fn read_stdin() -> string", "All remaining standard input"},
            {"sha256", "fn sha256(data: string) -> string", "SHA-256 digest as 64 lowercase hex digits"},
            {"sha1", "fn sha1(data: string) -> string", "SHA-1 digest as 40 hex digits (legacy formats; not for security)"},
            {"sha512", "fn sha512(data: string) -> string", "SHA-512 digest as 128 hex digits"},
            {"hmac_sha1", "fn hmac_sha1(key: string, data: string) -> string", "HMAC-SHA-1 as hex"},
            {"hmac_sha256", "fn hmac_sha256(key: string, data: string) -> string", "HMAC-SHA-256 as hex"},
            {"hmac_sha512", "fn hmac_sha512(key: string, data: string) -> string", "HMAC-SHA-512 as hex"},
            {"crc32", "fn crc32(data: string) -> u32", "CRC-32 checksum (as in gzip, zip and PNG)"},
            {"deflate", "fn deflate(data: string) -> string", "Raw DEFLATE compression (RFC 1951)"},
            {"inflate", "fn inflate(data: string) -> Result<string, string>", "Decompresses raw DEFLATE data"},
            {"gzip", "fn gzip(data: string) -> string", "gzip compression (RFC 1952)"},
            {"gunzip", "fn gunzip(data: string) -> Result<string, string>", "Decompresses gzip data"},
            {"zip_create", "fn zip_create(names: Vec<string>, contents: Vec<string>) -> string", "A zip archive of the given files"},
            {"zip_read", "fn zip_read(data: string) -> Result<(Vec<string>, Vec<string>), string>", "The names and contents of the files in a zip archive"},
            {"base64_encode", "fn base64_encode(data: string) -> string", "Standard Base64 with padding"},
            {"base64_decode", "fn base64_decode(text: string) -> Result<string, string>", "Decodes Base64 (padding optional)"},
            {"url_encode", "fn url_encode(text: string) -> string", "Percent-encodes every byte except letters, digits and - . _ ~ (RFC 3986)"},
            {"url_decode", "fn url_decode(text: string) -> Result<string, string>", "Decodes %XX escapes; '+' stays '+'"},
            {"form_encode", "fn form_encode(text: string) -> string", "Like url_encode, but a space becomes '+' (HTML forms)"},
            {"form_decode", "fn form_decode(text: string) -> Result<string, string>", "Like url_decode, but '+' becomes a space"},
            {"hex_encode", "fn hex_encode(data: string) -> string", "Lowercase hex, two digits per byte"},
            {"hex_decode", "fn hex_decode(text: string) -> Result<string, string>", "Decodes hex digits to bytes"},
            {"encrypt", "fn encrypt(key: string, plaintext: string) -> Result<string, string>", "ChaCha20-Poly1305 with a 32-byte key and a random nonce"},
            {"decrypt", "fn decrypt(key: string, data: string) -> Result<string, string>", "Opens what encrypt made; Err if it was changed or the key is wrong"},
            {"derive_key", "fn derive_key(password: string, salt: string, iterations: i32) -> string", "A 32-byte key from a password (PBKDF2-HMAC-SHA256)"},
            {"random_bytes", "fn random_bytes(count: i32) -> string", "Cryptographically random bytes from the OS"},
            {"uuid", "fn uuid() -> string", "Random (version 4) UUID"},
        };
        std::unordered_map<std::string, std::string> built;
        for (const Entry& e : entries)
            built.emplace(e.word, std::string("```kest\\n") + e.signature + "\\n```\\n\\n" + e.description);
        return built;
    }();
    return table;
}

const std::unordered_map<std::string, std::string>& keyword_docs() {
    static const std::unordered_map<std::string, std::string> table = [] {
        static const std::pair<const char*, const char*> entries[] = {
            {"fn", "Function declaration keyword"},
            {"let", "Variable declaration (immutable by default)"},
            {"mut", "Mutable variable modifier"},
            {"if", "Conditional statement"},
            {"else", "Alternative branch"},
            {"match", "Pattern matching expression"},
            {"for", "For loop (for x in collection)"},
            {"while", "While loop"},
            {"return", "Return from function"},
            {"struct", "Define a structure type"},
            {"enum", "Define an enumeration type"},
            {"impl", "Implementation block for methods"},
            {"trait", "Define a trait (interface)"},
            {"pub", "Public visibility modifier"},
            {"use", "Import declaration"},
            {"async", "Asynchronous function modifier"},
            {"await", "Await async operation"},
        };
        std::unordered_map<std::string, std::string> built;
        for (const auto& [word, description] : entries)
            built.emplace(word, std::string("**") + word + "**\\n\\n" + description);
        return built;
    }();
    return table;
}

}  // namespace

std::string builtin_hover_text(const std::string& word) {
    if (auto it = builtin_type_docs().find(word); it != builtin_type_docs().end())
        return "**" + word + "**\\n\\n" + it->second;
    if (auto it = builtin_function_docs().find(word); it != builtin_function_docs().end()) return it->second;
    if (auto it = keyword_docs().find(word); it != keyword_docs().end()) return it->second;
    return "";
}

}  // namespace kest::lsp
