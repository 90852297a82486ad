// Running the built server as a child process, as an editor does: bytes in on
// its standard input, everything it writes collected, the run bounded in time.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kest::testing {

struct ServerRun {
    std::string out;
    std::string err;
    bool timed_out = false;  // killed at the bound
    int status = 0;          // raw waitpid status
};

// Starts `binary`, writes all of `input` while reading its output, closes its
// input, and waits for it to end; past `bound` the process is killed.
ServerRun run_server_process(const std::string& binary, const std::string& input, std::chrono::seconds bound);

// A point of the input that is written only once the server has sent `frames`
// messages, so that the server never finds the messages after it already waiting
// (and coalesces nothing across it). A server that stays silent for a second
// gets the rest anyway, so a missing reply shows as a difference, not a hang.
struct InputStage {
    size_t offset = 0;
    size_t frames = 0;
};
ServerRun run_server_process(const std::string& binary, const std::string& input, std::chrono::seconds bound,
                             const std::vector<InputStage>& stages);

// `body` behind a "Content-Length: N\r\n\r\n" header.
std::string frame_message(std::string_view body);

// The message bodies of a server's output; `error` describes the first header
// that is not exactly "Content-Length: N\r\n\r\n" or a body cut short.
std::vector<std::string> split_frames(const std::string& out, std::string& error);

// Whether `text` is one well-formed JSON value (strict grammar, no control
// characters inside strings); on false `error` tells where it went wrong.
// Checked without recursion, so any nesting is fine.
bool is_valid_json(std::string_view text, std::string& error);

// `text` escaped for the inside of a JSON string literal.
std::string json_string_body(std::string_view text);

}  // namespace kest::testing
