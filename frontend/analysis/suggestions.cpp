// Did-you-mean suggestions, and the collection and element types a `for`-`in`
// loop iterates.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

// Every undeclared name searches all visible names, so a document with many
// names and many errors would cost their product; past this many table cells
// in one analysis, later errors get no suggestion (the message then ends after
// the name, as when nothing is close). An ordinary document spends a few
// thousand cells per error.
constexpr std::size_t kSuggestionCellBudget = 20'000'000;

// Where a candidate stands in the walk order: its table (scopes from the
// outermost, then the builtin names, structs, enums, functions), then within
// the table the declaration order. Names whose declaration has a position
// follow it; the others (builtins, parameters) come first, in byte order. The
// tables are hash maps, so their own order is never used.
struct Placed {
    std::size_t table = 0;
    bool known = false;
    int line = 0;
    int column = 0;
    const std::string* name = nullptr;
    bool operator<(const Placed& other) const {
        if (table != other.table) return table < other.table;
        if (known != other.known) return !known;
        if (line != other.line) return line < other.line;
        if (column != other.column) return column < other.column;
        return *name < *other.name;
    }
};

template <typename Decls>
bool position_in(const Decls& decls, const std::string& name, int& line, int& column) {
    auto found = decls.find(name);
    if (found == decls.end() || !found->second) return false;
    line = found->second->line;
    column = found->second->column;
    return true;
}

// The distance of a and b when it is at most `bound`, else bound + 1; rows are
// abandoned as soon as no cell of one is within the bound.
int bounded_distance(std::string_view a, std::string_view b, int bound, std::vector<int>& previous,
                     std::vector<int>& current, std::size_t& cells) {
    if (a.empty() || b.empty()) {
        const int d = static_cast<int>(std::max(a.size(), b.size()));
        return d <= bound ? d : bound + 1;
    }
    previous.resize(b.size() + 1);
    current.resize(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        int row_min = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const int substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
            row_min = std::min(row_min, current[j]);
        }
        cells += b.size();
        std::swap(previous, current);
        if (row_min > bound) return bound + 1;
    }
    return std::min(previous[b.size()], bound + 1);
}

// The distance of a and b when it is at most `bound`, else bound + 1, from
// the cells within `bound` of the diagonal only: a path through any other cell
// already costs more. About (2 * bound + 1) * |a| cells instead of |a| * |b|.
int banded_distance(std::string_view a, std::string_view b, int bound, std::vector<int>& previous,
                    std::vector<int>& current) {
    const long la = static_cast<long>(a.size());
    const long lb = static_cast<long>(b.size());
    const long k = bound;
    if (la - lb > k || lb - la > k) return bound + 1;
    const int over = bound + 1;
    previous.assign(static_cast<std::size_t>(lb + 1), over);
    current.assign(static_cast<std::size_t>(lb + 1), over);
    for (long j = 0; j <= std::min(lb, k); ++j) previous[static_cast<std::size_t>(j)] = static_cast<int>(j);
    for (long i = 1; i <= la; ++i) {
        const long from = std::max(0L, i - k);
        const long to = std::min(lb, i + k);
        if (from > 0) current[static_cast<std::size_t>(from - 1)] = over;
        int row_min = over;
        for (long j = from; j <= to; ++j) {
            const std::size_t u = static_cast<std::size_t>(j);
            int cell;
            if (j == 0) {
                cell = static_cast<int>(i);
            } else {
                const int substitute = previous[u - 1] + (a[static_cast<std::size_t>(i - 1)] == b[u - 1] ? 0 : 1);
                cell = std::min({previous[u] + 1, current[u - 1] + 1, substitute});
            }
            cell = std::min(cell, over);
            current[u] = cell;
            row_min = std::min(row_min, cell);
        }
        if (to < lb) current[static_cast<std::size_t>(to + 1)] = over;
        std::swap(previous, current);
        if (row_min > bound) return over;
    }
    return std::min(previous[static_cast<std::size_t>(lb)], over);
}

