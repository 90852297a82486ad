// The methods of the builtin receivers, which have no declarations of their
// own: strings, ranges, fixed-size arrays and the generic containers Vec,
// Option, Result, Mutex, Channel, BinaryHeap and HashMap. A family either gives
// the call its Type or passes it on (nullopt) to the later receiver rules.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// The names check_array_method refuses on a fixed-size array. A Vec method that changes the length
// has to be listed here: a name that is missing falls through to the Vec rows and is typed as if
// the array could grow. The set is built at the first call and shared afterwards.
const std::unordered_set<std::string>& array_resizing_methods() {
    static const std::unordered_set<std::string> names = {"push",   "pop",    "clear",  "insert", "remove",  "extend",
                                                          "truncate", "reserve", "append", "drain", "retain", "dedup",
                                                          "resize", "push_front", "pop_front", "shrink_to_fit"};
    return names;
}

// The return text of a closure given as the first argument; "" when it is not
// known.
std::string closure_return_text(const std::vector<Type>& arg_types) {
    // For a closure, elem holds the text of its return type.
    if (arg_types.empty() || arg_types[0].kind != TypeKind::Fn) return "";
    const std::string& text = arg_types[0].elem;
    // The search for "unknown" covers nested positions too, so a closure returning Vec<unknown>
    // counts as not known, just like a plain unknown.
    if (text.empty() || text == "auto" || text == "void" || text.find("unknown") != std::string::npos) return "";
    return text;
}

// "'pop' takes 0 arguments, got 1"; true when the count is right.
bool expect_arg_count(DiagnosticEngine* engine, const AstMethodCallExpr* call, const std::vector<Type>& arg_types,
                      std::size_t expected) {
    // Counts the typed arguments. The error is reported here, so a caller that gets false has
    // nothing more to say about the count.
    if (arg_types.size() == expected) return true;
    engine->error("'" + call->method + "' takes " + std::to_string(expected) +
                      (expected == 1 ? " argument, got " : " arguments, got ") + std::to_string(arg_types.size()),
                  call->line, call->column, 1);
    return false;
}

}  // namespace

// Tries the families in turn. A returned Type settles the call, even the unknown Type() that
// follows an error, while nullopt leaves it to the later receiver rules. The receiver is taken by
// reference because check_array_method may rewrite it: an array of i32 comes out as Vec<i32>, and
// check_container_method and the caller then see that type. The given type is handed through for
// Mutex and Channel, whose results are built over it.
std::optional<Type> SemanticAnalyzer::check_builtin_method(AstMethodCallExpr* call, Type& receiver, const Type& given,
                                                           const std::vector<Type>& arg_types) {
    // Strings stop here whatever the answer, so a nullopt from the string check goes straight to
    // the caller.
    if (receiver.kind == TypeKind::String) return check_string_method(call);
    if (std::optional<Type> range = check_range_method(call, receiver, arg_types)) return range;
    if (receiver.kind == TypeKind::Array && !receiver.elem.empty()) {
        // Has to run before the container check, which reads the Vec name this may put into the
        // receiver.
        if (std::optional<Type> array = check_array_method(call, receiver)) return array;
    }
    return check_container_method(call, receiver, given, arg_types);
}

std::optional<Type> SemanticAnalyzer::check_string_method(AstMethodCallExpr* call) {
    const std::string& method = call->method;
    // The catalogue row is looked up first, so it wins over a user function registered under the
    // same string method name.
    if (const BuiltinMethod* row = find_builtin_method("string", method)) {
        record_builtin_use(call, *row);
        return builtin_result(*row, Type::of_kind(TypeKind::String), {});
    }
    // A user function written for strings: its own check is not this one's.
    if (method == "join" || methods.count("string_" + method) != 0) return std::nullopt;
    // register_builtins enters the replaceable builtins in builtin_names. Such a name exists as a
    // function, so the help shows that form instead of the list of methods.
    const std::string help =
        builtin_names.count(method) != 0
            ? "call it as a function: '" + method + "(text, ...)'"
            : std::string("string methods: len, is_empty, contains, starts_with, ends_with, find, replace, split, "
                          "trim, to_upper, to_lower, repeat, reverse, substr, chars, parse_int, parse_float");
    engine->error_with_help("no method named '" + method + "' for type 'string'", help, call->line, call->column, 1);
    // Unknown rather than nullopt: the error is already out, and nullopt would send the call on to
    // the later rules.
    return Type();
}

