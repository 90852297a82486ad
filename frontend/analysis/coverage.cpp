// Match coverage: the arms of one match as a pattern matrix, searched for arms
// that no value reaches, for `if let` and `while let` patterns that always
// match, and for a value that no arm matches (printed as the missing pattern).
//
// Rows are lists of pointers into the arms' cells, which are normalised copies
// of the parser's shapes made once per arm; specialising a matrix builds new
// pointer lists, never new cells. The search is exponential by nature (a tuple
// of many bools, every column complete), so each match gets a fixed amount of
// work; past it the match reports nothing at all rather than a guess.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// The usefulness search answers "useful" (report nothing) once it is deeper
// than this; the witness search gives up from one level more. Each level takes
// one column, so these also bound the tuple widths and nested arguments analysed.
constexpr int kMaxUsefulnessDepth = 64;
constexpr int kMaxWitnessDepth = 65;

// Work of one match's searches, in rows visited and cells written by
// specialising, defaulting and head collection: a few milliseconds. A match
// naming 499 of 500 variants takes about a fifth of it.
constexpr std::size_t kCoverageWorkBudget = 2'000'000;
// Enums up to this many variants, and matches up to this many arms, are searched in
// order; wider ones through an index.
constexpr std::size_t kLinearVariantSearch = 16;

// A tuple shape's arity is written after "()"; no real tuple comes near this.
constexpr std::size_t kMaxTupleArity = 1'000'000;

using Row = std::vector<const PatShape*>;
using Matrix = std::vector<Row>;
using Witness = std::vector<PatShape>;

struct Sibling {
    std::string name;
    std::size_t arity = 0;
};
using SiblingList = std::vector<Sibling>;

// The constructors that complete a column, with each one's arity by name.
struct Siblings {
    SiblingList list;
    std::unordered_map<std::string, std::size_t> arity;
};

Siblings builtin_siblings(std::initializer_list<Sibling> entries) {
    Siblings siblings;
    for (const Sibling& entry : entries) {
        siblings.list.push_back(entry);
        siblings.arity.emplace(entry.name, entry.arity);
    }
    return siblings;
}

