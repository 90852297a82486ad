// The server object: all state of the process, the message loop and the handlers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/text/source_map.h"
#include "lsp/json_text.h"
#include "lsp/source_cache.h"

namespace kest::lsp {

// One entry of a published diagnostics list (0-based positions, columns in bytes;
// converted to UTF-16 units when published).
struct LspDiagnostic {
    int32_t start_line = 0;
    int32_t start_character = 0;
    int32_t end_line = 0;
    int32_t end_character = 0;
    int32_t severity = 1;  // 1 error, 2 warning
    std::string message;
    std::string source = "kest";
};

// The entry for a diagnostic at a 1-based line and column: every range covers
// 11 characters on that line, whatever the diagnostic's own length.
LspDiagnostic make_lsp_diagnostic(int line, int column, int severity, std::string message);

// Where a top-level declaration's name stands (columns in bytes); an empty uri
// means none was found.
struct DefinitionLocation {
    std::string uri;
    int32_t start_line = 0;
    int32_t start_character = 0;
    int32_t end_line = 0;
    int32_t end_character = 0;
};

// One other source of the workspace: an open document, or a file read from disk,
// whose tokens `cached` keeps between requests.
struct WorkspaceSource {
    std::string uri;
    const std::string* text = nullptr;  // valid until the documents or the next scan change
    std::shared_ptr<const CachedSource> cached;
};

// The occurrences of one name in one document, for a references or rename reply.
struct FileOccurrences {
    std::string uri;
    const std::string* text = nullptr;
    std::vector<Occurrence> found;
    std::shared_ptr<const CachedSource> keep;  // owns `text` for a file read from disk
    // How `found` was searched, so that the renamed text can be searched the same way.
    enum Search { Scoped, Importer, Free } search = Scoped;
    std::string module;  // Importer: the module the name comes from
};

struct BytePosition;

// What the word at a position names, for hover and definition.
struct WordMeaning {
    enum Kind {
        AsWritten,   // no scope or type tells: a top-level name, a builtin, a word in a comment
        Local,       // a local, parameter or pattern binding
        Member,      // a field or method of the document's own type `type`
        LibraryMember,  // a member of a builtin type, or of a receiver whose type is not known
        NoDeclaration,  // a field initialiser, a named argument, a path member: nothing top-level
    } kind = AsWritten;
    std::string name;
    Occurrence binding;  // Local: where it is bound
    std::string type;    // Member: the type or trait
    bool declaration = false;  // Member: the cursor is on the member's own declaration
    Occurrence at;             // where the word stands
};

class LspServer {
public:
    // Talks on standard input and output.
    LspServer();
    // Talks on the given streams (tests drive the handlers through these).
    LspServer(std::istream& in, std::ostream& out);
    ~LspServer();
    LspServer(const LspServer&) = delete;
    LspServer& operator=(const LspServer&) = delete;

    void run();
    std::string read_message();
    void send(const std::string& body);
    // Takes the message by value: a document's text stays inside it until needed.
    void handle_message(std::string body);

    // Compact replies: {"jsonrpc":"2.0","id":N,"result":R} and the same with null;
    // the id is written as the client wrote it.
    void send_result(const RequestId& id, const std::string& result);
    void send_null_result(const RequestId& id);
    // The error answer of a request: {"jsonrpc":"2.0","id":N,"error":{"code":C,"message":M}}.
    void send_error(const RequestId& id, int code, const std::string& message);

    // Lifecycle.
    void handle_initialize(const RequestId& id, const std::string& params);
    void handle_shutdown(const RequestId& id);

    // Document notifications.
    void handle_did_open(const std::string& params);
    void handle_did_change(const std::string& params);
    void handle_did_close(const std::string& params);
    void analyze_document(const std::string& uri);
    // Analyses, in the order they first changed, the documents whose newest text
    // has not been analysed yet.
    void analyze_pending();
    void publish_diagnostics(const std::string& uri, const std::vector<LspDiagnostic>& diagnostics);

    // Requests: each writes exactly one framed reply.
    void handle_hover(const RequestId& id, const std::string& params);
    void handle_completion(const RequestId& id, const std::string& params);
    void handle_definition(const RequestId& id, const std::string& params);
    void handle_references(const RequestId& id, const std::string& params);
    void handle_formatting(const RequestId& id, const std::string& params);
    void handle_rename(const RequestId& id, const std::string& params);
    void handle_code_action(const RequestId& id, const std::string& params);
    void handle_inlay_hint(const RequestId& id, const std::string& params);
    void handle_semantic_tokens(const RequestId& id, const std::string& params);
    void handle_folding_range(const RequestId& id, const std::string& params);