std::optional<Type> SemanticAnalyzer::check_range_method(AstMethodCallExpr* call, const Type& receiver,
                                                         const std::vector<Type>& arg_types) {
    // A range is recognised by its type text, such as Range<i64>: kind Other, one type argument
    // and one of the four base names below.
    if (receiver.kind != TypeKind::Other) return std::nullopt;
    std::string base;
    std::vector<std::string> args;
    split_generic_args(receiver.name, base, args);
    if (args.size() != 1) return std::nullopt;
    if (base != "Range" && base != "RangeFrom" && base != "RangeTo" && base != "RangeToInclusive") return std::nullopt;
    const std::string& method = call->method;
    const std::string& element_text = args[0];
    const Type element = resolve_type(element_text);

    // The four range forms share the rows filed under "Range"; what an open range cannot do is
    // sorted out by base further down.
    const BuiltinMethod* row = find_builtin_method("Range", method);
    if (row == nullptr) return std::nullopt;
    // Answered before the bases are told apart, since membership makes sense for a range with an
    // open end or start as well.
    if (method == "contains") {
        if (call->args.size() == 1) {
            // The typed arguments can be fewer than the written ones, hence the fallback to an
            // unknown type.
            const Type value = arg_types.empty() ? Type() : arg_types[0];
            // Integers pass whatever their width, and so does kind Other; a string or a bool is
            // refused.
            if (value.kind != TypeKind::Int && value.kind != TypeKind::Other) {
                // Points at the argument itself, or at the call when the argument node is null.
                const AstExpr* at = call->args[0] ? call->args[0].get() : static_cast<const AstExpr*>(call);
                engine->error("a range of '" + element.to_string() + "' cannot contain a '" + value.to_string() + "'",
                              at->line, at->column, 1);
            }
        } else {
            engine->error("'contains' takes 1 argument(s) but " + std::to_string(call->args.size()) + " were given",
                          call->line, call->column, 1);
        }
        // Also reached after an error above, so the surrounding expression goes on being typed
        // with a bool.
        record_builtin_use(call, *row);
        return Type::of_kind(TypeKind::Bool);
    }
    if (base == "Range") {
        record_builtin_use(call, *row);
        // i64 is not among the fixed results builtin_result answers itself, so it is made here
        // without going through the template text.
        if (row->result == "i64") return Type::make_i64();
        return builtin_result(*row, receiver, args);
    }
    if (base == "RangeFrom") {
        engine->error_with_help("a range without an end has no length, so '" + method + "' cannot be used",
                                "give it an end, as in 'start..end'", call->line, call->column, 1);
    } else {
        engine->error_with_help("a range without a start cannot be counted, so '" + method + "' cannot be used",
                                "give it a start, as in '0..end'", call->line, call->column, 1);
    }
    return Type();
}

// A fixed-size array keeps its length; otherwise it offers what a Vec offers.
std::optional<Type> SemanticAnalyzer::check_array_method(AstMethodCallExpr* call, Type& receiver) {
    const std::string& method = call->method;
    if (method == "is_empty" || method == "contains") return Type::of_kind(TypeKind::Bool);
    if (method == "len") return Type::make_i32();
    // Gives back the array type, length included, where the Vec row would give a Vec result. The
    // Vec row still supplies what the call does to its receiver and arguments. With arguments
    // present the call goes on to the checks below.
    if ((method == "rev" || method == "reverse" || method == "sorted") && call->args.empty()) {
        if (const BuiltinMethod* row = find_builtin_method("Vec", method)) record_builtin_use(call, *row);
        return receiver;
    }
    // Must come before the receiver is turned into a Vec, because after that a call such as push
    // would be found among the Vec rows.
    if (array_resizing_methods().count(method) != 0) {
        const std::string& element = receiver.elem;
        engine->error_with_help("'" + method + "' changes the length, but a fixed-size array [" + element +
                                    "; N] cannot grow or shrink",
                                "make it a Vec: 'let mut a: Vec<" + element + "> = [...]' or 'let mut a = vec![...]'",
                                call->line, call->column, 1);
        return Type();
    }
    // A copy of an array is the array, not a Vec.
    if (method == "clone" && call->args.empty()) return std::nullopt;
    // The caller's receiver becomes Vec of the element type, and nullopt lets
    // check_container_method look the method up there. The length is lost at this point, so
    // whatever needs it has to be answered above.
    Type as_vec;
    as_vec.name = "Vec<" + receiver.elem + ">";
    receiver = std::move(as_vec);
    return std::nullopt;
}

