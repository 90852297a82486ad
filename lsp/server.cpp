#include "lsp/server.h"

#include "lsp/json_text.h"
#include "lsp/json_value.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kest::lsp {

namespace {

constexpr std::string_view kLengthHeader = "content-length:";

// Where a length header's name starts in a header line, in any letter case, or npos.
// It is looked for anywhere in the line: after a body shorter than its announced
// length, the bytes left over stand before the next message's header.
size_t find_length_header(std::string_view line) {
    if (line.size() < kLengthHeader.size()) return std::string_view::npos;
    const size_t last = line.size() - kLengthHeader.size();
    for (size_t i = 0; i <= last; ++i) {
        if ((line[i] | 0x20) != 'c') continue;
        size_t k = 1;
        while (k < kLengthHeader.size()) {
            char c = line[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
            if (c != kLengthHeader[k]) break;
            ++k;
        }
        if (k == kLengthHeader.size()) return i;
    }
    return std::string_view::npos;
}

// The length announced after the header's colon: blanks skipped, an optional plus
// sign, decimal digits, anything after them ignored. -1 when there is no usable
// non-negative 32-bit number.
int64_t parse_content_length(std::string_view text) {
    size_t i = 0;
    auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && is_space(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return -1;
        ++i;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

LspDiagnostic make_lsp_diagnostic(int line, int column, int severity, std::string message) {
    LspDiagnostic d;
    d.start_line = line - 1;
    d.start_character = column - 1;
    d.end_line = line - 1;
    d.end_character = column + 10;
    d.severity = severity;
    d.message = std::move(message);
    return d;
}

LspServer::LspServer() : LspServer(std::cin, std::cout) {}

LspServer::LspServer(std::istream& in, std::ostream& out) : in_(&in), out_(&out) {}

LspServer::~LspServer() = default;

void LspServer::run() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!running) return;
    defer_analysis_ = true;
    do {
        std::string body = read_message();
        if (!body.empty()) handle_message(std::move(body));
        // A change no one will see once the next one is read is never analysed.
        if (!pending_analysis_.empty() && !(running && in_->good() && input_waiting())) analyze_pending();
    } while (running && (in_->good() || unread_size() > 0));
    analyze_pending();
    defer_analysis_ = false;
}

bool LspServer::input_waiting() const {
    // The stream's buffer, or the file behind it, already holds bytes; -1 (end of
    // input) and 0 both mean that reading would not find a message at once.
    return unread_size() > 0 || in_->rdbuf()->in_avail() > 0;
}

bool LspServer::read_line(std::string& line) {
    if (unread_size() == 0) return static_cast<bool>(std::getline(*in_, line));
    const size_t end = unread_.find('\n', unread_at_);
    if (end != std::string::npos) {
        line.assign(unread_, unread_at_, end - unread_at_);
        unread_at_ = end + 1;
        return true;
    }
    // The line goes on in the stream.
    line.assign(unread_, unread_at_, std::string::npos);
    unread_.clear();
    unread_at_ = 0;
    std::string rest;
    if (std::getline(*in_, rest)) line += rest;
    return true;
}

size_t LspServer::read_bytes(char* into, size_t count) {
    const size_t from_unread = std::min(count, unread_size());
    std::copy_n(unread_.data() + unread_at_, from_unread, into);
    unread_at_ += from_unread;
    if (unread_size() == 0) {
        unread_.clear();
        unread_at_ = 0;
    }
    if (from_unread == count) return count;
    in_->read(into + from_unread, static_cast<std::streamsize>(count - from_unread));
    return from_unread + static_cast<size_t>(in_->gcount());
}

void LspServer::document_changed(const std::string& uri) {
    if (!defer_analysis_) {
        analyze_document(uri);
        return;
    }
    if (pending_uris_.insert(uri).second) pending_analysis_.push_back(uri);
}

void LspServer::analyze_pending() {
    std::vector<std::string> due;
    due.swap(pending_analysis_);
    for (const std::string& uri : due) {
        // A document closed after its change (and perhaps opened again) is due once.
        if (pending_uris_.erase(uri) != 0) analyze_document(uri);
    }
}

std::string LspServer::read_message() {
    // A header block without a usable length costs only its own message: its lines,
    // and its body, are passed over until the next length header.
    int64_t length = -1;
    std::string line;
    while (read_line(line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t header = find_length_header(line);
        if (header != std::string::npos) {
            // When several come, the last one counts.
            length = parse_content_length(std::string_view(line).substr(header + kLengthHeader.size()));
        } else if (line.empty() && length >= 0) {
            break;
        }
    }
    if (length <= 0) return "";
    // Read in growing chunks, so that memory follows the bytes that really
    // arrive and not a huge announced length; a body cut short by the end of
    // input keeps what arrived.
    std::string body;
    const size_t want = static_cast<size_t>(length);
    constexpr size_t kFirstChunk = 1 << 16;
    // What has arrived already is read in one piece, without regrowing the body.
    const std::streamsize ready = in_->rdbuf()->in_avail();
    const size_t arrived = unread_size() + static_cast<size_t>(std::max<std::streamsize>(ready, 0));
    if (arrived > 0) body.reserve(std::min(want, arrived));
    while (body.size() < want) {
        size_t chunk = std::min(want - body.size(), std::max({kFirstChunk, body.size(), body.capacity() - body.size()}));
        size_t old = body.size();
        body.resize(old + chunk);
        size_t got = read_bytes(body.data() + old, chunk);
        body.resize(old + got);
        if (got < chunk) break;
    }
    // A length announced longer than its body takes the start of the next message
    // with it: what follows the body's one object goes back to be read as the next
    // header, so the mistake costs this message at most.
    size_t start = 0;
    while (start < body.size() && is_json_space(body[start])) ++start;
    if (start < body.size() && body[start] == '{') {
        const size_t end = json_value_end(body, start);
        size_t rest = end;
        while (rest < body.size() && is_json_space(body[rest])) ++rest;
        if (rest < body.size()) {
            unread_ = body.substr(end) + unread_.substr(unread_at_);
            unread_at_ = 0;
            body.resize(end);
        }
    }
    return body;
}

void LspServer::send(const std::string& body) {
    std::string framed = "Content-Length: ";
    framed += std::to_string(body.size());
    framed += "\r\n\r\n";
    framed += body;
    out_->write(framed.data(), static_cast<std::streamsize>(framed.size()));
    out_->flush();
}

void LspServer::send_result(const RequestId& id, const std::string& result) {
    send(compact_head(id) + ",\"result\":" + result + "}");
}

void LspServer::send_null_result(const RequestId& id) {
    send(compact_head(id) + ",\"result\":null}");
}

void LspServer::send_error(const RequestId& id, int code, const std::string& message) {
    send(compact_head(id) + ",\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":" + json_quote(message) + "}}");
}

}  // namespace kest::lsp