    // Hover text ready for a JSON string ("" when there is nothing to show), and
    // the declaration a definition request finds.
    std::string hover_markdown(const std::string& uri, int32_t line, int32_t character) const;
    WordMeaning word_meaning(const std::string& uri, int32_t line, int32_t character) const;
    DefinitionLocation find_definition(const std::string& uri, int32_t line, int32_t character) const;

    // The other open documents, then the .kest files under the workspace root,
    // as (URI, text) pairs; the current document is never among them.
    std::vector<std::pair<std::string, std::string>> workspace_sources(const std::string& current_uri) const;
    // The same sources without copying their texts; disk files come with their tokens.
    std::vector<WorkspaceSource> workspace_source_list(const std::string& current_uri) const;

    // Where the name at a position of an open document is meant, in that document and
    // in the workspace; `refusal` says why a rename could not be whole.
    void narrow_members(const std::string& uri, const std::string& text, bool text_parses,
                        const OccurrenceTarget& target, std::vector<Occurrence>& found, std::string& refusal) const;
    std::vector<FileOccurrences> name_occurrences(const std::string& uri, const std::string& text,
                                                  const BytePosition& at, OccurrenceTarget& target,
                                                  std::string& refusal) const;
    // Why the rename of `files` to `new_name` may not be sent: it would take a name
    // already meant where an occurrence stands, or publish an error the documents did
    // not have; "" when it may.
    std::string rename_refusal(const std::vector<FileOccurrences>& files, const OccurrenceTarget& target,
                               const std::string& new_name) const;

    // URI exactly as the client wrote it (escapes not decoded) -> full text, decoded.
    std::unordered_map<std::string, std::string> documents;
    // URI -> last syntax tree of the document that parsed without a syntax error.
    std::unordered_map<std::string, std::unique_ptr<frontend::AstModule>> modules;
    // URI -> how positions of the stored tree (those of the rewritten text) map back to
    // the text the tree was parsed from.
    std::unordered_map<std::string, frontend::SourceMap> module_positions;
    // URI -> whether the stored text parsed without a syntax error when it was analysed
    // (its tree in `modules` is then that of the current text).
    std::unordered_map<std::string, bool> text_parsed;
    // The same question for any stored text; one that was never analysed is parsed here.
    bool current_text_parses(const std::string& uri, const std::string& text) const;
    // URIs whose current text did not parse, so that their stored tree is an older one's.
    std::unordered_set<std::string> stale_modules;
    std::string root_path;
    bool running = true;
    bool initialized = false;

private:
    // Whether the next message has already arrived, so that reading it costs no wait.
    bool input_waiting() const;
    // A changed document is analysed at once, or, inside the message loop, once the
    // run of changes it belongs to has ended.
    void document_changed(const std::string& uri);
    // didOpen (`change` false) and didChange: the text of `params` becomes the
    // document's. With `message` (the message `params` lies in) and analysis
    // waiting, the message is kept and the text decoded only when it is needed.
    void store_text(std::string_view params, bool change, std::string* message);
    // The document's kept text, if any, decoded into `documents`.
    void decode_stored_text(const std::string& uri);

    std::istream* in_;
    // Bytes read past a body whose length was announced too long: the start of the
    // next message, read again before the stream.
    // Read from `unread_at_` on, so that taking a line costs the line, not the rest.
    std::string unread_;
    size_t unread_at_ = 0;
    size_t unread_size() const { return unread_.size() - unread_at_; }
    bool read_line(std::string& line);
    size_t read_bytes(char* into, size_t count);
    std::ostream* out_;
    // Files of the workspace read from disk, kept so that unchanged ones are not read
    // and lexed again by every references or rename request.
    mutable SourceCache disk_sources_;
    // Inside `run`: analysis waits until no more input is waiting or a message other
    // than a document change comes, so a burst of changes is analysed once.
    bool defer_analysis_ = false;
    std::vector<std::string> pending_analysis_;    // in the order they first changed
    std::unordered_set<std::string> pending_uris_;  // the same, still due
    // URI -> the newest text of a due document, still undecoded inside its message.
    struct UndecodedText {
        std::string message;
        size_t offset = 0;
        size_t length = 0;
    };
    std::unordered_map<std::string, UndecodedText> undecoded_;
    // URI -> the error messages its text published, and which text that was: a rename
    // compares its result against them without analysing the old text again.
    struct KnownErrors {
        size_t text_hash = 0;
        std::vector<std::string> messages;
    };
    mutable std::unordered_map<std::string, KnownErrors> known_errors_;
    std::vector<std::string> errors_before(const std::string& uri, const std::string& text) const;
    // The path of a URI as the user knows it: under the workspace root, from there.
    std::string shown_path(const std::string& uri) const;
    std::string clash_refusal(const FileOccurrences& file, const OccurrenceTarget& target,
                              const std::string& new_name, const std::string& new_text,
                              const std::vector<Occurrence>& renamed) const;
};

}  // namespace kest::lsp
