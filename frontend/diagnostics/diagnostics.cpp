/*
 * Collects diagnostics in the order they are reported and keeps the source lines that reports
 * quote. The reporting methods build a record with make and hand it to push, which stamps the
 * current file, cleans the texts and appends it. Beginner wording is applied on the way by error()
 * alone, when `friendly` is set. Related notes can be attached afterwards, but they go to the
 * newest record, so add_related must directly follow the report it belongs to. Sources are split
 * into lines once, when registered, and looked up later by file name and 1-based line number.
 */
#include "frontend/diagnostics/diagnostics.h"

#include <algorithm>

#include "frontend/lexer/reserved_words.h"

namespace kest::frontend {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first '...' of the message, quotes included, or "that name".
struct QuotedName {
    std::string text;
    // False for the fallback text, which has no quotes to strip.
    bool from_message = false;
};

// Takes the text between the first two single quotes, so "undeclared identifier 'foo'" gives 'foo'
// with its quotes. With fewer than two quotes the fallback is used.
QuotedName quoted_name(std::string_view message) {
    const std::size_t open = message.find('\'');
    if (open != std::string_view::npos) {
        const std::size_t close = message.find('\'', open + 1);
        if (close != std::string_view::npos) {
            return {std::string(message.substr(open, close - open + 1)), true};
        }
    }
    return {"that name", false};
}

// Beginner wording of the commonest errors; the first matching rule wins and a
// message matching none stays as it is.
void apply_friendly_wording(Diagnostic& d) {
    // A copy is needed because d.message is overwritten below while the help texts are still cut
    // from the old wording.
    const std::string original = d.message;
    const QuotedName name = quoted_name(original);
    if (contains(original, "before its definition")) {
        d.message = "You're using " + name.text + " before it has a value.";
        d.code = "B0002";
        d.help = "Move its `let` line above this use.";
    } else if (contains(original, "undeclared identifier") || contains(original, "undeclared function")) {
        d.message = "I don't know " + name.text + " yet.";
        d.code = "B0001";
        // Keeps the hint from "did you mean" to the end of the message, so the suggested spelling
        // survives the rewording.
        const std::size_t hint = original.find("did you mean");
        if (hint != std::string::npos) {
            d.help = "Check the spelling: " + original.substr(hint) + ".";
        } else {
            d.help = "Define it with `let`, or check that it is written the same way everywhere.";
        }
    } else if (contains(original, "immutable variable")) {
        d.message = "You're changing " + name.text + ", but it was made with plain `let`, so it can't change.";
        d.code = "B0005";
        // The help shows code to type, so the quotes have to go. The flag protects the fallback:
        // stripping "that name" would leave "hat nam". The size check asks for at least one
        // character between the quotes.
        const bool strip_quotes = name.from_message && name.text.size() >= 3;
        const std::string bare = strip_quotes ? name.text.substr(1, name.text.size() - 2) : name.text;
        d.help = "Write `let mut " + bare + " = ...` where it is first made.";
    } else if (contains(original, "type mismatch") || contains(original, "invalid binary operator operands")) {
        d.message = "These two values don't fit together yet.";
        d.code = "B0004";
        // The new message drops the details, so the full original wording moves into the help.
        d.help = original;
    }
}

// Leaves file, code, help, suggestion and related notes at their defaults; callers fill in what
// they have, and push sets the file.
Diagnostic make(DiagnosticKind kind, std::string message, int32_t line, int32_t column, int32_t length) {
    Diagnostic d;
    d.kind = kind;
    d.message = std::move(message);
    d.line = line;
    d.column = column;
    d.length = length;
    return d;
}

}  // namespace

void DiagnosticEngine::error(std::string message, int32_t line, int32_t column, int32_t length) {
    Diagnostic d = make(DiagnosticKind::Error, std::move(message), line, column, length);
    // Must run before push, since the rules match the wording as the caller passed it. A match
    // also sets the code and help.
    if (friendly) apply_friendly_wording(d);
    push(std::move(d));
}

void DiagnosticEngine::warning(std::string message, int32_t line, int32_t column, int32_t length) {
    push(make(DiagnosticKind::Warning, std::move(message), line, column, length));
}

void DiagnosticEngine::note(std::string message, int32_t line, int32_t column, int32_t length) {
    push(make(DiagnosticKind::Note, std::move(message), line, column, length));
}

void DiagnosticEngine::help(std::string message, int32_t line, int32_t column, int32_t length) {
    push(make(DiagnosticKind::Help, std::move(message), line, column, length));
}

