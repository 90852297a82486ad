// The access check: one read, write, move or borrow of a local variable against
// what was moved out of it, the defer bodies that still read it, and the live
// borrows stored in other variables.
#include <algorithm>
#include <string>

#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// The dot after the prefix is required, so the test keeps to whole path parts: "ab.c" lies under
// "ab" but not under "a". Equal texts give false; a caller that wants them too has to compare for
// equality itself.
bool starts_with_part(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text[prefix.size()] == '.';
}

}  // namespace

// Reports a conflict with a moved part; true when one ended the check.
bool OwnershipChecker::check_partial_moves(int32_t var, AccessKind kind, int32_t line, int32_t column,
                                           const std::string& part) {
    // A variable that is not Owned as a whole is left to check_access, which words that case by
    // itself. The loop below therefore sees only variables that are still owned but have holes in
    // them.
    const VarState& vs = var_states[var];
    if (vs.whole.state != MoveState::Owned || vs.moved_parts.empty()) return false;
    const std::string& name = vars[var].name;
    for (const auto& [key, info] : vs.moved_parts) {
        bool outer = false;
        // A named part conflicts with a moved key when one contains the other. With "a.b" moved,
        // using "a" is an inner conflict, using "a.b.c" an outer one, and "a.d" is a sibling that
        // passes. With an empty part the whole variable is accessed, so the first moved key is
        // already a conflict.
        if (!part.empty()) {
            const bool inner = part == key || starts_with_part(key, part);
            outer = starts_with_part(part, key);
            // Assigning "a.b", or "a" around it, puts a new value where the hole was, so it is
            // allowed. Assigning "a.b.c" is not, because the "a.b" that should hold it is gone.
            if (kind == AccessKind::Assign && inner) continue;
            if (!inner && !outer) continue;
        }
        // While the loop body is walked as a repetition, a move made inside the loop counts as
        // certain even if its state is MaybeMoved, since the earlier iteration is the one that
        // made it.
        const bool definite = info.state != MoveState::MaybeMoved || (repeating_loop && info.in_loop);
        const bool borrow = kind == AccessKind::Borrow || kind == AccessKind::MutBorrow;
        const std::string moved_text = quoted(name + "." + key);
        auto message_for = [&](bool sure) {
            if (part.empty()) {
                return std::string(borrow ? "borrow of " : "use of ") +
                       (sure ? "partially moved value: " : "possibly partially moved value: ") + quoted(name);
            }
            if (kind == AccessKind::Assign) {
                return std::string(sure ? "assignment to part of moved value: "
                                        : "assignment to part of possibly-moved value: ") +
                       moved_text;
            }
            // For an outer conflict the moved key is named, not the longer path that was accessed:
            // using "a.b.c" after "a.b" was moved reports "a.b".
            const std::string shown = outer ? moved_text : quoted(name + "." + part);
            if (borrow) return std::string(sure ? "borrow of moved value: " : "borrow of possibly-moved value: ") + shown;
            return std::string(sure ? "use of moved value: " : "use of possibly-moved value: ") + shown;
        };
        const std::string message = message_for(definite);
        // One access is one fault: a later pass of a loop does not add the
        // other of the two words at a place already reported.
        if (reported.count({line, column, message_for(!definite)})) {
            last_error_emitted = false;
            return true;
        }
        const std::string help = moved_text + " was moved out of " + quoted(name) +
                                 "; assign it a new value first, or move a '.clone()' of it instead";
        // The note is attached only when error() returns true, so it cannot end up behind some
        // other diagnostic, and only when the move has a real source line.
        if (error(message, help, line, column) && info.line > 0) {
            std::string label = "field moved here";
            if (repeating_loop && info.in_loop) {
                label += ", in the previous iteration of the loop";
            } else if (info.state == MoveState::MaybeMoved) {
                label += ", on a path that may have run";
            }
            engine->add_related(info.line, info.col, 1, label);
        }
        return true;
    }
    return false;
}

