// Telling same-named members of different types apart, from the analysis's receiver types.
#include "lsp/members.h"

#include <algorithm>
#include <set>

#include "frontend/analysis/builtin_catalogue.h"

namespace kest::lsp {

using namespace kest::frontend;

std::string base_type_name(const std::string& type) {
    std::string_view t = type;
    auto drop = [&](std::string_view prefix) {
        if (t.substr(0, prefix.size()) == prefix) {
            t.remove_prefix(prefix.size());
            return true;
        }
        return false;
    };
    while (!t.empty() && (t.front() == ' ' || drop("&") || drop("mut ") || drop("dyn ") || drop("'"))) {
        if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    }
    size_t end = 0;
    while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_')) ++end;
    std::string name(t.substr(0, end));
    if (name.empty() || type.find("unknown") != std::string::npos) return "";
    return name;
}

// A member name the builtin library has: the catalogue's methods, and the other
// members of the library types the catalogue does not describe yet.
bool is_builtin_member_name(const std::string& name) {
    if (frontend::is_builtin_method_name(name)) return true;
    static const std::set<std::string> names = {
        "get_mut", "sort_by", "append", "min", "max", "sqrt", "pow", "bytes", "parse", "lock", "enumerate", "zip",
        "fold", "for_each", "drain", "retain", "resize", "push_front", "pop_front", "entry", "or_insert", "as_str",
        "floor", "ceil", "round", "sin", "cos", "join_all", "spawn", "await", "value", "x", "y", "down"};
    return names.count(name) != 0;
}

DocumentMembers::DocumentMembers(const AstModule& module, const SourceMap* positions)
    : module_(module), positions_(positions) {
    for (const MemberUse& use : module.member_uses) {
        SourceMap::Position at = written(use.line, use.column);
        if (at.generated) continue;
        receivers_[{at.line - 1, at.column - 1}] = base_type_name(use.receiver_type);
    }
    auto note_generic = [&](const AstFuncDecl& fn) {
        if (fn.bounds.empty() || fn.end_line < fn.line) return;
        generic_functions_.push_back({written(fn.line, 1).line - 1, written(fn.end_line, 1).line - 1, &fn});
    };
    for (const auto& decl : module.decls) {
        if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get())) note_generic(*fn);
        if (auto* impl = dynamic_cast<const AstImplDecl*>(decl.get()))
            for (const auto& m : impl->methods) note_generic(*m);
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get())) {
            types_.insert(st->name);
            if (st->is_pub) public_.insert(st->name);
        } else if (auto* en = dynamic_cast<const AstEnumDecl*>(decl.get())) {
            types_.insert(en->name);
            if (en->is_pub) public_.insert(en->name);
        } else if (auto* tr = dynamic_cast<const AstTraitDecl*>(decl.get())) {
            traits_.insert(tr->name);
            if (tr->is_pub) public_.insert(tr->name);
        }
    }
}

SourceMap::Position DocumentMembers::written(int32_t line, int32_t column) const {
    if (!positions_) return {line, column, false};
    return positions_->to_written(line, column);
}

std::optional<std::string> DocumentMembers::receiver_at(int32_t line, int32_t character) const {
    auto it = receivers_.find({line, character});
    if (it == receivers_.end()) return std::nullopt;
    return it->second;
}

bool DocumentMembers::has_field(const std::string& type, const std::string& name) const {
    for (const auto& decl : module_.decls) {
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get()); st && st->name == type) {
            for (const FieldDecl& f : st->fields)
                if (f.name == name) return true;
        }
    }
    return false;
}

const AstFuncDecl* DocumentMembers::method_decl(const std::string& type, const std::string& name) const {
    const AstFuncDecl* from_trait = nullptr;
    for (const auto& decl : module_.decls) {
        if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get()); fn && fn->receiver == type && fn->name == name)
            return fn;
        auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        if (!impl || impl->type_name != type) continue;
        for (const auto& m : impl->methods) {
            if (m->name != name) continue;
            if (impl->trait_name.empty()) return m.get();
            if (!from_trait) from_trait = m.get();
        }
    }
    return from_trait;
}

bool DocumentMembers::has_own_method(const std::string& type, const std::string& name) const {
    for (const auto& decl : module_.decls) {
        if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get()); fn && fn->receiver == type && fn->name == name)
            return true;
        auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        if (!impl || impl->type_name != type || !impl->trait_name.empty()) continue;
        for (const auto& m : impl->methods)
            if (m->name == name) return true;
    }
    return false;
}

