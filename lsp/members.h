// Members of the document's own types, and the receiver types the analysis found for
// each `x.m`: what tells a field or method of one type from a same-named one of another.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/text/source_map.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

// `&mut Stack<i32>` -> `Stack`; "" for a type the analysis did not know.
std::string base_type_name(const std::string& type);

// Whether the builtin library has a method or field of this name on one of its types.
bool is_builtin_member_name(const std::string& name);

// The kind a place names, from the kind its form says and what its owner has of the
// name: `T::name` is the method when there is one; a call of a field that is no method
// (a closure) is the field.
MemberKind resolve_member_kind(MemberKind written, bool has_field, bool has_method);

class DocumentMembers {
public:
    // The module stored for the document's current text and how its positions map back.
    DocumentMembers(const frontend::AstModule& module, const frontend::SourceMap* positions);

    // The receiver's type (a base name) at the '.' standing at 0-based (line, byte);
    // nullopt when the analysis typed no member there, "" when it did not know the type.
    std::optional<std::string> receiver_at(int32_t line, int32_t character) const;

    bool declares_type(const std::string& type) const { return types_.count(type) != 0; }
    bool declares_trait(const std::string& trait) const { return traits_.count(trait) != 0; }
    bool is_public(const std::string& type_or_trait) const { return public_.count(type_or_trait) != 0; }
    bool has_field(const std::string& type, const std::string& name) const;
    bool has_own_method(const std::string& type, const std::string& name) const;
    // The trait whose impl for `type` (or whose default) gives it the method; "" when none.
    std::string trait_method_of(const std::string& type, const std::string& name) const;
    bool trait_declares(const std::string& trait, const std::string& name) const;
    bool implements(const std::string& type, const std::string& trait) const;
    // `type` is a type parameter, bounded by `trait`, of the function around 0-based `line`.
    bool bounded_by(const std::string& type, const std::string& trait, int32_t line) const;
    // A method of the type by any road: its own, its trait's impl or default, or the
    // trait's own declaration when `type` is a trait.
    bool has_method(const std::string& type, const std::string& name) const;
    // Every type and trait of the document with a member of that name and kind, in
    // declaration order.
    std::vector<std::string> owners_of(const std::string& name, MemberKind kind = MemberKind::Any) const;

    // The type or trait whose member a receiver of type `type` reaches at 0-based
    // written `line`: `Self` is the impl's type, or the trait in its own default
    // bodies; a type parameter of the function around is the bound trait that
    // declares `name`. Any other type is itself.
    std::string owner_type(const std::string& type, const std::string& name, int32_t line) const;
    // The impl's type or the trait whose body holds 0-based written `line`; "" outside both.
    std::string self_type_at(int32_t line) const;
    // Which member a place names once its owner is known (resolve_member_kind).
    MemberKind kind_on(const Occurrence& o, const std::string& owner, const std::string& name) const;

    // Where a member is declared (1-based, positions of the written text), for definition:
    // the field of a struct, the type's own method, or the method of its trait's impl.
    const frontend::AstFuncDecl* method_decl(const std::string& type, const std::string& name) const;
    // The trait's own signature of the method, for a trait or a type that takes it from one.
    const frontend::TraitMethod* trait_method_decl(const std::string& type_or_trait, const std::string& name) const;
    std::optional<std::pair<int32_t, int32_t>> member_position(const std::string& type, const std::string& name,
                                                               MemberKind kind = MemberKind::Any) const;

private:
    frontend::SourceMap::Position written(int32_t line, int32_t column) const;
    // The generic function or method whose lines hold 0-based written `line`.
    const frontend::AstFuncDecl* generic_function_at(int32_t line) const;

    const frontend::AstModule& module_;
    const frontend::SourceMap* positions_;
    std::map<std::pair<int32_t, int32_t>, std::string> receivers_;  // written '.' (0-based) -> type
    std::set<std::string> types_, traits_, public_;
    struct Bounds {
        int32_t first_line, last_line;  // 0-based, written text
        const frontend::AstFuncDecl* fn;
    };
    std::vector<Bounds> generic_functions_;
    struct SelfSpan {
        int32_t first_line, last_line;  // 0-based, written text
        std::string type;               // the impl's type, or the trait
    };
    std::vector<SelfSpan> self_spans_;
};

// A member rename or reference search, narrowed to the occurrences that name the member
// the cursor is on, by receiver types; or why it cannot be decided.
struct MemberSearch {
    std::vector<Occurrence> kept;
    std::string refusal;
    std::string owner;  // the type or trait whose member it is
    // The first kept occurrence whose receiver's type was not known: taken only because
    // no type of this document could be meant, which another file may still contradict.
    std::optional<Occurrence> unknown_receiver;
};

// Whether the text may declare a field or method of that name (`fn name`, `name:`),
// read loosely: a doubt counts as a declaration, so a rename refuses rather than guesses.
bool may_declare_member(const std::string& text, const std::string& name);

// "line N" of an occurrence, for messages.
std::string place_text(const Occurrence& o);
MemberSearch narrow_member_occurrences(const std::vector<Occurrence>& found, const OccurrenceTarget& target,
                                       const DocumentMembers& members);

}  // namespace kest::lsp
