#include "lsp/json_text.h"

#include "frontend/diagnostics.h"

#include <charconv>
#include <cstdint>

namespace kest::lsp {

namespace {

// Position of the first `"key"` in the text, or npos.
size_t find_quoted_key(std::string_view text, std::string_view key) {
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '"';
    quoted += key;
    quoted += '"';
    return text.find(quoted);
}

}  // namespace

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

size_t closing_quote(std::string_view text, size_t open) { return json_closing_quote(text, open); }

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
    size_t at = find_quoted_key(text, key);
    if (at == std::string_view::npos) return "";
    size_t colon = text.find(':', at);
    if (colon == std::string_view::npos) return "";
    // Only a string value counts: taking the next string of the message for
    // "rootUri": null would read some unrelated member as the root.
    size_t open = colon + 1;
    while (open < text.size() && is_json_space(text[open])) ++open;
    if (open >= text.size() || text[open] != '"') return "";
    // An unclosed string runs to the end of the text.
    size_t close = closing_quote(text, open);
    size_t value_end = close == std::string_view::npos ? text.size() : close;
    return std::string(text.substr(open + 1, value_end - (open + 1)));
}

int json_get_int(std::string_view text, std::string_view key) {
    size_t at = find_quoted_key(text, key);
    if (at == std::string_view::npos) return -1;
    size_t colon = text.find(':', at);
    if (colon == std::string_view::npos) return -1;
    size_t i = colon + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t run_end = i;
    while (run_end < text.size() &&
           (text[run_end] == '-' || (text[run_end] >= '0' && text[run_end] <= '9'))) {
        ++run_end;
    }
    if (run_end == i) return -1;
    int value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + run_end;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // A lone "-", "--5" or a number beyond 32 bits gives -1; "1-2" reads as 1.
    if (ec != std::errc() || ptr == first) return -1;
    return value;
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

std::string spaced_head(int id) { return "{\"jsonrpc\": \"2.0\", \"id\": " + std::to_string(id); }

std::string compact_head(int id) { return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id); }

std::string json_member(std::string_view object, std::string_view key) {
    size_t i = object.find('{');
    if (i == std::string_view::npos) return "";
    long depth = 0;
    while (i < object.size()) {
        char c = object[i];
        if (c == '"') {
            size_t close = closing_quote(object, i);
            if (close == std::string_view::npos) return "";
            size_t after = close + 1;
            while (after < object.size() && is_json_space(object[after])) ++after;
            const bool is_key = depth == 1 && after < object.size() && object[after] == ':';
            if (is_key && object.substr(i + 1, close - i - 1) == key) {
                size_t start = after + 1;
                while (start < object.size() && is_json_space(object[start])) ++start;
                // The value runs to the ',' or '}' that ends it at this level.
                size_t end = start;
                long inner = 0;
                while (end < object.size()) {
                    char v = object[end];
                    if (v == '"') {
                        size_t q = closing_quote(object, end);
                        end = q == std::string_view::npos ? object.size() : q + 1;
                        continue;
                    }
                    if (v == '{' || v == '[') {
                        ++inner;
                    } else if (v == '}' || v == ']') {
                        if (inner == 0) break;
                        --inner;
                    } else if (v == ',' && inner == 0) {
                        break;
                    }
                    ++end;
                }
                size_t trimmed = end;
                while (trimmed > start && is_json_space(object[trimmed - 1])) --trimmed;
                return std::string(object.substr(start, trimmed - start));
            }
            i = close + 1;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth <= 0) return "";
        }
        ++i;
    }
    return "";
}

std::string params_text(std::string_view body) { return std::string(params_view(body)); }

std::string_view params_view(std::string_view body) {
    size_t key = body.find("\"params\"");
    if (key == std::string_view::npos) return "{}";
    size_t open = body.find('{', key);
    if (open == std::string_view::npos) return "{}";
    long depth = 0;
    size_t i = open;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {
            size_t close = closing_quote(body, i);
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            if (depth == 0) return body.substr(open, i + 1 - open);
        }
        ++i;
    }
    // Unbalanced: everything up to the end of the body.
    return body.substr(open);
}

}  // namespace kest::lsp
