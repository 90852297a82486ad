// Turning a type text into a Type. Total: a text it cannot place becomes the
// unknown type, and the check that needed the name reports it, if anyone does.
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// int, float and str as words of their own (not parts of a path) become i32,
// f32 and string, inside arguments too.
void normalize_number_words(std::string& text) {
    const std::string_view t = text;
    if (t.find("int") == std::string_view::npos && t.find("float") == std::string_view::npos &&
        t.find("str") == std::string_view::npos)
        return;
    std::string out;
    out.reserve(t.size() + 4);
    std::size_t i = 0;
    while (i < t.size()) {
        if (!is_word(t[i])) {
            out += t[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < t.size() && is_word(t[i])) ++i;
        const std::string_view run = t.substr(start, i - start);
        const bool after_path = start >= 2 && t[start - 1] == ':' && t[start - 2] == ':';
        const bool before_path = i + 1 < t.size() && t[i] == ':' && t[i + 1] == ':';
        if (!after_path && !before_path && run == "int")
            out += "i32";
        else if (!after_path && !before_path && run == "float")
            out += "f32";
        else if (!after_path && !before_path && run == "str")
            out += "string";
        else
            out += run;
    }
    text = std::move(out);
}

// The scalar a whole text names, if it names one.
bool scalar_type(std::string_view t, Type& out) {
    if (t == "i8" || t == "i16" || t == "i32" || t == "u8" || t == "u16" || t == "u32") {
        out = Type::make_i32();
    } else if (t == "i64" || t == "u64") {
        out = Type::make_i64();
    } else if (t == "f32") {
        out = Type::make_f32();
    } else if (t == "f64") {
        out = Type::make_f64();
    } else if (t == "bool") {
        out = Type::of_kind(TypeKind::Bool);
    } else if (t == "string" || t == "cstr") {
        out = Type::of_kind(TypeKind::String);
    } else if (t == "void") {
        out = Type::of_kind(TypeKind::Void);
    } else if (t == "auto") {
        out = Type();
    } else if (t == "cptr") {
        out = Type::make_pointer("void");
    } else {
        return false;
    }
    return true;
}

Type other_named(std::string text) {
    Type t;
    t.name = std::move(text);
    return t;
}

// An array length that is not a usable 32-bit number (a 30-digit literal) gives
// length 0 rather than an exception.
int32_t read_length(std::string_view digits) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

}  // namespace

// Aliases named inside a compound text ("(Id, Id)", "&Id", "Vec<Pair<Id>>")
// replaced by what they stand for, so that the compound compares equal to the
// same type written out. An alias met again inside its own expansion stays as
// written, and the result is bounded in length, so a self-referring alias ends.
std::string SemanticAnalyzer::expand_inner_aliases(std::string_view t, int depth) {
    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        if (!is_word(t[i])) {
            out += t[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < t.size() && is_word(t[i])) ++i;
        const std::string word(t.substr(start, i - start));
        const bool in_path = (start >= 2 && t[start - 1] == ':' && t[start - 2] == ':') ||
                             (i + 1 < t.size() && t[i] == ':' && t[i + 1] == ':');
        const auto alias = type_aliases.find(word);
        const bool usable = !in_path && alias != type_aliases.end() && depth < kMaxAliasExpansionDepth &&
                            out.size() < kMaxTypeTextBytes && !name_in_list(generic_params.begin(), generic_params.end(), word) &&
                            !name_in_list(aliases_in_expansion.begin(), aliases_in_expansion.end(), word);
        if (!usable) {
            out += word;
            continue;
        }
        std::string target = alias->second;
        const auto params = generic_alias_params.find(word);
        if (params != generic_alias_params.end()) {
            // Pair<A, B>: the arguments stand in for the alias's parameters.
            if (i >= t.size() || t[i] != '<') {
                out += word;
                continue;
            }
            int level = 0;
            std::size_t close = i;
            for (; close < t.size(); ++close) {
                if (t[close] == '<' || t[close] == '(' || t[close] == '[') ++level;
                else if (t[close] == ')' || t[close] == ']' || (t[close] == '>' && t[close - 1] != '-')) --level;
                if (level == 0) break;
            }
            if (close >= t.size()) {
                out += word;
                continue;
            }
            std::string base;
            std::vector<std::string> args;
            split_generic_args(t.substr(start, close + 1 - start), base, args);
            if (args.size() != params->second.size()) {
                out += word;
                continue;
            }
            std::unordered_map<std::string, std::string> map;
            for (std::size_t k = 0; k < args.size(); ++k) map[params->second[k]] = args[k];
            target = substitute_type_params(target, map);
            i = close + 1;
        }
        aliases_in_expansion.push_back(word);
        out += expand_inner_aliases(strip_lifetimes(target), depth + 1);
        aliases_in_expansion.pop_back();
    }
    return out;
}

