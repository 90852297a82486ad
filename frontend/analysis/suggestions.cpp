// Did-you-mean suggestions, and the collection and element types a `for`-`in`
// loop iterates.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// The walk order of the candidates, as suggest_name ranks them.
std::vector<std::string> SemanticAnalyzer::collect_visible_names() const {
    std::vector<Placed> placed;
    auto add_table = [&placed](const auto& table, std::size_t index, const auto& position_of) {
        for (const auto& entry : table) {
            Placed p;
            p.table = index;
            p.name = &entry.first;
            p.known = position_of(entry.first, p.line, p.column);
            placed.push_back(p);
        }
    };
    for (size_t i = 0; i < scopes.size(); ++i) {
        add_table(scopes[i], i, [this, i](const std::string& name, int& line, int& column) {
            return candidate_position(i, name, line, column);
        });
    }
    const std::size_t base = scopes.size();
    add_table(builtin_names, base, [](const std::string&, int&, int&) { return false; });
    add_table(structs, base + 1, [this](const std::string& n, int& l, int& c) { return position_in(structs, n, l, c); });
    add_table(enums, base + 2, [this](const std::string& n, int& l, int& c) { return position_in(enums, n, l, c); });
    add_table(functions, base + 3,
              [this](const std::string& n, int& l, int& c) { return position_in(functions, n, l, c); });
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    names.reserve(placed.size());
    for (const Placed& p : placed) names.push_back(*p.name);
    return names;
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
// order. One pass over the tables, without building the list.
std::string SemanticAnalyzer::suggest_name(const std::string& name, int limit) const {
    if (suggestion_cells > kSuggestionCellBudget) return "";
    int best_distance = limit + 1;
    Placed best;
    std::vector<int> previous;
    std::vector<int> current;
    auto consider = [&](const std::string& candidate, std::size_t table, const auto& position_of) {
        const long difference = static_cast<long>(candidate.size()) - static_cast<long>(name.size());
        if (std::labs(difference) > limit) return;
        const int distance = bounded_distance(name, candidate, best_distance, previous, current, suggestion_cells);
        if (distance > limit || distance > best_distance) return;
        Placed here;
        here.table = table;
        here.name = &candidate;
        here.known = position_of(candidate, here.line, here.column);
        if (distance < best_distance || here < best) {
            best_distance = distance;
            best = here;
        }
    };
    for (size_t i = 0; i < scopes.size(); ++i) {
        auto at = [this, i](const std::string& n, int& l, int& c) { return candidate_position(i, n, l, c); };
        for (const auto& entry : scopes[i]) consider(entry.first, i, at);
    }
    const std::size_t base = scopes.size();
    auto nowhere = [](const std::string&, int&, int&) { return false; };
    for (const auto& entry : builtin_names) consider(entry.first, base, nowhere);
    auto struct_at = [this](const std::string& n, int& l, int& c) { return position_in(structs, n, l, c); };
    for (const auto& entry : structs) consider(entry.first, base + 1, struct_at);
    auto enum_at = [this](const std::string& n, int& l, int& c) { return position_in(enums, n, l, c); };
    for (const auto& entry : enums) consider(entry.first, base + 2, enum_at);
    auto function_at = [this](const std::string& n, int& l, int& c) { return position_in(functions, n, l, c); };
    for (const auto& entry : functions) consider(entry.first, base + 3, function_at);
    return best.name ? *best.name : std::string();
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
