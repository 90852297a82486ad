/*
 * Runs a program as a child process with its three standard streams on pipes, and holds the
 * framing and JSON checks for what such a program writes. One poll loop feeds the input and
 * collects both outputs together, since doing one after the other could leave parent and child
 * each waiting on a full pipe. With input stages, the loop also splits the output so far into
 * frames, and their count decides how much more input may be written. One deadline covers both the
 * loop and the wait for the process to end.
 */
#include "support/server_process.h"

#include "frontend/diagnostics/diagnostics.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace kest::testing {

// With no stages the write limit is the whole input from the start.
ServerRun run_server_process(const std::string& binary, const std::string& input, std::chrono::seconds bound) {
    return run_server_process(binary, input, bound, {});
}

namespace {

// How many whole frames `out` holds.
size_t count_frames(const std::string& out) {
    // The error is ignored: while output is still arriving the last frame may be cut short, and
    // split_frames then returns the whole ones before it.
    std::string error;
    return split_frames(out, error).size();
}

}  // namespace

ServerRun run_server_process(const std::string& binary, const std::string& input, std::chrono::seconds bound,
                             const std::vector<InputStage>& stages) {
    ServerRun result;
    // The server may end before it has read all input.
    signal(SIGPIPE, SIG_IGN);
    int to_child[2], from_child[2], err_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(err_child) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        result.status = -1;
        return result;
    }
    pid_t pid = fork();
    // The child puts its pipe ends on descriptors 0, 1 and 2 and closes the originals. A copy of
    // to_child[1] left open here would keep its own input from reaching end of file.
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        dup2(err_child[1], 2);
        for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], err_child[0], err_child[1]}) close(fd);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held the write end of an output pipe, read would not return 0 after the
    // child exits, and the loop would run to the deadline.
    close(to_child[0]);
    close(from_child[1]);
    close(err_child[1]);
    int in_fd = to_child[1];
    // A blocking write into a full pipe would stop this loop from reading, while the child may
    // itself be stuck writing output.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + bound;
    size_t written = 0;
    size_t stage = 0;  // the first stage not yet released
    size_t frames_seen = 0;
    auto last_output = std::chrono::steady_clock::now();
    // How far the input may be written now.
    auto write_limit = [&]() {
        // Stages are released in order, several in one call when frames_seen already covers them.
        // Resetting the clock gives the next stage its own full second of silence.
        while (stage < stages.size() &&
               (frames_seen >= stages[stage].frames || std::chrono::steady_clock::now() - last_output >
                                                               std::chrono::seconds(1))) {
            ++stage;
            last_output = std::chrono::steady_clock::now();
        }
        // Offsets past the end are cut to the input size, and the limit does not fall below
        // written, since limit - written is unsigned. With 500 bytes of input and one stage {200,
        // 1}, the limit is 200 until a frame has come, then 500.
        return stage < stages.size() ? std::max(written, std::min(stages[stage].offset, input.size())) : input.size();
    };
    bool out_open = true, err_open = true;
    std::vector<char> buffer(1 << 16);
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0, out_i = -1, err_i = -1, in_i = -1;
        if (out_open) { out_i = n; fds[n++] = {from_child[0], POLLIN, 0}; }
        if (err_open) { err_i = n; fds[n++] = {err_child[0], POLLIN, 0}; }
        const size_t limit = in_fd >= 0 ? write_limit() : input.size();
        // The input is polled only when there is something to write; otherwise a writable pipe
        // would make poll return at once and the loop would spin.
        if (in_fd >= 0 && limit > written) { in_i = n; fds[n++] = {in_fd, POLLOUT, 0}; }
        // While a stage is held back, poll wakes after at most 50 ms so that write_limit can
        // notice the second of silence.
        const long long wait = stage < stages.size() ? 50 : 1000;
        int ready = poll(fds, n, static_cast<int>(std::min<long long>(left.count(), wait)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        auto drain = [&](int index, int fd, std::string& sink, bool& open) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read too; the
            // stream counts as closed when read returns 0 or fails.
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
            ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got > 0) sink.append(buffer.data(), static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR) open = false;
        };
        const size_t out_before = result.out.size();
        drain(out_i, from_child[0], result.out, out_open);
        drain(err_i, err_child[0], result.err, err_open);
        // Only standard output ends a silence or adds frames; text on standard error does neither.
        if (result.out.size() != out_before) {
            last_output = std::chrono::steady_clock::now();
            if (stage < stages.size()) frames_seen = count_frames(result.out);
        }
        if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(in_fd, input.data() + written, limit - written);
            if (put > 0) written += static_cast<size_t>(put);
            // A server that stopped reading closes the pipe early.
            if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    // A stage may still be holding input back here; closing the pipe gives a server that is still
    // reading its end of file.
    if (in_fd >= 0) close(in_fd);
    close(from_child[0]);
    close(err_child[0]);
    // Output is closed: the process is ending; the wait is still bounded.
    while (true) {
        // WNOHANG keeps the deadline in force for a process that has closed its outputs but goes
        // on running.
        pid_t done = waitpid(pid, &result.status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            waitpid(pid, &result.status, 0);
            break;
        }
        usleep(10000);
    }
    return result;
}

