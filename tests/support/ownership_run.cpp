/*
 * Runs the ownership checker over a small program and turns what it reports into text a test can
 * compare. A source goes through the parser, then through a callback that fills an OwnershipSetup
 * by hand, then through the checker. The callback can find the nodes to annotate in the flat list
 * that a recursive walk of statements and expressions builds here. The setup refers to nodes by
 * address, so the module has to stay alive, with its nodes in place, from annotation to the end of
 * the check.
 */
#include "support/ownership_run.h"

#include <gtest/gtest.h>

#include "support/parse_helpers.h"

namespace kest::testing {

using namespace kest::frontend;

namespace {

// Statements hold expressions and some expressions hold blocks, so the walkers call one another
// and need declaring first.
void collect_expr(const AstExpr* e, std::vector<const AstNode*>& out);
void collect_block(const AstBlockStmt* b, std::vector<const AstNode*>& out);

// Records a node before going into its children, which puts parents first. A class with no branch
// below is still recorded, but nothing under it is, so a new statement class with children needs
// its own branch before nth_node can find them.
void collect_stmt(const AstStmt* s, std::vector<const AstNode*>& out) {
    // Optional children, such as a missing else or the value of a bare return, arrive as null and
    // add nothing, so callers pass them unchecked.
    if (!s) return;
    out.push_back(s);
    if (auto* b = dynamic_cast<const AstBlockStmt*>(s)) {
        for (const auto& st : b->stmts) collect_stmt(st.get(), out);
    } else if (auto* i = dynamic_cast<const AstIfStmt*>(s)) {
        collect_expr(i->subject.get(), out);
        collect_expr(i->cond.get(), out);
        collect_block(i->then_block.get(), out);
        collect_stmt(i->else_branch.get(), out);
    } else if (auto* w = dynamic_cast<const AstWhileStmt*>(s)) {
        collect_expr(w->subject.get(), out);
        collect_expr(w->cond.get(), out);
        collect_block(w->body.get(), out);
    } else if (auto* f = dynamic_cast<const AstForStmt*>(s)) {
        collect_stmt(f->init.get(), out);
        collect_expr(f->cond.get(), out);
        collect_block(f->body.get(), out);
        // The step is added after the body, though a program writes it before, so nodes in the
        // step get higher indexes than nodes in the body.
        collect_stmt(f->step.get(), out);
    } else if (auto* f = dynamic_cast<const AstForInStmt*>(s)) {
        collect_expr(f->iterable.get(), out);
        collect_block(f->body.get(), out);
    } else if (auto* l = dynamic_cast<const AstLoopStmt*>(s)) {
        collect_block(l->body.get(), out);
    } else if (auto* b = dynamic_cast<const AstBreakStmt*>(s)) {
        collect_expr(b->value.get(), out);
    } else if (auto* r = dynamic_cast<const AstReturnStmt*>(s)) {
        collect_expr(r->value.get(), out);
    } else if (auto* e = dynamic_cast<const AstExprStmt*>(s)) {
        collect_expr(e->expr.get(), out);
    } else if (auto* d = dynamic_cast<const AstDeferStmt*>(s)) {
        collect_stmt(d->body.get(), out);
    } else if (auto* a = dynamic_cast<const AstAssignStmt*>(s)) {
        // The value goes in before the target: `a = b` lists the assignment, then b, then a, and
        // nth_node counts in that order.
        collect_expr(a->value.get(), out);
        collect_expr(a->target.get(), out);
    } else if (auto* v = dynamic_cast<const AstVarDeclStmt*>(s)) {
        collect_expr(v->init.get(), out);
    } else if (auto* d = dynamic_cast<const AstDestructureStmt*>(s)) {
        collect_expr(d->init.get(), out);
    } else if (auto* sc = dynamic_cast<const AstScopeStmt*>(s)) {
        collect_expr(sc->value.get(), out);
    }
}

// A block is itself a statement, so it is recorded ahead of its contents, and a null body adds
// nothing.
void collect_block(const AstBlockStmt* b, std::vector<const AstNode*>& out) { collect_stmt(b, out); }

void collect_list(const AstExprList& list, std::vector<const AstNode*>& out) {
    for (const auto& e : list) collect_expr(e.get(), out);
}

// The same parent-first walk for expressions; a class without a branch here ends up as a leaf.
void collect_expr(const AstExpr* e, std::vector<const AstNode*>& out) {
    if (!e) return;
    out.push_back(e);
    if (auto* c = dynamic_cast<const AstCallExpr*>(e)) {
        collect_list(c->args, out);
    } else if (auto* m = dynamic_cast<const AstMethodCallExpr*>(e)) {
        collect_expr(m->receiver.get(), out);
        collect_list(m->args, out);
    } else if (auto* b = dynamic_cast<const AstBinaryExpr*>(e)) {
        collect_expr(b->lhs.get(), out);
        collect_expr(b->rhs.get(), out);
    } else if (auto* u = dynamic_cast<const AstUnaryExpr*>(e)) {
        collect_expr(u->operand.get(), out);
    } else if (auto* i = dynamic_cast<const AstIndexExpr*>(e)) {
        collect_expr(i->base.get(), out);
        collect_expr(i->index.get(), out);
    } else if (auto* a = dynamic_cast<const AstArrayLiteralExpr*>(e)) {
        collect_list(a->elements, out);
        collect_expr(a->repeat_value.get(), out);
        collect_expr(a->repeat_count.get(), out);
    } else if (auto* j = dynamic_cast<const AstJsonObjectExpr*>(e)) {
        for (const auto& entry : j->entries) collect_expr(entry.value.get(), out);
    } else if (auto* m = dynamic_cast<const AstMemberAccessExpr*>(e)) {
        collect_expr(m->object.get(), out);
    } else if (auto* s = dynamic_cast<const AstStructLiteralExpr*>(e)) {
        for (const auto& f : s->fields) collect_expr(f.value.get(), out);
        collect_expr(s->base.get(), out);
    } else if (auto* m = dynamic_cast<const AstMatchExpr*>(e)) {
        collect_expr(m->subject.get(), out);
        for (const auto& arm : m->arms) {
            collect_list(arm.patterns, out);
            collect_expr(arm.condition.get(), out);
            collect_expr(arm.value.get(), out);
            collect_block(arm.body.get(), out);
        }
    } else if (auto* c = dynamic_cast<const AstClosureExpr*>(e)) {
        collect_expr(c->body_expr.get(), out);
        collect_block(c->body_block.get(), out);
    } else if (auto* t = dynamic_cast<const AstTryExpr*>(e)) {
        collect_expr(t->operand.get(), out);
    } else if (auto* o = dynamic_cast<const AstOptionalChainExpr*>(e)) {
        collect_expr(o->object.get(), out);
        collect_list(o->args, out);
    } else if (auto* n = dynamic_cast<const AstNullCoalesceExpr*>(e)) {
        collect_expr(n->lhs.get(), out);
        collect_expr(n->rhs.get(), out);
    } else if (auto* a = dynamic_cast<const AstAwaitExpr*>(e)) {
        collect_expr(a->operand.get(), out);
    } else if (auto* r = dynamic_cast<const AstRangeExpr*>(e)) {
        collect_expr(r->start.get(), out);
        collect_expr(r->end.get(), out);
    } else if (auto* t = dynamic_cast<const AstTupleExpr*>(e)) {
        collect_list(t->elements, out);
    } else if (auto* t = dynamic_cast<const AstTupleIndexExpr*>(e)) {
        collect_expr(t->object.get(), out);
    } else if (auto* c = dynamic_cast<const AstCastExpr*>(e)) {
        collect_expr(c->operand.get(), out);
    } else if (auto* i = dynamic_cast<const AstIfExpr*>(e)) {
        collect_expr(i->cond.get(), out);
        collect_expr(i->then_branch.get(), out);
        collect_expr(i->else_branch.get(), out);
    } else if (auto* s = dynamic_cast<const AstSliceExpr*>(e)) {
        collect_expr(s->base.get(), out);
        collect_expr(s->start.get(), out);
        collect_expr(s->end.get(), out);
    } else if (auto* o = dynamic_cast<const AstOrExpr*>(e)) {
        collect_expr(o->value.get(), out);
        // The fallback has three possible forms, and the walkers' null checks drop those that are
        // not set.
        collect_stmt(o->fallback_stmt.get(), out);
        collect_block(o->fallback_block.get(), out);
        collect_expr(o->fallback_expr.get(), out);
    } else if (auto* b = dynamic_cast<const AstBlockExpr*>(e)) {
        collect_block(b->block.get(), out);
    }
}

// Plain ASCII ranges, independent of the locale; a byte of a non-ASCII letter counts as a word
// boundary.
bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Goes into the bodies of functions and impl methods; other declarations add just themselves. The
// pointers are borrowed from the module and must not outlive it.
std::vector<const AstNode*> all_nodes(const AstModule& module) {
    std::vector<const AstNode*> out;
    for (const auto& decl : module.decls) {
        out.push_back(decl.get());
        if (auto* f = dynamic_cast<const AstFuncDecl*>(decl.get())) {
            collect_block(f->body.get(), out);
        } else if (auto* impl = dynamic_cast<const AstImplDecl*>(decl.get())) {
            for (const auto& m : impl->methods) {
                out.push_back(m.get());
                collect_block(m->body.get(), out);
            }
        }
    }
    return out;
}

// Searches the text for each name and accepts a hit only when no word character touches it on
// either side. With drop_types holding `File`, `Vec<File>` gives true, while `FileSet`,
// `Vec<&File>`, `&File` and `Arc<File>` give false. Blank text gives false.
bool text_holds_drop_type(const std::string& type_text, const std::vector<std::string>& drop_types) {
    std::size_t start = type_text.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const std::string t = type_text.substr(start);
    if (t[0] == '&' || t[0] == '*') return false;
    // One of these as the outermost type settles the answer, whatever it wraps. The `<` in each
    // prefix keeps a longer name such as `Archive<` from matching.
    for (const char* handle : {"Arc<", "Rc<", "Weak<", "Channel<"}) {
        if (t.rfind(handle, 0) == 0) return false;
    }
    for (const std::string& d : drop_types) {
        // The search resumes one character after a rejected hit, so a later one still counts: in
        // `FileSet<File>` the hit at 0 fails on the `S` after it and the one at 8 is accepted.
        for (std::size_t at = t.find(d); at != std::string::npos; at = t.find(d, at + 1)) {
            const bool left = at == 0 || !word_char(t[at - 1]);
            const bool right = at + d.size() == t.size() || !word_char(t[at + d.size()]);
            // A reference inside a generic argument holds no value.
            const bool borrowed = at > 0 && t[at - 1] == '&';
            if (left && right && !borrowed) return true;
        }
    }
    return false;
}

// Gives the checker pointers into `setup`, runs it once and writes each diagnostic as a line with
// its notes indented below, in the engine's order. Severity is not printed. A clean run returns an
// empty string.
std::string check_ownership_module(AstModule& module, OwnershipSetup& setup) {
    DiagnosticEngine engine;
    OwnershipChecker checker(&engine, CheckerOptions{});
    checker.drop_places = &setup.drop_places;
    checker.node_types = &setup.node_types;
    // With no drop types listed, holds_drop keeps the state the checker was constructed with.
    if (!setup.drop_types.empty()) {
        // The lambda captures its own copy of the names, so it does not depend on `setup` for
        // them.
        const std::vector<std::string> types = setup.drop_types;
        checker.holds_drop = [types](const std::string& text) { return text_holds_drop_type(text, types); };
    }
    // The pointers and holds_drop have to be in place by now, since the check runs within this
    // call.
    checker.check_module(&module);
    std::string out;
    for (const Diagnostic& d : engine.diagnostics) {
        if (!out.empty()) out += "\n";
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message;
        for (const RelatedNote& n : d.related) {
            out += "\n  note " + std::to_string(n.line) + ":" + std::to_string(n.column) + " " + n.label;
        }
    }
    return out;
}

// Annotation comes after parsing because the setup is keyed by the addresses of parsed nodes;
// `parsed` owns them until the function returns. A null `annotate` runs the checker on an empty
// setup.
std::string check_ownership(const std::string& source,
                            const std::function<void(AstModule&, OwnershipSetup&)>& annotate) {
    auto parsed = parse_source(source);
    // A syntax error marks the test as failed but does not stop it, so the null check on the
    // module below is still needed.
    EXPECT_EQ(parsed->diagnostics(), "") << source;
    if (!parsed->module) return "no module";
    OwnershipSetup setup;
    if (annotate) annotate(*parsed->module, setup);
    return check_ownership_module(*parsed->module, setup);
}

}  // namespace kest::testing
