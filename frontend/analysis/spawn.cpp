// Spawned tasks: `spawn(|| ...)` and `spawn(worker)`. Before the task could run
// on another thread, everything it takes along is proved safe to send: the
// closure's outer variables are checked one by one and the closure is turned
// into a moving closure with exactly those captures; the task's result must be
// sendable too. The rules on types that may cross threads live here as well.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool begins(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A reason found inside a field or a payload reads "its field 'x' ...".
std::string with_subject(const std::string& reason) {
    // Reasons come without a subject: "field 'x' holds a raw pointer" becomes "its field 'x' holds
    // a raw pointer", while "is a raw pointer" becomes "it is a raw pointer".
    return (begins(reason, "field ") || begins(reason, "variant ") ? "its " : "it ") + reason;
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Finds word only where no letter, digit or underscore touches it: "T" is found in "Vec<T>" but
// not in "Tree". A rejected hit does not end the search; it resumes one character further on.
bool contains_word(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool open = at == 0 || !is_word_char(text[at - 1]);
        const std::size_t end = at + word.size();
        if (open && (end == text.size() || !is_word_char(text[end]))) return true;
    }
    return false;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

// 'spawn' '(' closure | function name ')'
Type SemanticAnalyzer::visit_spawn(AstCallExpr* call) {
    AstExpr* arg = call->args.empty() ? nullptr : call->args[0].get();
    if (auto* closure = dynamic_cast<AstClosureExpr*>(arg)) return visit_spawn_closure(call, closure);
    if (const auto* name = dynamic_cast<const AstIdentifierExpr*>(arg)) {
        const auto fn = functions.find(name->name);
        // The name must resolve to a module-level scope. A local variable with the same name as a
        // function shadows it, and then the call is not treated as spawning that function.
        if (fn != functions.end() && fn->second != nullptr && scope_level_of(name->name) < module_scope_count)
            return visit_spawn_function(call, *fn->second);
    }
    if (spawns_foreign_function(arg)) return Type();
    if (arg) visit_expr(arg);
    engine->error_with_help("spawn needs a closure written in place or the name of a function",
                            "write 'spawn(|| ...)': its captured variables can then be checked", call->line,
                            call->column, 1);
    return Type();
}

// `spawn(|| ...)`: the task is open while the closure is typed, and what it
// used from outside becomes its capture list.
Type SemanticAnalyzer::visit_spawn_closure(AstCallExpr* call, AstClosureExpr* closure) {
    // Read before the closure is changed below, since has_capture_list is set to true there. It is
    // also the condition under which begin_spawn_closure pushes a context, so the pop further down
    // matches that push.
    const bool opens_task = !closure->has_capture_list;
    // The context has to be on task_stack before the body is visited, because is_task_capture
    // looks at the top of that stack to tell outside variables from the task's own.
    begin_spawn_closure(closure, call->line, call->column);
    const Type task = visit_expr(closure);
    if (opens_task && !task_stack.empty()) {
        // Popped before the checks, so that nothing they look up counts as a use inside the task.
        TaskContext context = std::move(task_stack.back());
        task_stack.pop_back();
        closure->has_capture_list = true;
        closure->by_ref = false;
        // Emptied first, because check_task_capture appends the names it accepts. A refused
        // variable is reported and stays out of the list.
        closure->captures.clear();
        ThreadEntry entry;
        entry.names = std::move(context.used_names);
        entry.description = "a spawned task";
        entry.line = call->line;
        entry.column = call->column;
        thread_entries.push_back(std::move(entry));
        for (const std::string& name : context.captures) check_task_capture(call, closure, name);
    }
    return spawned_task_result(call, task);
}

// Whether the outer variable `name` may go with the task, and how: a reason
// refuses it; otherwise it is copied (numbers, Arc and Channel handles) or moved.
void SemanticAnalyzer::check_task_capture(const AstCallExpr* call, AstClosureExpr* closure, const std::string& name) {
    const Symbol* symbol = find_symbol(name);
    // A name that no longer resolves to a symbol is skipped without a message.
    if (symbol == nullptr) return;
    const Type& type = symbol->type;
    const std::string text = type.to_string();
    const bool reference = type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef;
    const std::string& type_name = type.name.empty() ? type.num_name : type.name;
    std::string reason;
    // The kinds that are refused outright are tested before the walk over the type's text, so that
    // a variable which is itself a reference or a pointer gets a message about itself rather than
    // about a part it "holds".
    if (reference) {
        reason = "is a reference (" + text + "); the task may run after the value it points to is gone";
    } else if (type.kind == TypeKind::Pointer) {
        reason = "is a raw pointer";
    } else if (type.kind == TypeKind::Fn) {
        reason = "is a function value, which can refer to the caller's variables";
    } else if (begins(text, "Mutex<")) {
        reason = "is a Mutex; a task cannot share it directly";
    } else if (type.kind == TypeKind::Other && type.name.empty() && type.num_name.empty()) {
        // An undetermined type is refused here, whereas spawned_task_result lets an undetermined
        // result pass in silence.
        reason = "has a type the compiler could not determine, so it cannot be checked; give it a type annotation";
    } else if (std::find(generic_params.begin(), generic_params.end(), type_name) != generic_params.end()) {
        reason = "has the generic type '" + type_name + "', which may hold references or native handles";
    } else {
        // Starts a fresh walk at depth 0, outside any Arc. An empty answer means that nothing in
        // the type forbids sending it.
        reason = find_unsendable_part(text, false, 0);
    }
    if (!reason.empty()) {
        std::string help;
        // Searches the whole reason, so a Mutex deep inside also gets the Arc advice, as in "field
        // 'm' holds a Mutex that is not inside an Arc".
        if (reason.find("Mutex") != std::string::npos) {
            help = "share it: 'let " + name +
                   " = Arc::new(Mutex::new(...))', then each task uses its own copy of the Arc";
        } else if (reference) {
            help = "move the value itself into the task (clone it first if you still need it), or share it with Arc";
        } else {
            help = "move an owned value into the task, or share it with Arc::new(...)";
        }
        engine->error_with_help("spawned task cannot capture '" + name + "': " + with_subject(reason), help,
                                call->line, call->column, 1);
        return;
    }
    const bool copies = begins(text, "Arc<") || begins(text, "Channel<") || type.kind == TypeKind::Int ||
                        type.kind == TypeKind::Float || type.kind == TypeKind::Bool;
    // Mode 1 copies the variable into the task, mode 2 moves it.
    const int mode = copies ? 1 : 2;
    // A closure can run again after its task took the value away; the closure
    // of an enclosing task runs once, and that task takes the value itself.
    const bool in_task_closure = !task_stack.empty() && !closure_scopes.empty() &&
                                 closure_scopes.back() == task_stack.back().scope_depth;
    // Only a move of a variable declared outside the innermost closure is refused. If that closure
    // starts at scope 4, a variable at level 2 is refused, and one at level 4 is accepted because
    // each run of the closure makes a new one. Copied values are not affected.
    if (mode == 2 && !closure_scopes.empty() && !in_task_closure && scope_level_of(name) < closure_scopes.back()) {
        engine->error_with_help("spawned task cannot take '" + name +
                                    "' from outside the closure it is started in: the task moves the value, and the "
                                    "closure can run again after it is gone",
                                "clone it inside the closure ('let c = " + name + ".clone()'), or share it with Arc",
                                call->line, call->column, 1);
        return;
    }
    Capture capture;
    capture.name = name;
    capture.mode = mode;
    closure->captures.push_back(std::move(capture));
}

// `spawn(worker)`: the function runs with no arguments.
Type SemanticAnalyzer::visit_spawn_function(AstCallExpr* call, const AstFuncDecl& fn) {
    local_used[fn.name] = true;
    // The error does not end the visit: the thread entry is still recorded and the call still gets
    // its future type.
    if (!fn.params.empty()) {
        engine->error_with_help("spawn runs '" + fn.name + "' with no arguments, but it takes " +
                                    std::to_string(fn.params.size()),
                                "write 'spawn(|| " + fn.name + "(...))'", call->line, call->column, 1);
    }
    std::string params;
    for (const Param& param : fn.params) {
        if (!params.empty()) params += ", ";
        params += param.type_text;
    }
    std::string result = fn.return_type.empty() ? std::string("void") : fn.return_type;
    // An async function returning int is passed on as Future<int>. spawned_task_result then adds
    // its own layer, which gives Future<Future<int>>.
    if (fn.is_async) result = "Future<" + result + ">";
    ThreadEntry entry;
    entry.names.insert(fn.name);
    entry.description = "a task";
    entry.line = call->line;
    entry.column = call->column;
    thread_entries.push_back(std::move(entry));
    return spawned_task_result(call, Type::make_fn(params, result));
}

// The future of what the task returns, which must itself be sendable.
Type SemanticAnalyzer::spawned_task_result(const AstCallExpr* call, const Type& task) {
    // Nothing is reported for an undetermined task type; the call's type is simply left
    // undetermined too.
    if (task.kind == TypeKind::Other) return Type();
    if (task.kind != TypeKind::Fn) {
        engine->error_with_help("spawn takes a function to run, got " + task.to_string(), "write 'spawn(|| ...)'",
                                call->line, call->column, 1);
        return Type();
    }
    const std::string result = task.elem.empty() ? std::string("void") : task.elem;
    // The result is not known yet or only in part, as in "Vec<unknown>", so there is nothing
    // dependable to judge and no message is given.
    if (result == "auto" || result.find("unknown") != std::string::npos) return Type();
    const std::string reason = find_unsendable_part(result, false, 0);
    // A refused result is reported, but the future is still returned, so code that uses it keeps a
    // type to work with.
    if (!reason.empty()) {
        engine->error_with_help("a task cannot return '" + result + "': " + with_subject(reason),
                                "return owned data (numbers, strings, collections of them), or open the resource on "
                                "the thread that uses it",
                                call->line, call->column, 1);
    }
    Type future;
    future.name = "Future<" + result + ">";
    return future;
}

std::size_t SemanticAnalyzer::scope_level_of(const std::string& name) const {
    return scope_level_of(HashedText(name));
}

// Index of the innermost scope that declares the name: with four scopes and the name in 1 and 3,
// the answer is 3. A name found nowhere gives scopes.size(), here 4, which is one past the last
// valid index and must not be used to index scopes.
std::size_t SemanticAnalyzer::scope_level_of(const HashedText& key) const {
    for (std::size_t i = scopes.size(); i > 0; --i) {
        if (scopes[i - 1].count(key) != 0) return i - 1;
    }
    return scopes.size();
}

void SemanticAnalyzer::begin_spawn_closure(const AstClosureExpr* closure, int line, int column) {
    // Returns without pushing a context, and visit_spawn_closure then neither pops one nor
    // rewrites the list.
    if (closure->has_capture_list) {
        engine->error_with_help("a closure passed to spawn cannot have a capture list",
                                "drop the list: the variables it uses move into the task", line, column, 1);
        return;
    }
    TaskContext context;
    // Taken before the closure's scopes are opened. With three scopes open, levels 0 to 2 lie
    // outside the task and whatever the closure opens starts at 3.
    context.scope_depth = scopes.size();
    task_stack.push_back(std::move(context));
}

bool SemanticAnalyzer::is_task_capture(const std::string& name) const {
    if (task_stack.empty()) return false;
    const std::size_t level = scope_level_of(name);
    // Module-level names need no capture, and names at scope_depth or deeper belong to the task.
    // With two module scopes and a depth of 4, only levels 2 and 3 are captures. An unknown name
    // gives scopes.size(), which is not below the depth while the task's closure is being visited.
    return level >= module_scope_count && level < task_stack.back().scope_depth;
}

// Applies much the same tests as check_task_capture, but to a bare type, and answers with a phrase
// that already has its subject. An empty string means the type may be sent.
std::string SemanticAnalyzer::why_not_sendable(const Type& type) {
    const std::string text = type.to_string();
    const std::string& name = type.name.empty() ? type.num_name : type.name;
    if (type.kind == TypeKind::Pointer) return "it is a raw pointer";
    if (type.kind == TypeKind::Fn) return "it is a function value, which can refer to the caller's variables";
    if (type.kind == TypeKind::Ref || type.kind == TypeKind::MutRef)
        return "it is a reference (" + text + "); the other thread may use it after the value is gone";
    if (type.kind == TypeKind::Other && name.empty())
        return "its type could not be determined, so it cannot be checked; give it a type annotation";
    if (std::find(generic_params.begin(), generic_params.end(), name) != generic_params.end())
        return "it has the generic type '" + name + "', which may hold references or native handles";
    if (text.size() >= 6 && begins(text, "Mutex<")) return "it is a Mutex; a task cannot share it directly";
    const std::string part = find_unsendable_part(text, false, 0);
    // The empty answer is returned as it is, because with_subject would turn it into "it " and
    // callers would take that for a reason.
    return part.empty() ? part : with_subject(part);
}

// One walk looks at each struct and enum type once: a walk stops at the first
// reason it finds, so a type met again was either judged sendable already or is
// still being judged further up (a type that refers back to itself), and in both
// cases its own fields decide. Whole answers are kept per (text, inside an Arc)
// while the aliases and the generic parameters in scope stay the same.
std::string SemanticAnalyzer::find_unsendable_part(const std::string& type_text, bool inside_arc, int depth) {
    // Nested answers bypass the memo. They can depend on what the current walk has already met: a
    // type still being judged further up answers with an empty string, which is not its whole
    // answer.
    if (depth > 0) return find_unsendable_part_uncached(type_text, inside_arc, depth);
    // The text alone does not settle the answer: "T" is refused only while it is a generic
    // parameter, and an alias changes what a name stands for.
    if (unsendable_memo_aliases != type_aliases.size() || unsendable_memo_generics != generic_params) {
        unsendable_memo.clear();
        unsendable_memo_aliases = type_aliases.size();
        unsendable_memo_generics = generic_params;
    }
    // The flag belongs in the key because "Mutex<int>" is refused outside an Arc and accepted
    // inside one.
    auto key = std::make_pair(type_text, inside_arc);
    const auto found = unsendable_memo.find(key);
    if (found != unsendable_memo.end()) return found->second;
    // The set serves a single walk. Entries left over from another walk would make a type that was
    // refused there look already judged and sendable here.
    unsendable_walked.clear();
    std::string reason = find_unsendable_part_uncached(type_text, inside_arc, 0);
    unsendable_walked.clear();
    unsendable_memo.emplace(std::move(key), reason);
    return reason;
}

// The types that implement each trait, sorted; type_traits is complete before
// any body is checked, so this is built once.
const std::vector<std::string>& SemanticAnalyzer::trait_implementors_of(const std::string& trait) {
    if (!trait_implementors_built) {
        trait_implementors_built = true;
        for (const auto& [type_name, trait_names] : type_traits) {
            for (const std::string& name : trait_names) trait_implementors[name].push_back(type_name);
        }
        // Sorting makes the implementor named in an error independent of the order in which
        // type_traits is iterated.
        for (auto& [name, types] : trait_implementors) std::sort(types.begin(), types.end());
    }
    // The function returns a reference, so a trait without implementors needs an empty list that
    // outlives the call; looking it up with find also avoids adding an entry for it.
    static const std::vector<std::string> none;
    const auto found = trait_implementors.find(trait);
    return found == trait_implementors.end() ? none : found->second;
}

// Judges a type by its text, peeling off one layer per call and going back through
// find_unsendable_part with depth + 1 for the parts. The first reason found travels up, gaining
// field and variant names on the way; an empty string means sendable.
std::string SemanticAnalyzer::find_unsendable_part_uncached(const std::string& type_text, bool inside_arc,
                                                            int depth) {
    const std::string t = trimmed(strip_lifetimes(type_text));
    if (t.empty()) return "";
    // Stops what the set of walked types cannot: aliases that lead back to each other, and
    // generics that grow at each step. A struct Node<T> with a field of type Node<Vec<T>> produces
    // a new text every time, so it would never be met again.
    if (depth > 16) return "is nested too deeply to be checked (" + t + ")";
    const auto alias = type_aliases.find(t);
    if (alias != type_aliases.end()) return find_unsendable_part(alias->second, inside_arc, depth + 1);
    if (t[0] == '*') return "holds a raw pointer (" + t + ")";
    if (t[0] == '&') return "holds a reference (" + t + ")";
    if (t == "cptr") return "holds a raw pointer (cptr)";
    if (begins(t, "dyn ")) {
        std::string_view rest = std::string_view(t).substr(4);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        // Cuts the trait's name off at a bound or a type argument: "dyn Shape + Other" and "dyn
        // Shape<int>" both give "Shape".
        const std::string trait(rest.substr(0, rest.find_first_of(" +<")));
        // The concrete type behind a trait object is not known here, so one unsendable implementor
        // is enough to refuse it. Implementors are judged as outside an Arc even for Arc<dyn
        // Shape>, so one with a plain Mutex field refuses that too.
        for (const std::string& type_name : trait_implementors_of(trait)) {
            const std::string reason = find_unsendable_part(type_name, false, depth + 1);
            if (!reason.empty())
                return "holds a trait object (" + t + "), and '" + type_name +
                       "' implements it: " + with_subject(reason);
        }
        return "";
    }
    if (std::find(generic_params.begin(), generic_params.end(), t) != generic_params.end())
        return "has the generic type '" + t + "', which may hold references or native handles";
    if (begins(t, "fn(") || begins(t, "fn ("))
        return "holds a function value, which can refer to the caller's variables";
    if (t[0] == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string::npos) return "";
        // The element type follows the bracket: "[8]*int" leaves "*int", which is refused as a raw
        // pointer.
        return find_unsendable_part(t.substr(close + 1), false, depth + 1);
    }
    std::string base;
    std::vector<std::string> args;
    if (t.front() == '(' && t.back() == ')') {
        // A tuple is dressed up as a generic type so that the same splitter can be used: "(int,
        // *int)" becomes "T<int, *int>" and yields "int" and "*int". The name T is not looked at
        // afterwards.
        split_generic_args("T<" + t.substr(1, t.size() - 2) + ">", base, args);
        for (const std::string& element : args) {
            std::string reason = find_unsendable_part(element, false, depth + 1);
            if (!reason.empty()) return reason;
        }
        return "";
    }
    split_generic_args(t, base, args);
    const auto user_struct = structs.find(base);
    // The key is the full text with its arguments, so Box<int> and Box<*int> are judged
    // separately. The emplace both tests and records, and it runs only for structs and enums
    // declared in the program.
    if ((user_struct != structs.end() || enums.count(base)) && !unsendable_walked.emplace(t, inside_arc).second)
        return "";
    // A struct of the program that happens to be called Mutex is judged by its fields instead.
    if (base == "Mutex" && !inside_arc && user_struct == structs.end())
        return "holds a Mutex that is not inside an Arc";
    // The flag is handed down through nested arguments, so both Arc<Mutex<int>> and
    // Arc<Vec<Mutex<int>>> pass. It excuses only a Mutex: Arc<*int> is still refused.
    const bool arg_inside_arc = inside_arc || base == "Arc";
    // Arguments come before fields, so for a struct Pair<*int, int> the reason is "holds a raw
    // pointer (*int)", without a field name.
    for (const std::string& arg : args) {
        std::string reason = find_unsendable_part(arg, arg_inside_arc, depth + 1);
        if (!reason.empty()) return reason;
    }
    if (user_struct != structs.end() && user_struct->second != nullptr) {
        const AstStructDecl& decl = *user_struct->second;
        if (!decl.lifetimes.empty()) return "holds references (struct " + base + " has lifetimes)";
        std::unordered_map<std::string, std::string> bindings;
        // Pairs parameters with arguments by position: for a struct Pair<A, B> written as
        // Pair<int, string>, A becomes int and B becomes string in the field types.
        for (std::size_t i = 0; i < decl.type_params.size() && i < args.size(); ++i)
            bindings[decl.type_params[i]] = args[i];
        for (const FieldDecl& field : decl.fields) {
            const std::string field_type = substitute_type_params(field.type_text, bindings);
            // Runs only for parameters that got no argument, as when the struct is written without
            // its list. A field that still mentions one cannot be judged; matching whole words
            // keeps a parameter T from being seen in a type such as Tree.
            for (std::size_t i = args.size(); i < decl.type_params.size(); ++i) {
                if (contains_word(field_type, decl.type_params[i]))
                    return "field '" + field.name + "' has the generic type '" + decl.type_params[i] +
                           "', which may hold references or native handles";
            }
            // Fields inherit the flag, so a struct with a Mutex field passes inside an Arc and is
            // refused outside one.
            const std::string reason = find_unsendable_part(field_type, inside_arc, depth + 1);
            // Joins nested fields into one path by dropping the seven characters of "field '":
            // inside field a, "field 'b' holds a raw pointer (*int)" becomes "field 'a.b' holds a
            // raw pointer (*int)".
            if (begins(reason, "field '")) return "field '" + field.name + "." + reason.substr(7);
            if (!reason.empty()) return "field '" + field.name + "' " + reason;
        }
        return "";
    }
    const auto user_enum = enums.find(base);
    if (user_enum != enums.end() && user_enum->second != nullptr) {
        for (const EnumVariant& variant : user_enum->second->variants) {
            for (const std::string& payload : variant.tuple_types) {
                // Payloads are judged as outside an Arc even when the enum itself is inside one,
                // so a plain Mutex payload is refused either way.
                const std::string reason = find_unsendable_part(payload, false, depth + 1);
                if (!reason.empty()) return "variant '" + variant.name + "' " + reason;
            }
            for (const FieldDecl& field : variant.fields) {
                const std::string reason = find_unsendable_part(field.type_text, false, depth + 1);
                // The path is joined as for structs, with the variant in front: "variant 'Open'
                // field 'a.b' ...".
                if (begins(reason, "field '"))
                    return "variant '" + variant.name + "' field '" + field.name + "." + reason.substr(7);
                if (!reason.empty()) return "variant '" + variant.name + "' field '" + field.name + "' " + reason;
            }
        }
    }
    // Reached by numbers and by any other name that is neither a struct nor an enum here, once its
    // arguments have passed: such types count as sendable.
    return "";
}

}  // namespace kest::frontend
