#include "lsp/json_text.h"

#include "frontend/diagnostics/diagnostics.h"
#include "lsp/json_value.h"

#include <cstdint>

namespace kest::lsp {

size_t json_closing_quote(std::string_view text, size_t open) {
    // Quotes are found with memchr rather than byte by byte: a document's text is
    // hundreds of kilobytes and is skipped over on every change. Each backslash
    // escapes the next byte, so a quote is escaped exactly when an odd run of
    // backslashes stands before it.
    size_t from = open + 1;
    while (from < text.size()) {
        const size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) break;
        size_t run = quote;
        while (run > open + 1 && text[run - 1] == '\\') --run;
        if ((quote - run) % 2 == 0) return quote;
        from = quote + 1;
    }
    return std::string_view::npos;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at text[i..i+4), or -1.
long read_hex4(std::string_view text, size_t i) {
    if (i + 4 > text.size()) return -1;
    long value = 0;
    for (size_t k = 0; k < 4; ++k) {
        int h = hex_value(text[i + k]);
        if (h < 0) return -1;
        value = value * 16 + h;
    }
    return value;
}

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string json_get_string(std::string_view text, std::string_view key) {
    return std::string(JsonValue(text)[key].string_raw());
}

int json_get_int(std::string_view text, std::string_view key) { return JsonValue(text)[key].int32(-1); }

std::string text_document_uri(std::string_view params) {
    const JsonValue uri = JsonValue(params)["textDocument"]["uri"];
    if (!uri.is_string()) return "";
    // Answers carry the uri back: one with raw control bytes or a stray escape is
    // re-encoded, so that they stay JSON.
    if (json_is_clean_string(uri.raw())) return std::string(uri.string_raw());
    return frontend::json_escape(uri.string());
}

std::string json_quote(std::string_view text) {
    // One escaping rule for every JSON text the system writes.
    return "\"" + frontend::json_escape(text) + "\"";
}

std::string json_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // The runs between backslashes are copied whole: a document's text is
        // mostly plain bytes, and its decoding is paid on every change.
        const size_t slash = text.find('\\', i);
        if (slash == std::string_view::npos) {
            out.append(text.data() + i, text.size() - i);
            break;
        }
        out.append(text.data() + i, slash - i);
        i = slash;
        const char c = '\\';
        if (i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        char e = text[i + 1];
        switch (e) {
            case '"': out += '"'; i += 2; continue;
            case '\\': out += '\\'; i += 2; continue;
            case '/': out += '/'; i += 2; continue;
            case 'b': out += '\b'; i += 2; continue;
            case 'f': out += '\f'; i += 2; continue;
            case 'n': out += '\n'; i += 2; continue;
            case 'r': out += '\r'; i += 2; continue;
            case 't': out += '\t'; i += 2; continue;
            case 'u': {
                long cp = read_hex4(text, i + 2);
                if (cp < 0) break;
                size_t used = 6;
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 7 < text.size() && text[i + 6] == '\\' &&
                    text[i + 7] == 'u') {
                    long low = read_hex4(text, i + 8);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        used = 12;
                    }
                }
                // A surrogate without its other half is no character; UTF-8 cannot
                // hold it, so it becomes the replacement character.
                if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                append_utf8(out, static_cast<uint32_t>(cp));
                i += used;
                continue;
            }
            default: break;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string range_json(int line, int character, int length) {
    // Computed in 64 bits: a huge length from a caller must not overflow.
    long long end = static_cast<long long>(character) + length;
    std::string out = "{\"start\":{\"line\":";
    out += std::to_string(line);
    out += ",\"character\":";
    out += std::to_string(character);
    out += "},\"end\":{\"line\":";
    out += std::to_string(line);
    out += ",\"character\":";
    out += std::to_string(end);
    out += "}}";
    return out;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

bool line_at(std::string_view text, size_t index, std::string_view& line) {
    size_t start = 0;
    for (size_t skipped = 0; skipped < index; ++skipped) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) return false;
        start = nl + 1;
    }
    if (start >= text.size()) return false;
    const size_t nl = text.find('\n', start);
    line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    return true;
}

std::string spaced_head(const RequestId& id) { return "{\"jsonrpc\": \"2.0\", \"id\": " + id.text(); }

std::string compact_head(const RequestId& id) { return "{\"jsonrpc\":\"2.0\",\"id\":" + id.text(); }

std::string json_member(std::string_view object, std::string_view key) {
    return std::string(JsonValue(object)[key].raw());
}

std::string params_text(std::string_view body) { return std::string(params_view(body)); }

std::string_view params_view(std::string_view body) {
    const JsonValue params = JsonValue(body)["params"];
    return params.is_object() ? params.raw() : std::string_view("{}");
}

}  // namespace kest::lsp
