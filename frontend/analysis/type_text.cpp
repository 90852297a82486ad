// Operations on type texts. They only read their input, so they take views and
// build one result string each; the trait and resource queries call them many
// times per keystroke.
#include "frontend/analysis/type_text.h"

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

// Digits and the underscore belong to a word, so "Self_" does not hold the word "Self" and "T2"
// does not hold "T". replace_word takes its boundaries from this test, and strip_lifetimes uses it
// to find where a lifetime's name ends.
bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only the space character counts as a blank. The result is a view into the caller's characters,
// so it must not outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Bracket depth change of the character at i: '(' '<' '[' open; ')' ']' close,
// and so does '>' unless it ends an arrow "->".
int depth_step(std::string_view s, std::size_t i) {
    const char c = s[i];
    if (c == '(' || c == '<' || c == '[') return 1;
    if (c == ')' || c == ']') return -1;
    // In "fn(A) -> B, C" the parentheses bring the depth back to 0. If the arrow's '>' counted as
    // a close, the depth would drop to -1 and the comma after B would no longer cut the list.
    if (c == '>' && !(i > 0 && s[i - 1] == '-')) return -1;
    return 0;
}

// Cuts a list at depth-0 commas. Blanks are not collected while a piece is still
// empty; the last piece loses its trailing blanks and is kept only when
// keep_empty_last or it is not empty.
void cut_list(std::string_view s, std::vector<std::string>& out, bool keep_empty_last) {
    // Pieces are appended to out, which is not emptied here; split_generic_args and split_fn_type
    // clear their vectors before they call this.
    std::string piece;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        depth += depth_step(s, i);
        if (c == ',' && depth == 0) {
            // An empty piece before a comma is kept whatever the flag says: "A,,B" gives "A", ""
            // and "B". The flag decides about the last piece alone, so "A," gives one piece
            // without it and two with it. A moved-from string has no promised content, hence the
            // clear() that follows.
            out.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        if (c == ' ' && piece.empty()) continue;
        piece += c;
    }
    std::string_view last = trim_end(piece);
    if (keep_empty_last || !last.empty()) out.emplace_back(last);
}

// Replaces whole-word occurrences of `word`; `allow_colon_after` says whether an
// occurrence followed by ':' still counts.
std::string replace_word(std::string_view text, std::string_view word, std::string_view replacement,
                         bool allow_colon_after) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // An empty word would be found at every position without moving the scan on, so it is
        // treated as not found and the text comes back as it was.
        const std::size_t at = word.empty() ? std::string_view::npos : text.find(word, i);
        if (at == std::string_view::npos) break;
        const std::size_t end = at + word.size();
        const bool before_ok = at == 0 || !is_word(text[at - 1]);
        // With allow_colon_after false, "Self::Item" keeps its "Self", while the one in
        // "Vec<Self>" is replaced.
        const bool after_ok = end >= text.size() || (!is_word(text[end]) && (allow_colon_after || text[end] != ':'));
        out.append(text.substr(i, at - i));
        if (before_ok && after_ok)
            out.append(replacement);
        else
            out.append(word);
        // The scan goes on in the source text, not in out, so a replacement that holds the word
        // itself, such as "Vec<T>" for "T", is not expanded again.
        i = end;
    }
    out.append(text.substr(i < text.size() ? i : text.size()));
    return out;
}

}  // namespace

std::string strip_lifetimes(std::string_view text) {
    // This early return also means that the clean-up passes below leave a text without an
    // apostrophe alone, even if it contains "<>".
    if (text.find('\'') == std::string_view::npos) return std::string(text);
    // 1. Each lifetime, a comma right after it, and the blanks after that.
    std::string a;
    a.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Dropping the comma and blanks together with the name turns "Ref<'a, T>" into "Ref<T>"
        // and "&'a mut T" into "&mut T". A lifetime in last place leaves its comma behind:
        // "Pair<T, 'a>" becomes "Pair<T, >", which the second pass repairs.
        if (text[i] != '\'') {
            a += text[i++];
            continue;
        }
        ++i;
        while (i < text.size() && is_word(text[i])) ++i;
        if (i < text.size() && text[i] == ',') ++i;
        while (i < text.size() && text[i] == ' ') ++i;
    }
    // 2. A comma whose next non-blank is '>', with those blanks.
    std::string b;
    b.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == ',') {
            std::size_t j = i + 1;
            while (j < a.size() && a[j] == ' ') ++j;
            if (j < a.size() && a[j] == '>') {
                // The loop's own ++i then lands on the '>', which is copied as usual, so "Pair<T,
                // >" ends as "Pair<T>".
                i = j - 1;
                continue;
            }
        }
        b += a[i];
    }
    // 3. Empty "<>" pairs.
    std::string c;
    c.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A list that held nothing but lifetimes is empty by now: "Ref<'a>" has become "Ref<>",
        // and this pass leaves "Ref".
        if (b[i] == '<' && i + 1 < b.size() && b[i + 1] == '>') {
            ++i;
            continue;
        }
        c += b[i];
    }
    // 4. Trailing blanks.
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return c;
}

