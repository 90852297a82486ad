// Ownership checking of one module that analysis found free of errors: moves,
// borrows and lifetimes through every function and method body.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>

namespace kest::frontend {

class DiagnosticEngine;
struct AstModule;
struct AstExpr;

struct CheckerOptions {
    bool strings_are_copy = false;
    bool user_types_are_copy = false;
    bool collections_are_copy = false;
};

class OwnershipChecker {
public:
    OwnershipChecker(DiagnosticEngine* engine, CheckerOptions options);
    ~OwnershipChecker();

    OwnershipChecker(const OwnershipChecker&) = delete;
    OwnershipChecker& operator=(const OwnershipChecker&) = delete;

    void check_module(const AstModule* module);

    // Lent by the analyzer for one check_module call; none of them is owned.
    // Place expressions whose value holds a destructor.
    const std::set<const AstExpr*>* drop_places = nullptr;
    // Address of a binding's declaring node or name field -> the binding's type text.
    const std::unordered_map<const void*, std::string>* node_types = nullptr;
    // Whether a type text holds a Drop value; empty while no type implements Drop.
    std::function<bool(const std::string&)> holds_drop;

private:
    DiagnosticEngine* engine;
    CheckerOptions options;
};

}  // namespace kest::frontend
