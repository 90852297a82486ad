// Whether a value of a type holds, by value, a destructor value (a type with a
// Drop impl), or a resource (a destructor value, a Mutex or a Future). Shared
// handles, channels, references and raw pointers end the walk.
//
// Both walks stop 24 levels down, and both remember their answers per (type
// text, remaining depth): a struct that names itself in several fields would
// otherwise be walked along 2^24 paths, and an answer that only the depth limit
// made false must not be reused where more depth is left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"

namespace kest::frontend {

namespace {

// The limit is inclusive: depths 0 to 24 are examined, and a call at depth 25 answers false.
constexpr int kMaxResourceDepth = 24;

// Strips plain spaces only, and returns a view into the caller's text, so that text must outlive
// the result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool begins(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The parts a type text holds by value, as the two walks see them.
struct TypeView {
    enum Kind { Nothing, Rest, Parts, Named } kind = Nothing;
    std::vector<std::string> parts;  // Rest: the one text; Parts: the elements; Named: the generic arguments
    std::string base;
};

// Splits off only the outermost layer of an already trimmed text. The parts may keep spaces at
// their ends, since each walk trims again on entry. Malformed brackets give Nothing, which both
// walks read as holding nothing.
TypeView view_of(std::string_view t) {
    TypeView v;
    if (t.empty() || t[0] == '&' || t[0] == '*') return v;
    if (begins(t, "mut ")) {
        v.kind = TypeView::Rest;
        v.parts.emplace_back(t.substr(4));
        return v;
    }
    if (t[0] == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) return v;
        const std::size_t semi = t.substr(0, close).find(';');
        v.kind = TypeView::Rest;
        // "[File; 4]" has its ';' at 5, so the four characters from 1 give "File"; "[]File" has
        // none, so the text after ']' is taken.
        v.parts.emplace_back(semi != std::string_view::npos ? t.substr(1, semi - 1) : t.substr(close + 1));
        return v;
    }
    if (t[0] == '(') {
        if (t.size() < 2 || t.back() != ')') return v;
        v.kind = TypeView::Parts;
        v.parts = split_type_args(t.substr(1, t.size() - 2));
        return v;
    }
    v.kind = TypeView::Named;
    const std::size_t open = t.find('<');
    v.base.assign(t.substr(0, open));
    // For "Vec<File>", open is 3 and the size 9, so the four characters from 4 give "File".
    // Without a closing '>' the base is still set but has no arguments.
    if (open != std::string_view::npos && t.back() == '>') v.parts = split_type_args(t.substr(open + 1, t.size() - open - 2));
    return v;
}

bool is_stop_name(std::string_view base) {
    return base == "Arc" || base == "Rc" || base == "Weak" || base == "Channel";
}

bool is_type_param(const AstStructDecl& st, const std::string& text) {
    for (const std::string& p : st.type_params)
        if (p == text) return true;
    return false;
}

}  // namespace

static_assert(kMaxResourceDepth < 32, "holds_drop_value keeps one bit per depth");