std::string substitute_self(std::string_view text, std::string_view replacement) {
    // "Self" has four characters, so a shorter text cannot contain it.
    if (text.size() < 4) return std::string(text);
    return replace_word(text, "Self", replacement, false);
}

void split_generic_args(std::string_view text, std::string& base, std::vector<std::string>& args) {
    args.clear();
    base.assign(generic_base(text));
    // generic_base returns the whole text when there are no arguments. A real cut drops at least
    // the '<' and the final '>', so equal lengths cannot come from one.
    if (base.size() == text.size()) return;
    // For "HashMap<K, V>" the text has 13 characters and the base 7, so this takes 13 - 7 - 2 = 4
    // characters from position 8: "K, V".
    cut_list(text.substr(base.size() + 1, text.size() - base.size() - 2), args, false);
}

std::string_view generic_base(std::string_view text) {
    const std::size_t open = text.find('<');
    // The cut is made at the first '<', and a reference prefix stays with the base: "&Vec<T>"
    // gives "&Vec". A function type such as "fn(Vec<A>) -> Vec<B>" would be cut inside its
    // parameters, so a caller that may hold one has to try split_fn_type first. The empty test
    // comes first because back() needs a character.
    if (text.empty() || open == std::string_view::npos || text.back() != '>') return text;
    return text.substr(0, open);
}

std::string substitute_type_params(std::string_view text, const std::unordered_map<std::string, std::string>& map) {
    std::string out(text);
    for (const auto& [name, replacement] : map) {
        // The plain search is a cheap filter that saves building a new string for a name that does
        // not occur; replace_word still decides about whole words.
        if (name.empty() || out.find(name) == std::string::npos) continue;
        out = replace_word(out, name, replacement, true);
    }
    return out;
}

bool split_fn_type(std::string_view text, std::vector<std::string>& params, std::string& ret) {
    params.clear();
    if (text.size() < 3 || !starts_with(text, "fn(")) return false;
    int depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 3; i < text.size(); ++i) {
        // The test for the closing ')' stands before the depth is updated. In "fn(fn(A) -> B, C)
        // -> D" the inner ')' is met at depth 1 and passed over, and the one after C is met at
        // depth 0 and ends the list, which gives the parameters "fn(A) -> B" and "C".
        if (text[i] == ')' && depth == 0) {
            close = i;
            break;
        }
        depth += depth_step(text, i);
    }
    // Without a closing ')' the rest of the text counts as parameters, and ret stays "void".
    const std::string_view inside = text.substr(3, (close == std::string_view::npos ? text.size() : close) - 3);
    cut_list(inside, params, false);
    ret = "void";
    if (close != std::string_view::npos) {
        // Searching from the closing parenthesis skips arrows inside the parameters. The first
        // arrow found is the function's own, so "fn(A) -> fn(B) -> C" has the result "fn(B) -> C".
        const std::size_t arrow = text.find("->", close);
        if (arrow != std::string_view::npos) {
            std::string_view r = text.substr(arrow + 2);
            while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
            ret.assign(r);
        }
    }
    return true;
}

bool starts_with_arc(std::string_view text, std::size_t position) {
    // The first test keeps the unsigned subtraction from wrapping and substr from throwing when
    // the position lies past the end.
    if (position > text.size() || text.size() - position < 4) return false;
    return text.substr(position, 4) == "Arc<";
}

std::string strip_one_ref_prefix(std::string_view text) {
    // "&mut " is tried before '&', which would otherwise leave "mut T". One layer goes: "&&T"
    // becomes "&T".
    if (text.size() > 4 && starts_with(text, "&mut ")) return std::string(text.substr(5));
    if (!text.empty() && text.front() == '&') return std::string(text.substr(1));
    return std::string(text);
}

std::string strip_ref_prefixes(std::string_view text) {
    std::string_view t = trim(text);
    // Each round removes at least one character, so the loop ends. Blanks between prefixes are
    // trimmed too: "& &mut T" comes down to "T".
    for (;;) {
        if (t.size() > 4 && starts_with(t, "&mut "))
            t = trim(t.substr(5));
        else if (!t.empty() && t.front() == '&')
            t = trim(t.substr(1));
        else
            break;
    }
    return std::string(t);
}

