// The flow state: copies of it, the join of alternative paths, and what each
// variable borrows from.
#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "frontend/ownership/ownership_checker.h"

namespace kest::frontend {

void OwnershipChecker::VarStateTable::assign(std::size_t n) {
    // What the table held before serves again where nothing else holds it:
    // its first group, and that group's first chunk.
    std::shared_ptr<Group> spare_group;
    std::shared_ptr<Chunk> spare_chunk;
    if (first_group && first_group.use_count() == 1) {
        spare_group = std::move(first_group);
        if (!spare_group->empty() && spare_group->front().use_count() == 1) {
            spare_chunk = std::move(spare_group->front());
        }
        spare_group->clear();
    }
    const auto fresh_chunk = [&spare_chunk](std::size_t size) {
        if (!spare_chunk) return std::make_shared<Chunk>(size);
        std::shared_ptr<Chunk> chunk = std::move(spare_chunk);
        chunk->assign(size, VarState{});
        return chunk;
    };
    first_group.reset();
    more_groups.clear();
    count = n;
    chunks = 0;
    // Full chunks start equal, so they share one until written; the last one
    // holds only what is left.
    std::shared_ptr<Chunk> fresh;
    for (std::size_t first = 0; first < n; first += kChunk) {
        if (chunks % kGroup == 0) {
            if (first_group) {
                more_groups.push_back(std::make_shared<Group>());
            } else {
                first_group = spare_group ? std::move(spare_group) : std::make_shared<Group>();
            }
        }
        Group& last = *group_slot(chunks / kGroup);
        if (n - first < kChunk) {
            last.push_back(fresh_chunk(n - first));
        } else {
            if (!fresh) fresh = fresh_chunk(kChunk);
            last.push_back(fresh);
        }
        ++chunks;
    }
}

OwnershipChecker::VarStateTable::Group& OwnershipChecker::VarStateTable::own_group(std::size_t g) {
    std::shared_ptr<Group>& group = group_slot(g);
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
    for (std::size_t g = 0; g < group_count(); ++g) {
        if (group(g) == other.group(g)) continue;
        for (std::size_t k = 0; k < group(g)->size(); ++k) {
            const auto& mine = (*group(g))[k];
            const auto& theirs = (*other.group(g))[k];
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

// The moved parts of variable k joined over the chunks of the paths.
std::map<std::string, OwnershipChecker::MoveInfo> OwnershipChecker::join_parts(
    const std::vector<const VarStateTable::Chunk*>& paths, std::size_t k) {
    std::map<std::string, MoveInfo> parts;
    for (const VarStateTable::Chunk* chunk : paths) {
        for (const auto& [path, info] : (*chunk)[k].moved_parts) {
            auto found = parts.find(path);
            if (found == parts.end()) {
                parts.emplace(path, info);
            } else if (info.state == MoveState::MaybeMoved) {
                found->second.state = MoveState::MaybeMoved;
            }
        }
    }
    for (auto& [path, info] : parts) {
        for (const VarStateTable::Chunk* chunk : paths) {
            const auto& moved_parts = (*chunk)[k].moved_parts;
            auto found = moved_parts.find(path);
            if (found == moved_parts.end() || found->second.state != MoveState::Moved) {
                info.state = MoveState::MaybeMoved;
                break;
            }
        }
    }
    return parts;
}

// The join of one chunk over the distinct copies that the paths hold of it, in
// the order the paths first hold them: a repeated copy adds nothing to any test
// below ("all moved" is then every distinct copy moved). Copy by copy, so that
// each is read in one pass.
std::shared_ptr<OwnershipChecker::VarStateTable::Chunk> OwnershipChecker::join_chunk(
    const std::vector<const VarStateTable::Chunk*>& paths) {
    const std::size_t n = paths.front()->size();
    std::array<std::size_t, VarStateTable::kChunk> moved_count{};
    std::array<const MoveInfo*, VarStateTable::kChunk> first_not_owned{};
    std::array<bool, VarStateTable::kChunk> has_parts{};
    for (const VarStateTable::Chunk* chunk : paths) {
        for (std::size_t k = 0; k < n; ++k) {
            const VarState& vs = (*chunk)[k];
            if (vs.whole.state == MoveState::Moved) ++moved_count[k];
            if (vs.whole.state != MoveState::Owned && !first_not_owned[k]) first_not_owned[k] = &vs.whole;
            if (!vs.moved_parts.empty()) has_parts[k] = true;
        }
    }
    auto joined = std::make_shared<VarStateTable::Chunk>(n);
    for (std::size_t k = 0; k < n; ++k) {
        VarState& out = (*joined)[k];
        if (first_not_owned[k]) {
            out.whole = *first_not_owned[k];
            out.whole.state = moved_count[k] == paths.size() ? MoveState::Moved : MoveState::MaybeMoved;
        }
        if (has_parts[k]) out.moved_parts = join_parts(paths, k);
    }
    return joined;
}

OwnershipChecker::CheckerState OwnershipChecker::join_states(const std::vector<CheckerState>& exits) const {
    std::vector<const CheckerState*>& all = join_scratch.all;
    all.clear();
    for (const CheckerState& e : exits) all.push_back(&e);
    return join_states(all);
}

OwnershipChecker::CheckerState OwnershipChecker::join_states(std::span<const CheckerState* const> exits) const {
    std::vector<const CheckerState*>& live = join_scratch.live;
    live.clear();
    for (const CheckerState* e : exits) {
        if (!e->diverged) live.push_back(e);
    }
    if (live.empty()) {
        CheckerState result = exits.empty() ? snapshot() : *exits.front();
        result.diverged = true;
        return result;
    }
    CheckerState result = *live.front();
    // Many paths (the arms of a wide match) each change a chunk or two and share
    // the rest: per group only the paths that changed it are looked at, and per
    // chunk only its distinct copies are joined, so the join is linear in them.
    // Scratch kept across joins: most joins are of two paths and small.
    using Copy = JoinScratch::Copy;
    std::vector<std::vector<const CheckerState*>>& changed_by_group = join_scratch.changed;
    std::vector<Copy>& copies = join_scratch.copies;
    std::vector<const VarStateTable::Chunk*>& paths = join_scratch.paths;
    const std::size_t group_count = result.var_states.group_count();
    if (changed_by_group.size() < group_count) changed_by_group.resize(group_count);
    for (std::size_t g = 0; g < group_count; ++g) changed_by_group[g].clear();
    // Path by path, so each path's table of groups is read in one pass.
    for (std::size_t p = 1; p < live.size(); ++p) {
        for (std::size_t g = 0; g < group_count; ++g) {
            if (live[p]->var_states.group(g) != live.front()->var_states.group(g)) {
                changed_by_group[g].push_back(live[p]);
            }
        }
    }
    for (std::size_t g = 0; g < group_count; ++g) {
        const VarStateTable::Group& base = *live.front()->var_states.group(g);
        const std::vector<const CheckerState*>& changed = changed_by_group[g];
        if (changed.empty()) continue;
        copies.clear();
        for (std::size_t p = 0; p < changed.size(); ++p) {
            const VarStateTable::Group& theirs = *changed[p]->var_states.group(g);
            for (std::size_t j = 0; j < base.size(); ++j) {
                if (theirs[j] != base[j]) copies.push_back(Copy{j, theirs[j].get(), p});
            }
        }
        // Per chunk, each distinct copy once, with the first path holding it, in path order.
        std::sort(copies.begin(), copies.end(), [](const Copy& x, const Copy& y) {
            if (x.chunk != y.chunk) return x.chunk < y.chunk;
            if (x.copy != y.copy) return std::less<>()(x.copy, y.copy);
            return x.path < y.path;
        });
        const auto same_copy = [](const Copy& x, const Copy& y) { return x.chunk == y.chunk && x.copy == y.copy; };
        copies.erase(std::unique(copies.begin(), copies.end(), same_copy), copies.end());
        for (std::size_t from = 0; from < copies.size();) {
            const std::size_t j = copies[from].chunk;
            std::size_t to = from;
            while (to < copies.size() && copies[to].chunk == j) ++to;
            const auto first = copies.begin() + static_cast<std::ptrdiff_t>(from);
            std::sort(first, first + static_cast<std::ptrdiff_t>(to - from),
                      [](const Copy& x, const Copy& y) { return x.path < y.path; });
            paths.assign(1, base[j].get());
            for (std::size_t k = from; k < to; ++k) paths.push_back(copies[k].copy);
            result.var_states.set_chunk(g * VarStateTable::kGroup + j, join_chunk(paths));
            from = to;
        }
    }
    // Loans and origins of the other paths, without repeating one already there.
    // A path holding the first path's very loans or origins adds none of them.
    const CheckerState& front = *live.front();
    std::set<Loan> have;
    bool have_built = false;
    for (std::size_t k = 1; k < live.size(); ++k) {
        if (live[k]->loans == front.loans) continue;
        if (!have_built) {
            have.insert(result.loans.begin(), result.loans.end());
            have_built = true;
        }
        for (const Loan& loan : live[k]->loans) {
            if (have.insert(loan).second) result.loans.push_back(loan);
        }
    }
    for (std::size_t k = 1; k < live.size(); ++k) {
        if (live[k]->origins == front.origins) continue;
        for (const auto& [holder, list] : live[k]->origins.all()) {
            Origins& target = result.origins.mut()[holder];
            if (target == list) continue;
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
    Origins& list = origins.mut()[holder];
    for (const Origin& o : new_origins) {
        if (o.var < 0) continue;
        bool present = false;
        for (const Origin& have : list) present = present || have == o;
        if (!present) list.push_back(o);
        if (o.var != holder) loans.push_back(Loan{o.var, o.mut, holder, line, column});
    }
}

void OwnershipChecker::set_moved(int32_t var, int32_t line, int32_t column) {
    const MoveInfo moved{MoveState::Moved, line, column, loop_depth > 0};
    // Moved again where it was already moved: the chunk stays shared.
    if (var_states[var].whole == moved && var_states[var].moved_parts.empty()) return;
    VarState& vs = var_states.mut(var);
    vs.whole = moved;
    vs.moved_parts.clear();
}

}  // namespace kest::frontend
