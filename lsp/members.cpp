// Telling same-named members of different types apart, from the analysis's receiver types.
#include "lsp/members.h"

#include <algorithm>
#include <set>

#include "frontend/analysis/builtin_catalogue.h"

namespace kest::lsp {

using namespace kest::frontend;

// Reduces a type as written to the bare name that the lookups below compare against. For "&mut
// Box<Foo<i32>>" the "&" and "mut " go first, then "Box<", and the run of name bytes that is left
// gives "Foo". The result is "" when no name is left or the type is not fully known.
std::string base_type_name(const std::string& type) {
    std::string_view t = type;
    auto drop = [&](std::string_view prefix) {
        if (t.substr(0, prefix.size()) == prefix) {
            t.remove_prefix(prefix.size());
            return true;
        }
        return false;
    };
    size_t end = 0;
    for (;;) {
        // `drop` shortens `t` while the condition is being tested, so a matched prefix is already
        // gone when the body runs; the body has only spaces to remove, as in "& mut T".
        while (!t.empty() && (t.front() == ' ' || drop("&") || drop("mut ") || drop("dyn ") || drop("'"))) {
            if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        }
        end = 0;
        while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_')) ++end;
        // A method called through a box is the boxed value's (a shared pointer has
        // its own `clone`).
        if (t.substr(0, end) != "Box" || end >= t.size() || t[end] != '<') break;
        // Start over behind "Box<", so that a reference or another box inside is peeled too. The
        // closing '>' may stay, because the name ends at the first byte that is not a name byte.
        t.remove_prefix(end + 1);
    }
    std::string name(t.substr(0, end));
    // The whole type is searched, not just the name: "Vec<unknown>" gives "" as well. Users of the
    // receiver table treat "" like a receiver with no recorded type.
    if (name.empty() || type.find("unknown") != std::string::npos) return "";
    return name;
}

// A member name the builtin library has: the catalogue's methods, and the other
// members of the library types the catalogue does not describe yet.
bool is_builtin_member_name(const std::string& name) {
    // A name found here could belong to a library value, so when the receiver's type is not known,
    // a single owner in the document is not enough to decide whose member it is.
    if (frontend::is_builtin_method_name(name)) return true;
    static const std::set<std::string> names = {
        "get_mut", "sort_by", "append", "min", "max", "sqrt", "pow", "bytes", "parse", "lock", "enumerate", "zip",
        "fold", "for_each", "drain", "retain", "resize", "push_front", "pop_front", "entry", "or_insert", "as_str",
        "floor", "ceil", "round", "sin", "cos", "join_all", "spawn", "await", "value", "x", "y", "down"};
    return names.count(name) != 0;
}

// Builds the lookup tables once, so that later questions about a line or a position need no walk
// over the whole module. `generic_functions_` keeps pointers into the module's declarations, so
// the module must outlive this object.
DocumentMembers::DocumentMembers(const AstModule& module, const SourceMap* positions)
    : module_(module), positions_(positions) {
    for (const MemberUse& use : module.member_uses) {
        SourceMap::Position at = written(use.line, use.column);
        // A use that maps to generated code has no place of its own in the document, so it gets no
        // entry.
        if (at.generated) continue;
        receivers_[{at.line - 1, at.column - 1}] = base_type_name(use.receiver_type);
    }
    auto note_generic = [&](const AstFuncDecl& fn) {
        // A method's last line is its body's: only top-level items record their own.
        const int32_t end_line = fn.end_line >= fn.line ? fn.end_line : fn.body ? fn.body->end_line : 0;
        // Only bounds can turn a type parameter into a trait, so a function without them is of no
        // use here. One with neither an end line nor a body gets 0 as its end and is dropped as
        // well.
        if (fn.bounds.empty() || end_line < fn.line) return;
        generic_functions_.push_back({written(fn.line, 1).line - 1, written(end_line, 1).line - 1, &fn});
    };
    for (const auto& decl : module.decls) {
        if (auto* fn = dynamic_cast<const AstFuncDecl*>(decl.get())) note_generic(*fn);
        if (auto* impl = dynamic_cast<const AstImplDecl*>(decl.get()))
            for (const auto& m : impl->methods) note_generic(*m);
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get())) {
            // The declared names decide later whether a member may be renamed at all: an owner
            // found neither among these types nor among the traits leads to a refusal.
            types_.insert(st->name);
            if (st->is_pub) public_.insert(st->name);
        } else if (auto* en = dynamic_cast<const AstEnumDecl*>(decl.get())) {
            types_.insert(en->name);
            if (en->is_pub) public_.insert(en->name);
        } else if (auto* tr = dynamic_cast<const AstTraitDecl*>(decl.get())) {
            traits_.insert(tr->name);
            if (tr->is_pub) public_.insert(tr->name);
        }
        const auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        const auto* trait = dynamic_cast<const AstTraitDecl*>(decl.get());
        // Both kinds of block give `Self` a meaning: in an impl it is the implementing type, in a
        // trait it is the trait's own name.
        if ((impl || trait) && decl->end_line >= decl->line) {
            const SourceMap::Position first = written(decl->line, 1), last = written(decl->end_line, 1);
            if (!first.generated && !last.generated)
                self_spans_.push_back({first.line - 1, last.line - 1, impl ? impl->type_name : trait->name});
        }
    }
    // Top-level items do not nest: sorted by their first line, the span around a line
    // is the last one that starts at or before it.
    std::stable_sort(self_spans_.begin(), self_spans_.end(),
                     [](const SelfSpan& a, const SelfSpan& b) { return a.first_line < b.first_line; });
    // `generic_function_at` searches by halves and depends on this order.
    std::stable_sort(generic_functions_.begin(), generic_functions_.end(),
                     [](const Bounds& a, const Bounds& b) { return a.first_line < b.first_line; });
}

