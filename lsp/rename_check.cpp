// The checks a rename passes before it is sent.
#include "lsp/rename_check.h"

#include <algorithm>
#include <map>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/pipeline.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/lexer/lexer.h"
#include "frontend/syntax/parser.h"

namespace kest::lsp {

using frontend::Token;
using frontend::TokenKind;

// The text that one edit writes over the old name. A shorthand becomes `field: local`, field
// first: renaming `x` to `y` in `P { x }` writes `y: x` for a field and `x: y` for a local.
// apply_rename computes its offset from this order and the two bytes of ": ", so the two must
// change together.
std::string rename_edit_text(const Occurrence& o, bool member, const std::string& old_name,
                             const std::string& new_name) {
    if (!o.shorthand) return new_name;
    return member ? new_name + ": " + old_name : old_name + ": " + new_name;
}

// Builds the new text in one forward pass: the stretch before each occurrence is copied, then the
// edit is written. `renamed`, which may be null, runs parallel to `found` and receives where each
// name stands in the new text.
std::string apply_rename(const std::string& text, const std::vector<Occurrence>& found, bool member,
                         const std::string& old_name, const std::string& new_name,
                         std::vector<Occurrence>* renamed) {
    // Line starts of the old text; an edit stays on its line, so lines keep their numbers.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    // Indices are sorted rather than the occurrences, so that `renamed` can keep the caller's
    // order while the pass goes forward through the text.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (found[a].line != found[b].line) return found[a].line < found[b].line;
        return found[a].character < found[b].character;
    });
    // An occurrence that does not hold the old name is left alone, and marked at line -1.
    if (renamed) renamed->assign(found.size(), Occurrence(-1, -1));
    std::string out;
    out.reserve(text.size() + found.size() * (new_name.size() + old_name.size() + 2));
    size_t copied = 0;
    int32_t line = -1;
    int64_t shift = 0;  // bytes the edits so far have added on the current line
    for (size_t index : order) {
        const Occurrence& o = found[index];
        if (o.line < 0 || static_cast<size_t>(o.line) >= starts.size() || o.character < 0) continue;
        const size_t at = starts[o.line] + static_cast<size_t>(o.character);
        // After an edit `copied` stands behind the old name, so a duplicate or overlapping
        // occurrence has `at < copied` and is skipped. Without that test `at - copied` below would
        // wrap around.
        if (at < copied || at + old_name.size() > text.size() || text.compare(at, old_name.size(), old_name) != 0)
            continue;
        // Columns count from the line's start, so bytes added on an earlier line do not move
        // anything on this one.
        if (o.line != line) {
            line = o.line;
            shift = 0;
        }
        out.append(text, copied, at - copied);
        const std::string written = rename_edit_text(o, member, old_name, new_name);
        // `shift` must still hold only the edits to the left here, which is why it is updated
        // afterwards. For a local `x` at column 4 of `P { x }`, the offset is 1 + 2, so the new
        // name is recorded at column 7 of `P { x: y }`.
        if (renamed) {
            // Where the new name lands: first, or after "old: " for a renamed local.
            const size_t offset = o.shorthand && !member ? old_name.size() + 2 : 0;
            (*renamed)[index] = o;
            (*renamed)[index].character = static_cast<int32_t>(o.character + shift + static_cast<int64_t>(offset));
        }
        out += written;
        // Renaming `a` to `long` in `a + a` makes the shift 3 after the first edit, so the second
        // name moves from column 4 to column 7. A shorter new name makes the shift negative.
        shift += static_cast<int64_t>(written.size()) - static_cast<int64_t>(old_name.size());
        copied = at + old_name.size();
    }
    // The rest after the last edit, or the whole text when no occurrence was usable.
    out.append(text, copied, std::string::npos);
    return out;
}