// The checks run in a fixed order: moved parts, deferred reads, a moved whole, then live loans. A
// moved part, a moved whole or a conflicting loan ends the check, so one access does not collect
// several of these errors. A conflict with a defer does not end it.
void OwnershipChecker::check_access(int32_t var, AccessKind kind, int32_t point, int32_t line, int32_t column,
                                    const std::string& part) {
    if (var < 0 || var >= static_cast<int32_t>(var_states.size()) || var >= static_cast<int32_t>(vars.size())) {
        return;
    }
    if (check_partial_moves(var, kind, line, column, part)) return;

    const VarInfo& info = vars[var];
    // A frame captures a variable declared at a shallower deferred depth than its own. With frames
    // of depth 1 and 2 open, a variable of depth 1 is an outer variable for the second frame only,
    // and one of depth 0 for both.
    for (CaptureFrame& frame : capture_frames) {
        if (frame.depth > info.deferred_depth) frame.outer_vars.insert(var);
    }
    // Every open recorder gets the variable, not just the innermost, so a nested loop's accesses
    // also count for the loops around it. walk_loop replays these sets when it skips a repeated
    // walk.
    for (std::set<int32_t>* recorder : access_recorders) recorder->insert(var);

    // The quoted name is made only where something is reported.
    if (kind == AccessKind::Move && deferred_depth == 0) {
        for (const DeferRead& d : defer_reads) {
            if (d.var != var) continue;
            const std::string name = quoted(info.name);
            if (error("cannot move " + name + ": a `defer` in this scope still reads it",
                      "the defer runs when the scope ends, after this move; borrow " + name +
                          " here instead, or move it after the scope",
                      line, column) &&
                d.line > 0) {
                engine->add_related(d.line, d.col, 1, "the defer that reads " + name);
            }
            break;
        }
    }

    const MoveInfo& whole = var_states[var].whole;
    if (whole.state != MoveState::Owned) {
        const std::string name = quoted(info.name);
        // A move from inside the loop, met again on the repeating walk, happened in the previous
        // iteration. That rules out the "possibly" wording below, even for a MaybeMoved state.
        const bool previous_iteration = repeating_loop && whole.in_loop;
        const bool possible = whole.state == MoveState::MaybeMoved && !previous_iteration;
        auto prefix_for = [kind](bool maybe) {
            if (kind == AccessKind::Borrow || kind == AccessKind::MutBorrow) {
                return maybe ? "borrow of possibly-moved value: " : "borrow of moved value: ";
            }
            if (kind == AccessKind::Assign) {
                return maybe ? "assignment to part of possibly-moved value: " : "assignment to part of moved value: ";
            }
            return maybe ? "use of possibly-moved value: " : "use of moved value: ";
        };
        // One access is one fault: a later pass of a loop does not add the
        // other of the two words at a place already reported.
        if (reported.count({line, column, prefix_for(!possible) + name})) {
            last_error_emitted = false;
            return;
        }
        const std::string help = name + " has type '" + info.type + "', which is moved, not copied; pass '&" +
                                 info.name + "' to lend it instead of giving it away";
        if (error(prefix_for(possible) + name, help, line, column) && whole.line > 0) {
            std::string label = "value moved here";
            if (possible) {
                label += ", on a path that may have run";
            } else if (previous_iteration) {
                label += ", in the previous iteration of the loop";
            }
            engine->add_related(whole.line, whole.col, 1, label);
        }
        return;
    }

    // A loan matters only while its holder is still used after this point, so a borrow ends at the
    // holder's last use and not at the end of its scope. The holder's own accesses are skipped,
    // and the first live conflict ends the check.
    for (const Loan& loan : loans) {
        if (loan.owner != var || loan.holder == var) continue;
        // Shared loans tolerate reads and further shared borrows. The Use and Borrow messages
        // below are therefore reached only with a mutable loan, while Assign, Move and MutBorrow
        // can meet either sort.
        if (!loan.mut && (kind == AccessKind::Use || kind == AccessKind::Borrow)) continue;
        if (loan.holder < 0 || loan.holder >= static_cast<int32_t>(vars.size())) continue;
        const VarInfo& holder = vars[loan.holder];
        if (holder.use_points.empty() || live_use_after(loan.holder, point) < 0) continue;
        const std::string name = quoted(info.name);

        std::string message;
        switch (kind) {
            case AccessKind::Use: message = "cannot use " + name + " while it is mutably borrowed"; break;
            case AccessKind::Assign: message = "cannot assign to " + name + " while it is borrowed"; break;
            case AccessKind::Move: message = "cannot move out of " + name + " while it is borrowed"; break;
            case AccessKind::Borrow:
                message = "cannot borrow " + name + " as immutable because it is also borrowed as mutable";
                break;
            case AccessKind::MutBorrow:
                message = loan.mut ? "cannot borrow " + name + " as mutable more than once at a time"
                                   : "cannot borrow " + name + " as mutable because it is also borrowed as immutable";
                break;
        }
        const std::string h = quoted(holder.name);
        const std::string help =
            "the borrow held by " + h + " lasts until " + h + " is last used; finish using " + h + " first, or move this after that";
        if (error(message, help, line, column)) {
            if (loan.line > 0) {
                engine->add_related(loan.line, loan.col, 1,
                                    std::string(loan.mut ? "mutable borrow" : "borrow") + " of " + name + " here, held by " + h);
            }
            // The later use is what keeps the loan alive, so it is shown next to the place where
            // the borrow began.
            auto later = next_use_after(loan.holder, point);
            if (later && later->first > 0) engine->add_related(later->first, later->second, 1, "borrow later used here");
        }
        return;
    }
}

}  // namespace kest::frontend