// Functions and methods do not nest either.
const AstFuncDecl* DocumentMembers::generic_function_at(int32_t line) const {
    auto after = std::upper_bound(generic_functions_.begin(), generic_functions_.end(), line,
                                  [](int32_t l, const Bounds& b) { return l < b.first_line; });
    if (after == generic_functions_.begin()) return nullptr;
    const Bounds& b = *(after - 1);
    return line <= b.last_line ? b.fn : nullptr;
}

// The same search as for generic functions, over impl and trait blocks. An empty result means that
// the line is in none of them.
std::string DocumentMembers::self_type_at(int32_t line) const {
    auto after = std::upper_bound(self_spans_.begin(), self_spans_.end(), line,
                                  [](int32_t l, const SelfSpan& span) { return l < span.first_line; });
    if (after == self_spans_.begin()) return "";
    const SelfSpan& span = *(after - 1);
    return line <= span.last_line ? span.type : "";
}

// Turns a type as it reads at `line` into one whose declarations can be looked up: `Self` becomes
// the enclosing block's type, a bounded type parameter becomes one of its traits, and anything
// else comes back unchanged. `line` counts from 0, like the stored spans.
std::string DocumentMembers::owner_type(const std::string& type, const std::string& name, int32_t line) const {
    if (type == "Self") {
        std::string self = self_type_at(line);
        return self.empty() ? type : self;
    }
    const AstFuncDecl* fn = generic_function_at(line);
    if (!fn) return type;
    // With `T: Show + Draw`, the member `draw` gives "Draw" if that trait declares it. If no bound
    // declares the name, the first one, "Show", stands in.
    std::string first_bound;
    for (const TypeParam& p : fn->bounds) {
        // A parameter may have several entries in the list, so the loop goes on after one whose
        // traits do not declare the name.
        if (p.name != type) continue;
        for (const std::string& trait : p.bounds)
            if (trait_declares(trait, name)) return trait;
        if (first_bound.empty() && !p.bounds.empty()) first_bound = p.bounds.front();
    }
    return first_bound.empty() ? type : first_bound;
}

// The last case is needed because `owner_type` can answer with a trait's name, and a trait has no
// impl of its own to be found by the first two.
bool DocumentMembers::has_method(const std::string& type, const std::string& name) const {
    return has_own_method(type, name) || !trait_method_of(type, name).empty() ||
           (declares_trait(type) && trait_declares(type, name));
}