std::optional<Type> SemanticAnalyzer::check_container_method(AstMethodCallExpr* call, const Type& receiver,
                                                             const Type& given, const std::vector<Type>& arg_types) {
    const std::string& name = receiver.name;
    // Lets through names written with type arguments, such as Vec<i32> or HashMap<string, i32>. An
    // array left unchanged for clone has another kind and returns here.
    if (receiver.kind != TypeKind::Other || name.empty() || name.back() != '>' ||
        name.find('<') == std::string::npos) {
        return std::nullopt;
    }
    const std::string& method = call->method;
    const std::string base = name.substr(0, name.find('<'));
    std::string ignored;
    std::vector<std::string> args;
    split_generic_args(name, ignored, args);
    const BuiltinMethod* row = find_builtin_method(base, method);
    // Recorded before any typing, so the use is on the call node even when the result is left to
    // the later rules.
    if (row != nullptr) {
        record_builtin_use(call, *row);
        if (row->receiver_use == ReceiverUse::Changes) check_mutating_receiver(call);
    }

    if ((base == "Vec" && args.size() == 1) || (base == "HashMap" && args.size() == 2)) {
        // A missing Vec or HashMap method is passed on without an error, unlike Mutex, Channel and
        // BinaryHeap, which report it themselves.
        if (row == nullptr || row->result.empty()) return std::nullopt;
        return builtin_result(*row, receiver, args);
    }
    if ((base == "Option" && args.size() == 1) || (base == "Result" && args.size() == 2))
        return check_option_result_method(receiver, row, args, arg_types);
    if ((base == "Mutex" || base == "Channel") && args.size() == 1)
        return check_sync_method(call, base, row, given, args[0], arg_types);
    if (base == "BinaryHeap" && args.size() == 1) return check_heap_method(call, row, args[0], arg_types);
    return std::nullopt;
}

// A row's result over the receiver's type arguments.
Type SemanticAnalyzer::builtin_result(const BuiltinMethod& row, const Type& receiver,
                                      const std::vector<std::string>& args, const std::string& closure_result,
                                      const std::string& argument) {
    if (row.result == "Self") return receiver;
    if (row.result == "i32") return Type::make_i32();
    if (row.result == "bool") return Type::of_kind(TypeKind::Bool);
    if (row.result == "string") return Type::of_kind(TypeKind::String);
    if (row.result == "void") return Type::of_kind(TypeKind::Void);
    // For HashMap<string, i32> first is string and second is i32, so a result Option<V> becomes
    // Option<i32>. For a Result the second is the error type.
    const std::string first = args.empty() ? std::string() : args[0];
    const std::string second = args.size() > 1 ? args[1] : std::string();
    return resolve_type(instantiate_result(row.result, first, second, closure_result, argument));
}

// What the ownership checker reads of the call instead of guessing from the name.
void SemanticAnalyzer::record_builtin_use(AstMethodCallExpr* call, const BuiltinMethod& row) {
    call->builtin_row = true;
    // At most one of the three flags is true; a receiver that is merely read leaves them all
    // false.
    call->mutates_receiver = row.receiver_use == ReceiverUse::Changes;
    call->consumes_receiver = row.receiver_use == ReceiverUse::Consumes;
    call->lends_receiver = row.receiver_use == ReceiverUse::Lends;
    // With the letters "bc", argument 0 is borrowed and argument 1 and those after it are called
    // as closures.
    call->argument_uses = row.arguments.letters();
}

