// The flow state: copies of it, the join of alternative paths, and what each
// variable borrows from.
#include <algorithm>
#include <set>

#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

void OwnershipChecker::VarStateTable::assign(std::size_t n) {
    groups.clear();
    count = n;
    chunks = 0;
    // Full chunks start equal, so they share one until written; the last one
    // holds only what is left.
    std::shared_ptr<Chunk> fresh;
    for (std::size_t first = 0; first < n; first += kChunk) {
        if (chunks % kGroup == 0) groups.push_back(std::make_shared<Group>());
        if (n - first < kChunk) {
            groups.back()->push_back(std::make_shared<Chunk>(n - first));
        } else {
            if (!fresh) fresh = std::make_shared<Chunk>(kChunk);
            groups.back()->push_back(fresh);
        }
        ++chunks;
    }
}

OwnershipChecker::VarStateTable::Group& OwnershipChecker::VarStateTable::own_group(std::size_t g) {
    std::shared_ptr<Group>& group = groups[g];
    if (group.use_count() > 1) group = std::make_shared<Group>(*group);
    return *group;
}

OwnershipChecker::VarState& OwnershipChecker::VarStateTable::mut(std::size_t i) {
    std::shared_ptr<Chunk>& c = own_group(i / (kChunk * kGroup))[(i / kChunk) % kGroup];
    if (c.use_count() > 1) c = std::make_shared<Chunk>(*c);
    return (*c)[i % kChunk];
}

bool OwnershipChecker::VarStateTable::operator==(const VarStateTable& other) const {
    if (count != other.count || chunks != other.chunks) return false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g] == other.groups[g]) continue;
        for (std::size_t k = 0; k < groups[g]->size(); ++k) {
            const auto& mine = (*groups[g])[k];
            const auto& theirs = (*other.groups[g])[k];
            if (mine != theirs && *mine != *theirs) return false;
        }
    }
    return true;
}

OwnershipChecker::CheckerState OwnershipChecker::snapshot() const {
    CheckerState s;
    s.var_states = var_states;
    s.loans = loans;
    s.origins = origins;
    s.diverged = diverged;
    return s;
}

void OwnershipChecker::restore(const CheckerState& state) {
    if (&state.var_states == &var_states) return;
    var_states = state.var_states;
    loans = state.loans;
    origins = state.origins;
    diverged = state.diverged;
}

OwnershipChecker::VarState OwnershipChecker::join_var(const std::vector<const CheckerState*>& live,
                                                       std::size_t i) {
    std::size_t moved_count = 0;
    const MoveInfo* first_not_owned = nullptr;
    std::map<std::string, MoveInfo> parts;
    for (const CheckerState* e : live) {
        if (i >= e->var_states.size()) continue;
        const VarState& vs = e->var_states[i];
        if (vs.whole.state == MoveState::Moved) ++moved_count;
        if (vs.whole.state != MoveState::Owned && !first_not_owned) first_not_owned = &vs.whole;
        for (const auto& [path, info] : vs.moved_parts) {
            auto found = parts.find(path);
            if (found == parts.end()) {
                parts.emplace(path, info);
            } else if (info.state == MoveState::MaybeMoved) {
                found->second.state = MoveState::MaybeMoved;
            }
        }
    }
    for (auto& [path, info] : parts) {
        for (const CheckerState* e : live) {
            if (i >= e->var_states.size()) continue;
            auto found = e->var_states[i].moved_parts.find(path);
            if (found == e->var_states[i].moved_parts.end() || found->second.state != MoveState::Moved) {
                info.state = MoveState::MaybeMoved;
                break;
            }
        }
    }
    VarState out;
    if (first_not_owned) {
        out.whole = *first_not_owned;
        out.whole.state = moved_count == live.size() ? MoveState::Moved : MoveState::MaybeMoved;
    }
    out.moved_parts = std::move(parts);
    return out;
}

OwnershipChecker::CheckerState OwnershipChecker::join_states(const std::vector<CheckerState>& exits) const {
    std::vector<const CheckerState*> live;
    for (const CheckerState& e : exits) {
        if (!e.diverged) live.push_back(&e);
    }
    if (live.empty()) {
        CheckerState result = exits.empty() ? snapshot() : exits.front();
        result.diverged = true;
        return result;
    }
    CheckerState result = *live.front();
    const std::size_t count = result.var_states.size();
    for (std::size_t g = 0; g < result.var_states.group_count(); ++g) {
        // A group or chunk every path still shares is the same after the join.
        bool group_shared = true;
        for (const CheckerState* e : live) {
            if (e->var_states.group(g) != result.var_states.group(g)) group_shared = false;
        }
        if (group_shared) continue;
        const std::size_t first_chunk = g * VarStateTable::kGroup;
        const std::size_t last_chunk = std::min(first_chunk + VarStateTable::kGroup, result.var_states.chunk_count());
        for (std::size_t c = first_chunk; c < last_chunk; ++c) {
            bool shared = true;
            for (const CheckerState* e : live) {
                if (e->var_states.chunk(c) != result.var_states.chunk(c)) shared = false;
            }
            if (shared) continue;
            auto joined = std::make_shared<VarStateTable::Chunk>(*result.var_states.chunk(c));
            for (std::size_t k = 0; k < joined->size(); ++k) {
                const std::size_t i = c * VarStateTable::kChunk + k;
                if (i >= count) break;
                (*joined)[k] = join_var(live, i);
            }
            result.var_states.set_chunk(c, std::move(joined));
        }
    }
    // Loans and origins of the other paths, without repeating one already there.
    std::set<Loan> have(result.loans.begin(), result.loans.end());
    for (std::size_t k = 1; k < live.size(); ++k) {
        for (const Loan& loan : live[k]->loans) {
            if (have.insert(loan).second) result.loans.push_back(loan);
        }
    }
    for (std::size_t k = 1; k < live.size(); ++k) {
        for (const auto& [holder, list] : live[k]->origins) {
            Origins& target = result.origins[holder];
            std::set<Origin> seen(target.begin(), target.end());
            for (const Origin& o : list) {
                if (seen.insert(o).second) target.push_back(o);
            }
        }
    }
    result.diverged = false;
    return result;
}

void OwnershipChecker::clear_origins(int32_t var) {
    std::erase_if(loans, [var](const Loan& l) { return l.holder == var; });
    origins.erase(var);
}

void OwnershipChecker::add_origins(int32_t holder, const Origins& new_origins, int32_t line, int32_t column) {
    Origins& list = origins[holder];
    for (const Origin& o : new_origins) {
        if (o.var < 0) continue;
        bool present = false;
        for (const Origin& have : list) present = present || have == o;
        if (!present) list.push_back(o);
        if (o.var != holder) loans.push_back(Loan{o.var, o.mut, holder, line, column});
    }
}

void OwnershipChecker::set_moved(int32_t var, int32_t line, int32_t column) {
    VarState& vs = var_states.mut(var);
    vs.whole = MoveInfo{MoveState::Moved, line, column, loop_depth > 0};
    vs.moved_parts.clear();
}

}  // namespace kest::frontend
