// Clients write a message's keys in any order (Neovim's changes from run to run and
// puts `params`, or `newName`, first), pretty-print with blanks and line feeds around
// colons, and carry key names inside string values and options. Each request here is
// sent in several such forms; every form must get exactly the answers of the plain one.
// Then: a header the reader cannot use must cost only its own message.
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/server_process.h"

namespace {

using kest::testing::frame_message;
using kest::testing::run_server_process;
using kest::testing::split_frames;

constexpr auto kTimeBound = std::chrono::seconds(60);

const std::string kUri = "file:///w/fields.kest";
// Not formatted (four blanks where tabs are asked for), with a drawing call for the
// quick fix and a comment whose text looks like a key.
const std::string kText =
    "fn area(w: i32, h: i32) -> i32 {\\n    return w * h\\n}\\nfn main() {\\n    let total = area(3, 4)\\n"
    "    print(total)\\n    background(0)\\n}\\n// \\\"uri";

// How the message around the params is written.
enum class Envelope { Plain, ParamsFirst, Pretty };

std::string envelope(Envelope form, const std::string& id, const std::string& method, const std::string& params) {
    const std::string id_member = id.empty() ? "" : "\"id\":" + id + ",";
    switch (form) {
        case Envelope::Plain:
            return "{\"jsonrpc\":\"2.0\"," + id_member + "\"method\":\"" + method + "\",\"params\":" + params + "}";
        case Envelope::ParamsFirst:
            return "{\"params\":" + params + ",\"method\":\"" + method + "\"," + id_member + "\"jsonrpc\":\"2.0\"}";
        case Envelope::Pretty:
            return "{\n  \"params\" :\n  " + params + " ,\r\n  \"method\"\t: \"" + method + "\" ,\n" +
                   (id.empty() ? "" : "  \"id\"\n  :\n  " + id + " ,\n") + "  \"jsonrpc\" : \"2.0\"\n}";
    }
    return "";
}

// One request written three ways: its params as a client writes them plainly, with
// the key that matters first (newName, context, options, text), and pretty-printed.
struct Request {
    std::string method;
    std::string plain;
    std::string reordered;
    std::string pretty;
};

struct FieldCase {
    std::string name;
    Request request;
    // A text the plain answers hold, so that agreeing on a wrong answer cannot pass.
    std::string plain_holds;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

const std::string kDoc = "{\"uri\":\"" + kUri + "\"}";

std::string initialize_params() { return R"({"processId":1,"rootUri":null,"capabilities":{}})"; }

std::string open_params() {
    return "{\"textDocument\":{\"uri\":\"" + kUri + "\",\"languageId\":\"text\",\"version\":1,\"text\":\"" + kText + "\"}}";
}

// Hover, references and formatting after whatever the case sent: they show which
// text is stored under which uri.
std::string probes() {
    const std::string at = "{\"textDocument\":" + kDoc + ",\"position\":{\"line\":4,\"character\":9}";
    return frame_message(envelope(Envelope::Plain, "90", "textDocument/hover", at + "}")) +
           frame_message(envelope(Envelope::Plain, "91", "textDocument/references", at + "}")) +
           frame_message(envelope(Envelope::Plain, "92", "textDocument/formatting",
                                  "{\"textDocument\":" + kDoc + ",\"options\":{\"tabSize\":4,\"insertSpaces\":false}}")) +
           frame_message(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})") +
           frame_message(R"({"jsonrpc":"2.0","method":"exit"})");
}

std::vector<FieldCase> field_cases() {
    const std::string doc = "\"textDocument\":" + kDoc;
    const std::string pretty_doc = "\"textDocument\" :\n {\n \"uri\"\n :\n \"" + kUri + "\" }";
    const std::string at = "\"position\":{\"line\":4,\"character\":9}";
    const std::string at_reversed = "\"position\":{\"character\":9,\"line\":4}";
    const std::string pretty_at = "\"position\" : {\n \"line\" :\n 4 ,\r\n \"character\"\t:\t9 }";
    // Tokens whose texts end in a key the server reads, written in quotes.
    const std::string decoy = R"("workDoneToken":"\"uri","partialResultToken":"\"line")";