// Option and Result: the row's template over the value (and error) type, what
// the closure argument returns, and the first argument's type for ok_or.
std::optional<Type> SemanticAnalyzer::check_option_result_method(const Type& receiver,
                                                                 const BuiltinMethod* row,
                                                                 const std::vector<std::string>& args,
                                                                 const std::vector<Type>& arg_types) {
    if (row == nullptr || row->result.empty()) return std::nullopt;
    const std::string closure_result = closure_return_text(arg_types);
    // Without the closure's return type, F would be replaced by empty text, so the result stays
    // unknown.
    if (template_mentions(row->result, 'F') && closure_result.empty()) return Type();
    std::string argument;
    if (template_mentions(row->result, 'A')) {
        // An argument of kind Other may have no settled type to put in for A, so the later rules
        // decide.
        if (arg_types.empty() || arg_types[0].kind == TypeKind::Other) return std::nullopt;
        argument = type_annotation_text(arg_types[0]);
    }
    return builtin_result(*row, receiver, args, closure_result, argument);
}

// Mutex and Channel: a value of the held type goes in, and every other method
// is refused with the list of the ones there are.
std::optional<Type> SemanticAnalyzer::check_sync_method(const AstMethodCallExpr* call, const std::string& base,
                                                        const BuiltinMethod* row, const Type& given,
                                                        const std::string& element,
                                                        const std::vector<Type>& arg_types) {
    const bool mutex = base == "Mutex";
    if (row == nullptr) {
        engine->error_with_help("no method named '" + call->method + "' for type '" + base + "'",
                                base + " methods: " + builtin_method_list(base), call->line, call->column, 1);
        return Type();
    }
    // The parameter text is compared as written, so rewording it in the catalogue row would switch
    // this check off. Arguments of kind Other are not compared.
    if (row->params == "value: T" && arg_types.size() == 1 && arg_types[0].kind != TypeKind::Other) {
        const Type held = resolve_type(element);
        if (!is_assignable(held, arg_types[0])) {
            engine->error(std::string(mutex ? "this Mutex holds " : "this channel carries ") + held.to_string() +
                              ", got " + arg_types[0].to_string(),
                          call->line, call->column, 1);
        }
    }
    // A mismatch is reported, yet the call keeps its normal result type. A result of "Self" gives
    // back the given type, not the receiver.
    return builtin_result(*row, given, {element});
}

// BinaryHeap counts its arguments; its value and count parameters are checked.
std::optional<Type> SemanticAnalyzer::check_heap_method(const AstMethodCallExpr* call, const BuiltinMethod* row,
                                                        const std::string& element,
                                                        const std::vector<Type>& arg_types) {
    if (row == nullptr) {
        engine->error_with_help("no method named '" + call->method + "' for type 'BinaryHeap'",
                                "BinaryHeap methods: " + builtin_method_list("BinaryHeap"), call->line,
                                call->column, 1);
        return Type();
    }
    if (row->result.empty()) return std::nullopt;
    const std::size_t count = parameter_count(row->params);
    // The order matters: once the count is known to match and to be 1, arg_types[0] exists. Empty
    // parameter text names no parameters, so a method like that is checked for its count alone.
    if (expect_arg_count(engine, call, arg_types, count) && count == 1 && arg_types[0].kind != TypeKind::Other) {
        const Type held = resolve_type(element);
        if (row->params == "value: T" && !is_assignable(held, arg_types[0])) {
            engine->error("this heap holds " + held.to_string() + ", got " + arg_types[0].to_string(), call->line,
                          call->column, 1);
        } else if (row->params == "additional: i32" && arg_types[0].kind != TypeKind::Int) {
            engine->error("'" + call->method + "' takes an i32 count, got " + arg_types[0].to_string(), call->line,
                          call->column, 1);
        }
    }
    // The receiver is read for a result of "Self" alone, and an unknown type stands in for it
    // here, so a heap row has to spell its result over T.
    return builtin_result(*row, Type(), {element});
}

}  // namespace kest::frontend