// Skips the beginner wording, which could replace the given code with one of its own.
void DiagnosticEngine::error_with_code(std::string code, std::string message, int32_t line, int32_t column,
                                       int32_t length) {
    Diagnostic d = make(DiagnosticKind::Error, std::move(message), line, column, length);
    d.code = std::move(code);
    push(std::move(d));
}

void DiagnosticEngine::error_with_help(std::string message, std::string help, int32_t line, int32_t column,
                                       int32_t length) {
    Diagnostic d = make(DiagnosticKind::Error, std::move(message), line, column, length);
    d.help = std::move(help);
    push(std::move(d));
}

void DiagnosticEngine::error_with_suggestion(std::string message, std::string suggestion, int32_t line,
                                             int32_t column, int32_t length) {
    Diagnostic d = make(DiagnosticKind::Error, std::move(message), line, column, length);
    d.suggestion = std::move(suggestion);
    push(std::move(d));
}

// Sets all the optional parts at once, for any kind. The file is not a parameter: push takes it
// from current_file.
void DiagnosticEngine::report(DiagnosticKind kind, std::string message, int32_t line, int32_t column,
                              int32_t length, std::string code, std::string help, std::string suggestion,
                              std::vector<RelatedNote> related) {
    Diagnostic d = make(kind, std::move(message), line, column, length);
    d.code = std::move(code);
    d.help = std::move(help);
    d.suggestion = std::move(suggestion);
    d.related = std::move(related);
    push(std::move(d));
}

void DiagnosticEngine::add_related(int32_t line, int32_t column, int32_t length, std::string label) {
    // With nothing reported yet there is no record to attach to, and the note is dropped.
    if (diagnostics.empty()) return;
    diagnostics.back().related.push_back(RelatedNote{line, column, length, std::move(label)});
}

// The single place where records enter the list, so both reports see cleaned texts. Any file
// already set on the record is overwritten, which means current_file must be right before a
// problem is reported.
void DiagnosticEngine::push(Diagnostic diagnostic) {
    diagnostic.file = current_file;
    diagnostic.message = strip_reserved_prefix(diagnostic.message);
    diagnostic.help = strip_reserved_prefix(diagnostic.help);
    diagnostic.suggestion = strip_reserved_prefix(diagnostic.suggestion);
    for (RelatedNote& note : diagnostic.related) note.label = strip_reserved_prefix(note.label);
    diagnostics.push_back(std::move(diagnostic));
}

bool DiagnosticEngine::has_errors() const { return error_count() > 0; }

bool DiagnosticEngine::has_warnings() const { return warning_count() > 0; }

// Counted afresh from the list on each call, so there is no separate counter to keep in step.
// Warnings, notes and help entries do not count as errors.
int DiagnosticEngine::error_count() const {
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.kind == DiagnosticKind::Error; }));
}

int DiagnosticEngine::warning_count() const {
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.kind == DiagnosticKind::Warning; }));
}

// Name and lines are replaced together, because lines_of matches on the name to find the lines.
// The text is copied, so the caller's buffer may go away afterwards.
void DiagnosticEngine::set_source(std::string file, std::string_view text) {
    primary_file = std::move(file);
    primary_lines = split_source_lines(text);
}

void DiagnosticEngine::add_source(std::string file, std::string_view text) {
    // Adding a known name again replaces its lines, which keeps one entry per name.
    for (auto& [name, lines] : extra_sources) {
        if (name == file) {
            lines = split_source_lines(text);
            return;
        }
    }
    extra_sources.emplace_back(std::move(file), split_source_lines(text));
}

// Returns a reference to the engine's own list, so a later set_source or add_source can change
// what it shows. An empty name means the primary file, whose name also wins over an extra source
// called the same. A name that was never added gives the primary lines too.
const std::vector<std::string>& DiagnosticEngine::lines_of(std::string_view file) const {
    if (file.empty() || file == primary_file) return primary_lines;
    for (const auto& [name, lines] : extra_sources) {
        if (name == file) return lines;
    }
    return primary_lines;
}

std::string DiagnosticEngine::source_line(std::string_view file, int32_t line) const {
    return line_at(lines_of(file), line);
}

std::string line_at(const std::vector<std::string>& lines, int32_t line) {
    if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return "";
    return lines[static_cast<std::size_t>(line) - 1];
}

// A line feed ends a line and does not start another: "a\n\nb\n" gives "a", "" and "b", and empty
// text gives no lines. A carriage return before the line feed stays part of the line.
std::vector<std::string> split_source_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace kest::frontend
