// "textDocument/semanticTokens/full": classification by a token, its
// neighbours and a little state; no parsing, so any text gets coloured.
#include "lsp/semantic_tokens.h"

#include <optional>

#include "lsp/json_text.h"
#include "lsp/light_scanner.h"
#include "lsp/server.h"
#include "lsp/utf16_columns.h"

namespace kest::lsp {

namespace {

using Type = SemanticTokenType;

// Matched by spelling alone, so any of these words is coloured as a keyword wherever it stands,
// except right after a dot, where it names a member.
const std::unordered_set<std::string>& keyword_words() {
    static const std::unordered_set<std::string> words = {
        "module", "import", "fn",     "struct", "enum",    "let",   "return", "if",     "else",
        "while",  "for",    "break",  "continue", "defer", "scope", "true",   "false",  "self",
        "Self",   "match",  "trait",  "impl",   "dyn",     "in",    "mut",    "move",   "const",
        "None",   "type",   "loop",   "as",     "use",     "pub",   "from",   "async",  "await",
        "where",  "static", "variant", "when",  "or",      "extern", "macro", "test",   "unsafe",
    };
    return words;
}

struct Classified {
    Type type;
    int32_t modifiers;
};

// Holds a reference to the tokens, so they must outlive it. Depth, parameter names and last
// position build up during run(), so an instance serves one pass over one document.
class Classifier {
public:
    explicit Classifier(const std::vector<ScanToken>& tokens) : tokens_(tokens) {}

    // Positions are relative to the last token written: tokens at (0,4), (0,10) and (2,3) give the
    // pairs 0,4 then 0,6 then 2,3.
    std::vector<int32_t> run() {
        std::vector<int32_t> data;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const ScanToken& t = tokens_[i];
            std::optional<Classified> c;
            switch (t.kind) {
                case ScanNumber: c = Classified{Type::Number, ModNone}; break;
                case ScanString: c = Classified{Type::String, ModNone}; break;
                case ScanComment: c = Classified{Type::Comment, ModNone}; break;
                case ScanPunct:
                    if (t.text == ")") {
                        // Tested before the depth drops, so a nested pair does not end the list:
                        // after `fn f` at depth 0 the list is at depth 1, a ")" at depth 2 leaves
                        // it open, and the one at depth 1 closes it.
                        if (param_depth_ && *param_depth_ == depth_) param_depth_.reset();
                        --depth_;
                    } else if (t.text == "(") {
                        ++depth_;
                    }
                    break;
                default: c = classify_word(i); break;
            }
            // Punctuation is skipped without moving prev_line_ and prev_column_, since the next
            // delta must count from a token the client received.
            if (!c) continue;
            data.push_back(t.line - prev_line_);
            data.push_back(t.line == prev_line_ ? t.column - prev_column_ : t.column);
            data.push_back(t.length);
            data.push_back(static_cast<int32_t>(c->type));
            data.push_back(c->modifiers);
            prev_line_ = t.line;
            prev_column_ = t.column;
        }
        return data;
    }

private:
    bool punct(size_t index, std::string_view text) const { return scan_token_is_punct(tokens_, index, text); }