// Error messages of the text, in the order reported and without positions, since edits move
// columns and first_new_error compares by wording alone. Warnings and other kinds are left out.
std::vector<std::string> analysis_errors(const std::string& text) {
    std::vector<std::string> errors;
    try {
        frontend::Lexer lexer(text, true);
        frontend::DiagnosticEngine parse_engine;
        frontend::Parser parser(lexer.tokenize(), &parse_engine);
        std::unique_ptr<frontend::AstModule> module = parser.parse_module();
        for (const frontend::Diagnostic& d : parse_engine.diagnostics)
            if (d.kind == frontend::DiagnosticKind::Error) errors.push_back(d.message);
        // Analysis runs only on a module that parsed without errors, so a list holds either syntax
        // errors or semantic ones, not a mix.
        if (!module || parse_engine.has_errors()) return errors;
        frontend::DiagnosticEngine engine;
        frontend::SemanticAnalyzer analyzer(&engine);
        frontend::analyze_module(analyzer, module.get());
        for (const frontend::Diagnostic& d : engine.diagnostics)
            if (d.kind == frontend::DiagnosticKind::Error) errors.push_back(d.message);
    } catch (...) {
        // A text the front end cannot take publishes nothing either.
    }
    // Messages gathered before an exception are still returned. An empty list therefore means
    // either no errors or a text on which the front end threw before any was collected.
    return errors;
}

namespace {

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Replaces whole words only: `x` to `y` turns "x max x1" into "y max x1". The replacement goes to
// `out` and is not searched again, so `to` may contain `from`.
std::string replace_word(const std::string& text, const std::string& from, const std::string& to) {
    // An empty word is found at every position without moving `i` forward, so the loop would not
    // end.
    if (from.empty()) return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find(from, i);
        if (at == std::string::npos) break;
        const size_t end = at + from.size();
        const bool whole = (at == 0 || !is_word_byte(text[at - 1])) && (end >= text.size() || !is_word_byte(text[end]));
        out.append(text, i, at - i);
        out += whole ? to : from;
        // Going on behind a rejected match loses nothing when `from` is a name: a whole word
        // cannot start inside a run of word bytes.
        i = end;
    }
    out.append(text, i, std::string::npos);
    return out;
}

}  // namespace

