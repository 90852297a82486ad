// Cross-module visibility: outside its module only what is `pub` may be used.
// A declaration without a module name belongs to none and is visible
// everywhere. Typing goes on after a refusal.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

bool SemanticAnalyzer::check_field_visible(const AstStructDecl& decl, const FieldDecl& field, int line,
                                           int column) {
    if (field.is_pub) return true;
    if (decl.module_name.empty() || decl.module_name == current_module) return true;
    engine->error_with_help("field '" + field.name + "' of struct '" + decl.name + "' is private to module '" +
                                decl.module_name + "'",
                            "declare it as 'pub " + field.name + ": " + field.type_text +
                                "' to use it from other modules",
                            line, column, 1);
    return false;
}

bool SemanticAnalyzer::check_symbol_visible(const Symbol* symbol, int line, int column) {
    if (!symbol) return true;
    if (symbol->module.empty() || symbol->module == current_module) return true;
    if (symbol->is_pub) return true;
    engine->error("'" + symbol->name + "' is private in module '" + symbol->module + "'", line, column, 1);
    return false;
}

void SemanticAnalyzer::check_function_visible(const MethodInfo& info, const std::string& called_name,
                                              bool is_path_call, int line, int column) {
    if (!info.decl || !info.trait_name.empty() || info.decl->is_pub) return;
    if (info.module.empty() || info.module == current_module) return;
    // For a path call `A::f` the name is the part after the last "::".
    const size_t colons = called_name.rfind("::");
    const std::string name = colons == std::string::npos ? called_name : called_name.substr(colons + 2);
    engine->error_with_help(std::string(is_path_call ? "function" : "method") + " '" + name + "' of '" +
                                info.type_name + "' is private to module '" + info.module + "'",
                            "mark it `pub fn` in module '" + info.module + "' to call it from other modules", line,
                            column, 1);
}

}  // namespace kest::frontend