bool DocumentMembers::trait_declares(const std::string& trait, const std::string& name) const {
    for (const auto& decl : module_.decls) {
        if (auto* tr = dynamic_cast<const AstTraitDecl*>(decl.get()); tr && tr->name == trait) {
            for (const TraitMethod& m : tr->methods)
                if (m.name == name) return true;
        }
    }
    return false;
}

bool DocumentMembers::implements(const std::string& type, const std::string& trait) const {
    for (const auto& decl : module_.decls) {
        auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        if (impl && impl->type_name == type && impl->trait_name == trait) return true;
    }
    return false;
}

bool DocumentMembers::bounded_by(const std::string& type, const std::string& trait, int32_t line) const {
    for (const Bounds& b : generic_functions_) {
        if (line < b.first_line || line > b.last_line) continue;
        for (const TypeParam& p : b.fn->bounds)
            if (p.name == type && std::find(p.bounds.begin(), p.bounds.end(), trait) != p.bounds.end()) return true;
    }
    return false;
}

std::string DocumentMembers::trait_method_of(const std::string& type, const std::string& name) const {
    for (const auto& decl : module_.decls) {
        auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        if (!impl || impl->type_name != type || impl->trait_name.empty()) continue;
        for (const auto& m : impl->methods)
            if (m->name == name) return impl->trait_name;
        if (trait_declares(impl->trait_name, name)) return impl->trait_name;
    }
    return "";
}

std::vector<std::string> DocumentMembers::owners_of(const std::string& name) const {
    std::vector<std::string> owners;
    auto add = [&](const std::string& owner) {
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    };
    for (const auto& decl : module_.decls) {
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get())) {
            for (const FieldDecl& f : st->fields)
                if (f.name == name) add(st->name);
        } else if (auto* tr = dynamic_cast<const AstTraitDecl*>(decl.get())) {
            for (const TraitMethod& m : tr->methods)
                if (m.name == name) add(tr->name);
        } else if (auto* impl = dynamic_cast<const AstImplDecl*>(decl.get())) {
            for (const auto& m : impl->methods)
                if (m->name == name) add(impl->trait_name.empty() ? impl->type_name : impl->trait_name);
        } else if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get()); fn && !fn->receiver.empty() && fn->name == name) {
            add(fn->receiver);
        }
    }
    return owners;
}

std::optional<std::pair<int32_t, int32_t>> DocumentMembers::member_position(const std::string& type,
                                                                            const std::string& name) const {
    for (const auto& decl : module_.decls) {
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get()); st && st->name == type) {
            for (const FieldDecl& f : st->fields) {
                if (f.name != name || f.line < 1) continue;
                SourceMap::Position at = written(f.line, f.column);
                if (!at.generated) return std::make_pair(at.line, at.column);
            }
        }
    }
    if (const AstFuncDecl* fn = method_decl(type, name)) {
        SourceMap::Position at = written(fn->line, fn->column);
        if (!at.generated) return std::make_pair(at.line, at.column);
    }
    return std::nullopt;
}

namespace {

bool is_builtin_type_name(const std::string& type) {
    static const std::set<std::string> names = {"Vec", "HashMap", "HashSet", "Option", "Result", "string", "String",
                                                "i8", "i16", "i32", "i64", "u8", "u16", "u32", "u64", "f32", "f64",
                                                "bool", "char", "Box", "Arc", "Rc", "Mutex", "BinaryHeap", "VecDeque",
                                                "Channel", "Sender", "Receiver", "cstr", "cptr", "usize", "isize"};
    return names.count(type) != 0;
}

bool is_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string place_text(const Occurrence& o) {
    return "line " + std::to_string(o.line + 1);
}

bool may_declare_member(const std::string& text, const std::string& name) {
    if (name.empty()) return false;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at > 0 && is_name_byte(text[at - 1])) || (end < text.size() && is_name_byte(text[end]))) continue;
        size_t after = end;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (after < text.size() && text[after] == ':' && (after + 1 >= text.size() || text[after + 1] != ':'))
            return true;
        size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        if (before >= 2 && text.compare(before - 2, 2, "fn") == 0 && (before == 2 || !is_name_byte(text[before - 3])))
            return true;
    }
    return false;
}

