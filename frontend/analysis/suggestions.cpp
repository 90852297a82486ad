// Did-you-mean suggestions, and the collection and element types a `for`-`in`
// loop iterates.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

// The tables are hash maps; their names are taken in byte order so that the
// candidate that wins a tie never depends on hashing.
template <typename Map>
void append_sorted_keys(const Map& map, std::vector<std::string>& out) {
    const size_t first = out.size();
    for (const auto& entry : map) out.push_back(entry.first);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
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

std::vector<std::string> SemanticAnalyzer::collect_visible_names() const {
    std::vector<std::string> names;
    for (const auto& scope : scopes) append_sorted_keys(scope, names);
    append_sorted_keys(builtin_names, names);
    append_sorted_keys(structs, names);
    append_sorted_keys(enums, names);
    append_sorted_keys(functions, names);
    return names;
}

std::string SemanticAnalyzer::suggest_name(const std::string& name, int limit) const {
    int best = limit + 1;
    std::string answer;
    for (const std::string& candidate : collect_visible_names()) {
        const long difference = static_cast<long>(candidate.size()) - static_cast<long>(name.size());
        if (std::labs(difference) > limit) continue;
        const int distance = edit_distance(name, candidate);
        if (distance < best && distance <= limit) {
            best = distance;
            answer = candidate;
        }
    }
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
