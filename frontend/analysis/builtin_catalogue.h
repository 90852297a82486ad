// The builtin library in one table: every builtin function and value, the
// constructors of the builtin types, and the methods of the builtin
// containers, with what a call does to its receiver and to each argument, its
// result, and the text hover and completion show for it. The analysis types
// calls from these rows and writes what they do on the call node; the
// ownership checker, hover and completion read the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kest::frontend {

// What a method does to its receiver.
// Lends: reads it, and the result goes on reading the receiver's own storage,
// so a loop over the result iterates the receiver.
enum class ReceiverUse : std::uint8_t { Reads, Changes, Consumes, Lends };
// What a call does to one of its arguments.
enum class ArgumentUse : std::uint8_t { None, Borrows, Moves, CallsClosure };

// What a call does to each argument, one letter per position: 'b' borrows, 'm'
// moves, 'c' calls a closure, '-' nothing. The last letter goes on for the
// arguments after it, so one letter describes every argument of a variadic call.
// A single ArgumentUse is that use for every argument.
class ArgumentUses {
public:
    constexpr ArgumentUses(ArgumentUse every = ArgumentUse::None) : letters_(letters_of(every)) {}
    constexpr ArgumentUses(const char* per_position) : letters_(per_position) {}

    // The letters as written, for the call node; empty when no argument is touched.
    constexpr std::string_view letters() const { return letters_; }
    constexpr ArgumentUse at(std::size_t position) const { return argument_use_at(letters_, position); }

    static constexpr ArgumentUse argument_use_at(std::string_view letters, std::size_t position) {
        if (letters.empty()) return ArgumentUse::None;
        switch (letters[position < letters.size() ? position : letters.size() - 1]) {
            case 'b': return ArgumentUse::Borrows;
            case 'm': return ArgumentUse::Moves;
            case 'c': return ArgumentUse::CallsClosure;
            default: return ArgumentUse::None;
        }
    }

private:
    static constexpr std::string_view letters_of(ArgumentUse every) {
        switch (every) {
            case ArgumentUse::Borrows: return "b";
            case ArgumentUse::Moves: return "m";
            case ArgumentUse::CallsClosure: return "c";
            default: return "";
        }
    }

    std::string_view letters_;
};

// What a call node records of its arguments (`argument_uses`), read per position.
constexpr ArgumentUse argument_use_at(std::string_view letters, std::size_t position) {
    return ArgumentUses::argument_use_at(letters, position);
}

// Flags of a builtin function row.
inline constexpr unsigned kReplaceable = 1;  // a user function of this name takes it over
inline constexpr unsigned kDrawing = 2;      // draws on the screen, so belongs in a frame callback
inline constexpr unsigned kDocOnly = 4;      // has hover text but is not declared as a function
inline constexpr unsigned kFixedParams = 8;  // the call rules check the arguments against `params`
inline constexpr unsigned kIntMath = 16;     // integer math: the result follows the arguments' width
inline constexpr unsigned kFloatMath = 32;   // float math: the result follows the arguments' width
inline constexpr unsigned kPrints = 64;      // prints its arguments (or turns them into a string)
inline constexpr unsigned kFrameCode = 128;  // its closure is the frame callback, where drawing belongs
inline constexpr unsigned kLeaves = 256;     // never returns: the code after a call is not reached

struct BuiltinFunction {
    std::string_view name;
    // "void", "unknown", "bool", "string", "i32", "f32", "f64", "cptr", "struct:Name", or a type text.
    std::string_view result;
    unsigned flags = 0;
    std::string_view signature;    // hover: the declaration as a user would write it
    std::string_view description;  // hover: one line under it
    std::string_view completion;   // completion detail; empty when not offered
    int completion_place = 0;      // place among the offered builtins
    std::string_view params;       // with kFixedParams: "name: type, ..." as the call rules check them
    ArgumentUses arguments;        // what a call does to each argument; reads them unless said
};

