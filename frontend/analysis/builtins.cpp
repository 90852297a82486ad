// The builtin functions and values every program may use without declaring
// them, declared from the catalogue's rows: names and result types only
// (argument lists are checked by the call rules). Names marked replaceable are
// the ones a user function may take over.
#include <string>
#include <string_view>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

void SemanticAnalyzer::register_builtins() {
    for (const BuiltinFunction& row : builtin_functions()) {
        if ((row.flags & kDocOnly) != 0) continue;
        if ((row.flags & kReplaceable) != 0) builtin_names[std::string(row.name)] = true;
        Symbol symbol;
        symbol.name = std::string(row.name);
        const std::string_view text = row.result;
        if (text == "void")
            symbol.type = Type::of_kind(TypeKind::Void);
        else if (text == "unknown")
            symbol.type = Type();
        else if (text == "bool")
            symbol.type = Type::of_kind(TypeKind::Bool);
        else if (text == "string")
            symbol.type = Type::of_kind(TypeKind::String);
        else if (text == "i32")
            symbol.type = Type::make_i32();
        else if (text == "f32")
            symbol.type = Type::make_f32();
        else if (text == "f64")
            symbol.type = Type::make_f64();
        else if (text == "cptr")
            symbol.type = Type::make_pointer("void");
        else if (text.substr(0, 7) == "struct:")
            symbol.type = Type::make_struct(std::string(text.substr(7)));
        else
            symbol.type = resolve_type(text);
        declare(symbol.name, symbol);
    }
}

}  // namespace kest::frontend