    // The first matching test wins, so their order is part of the rules.
    Classified classify_word(size_t i) {
        const std::string& word = tokens_[i].text;
        const bool after_dot = i > 0 && punct(i - 1, ".");
        const bool after_path = i > 0 && punct(i - 1, "::");
        static const std::string kNone;
        // Empty unless the token directly before is a word. kNone is static so that the reference
        // binds to an existing string and nothing is copied.
        const std::string& previous = i > 0 && tokens_[i - 1].kind == ScanWord ? tokens_[i - 1].text : kNone;
        // Explicit type arguments count as a call too: both `f(` and `f::<`.
        const bool call_follows = punct(i + 1, "(") || (punct(i + 1, "::") && punct(i + 2, "<"));
        const bool builtin = builtin_call_names().count(word) > 0;

        if (word[0] == '$') return {Type::Parameter, ModNone};
        if (word[0] == '\'') return {Type::Type, ModNone};
        if (!after_dot && keyword_words().count(word)) return {Type::Keyword, ModNone};
        // The second test keeps `a != b` from turning `a` into a macro.
        if (punct(i + 1, "!") && !punct(i + 2, "=")) return {Type::Macro, ModNone};
        if (previous == "fn") {
            // The depth the list's own "(" will bring, so a function declared inside parentheses
            // works as well.
            param_depth_ = depth_ + 1;
            return {Type::Function, ModDeclaration};
        }
        if (previous == "enum" || previous == "trait" || previous == "struct" || previous == "type" ||
            previous == "variant") {
            return {Type::Type, ModDeclaration};
        }
        if (previous == "macro") return {Type::Macro, ModDeclaration};
        if (previous == "use" || previous == "import" || previous == "module") return {Type::Namespace, ModNone};
        // In `a::b::c` this catches `b`, while a capitalised word before "::" goes on to be a
        // type. Without the call test, `f::<T>(x)` would make `f` a namespace.
        if (punct(i + 1, "::") && word[0] >= 'a' && word[0] <= 'z' && !call_follows) {
            return {Type::Namespace, ModNone};
        }
        // Comes before the builtin tests, so `x.len()` is a plain method without the library
        // modifier.
        if (after_dot) return {call_follows ? Type::Method : Type::Property, ModNone};
        if (primitive_type_names().count(word)) return {Type::Type, ModDefaultLibrary};
        if (word[0] >= 'A' && word[0] <= 'Z') {
            Type type = Type::Type;
            int32_t modifiers = ModNone;
            if (after_path) {
                type = Type::EnumMember;
            } else if (word.size() >= 2 && is_constant_name(word)) {
                type = Type::Variable;
                modifiers |= ModReadonly;
            }
            if (builtin) modifiers |= ModDefaultLibrary;
            return {type, modifiers};
        }
        if (call_follows) return {after_path ? Type::Method : Type::Function, builtin ? ModDefaultLibrary : ModNone};
        // Must precede the `mut` test below, or `mut a: i32` in a parameter list would be a
        // variable. Names inside nested parentheses are deeper and do not match.
        if (param_depth_ && *param_depth_ == depth_ && punct(i + 1, ":")) {
            parameters_.insert(word);
            return {Type::Parameter, ModDeclaration};
        }
        if (previous == "let" || previous == "mut" || previous == "for" || previous == "const" ||
            previous == "static") {
            return {Type::Variable, previous == "const" ? ModDeclaration | ModReadonly : ModDeclaration};
        }
        return {parameters_.count(word) ? Type::Parameter : Type::Variable, ModNone};
    }

    const std::vector<ScanToken>& tokens_;
    // Signed, because an unmatched ")" in unfinished text takes it below zero.
    int64_t depth_ = 0;
    // Set from a function's name to the ")" that ends its parameters, otherwise empty.
    std::optional<int64_t> param_depth_;
    // Never cleared: a parameter name counts as a parameter in every later use.
    std::unordered_set<std::string> parameters_;
    int32_t prev_line_ = 0;
    int32_t prev_column_ = 0;
};

}  // namespace

const std::unordered_set<std::string>& primitive_type_names() {
    static const std::unordered_set<std::string> names = {
        "i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64", "isize", "usize",
        "f32", "f64", "bool", "char", "string", "str", "void", "cstr", "cptr",
    };
    return names;
}

// `Some`, `Ok` and `Err` are matched in the capital-letter branch, so they are coloured as library
// types or enum members, not as functions.
const std::unordered_set<std::string>& builtin_call_names() {
    static const std::unordered_set<std::string> names = {
        "println", "print", "eprintln", "eprint", "format", "assert", "assert_eq", "panic", "Some",
        "Ok", "Err", "vec", "read_file", "write_file", "len", "args", "exit",
    };
    return names;
}

std::vector<int32_t> compute_semantic_tokens(std::string_view text) {
    std::vector<ScanToken> tokens = scan_source(text);
    // The scanner counts bytes; the client counts UTF-16 units of each line.
    const Utf16Columns columns(text);
    for (ScanToken& t : tokens) {
        // Both ends are converted and subtracted, because a character's byte and UTF-16 sizes
        // differ: a string holding one two-byte letter between quotes goes from length 4 to 3. The
        // column is overwritten last, since the end is computed from its byte value.
        const int32_t start = columns.to_utf16(t.line, t.column);
        t.length = columns.to_utf16(t.line, t.column + t.length) - start;
        t.column = start;
    }
    return Classifier(tokens).run();
}

// A document that is not open gets an empty data array, not an error, so the request is still
// answered.
void LspServer::handle_semantic_tokens(const RequestId& id, const std::string& params) {
    const std::string uri = text_document_uri(params);
    std::string data = "[";
    auto doc = documents.find(uri);
    if (doc != documents.end()) {
        bool first = true;
        for (int32_t value : compute_semantic_tokens(doc->second)) {
            if (!first) data += ',';
            first = false;
            data += std::to_string(value);
        }
    }
    data += ']';
    send(compact_head(id) + ",\"result\":{\"data\":" + data + "}}");
}

}  // namespace kest::lsp
