// Changes of a place while a for loop iterates it or a match arm borrows it.
#include <algorithm>
#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

// Works out which variable and path the written expression names, then hands them to
// check_mutation_while_borrowed. With no active borrow the path is not even built, and an
// expression for which place_path fails is passed over without an error.
void OwnershipChecker::check_place_write(const AstExpr* place, const std::string& verb, int32_t line,
                                         int32_t column) {
    if (active_borrows.empty()) return;
    int32_t var = -1;
    std::vector<std::string> components;
    std::string text;
    if (!place_path(place, var, components, text)) return;
    check_mutation_while_borrowed(var, components, text, verb, line, column);
}

void OwnershipChecker::check_mutation_while_borrowed(int32_t var, const std::vector<std::string>& components,
                                                     const std::string& text, const std::string& verb,
                                                     int32_t line, int32_t column) {
    // Only the first overlapping borrow is reported, so a place covered by two nested loops gives
    // one error per write.
    for (const ActiveBorrow& borrow : active_borrows) {
        if (borrow.var != var) continue;
        // Two places overlap when the shorter path is a prefix of the longer. With "a.b" borrowed,
        // changing "a" or "a.b.c" conflicts and changing "a.c" does not. An empty path is the
        // whole variable: n is 0, the comparison holds, and it conflicts with every borrow of that
        // variable.
        const std::size_t n = std::min(components.size(), borrow.path.size());
        if (!std::equal(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(n), borrow.path.begin())) {
            continue;
        }
        const std::string changed = "'" + text + "'";
        const std::string borrowed = "'" + borrow.text + "'";
        if (borrow.is_match) {
            if (error("cannot " + verb + " " + changed + " while a match arm borrows " + borrowed,
                      "the arm's bindings point into " + borrowed +
                          "; change it after the match, or match on a moved value instead",
                      line, column) &&
                borrow.line > 0) {
                engine->add_related(borrow.line, borrow.column, 1, "the match borrows " + borrowed + " here");
            }
        } else {
            // The borrowed place is named separately only when it differs from the changed one, as
            // when "a" is changed during a loop over "a.items".
            const std::string message = text == borrow.text
                                            ? "cannot " + verb + " " + changed + " while iterating over it"
                                            : "cannot " + verb + " " + changed + " while iterating over " + borrowed;
            if (error(message,
                      "changing " + borrowed +
                          " inside the loop could invalidate the iteration; collect the changes in another variable "
                          "and apply them after the loop, or loop over indices or a clone",
                      line, column) &&
                borrow.line > 0) {
                engine->add_related(borrow.line, borrow.column, 1, "the loop iterates over " + borrowed + " here");
            }
        }
        return;
    }
}

}  // namespace kest::frontend