    std::vector<FieldCase> cases;
    // initialize: options that look like a whole other message, before the message's own keys.
    const std::string options = R"("initializationOptions":{"method":"shutdown","id":7,"rootUri":"file:///elsewhere"})";
    cases.push_back({"initialize",
                     {"initialize", initialize_params(),
                      "{" + options + R"(,"processId":1,"rootUri":null,"capabilities":{}})",
                      "{ " + options + ",\n \"processId\" : 1 ,\n \"rootUri\" :\n null , \"capabilities\" : { } }"},
                     "\"capabilities\""});
    // didOpen: the text before the uri; the text ends in a quote and the word uri.
    const std::string text = "\"text\":\"" + kText + "\"";
    cases.push_back({"did_open",
                     {"textDocument/didOpen", open_params(),
                      "{\"textDocument\":{" + text + ",\"version\":1,\"languageId\":\"text\",\"uri\":\"" + kUri + "\"}}",
                      "{ \"textDocument\" :\n { " + text + " ,\n \"version\" : 1 , \"languageId\" : \"text\" ,\n \"uri\"\n:\n\"" +
                          kUri + "\" } }"},
                     "\"uri\": \"" + kUri + "\", \"diagnostics\""});
    // didChange: the changes before the document; the text becomes the last change's.
    const std::string changed = "\"text\":\"" + std::string(kText).replace(kText.find("area(3, 4)"), 10, "area(5, 6)") + "\"";
    cases.push_back({"did_change",
                     {"textDocument/didChange",
                      "{\"textDocument\":{\"uri\":\"" + kUri + "\",\"version\":2},\"contentChanges\":[{" + changed + "}]}",
                      "{\"contentChanges\":[{" + changed + "}],\"textDocument\":{\"version\":2,\"uri\":\"" + kUri + "\"}}",
                      "{ \"contentChanges\" : [ {\n " + changed + "\n } ] ,\n " + pretty_doc + " }"},
                     "area(5, 6)"});
    // Hover on `area` in `let total = area(3, 4)`.
    auto on_area = [](std::string position) { return position.replace(position.find('9'), 1, "17"); };
    cases.push_back({"hover",
                     {"textDocument/hover", "{" + doc + "," + on_area(at) + "}",
                      "{" + decoy + "," + on_area(at_reversed) + "," + doc + "}",
                      "{ " + pretty_doc + " ,\n " + on_area(pretty_at) + " }"},
                     "fn area(w: i32, h: i32) -> i32"});
    cases.push_back({"references",
                     {"textDocument/references", "{" + doc + "," + at + ",\"context\":{\"includeDeclaration\":false}}",
                      "{\"context\":{\"includeDeclaration\":false}," + at_reversed + "," + doc + "}",
                      "{ " + pretty_doc + " , " + pretty_at + " ,\n \"context\" : {\n \"includeDeclaration\" : false\n } }"},
                     "\"id\":5,\"result\":[{\"uri\":\"" + kUri + "\",\"range\":{\"start\":{\"line\":5,"});
    // Formatting: tabs asked for, with a blank before the colon; options may hold other keys.
    cases.push_back({"formatting",
                     {"textDocument/formatting", "{" + doc + ",\"options\":{\"tabSize\":4,\"insertSpaces\":false}}",
                      "{\"options\":{\"insertSpaces\":false,\"uri\":\"file:///elsewhere.kest\",\"tabSize\":4}," + doc + "}",
                      "{ " + pretty_doc + " ,\n \"options\" : { \"tabSize\" : 4 , \"insertSpaces\" : false } }"},
                     "\\n\\treturn w * h"});
    // Code action: the context first, its diagnostic on another line and carrying an id of its own.
    const std::string context =
        R"("context":{"diagnostics":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":2}},"message":"m","data":{"id":55}}]})";
    const std::string range = R"("range":{"start":{"line":6,"character":4},"end":{"line":6,"character":4}})";
    cases.push_back({"code_action",
                     {"textDocument/codeAction", "{" + doc + "," + range + "," + context + "}",
                      "{" + context + "," + range + "," + doc + "}",
                      "{ " + context + " ,\n \"range\" :\n { \"start\" : { \"line\" : 6 , \"character\" : 4 } , \"end\" : "
                      "{ \"line\" : 6 , \"character\" : 4 } } , " + pretty_doc + " }"},
                     "Wrap drawing in every frame"});
    // Rename to each key the server reads: the new name must never be read as the key.
    for (const char* name : {"line", "uri", "character", "method", "id", "params", "position", "textDocument",
                             "newName", "jsonrpc", "text", "range", "context"}) {
        const std::string new_name = std::string("\"newName\":\"") + name + "\"";
        cases.push_back({std::string("rename_to_") + name,
                         {"textDocument/rename", "{" + doc + "," + at + "," + new_name + "}",
                          "{" + new_name + "," + at_reversed + "," + doc + "}",
                          std::string("{ \"newName\"\n :\n \"") + name + "\" ,\n " + pretty_at + " , " + pretty_doc + " }"},
                         std::string("\"newText\":\"") + name + "\""});
    }
    return cases;
}

