// Code that runs on another thread (async functions, spawned tasks) must not
// reach a global declared `mut`, directly or through the functions it calls.
// Uses are recorded while bodies are typed; after the last declaration each
// thread entry is searched through the call graph.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Functions of a call chain shown in a report; a longer chain keeps its head
// and the function that uses the global. Without a bound, many entries reaching
// one long chain would each carry all of it.
constexpr std::size_t kMaxShownCallChain = 32;

// What the search learned about one function: the global it reaches (empty for
// none) and the callee it reaches it through (empty when it uses it directly).
// The chain is read by following `via` from function to function, so a long
// chain is stored once and not again in every function along it.
struct Reach {
    std::string global;
    std::string via;
};

class CallGraphSearch {
public:
    CallGraphSearch(const std::map<std::string, std::set<std::string>>& names_used,
                    const std::map<std::string, std::set<std::string>>& globals)
        : names_used_(names_used), globals_(globals) {}

    // The global that `root` reaches, or nothing. Each function is searched once
    // per run; a function met again on the current path gives nothing, and what
    // its callers learned meanwhile is kept like any other answer.
    // The answer points into the memo, which keeps it for the whole run.
    const std::string* search(const std::string& root) {
        path_.clear();
        if (!enter(root)) return returned_;
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.waiting && returned_) {
                finish(Reach{*returned_, *top.last_callee});  // copied before the memo grows
                continue;
            }
            top.waiting = false;
            if (top.callees == nullptr || top.next == top.callees->end()) {
                finish(Reach{});
                continue;
            }
            const std::string& callee = *top.next++;
            top.waiting = true;
            top.last_callee = &callee;
            enter(callee);  // a frame pushed here is worked on next; otherwise returned_ holds the answer
        }
        return returned_;
    }

    // The memoised search can answer nothing for a function that does reach a
    // global, when the search first met it through a call cycle. For such a
    // function this finds the shortest chain instead: true with the chain and
    // the global, false when no global is reachable at all.
    bool shortest_chain(const std::string& from, std::vector<const std::string*>& chain, const std::string*& global) {
        if (!distances_built_) build_distances();
        auto at = distance_.find(from);
        if (at == distance_.end()) return false;
        chain.assign(1, &from);
        const std::string* name = &from;
        for (std::size_t left = at->second; left > 0; --left) {
            const auto calls = names_used_.find(*name);
            if (calls == names_used_.end()) return false;
            const std::string* next = nullptr;
            for (const std::string& callee : calls->second) {
                const auto d = distance_.find(callee);
                if (d != distance_.end() && d->second + 1 == left) {
                    next = &callee;
                    break;
                }
            }
            if (next == nullptr) return false;
            chain.push_back(next);
            name = next;
        }
        const auto direct = globals_.find(*name);
        if (direct == globals_.end() || direct->second.empty()) return false;
        global = &*direct->second.begin();
        return true;
    }

    // The chain from `from` to the function that uses its global.
    std::vector<const std::string*> chain(const std::string& from) const {
        std::vector<const std::string*> out;
        const std::string* at = &from;
        while (at != nullptr) {
            out.push_back(at);
            const auto entry = memo_.find(*at);
            at = entry == memo_.end() || entry->second.via.empty() ? nullptr : &entry->second.via;
        }
        return out;
    }

