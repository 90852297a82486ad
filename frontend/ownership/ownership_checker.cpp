// The checker object and its module pass: indexes of the module's declarations,
// the rules on Copy impls and struct fields, then every body.
#include "frontend/ownership/ownership_checker.h"

#include "frontend/syntax/ast.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/ownership/node_cast.h"

namespace kest::frontend {

OwnershipChecker::OwnershipChecker(DiagnosticEngine* engine, CheckerOptions options)
    : engine(engine), options(options) {}

OwnershipChecker::~OwnershipChecker() = default;

// The four passes depend on their order: the indexes must be complete before the first question
// about a type, because answers about type texts are kept and would otherwise be given from a
// half-filled index. Returning on a null engine here also lets the later passes and error use it
// without asking again. The indexes are added to, not emptied, on entry.
void OwnershipChecker::check_module(const AstModule* module) {
    if (!module || !engine) return;

    // Indexes; a later declaration of the same key replaces the earlier one.
    for (const auto& decl : module->decls) {
        if (const auto* s = of_kind<AstStructDecl>(decl.get(), AstNodeKind::StructDecl)) {
            structs[s->name] = s;
        } else if (const auto* e = of_kind<AstEnumDecl>(decl.get(), AstNodeKind::EnumDecl)) {
            // The index keeps one flag per enum: true as soon as one variant has tuple types or
            // named fields, false when all of them are bare names.
            bool carries_data = false;
            for (const EnumVariant& v : e->variants) {
                if (!v.tuple_types.empty() || !v.fields.empty()) carries_data = true;
            }
            enums[e->name] = carries_data;
        } else if (const auto* f = of_kind<AstFuncDecl>(decl.get(), AstNodeKind::FuncDecl)) {
            if (f->receiver.empty()) {
                functions[f->name] = f;
            } else {
                // Functions written with a receiver and methods of impl blocks share one map under
                // the same form of key, so a method len on a type Point is found as Point_len
                // whichever way it was declared.
                methods[base_type_name(f->receiver) + "_" + f->name] = f;
            }
        } else if (const auto* impl = of_kind<AstImplDecl>(decl.get(), AstNodeKind::ImplDecl)) {
            const std::string owner = base_type_name(impl->type_name);
            for (const auto& m : impl->methods) {
                if (m) methods[owner + "_" + m->name] = m.get();
            }
            if (impl->trait_name == "Copy") copy_types.insert(owner);
        }
    }

    // A Copy impl needs every field to be Copy; copy_types is complete here, so
    // the order of the impl blocks does not matter.
    for (const auto& decl : module->decls) {
        const auto* impl = of_kind<AstImplDecl>(decl.get(), AstNodeKind::ImplDecl);
        if (!impl || impl->trait_name != "Copy") continue;
        // Only structs have fields to test here; a Copy impl for a name that is not an indexed
        // struct passes without a report.
        auto it = structs.find(base_type_name(impl->type_name));
        if (it == structs.end()) continue;
        for (const FieldDecl& field : it->second->fields) {
            if (is_copy(field.type_text)) continue;
            // Errors are placed in the engine's current file, so it is switched to the impl's file
            // for this one report and put back before the loop ends. The break keeps it to one
            // error per impl, at the first field that is not Copy.
            const std::string saved_file = engine->current_file;
            if (!impl->source_file.empty()) engine->current_file = impl->source_file;
            error("'" + it->second->name + "' cannot implement Copy: its field '" + field.name + "' is a '" +
                      field.type_text + "', which is moved, not copied",
                  "remove 'impl Copy', or use .clone() where a copy is needed", impl->line, impl->column);
            engine->current_file = saved_file;
            break;
        }
    }

    // Struct fields, in module order (the index would give hash order); a
    // struct declared twice is checked as its last declaration.
    for (const auto& decl : module->decls) {
        const auto* s = of_kind<AstStructDecl>(decl.get(), AstNodeKind::StructDecl);
        // The subscript cannot add an entry, since the first pass indexed each struct declaration.
        // With two declarations of Point the index holds the second, so the pointer test skips the
        // first.
        if (s && structs[s->name] == s) check_struct_fields(s);
    }

    const std::string remembered_file = engine->current_file;
    for (const auto& decl : module->decls) {
        // A declaration without a file of its own falls back on the file current at entry, not on
        // that of the declaration before it.
        engine->current_file = decl->source_file.empty() ? remembered_file : decl->source_file;
        if (const auto* f = of_kind<AstFuncDecl>(decl.get(), AstNodeKind::FuncDecl)) {
            // Without a body there is nothing to walk, and such a function's signature lifetimes
            // are not checked either, as that happens inside check_function.
            if (f->body && !f->is_extern) check_function(f, base_type_name(f->receiver));
        } else if (const auto* impl = of_kind<AstImplDecl>(decl.get(), AstNodeKind::ImplDecl)) {
            const std::string owner = base_type_name(impl->type_name);
            for (const auto& m : impl->methods) {
                if (m && m->body) check_function(m.get(), owner);
            }
        }
    }
    engine->current_file = remembered_file;
}

void OwnershipChecker::check_struct_fields(const AstStructDecl* decl) {
    std::vector<std::string> declared = decl->lifetimes;
    declared.push_back("'static");
    for (const FieldDecl& field : decl->fields) {
        check_no_ref_in_generic(field.type_text, field.line, field.column);
        for (const std::string& lifetime : lifetimes_in(field.type_text)) {
            bool known = false;
            for (const std::string& d : declared) known = known || d == lifetime;
            if (known) continue;
            error("use of undeclared lifetime " + lifetime,
                  "declare it on the struct: struct " + decl->name + "<" + lifetime + "> { ... }", field.line,
                  field.column);
        }
    }
}

// Returns true only for a report not made before at this place with this message, so code walked
// twice, such as a loop body, reports once. The help text does not count in the comparison.
bool OwnershipChecker::error(const std::string& message, const std::string& help, int32_t line, int32_t column) {
    if (!reported.emplace(line, column, message).second) {
        last_error_emitted = false;
        return false;
    }
    if (help.empty()) {
        engine->error(message, line, column, 1);
    } else {
        engine->error_with_help(message, help, line, column, 1);
    }
    last_error_emitted = true;
    return true;
}

// Only an ampersand after the first angle bracket counts: '&Vec<int>' passes, while 'Vec<&str>' is
// reported.
void OwnershipChecker::check_no_ref_in_generic(const std::string& type_text, int32_t line, int32_t column) {
    const std::size_t lt = type_text.find('<');
    if (lt == std::string::npos || type_text.find('&', lt) == std::string::npos) return;
    // Blanks of every kind at the ends: the text is shown quoted.
    const std::size_t first = type_text.find_first_not_of(" \t\r\n");
    // Both searches succeed because the text holds at least the bracket found above, so the length
    // cannot wrap around.
    const std::size_t last = type_text.find_last_not_of(" \t\r\n");
    error("a reference cannot be stored inside '" + type_text.substr(first, last - first + 1) + "'",
          "collections and other generic types own their elements; store owned values (clone them), or indices "
          "into the original collection",
          line, column);
}

}  // namespace kest::frontend
