// BinaryHeap: its four associated functions (catalogue rows), and the test of whether an element
// type has an order of its own (a heap compares its elements unless it is made
// with an order function).
#include <cstddef>
#include <string>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Alias steps and tuple levels looked through before a text counts as unordered.
constexpr int kMaxOrderDepth = 8;

// A substring test, so an unknown part nested inside a larger type text counts too, not just a
// text that is unknown as a whole.
bool mentions_unknown(const std::string& text) { return text.find("unknown") != std::string::npos; }

}  // namespace

// Callers start at depth 0, and alias steps and tuple levels add to the same count. Depth 8 is
// still examined and depth 9 answers false, which is also how an alias that leads back to itself
// ends. Lifetimes go first, so the text comparisons below see the bare type.
bool SemanticAnalyzer::type_has_order(const std::string& type_text, int depth) {
    const std::string t = strip_lifetimes(type_text);
    if (depth > kMaxOrderDepth || t.empty()) return false;
    const auto alias = type_aliases.find(t);
    if (alias != type_aliases.end()) return type_has_order(alias->second, depth + 1);
    const Type resolved = resolve_type(t);
    switch (resolved.kind) {
        case TypeKind::Int:
        case TypeKind::Float:
        case TypeKind::Bool:
        case TypeKind::String: return true;
        default: break;
    }
    if (t == "char") return true;
    // The tuple's inside is dressed up as a generic argument list so that split_generic_args can
    // separate the elements: "(i32, string)" becomes "T<i32, string>". The tuple has an order only
    // if each element has one, and "()" has none.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        std::string base;
        std::vector<std::string> elements;
        split_generic_args("T<" + t.substr(1, t.size() - 2) + ">", base, elements);
        if (elements.empty()) return false;
        for (const std::string& element : elements) {
            if (!type_has_order(element, depth + 1)) return false;
        }
        return true;
    }
    // A struct or enum counts as ordered when a method is registered under its name plus "_lt",
    // such as "Task_lt" for Task. A text with type arguments is refused before that lookup.
    if ((resolved.kind == TypeKind::Struct || resolved.kind == TypeKind::Enum) && t.find('<') == std::string::npos)
        return methods.count(t + "_lt") != 0;
    return false;
}

// 'BinaryHeap' '::' name '(' args ')'
Type SemanticAnalyzer::check_binary_heap_function_call(AstCallExpr* call) {
    // 12 is the length of "BinaryHeap::", so the callee must already be known to start with it;
    // substr throws on a shorter string.
    const std::string function = call->callee.substr(12);
    std::vector<Type> arg_types;
    arg_types.reserve(call->args.size());
    for (AstExprPtr& arg : call->args) {
        // The heap keeps what the closure captures, so it captures by moving.
        if (auto* closure = dynamic_cast<AstClosureExpr*>(arg.get()); closure && !closure->has_capture_list)
            closure->by_ref = false;
        // Arguments are visited before the name and count are checked, so faults inside them are
        // reported even if the call itself is refused. A null argument still takes a slot, which
        // keeps the count and positions right.
        arg_types.push_back(arg ? visit_expr(arg.get()) : Type());
    }

    const BuiltinConstructor* row = find_builtin_constructor(call->callee);
    if (row == nullptr || row->owner != "BinaryHeap") {
        engine->error_with_help("'BinaryHeap' has no function '" + function + "'",
                                "BinaryHeap is made with new(), new_min(), from_vec(v) or with_order(|a, b| ...)",
                                call->line, call->column, 1);
        return Type();
    }
    const std::size_t expected = parameter_count(row->params);
    if (arg_types.size() != expected) {
        engine->error("'BinaryHeap::" + function + "' takes " + std::to_string(expected) +
                          (expected == 1 ? " argument" : " arguments") + ", got " + std::to_string(arg_types.size()),
                      call->line, call->column, 1);
        return Type();
    }

    // The element type is sought in order: type arguments written on the call, then the expected
    // type if it was set for this very call, then the argument. With an expected BinaryHeap<i32>,
    // the element is "i32".
    std::string element = call->type_args;
    if (element.empty() && expected_type_node == call) {
        std::string base;
        std::vector<std::string> args;
        split_generic_args(expected_type.to_string(), base, args);
        if (base == "BinaryHeap" && args.size() == 1) element = args[0];
    }
    if (function == "from_vec") {
        std::string base;
        std::vector<std::string> args;
        split_generic_args(arg_types[0].to_string(), base, args);
        if (base != "Vec" || args.size() != 1) {
            // An argument of unknown type ends the check without a message here.
            if (!arg_types[0].is_unknown())
                engine->error("'BinaryHeap::from_vec' takes a Vec, got " + arg_types[0].to_string(), call->line,
                              call->column, 1);
            return Type();
        }
        if (element.empty()) element = args[0];
    } else if (function == "with_order") {
        std::vector<std::string> params;
        std::string result;
        if (arg_types[0].kind != TypeKind::Fn || !split_fn_type(arg_types[0].name, params, result) ||
            params.size() != 2) {
            engine->error_with_help("'BinaryHeap::with_order' takes a function of two values",
                                    "write 'BinaryHeap::with_order(|a: T, b: T| a.priority < b.priority)'",
                                    call->line, call->column, 1);
            return Type();
        }
        // A parameter typed "auto" or unknown says nothing about the element; |a: Task, b: Task|
        // gives "Task".
        if (element.empty() && params[0] != "auto" && !mentions_unknown(params[0])) element = params[0];
        // A wrong result type is reported without returning, so the heap still gets its type and
        // later uses can be checked against it.
        if (!result.empty() && result != "bool" && result != "auto" && !mentions_unknown(result)) {
            engine->error("the order given to 'BinaryHeap::with_order' must return bool, not " + result, call->line,
                          call->column, 1);
        }
    }

    if (element.empty()) {
        // An empty heap learns its element type from its first push.
        if (function == "new" || function == "new_min") return Type();
        // Reached, for example, by with_order when its closure's parameters have no types and
        // nothing is expected of the call.
        const std::string help = "declare it: 'let h: BinaryHeap<i32> = BinaryHeap::" + function + "(...)'";
        engine->error_with_help("the element type of this BinaryHeap is not known", help, call->line, call->column, 1);
        return Type();
    }
    // An order function replaces the element's own order, so with_order accepts element types that
    // have none.
    if (function != "with_order" && !type_has_order(element, 0)) {
        engine->error_with_help("BinaryHeap<" + element + "> needs an order for " + element,
                                "implement 'lt' for it, or use BinaryHeap::with_order(|a, b| ...)", call->line,
                                call->column, 1);
        return Type();
    }
    // The element is written back to the call however it was found; each refusal above returns
    // first and leaves type_args as it was.
    call->type_args = element;
    return resolve_type("BinaryHeap<" + element + ">");
}

}  // namespace kest::frontend