namespace {

// A did-you-mean follows the names in scope, which the rename changes: the error it
// hangs on is the same one with it, without it, or naming another name.
std::string without_suggestion(const std::string& message) {
    // Only a suggestion that ends the message is cut: "unknown 'foo'; did you mean 'fob'?" becomes
    // "unknown 'foo'".
    const size_t at = message.rfind("; did you mean '");
    if (at == std::string::npos || message.size() < 2 || message.compare(message.size() - 2, 2, "'?") != 0)
        return message;
    return message.substr(0, at);
}

// The old name read as the new only inside the message's quotes, where it names things.
std::string replace_quoted_word(const std::string& text, const std::string& from, const std::string& to) {
    // Quotes are paired from left to right. With `a` renamed to `b`, "a value 'a'" becomes "a
    // value 'b'". From a quote without a partner on, the text is copied unchanged.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('\'', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('\'', open + 1);
        if (close == std::string::npos) break;
        out.append(text, i, open + 1 - i);
        out += replace_word(text.substr(open + 1, close - open - 1), from, to);
        out += '\'';
        i = close + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

}  // namespace

// Returns the first message of `after` that no message of `before` accounts for, as it was
// written, or "" when all are matched. Each old message accounts for one new message at most, so
// an error reported once before and twice after counts as new.
std::string first_new_error(const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::string& old_name, const std::string& new_name) {
    // An old message accounts for a new one as it was, with the old name read as the new
    // in its quotes, or everywhere (type texts stand unquoted): a message's own words may
    // be spelled like the old name ("a value").
    std::map<std::string, std::vector<size_t>> as_was, as_quoted, as_renamed;
    // Filled from the last message to the first, so that the back of each list is the earliest one
    // and can be popped cheaply.
    for (size_t i = before.size(); i-- > 0;) {
        as_was[without_suggestion(before[i])].push_back(i);
        as_quoted[without_suggestion(replace_quoted_word(before[i], old_name, new_name))].push_back(i);
        as_renamed[without_suggestion(replace_word(before[i], old_name, new_name))].push_back(i);
    }
    // One old message stands in all three maps. This shared mark keeps it from being spent again
    // under another form; `take` drops such spent indices when it meets them.
    std::vector<bool> used(before.size(), false);
    auto take = [&](std::map<std::string, std::vector<size_t>>& forms, const std::string& key) {
        auto it = forms.find(key);
        if (it == forms.end()) return false;
        while (!it->second.empty() && used[it->second.back()]) it->second.pop_back();
        if (it->second.empty()) return false;
        used[it->second.back()] = true;
        it->second.pop_back();
        return true;
    };
    for (const std::string& m : after) {
        const std::string key = without_suggestion(m);
        // The chain stops at the first form that matches, so a new message spends a single old
        // one. The unchanged form comes last, for messages that do not name the renamed thing.
        if (!take(as_quoted, key) && !take(as_renamed, key) && !take(as_was, key)) return m;
    }
    return "";
}

namespace {

// The words the beginner rewriting and the macro definitions give a meaning of their own.
bool is_language_word(const std::string& word) {
    // is_valid_new_name keeps its own list of these words except `macro`; a word added to one list
    // probably concerns the other.
    static const char* const kWords[] = {"macro", "is",    "make",  "say",   "ask", "repeat",
                                         "times", "every", "frame", "fade", "each"};
    for (const char* w : kWords)
        if (word == w) return true;
    return false;
}

// The spelling alone decides nothing: word_refusal also requires `$name:` before the word, so a
// variable called `expr` stays renamable.
bool is_fragment_kind(const std::string& word) {
    return word == "expr" || word == "ident" || word == "type" || word == "tokens";
}

bool starts_lower(const std::string& word) { return !word.empty() && word[0] >= 'a' && word[0] <= 'z'; }

}  // namespace

// Refuses words at the cursor that name no renamable thing, judged from the neighbouring tokens
// alone. handle_rename asks this before it searches for occurrences. "" means no objection, also
// when the text cannot be lexed or no identifier is at the cursor; the later checks then decide.
std::string word_refusal(const std::string& text, int32_t line, int32_t character) {
    std::vector<Token> toks;
    try {
        frontend::Lexer lexer(text, false);
        toks = lexer.tokenize();
    } catch (...) {
        return "";
    }
    size_t k = toks.size();
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind != TokenKind::Identifier || t.line != static_cast<int64_t>(line) + 1) continue;
        // Token lines and columns are 1-based, the request's are 0-based.
        const int64_t start = static_cast<int64_t>(t.column) - 1;
        // Both ends count, so a cursor right behind the last letter still finds the name.
        if (start <= character && character <= start + static_cast<int64_t>(t.text.size())) {
            k = i;
            break;
        }
    }
    if (k >= toks.size()) return "";
    const std::string& word = toks[k].text;
    // Past the end this answers EndOfFile, so looking at `k + 1` needs no check. Looking backwards
    // does: `k - 1` would wrap at 0.
    auto kind = [&](size_t i) { return i < toks.size() ? toks[i].kind : TokenKind::EndOfFile; };
    // `$x: expr` in a macro's parameters.
    if (is_fragment_kind(word) && k >= 2 && kind(k - 1) == TokenKind::Colon && kind(k - 2) == TokenKind::Identifier &&
        !toks[k - 2].text.empty() && toks[k - 2].text[0] == '$')
        return "cannot rename '" + word + "': it is a kind of macro parameter, a word of the language";
    // A module is named by its file: `import geo`, `use geo::area`, `geo::area()`.
    size_t first = k;
    while (first >= 2 && kind(first - 1) == TokenKind::ColonColon && kind(first - 2) == TokenKind::Identifier) first -= 2;
    // The token before the whole path. With the cursor on `b` in `import a::b`, the walk back
    // reaches `a` and finds `import`, so each step is refused. `use geo::area` has `use` here
    // instead, which leaves `area` renamable.
    const TokenKind head = first > 0 ? kind(first - 1) : TokenKind::EndOfFile;
    const bool whole_import = head == TokenKind::KwImport || head == TokenKind::KwModule;
    // A lower-case first letter tells a module from a type: `geo` in `geo::area()` is refused,
    // `Point` in `Point::new()` is not.
    const bool path_step = kind(k + 1) == TokenKind::ColonColon && starts_lower(word);
    if (whole_import || path_step)
        return "cannot rename '" + word + "': it is the name of a module, which is its file's name; rename the file instead";
    return "";
}