// Depth counts up from the outermost type, and no set of visited types is kept, so the limit is
// what ends a recursive declaration. Kept answers are not recomputed here, so drop_types, structs
// and enums should be filled before the first answer is stored.
bool SemanticAnalyzer::holds_drop_value(const std::string& type_text, int depth) {
    if (depth > kMaxResourceDepth || depth < 0 || drop_types.empty()) return false;
    const std::string_view t = trim(type_text);
    if (t.empty()) return false;
    const std::uint32_t bit = std::uint32_t{1} << depth;
    // A set bit in `known` separates a stored false from a depth not asked about yet.
    if (auto found = drop_memo.find(t); found != drop_memo.end() && (found->second.known & bit))
        return (found->second.holds & bit) != 0;

    const int d = depth + 1;
    bool answer = false;
    const TypeView v = view_of(t);
    switch (v.kind) {
        case TypeView::Nothing: break;
        case TypeView::Rest: answer = holds_drop_value(v.parts[0], d); break;
        case TypeView::Parts:
            for (const std::string& p : v.parts)
                if ((answer = holds_drop_value(p, d))) break;
            break;
        case TypeView::Named: {
            // Tested before the arguments, so "Arc<File>" is false even when File has a
            // destructor.
            if (is_stop_name(v.base)) break;
            if (drop_types.count(v.base)) {
                answer = true;
                break;
            }
            // Arguments count whether or not a declaration is found for the base, which is how a
            // container without one still answers for its elements.
            for (const std::string& p : v.parts)
                if ((answer = holds_drop_value(p, d))) break;
            // The break inside the loop leaves only the loop; this one leaves the switch, so a
            // later field cannot overwrite a true answer.
            if (answer) break;
            if (auto st = structs.find(v.base); st != structs.end()) {
                // A field typed as a bare type parameter is skipped, because the actual argument
                // was walked above.
                for (const FieldDecl& f : st->second->fields)
                    if (!is_type_param(*st->second, f.type_text) && (answer = holds_drop_value(f.type_text, d))) break;
            } else if (auto en = enums.find(v.base); en != enums.end()) {
                for (const EnumVariant& var : en->second->variants) {
                    for (const std::string& p : var.tuple_types)
                        if ((answer = holds_drop_value(p, d))) break;
                    if (answer) break;
                    for (const FieldDecl& f : var.fields)
                        if ((answer = holds_drop_value(f.type_text, d))) break;
                    if (answer) break;
                }
            }
            break;
        }
    }
    // Looked up afresh after the recursion, which may itself have added entries, even one for this
    // same text at a deeper level.
    DepthAnswers& kept = drop_memo.try_emplace(std::string(t)).first->second;
    kept.known |= bit;
    if (answer) kept.holds |= bit;
    return answer;
}

bool SemanticAnalyzer::holds_resource(const std::string& type_text, int depth) {
    if (depth > kMaxResourceDepth) return false;
    const std::string_view t = trim(type_text);
    std::pair<std::string, int> key(std::string(t), depth);
    if (auto found = resource_depth_memo.find(key); found != resource_depth_memo.end()) return found->second;
    const bool answer = holds_resource_uncached(key.first, depth);
    // Only true is kept without its depth: a resource once found is there at any depth, while a
    // false may come from the limit.
    if (answer) resource_memo[key.first] = true;
    // The key is moved last, because the lines above still read its text.
    resource_depth_memo.emplace(std::move(key), answer);
    return answer;
}

bool SemanticAnalyzer::holds_resource_uncached(const std::string& t, int depth) {
    // Destructor values are settled first by the other walk at the same depth, leaving Mutex and
    // Future to find below.
    if (holds_drop_value(t, depth)) return true;
    const int d = depth + 1;
    const TypeView v = view_of(t);
    switch (v.kind) {
        case TypeView::Nothing: return false;
        case TypeView::Rest: return holds_resource(v.parts[0], d);
        case TypeView::Parts:
            for (const std::string& p : v.parts)
                if (holds_resource(p, d)) return true;
            return false;
        case TypeView::Named: break;
    }
    // Tested on the name alone, so "Mutex<int>" is true, while "Arc<Mutex<int>>" stops at the next
    // line with false.
    if (v.base == "Mutex" || v.base == "Future") return true;
    if (is_stop_name(v.base)) return false;
    for (const std::string& p : v.parts)
        if (holds_resource(p, d)) return true;
    if (auto st = structs.find(v.base); st != structs.end()) {
        for (const FieldDecl& f : st->second->fields)
            if (!is_type_param(*st->second, f.type_text) && holds_resource(f.type_text, d)) return true;
    } else if (auto en = enums.find(v.base); en != enums.end()) {
        for (const EnumVariant& var : en->second->variants) {
            for (const std::string& p : var.tuple_types)
                if (holds_resource(p, d)) return true;
            for (const FieldDecl& f : var.fields)
                if (holds_resource(f.type_text, d)) return true;
        }
    }
    // Also reached by names in neither table, such as a scalar, once their arguments have been
    // searched.
    return false;
}

}  // namespace kest::frontend