// The whole session of one form of the case's request: every server message, in order.
std::vector<std::string> session(const FieldCase& c, Envelope form, bool reordered_params) {
    const Request& r = c.request;
    const std::string params = form == Envelope::Pretty ? r.pretty : reordered_params ? r.reordered : r.plain;
    const bool notification = r.method == "textDocument/didOpen" || r.method == "textDocument/didChange";
    const std::string message = frame_message(envelope(form, notification ? "" : "5", r.method, params));
    std::string input;
    if (r.method == "initialize") {
        input = message;
    } else {
        input = frame_message(envelope(Envelope::Plain, "1", "initialize", initialize_params()));
    }
    if (r.method == "textDocument/didOpen") {
        input += message;
    } else {
        input += frame_message(envelope(Envelope::Plain, "", "textDocument/didOpen", open_params()));
        if (r.method != "initialize") input += message;
    }
    input += probes();
    const kest::testing::ServerRun run = run_server_process(KEST_LSP_BINARY, input, kTimeBound);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    std::string error;
    std::vector<std::string> bodies = split_frames(run.out, error);
    EXPECT_EQ(error, "");
    return bodies;
}

std::string joined(const std::vector<std::string>& bodies) {
    std::string all;
    for (const std::string& b : bodies) all += b + "\n";
    return all;
}

class KeyOrder : public ::testing::TestWithParam<FieldCase> {};