// The bytes of a name counted in 32 classes (a count stops at 255). The
// counts of two names differ in all by at most twice their edit distance, and
// merging bytes into classes and stopping counts only lowers that sum.
std::array<std::uint8_t, 32> byte_profile(std::string_view name) {
    std::array<std::uint8_t, 32> counts{};
    for (const char c : name) {
        std::uint8_t& n = counts[static_cast<unsigned char>(c) & 31U];
        if (n != 255) ++n;
    }
    return counts;
}

int profile_difference(const std::array<std::uint8_t, 32>& a, const std::array<std::uint8_t, 32>& b) {
    int sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    return sum;
}

}  // namespace

// Levenshtein distance over bytes with unit costs; two rows of the table are
// enough for the distance.
int edit_distance(std::string_view a, std::string_view b) {
    if (a.empty()) return static_cast<int>(b.size());
    if (b.empty()) return static_cast<int>(a.size());
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The walk order of the candidates, as suggest_name ranks them, each as the
// user would write it.
std::vector<std::string> SemanticAnalyzer::collect_visible_names() const {
    struct Entry {
        Placed place;
        std::string written;
    };
    std::vector<Entry> placed;
    auto add_table = [&placed](const auto& table, std::size_t index, const auto& position_of, const auto& written) {
        for (const auto& entry : table) {
            Entry e;
            e.written = written(entry);
            e.place.table = index;
            e.place.known = position_of(entry.first, e.place.line, e.place.column);
            placed.push_back(std::move(e));
        }
    };
    auto as_is = [](const auto& entry) { return entry.first; };
    for (size_t i = 0; i < scopes.size(); ++i) {
        add_table(
            scopes[i], i,
            [this, i](const std::string& name, int& line, int& column) {
                return candidate_position(i, name, line, column);
            },
            [this, i](const auto& entry) {
                return i == 0 ? candidate_as_written(entry.first, entry.second.name) : entry.first;
            });
    }
    const std::size_t base = scopes.size();
    add_table(builtin_names, base, [](const std::string&, int&, int&) { return false; }, as_is);
    add_table(structs, base + 1, [this](const std::string& n, int& l, int& c) { return position_in(structs, n, l, c); },
              as_is);
    add_table(enums, base + 2, [this](const std::string& n, int& l, int& c) { return position_in(enums, n, l, c); },
              as_is);
    add_table(
        functions, base + 3, [this](const std::string& n, int& l, int& c) { return position_in(functions, n, l, c); },
        [this](const auto& entry) {
            return candidate_as_written(entry.first, entry.second ? entry.second->name : entry.first);
        });
    // Sorted by index: the entries stay in place, so the names they point to do too.
    std::vector<std::size_t> order(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i].place.name = &placed[i].written;
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&placed](std::size_t a, std::size_t b) { return placed[a].place < placed[b].place; });
    std::vector<std::string> names;
    names.reserve(placed.size());
    for (const std::size_t i : order) names.push_back(placed[i].written);
    return names;
}

// `T_from_c` (an associated function of T, kept under its table key) is
// written `T::from_c`; so are the builtin constructors (`Vec::new`).
std::string SemanticAnalyzer::candidate_as_written(const std::string& key, const std::string& declared_name) const {
    const std::size_t n = declared_name.size();
    if (n != 0 && key.size() > n + 1 && key[key.size() - n - 1] == '_' &&
        key.compare(key.size() - n, n, declared_name) == 0)
        return key.substr(0, key.size() - n - 1) + "::" + declared_name;
    if (key == declared_name && is_builtin_constructor_key(key) && !functions.count(key)) {
        const std::size_t cut = key.find('_');
        return key.substr(0, cut) + "::" + key.substr(cut + 1);
    }
    return key;
}

