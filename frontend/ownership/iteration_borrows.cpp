// The place a for-in loop iterates, protected while its body is walked.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "frontend/syntax/ast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// Methods through which a loop still iterates its receiver's own storage, when
// no catalogue row tells (the receiver's type is not known).
bool is_iteration_adapter(const std::string& method) {
    static constexpr auto names = std::to_array<std::string_view>({
        "iter", "iter_mut", "into_iter", "enumerate", "keys", "values", "values_mut", "chars", "bytes", "rev",
        "windows", "chunks", "skip", "take", "step_by"});
    return std::find(names.begin(), names.end(), method) != names.end();
}

// A builtin the analysis found in the catalogue says whether its result still
// reads the receiver; an unknown receiver falls back on the method's name.
bool iterates_receiver(const AstMethodCallExpr* call) {
    return call->builtin_row ? call->lends_receiver : is_iteration_adapter(call->method);
}

}  // namespace

void OwnershipChecker::register_iteration(const AstExpr* iterable) {
    if (!iterable) return;
    const AstExpr* place = iterable;
    if (place->kind == AstNodeKind::UnaryExpr) {
        const auto* u = static_cast<const AstUnaryExpr*>(place);
        if (u->op == "&mut" || u->op == "&") {
            place = u->operand.get();
            if (!place) return;
        }
    }
    while (place->kind == AstNodeKind::MethodCallExpr) {
        const auto* call = static_cast<const AstMethodCallExpr*>(place);
        if (!iterates_receiver(call)) return;
        place = call->receiver.get();
        if (!place) return;
    }
    ActiveBorrow borrow;
    if (!place_path(place, borrow.var, borrow.path, borrow.text)) return;
    borrow.line = iterable->line;
    borrow.column = iterable->column;
    borrow.is_match = false;
    const int32_t root = borrow.var;
    active_borrows.push_back(borrow);
    const Origins* held = origins.find(root);
    if (!held) return;
    for (const Origin& o : *held) {
        if (o.var < 0 || o.var == root || o.var >= static_cast<int32_t>(vars.size())) continue;
        active_borrows.push_back(ActiveBorrow{o.var, {}, vars[o.var].name, iterable->line, iterable->column, false});
    }
}

}  // namespace kest::frontend
