// Copy, move and callee classification: questions about type texts and calls
// that every rule of the checker asks.
#include <set>
#include <string>
#include <string_view>

#include "frontend/syntax/ast.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// Type nesting deeper than this is answered Copy (no move is reported) and the
// answer is not remembered; the parser's own bound keeps real texts far below it.
constexpr int kMaxCopyDepth = 64;

const std::set<std::string>& copy_primitives() {
    static const std::set<std::string> names = {"i8",  "i16",  "i32",  "i64",   "i128",  "u8",    "u16",
                                                "u32", "u64",  "u128", "isize", "usize", "f32",   "f64",
                                                "bool", "char", "int", "float", "double", "byte"};
    return names;
}

// Consulted only after the declared structs and enums, so a user struct named `List` is judged by
// its own declaration.
const std::set<std::string>& collection_names() {
    static const std::set<std::string> names = {"Vec",  "List",     "Map",      "HashMap", "Set",   "HashSet",
                                                "Dict", "Deque",    "VecDeque", "Box",     "Array", "Queue"};
    return names;
}

// Returns true for an empty string, so the caller tests for that separately.
bool all_digits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool OwnershipChecker::is_copy(const std::string& type_text) { return copy_answer(type_answers[type_text], type_text); }

// The stored answer has three states: negative is not asked yet, 0 is no, 1 is yes. The entry
// belongs to the exact type text, so two spellings of one type are answered separately.
bool OwnershipChecker::copy_answer(TypeAnswers& answers, const std::string& type_text) {
    if (answers.copy >= 0) return answers.copy != 0;
    bool depth_limited = false;
    const bool answer = is_copy_at(type_text, 0, depth_limited);
    if (!depth_limited) answers.copy = answer ? 1 : 0;
    return answer;
}

// The order of the tests matters: the shape of the text is examined first, then built-in names,
// then declared types, and library names last. Anything unrecognised counts as copied, so it never
// causes a move report.
bool OwnershipChecker::is_copy_at(const std::string& type_text, int depth, bool& depth_limited) {
    if (depth > kMaxCopyDepth) {
        depth_limited = true;
        return true;
    }
    const std::string t = trim_spaces(strip_lifetimes(type_text));
    if (t.empty() || t == "<unknown>" || t == "auto" || t == "void" || t == "Self") return true;
    // A reference or pointer is copied whatever it points to, `&mut` included.
    if (t[0] == '&' || t[0] == '*') return true;
    // A tuple is copied exactly when every element is: moving a (string, i32)
    // moves its string.
    if (t[0] == '(') {
        if (t.size() < 2 || t.back() != ')') return true;
        const std::string inner = t.substr(1, t.size() - 2);
        if (trim_spaces(inner).empty()) return true;
        // With strings_are_copy off, `(i32, string)` passes on `i32` and fails on `string`, so the
        // whole tuple moves. One failing element settles it.
        for (const std::string& element : checker_text::split_top_level(inner)) {
            if (!is_copy_at(element, depth + 1, depth_limited)) return false;
        }
        return true;
    }
    // The third character is checked so that a type whose name merely begins with `fn`, such as
    // `fnord`, goes on to the later tests.
    if (t.compare(0, 2, "fn") == 0 && (t.size() == 2 || t[2] == '(' || t[2] == ' ')) return true;
    if (copy_primitives().count(t)) return true;
    if (t == "string" || t == "str" || t == "String") return options.strings_are_copy;
    if (t[0] == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string::npos) return true;
        // Two spellings are handled. `[i32; 4]` has a semicolon inside the brackets, so the
        // element is the text before it; `[4]i32` has only a length there, so the element follows
        // the bracket.
        const std::string inner = t.substr(1, close - 1);
        const std::string elem = trim_spaces(t.substr(close + 1));
        const std::size_t semi = inner.find(';');
        if (semi != std::string::npos) return is_copy_at(inner.substr(0, semi), depth + 1, depth_limited);
        // With no length, a length that is not a plain number, or a length of 0, the text is
        // judged as a collection instead of by its element: `[]i32` follows collections_are_copy.
        if (inner.empty() || !all_digits(inner) || inner == "0") return options.collections_are_copy;
        return is_copy_at(elem, depth + 1, depth_limited);
    }
    const std::string b = base_type_name(t);
    // Looked up by base name, so generic arguments play no part: a struct is copied if the option
    // allows it for all user types or copy_types lists it.
    if (structs.count(b)) return options.user_types_are_copy || copy_types.count(b) > 0;
    auto e = enums.find(b);
    // The flag stored with the enum decides: when false the enum is always copied, when true it
    // follows the same option as structs.
    if (e != enums.end()) return e->second ? options.user_types_are_copy : true;
    // Option and Result are copied exactly when what they carry is.
    if (b == "Option" || b == "Result") {
        for (const std::string& arg : checker_text::generic_args(t)) {
            if (!is_copy_at(arg, depth + 1, depth_limited)) return false;
        }
        return true;
    }
    if (collection_names().count(b)) return options.collections_are_copy;
    // These two move whatever the options say.
    if (b == "Mutex" || b == "Future") return false;
    // Shared handles (Rc, Arc), other library types, generic parameters and
    // unknown names.
    return true;
}