// Whether a text names an alias anywhere but as its whole self.
bool SemanticAnalyzer::names_inner_alias(std::string_view t) const {
    std::size_t i = 0;
    while (i < t.size()) {
        if (!is_word(t[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < t.size() && is_word(t[i])) ++i;
        if (start == 0 && i == t.size()) return false;
        if (type_aliases.count(t.substr(start, i - start))) return true;
    }
    return false;
}

Type SemanticAnalyzer::resolve_type(std::string_view text) {
    // Inside an expansion the answer also depends on the aliases being expanded.
    if (!aliases_in_expansion.empty()) return resolve_type_uncached(text);
    ResolveMemoTables& seen = resolve_memo_tables;
    if (seen.structs != structs.size() || seen.enums != enums.size() || seen.aliases != type_aliases.size() ||
        seen.alias_params != generic_alias_params.size() || seen.generics != generic_params) {
        resolve_memo.clear();
        seen.structs = structs.size();
        seen.enums = enums.size();
        seen.aliases = type_aliases.size();
        seen.alias_params = generic_alias_params.size();
        seen.generics = generic_params;
    }
    if (auto found = resolve_memo.find(text); found != resolve_memo.end()) return found->second;
    Type resolved = resolve_type_uncached(text);
    resolve_memo.emplace(std::string(text), resolved);
    return resolved;
}

Type SemanticAnalyzer::resolve_type_uncached(std::string_view text) {
    std::string t = strip_lifetimes(text);

    // Aliases are expanded one level only, so a cycle of aliases ends here.
    std::string whole_alias;
    if (auto alias = type_aliases.find(t); alias != type_aliases.end()) {
        whole_alias = t;
        t = alias->second;
    } else if (t.find('<') != std::string::npos && !generic_alias_params.empty()) {
        std::string base;
        std::vector<std::string> args;
        split_generic_args(t, base, args);
        auto params = generic_alias_params.find(base);
        if (params != generic_alias_params.end() && params->second.size() == args.size()) {
            auto target = type_aliases.find(base);
            if (target != type_aliases.end()) {
                whole_alias = base;
                std::unordered_map<std::string, std::string> map;
                for (std::size_t i = 0; i < args.size(); ++i) map[params->second[i]] = args[i];
                t = substitute_type_params(target->second, map);
            }
        }
    }

    if (!type_aliases.empty() && names_inner_alias(t)) {
        // The alias just replaced is not expanded again inside its own target.
        if (!whole_alias.empty()) aliases_in_expansion.push_back(whole_alias);
        t = expand_inner_aliases(t, 0);
        if (!whole_alias.empty()) aliases_in_expansion.pop_back();
    }
    normalize_number_words(t);

    if (t.size() >= 3 && t.compare(0, 3, "fn(") == 0) {
        int depth = 0;
        std::size_t close = std::string::npos;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '(' || c == '<' || c == '[')
                ++depth;
            else if (c == ')' || c == ']' || (c == '>' && t[i - 1] != '-'))
                --depth;
            if (depth == 0) {
                close = i;
                break;
            }
        }
        if (close != std::string::npos) {
            std::string ret = "void";
            const std::size_t arrow = t.find("->", close);
            if (arrow != std::string::npos) {
                std::size_t r = arrow + 2;
                while (r < t.size() && t[r] == ' ') ++r;
                ret = t.substr(r);
            }
            return Type::make_fn(t.substr(3, close - 3), ret);
        }
    }

    // Compared as views: against a std::string each literal would be measured again.
    if (Type scalar; t.size() <= 6 && scalar_type(t, scalar)) return scalar;

    for (const std::string& param : generic_params)
        if (param == t) return other_named(std::move(t));
    if (t.compare(0, 4, "dyn ") == 0) return other_named(std::move(t));

    if (!t.empty()) {
        if (t[0] == '&') {
            if (t.size() >= 5 && t.compare(1, 4, "mut ") == 0) return Type::make_mut_ref(t.substr(5));
            return Type::make_ref(t.substr(1));
        }
        if (t[0] == '[') {
            const std::size_t close = t.find(']');
            if (close == 1) return Type::make_array(t.substr(2), Type::kSliceLength);
            if (close != std::string::npos)
                return Type::make_array(t.substr(close + 1), read_length(std::string_view(t).substr(1, close - 1)));
        }
        if (t[0] == '*') return Type::make_pointer(t.substr(1));
        if (t[0] == '(' && t.back() == ')') return Type::make_tuple(std::move(t));
    }

    const std::string_view base = std::string_view(t).substr(0, t.find('<'));
    if (base == "Vec" || base == "Result" || base == "Option" || base == "HashMap") return other_named(std::move(t));
    const bool user_struct = structs.count(base) > 0;
    const bool user_enum = enums.count(base) > 0;
    // The other library collections and char are known by their text, so that a
    // check that needs them (a task capturing one) sees what they are.
    if ((base == "HashSet" || base == "BTreeMap" || base == "Deque") && t.find('<') != std::string::npos &&
        !user_struct && !user_enum)
        return other_named(std::move(t));
    if (t == "char" && !user_struct && !user_enum) return other_named(std::move(t));
    if ((base == "Box" || base == "Future" || base == "Mutex" || base == "Channel" || base == "Arc" ||
         base == "BinaryHeap") &&
        t.find('<') != std::string::npos && !user_struct && !user_enum)
        return other_named(std::move(t));
    if ((t == "Duration" || t == "Instant" || t == "DateTime") && !structs.count(t) && !enums.count(t))
        return Type::make_struct(std::move(t));
    if (user_struct) return Type::make_struct(std::move(t));
    if (user_enum) return Type::make_enum(std::move(t));
    return Type();
}

}  // namespace kest::frontend