std::string strip_ref_and_box(std::string_view text) {
    std::string_view t = text;
    if (t.size() > 4 && starts_with(t, "&mut "))
        t.remove_prefix(5);
    else if (!t.empty() && t.front() == '&')
        t.remove_prefix(1);
    // One reference comes off first, then one Box: "&mut Box<T>" gives "T", but "Box<&T>" gives
    // "&T". A text that begins with "Box<" and ends in '>' has at least five characters, so size()
    // - 5 cannot wrap.
    if (t.size() > 3 && starts_with(t, "Box<") && t.back() == '>') t = t.substr(4, t.size() - 5);
    return std::string(trim(t));
}

std::string strip_lifetimes_ref_and_box(std::string_view text) {
    if (text.find('\'') == std::string_view::npos) return strip_ref_and_box(text);
    // Lifetimes have to go first, because "&'a mut T" does not begin with "&mut " until its
    // lifetime is gone.
    return strip_ref_and_box(strip_lifetimes(text));
}

std::vector<std::string> split_type_args(std::string_view text) {
    std::vector<std::string> out;
    cut_list(text, out, true);
    return out;
}

namespace {

// Element-wise merge of two argument lists; "" when any pair does not fit.
bool unify_lists(std::string_view a, std::string_view b, std::string& out) {
    const std::vector<std::string> xs = split_type_args(a);
    const std::vector<std::string> ys = split_type_args(b);
    if (xs.size() != ys.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::string merged = unify_type_text(xs[i], ys[i]);
        // An empty merge means no fit, so a pair of empty pieces fails as well. The callers then
        // drop the half-built out and return "" themselves.
        if (merged.empty()) return false;
        if (i > 0) out += ", ";
        out += merged;
    }
    return true;
}

}  // namespace

std::string unify_type_text(std::string_view a, std::string_view b) {
    if (a == b) return std::string(a);
    // "auto" gives way to whatever the other side says. Unlike type_texts_compatible, this merge
    // does not let numbers agree by kind: "i32" with "i64" gives "".
    if (a == "auto") return std::string(b);
    if (b == "auto") return std::string(a);
    if (a == "None" && b.size() > 6 && starts_with(b, "Option<")) return std::string(b);
    if (b == "None" && a.size() > 6 && starts_with(a, "Option<")) return std::string(a);
    // "(auto, i32)" with "(f64, auto)" merges to "(f64, i32)". The size tests make sure that the
    // two parentheses are different characters and that size() - 2 does not wrap.
    if (a.size() >= 2 && b.size() >= 2 && a.front() == '(' && a.back() == ')' && b.front() == '(' &&
        b.back() == ')') {
        std::string out = "(";
        if (!unify_lists(a.substr(1, a.size() - 2), b.substr(1, b.size() - 2), out)) return "";
        return out + ")";
    }
    const std::size_t ao = a.find('<');
    const std::size_t bo = b.find('<');
    // The find results are tested first, so back() is not called on an empty text. The heads must
    // be equal up to the '<', prefix included: "Vec<auto>" fits "Vec<i32>" but not "&Vec<i32>".
    if (ao != std::string_view::npos && bo != std::string_view::npos && a.back() == '>' && b.back() == '>' &&
        a.substr(0, ao) == b.substr(0, bo)) {
        std::string out(a.substr(0, ao));
        out += '<';
        if (!unify_lists(a.substr(ao + 1, a.size() - ao - 2), b.substr(bo + 1, b.size() - bo - 2), out)) return "";
        return out + ">";
    }
    return "";
}

