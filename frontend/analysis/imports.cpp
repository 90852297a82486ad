// Names of other files. A document is analysed on its own: the files that `use`
// and `import` name are not read. So the names they bring in carry the unknown
// type, a path through one of them or through an imported module is taken as
// that file's, and a call or struct literal of such a name is accepted as
// written: nothing is known of its parameters or fields, but its arguments and
// field values are typed as usual. A trait or type of theirs may be implemented
// here, named in bounds and behind `dyn`; an impl of their trait cannot be held
// against a declaration this file does not have.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"

namespace kest::frontend {

namespace {

std::string last_segment(const std::string& path) {
    const std::size_t cut = path.rfind("::");
    return cut == std::string::npos ? path : path.substr(cut + 2);
}

// `import "lib/shapes.kest"` names the module `shapes`.
std::string file_module_name(const std::string& file) {
    const std::size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// A path starts with a module's first step, or with its last one when written
// from there on: `geo::shapes` is reached as geo::... and shapes::..., and its
// first two steps are kept too. Taking every prefix of a long path would be
// quadratic in its length.
void add_module_path(const std::string& path, std::unordered_set<std::string>& scopes) {
    if (path.empty()) return;
    const std::size_t first = path.find("::");
    scopes.insert(path.substr(0, first));
    if (first != std::string::npos) scopes.insert(path.substr(0, path.find("::", first + 2)));
    scopes.insert(last_segment(path));
}

// What a use names: the module its path goes through, and the names it brings.
void split_use(const AstUseDecl& use, std::string& module, std::vector<std::string>& brought) {
    brought = use.names;
    module = use.path;
    if (!use.is_glob && use.names.empty()) {
        const std::size_t cut = use.path.rfind("::");
        module = cut == std::string::npos ? std::string() : use.path.substr(0, cut);
        brought.push_back(use.alias.empty() ? last_segment(use.path) : use.alias);
    }
}

}  // namespace

// Noted before anything is collected: impls are registered, and their traits
// and types looked up, ahead of the checks that declare what a use brings in.
void SemanticAnalyzer::note_imports(const AstModule* module) {
    for (const auto& decl : module->decls) {
        if (const auto* use = decl_of_kind<const AstUseDecl>(decl.get(), AstNodeKind::UseDecl)) {
            std::string path;
            std::vector<std::string> brought;
            split_use(*use, path, brought);
            if (use->is_glob) has_glob_use = true;
            add_module_path(path, foreign_scopes);
            for (std::string& name : brought)
                if (!name.empty()) brought_names.insert(std::move(name));
        } else if (const auto* import = decl_of_kind<const AstImportDecl>(decl.get(), AstNodeKind::ImportDecl)) {
            add_module_path(import->is_file ? file_module_name(import->file) : import->path, foreign_scopes);
        }
    }
}

// `use a::b`, `use a::b as c`, `use a::{b, c}`, `use a::*`
void SemanticAnalyzer::check_use_decl(const AstUseDecl* use) {
    std::string module;
    std::vector<std::string> brought;
    split_use(*use, module, brought);
    // A name the file itself declares (or a builtin) keeps its own symbol.
    for (const std::string& name : brought) {
        if (name.empty()) continue;
        Symbol symbol;
        symbol.name = name;
        if (declare(name, symbol)) {
            imported_names.insert(name);
            foreign_scopes.insert(name);
        }
    }
}

// `import m`, `import a::b`, `import "shapes.kest"`: the module was noted before
// the checks began (note_imports).
void SemanticAnalyzer::check_import_decl(const AstImportDecl*) {}

// After `use m::*`, a name that nothing in reach declares may be one of m's.
// Type names the language knows (i32, Vec, Duration) and generic parameters
// are declared, so they are not taken.
bool SemanticAnalyzer::is_glob_name(const std::string& name) {
    if (!has_glob_use || name.empty() || name == "Self") return false;
    if (find_symbol(name) != nullptr || structs.count(name) != 0 || enums.count(name) != 0) return false;
    return resolve_type(name).is_unknown();
}

// `m::f`, `m::Shape::Round`, `Circle::new`: the path starts with an imported
// module or name (or, after a glob, with a name nothing declares).
bool SemanticAnalyzer::is_foreign_path(const std::string& path) {
    const std::size_t first = path.find("::");
    if (first == std::string::npos) return false;
    const std::string head = path.substr(0, first);
    if (foreign_scopes.count(head) != 0) return true;
    const std::size_t second = path.find("::", first + 2);
    if (second != std::string::npos && foreign_scopes.count(path.substr(0, second)) != 0) return true;
    return is_glob_name(head);
}

// A struct or function name (without type arguments) that another file declares.
bool SemanticAnalyzer::is_foreign_name(const std::string& name) {
    if (name.find("::") != std::string::npos) return is_foreign_path(name);
    return imported_names.count(name) != 0 || is_glob_name(name);
}

// `Area` after `use shapes::{Area}`, `shapes::Area` after `import shapes`, or
// a name a glob may bring: a trait or type this file does not declare.
bool SemanticAnalyzer::is_foreign_decl(const std::string& name) {
    if (name.empty() || traits.count(name) != 0 || structs.count(name) != 0 || enums.count(name) != 0) return false;
    if (name.find("::") != std::string::npos) return is_foreign_path(name);
    if (brought_names.count(name) != 0) return type_aliases.count(name) == 0 && functions.count(name) == 0;
    return is_glob_name(name);
}

// A type with an impl of another file's trait may have that trait's default
// methods, which are not known here.
bool SemanticAnalyzer::implements_foreign_trait(const std::string& type_name) {
    const auto found = type_traits.find(type_name);
    if (found == type_traits.end()) return false;
    for (const std::string& trait : found->second)
        if (!is_builtin_trait(trait) && is_foreign_decl(trait)) return true;
    return false;
}

// `Shape::Round(r) =>` of an imported enum binds r, with the unknown type.
void SemanticAnalyzer::bind_foreign_enum_pattern(AstEnumPattern* pattern) {
    if (pattern->tuple_bindings.empty() && pattern->field_bindings.empty()) return;
    if (!is_foreign_path(pattern->enum_name + "::" + pattern->variant)) return;
    push_scope();
    for (std::string& name : pattern->tuple_bindings) {
        if (name != "_") declare_binding(&name, Type());
    }
    for (auto& [field, binding] : pattern->field_bindings) declare_binding(&binding, Type());
}

// `spawn(worker)` or `spawn(jobs::worker)` of another file's function: what
// it takes and returns is not known here, so there is nothing to check.
bool SemanticAnalyzer::spawns_foreign_function(const AstExpr* arg) {
    if (const auto* name = dynamic_cast<const AstIdentifierExpr*>(arg)) {
        if (imported_names.count(name->name) != 0) return scope_level_of(name->name) < module_scope_count;
        return is_glob_name(name->name);
    }
    if (const auto* path = dynamic_cast<const AstScopeAccessExpr*>(arg)) {
        return enums.count(path->scope) == 0 && is_foreign_path(path->scope + "::" + path->member);
    }
    return false;
}

Type SemanticAnalyzer::visit_foreign_call(AstCallExpr* call) {
    call->foreign_callee = true;
    for (AstExprPtr& arg : call->args) {
        if (arg != nullptr) visit_expr(arg.get());
    }
    return Type();
}

Type SemanticAnalyzer::visit_foreign_struct_literal(AstStructLiteralExpr* expr) {
    for (FieldInit& field : expr->fields) {
        if (field.value != nullptr) visit_expr(field.value.get());
    }
    if (expr->base != nullptr) visit_expr(expr->base.get());
    return Type();
}

}  // namespace kest::frontend
