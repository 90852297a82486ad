// Members of the document's own types, and the receiver types the analysis found for
// each `x.m`: what tells a field or method of one type from a same-named one of another.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ast.h"
#include "frontend/source_map.h"
#include "lsp/occurrences.h"

namespace kest::lsp {

// `&mut Stack<i32>` -> `Stack`; "" for a type the analysis did not know.
std::string base_type_name(const std::string& type);

// Whether the builtin library has a method or field of this name on one of its types.
bool is_builtin_member_name(const std::string& name);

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
    // Every type and trait of the document with a member of that name, in declaration order.
    std::vector<std::string> owners_of(const std::string& name) const;

    // Where a member is declared (1-based, positions of the written text), for definition:
    // the field of a struct, the type's own method, or the method of its trait's impl.
    const frontend::AstFuncDecl* method_decl(const std::string& type, const std::string& name) const;
    std::optional<std::pair<int32_t, int32_t>> member_position(const std::string& type, const std::string& name) const;

private:
    frontend::SourceMap::Position written(int32_t line, int32_t column) const;

    const frontend::AstModule& module_;
    const frontend::SourceMap* positions_;
    std::map<std::pair<int32_t, int32_t>, std::string> receivers_;  // written '.' (0-based) -> type
    std::set<std::string> types_, traits_, public_;
    struct Bounds {
        int32_t first_line, last_line;  // 0-based, written text
        const frontend::AstFuncDecl* fn;
    };
    std::vector<Bounds> generic_functions_;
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