TEST_P(KeyOrder, EveryFormGetsThePlainAnswers) {
    const FieldCase& c = GetParam();
    const std::vector<std::string> plain = session(c, Envelope::Plain, false);
    ASSERT_NE(joined(plain).find(c.plain_holds), std::string::npos) << joined(plain);
    struct Form { const char* what; Envelope envelope; bool reordered; };
    const Form forms[] = {
        {"params first", Envelope::ParamsFirst, false},
        {"inner key first", Envelope::Plain, true},
        {"params and inner key first", Envelope::ParamsFirst, true},
        {"pretty-printed", Envelope::Pretty, false},
    };
    for (const Form& form : forms) {
        EXPECT_EQ(joined(session(c, form.envelope, form.reordered)), joined(plain)) << form.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, KeyOrder, ::testing::ValuesIn(field_cases()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// How many server messages answer the request `id` (a compact, spaced or initialize reply head).
int answers(const std::vector<std::string>& bodies, const std::string& id) {
    int count = 0;
    for (const std::string& b : bodies) {
        if (b.rfind("{\"jsonrpc\":\"2.0\",\"id\":" + id + ",", 0) == 0 ||
            b.rfind("{\"jsonrpc\": \"2.0\", \"id\": " + id + ",", 0) == 0 ||
            b.rfind("{\n        \"jsonrpc\": \"2.0\",\n        \"id\": " + id + ",", 0) == 0) {
            ++count;
        }
    }
    return count;
}

struct BrokenHeader {
    const char* name;
    std::string bytes;  // a message the reader cannot use, or can only partly
};

void PrintTo(const BrokenHeader& c, std::ostream* out) { *out << c.name; }

std::string repeated(const std::string& text, size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// A whole framed request that a broken header may be followed by.
const std::string kNextRequest =
    frame_message(R"({"jsonrpc":"2.0","id":14,"method":"textDocument/completion","params":{}})");

std::vector<BrokenHeader> broken_headers() {
    const std::string body = R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///w/x.kest"},"position":{"line":0,"character":0}}})";
    const std::string length = std::to_string(body.size());
    // A didOpen whose text holds an é (two bytes), framed by a client that counted characters.
    const std::string accented =
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/e.kest","text":"// caf)"
        "\xc3\xa9"
        R"(\n"}}})";
    return {
        {"negative_length", "Content-Length: -" + length + "\r\n\r\n" + body},
        {"length_not_a_number", "Content-Length: twelve\r\n\r\n" + body},
        {"empty_length", "Content-Length:\r\n\r\n" + body},
        {"length_beyond_32_bits", "Content-Length: 4294967296\r\n\r\n" + body},
        {"no_length_header", "Content-Type: application/vscode-jsonrpc\r\n\r\n" + body},
        {"garbage_line", "\x01 garbage \xff\r\n" + body},
        {"one_byte_short", "Content-Length: " + std::to_string(accented.size() - 1) + "\r\n\r\n" + accented},
        {"request_one_byte_short", "Content-Length: " + std::to_string(body.size() - 1) + "\r\n\r\n" + body},
        // A length announced too long takes the start of the next message with it; what
        // follows the body's object is read again as the next header.
        {"request_one_byte_long", "Content-Length: " + std::to_string(body.size() + 1) + "\r\n\r\n" + body},
        {"request_thirty_bytes_long", "Content-Length: " + std::to_string(body.size() + 30) + "\r\n\r\n" + body},
        // What goes back is passed over line by line, each line at its own cost.
        {"too_long_over_many_stray_lines",
         "Content-Length: " + std::to_string(body.size() + 300000) + "\r\n\r\n" + body + repeated("x\n", 150000)},
        {"length_covering_the_next_request",
         "Content-Length: " + std::to_string(body.size() + kNextRequest.size() + 20) + "\r\n\r\n" + body +
             kNextRequest},
        // Header names are read in any letter case: this one is no fault at all.
        {"lower_case_name", "content-length: " + length + "\r\n\r\n" + body},
        {"upper_case_name", "CONTENT-LENGTH: " + length + "\r\n\r\n" + body},
    };
}

class BrokenHeaders : public ::testing::TestWithParam<BrokenHeader> {};

TEST_P(BrokenHeaders, CostAtMostTheirOwnMessage) {
    const BrokenHeader& c = GetParam();
    const std::string input =
        frame_message(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") + c.bytes +
        frame_message(R"({"jsonrpc":"2.0","id":11,"method":"textDocument/completion","params":{}})") +
        frame_message(R"({"jsonrpc":"2.0","id":12,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///w/x.kest"}}})") +
        frame_message(R"({"jsonrpc":"2.0","id":13,"method":"shutdown"})") +
        frame_message(R"({"jsonrpc":"2.0","method":"exit"})");
    const kest::testing::ServerRun run = run_server_process(KEST_LSP_BINARY, input, kTimeBound);
    ASSERT_FALSE(run.timed_out);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    std::string error;
    const std::vector<std::string> bodies = split_frames(run.out, error);
    EXPECT_EQ(error, "");
    for (const char* id : {"1", "11", "12", "13"}) EXPECT_EQ(answers(bodies, id), 1) << "request " << id << "\n" << joined(bodies);
    // The broken request itself is answered at most once, and never under another id.
    EXPECT_LE(answers(bodies, "10"), 1) << joined(bodies);
    // A request that a too long length took along is still answered.
    if (c.bytes.find(kNextRequest) != std::string::npos) {
        EXPECT_EQ(answers(bodies, "14"), 1) << joined(bodies);
    }
    for (const std::string& b : bodies) {
        const bool known = answers({b}, "1") + answers({b}, "10") + answers({b}, "11") + answers({b}, "12") +
                               answers({b}, "13") + answers({b}, "14") + answers({b}, "null") ==
                           1;
        EXPECT_TRUE(known || b.find("publishDiagnostics") != std::string::npos) << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Framing, BrokenHeaders, ::testing::ValuesIn(broken_headers()),
                         [](const ::testing::TestParamInfo<BrokenHeader>& info) { return info.param.name; });

}  // namespace
