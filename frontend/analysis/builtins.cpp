// The builtin functions and values every program may use without declaring
// them, declared from the catalogue's rows: names and result types only
// (argument lists are checked by the call rules). Names marked replaceable are
// the ones a user function may take over.
#include <string>
#include <string_view>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

Type builtin_result_type(SemanticAnalyzer& analyzer, std::string_view text) {
    if (text == "void") return Type::of_kind(TypeKind::Void);
    if (text == "unknown") return Type();
    if (text == "bool") return Type::of_kind(TypeKind::Bool);
    if (text == "string") return Type::of_kind(TypeKind::String);
    if (text == "i32") return Type::make_i32();
    if (text == "f32") return Type::make_f32();
    if (text == "f64") return Type::make_f64();
    if (text == "cptr") return Type::make_pointer("void");
    if (text.substr(0, 7) == "struct:") return Type::make_struct(std::string(text.substr(7)));
    return analyzer.resolve_type(std::string(text));
}

}  // namespace

void SemanticAnalyzer::register_builtins() {
    for (const BuiltinFunction& row : builtin_functions()) {
        if ((row.flags & kDocOnly) != 0) continue;
        if ((row.flags & kReplaceable) != 0) builtin_names[std::string(row.name)] = true;
        Symbol symbol;
        symbol.name = std::string(row.name);
        symbol.type = builtin_result_type(*this, row.result);
        declare(symbol.name, symbol);
    }
    // `Vec::new()` is looked up under `Vec_new`.
    for (const BuiltinConstructor& row : builtin_constructors()) {
        if (row.form != ConstructorForm::Symbol) continue;
        Symbol symbol;
        symbol.name = constructor_key(row);
        symbol.type = builtin_result_type(*this, row.result);
        declare(symbol.name, symbol);
    }
}

}  // namespace kest::frontend
