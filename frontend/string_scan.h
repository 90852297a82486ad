// Where a string literal and an interpolation inside it end: the one definition shared by
// the lexer, the beginner rewriting, the formatter and the references search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kest::frontend {

inline constexpr std::size_t no_position = static_cast<std::size_t>(-1);

// Does the opening brace at `open` start an interpolation? On true `*close` receives the
// offset of the matching closing brace. `unclosed` may be null; when given (set to
// no_position by the caller) it may receive the offset of the opening quote of a string
// nested in the braces that looks unclosed.
bool match_interpolation_brace(std::string_view text, std::size_t open, std::size_t* close,
                               std::size_t* unclosed = nullptr);

// Offset of the closing quote of the string literal whose opening quote is at `quote`,
// or no_position when the string does not close on its line.
std::size_t find_string_end(std::string_view text, std::size_t quote);

// Copy without leading and trailing C white space (blank, \t, \n, \v, \f, \r).
std::string trim(std::string_view text);

// The same questions for many offsets of one text. Braces inside strings inside braces
// make the answers depend on each other; a scanner remembers every answer it has worked
// out, so that any sequence of questions about one text costs time linear in the text,
// and it keeps its own stack, so that nesting depth never reaches the call stack.
// The text must outlive the scanner.
class InterpolationScanner {
public:
    explicit InterpolationScanner(std::string_view text) : text_(text) {}

    bool match(std::size_t open, std::size_t* close, std::size_t* unclosed = nullptr);
    std::size_t string_end(std::size_t quote);

private:
    enum class Stop : uint8_t {
        Close,           // a closing brace at depth 0
        Unmatched,       // a closing parenthesis or bracket below depth 0
        LineBreak,       // a line feed or carriage return
        UnclosedNested,  // a nested string left open; `stop` is its quote
        Fail,            // any other reason not to be an interpolation
    };

    // The walk over the inside of braces from some offset at relative depth 0.
    struct Walk {
        std::size_t stop = no_position;
        Stop reason = Stop::Fail;
        bool bad = false;        // a lone colon or an assignment-like equals sign was seen
        bool nonblank = false;   // something other than white space was seen
        std::size_t pending = no_position;  // last nested quote whose string holds a '}'
    };

    // The walk over a string nested in braces, from the byte after its quote.
    struct Str {
        std::size_t end = no_position;  // closing quote, or no_position when unclosed
        bool has_rbrace = false;        // a '}' lies between the start and `end`
    };

    enum class Task : uint8_t { Walk, Str };

    struct Frame {
        Frame(Task t, std::size_t s) : task(t), start(s) {}
        Task task;
        std::size_t start;
        int stage = 0;                 // 0 scanning; otherwise waiting for a sub-result
        std::size_t at = no_position;  // offset the awaited sub-result starts at
        Walk walk;                     // walk flags gathered so far
        bool has_rbrace = false;       // string flag gathered so far
    };

    const Walk& walk_from(std::size_t pos);
    const Str& str_from(std::size_t pos);
    void solve(Task task, std::size_t pos);
    // Runs the top frame until it needs a sub-result it does not know yet (pushed) or
    // finishes (popped and remembered).
    void step();
    bool step_walk(Frame& f);
    bool step_str(Frame& f);
    void finish_walk(Frame& f, std::size_t stop, Stop reason);
    void finish_str(Frame& f, std::size_t end);
    bool quote_may_open(std::size_t quote) const;
    bool brace_before_line_feed(std::size_t from);

    std::string_view text_;
    std::unordered_map<std::size_t, Walk> walks_;
    std::unordered_map<std::size_t, Str> strs_;
    std::vector<Frame> stack_;
    // Last scan for a '}' or a line feed: every offset in [from, found] has the same answer.
    std::size_t brace_scan_from_ = no_position;
    std::size_t brace_scan_found_ = no_position;
};

}  // namespace kest::frontend
