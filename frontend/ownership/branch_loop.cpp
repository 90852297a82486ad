// Where control splits and where it repeats: alternative paths joined into
// one state, and loop bodies walked until what one iteration leaves is stable.
#include <algorithm>
#include <utility>

#include "frontend/syntax/ast.h"
#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

namespace {

// Outcomes remembered per nested loop; the oldest goes when a loop has more.
constexpr std::size_t kLoopWalksKept = 16;

}  // namespace

// Each branch starts from the same snapshot, so a move in branch 0 is not seen by branch 1. The
// states they end in are joined, and the walk goes on from the result.
void OwnershipChecker::walk_branches(std::size_t count, const Branch& branch) {
    const CheckerState start = snapshot();
    std::vector<CheckerState> exits;
    exits.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        restore(start);
        // The restored state may carry the diverged flag, so it is cleared to let each branch find
        // out for itself whether it ends early.
        diverged = false;
        branch(i);
        exits.push_back(snapshot());
    }
    restore(join_states(exits));
}

// Compares only what can change the outcome of another walk: the number of loans, the move states
// and the set of moved parts. Source positions of moves are ignored.
bool OwnershipChecker::loop_state_stable(const CheckerState& merged, const CheckerState& top) const {
    if (merged.loans.size() != top.loans.size()) return false;
    if (merged.var_states.size() != top.var_states.size()) return false;
    for (std::size_t c = 0; c < merged.var_states.chunk_count(); ++c) {
        if (c % VarStateTable::kGroup == 0 &&
            merged.var_states.group(c / VarStateTable::kGroup) == top.var_states.group(c / VarStateTable::kGroup)) {
            c += VarStateTable::kGroup - 1;  // a shared group is equal throughout
            continue;
        }
        if (merged.var_states.chunk(c) == top.var_states.chunk(c)) continue;
        const std::size_t first = c * VarStateTable::kChunk;
        const std::size_t last = std::min(first + VarStateTable::kChunk, merged.var_states.size());
        for (std::size_t i = first; i < last; ++i) {
            const VarState& m = merged.var_states[i];
            const VarState& t = top.var_states[i];
            // Equal sizes, with each path of one map found in the other, mean that both hold the
            // same paths, so one direction of lookup is enough.
            if (m.whole.state != t.whole.state || m.moved_parts.size() != t.moved_parts.size()) return false;
            for (const auto& [path, info] : m.moved_parts) {
                auto it = t.moved_parts.find(path);
                if (it == t.moved_parts.end() || it->second.state != info.state) return false;
            }
        }
    }
    return true;
}

void OwnershipChecker::walk_loop(const AstExpr* cond, const AstStmt* body, const AstStmt* step, bool break_only,
                                 Ctx cond_ctx) {
    // The list belongs to this loop alone. It is taken and cleared before anything is walked, or a
    // loop nested in the body would reset these variables as its own.
    std::vector<int32_t> rebound = std::move(loop_rebound_vars);
    loop_rebound_vars.clear();

    // Only a loop inside a loop being walked can be entered again.
    const bool nested = loop_depth > 0;
    LoopWalkKey key;
    const void* loop_node = body ? static_cast<const void*>(body) : static_cast<const void*>(cond);
    if (nested && loop_node) {
        // The key is taken before the walk and holds the state the walk starts from. An earlier
        // result is reused only when all of it is equal.
        key = LoopWalkKey{snapshot(), repeating_loop, in_pattern_test, rebound, active_borrows, defer_reads};
        auto found = loop_walks.find(loop_node);
        if (found != loop_walks.end()) {
            for (const LoopWalkResult& earlier : found->second) {
                if (!(earlier.key == key)) continue;
                // The same walk again: same errors (already reported), same end.
                restore(earlier.exit);
                // A skipped walk makes no check_access calls, so the accesses it would have
                // recorded are entered here. Without this, enclosing capture frames and recorders
                // would miss variables used in the loop.
                for (int32_t v : earlier.accessed) {
                    for (CaptureFrame& frame : capture_frames) {
                        if (frame.depth > vars[v].deferred_depth) frame.outer_vars.insert(v);
                    }
                    for (std::set<int32_t>* recorder : access_recorders) recorder->insert(v);
                }
                return;
            }
        }
    }

    // Only a nested walk's outcome is kept, and with it what the walk accessed.
    std::set<int32_t> accessed;
    const bool kept_walk = nested && loop_node;
    if (kept_walk) access_recorders.push_back(&accessed);
    walk_loop_uncached(cond, body, step, break_only, cond_ctx, rebound);
    if (kept_walk) access_recorders.pop_back();

    if (kept_walk) {
        std::vector<LoopWalkResult>& kept = loop_walks[loop_node];
        if (kept.size() >= kLoopWalksKept) kept.erase(kept.begin());
        kept.push_back(LoopWalkResult{std::move(key), snapshot(), std::move(accessed)});
    } else {
        // The outermost loop is done: nothing inside it is entered again.
        loop_walks.clear();
    }
}

// Walks the loop at most twice: once from the entry state, and once from that state joined with
// the end of the first walk, which brings out moves that hurt only in a later iteration. Exits of
// both walks are gathered and joined.
void OwnershipChecker::walk_loop_uncached(const AstExpr* cond, const AstStmt* body, const AstStmt* step,
                                          bool break_only, Ctx cond_ctx, const std::vector<int32_t>& rebound) {
    std::vector<CheckerState> exits;
    const bool saved_repeating = repeating_loop;
    ++loop_depth;
    CheckerState top = snapshot();
    for (int walk = 0; walk < 2; ++walk) {
        restore(top);
        // Rebound variables get a fresh state on each walk, so a move of one in the previous
        // iteration is not held against the next.
        for (int32_t v : rebound) {
            if (v >= 0 && v < static_cast<int32_t>(var_states.size())) var_states.reset(v);
        }
        repeating_loop = walk == 1 || saved_repeating;
        --loop_walk_budget;
        loop_stack.emplace_back();
        if (cond) walk_expr(cond, cond_ctx);
        // Leaving by the condition happens after it was evaluated, so its effects belong to this
        // exit. A break_only loop has no such exit and can be left only through its breaks.
        if (!break_only) exits.push_back(snapshot());
        diverged = false;
        walk_stmt(body);

        // A continue still runs the step, so those states are joined with the normal end of the
        // body before the step is walked.
        std::vector<CheckerState> ends = std::move(loop_stack.back().continues);
        ends.push_back(snapshot());
        for (CheckerState& b : loop_stack.back().breaks) exits.push_back(std::move(b));
        loop_stack.pop_back();

        CheckerState end = join_states(ends);
        if (step && !end.diverged) {
            restore(end);
            walk_stmt(step);
            end = snapshot();
        }
        // If no path reaches the end of an iteration, there is no next one to check.
        if (end.diverged) break;
        const CheckerState* both[] = {&top, &end};
        CheckerState merged = join_states(both);
        if (loop_state_stable(merged, top)) break;
        top = std::move(merged);
        // Past the budget the second walk is left out: it could only find more.
        if (loop_walk_budget <= 0) break;
    }
    --loop_depth;
    repeating_loop = saved_repeating;
    // With no condition exit and no break, nothing after the loop can be reached, so the state is
    // marked diverged.
    if (exits.empty()) {
        CheckerState s = snapshot();
        s.diverged = true;
        restore(s);
    } else {
        restore(join_states(exits));
    }
}

}  // namespace kest::frontend
