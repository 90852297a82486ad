// Places: the root variable of a field, element, slice or dereference chain,
// whether it is reached through a reference, its components, its text, the
// part path that keys moved parts, and the type of the part.
#include <algorithm>
#include <string>

#include "frontend/syntax/ast.h"
#include "frontend/analysis/type_text.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Climbs down the chain to the node of the variable it starts at. A bare name gives
// through_reference = false even when its variable is a reference, since naming it reaches nothing
// behind it; with p a reference, p gives false while p.x and *p give true. A chain that starts at
// a call, or passes a unary operator other than *, gives null and leaves through_reference as the
// caller set it.
const AstExpr* OwnershipChecker::place_root(const AstExpr* place, bool& through_reference) const {
    if (!place) return nullptr;
    if (place->kind == AstNodeKind::IdentifierExpr || place->kind == AstNodeKind::SelfExpr) {
        through_reference = false;
        return place;
    }
    const AstExpr* e = place;
    while (e) {
        switch (e->kind) {
            case AstNodeKind::IdentifierExpr:
            case AstNodeKind::SelfExpr: {
                const int32_t v = var_of_node(e);
                through_reference = v >= 0 && v < static_cast<int32_t>(vars.size()) && vars[v].is_ref;
                return e;
            }
            case AstNodeKind::MemberAccessExpr: e = static_cast<const AstMemberAccessExpr*>(e)->object.get(); break;
            case AstNodeKind::TupleIndexExpr: e = static_cast<const AstTupleIndexExpr*>(e)->object.get(); break;
            case AstNodeKind::IndexExpr: e = static_cast<const AstIndexExpr*>(e)->base.get(); break;
            case AstNodeKind::SliceExpr: e = static_cast<const AstSliceExpr*>(e)->base.get(); break;
            case AstNodeKind::UnaryExpr: {
                const auto* u = static_cast<const AstUnaryExpr*>(e);
                if (u->op != "*") return nullptr;
                e = u->operand.get();
                break;
            }
            default: return nullptr;
        }
    }
    return nullptr;
}

// Walks only the index and slice bound expressions inside a place, as reads; the root variable is
// not walked. Outer steps come first: a[i].f[j] walks j, then i, and stops at a.
void OwnershipChecker::walk_place_indices(const AstExpr* place) {
    const AstExpr* e = place;
    while (e) {
        switch (e->kind) {
            case AstNodeKind::UnaryExpr: e = static_cast<const AstUnaryExpr*>(e)->operand.get(); break;
            case AstNodeKind::IndexExpr: {
                const auto* i = static_cast<const AstIndexExpr*>(e);
                walk_expr(i->index.get(), Ctx::Read);
                e = i->base.get();
                break;
            }
            case AstNodeKind::MemberAccessExpr: e = static_cast<const AstMemberAccessExpr*>(e)->object.get(); break;
            case AstNodeKind::TupleIndexExpr: e = static_cast<const AstTupleIndexExpr*>(e)->object.get(); break;
            case AstNodeKind::SliceExpr: {
                const auto* s = static_cast<const AstSliceExpr*>(e);
                walk_expr(s->start.get(), Ctx::Read);
                walk_expr(s->end.get(), Ctx::Read);
                e = s->base.get();
                break;
            }
            default: return;
        }
    }
}

// Splits a place into root variable, steps below it and printable text: t.pair.0 has the
// components pair and #0. On a false result components and text are untouched, and var becomes -1
// only when the root name is unresolved, so the result must be tested first.
bool OwnershipChecker::place_path(const AstExpr* place, int32_t& var, std::vector<std::string>& components,
                                  std::string& text) const {
    std::vector<std::string> collected;  // outermost first
    const AstExpr* e = place;
    while (true) {
        if (!e) return false;
        if (e->kind == AstNodeKind::IdentifierExpr || e->kind == AstNodeKind::SelfExpr) break;
        switch (e->kind) {
            case AstNodeKind::MemberAccessExpr: {
                const auto* m = static_cast<const AstMemberAccessExpr*>(e);
                collected.push_back(m->member);
                e = m->object.get();
                break;
            }
            case AstNodeKind::TupleIndexExpr: {
                const auto* t = static_cast<const AstTupleIndexExpr*>(e);
                // The # lets place_type tell a tuple position from a field name; the text drops
                // it.
                collected.push_back("#" + std::to_string(t->index));
                e = t->object.get();
                break;
            }
            case AstNodeKind::IndexExpr:
                // Single elements are not tracked: steps beyond the index are dropped and the
                // element stands for its container. In a.b[i].c the c goes, leaving component b
                // and text a.b.
                collected.clear();
                e = static_cast<const AstIndexExpr*>(e)->base.get();
                break;
            case AstNodeKind::SliceExpr:
                collected.clear();
                e = static_cast<const AstSliceExpr*>(e)->base.get();
                break;
            case AstNodeKind::UnaryExpr: {
                const auto* u = static_cast<const AstUnaryExpr*>(e);
                if (u->op != "*") return false;
                e = u->operand.get();
                break;
            }
            default: return false;
        }
    }
    const int32_t v = var_of_node(e);
    if (v < 0 || v >= static_cast<int32_t>(vars.size())) {
        var = -1;
        return false;
    }
    var = v;
    std::reverse(collected.begin(), collected.end());
    text = vars[v].name;
    for (const std::string& c : collected) text += "." + (c[0] == '#' ? c.substr(1) : c);
    components = std::move(collected);
    return true;
}

