// The collector every front-end stage reports problems to.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest::frontend {

enum class DiagnosticKind : int32_t {
    Error = 0,
    Warning = 1,
    Note = 2,
    Help = 3,
};

// A secondary location of a diagnostic, such as where a value was moved.
struct RelatedNote {
    int32_t line = 0;    // 1-based
    int32_t column = 0;  // 1-based, in bytes
    int32_t length = 0;
    std::string label;
};

struct Diagnostic {
    DiagnosticKind kind = DiagnosticKind::Error;
    std::string message;  // a lower-case sentence; names in single quotes
    int32_t line = 1;
    int32_t column = 1;  // in bytes
    int32_t length = 1;
    std::string code;  // e.g. "B0001"; usually empty
    std::string help;
    std::string suggestion;
    std::vector<RelatedNote> related;
    std::string file;  // stamped by the engine when added
};

// Lives for one analysis; stages hold a non-owning pointer to it. Reporting never
// fails and never throws; nothing is merged, removed or reordered.
class DiagnosticEngine {
public:
    std::vector<Diagnostic> diagnostics;
    std::string primary_file;
    std::vector<std::string> primary_lines;
    bool friendly = false;  // beginner wording of the commonest errors
    std::string current_file;
    std::vector<std::pair<std::string, std::vector<std::string>>> extra_sources;

    // Rewritten into beginner wording when `friendly` is on.
    void error(std::string message, int32_t line, int32_t column, int32_t length = 1);
    void warning(std::string message, int32_t line, int32_t column, int32_t length = 1);
    void note(std::string message, int32_t line, int32_t column, int32_t length = 1);
    void help(std::string message, int32_t line, int32_t column, int32_t length = 1);
    void error_with_code(std::string code, std::string message, int32_t line, int32_t column, int32_t length = 1);
    void error_with_help(std::string message, std::string help, int32_t line, int32_t column, int32_t length = 1);
    void error_with_suggestion(std::string message, std::string suggestion, int32_t line, int32_t column,
                               int32_t length = 1);
    void report(DiagnosticKind kind, std::string message, int32_t line, int32_t column, int32_t length,
                std::string code, std::string help, std::string suggestion, std::vector<RelatedNote> related);

    // Appends to the last diagnostic; ignored when there is none. The label is
    // stored as passed.
    void add_related(int32_t line, int32_t column, int32_t length, std::string label);

    // Stamps current_file, removes the reserved-word prefix from the texts a user
    // reads (not from the code), and appends.
    void push(Diagnostic diagnostic);

    bool has_errors() const;
    bool has_warnings() const;
    bool has_diagnostics() const { return !diagnostics.empty(); }
    int error_count() const;
    int warning_count() const;

    // Source lines quoted by render_text.
    void set_source(std::string file, std::string_view text);
    void add_source(std::string file, std::string_view text);
    // The primary lines for an empty or unknown name.
    const std::vector<std::string>& lines_of(std::string_view file) const;
    // "" for a line number below 1 or past the end.
    std::string source_line(std::string_view file, int32_t line) const;

    void render_text(std::ostream& out) const;
    // One JSON object with the schema "kest.diagnostics.v1", then a line feed.
    std::ostream& render_json(std::ostream& out) const;
};

// The 1-based line of a list; "" outside it.
std::string line_at(const std::vector<std::string>& lines, int32_t line);

// Cuts at every line feed (dropped); a carriage return before it stays; a text
// ending in a line feed gives no empty last line.
std::vector<std::string> split_source_lines(std::string_view text);

// The body of a JSON string for the text, without the quotes. Every control
// character is escaped, so the result is always valid JSON.
std::string json_escape(std::string_view text);

}  // namespace kest::frontend