// Searches the raw text, so a word in a comment or string counts too. narrow_members uses it to
// decide on a refusal, where a hit too many is the cautious side.
bool mentions_word(const std::string& text, const std::string& word) {
    if (word.empty()) return false;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !is_word_byte(text[at - 1])) && (end >= text.size() || !is_word_byte(text[end]))) return true;
    }
    return false;
}

// Whether a top-level `use` or `import` names the module or something below it. The last step of
// the module's path is searched first (`b` for `a::b`), which spares lexing a text that never
// contains it.
bool imports_module(const std::string& text, const std::string& module) {
    if (module.empty() || text.find(module.substr(module.rfind(':') == std::string::npos ? 0 : module.rfind(':') + 1)) ==
                              std::string::npos)
        return false;
    std::vector<Token> toks;
    try {
        frontend::Lexer lexer(text, false);
        toks = lexer.tokenize();
    } catch (...) {
        return true;  // not readable: a doubt counts as a use
    }
    // Only lines outside all braces count. The braces of `use a::{b}` open and close again, so the
    // depth is back at 0 after them.
    int64_t depth = 0;
    for (size_t i = 0; i + 1 < toks.size(); ++i) {
        const TokenKind k = toks[i].kind;
        if (k == TokenKind::LBrace) ++depth;
        if (k == TokenKind::RBrace) --depth;
        if (depth != 0 || (k != TokenKind::KwUse && k != TokenKind::KwImport)) continue;
        // A quoted import is compared by file name without directory and extension: "lib/geo.kest"
        // gives `geo`. A dot at the very start is not taken for an extension.
        if (k == TokenKind::KwImport && toks[i + 1].kind == TokenKind::StringLiteral) {
            std::string file = toks[i + 1].text;
            const size_t slash = file.find_last_of("/\\");
            if (slash != std::string::npos) file.erase(0, slash + 1);
            const size_t dot = file.rfind('.');
            if (dot != std::string::npos && dot > 0) file.resize(dot);
            if (file == module) return true;
            continue;
        }
        // The path's steps, compared with the module's from the start.
        std::string path;
        // Goes from identifier to identifier, stepping over the `::` between them. `use a::b::c`
        // tries `a`, `a::b` and `a::b::c`; comparing whole steps keeps `geo` from matching
        // `geometry`.
        for (size_t j = i + 1; j < toks.size() && toks[j].kind == TokenKind::Identifier; j += 2) {
            path += (path.empty() ? "" : "::") + toks[j].text;
            if (path == module) return true;
            if (j + 1 >= toks.size() || toks[j + 1].kind != TokenKind::ColonColon) break;
        }
    }
    return false;
}

namespace {

// The library's types, variants and traits, which the catalogue of functions does not list.
bool is_builtin_type_word(const std::string& name) {
    static const char* const kNames[] = {
        "i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64", "f32", "f64", "usize", "isize", "bool", "char",
        "string", "String", "str", "void", "cstr", "cptr", "Vec", "HashMap", "HashSet", "BTreeMap", "BTreeSet",
        "Deque", "VecDeque", "BinaryHeap", "Option", "Result", "Box", "Rc", "Arc", "Mutex", "RwLock", "Channel",
        "Sender", "Receiver", "Duration", "Instant", "Range", "Some", "None", "Ok", "Err", "Display", "Debug",
        "Clone", "Copy", "Eq", "PartialEq", "Ord", "PartialOrd", "Default", "Hash", "Drop", "Add", "Sub", "Mul",
        "Div", "Rem", "Neg", "Not", "Iterator", "Send", "Sync"};
    for (const char* n : kNames)
        if (name == n) return true;
    return frontend::is_builtin_collection(name);
}

}  // namespace

// The phrase that follows "it is" in a refusal, or "" for a name that is not the language's own.
// The first match wins: language words, then types, then functions.
std::string builtin_kind(const std::string& name) {
    if (is_language_word(name) || name == "self" || name == "Self") return "a word of the language";
    // builtin_refusal compares against this exact text to require a type keyword before a
    // declaration, so the wording must stay the same in both places.
    if (is_builtin_type_word(name)) return "a builtin type of the language";
    if (name == "vec" || frontend::find_builtin_function(name) != nullptr) return "a builtin of the language";
    return "";
}

}  // namespace kest::lsp