// Corrects the kind suggested by the spelling with what the owner really has. A call `a.run()` is
// written as a method, but if the owner has only a field `run`, it is that field. When the owner
// has both or neither, the spelling stands, and `Any` becomes a method if there is one.
MemberKind resolve_member_kind(MemberKind written, bool has_field, bool has_method) {
    switch (written) {
        case MemberKind::Any: return has_method ? MemberKind::Method : MemberKind::Field;
        case MemberKind::Method: return !has_method && has_field ? MemberKind::Field : MemberKind::Method;
        case MemberKind::Field: return !has_field && has_method ? MemberKind::Method : MemberKind::Field;
    }
    return written;
}

// `owner` must already have been through `owner_type`: the lookups compare names exactly and know
// nothing of `Self` or type parameters.
MemberKind DocumentMembers::kind_on(const Occurrence& o, const std::string& owner, const std::string& name) const {
    return resolve_member_kind(o.kind, has_field(owner, name), has_method(owner, name));
}

// Maps a position of the parsed text back to the document, both counted from 1. Without a source
// map the two are the same, and nothing counts as generated.
SourceMap::Position DocumentMembers::written(int32_t line, int32_t column) const {
    if (!positions_) return {line, column, false};
    return positions_->to_written(line, column);
}

// No value means that no member use was recorded at this place; an empty string means that one
// was, but its type is not known. Both arguments count from 0.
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

// The type's own method wins over one from a trait impl, wherever each is written. A trait's
// method is therefore only remembered while the walk goes on, and the first such one is returned
// if no own method turns up.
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

// Methods of trait impls are left out on purpose: they are renamed together with the trait, while
// an own method is renamed alone.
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

// False also for a trait that this module does not declare, so a caller cannot tell an unknown
// trait from one that lacks the method.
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

// Takes the parameter's name as written, such as `T`, not the trait that `owner_type` makes of it,
// because that answer names just one of the bounds.
bool DocumentMembers::bounded_by(const std::string& type, const std::string& trait, int32_t line) const {
    const AstFuncDecl* fn = generic_function_at(line);
    if (!fn) return false;
    for (const TypeParam& p : fn->bounds)
        if (p.name == type && std::find(p.bounds.begin(), p.bounds.end(), trait) != p.bounds.end()) return true;
    return false;
}

// Names the trait through which `type` has this method, or "" if there is none. With several
// candidates the first impl in the module wins.
std::string DocumentMembers::trait_method_of(const std::string& type, const std::string& name) const {
    for (const auto& decl : module_.decls) {
        auto* impl = dynamic_cast<const AstImplDecl*>(decl.get());
        if (!impl || impl->type_name != type || impl->trait_name.empty()) continue;
        // The impl's own methods are looked at first, which also works when the trait is not
        // declared here. The trait's declaration then covers a method that this impl does not
        // write out.
        for (const auto& m : impl->methods)
            if (m->name == name) return impl->trait_name;
        if (trait_declares(impl->trait_name, name)) return impl->trait_name;
    }
    return "";
}