namespace {

// A part of a type text that is not known: the unknown type, a part still to be
// inferred.
bool is_open_part(std::string_view t) { return t == "<unknown>" || t == "auto"; }

// 1 for an integer type's name, 2 for a float's, 0 for any other text: numbers
// agree by kind whatever their widths, inside a compound as on their own.
int number_class(std::string_view t) {
    if (t.size() < 2 || t.size() > 5) return 0;
    if (t == "f32" || t == "f64" || t == "float") return 2;
    if (t == "i8" || t == "i16" || t == "i32" || t == "i64" || t == "u8" || t == "u16" || t == "u32" ||
        t == "u64" || t == "isize" || t == "usize" || t == "int")
        return 1;
    return 0;
}

std::string_view trimmed_view(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// Declared ahead because compatible_lists and compatible_at call each other.
bool compatible_at(std::string_view a, std::string_view b, int depth);

bool compatible_lists(std::string_view a, std::string_view b, int depth) {
    const std::vector<std::string> xs = split_type_args(a);
    const std::vector<std::string> ys = split_type_args(b);
    // An empty inside still counts as one piece, so "()" and "(i32)" pass this test; the empty
    // check in compatible_at then tells them apart.
    if (xs.size() != ys.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (!compatible_at(trimmed_view(xs[i]), trimmed_view(ys[i]), depth + 1)) return false;
    return true;
}

// One level per bracket of the texts, which the parser's nesting bound keeps
// shallow; past the bound the answer is the strict one.
bool compatible_at(std::string_view a, std::string_view b, int depth) {
    if (a == b || is_open_part(a) || is_open_part(b)) return true;
    if (depth > kMaxNestingDepth) return false;
    if (const int number = number_class(a); number != 0) return number == number_class(b);
    if ((a == "None" && starts_with(b, "Option<")) || (b == "None" && starts_with(a, "Option<"))) return true;
    if (a.empty() || b.empty()) return false;
    // This has to stand before the plain '&' case, which would compare "mut i32" with "auto" and
    // so let "&mut i32" fit "&auto".
    if (starts_with(a, "&mut ") || starts_with(b, "&mut ")) {
        return starts_with(a, "&mut ") && starts_with(b, "&mut ") && compatible_at(a.substr(5), b.substr(5), depth + 1);
    }
    if ((a[0] == '&' || a[0] == '*') && a[0] == b[0]) return compatible_at(a.substr(1), b.substr(1), depth + 1);
    if (a[0] == '[' && b[0] == '[') {
        // A slice "[]T" meets an array of T of any length.
        const std::size_t ac = a.find(']');
        const std::size_t bc = b.find(']');
        // A ']' at position 1 marks a slice. "[]f32" fits "[4]f64", as the elements are of one
        // number kind, but "[3]T" does not fit "[4]T".
        return ac != std::string_view::npos && bc != std::string_view::npos &&
               (a.substr(0, ac) == b.substr(0, bc) || ac == 1 || bc == 1) &&
               compatible_at(a.substr(ac + 1), b.substr(bc + 1), depth + 1);
    }
    if (a.size() >= 2 && b.size() >= 2 && a[0] == '(' && b[0] == '(' && a.back() == ')' && b.back() == ')')
        return compatible_lists(a.substr(1, a.size() - 2), b.substr(1, b.size() - 2), depth);
    if (starts_with(a, "fn(") && starts_with(b, "fn(")) {
        std::vector<std::string> ap, bp;
        std::string ar, br;
        split_fn_type(a, ap, ar);
        split_fn_type(b, bp, br);
        // A missing arrow reads as "void" on both sides, so "fn(i32)" and "fn(i64) -> void" have
        // matching results here.
        if (ap.size() != bp.size() || !compatible_at(ar, br, depth + 1)) return false;
        for (std::size_t i = 0; i < ap.size(); ++i)
            if (!compatible_at(ap[i], bp[i], depth + 1)) return false;
        return true;
    }
    const std::size_t ao = a.find('<');
    const std::size_t bo = b.find('<');
    if (ao != std::string_view::npos && bo != std::string_view::npos && ao > 0 && a.back() == '>' &&
        b.back() == '>' && a.substr(0, ao) == b.substr(0, bo))
        return compatible_lists(a.substr(ao + 1, a.size() - ao - 2), b.substr(bo + 1, b.size() - bo - 2), depth);
    return false;
}

}  // namespace

bool type_texts_compatible(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two different texts agree only through an open part (on either side), or
    // through numbers' names (each holds a digit) or slices on both sides; most
    // pairs are told apart here without being cut up.
    const auto open = [](std::string_view t) {
        // These are substring searches and may hit inside a longer name. That costs a full
        // comparison but accepts nothing, since compatible_at tests whole parts.
        return t.find("<unknown>") != std::string_view::npos || t.find("auto") != std::string_view::npos ||
               t.find("None") != std::string_view::npos;
    };
    const auto loose = [](std::string_view t) {
        return t.find("[]") != std::string_view::npos || t.find("int") != std::string_view::npos ||
               t.find("float") != std::string_view::npos || t.find_first_of("0123456789") != std::string_view::npos;
    };
    if (!open(a) && !open(b) && !(loose(a) && loose(b))) return false;
    return compatible_at(a, b, 0);
}

std::string normalize_type_name(const std::unordered_map<std::string, std::string>& names,
                                SemanticAnalyzer& analyzer, std::string_view text) {
    // The map is searched for the whole text, not for names within it: with an entry for "T",
    // "Vec<T>" still goes to resolve_type as written.
    auto found = names.find(std::string(text));
    if (found != names.end()) return analyzer.resolve_type(found->second).to_string();
    return analyzer.resolve_type(text).to_string();
}

}  // namespace kest::frontend