// A name of the module scope stands where its declaration does; a local one
// where its `let` does (the parameters and other bindings have no position).
bool SemanticAnalyzer::candidate_position(std::size_t scope_index, const std::string& name, int& line,
                                          int& column) const {
    if (scope_index < module_scope_count || scope_index == 0) {
        return position_in(functions, name, line, column) || position_in(structs, name, line, column) ||
               position_in(enums, name, line, column) || position_in(traits, name, line, column);
    }
    auto found = local_decl_pos.find(name);
    if (found == local_decl_pos.end()) return false;
    line = found->second.first;
    column = found->second.second;
    return true;
}

// The closest candidate in the walk order of collect_visible_names: the
// smallest distance within the limit, and among equals the first in that
// order. One pass over the tables, without building the list. The name itself
// is never an answer, nor a global that is not declared yet where the search
// is made.
std::string SemanticAnalyzer::suggest_name(const std::string& name, int limit) const {
    if (suggestion_cells > kSuggestionCellBudget) return "";
    int best_distance = limit + 1;
    Placed best;
    std::string best_written;
    std::vector<int> previous;
    std::vector<int> current;
    std::string shown_buffer;
    auto shown = [this, &shown_buffer](const std::string& key, const std::string& declared) -> const std::string& {
        if (key.find('_') == std::string::npos) return key;
        shown_buffer = candidate_as_written(key, declared);
        return shown_buffer;
    };
    // A key shown as a path is one byte longer than the key ("_" becomes "::").
    auto consider = [&](const std::string& key, std::size_t table, const auto& position_of, const auto& written) {
        const long difference = static_cast<long>(key.size()) - static_cast<long>(name.size());
        if (difference > limit || difference < -limit - 1) return;
        const std::string& candidate = written();
        if (candidate == name) return;
        const long written_difference = static_cast<long>(candidate.size()) - static_cast<long>(name.size());
        if (std::labs(written_difference) > limit) return;
        const int distance = bounded_distance(name, candidate, best_distance, previous, current, suggestion_cells);
        if (distance > limit || distance > best_distance) return;
        Placed here;
        here.table = table;
        here.name = &candidate;
        here.known = position_of(key, here.line, here.column);
        if (distance < best_distance || here < best) {
            best_distance = distance;
            best = here;
            best_written = candidate;
            best.name = &best_written;
        }
    };
    for (size_t i = 0; i < scopes.size(); ++i) {
        auto at = [this, i](const std::string& n, int& l, int& c) { return candidate_position(i, n, l, c); };
        for (const auto& entry : scopes[i]) {
            if (i == 0 && hidden_global(entry.first, &entry.second)) continue;
            consider(entry.first, i, at, [&]() -> const std::string& {
                return i == 0 ? shown(entry.first, entry.second.name) : entry.first;
            });
        }
    }
    const std::size_t base = scopes.size();
    auto nowhere = [](const std::string&, int&, int&) { return false; };
    for (const auto& entry : builtin_names)
        consider(entry.first, base, nowhere, [&]() -> const std::string& { return entry.first; });
    auto struct_at = [this](const std::string& n, int& l, int& c) { return position_in(structs, n, l, c); };
    for (const auto& entry : structs)
        consider(entry.first, base + 1, struct_at, [&]() -> const std::string& { return entry.first; });
    auto enum_at = [this](const std::string& n, int& l, int& c) { return position_in(enums, n, l, c); };
    for (const auto& entry : enums)
        consider(entry.first, base + 2, enum_at, [&]() -> const std::string& { return entry.first; });
    auto function_at = [this](const std::string& n, int& l, int& c) { return position_in(functions, n, l, c); };
    for (const auto& entry : functions)
        consider(entry.first, base + 3, function_at, [&]() -> const std::string& {
            return shown(entry.first, entry.second ? entry.second->name : entry.first);
        });
    return best_written;
}

