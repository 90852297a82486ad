// Where a string literal and an interpolation inside it end: the one definition shared by
// the lexer, the beginner rewriting, the formatter and the references search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

    // Results by byte offset: open addressing, since a scan may remember one per byte.
    template <class Value>
    class Table {
    public:
        const Value* find(std::size_t key) const {
            if (keys_.empty()) return nullptr;
            for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
                if (keys_[i] == key) return &values_[i];
                if (keys_[i] == no_position) return nullptr;
            }
        }
        void insert(std::size_t key, const Value& value) {
            if ((count_ + 1) * 2 > keys_.size()) grow();
            std::size_t i = slot(key);
            while (keys_[i] != no_position && keys_[i] != key) i = (i + 1) & mask_;
            if (keys_[i] == no_position) ++count_;
            keys_[i] = key;
            values_[i] = value;
        }

    private:
        // Fibonacci hashing: offsets that repeat with a fixed stride (a document made of
        // one repeated block) still spread over the whole table.
        std::size_t slot(std::size_t key) const {
            return static_cast<std::size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ULL) >> shift_);
        }
        void grow() {
            std::vector<std::size_t> old_keys = std::move(keys_);
            std::vector<Value> old_values = std::move(values_);
            const std::size_t size = old_keys.empty() ? 64 : old_keys.size() * 2;
            keys_.assign(size, no_position);
            values_.assign(size, Value{});
            mask_ = size - 1;
            shift_ = 64;
            for (std::size_t bits = size; bits > 1; bits >>= 1) --shift_;
            count_ = 0;
            for (std::size_t i = 0; i < old_keys.size(); ++i) {
                if (old_keys[i] != no_position) insert(old_keys[i], old_values[i]);
            }
        }
        std::vector<std::size_t> keys_;
        std::vector<Value> values_;
        std::size_t count_ = 0;
        std::size_t mask_ = 0;
        int shift_ = 64;
    };

    struct Frame {
        Frame(Task t, std::size_t s) : start(s), task(t) {}
        std::size_t start;
        std::size_t at = no_position;  // offset the awaited sub-result starts at
        Walk walk;                     // walk flags gathered so far
        Task task;
        uint8_t stage = 0;             // 0 scanning; otherwise waiting for a sub-result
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
    Table<Walk> walks_;
    Table<Str> strs_;
    std::vector<Frame> stack_;
    // Last scan for a '}' or a line feed: every offset in [from, found] has the same answer.
    std::size_t brace_scan_from_ = no_position;
    std::size_t brace_scan_found_ = no_position;
};

}  // namespace kest::frontend