bool OwnershipChecker::has_destructor(const std::string& type_text) const {
    return holds_drop && destructor_answer(type_answers[type_text], type_text);
}

// Only the part that depends on the type text alone is cached. Whether the text mentions a type
// parameter depends on current_fn, so that is worked out on each call: `Vec<T>` counts as having a
// destructor inside a function with parameter `T`, even if the cached answer is 0.
bool OwnershipChecker::destructor_answer(TypeAnswers& answers, const std::string& type_text) const {
    if (answers.drop < 0) {
        const std::string t = trim_spaces(strip_lifetimes(type_text));
        answers.drop = !t.empty() && t[0] != '&' && t[0] != '*' && holds_drop(t) ? 1 : 0;
    }
    if (answers.drop) return true;
    if (current_fn && !current_fn->type_params.empty()) {
        const std::string t = trim_spaces(strip_lifetimes(type_text));
        if (t.empty() || t[0] == '&' || t[0] == '*') return false;
        std::size_t i = 0;
        // Splits the text into whole identifiers before comparing, so parameter `T` is found in
        // `Vec<T>` but not in `Tree`.
        while (i < t.size()) {
            const char c = t[i];
            const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!word) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < t.size()) {
                const char d = t[end];
                if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9') || d == '_')) break;
                ++end;
            }
            const std::string run = t.substr(i, end - i);
            for (const std::string& p : current_fn->type_params) {
                if (run == p) return true;
            }
            i = end;
        }
    }
    return false;
}

// True for a reference and for a struct declared with lifetimes. The result is cached by type
// text, as it does not depend on the current function.
bool OwnershipChecker::type_holds_borrow(const std::string& type_text) const {
    TypeAnswers& answers = type_answers[type_text];
    if (answers.borrow < 0) {
        bool holds = is_reference_type(type_text);
        if (!holds) {
            // Lifetimes and generic arguments are removed first, so `View<'a>` is looked up as
            // `View`.
            auto it = structs.find(base_type_name(strip_lifetimes(type_text)));
            holds = it != structs.end() && !it->second->lifetimes.empty();
        }
        answers.borrow = holds ? 1 : 0;
    }
    return answers.borrow != 0;
}

// Returns null when nothing matches; walk_call_args then falls back on the recorded argument uses.
// A qualified name is looked up only among methods, with no second try among plain functions.
const AstFuncDecl* OwnershipChecker::resolve_call(const AstCallExpr* call) const {
    if (!call) return nullptr;
    const std::string& c = call->callee;
    const std::size_t sep = c.find("::");
    if (c.size() > 1 && sep != std::string::npos) {
        // Methods are keyed by type and name joined with an underscore: `Point::new` becomes
        // `Point_new`. method_key is a shared buffer that each lookup overwrites, so its content
        // must not be relied on after another resolve call.
        method_key.assign(c, 0, sep);
        method_key += '_';
        method_key.append(c, sep + 2);
        auto it = methods.find(method_key);
        return it == methods.end() ? nullptr : it->second;
    }
    auto it = functions.find(c);
    return it == functions.end() ? nullptr : it->second;
}

const AstFuncDecl* OwnershipChecker::resolve_method_call(const AstMethodCallExpr* call) const {
    if (!call) return nullptr;
    // lookup_type has priority, and receiver_type is tried only if the first is empty or finds no
    // method. For `Vec<i32>` and `push` the key is `Vec_push`.
    for (const std::string* text : {&call->lookup_type, &call->receiver_type}) {
        if (text->empty()) continue;
        // The key as base_type_name makes it, without a string of its own.
        const std::string_view base = std::string_view(*text).substr(0, text->find('<'));
        const std::size_t first = base.find_first_not_of(' ');
        method_key.clear();
        if (first != std::string_view::npos) {
            method_key.assign(base.substr(first, base.find_last_not_of(' ') - first + 1));
        }
        method_key += '_';
        method_key += call->method;
        auto it = methods.find(method_key);
        if (it != methods.end()) return it->second;
    }
    return nullptr;
}

}  // namespace kest::frontend
