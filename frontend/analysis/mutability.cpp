// Whether a place (an assignment target, the operand of `&mut`, the receiver of
// a mutating method) may be changed. The place is walked from the outermost
// access down to the variable it starts from; the first rule that forbids the
// change is reported, worded after the operation the caller names.
#include <string>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

// Only the first "{}" is filled, and a template without one is kept whole. The template "call
// mutating method 'push' on {}" with the text "'self'" gives "cannot call mutating method 'push'
// on 'self'".
std::string fill_template(const std::string& message_template, const std::string& text) {
    std::string filled = message_template;
    const size_t at = filled.find("{}");
    if (at != std::string::npos) filled.replace(at, 2, text);
    return "cannot " + filled;
}

namespace {

void report_arc_change(DiagnosticEngine* engine, int line, int column) {
    engine->error_with_help("cannot change a value shared through an Arc: every owner can read it at the same time",
                            "keep the parts that change in a Mutex: Arc<Mutex<T>>", line, column, 1);
}

// The type's elem is the text of the type behind the reference, so for an elem of "i32" the
// message ends in "it would need to be '&mut i32'".
void report_reference_change(DiagnosticEngine* engine, const std::string& message_template, const std::string& name,
                             const Symbol& symbol, int line, int column) {
    engine->error(fill_template(message_template, "'" + name + "'") + ", which is a '&' reference; it would need to be '&mut " +
                      symbol.type.elem + "'",
                  line, column, 1);
}

}  // namespace

void SemanticAnalyzer::check_mutable_place(const AstExpr* place, const std::string& message_template, int line,
                                           int column, bool receiver) {
    // True once the change reaches past the variable itself, into a member, an element or what it
    // points to. A method receiver starts that way, because the call works on the value behind a
    // reference and not on the variable holding it.
    bool through = receiver;
    const AstExpr* e = place;
    // Each step moves e one access inward, so `a.b[0]` is seen as the index, then the member, then
    // `a`. A null place or child ends the loop with no report.
    while (e) {
        switch (e->kind) {
            case AstNodeKind::MemberAccessExpr: {
                const auto* member = static_cast<const AstMemberAccessExpr*>(e);
                // Tested before stepping inward, because an Arc on the way forbids the change even
                // when the variable at the bottom is `let mut`.
                if (member->through_arc) return report_arc_change(engine, line, column);
                e = member->object.get();
                through = true;
                continue;
            }
            case AstNodeKind::IndexExpr: {
                // Here the Arc mark is not on the node but in a set keyed by the node's address.
                if (arc_index_exprs.count(e)) return report_arc_change(engine, line, column);
                e = static_cast<const AstIndexExpr*>(e)->base.get();
                through = true;
                continue;
            }
            case AstNodeKind::TupleIndexExpr:
                e = static_cast<const AstTupleIndexExpr*>(e)->object.get();
                through = true;
                continue;
            case AstNodeKind::UnaryExpr: {
                const auto* unary = static_cast<const AstUnaryExpr*>(e);
                if (unary->derefs_arc) return report_arc_change(engine, line, column);
                // An operator other than `*` ends the walk with no report.
                if (unary->op != "*") return;
                // A dereference marked as a Box's, as deref_receiver makes them, does not decide
                // anything by itself: the walk goes on and the variable holding the Box is judged.
                if (unary->derefs_box) {
                    e = unary->operand.get();
                    through = true;
                    continue;
                }
                const AstExpr* operand = unary->operand.get();
                if (!operand || operand->kind != AstNodeKind::IdentifierExpr) return;
                const std::string& name = static_cast<const AstIdentifierExpr*>(operand)->name;
                const Symbol* symbol = find_symbol(name);
                if (!symbol) return;
                // A dereference without the mark is recognised by the type text instead. For `*b`
                // with b of type "Box<i32>" the first four characters match, and the next turn
                // judges `b` as an identifier.
                if (symbol->type.to_string().compare(0, 4, "Box<") == 0) {
                    e = operand;
                    through = true;
                    continue;
                }
                // Writing through a `&` is refused whether or not the variable is mutable. Any
                // other type that gets here, `&mut` included, passes without a look at is_mutable.
                if (symbol->type.kind == TypeKind::Ref)
                    report_reference_change(engine, message_template, name, *symbol, line, column);
                return;
            }
            case AstNodeKind::IdentifierExpr: {
                const std::string& name = static_cast<const AstIdentifierExpr*>(e)->name;
                const Symbol* symbol = find_symbol(name);
                if (!symbol) return;
                // Comes before the type and mutability tests, so a captured variable is refused
                // even if it was declared `let mut` or holds a `&mut`.
                if (is_task_capture(name)) {
                    engine->error_with_help(fill_template(message_template, "'" + name + "'") +
                                                " inside a spawned task: the task has its own copy",
                                            "return the result from the task and read it with .await, or share an "
                                            "Arc<Mutex<T>>",
                                            line, column, 1);
                    return;
                }
                // Returns ahead of the is_mutable test, so a variable of these types needs no
                // `mut` of its own.
                if (symbol->type.kind == TypeKind::Pointer || symbol->type.kind == TypeKind::MutRef) return;
                // Without `through`, the variable itself is being assigned and is_mutable decides.
                // So with `let mut r` holding a `&`, `r = other` passes while `r.x = 1` is
                // refused.
                if (symbol->type.kind == TypeKind::Ref && through)
                    return report_reference_change(engine, message_template, name, *symbol, line, column);
                if (symbol->is_mutable) return;
                // Once per variable while it lives: its scope's pop forgets it.
                if (reported_immutable.insert(symbol).second) {
                    engine->error(fill_template(message_template, "immutable variable '" + name + "'") +
                                      "; declare it with 'let mut " + name + "'",
                                  line, column, 1);
                }
                return;
            }
            case AstNodeKind::SelfExpr: {
                // The receiver is looked up like a variable named "self". Unlike the identifier
                // case, this error is given for every change, not once.
                const Symbol* symbol = find_symbol("self");
                if (!symbol || symbol->is_mutable) return;
                engine->error(fill_template(message_template, "'self'") +
                                  " in a method that takes 'self' (read-only); declare the receiver as 'mut self'",
                              line, column, 1);
                return;
            }
            // Places that start from some other kind of expression have no variable to judge and
            // are accepted.
            default: return;
        }
    }
}

}  // namespace kest::frontend