// Builds the path of a part below var, without the variable's own name, so a.b.0 gives b.0. The
// result is empty for a bare name, for a chain with an index, slice or dereference, and for a root
// that is self, a reference or a variable other than var. part_type is written only on success.
std::string OwnershipChecker::place_text(const AstExpr* place, int32_t var, std::string* part_type) {
    if (!place || (place->kind != AstNodeKind::MemberAccessExpr && place->kind != AstNodeKind::TupleIndexExpr)) {
        return "";
    }
    // Only fields and tuple elements straight down to a named variable: the
    // components are then all of place_path's, without a text made for them.
    std::vector<std::string>& components = place_components;
    std::size_t count = 0;
    const AstExpr* e = place;
    while (e) {
        // The buffer outlives the call, so old slots are overwritten and it grows only when this
        // path is longer.
        if (components.size() == count) components.emplace_back();
        if (e->kind == AstNodeKind::MemberAccessExpr) {
            const auto* m = static_cast<const AstMemberAccessExpr*>(e);
            components[count++] = m->member;
            e = m->object.get();
        } else if (e->kind == AstNodeKind::TupleIndexExpr) {
            const auto* t = static_cast<const AstTupleIndexExpr*>(e);
            components[count].assign(1, '#');
            components[count++] += std::to_string(t->index);
            e = t->object.get();
        } else {
            break;
        }
    }
    // Cuts off slots left by an earlier, longer path: after a.b.c, the place a.d would otherwise
    // still carry a second component.
    components.resize(count);
    if (!e || e->kind != AstNodeKind::IdentifierExpr || var_of_node(e) != var) return "";
    if (var < 0 || var >= static_cast<int32_t>(vars.size()) || vars[var].is_ref) return "";
    std::reverse(components.begin(), components.end());
    std::string path;
    for (const std::string& c : components) {
        if (!path.empty()) path += ".";
        if (c[0] == '#') {
            path.append(c, 1);
        } else {
            path += c;
        }
    }
    if (part_type) *part_type = place_type(vars[var].type, components);
    return path;
}

std::string OwnershipChecker::place_type(const std::string& type_text,
                                         const std::vector<std::string>& components) const {
    // The answer depends on the text and the module's structs alone. The
    // text's length first keeps the key one to one: components hold no line break.
    std::string& key = part_type_key;
    key = std::to_string(type_text.size());
    key += ':';
    key += type_text;
    for (const std::string& c : components) {
        key += '\n';
        key += c;
    }
    auto known = part_types.find(key);
    if (known != part_types.end()) return known->second;
    // key is a shared buffer that the emplace below still needs, so place_type_uncached must not
    // call back into place_type. Empty answers are cached as well.
    std::string t = place_type_uncached(type_text, components);
    part_types.emplace(key, t);
    return t;
}

// Follows the components one at a time, replacing t by the type of the part each one names. The
// result is empty when a struct or field is unknown, a tuple position is out of range, or a type
// parameter has no argument.
std::string OwnershipChecker::place_type_uncached(const std::string& type_text,
                                                  const std::vector<std::string>& components) const {
    std::string t = trim_spaces(strip_lifetimes(type_text));
    for (const std::string& c : components) {
        if (t.empty()) return "";
        if (c[0] == '#') {
            if (t.size() < 2 || t.front() != '(' || t.back() != ')') return "";
            const std::vector<std::string> elements = checker_text::split_top_level(t.substr(1, t.size() - 2));
            std::size_t index = 0;
            for (std::size_t i = 1; i < c.size(); ++i) {
                index = index * 10 + static_cast<std::size_t>(c[i] - '0');
                // Stops before the number can overflow: with 3 elements, #12345 already fails at
                // 12. A value equal to the count passes here and is refused after the loop.
                if (index > elements.size()) return "";
            }
            if (index >= elements.size()) return "";
            t = elements[index];
            continue;
        }
        auto it = structs.find(base_type_name(t));
        if (it == structs.end()) return "";
        const AstStructDecl* decl = it->second;
        std::vector<std::string> args;
        if (t.find('<') != std::string::npos && t.back() == '>' && !decl->type_params.empty()) {
            const std::size_t lt = t.find('<');
            // Takes the text between the first < and the closing >: Pair<i32, Foo> has 14
            // characters with < at 4, so 8 characters are taken from 5.
            args = checker_text::split_top_level(t.substr(lt + 1, t.size() - lt - 2));
        }
        const FieldDecl* field = nullptr;
        for (const FieldDecl& f : decl->fields) {
            if (f.name == c) field = &f;
        }
        if (!field || field->type_text.empty()) return "";
        std::string ft = trim_spaces(field->type_text);
        bool substituted = false;
        for (std::size_t i = 0; i < decl->type_params.size() && i < args.size(); ++i) {
            // Only a field whose whole type is a parameter is replaced. The break matters when an
            // argument is spelled like a later parameter: if Pair<A, B> gets the arguments B and
            // i32, a field of type A becomes B and must not go on to become i32.
            if (ft == decl->type_params[i]) {
                ft = args[i];
                substituted = true;
                break;
            }
        }
        // A parameter left without an argument has no known type. A replaced type skips this test,
        // because an argument may itself be spelled like a parameter.
        if (!substituted) {
            for (const std::string& p : decl->type_params) {
                if (ft == p) return "";
            }
        }
        t = trim_spaces(strip_lifetimes(ft));
    }
    return t;
}

}  // namespace kest::frontend