// The closest of the type's methods, within two edits; among equally close
// ones the first declared, however the table is hashed. Never the name itself.
std::string SemanticAnalyzer::suggest_method(const std::string& type_name, const std::string& method) {
    constexpr int kLimit = 2;
    if (!methods_by_type_built) {
        methods_by_type_built = true;
        std::vector<std::tuple<std::string, int, int, std::string>> entries;
        for (const auto& [key, info] : methods) {
            const std::string& owner = info.type_name;
            if (key.size() <= owner.size() + 1 || key.compare(0, owner.size(), owner) != 0 || key[owner.size()] != '_')
                continue;
            int line = 0;
            int column = 0;
            if (info.decl != nullptr) {
                line = info.decl->line;
                column = info.decl->column;
            } else if (info.default_source != nullptr) {
                line = info.default_source->line;
                column = info.default_source->column;
            }
            entries.emplace_back(owner, line, column, key.substr(owner.size() + 1));
        }
        std::sort(entries.begin(), entries.end());
        for (auto& [owner, line, column, name] : entries) {
            MethodNames& type = methods_by_type[owner];
            if (type.by_length.size() <= name.size()) type.by_length.resize(name.size() + 1);
            type.by_length[name.size()].push_back(type.names.size());
            type.profiles.push_back(byte_profile(name));
            type.names.push_back(std::move(name));
        }
    }
    const auto candidates = methods_by_type.find(type_name);
    if (candidates == methods_by_type.end()) return "";
    std::string memo_key = type_name;
    memo_key += '\0';
    memo_key += method;
    const auto known = method_suggestions.find(memo_key);
    if (known != method_suggestions.end()) return known->second;

    const MethodNames& type = candidates->second;
    const std::array<std::uint8_t, 32> profile = byte_profile(method);
    int best = kLimit + 1;
    std::size_t best_index = type.names.size();
    std::vector<int> previous;
    std::vector<int> current;
    const std::size_t lowest = method.size() > static_cast<std::size_t>(kLimit) ? method.size() - kLimit : 0;
    for (std::size_t length = lowest; length <= method.size() + kLimit && length < type.by_length.size(); ++length) {
        for (const std::size_t index : type.by_length[length]) {
            const std::string& name = type.names[index];
            if (name == method) continue;
            const int bound = std::min(best, kLimit);
            if (profile_difference(profile, type.profiles[index]) > 2 * bound) continue;
            const int distance = banded_distance(method, name, bound, previous, current);
            if (distance < best || (distance == best && distance <= kLimit && index < best_index)) {
                best = distance;
                best_index = index;
            }
        }
    }
    std::string answer = best_index < type.names.size() ? type.names[best_index] : std::string();
    method_suggestions.emplace(std::move(memo_key), answer);
    return answer;
}

Type SemanticAnalyzer::iterable_type(const AstExpr* expr) {
    while (expr && expr->kind == AstNodeKind::MethodCallExpr) {
        const auto* call = static_cast<const AstMethodCallExpr*>(expr);
        if (!call->args.empty() || (call->method != "iter" && call->method != "iter_mut" && call->method != "into_iter"))
            break;
        Type resolved = resolve_type(call->receiver_type);
        if (!resolved.is_unknown()) return resolved;
        expr = call->receiver.get();
    }
    if (expr && expr->kind == AstNodeKind::RangeExpr) {
        const std::string& element = static_cast<const AstRangeExpr*>(expr)->elem_type;
        return resolve_type("Range<" + (element.empty() ? std::string("i32") : element) + ">");
    }
    return Type{};
}

Type SemanticAnalyzer::element_type(Type type) {
    if (type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef) type = resolve_type(type.elem);
    if (type.kind == TypeKind::Array && !type.elem.empty()) return resolve_type(type.elem);
    std::string base;
    std::vector<std::string> args;
    split_generic_args(type.name, base, args);
    if ((base == "Vec" || base == "Range" || base == "RangeFrom") && args.size() == 1) return resolve_type(args[0]);
    if (base == "HashMap" && args.size() == 2) return Type::make_tuple("(" + args[0] + ", " + args[1] + ")");
    return Type{};
}

}  // namespace kest::frontend
