// Did-you-mean suggestions, and the collection and element types a `for`-`in`
// loop iterates.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

// A candidate with the place it was declared, when that is known.
struct Placed {
    bool known = false;
    int line = 0;
    int column = 0;
    std::string name;
    bool operator<(const Placed& other) const {
        if (known != other.known) return !known;
        if (line != other.line) return line < other.line;
        if (column != other.column) return column < other.column;
        return name < other.name;
    }
};

// The names of one table in declaration order: the names whose declaration
// has a position follow it, the others (builtins, parameters) come first in
// byte order. The tables are hash maps, so their own order is never used.
template <typename Map, typename PositionOf>
void append_in_declaration_order(const Map& map, PositionOf position_of, std::vector<std::string>& out) {
    std::vector<Placed> placed;
    placed.reserve(map.size());
    for (const auto& entry : map) {
        Placed p;
        p.name = entry.first;
        p.known = position_of(entry.first, p.line, p.column);
        placed.push_back(std::move(p));
    }
    std::sort(placed.begin(), placed.end());
    for (Placed& p : placed) out.push_back(std::move(p.name));
}

template <typename Decls>
bool position_in(const Decls& decls, const std::string& name, int& line, int& column) {
    auto found = decls.find(name);
    if (found == decls.end() || !found->second) return false;
    line = found->second->line;
    column = found->second->column;
    return true;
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
    auto declared_at_top = [this](const std::string& name, int& line, int& column) {
        return position_in(functions, name, line, column) || position_in(structs, name, line, column) ||
               position_in(enums, name, line, column) || position_in(traits, name, line, column);
    };
    auto declared_by_let = [this](const std::string& name, int& line, int& column) {
        auto found = local_decl_pos.find(name);
        if (found == local_decl_pos.end()) return false;
        line = found->second.first;
        column = found->second.second;
        return true;
    };
    for (size_t i = 0; i < scopes.size(); ++i) {
        if (i < module_scope_count || i == 0) {
            append_in_declaration_order(scopes[i], declared_at_top, names);
        } else {
            append_in_declaration_order(scopes[i], declared_by_let, names);
        }
    }
    auto unplaced = [](const std::string&, int&, int&) { return false; };
    append_in_declaration_order(builtin_names, unplaced, names);
    auto struct_at = [this](const std::string& name, int& line, int& column) {
        return position_in(structs, name, line, column);
    };
    auto enum_at = [this](const std::string& name, int& line, int& column) {
        return position_in(enums, name, line, column);
    };
    auto function_at = [this](const std::string& name, int& line, int& column) {
        return position_in(functions, name, line, column);
    };
    append_in_declaration_order(structs, struct_at, names);
    append_in_declaration_order(enums, enum_at, names);
    append_in_declaration_order(functions, function_at, names);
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