struct BuiltinMethod {
    // The receiver's base type: "string", "Vec", "HashMap", "BinaryHeap",
    // "Option", "Result", ...
    std::string_view receiver;
    std::string_view name;
    // Over the receiver's type arguments: T for a Vec or heap element or the
    // value of an Option or Result, K and V for a map, E for a Result's error;
    // F is what the closure argument returns and A the first argument's type;
    // "Self" is the receiver's own type. Empty: typed by the later receiver rules.
    std::string_view result;
    std::string_view params;  // documents the method; the call rules check the arguments
    ReceiverUse receiver_use = ReceiverUse::Reads;
    ArgumentUses arguments;
    bool must_use = false;  // a call whose result is dropped is warned about
    std::string_view signature;
    std::string_view description;
    std::string_view completion;
    int completion_place = 0;
    // Gives out copies of elements, refused for elements with a destructor.
    bool copies_elements = false;
};

// How the analysis types a call of a builtin constructor.
enum class ConstructorForm : std::uint8_t {
    Symbol,    // declared as a builtin function under the key `Owner_name`, of the row's result
    Routed,    // typed by the rules of its own type (BinaryHeap's associated functions)
    Mutex,     // the row's result over the argument's type, once the value is typed
    Arc,       // the same, and refused for a reference
    Box,       // the same, the value typed against a `Box<dyn Trait>` target
    Channel,   // typed only from the declared type of what receives it
};

// Flags of a constructor row.
inline constexpr unsigned kLearnsElement = 1;  // built empty, it takes its element type from its first insertion

struct BuiltinConstructor {
    std::string_view owner;  // the type it builds: `Vec` of `Vec::new`
    std::string_view name;
    ConstructorForm form = ConstructorForm::Symbol;
    // "unknown", "string", or a template over T, the type of the value given.
    std::string_view result;
    std::string_view params;  // documents the constructor; the call rules check the arguments
    ArgumentUses arguments;   // read from the typed forms; a Symbol-form call is a path call to the checker
    unsigned flags = 0;
};

// A method whose first call on a collection built empty (a kLearnsElement
// constructor) gives the collection its type arguments: the types of the
// first `type_arguments` arguments.
struct ElementLesson {
    std::string_view collection;
    std::string_view method;
    int type_arguments = 1;
};

std::span<const BuiltinFunction> builtin_functions();
std::span<const BuiltinMethod> builtin_methods();
std::span<const BuiltinConstructor> builtin_constructors();

const BuiltinFunction* find_builtin_function(std::string_view name);
const BuiltinMethod* find_builtin_method(std::string_view receiver, std::string_view name);
// The insertion that teaches a collection built empty its type; null for others.
const ElementLesson* find_element_lesson(std::string_view collection, std::string_view method);
// The row of a path callee `Owner::name`; null for any other callee.
const BuiltinConstructor* find_builtin_constructor(std::string_view callee);
// The key a Symbol-form constructor is declared under: `Vec_new` for `Vec::new`.
std::string constructor_key(const BuiltinConstructor& row);
// A key of the global scope that holds a builtin constructor.
bool is_builtin_constructor_key(std::string_view key);

// A result template with T and K replaced by the first type text, V and E by
// the second, F by the closure's result and A by the argument's type.
std::string instantiate_result(std::string_view result, std::string_view first, std::string_view second = "",
                               std::string_view closure = "", std::string_view argument = "");
// The names of a receiver's rows, in row order, joined by ", ".
std::string builtin_method_list(std::string_view receiver);
// How many parameters a row's parameter text names.
std::size_t parameter_count(std::string_view params);
// The type of each parameter a row's parameter text names ("n: i64, d: Duration"
// gives i64 and Duration).
std::vector<std::string_view> parameter_types(std::string_view params);

// Whether a result template uses the placeholder letter (F, A, ...).
bool template_mentions(std::string_view result, char letter);

bool is_drawing_function(std::string_view name);
// A builtin that never returns (panic, exit); a user function of the name is another matter.
bool is_leaving_function(std::string_view name);
std::span<const std::string_view> drawing_function_names();

// The library's collection types; those with a constructor row `Name::new` are
// also built as `Name::<T>::new()`.
bool is_builtin_collection(std::string_view name);
bool has_collection_constructor(std::string_view name);

// A method of some builtin receiver, whatever the receiver.
bool is_builtin_method_name(std::string_view name);

}  // namespace kest::frontend
