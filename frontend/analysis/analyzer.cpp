// The analysis driver: the passes of one module in their fixed order.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

SemanticAnalyzer::SemanticAnalyzer(DiagnosticEngine* engine) : engine(engine) {}

SemanticAnalyzer::~SemanticAnalyzer() = default;

namespace {

// The parser gives every `main` written without an arrow the result "i32", but
// that belongs to the program's entry point only: a method named main returns
// nothing unless it says so.
void drop_implicit_main_results(AstModule* module) {
    for (const auto& decl : module->decls) {
        auto* impl = decl_of_kind<AstImplDecl>(decl.get(), AstNodeKind::ImplDecl);
        if (!impl) continue;
        for (const auto& m : impl->methods)
            if (m->name == "main" && m->implicit_return_type && m->return_type == "i32") m->return_type = "void";
    }
}

// The last guard of "one fault, one message": a report that still names the
// unknown type shows it as '_', a part the analysis could not tell, rather than a
// name the user never wrote.
void show_unknown_parts_as_blanks(std::vector<Diagnostic>& diagnostics, std::size_t first) {
    static constexpr std::string_view unknown = "<unknown>";
    auto blank = [](std::string& text) {
        for (std::size_t at = text.find(unknown); at != std::string::npos; at = text.find(unknown, at + 1))
            text.replace(at, unknown.size(), "_");
    };
    for (std::size_t i = first; i < diagnostics.size(); ++i) {
        blank(diagnostics[i].message);
        blank(diagnostics[i].help);
    }
}

bool is_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every whole name of the text that a macro expansion made unique, as the
// macro wrote it: `tmp__m1` becomes `tmp`, while a user's own `a__m2`, which no
// expansion made, stays.
void show_as_written(std::string& text, const std::unordered_map<std::string, std::string>& renamed) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_name_byte(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_name_byte(text[end])) ++end;
        const auto found = renamed.find(text.substr(i, end - i));
        if (found != renamed.end()) {
            out.append(text, copied, i - copied);
            out += found->second;
            copied = end;
        }
        i = end;
    }
    if (copied == 0) return;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

void show_macro_names_as_written(std::vector<Diagnostic>& diagnostics, std::size_t first,
                                 const std::unordered_map<std::string, std::string>& renamed) {
    if (renamed.empty()) return;
    for (std::size_t i = first; i < diagnostics.size(); ++i) {
        Diagnostic& d = diagnostics[i];
        show_as_written(d.message, renamed);
        show_as_written(d.help, renamed);
        show_as_written(d.suggestion, renamed);
        for (RelatedNote& note : d.related) show_as_written(note.label, renamed);
    }
}

}  // namespace

void SemanticAnalyzer::analyze(AstModule* module) {
    const std::size_t first_report = engine->diagnostics.size();
    annotated_module = module;
    module->member_uses.clear();
    drop_implicit_main_results(module);
    push_scope();
    register_builtins();
    note_builtins_for_loose_code(module);
    note_imports(module);

    // Types first, so that function result types can name any of them.
    for (const auto& decl : module->decls) {
        const AstNodeKind k = decl->kind;
        if (k == AstNodeKind::StructDecl || k == AstNodeKind::EnumDecl || k == AstNodeKind::TraitDecl)
            collect_decl(decl.get());
    }
    for (const auto& decl : module->decls) {
        const AstNodeKind k = decl->kind;
        if (k != AstNodeKind::StructDecl && k != AstNodeKind::EnumDecl && k != AstNodeKind::TraitDecl)
            collect_decl(decl.get());
    }
    // Every impl is registered before any default is inherited, so a default
    // only fills a method no impl of the type defines.
    for (const auto& decl : module->decls)
        if (auto* impl = decl_of_kind<const AstImplDecl>(decl.get(), AstNodeKind::ImplDecl)) register_impl(*impl);
    for (const auto& decl : module->decls)
        if (auto* impl = decl_of_kind<const AstImplDecl>(decl.get(), AstNodeKind::ImplDecl))
            inherit_trait_defaults(*impl);
    // Associated functions and constants can be named (`T::f()`) before the impl
    // that declares them is checked.
    declare_impl_symbols(module);
    declare_globals_early(module);

    for (const auto& decl : module->decls) {
        if (auto* impl = decl_of_kind<const AstImplDecl>(decl.get(), AstNodeKind::ImplDecl)) {
            if (!impl->trait_name.empty()) type_traits[impl->type_name].insert(impl->trait_name);
        } else if (decl->kind == AstNodeKind::GlobalVarDecl) {
            const auto* global = static_cast<const AstGlobalVarDecl*>(decl.get());
            if (global->var && global->var->is_mut) mutable_globals.insert(global->var->name);
        }
    }
    for (const auto& decl : module->decls) {
        auto* impl = decl_of_kind<const AstImplDecl>(decl.get(), AstNodeKind::ImplDecl);
        if (impl && impl->trait_name == "Copy" && drop_types.count(impl->type_name))
            engine->error("'" + impl->type_name + "' implements Drop and cannot implement Copy", impl->line,
                          impl->column, 1);
    }
    module_scope_count = scopes.size();

    const std::string saved_file = engine->current_file;
    for (const auto& decl : module->decls) {
        current_module = decl->module_name;
        engine->current_file = decl->source_file.empty() ? saved_file : decl->source_file;
        check_decl(decl.get());
    }
    current_module.clear();
    engine->current_file = saved_file;

    check_thread_entries();
    for (const auto& decl : module->decls) fold_constants(decl.get());
    warn_unused_variables();

    show_reports_as_written(first_report, *module);

    pop_scope();
}

void SemanticAnalyzer::show_reports_as_written(std::size_t first_report, const AstModule& module) const {
    show_unknown_parts_as_blanks(engine->diagnostics, first_report);
    show_macro_names_as_written(engine->diagnostics, first_report, module.macro_locals);
}

}  // namespace kest::frontend