std::string frame_message(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

// On failure the bodies found so far are returned, and on success error is left as it was. For
// "Content-Length: 2\r\n\r\n{}" the digits start at 16 and end at 17, the body starts at 21 and
// the next frame at 23.
std::vector<std::string> split_frames(const std::string& out, std::string& error) {
    std::vector<std::string> bodies;
    const std::string head = "Content-Length: ";
    size_t i = 0;
    while (i < out.size()) {
        size_t digits = i + head.size();
        size_t end = digits;
        size_t length = 0;
        // At most twelve digits are read, so length cannot overflow a 64-bit size_t; a thirteenth
        // fails the line-break test below.
        while (end < out.size() && out[end] >= '0' && out[end] <= '9' && end - digits < 12) {
            length = length * 10 + static_cast<size_t>(out[end] - '0');
            ++end;
        }
        // The order of these tests matters: compare throws when its start lies past the end, and
        // only a matching head proves that end is within the text.
        if (out.compare(i, head.size(), head) != 0 || end == digits || out.compare(end, 4, "\r\n\r\n") != 0) {
            error = "bad header at byte " + std::to_string(i) + ": " + out.substr(i, 40);
            return bodies;
        }
        size_t start = end + 4;
        if (length > out.size() - start) {
            error = "body shorter than announced at byte " + std::to_string(i);
            return bodies;
        }
        bodies.push_back(out.substr(start, length));
        i = start + length;
    }
    return bodies;
}

namespace {

class JsonChecker {
public:
    explicit JsonChecker(std::string_view text) : s_(text) {}

    bool run(std::string& error) {
        // A stack of open containers ('{' or '['); after each complete value
        // the next byte decides whether a member, an element or the end follows.
        std::string open;
        // True while a value has to come next, false once one is complete. In [1,2] it is true at
        // the bracket, false after 1, true after the comma and false after 2.
        bool want_value = true;
        while (true) {
            blanks();
            if (want_value) {
                if (at('{') || at('[')) {
                    char c = s_[i_++];
                    open += c;
                    blanks();
                    // An empty container is accepted only here, right after its opening byte.
                    // After a comma a value or member name is required, so [1,] fails.
                    if (at(c == '{' ? '}' : ']')) {
                        ++i_;
                        open.pop_back();
                        want_value = false;
                        continue;
                    }
                    if (c == '{' && !member_key()) return fail(error, "expected a member name");
                    continue;
                }
                if (!scalar()) return fail(error, "expected a value");
                want_value = false;
                continue;
            }
            if (open.empty()) {
                if (i_ != s_.size()) return fail(error, "text after the value");
                return true;
            }
            if (at(',')) {
                ++i_;
                blanks();
                if (open.back() == '{' && !member_key()) return fail(error, "expected a member name");
                want_value = true;
                continue;
            }
            if (at(open.back() == '{' ? '}' : ']')) {
                ++i_;
                open.pop_back();
                continue;
            }
            return fail(error, "expected ',' or the end of a container");
        }
    }

private:
    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }

    void blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }

    bool fail(std::string& error, const char* what) {
        error = std::string(what) + " at byte " + std::to_string(i_) + ": " +
                std::string(s_.substr(i_ > 20 ? i_ - 20 : 0, 60));
        return false;
    }

    // "name" then ':' (blanks around it), leaving the cursor before the value.
    bool member_key() {
        blanks();
        if (!string()) return false;
        blanks();
        if (!at(':')) return false;
        ++i_;
        return true;
    }

    bool string() {
        if (!at('"')) return false;
        ++i_;
        while (i_ < s_.size()) {
            // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not taken for control
            // characters.
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ + 1 >= s_.size()) return false;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    if (i_ + 5 >= s_.size()) return false;
                    for (size_t k = i_ + 2; k < i_ + 6; ++k) {
                        if (!std::isxdigit(static_cast<unsigned char>(s_[k]))) return false;
                    }
                    i_ += 6;
                    continue;
                }
                // strchr also finds the terminating zero of its list, so a zero byte after the
                // backslash needs its own test.
                if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0') return false;
                i_ += 2;
                continue;
            }
            ++i_;
        }
        return false;
    }

    bool digits() {
        size_t from = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > from;
    }

    bool number() {
        if (at('-')) ++i_;
        // A leading 0 stands alone: for 01 this stops after the 0, and run then rejects the 1 as
        // text after the value.
        if (at('0')) {
            ++i_;
        } else if (!digits()) {
            return false;
        }
        if (at('.')) {
            ++i_;
            if (!digits()) return false;
        }
        if (at('e') || at('E')) {
            ++i_;
            if (at('+') || at('-')) ++i_;
            if (!digits()) return false;
        }
        return true;
    }

    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    bool scalar() {
        if (at('"')) return string();
        if (at('t')) return word("true");
        if (at('f')) return word("false");
        if (at('n')) return word("null");
        return number();
    }

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

bool is_valid_json(std::string_view text, std::string& error) {
    return JsonChecker(text).run(error);
}

std::string json_string_body(std::string_view text) { return frontend::json_escape(text); }

}  // namespace kest::testing