private:
    // Calls from each function to a user of a mutable global, counted backwards
    // from the users over the reversed call graph, once per run.
    void build_distances() {
        distances_built_ = true;
        std::unordered_map<std::string, std::vector<const std::string*>> callers;
        for (const auto& [caller, callees] : names_used_) {
            for (const std::string& callee : callees) callers[callee].push_back(&caller);
        }
        std::vector<const std::string*> queue;
        for (const auto& [name, used] : globals_) {
            if (!used.empty() && distance_.emplace(name, 0).second) queue.push_back(&name);
        }
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::size_t d = distance_[*queue[i]];
            const auto in = callers.find(*queue[i]);
            if (in == callers.end()) continue;
            for (const std::string* caller : in->second) {
                if (distance_.emplace(*caller, d + 1).second) queue.push_back(caller);
            }
        }
    }

    struct Frame {
        std::string name;
        const std::set<std::string>* callees;  // null when it calls nothing
        std::set<std::string>::const_iterator next;
        const std::string* last_callee = nullptr;
        bool waiting = false;  // returned_ answers for last_callee
    };

    // Starts the search of f: true when a frame was pushed, false when the
    // answer is known at once (then it is in returned_).
    bool enter(const std::string& f) {
        returned_ = nullptr;
        const auto known = memo_.find(f);
        if (known != memo_.end()) {
            if (!known->second.global.empty()) returned_ = &known->second.global;
            return false;
        }
        if (!path_.insert(f).second) return false;  // a call cycle
        const auto direct = globals_.find(f);
        if (direct != globals_.end() && !direct->second.empty()) {
            path_.erase(f);
            Reach& reach = memo_[f];
            reach.global = *direct->second.begin();
            returned_ = &reach.global;
            return false;
        }
        const auto calls = names_used_.find(f);
        Frame frame;
        frame.name = f;
        frame.callees = calls != names_used_.end() ? &calls->second : nullptr;
        if (frame.callees != nullptr) frame.next = frame.callees->begin();
        stack_.push_back(frame);
        return true;
    }

    void finish(Reach reach) {
        const std::string name = std::move(stack_.back().name);
        stack_.pop_back();
        path_.erase(name);
        Reach& stored = memo_[name];
        stored = std::move(reach);
        returned_ = stored.global.empty() ? nullptr : &stored.global;
    }

    const std::map<std::string, std::set<std::string>>& names_used_;
    const std::map<std::string, std::set<std::string>>& globals_;
    std::unordered_map<std::string, Reach> memo_;
    std::unordered_set<std::string> path_;
    std::vector<Frame> stack_;
    const std::string* returned_ = nullptr;  // the answer of the function searched last
    std::unordered_map<std::string, std::size_t> distance_;
    bool distances_built_ = false;
};

// "worker -> update"; a method key at the head reads as a path, Counter::bump.
std::string shown_chain(const std::vector<const std::string*>& chain) {
    std::string out;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain.size() > kMaxShownCallChain && i == kMaxShownCallChain - 1) {
            out += " -> ... -> " + *chain.back();
            break;
        }
        if (i > 0) out += " -> ";
        out += *chain[i];
    }
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') {
        const std::size_t underscore = out.find('_');
        if (underscore != std::string::npos) out.replace(underscore, 1, "::");
    }
    return out;
}

}  // namespace

void SemanticAnalyzer::note_name_use(const std::string& name) {
    if (!current_function.empty()) {
        if (!names_used_entry || names_used_key != current_function) {
            names_used_entry = &function_names_used[current_function];
            names_used_key = current_function;
        }
        names_used_entry->insert(name);
    }
    for (TaskContext& task : task_stack) task.used_names.insert(name);
}

void SemanticAnalyzer::check_mutable_global_use(const std::string& name, int line, int column) {
    check_mutable_global_use(name, scope_level_of(name), line, column);
}

// `level`: the scope the name was found in, as scope_level_of gives it.
void SemanticAnalyzer::check_mutable_global_use(const std::string& name, std::size_t level, int line, int column) {
    if (level == scopes.size()) return;
    const bool module_level = level < module_scope_count;
    const bool mutable_global = module_level && mutable_globals.count(name) != 0;
    if (mutable_global && !current_function.empty()) function_globals[current_function].insert(name);
    if (task_stack.empty()) return;
    if (module_level) {
        if (mutable_global) {
            engine->error_with_help("a spawned task cannot use the mutable global '" + name +
                                        "': other threads could change it at the same time",
                                    "pass the value into the task, or keep it in an Arc<Mutex<T>>", line, column, 1);
        }
        return;
    }
    for (TaskContext& task : task_stack) {
        if (task.scope_depth > level && task.capture_set.insert(name).second) task.captures.push_back(name);
    }
}

void SemanticAnalyzer::check_thread_entries() {
    CallGraphSearch search(function_names_used, function_globals);
    for (const ThreadEntry& entry : thread_entries) {
        const std::string* global = nullptr;
        std::vector<const std::string*> chain;
        for (const std::string& name : entry.names) {
            global = search.search(name);
            if (global == nullptr) continue;
            chain = search.chain(name);
            break;
        }
        if (global == nullptr) {
            for (const std::string& name : entry.names) {
                if (search.shortest_chain(name, chain, global)) break;
                global = nullptr;
            }
        }
        if (global != nullptr) {
            const std::string clause = chain.size() == 1 && entry.description == "async fn '" + *chain[0] + "'"
                                           ? std::string("it runs on another thread")
                                           : "it calls " + shown_chain(chain) + ", which uses it";
            engine->error_with_help(entry.description + " cannot use the mutable global '" + *global + "': " + clause +
                                        ", and other threads could change it at the same time",
                                    "pass the value in and return the result, or keep it in an Arc<Mutex<T>>",
                                    entry.line, entry.column, 1);
        }
    }
}

}  // namespace kest::frontend
