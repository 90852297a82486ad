// Running the ownership checker on a parsed program in tests, with the
// annotations semantic analysis would leave set by hand.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::testing {

// What analysis hands the checker: binding types, destructor places, and the
// names of the types that implement Drop (holds_drop is installed when any).
struct OwnershipSetup {
    std::unordered_map<const void*, std::string> node_types;
    std::set<const frontend::AstExpr*> drop_places;
    // A type text holds a destructor when it names one of these as a whole word.
    std::vector<std::string> drop_types;
};

// Every node of a module, parents before children, in source order.
std::vector<const frontend::AstNode*> all_nodes(const frontend::AstModule& module);

// The n-th node (0-based, in all_nodes order) of a class.
template <typename T>
T* nth_node(const frontend::AstModule& module, std::size_t n = 0) {
    for (const frontend::AstNode* node : all_nodes(module)) {
        if (auto* found = dynamic_cast<const T*>(node)) {
            if (n-- == 0) return const_cast<T*>(found);
        }
    }
    return nullptr;
}

// Parses the program (which must parse cleanly), lets `annotate` set what
// analysis would, runs the checker and returns its diagnostics: one line
// "line:column message" per error, each related note below it as
// "  note line:column label".
std::string check_ownership(const std::string& source,
                            const std::function<void(frontend::AstModule&, OwnershipSetup&)>& annotate = nullptr);

// The same for a module built by hand.
std::string check_ownership_module(frontend::AstModule& module, OwnershipSetup& setup);

// Whether a type text names one of the types as a whole word, outside references.
bool text_holds_drop_type(const std::string& type_text, const std::vector<std::string>& drop_types);

}  // namespace kest::testing