MemberSearch narrow_member_occurrences(const std::vector<Occurrence>& found, const OccurrenceTarget& target,
                                       const DocumentMembers& members) {
    MemberSearch result;
    const std::string& name = target.name;
    const Occurrence* at = nullptr;
    for (const Occurrence& o : found)
        if (o.line == target.line && o.character == target.character) at = &o;
    if (!at) {
        result.kept = found;
        return result;
    }
    // The member the cursor is on: a type's own field or method (`owner`), or a trait
    // method, which renames as one family with every impl of that trait (`trait`).
    std::string owner, trait;
    auto of_type = [&](const std::string& type) -> std::string {
        if (members.has_field(type, name) || members.has_own_method(type, name)) {
            owner = type;
            return "";
        }
        std::string family = members.trait_method_of(type, name);
        if (!family.empty()) {
            trait = family;
            return "";
        }
        if (members.declares_trait(type) && members.trait_declares(type, name)) {
            trait = type;
            return "";
        }
        if (!members.declares_type(type))
            return "cannot rename '" + name + "': it is a member of '" + type + "', which is not declared in this file";
        return "cannot rename '" + name + "': '" + type + "' has no member '" + name + "' declared here";
    };
    switch (at->place) {
        case MemberPlace::Declaration:
            if (!at->trait.empty()) trait = at->trait;
            else owner = at->owner;
            break;
        case MemberPlace::LiteralField:
        case MemberPlace::AfterPath:
            owner = at->owner;
            break;
        case MemberPlace::AfterDot: {
            std::optional<std::string> type = members.receiver_at(at->dot_line, at->dot_character);
            if (!type || type->empty()) {
                std::vector<std::string> owners = members.owners_of(name);
                if (owners.size() != 1 || is_builtin_member_name(name)) {
                    result.refusal = "cannot rename '" + name + "' at " + place_text(*at) +
                                     ": the type of the value before '." + name + "' is not known";
                    return result;
                }
                result.refusal = of_type(owners.front());
                if (owners.front() != owner && owners.front() != trait && result.refusal.empty()) owner = owners.front();
            } else if (is_builtin_type_name(*type)) {
                result.refusal = "cannot rename '" + name + "': it is a member of the builtin type '" + *type + "'";
            } else if (!members.declares_type(*type) && !members.declares_trait(*type)) {
                result.refusal = "cannot rename '" + name + "': it is a member of the type '" + *type +
                                 "', which is not declared in this file";
            } else {
                result.refusal = of_type(*type);
            }
            if (!result.refusal.empty()) return result;
            break;
        }
        case MemberPlace::Other:
            result.kept = found;
            return result;
    }
    if (!owner.empty() && !members.declares_type(owner) && owner.find("::") == std::string::npos &&
        owner != "Self") {
        result.refusal = "cannot rename '" + name + "': its type '" + owner + "' is not declared in this file";
        return result;
    }
    result.owner = trait.empty() ? owner : trait;
    auto same_owner = [&](const std::string& type) {
        if (!trait.empty()) return type == trait || members.implements(type, trait);
        return type == owner;
    };
    for (const Occurrence& o : found) {
        bool keep = false;
        switch (o.place) {
            case MemberPlace::Declaration:
                keep = !trait.empty() ? o.trait == trait : (o.owner == owner && o.trait.empty());
                break;
            case MemberPlace::LiteralField:
                keep = trait.empty() && o.owner == owner;
                break;
            case MemberPlace::AfterPath:
                keep = same_owner(o.owner);
                break;
            case MemberPlace::AfterDot: {
                std::optional<std::string> type = members.receiver_at(o.dot_line, o.dot_character);
                if (type && !type->empty()) {
                    keep = same_owner(*type) || (!trait.empty() && members.bounded_by(*type, trait, o.line));
                    break;
                }
                // Not known here: the member only when nothing else could be meant.
                std::vector<std::string> owners = members.owners_of(name);
                bool alone = !is_builtin_member_name(name);
                for (const std::string& other : owners)
                    if (!same_owner(other) && other != owner) alone = false;
                if (!alone) {
                    result.kept.clear();
                    result.refusal = "cannot rename '" + name + "': the type of the value before '." + name +
                                     "' at " + place_text(o) + " is not known";
                    return result;
                }
                keep = true;
                if (!result.unknown_receiver) result.unknown_receiver = o;
                break;
            }
            case MemberPlace::Other:
                keep = false;
                break;
        }
        if (keep) result.kept.push_back(o);
    }
    return result;
}

}  // namespace kest::lsp