const PatShape& wildcard_cell() {
    static const PatShape wildcard;
    return wildcard;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_tuple_name(const std::string& name) { return name.size() >= 2 && starts_with(name, "()"); }

PatShape constructor_cell(std::string name) {
    PatShape cell;
    cell.kind = 1;
    cell.name = std::move(name);
    return cell;
}

// The cell of one pattern of an arm without a shape.
PatShape pattern_cell(const AstExpr* pattern) {
    if (pattern == nullptr) return constructor_cell("=<0:0>");
    switch (pattern->kind) {
        case AstNodeKind::IdentifierExpr: {
            const std::string& name = static_cast<const AstIdentifierExpr*>(pattern)->name;
            if (name == "_") return PatShape{};
            if (name.find("::") != std::string::npos || name == "None") return constructor_cell(name);
            return constructor_cell("=" + name);
        }
        case AstNodeKind::OptionPattern: {
            std::string name = static_cast<const AstOptionPattern*>(pattern)->name;
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
            PatShape cell = constructor_cell(name);
            if (name != "None") cell.args.emplace_back();
            return cell;
        }
        case AstNodeKind::EnumPattern: {
            const auto* path = static_cast<const AstEnumPattern*>(pattern);
            PatShape cell = constructor_cell(path->enum_name + "::" + path->variant);
            cell.has_rest = true;
            return cell;
        }
        case AstNodeKind::ScopeAccessExpr: {
            const auto* path = static_cast<const AstScopeAccessExpr*>(pattern);
            return constructor_cell(path->scope + "::" + path->member);
        }
        case AstNodeKind::LiteralExpr: {
            const auto* literal = static_cast<const AstLiteralExpr*>(pattern);
            if (!literal->is_string && (literal->text == "true" || literal->text == "false"))
                return constructor_cell(literal->text);
            if (literal->is_string) return constructor_cell("=\"" + literal->text + "\"");
            return constructor_cell("=" + literal->text);
        }
        default:
            // Any other expression equals no other cell.
            return constructor_cell("=<" + std::to_string(pattern->line) + ":" + std::to_string(pattern->column) +
                                    ">");
    }
}

// A row of `count` wildcards followed by the cells of `rest` after its head.
Row wildcards_then_rest(std::size_t count, const Row& rest) {
    Row row;
    row.reserve(count + rest.size() - 1);
    row.insert(row.end(), count, &wildcard_cell());
    row.insert(row.end(), rest.begin() + 1, rest.end());
    return row;
}

// The arguments of `head` cut or padded with wildcards to `arity`, then the
// cells of `rest` after its head.
Row arguments_then_rest(const PatShape& head, std::size_t arity, const Row& rest) {
    Row row;
    row.reserve(arity + rest.size() - 1);
    for (std::size_t i = 0; i < arity; ++i) row.push_back(i < head.args.size() ? &head.args[i] : &wildcard_cell());
    row.insert(row.end(), rest.begin() + 1, rest.end());
    return row;
}

// The searches of one match, with the declarations they consult, the answers
// they have already given and the work they may still do.
class CoverageSearch {
public:
    CoverageSearch(const TextMap<const AstStructDecl*>& structs,
                   const TextMap<const AstEnumDecl*>& enums)
        : structs_(structs), enums_(enums) {}

    bool exhausted() const { return exhausted_; }
    // The arms' matrix, which only grows while the match is checked: its rows are
    // found by their head constructor instead of by a scan.
    void index_rows_of(const Matrix* arms) { indexed_ = arms; }

    const Siblings* constructor_siblings(const std::string& name);
    const std::vector<std::string>* pattern_field_names(const std::string& name);
    void normalize_pat_shape(PatShape& cell);
    bool pattern_row_useful(const Matrix& matrix, const Row& row, int depth);
    std::optional<Witness> find_missing_pattern(const Matrix& matrix, std::size_t columns, int depth);
    std::string pat_shape_to_string(const PatShape& cell);

private:
    Matrix specialize_rows(const Matrix& rows, const std::string& name, std::size_t arity);
    Matrix default_rows(const Matrix& rows);
    bool head_constructors(const Matrix& rows, const Siblings*& siblings, std::set<std::string_view>& heads);
    bool has_wildcard_row(const Matrix& rows);
    const EnumVariant* declared_variant(const std::string& name);
    const Siblings* enum_siblings(const std::string& enum_name);
    const Siblings* fixed_siblings(const std::string& key, std::initializer_list<Sibling> entries);
    bool spend(std::size_t units);

    const TextMap<const AstStructDecl*>& structs_;
    const TextMap<const AstEnumDecl*>& enums_;
    // Node-based maps: an answer handed out stays where it is while the caller
    // reads it, even when the caller asks again in between (printing a struct
    // inside the same struct). Declarations do not change during one check, so
    // the first answer is the answer.
    std::unordered_map<std::string, std::optional<Siblings>> sibling_store_;
    std::unordered_map<std::string, std::optional<std::vector<std::string>>> field_name_store_;
    // The variants of each wide enum by name (the first of a repeated name), so that
    // a match naming every variant of one costs time linear in its arms.
    std::unordered_map<const AstEnumDecl*, std::unordered_map<std::string_view, const EnumVariant*>> variant_index_;
    const Matrix* indexed_ = nullptr;
    std::size_t indexed_count_ = 0;
    std::unordered_map<std::string_view, std::vector<std::size_t>> rows_by_head_;
    std::vector<std::size_t> wildcard_rows_;
    std::size_t work_ = 0;
    bool exhausted_ = false;
    std::size_t unplaced_cells_ = 0;
};

bool CoverageSearch::spend(std::size_t units) {
    work_ += units;
    if (work_ > kCoverageWorkBudget) exhausted_ = true;
    return !exhausted_;
}

const Siblings* CoverageSearch::fixed_siblings(const std::string& key, std::initializer_list<Sibling> entries) {
    auto [slot, inserted] = sibling_store_.try_emplace(key);
    if (inserted) slot->second = builtin_siblings(entries);
    return slot->second ? &*slot->second : nullptr;
}

const Siblings* CoverageSearch::enum_siblings(const std::string& enum_name) {
    auto [slot, inserted] = sibling_store_.try_emplace(enum_name + "::");
    if (inserted) {
        const auto declared = enums_.find(enum_name);
        if (declared != enums_.end() && declared->second != nullptr) {
            Siblings siblings;
            for (const EnumVariant& variant : declared->second->variants) {
                const std::size_t arity =
                    !variant.tuple_types.empty() ? variant.tuple_types.size() : variant.fields.size();
                std::string name = enum_name + "::" + variant.name;
                siblings.arity.emplace(name, arity);
                siblings.list.push_back(Sibling{std::move(name), arity});
            }
            slot->second = std::move(siblings);
        }
    }
    return slot->second ? &*slot->second : nullptr;
}

// The constructors of the type `name` belongs to; null when they are not known.
const Siblings* CoverageSearch::constructor_siblings(const std::string& name) {
    static const Siblings results = builtin_siblings({{"Ok", 1}, {"Err", 1}});
    static const Siblings options = builtin_siblings({{"Some", 1}, {"None", 0}});
    static const Siblings bools = builtin_siblings({{"true", 0}, {"false", 0}});
    if (name == "Ok" || name == "Err") return &results;
    if (name == "Some" || name == "None") return &options;
    if (name == "true" || name == "false") return &bools;
    if (starts_with(name, "=")) return nullptr;
    const std::size_t path = name.find("::");
    if (name.size() > 1 && path != std::string::npos) return enum_siblings(name.substr(0, path));
    if (const auto declared = structs_.find(name); declared != structs_.end()) {
        const std::size_t arity = declared->second != nullptr ? declared->second->fields.size() : 0;
        return fixed_siblings(name, {{name, arity}});
    }
    if (is_tuple_name(name)) {
        std::size_t arity = 0;
        for (std::size_t i = 2; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            arity = std::min(kMaxTupleArity, arity * 10 + static_cast<std::size_t>(name[i] - '0'));
        return fixed_siblings(name, {{name, arity}});
    }
    return nullptr;
}

// The variant that `name` (Enum::Variant) names, when both are declared.
const EnumVariant* CoverageSearch::declared_variant(const std::string& name) {
    const std::size_t path = name.find("::");
    if (path == std::string::npos) return nullptr;
    const auto declared = enums_.find(name.substr(0, path));
    if (declared == enums_.end() || declared->second == nullptr) return nullptr;
    const std::string_view variant_name = std::string_view(name).substr(path + 2);
    const std::vector<EnumVariant>& variants = declared->second->variants;
    if (variants.size() <= kLinearVariantSearch) {
        for (const EnumVariant& variant : variants)
            if (variant.name == variant_name) return &variant;
        return nullptr;
    }
    auto [slot, inserted] = variant_index_.try_emplace(declared->second);
    if (inserted) {
        for (const EnumVariant& variant : variants) slot->second.try_emplace(variant.name, &variant);
    }
    const auto found = slot->second.find(variant_name);
    return found == slot->second.end() ? nullptr : found->second;
}

// The declared field names of a struct or of a struct-like variant; null for
// a tuple or unit variant and for a name that is neither.
const std::vector<std::string>* CoverageSearch::pattern_field_names(const std::string& name) {
    auto [slot, inserted] = field_name_store_.try_emplace(name);
    if (!inserted) return slot->second ? &*slot->second : nullptr;
    std::vector<std::string> names;
    if (name.find("::") != std::string::npos) {
        if (const EnumVariant* variant = declared_variant(name)) {
            if (variant->fields.empty()) return nullptr;
            for (const FieldDecl& field : variant->fields) names.push_back(field.name);
            slot->second = std::move(names);
            return &*slot->second;
        }
    }
    const auto declared = structs_.find(name);
    if (declared == structs_.end()) return nullptr;
    if (declared->second != nullptr)
        for (const FieldDecl& field : declared->second->fields) names.push_back(field.name);
    slot->second = std::move(names);
    return &*slot->second;
}

// Puts written fields in declared order and gives the cell its declared arity.
void CoverageSearch::normalize_pat_shape(PatShape& cell) {
    for (PatShape& arg : cell.args) normalize_pat_shape(arg);
    if (cell.kind == 0) return;

    std::size_t arity = cell.args.size();
    const std::vector<std::string>* declared_names = nullptr;
    if (const EnumVariant* variant = declared_variant(cell.name)) {
        arity = !variant->tuple_types.empty() ? variant->tuple_types.size() : variant->fields.size();
        declared_names = variant->fields.empty() ? nullptr : pattern_field_names(cell.name);
    } else if (const auto declared = structs_.find(cell.name); declared != structs_.end()) {
        arity = declared->second != nullptr ? declared->second->fields.size() : 0;
        declared_names = pattern_field_names(cell.name);
    }

    if (!cell.field_names.empty()) {
        if (declared_names == nullptr) {
            // Fields of a type this module does not declare (an imported struct)
            // cannot be put in order: the cell equals no other cell, so it
            // neither covers a later arm nor is covered by an earlier one.
            cell.name = "=<" + cell.name + " " + std::to_string(++unplaced_cells_) + ">";
            cell.args.clear();
            cell.field_names.clear();
            return;
        }
        // A field written twice takes its last sub-pattern.
        std::unordered_map<std::string_view, std::size_t> last_written;
        const std::size_t written = std::min(cell.args.size(), cell.field_names.size());
        for (std::size_t i = 0; i < written; ++i) last_written[cell.field_names[i]] = i;
        std::vector<PatShape> ordered(declared_names->size());
        std::unordered_map<std::size_t, std::size_t> placed;  // written position -> declared position
        for (std::size_t j = 0; j < declared_names->size(); ++j) {
            const auto found = last_written.find((*declared_names)[j]);
            if (found == last_written.end()) continue;
            const auto [earlier, first_time] = placed.try_emplace(found->second, j);
            ordered[j] = first_time ? std::move(cell.args[found->second]) : ordered[earlier->second];
        }
        cell.args = std::move(ordered);
        cell.field_names.clear();
    }
    if (cell.has_rest || cell.args.size() < arity) cell.args.resize(arity);
}

Matrix CoverageSearch::specialize_rows(const Matrix& rows, const std::string& name, std::size_t arity) {
    Matrix out;
    std::size_t written = 0;
    if (&rows == indexed_ && rows.size() > kLinearVariantSearch) {
        for (; indexed_count_ < rows.size(); ++indexed_count_) {
            const PatShape& head = *rows[indexed_count_].front();
            if (head.kind == 0) wildcard_rows_.push_back(indexed_count_);
            else rows_by_head_[head.name].push_back(indexed_count_);
        }
        static const std::vector<std::size_t> none;
        const auto found = rows_by_head_.find(name);
        const std::vector<std::size_t>& named = found == rows_by_head_.end() ? none : found->second;
        // The same rows in the same order as the scan below, and the same work spent,
        // so the budget runs out where it always did.
        std::size_t w = 0, n = 0;
        while (w < wildcard_rows_.size() || n < named.size()) {
            const bool take_wildcard = n == named.size() || (w < wildcard_rows_.size() && wildcard_rows_[w] < named[n]);
            const Row& row = rows[take_wildcard ? wildcard_rows_[w++] : named[n++]];
            out.push_back(take_wildcard ? wildcards_then_rest(arity, row) : arguments_then_rest(*row.front(), arity, row));
            written += out.back().size();
        }
        spend(rows.size() + written);
        return out;
    }
    for (const Row& row : rows) {
        const PatShape& head = *row.front();
        if (head.kind == 0) {
            out.push_back(wildcards_then_rest(arity, row));
        } else if (head.name == name) {
            out.push_back(arguments_then_rest(head, arity, row));
        } else {
            continue;
        }
        written += out.back().size();
    }
    spend(rows.size() + written);
    return out;
}

Matrix CoverageSearch::default_rows(const Matrix& rows) {
    Matrix out;
    std::size_t written = 0;
    for (const Row& row : rows) {
        if (row.front()->kind != 0) continue;
        out.emplace_back(row.begin() + 1, row.end());
        written += out.back().size();
    }
    spend(rows.size() + written);
    return out;
}

// Whether the heads of the first column complete their type; `siblings` is
// left at the list that decided (null when no head has known siblings).
bool CoverageSearch::head_constructors(const Matrix& rows, const Siblings*& siblings,
                                       std::set<std::string_view>& heads) {
    spend(rows.size());
    for (const Row& row : rows)
        if (row.front()->kind != 0) heads.insert(row.front()->name);
    siblings = nullptr;
    for (std::string_view head : heads) {
        if (starts_with(head, "=")) continue;
        siblings = constructor_siblings(std::string(head));
        if (siblings == nullptr) continue;
        for (const Sibling& sibling : siblings->list)
            if (heads.count(sibling.name) == 0) return false;
        return true;
    }
    return false;
}

// A row of wildcards matches every value: nothing is useful against it and
// nothing is missing. Asked before splitting a complete column, where the
// search branches.
bool CoverageSearch::has_wildcard_row(const Matrix& rows) {
    std::size_t seen = 0;
    for (const Row& row : rows) {
        bool all = true;
        for (const PatShape* cell : row) {
            ++seen;
            if (cell->kind != 0) {
                all = false;
                break;
            }
        }
        if (all) {
            spend(seen);
            return true;
        }
    }
    spend(seen);
    return false;
}

// Whether some value matches `row` and no row of `matrix`.
bool CoverageSearch::pattern_row_useful(const Matrix& matrix, const Row& row, int depth) {
    if (row.empty()) return matrix.empty();
    if (depth > kMaxUsefulnessDepth || exhausted_) return true;
    const PatShape& head = *row.front();
    if (head.kind != 0) {
        std::size_t arity = head.args.size();
        if (const Siblings* siblings = constructor_siblings(head.name)) {
            const auto known = siblings->arity.find(head.name);
            if (known != siblings->arity.end()) arity = known->second;
        }
        return pattern_row_useful(specialize_rows(matrix, head.name, arity), arguments_then_rest(head, arity, row),
                                  depth + 1);
    }
    const Siblings* siblings = nullptr;
    std::set<std::string_view> heads;
    if (head_constructors(matrix, siblings, heads)) {
        if (has_wildcard_row(matrix)) return false;
        for (const Sibling& sibling : siblings->list) {
            if (pattern_row_useful(specialize_rows(matrix, sibling.name, sibling.arity),
                                   wildcards_then_rest(sibling.arity, row), depth + 1))
                return true;
        }
        return false;
    }
    return pattern_row_useful(default_rows(matrix), Row(row.begin() + 1, row.end()), depth + 1);
}

// A row of `columns` cells that no row of `matrix` matches, if there is one.
std::optional<Witness> CoverageSearch::find_missing_pattern(const Matrix& matrix, std::size_t columns, int depth) {
    if (columns == 0) {
        if (matrix.empty()) return Witness{};
        return std::nullopt;
    }
    if (depth >= kMaxWitnessDepth || exhausted_) return std::nullopt;
    const Siblings* siblings = nullptr;
    std::set<std::string_view> heads;
    if (head_constructors(matrix, siblings, heads)) {
        if (has_wildcard_row(matrix)) return std::nullopt;
        for (const Sibling& sibling : siblings->list) {
            std::optional<Witness> found = find_missing_pattern(specialize_rows(matrix, sibling.name, sibling.arity),
                                                                columns - 1 + sibling.arity, depth + 1);
            if (!found) continue;
            PatShape head = constructor_cell(sibling.name);
            head.args.assign(std::make_move_iterator(found->begin()),
                             std::make_move_iterator(found->begin() + static_cast<std::ptrdiff_t>(sibling.arity)));
            Witness out;
            out.reserve(found->size() - sibling.arity + 1);
            out.push_back(std::move(head));
            out.insert(out.end(), std::make_move_iterator(found->begin() + static_cast<std::ptrdiff_t>(sibling.arity)),
                       std::make_move_iterator(found->end()));
            return out;
        }
        return std::nullopt;
    }
    std::optional<Witness> rest = find_missing_pattern(default_rows(matrix), columns - 1, depth + 1);
    if (!rest) return std::nullopt;
    PatShape head;
    if (!heads.empty() && siblings != nullptr) {
        for (const Sibling& sibling : siblings->list) {
            if (heads.count(sibling.name) != 0) continue;
            head = constructor_cell(sibling.name);
            head.args.resize(sibling.arity);
            break;
        }
    }
    Witness out;
    out.reserve(rest->size() + 1);
    out.push_back(std::move(head));
    out.insert(out.end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
    return out;
}

// A cell as the source text of a pattern, for a message.
std::string CoverageSearch::pat_shape_to_string(const PatShape& cell) {
    if (cell.kind == 0) return "_";
    if (starts_with(cell.name, "=")) return cell.name.substr(1);
    if (const std::vector<std::string>* fields = pattern_field_names(cell.name)) {
        std::string body;
        bool skipped = false;
        for (std::size_t i = 0; i < cell.args.size() && i < fields->size(); ++i) {
            if (cell.args[i].kind == 0) {
                skipped = true;
                continue;
            }
            if (!body.empty()) body += ", ";
            body += (*fields)[i] + ": " + pat_shape_to_string(cell.args[i]);
        }
        if (skipped) body += body.empty() ? ".." : ", ..";
        return cell.name + " { " + body + " }";
    }
    std::string args;
    for (const PatShape& arg : cell.args) {
        if (!args.empty()) args += ", ";
        args += pat_shape_to_string(arg);
    }
    if (is_tuple_name(cell.name)) return "(" + args + ")";
    if (cell.args.empty()) return cell.name;
    return cell.name + "(" + args + ")";
}

struct CoverageWarning {
    std::string message;
    int32_t line = 0;
    int32_t column = 0;
};

std::string unreachable_message(int32_t origin) {
    if (origin == 2) return "this 'while let' pattern always matches, so the loop only ends with 'break'; use 'loop' instead";
    if (origin == 1) return "this 'if let' pattern always matches, so its else branch never runs; use 'let' to destructure";
    return "unreachable pattern: the arms above already match every value it matches";
}

}  // namespace

void SemanticAnalyzer::check_match_coverage(AstMatchExpr* match) {
    if (match == nullptr || !match->check_coverage) return;
    CoverageSearch search(structs, enums);
    // The arms' cells; rows point into them, and a deque keeps them in place.
    std::deque<PatShape> cells;
    Matrix matrix;
    std::vector<CoverageWarning> warnings;
    search.index_rows_of(&matrix);

    // An arm whose pattern cannot match the subject matches nothing: it adds
    // no row, and with it in the match nothing is said to be missing.
    bool unmatchable = false;
    for (const MatchArm& arm : match->arms) {
        const std::size_t first = cells.size();
        if (unmatchable_arms.count(&arm) != 0) {
            unmatchable = true;
            continue;
        }
        if (arm.shape) {
            if (arm.guard != nullptr) continue;
            cells.push_back(*arm.shape);
        } else {
            if (arm.condition) continue;
            if (arm.patterns.empty()) cells.emplace_back();
            for (const AstExprPtr& pattern : arm.patterns) cells.push_back(pattern_cell(pattern.get()));
        }
        for (std::size_t i = first; i < cells.size(); ++i) {
            search.normalize_pat_shape(cells[i]);
            Row row{&cells[i]};
            if (!matrix.empty() && !search.pattern_row_useful(matrix, row, 0)) {
                const bool lowered = match->match_origin == 1 || match->match_origin == 2;
                warnings.push_back({unreachable_message(match->match_origin), lowered ? match->line : arm.line,
                                    lowered ? match->column : arm.column});
            }
            matrix.push_back(std::move(row));
        }
    }

    // Only a subject whose constructors are known can be missing one. A path
    // into an enum this module does not declare has none.
    bool closed = false;
    for (const Row& row : matrix)
        if (row.front()->kind != 0 && search.constructor_siblings(row.front()->name) != nullptr) closed = true;
    for (const MatchArm& arm : match->arms) {
        if (closed) break;
        if (arm.shape && arm.shape->kind != 0 && search.constructor_siblings(arm.shape->name) != nullptr) closed = true;
        for (const AstExprPtr& pattern : arm.patterns) {
            if (!pattern) continue;
            const AstNodeKind kind = pattern->kind;
            if (kind == AstNodeKind::OptionPattern ||
                ((kind == AstNodeKind::EnumPattern || kind == AstNodeKind::ScopeAccessExpr) &&
                 search.constructor_siblings(pattern_cell(pattern.get()).name) != nullptr))
                closed = true;
        }
    }
    if (closed && !unmatchable) {
        if (std::optional<Witness> witness = search.find_missing_pattern(matrix, 1, 0); witness && !witness->empty())
            warnings.push_back({"non-exhaustive match: missing " + search.pat_shape_to_string(witness->front()),
                                match->line, match->column});
    }

    if (search.exhausted()) return;
    for (const CoverageWarning& warning : warnings) engine->warning(warning.message, warning.line, warning.column, 1);
}

}  // namespace kest::frontend