// Lists each owner once, in order of declaration. A method in a trait impl counts for the trait,
// so a trait with ten impls is still one owner; the rename relies on this when it asks whether a
// name has a single possible owner.
std::vector<std::string> DocumentMembers::owners_of(const std::string& name, MemberKind kind) const {
    std::vector<std::string> owners;
    auto add = [&](const std::string& owner) {
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    };
    // `Any` turns on both, so fields and methods are then searched together.
    const bool fields = kind != MemberKind::Method, methods = kind != MemberKind::Field;
    for (const auto& decl : module_.decls) {
        if (!methods && !dynamic_cast<const AstStructDecl*>(decl.get())) continue;
        if (!fields && dynamic_cast<const AstStructDecl*>(decl.get())) continue;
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

// Accepts a trait's name, or a type's name, from which the trait is found through its impls.
// Returns null when the trait is not declared here or does not declare the method.
const TraitMethod* DocumentMembers::trait_method_decl(const std::string& type_or_trait, const std::string& name) const {
    const std::string trait = declares_trait(type_or_trait) ? type_or_trait : trait_method_of(type_or_trait, name);
    if (trait.empty()) return nullptr;
    for (const auto& decl : module_.decls) {
        auto* tr = dynamic_cast<const AstTraitDecl*>(decl.get());
        if (!tr || tr->name != trait) continue;
        for (const TraitMethod& m : tr->methods)
            if (m.name == name) return &m;
    }
    return nullptr;
}

// Gives the place in the document, counted from 1, where the member is declared. Fields are tried
// before methods, so for `Any` a field hides a method of the same name.
std::optional<std::pair<int32_t, int32_t>> DocumentMembers::member_position(const std::string& type,
                                                                            const std::string& name,
                                                                            MemberKind kind) const {
    for (const auto& decl : module_.decls) {
        if (kind == MemberKind::Method) break;
        if (auto* st = dynamic_cast<const AstStructDecl*>(decl.get()); st && st->name == type) {
            for (const FieldDecl& f : st->fields) {
                // Positions count from 1, so a line below that is no place to point at.
                if (f.name != name || f.line < 1) continue;
                SourceMap::Position at = written(f.line, f.column);
                if (!at.generated) return std::make_pair(at.line, at.column);
            }
        }
    }
    if (kind == MemberKind::Field) return std::nullopt;
    // The method's body is preferred to the trait's signature; the signature is used only when no
    // declaration with that receiver or impl exists.
    if (const AstFuncDecl* fn = method_decl(type, name)) {
        SourceMap::Position at = written(fn->line, fn->column);
        if (!at.generated) return std::make_pair(at.line, at.column);
    } else if (const TraitMethod* m = trait_method_decl(type, name); m && m->line >= 1) {
        SourceMap::Position at = written(m->line, m->column);
        if (!at.generated) return std::make_pair(at.line, at.column);
    }
    return std::nullopt;
}

namespace {

// The rename asks this before it looks at the declared types, so a known receiver with one of
// these names is refused with its own message.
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
    // Occurrences count lines from 0, while the message shows them from 1.
    return "line " + std::to_string(o.line + 1);
}

// A quick test on the plain text, without parsing. It looks for the name as a whole word with a
// single ':' after it or `fn` before it. A parameter or a literal's field looks the same, so true
// means only that a declaration is possible.
bool may_declare_member(const std::string& text, const std::string& name) {
    // `find` would match an empty name at every position.
    if (name.empty()) return false;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        // Rejects a hit inside a longer name: looking for "len", the text "my_len: i32" is passed
        // over because '_' stands before it.
        if ((at > 0 && is_name_byte(text[at - 1])) || (end < text.size() && is_name_byte(text[end]))) continue;
        size_t after = end;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (after < text.size() && text[after] == ':' && (after + 1 >= text.size() || text[after + 1] != ':'))
            return true;
        size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        // `fn` must be a word too, so "myfn len" does not count. When `before` is 2 the text
        // starts with `fn`, and there is no earlier byte to look at.
        if (before >= 2 && text.compare(before - 2, 2, "fn") == 0 && (before == 2 || !is_name_byte(text[before - 3])))
            return true;
    }
    return false;
}

// Works in two steps: first settle which member the cursor is on (its owner or trait, and its
// kind), then keep the occurrences that mean the same member. A refusal comes with an empty
// `kept`, so no part of a doubtful rename is handed back.
MemberSearch narrow_member_occurrences(const std::vector<Occurrence>& found, const OccurrenceTarget& target,
                                       const DocumentMembers& members) {
    MemberSearch result;
    const std::string& name = target.name;
    const Occurrence* at = nullptr;
    for (const Occurrence& o : found)
        if (o.line == target.line && o.character == target.character) at = &o;
    if (!at) {
        // With no occurrence under the cursor there is nothing to narrow by, so the whole list is
        // kept.
        result.kept = found;
        return result;
    }
    // What one owner has of that name, asked once per owner rather than once per place.
    std::map<std::string, std::pair<bool, bool>> facts;  // owner -> (a field, a method)
    auto kind_of = [&](const Occurrence& o, const std::string& type) {
        auto it = facts.find(type);
        if (it == facts.end()) {
            const std::pair<bool, bool> has{members.has_field(type, name), members.has_method(type, name)};
            it = facts.emplace(type, has).first;
        }
        return resolve_member_kind(o.kind, it->second.first, it->second.second);
    };
    std::map<MemberKind, std::vector<std::string>> owners_by_kind;
    // The owners of a kind are worked out on first request. Returning a reference is sound because
    // a map's entries stay where they are when others are added.
    auto owners = [&](MemberKind kind) -> const std::vector<std::string>& {
        auto it = owners_by_kind.find(kind);
        if (it == owners_by_kind.end()) it = owners_by_kind.emplace(kind, members.owners_of(name, kind)).first;
        return it->second;
    };
    auto owner_at = [&](const std::string& type, const Occurrence& o) {
        return members.owner_type(type, name, o.line);
    };
    // The member the cursor is on: a type's own field or method (`owner`), or a trait
    // method, which renames as one family with every impl of that trait (`trait`); and
    // its kind, since a getter is not the field it reads.
    std::string owner, trait;
    // Starts as the spelling has it and is refined below. `of_type` reads it by reference, so each
    // case must set it before calling.
    MemberKind kind = at->kind;
    // Sets `owner` or `trait` for the member of `type` and returns "", or returns the reason for
    // refusing and sets neither. The type's own members are tried first, so that an own method
    // does not pull in a trait's whole family.
    auto of_type = [&](const std::string& type) -> std::string {
        if ((kind != MemberKind::Method && members.has_field(type, name)) ||
            (kind != MemberKind::Field && members.has_own_method(type, name))) {
            owner = type;
            return "";
        }
        if (kind != MemberKind::Field) {
            std::string family = members.trait_method_of(type, name);
            if (!family.empty()) {
                trait = family;
                return "";
            }
            // Here the type is itself a trait, as happens for a bounded type parameter or for
            // `Self` inside a trait.
            if (members.declares_trait(type) && members.trait_declares(type, name)) {
                trait = type;
                return "";
            }
        }
        if (!members.declares_type(type) && !members.declares_trait(type))
            return "cannot rename '" + name + "': it is a member of '" + type + "', which is not declared in this file";
        return "cannot rename '" + name + "': '" + type + "' has no member '" + name + "' declared here";
    };
    switch (at->place) {
        case MemberPlace::Declaration:
            // A method declared in a trait or in an impl of one stands for the whole family; other
            // declarations belong to their type alone.
            if (!at->trait.empty()) trait = at->trait;
            else owner = at->owner;
            break;
        case MemberPlace::LiteralField:
            owner = owner_at(at->owner, *at);
            // A name in a struct literal can only be a field, even if the type also has a method
            // of that name.
            kind = MemberKind::Field;
            break;
        case MemberPlace::AfterPath: {
            const std::string type = owner_at(at->owner, *at);
            kind = kind_of(*at, type);
            // A method on a declared type goes through `of_type`, since it may come from a trait.
            // Otherwise the type before the path is taken as the owner, and the checks after the
            // switch decide whether that will do.
            if (kind == MemberKind::Method && (members.declares_type(type) || members.declares_trait(type))) {
                result.refusal = of_type(type);
                if (!result.refusal.empty()) return result;
            } else {
                owner = type;
            }
            break;
        }
        case MemberPlace::AfterDot: {
            std::optional<std::string> type = members.receiver_at(at->dot_line, at->dot_character);
            if (!type || type->empty()) {
                const std::vector<std::string>& candidates = owners(at->kind);
                // Without a receiver type the member can still be settled if exactly one owner in
                // the document has it and the library has no member of that name. With two structs
                // that both have `size`, `a.size` is refused.
                if (candidates.size() != 1 || is_builtin_member_name(name)) {
                    result.refusal = "cannot rename '" + name + "' at " + place_text(*at) +
                                     ": the type of the value before '." + name + "' is not known";
                    return result;
                }
                result.refusal = of_type(candidates.front());
                if (candidates.front() != owner && candidates.front() != trait && result.refusal.empty())
                    owner = candidates.front();
            } else {
                const std::string resolved = owner_at(*type, *at);
                // Has to come before `of_type`, which would otherwise search by the spelling: a
                // field that is called would be looked for among the methods only.
                kind = kind_of(*at, resolved);
                if (is_builtin_type_name(resolved)) {
                    result.refusal =
                        "cannot rename '" + name + "': it is a member of the builtin type '" + resolved + "'";
                } else if (!members.declares_type(resolved) && !members.declares_trait(resolved)) {
                    result.refusal = "cannot rename '" + name + "': it is a member of the type '" + resolved +
                                     "', which is not declared in this file";
                } else {
                    result.refusal = of_type(resolved);
                }
            }
            if (!result.refusal.empty()) return result;
            break;
        }
        case MemberPlace::Other:
            result.kept = found;
            return result;
    }
    // An owner written as a path, or a `Self` that no block could resolve, is let through here and
    // compared as text below.
    if (!owner.empty() && !members.declares_type(owner) && owner.find("::") == std::string::npos &&
        owner != "Self") {
        result.refusal = "cannot rename '" + name + "': its type '" + owner + "' is not declared in this file";
        return result;
    }
    // The builtin `Drop` or a trait of another file: its other impls are not seen here.
    if (!trait.empty() && !members.declares_trait(trait)) {
        result.refusal = "cannot rename '" + name + "': it is a method of the trait '" + trait +
                         "', which is not declared in this file";
        return result;
    }
    result.owner = trait.empty() ? owner : trait;
    // For a trait, a type belongs to the family if it is the trait itself or implements it; for an
    // own member only the very same type counts.
    auto same_owner = [&](const std::string& type) {
        if (!trait.empty()) return type == trait || members.implements(type, trait);
        return type == owner;
    };
    // `Any` on either side matches both kinds, so a place whose kind could not be settled is not
    // dropped for that reason.
    auto same_kind = [&](MemberKind other) {
        return kind == MemberKind::Any || other == MemberKind::Any || other == kind;
    };
    for (const Occurrence& o : found) {
        bool keep = false;
        switch (o.place) {
            case MemberPlace::Declaration:
                // For an own method `o.trait` must be empty: a type can have its own `show` and
                // another from a trait impl, and only the first is meant then.
                keep = same_kind(o.kind) &&
                       (!trait.empty() ? o.trait == trait : (o.owner == owner && o.trait.empty()));
                break;
            case MemberPlace::LiteralField:
                keep = trait.empty() && same_kind(MemberKind::Field) && owner_at(o.owner, o) == owner;
                break;
            case MemberPlace::AfterPath: {
                const std::string type = owner_at(o.owner, o);
                keep = same_kind(kind_of(o, type)) && same_owner(type);
                break;
            }
            case MemberPlace::AfterDot: {
                std::optional<std::string> type = members.receiver_at(o.dot_line, o.dot_character);
                if (type && !type->empty()) {
                    const std::string resolved = owner_at(*type, o);
                    // The bound is asked with the type as written. If `T: A + B` and both traits
                    // declare the name, `owner_type` answers A, and a rename of B's method would
                    // miss this place without the second test.
                    keep = same_kind(kind_of(o, resolved)) &&
                           (same_owner(resolved) || (!trait.empty() && members.bounded_by(*type, trait, o.line)));
                    break;
                }
                // A call where a field is meant, or the reverse, is another member.
                if (!same_kind(o.kind)) break;
                // Not known here: the member only when nothing else could be meant.
                bool alone = !is_builtin_member_name(name);
                // Any other owner of the same name makes the place ambiguous, since its receiver
                // could be of that type.
                for (const std::string& other : owners(o.kind))
                    if (!same_owner(other) && other != owner) alone = false;
                if (!alone) {
                    // One doubtful place stops the whole rename, so what was collected before it
                    // is thrown away.
                    result.kept.clear();
                    result.refusal = "cannot rename '" + name + "': the type of the value before '." + name +
                                     "' at " + place_text(o) + " is not known";
                    return result;
                }
                keep = true;
                // Only the first place that was accepted without a known receiver type is
                // recorded.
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
