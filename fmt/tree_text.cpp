// Compact S-expression text of a syntax tree: the parser's tests compare trees as text,
// and formatting compares the tree of its output with the tree it printed.
#include "fmt/tree_text.h"

#include <string>
#include <vector>

namespace kest::fmt {

using namespace kest::frontend;

namespace {

// Lists the characters that separate or group parts of the output. Empty text needs quotes too, so
// that an empty name shows as "" and does not vanish between two spaces. A backslash alone does
// not call for quotes.
bool needs_quotes(const std::string& text) {
    if (text.empty()) return true;
    for (char c : text) {
        switch (c) {
            case ' ': case '\t': case '\n': case '\r': case '(': case ')': case '[': case ']':
            case '"': case '=': case '@':
                return true;
            default:
                break;
        }
    }
    return false;
}

// Line feeds, carriage returns and tabs become two-character escapes, so no text can break the
// tree's single line; quotes and backslashes are escaped to keep the end of the text unambiguous.
void append_quoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c; break;
        }
    }
    out += '"';
}

std::string quoted(const std::string& text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

// Follows the same quoting rule as text_value but writes straight into the output, without a
// temporary string.
void append_value(std::string& out, const std::string& text) {
    if (needs_quotes(text)) {
        append_quoted(out, text);
    } else {
        out += text;
    }
}

std::string text_value(const std::string& text) { return needs_quotes(text) ? quoted(text) : text; }

// The text without the numbers of the parser's generated `__pat_` names.
std::string without_pattern_numbers(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size();) {
        // For example `__pat_12_x` becomes `__pat__x`: the prefix is kept, the digits right after
        // it are skipped, and the rest is copied byte by byte.
        if (text.compare(i, 6, "__pat_") == 0) {
            plain += "__pat_";
            i += 6;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

// Walks a tree depth first and appends its text to `out`. The helpers below write one piece each,
// with a leading space where the piece is separate, so pieces can be left out without leaving
// gaps. Most of them skip empty, false or zero fields; `word`, `child` and `literal` always write
// something.
class Printer {
public:
    explicit Printer(bool layout) : layout_(layout) {}

    std::string out;

    void node(const AstNode* n);

private:
    // Without layout, positions and line numbers are left out, and the numbers of the
    // parser's generated `__pat_` names too (a count that depends on what came before).
    bool layout_;

    // Writes the opening parenthesis, the kind and, with layout, the position: `(IfStmt 3:5` or
    // just `(IfStmt`. The caller owes one closing parenthesis for each call.
    void open(const char* kind, const AstNode& n) {
        out += '(';
        out += kind;
        position(n.line, n.column);
    }
    // " line:column".
    void position(int32_t line, int32_t column) {
        if (!layout_) return;
        out += ' ';
        out += std::to_string(line) + ":" + std::to_string(column);
    }
    // "@line:column" after a name.
    void at(int32_t line, int32_t column) {
        if (!layout_) return;
        out += '@';
        out += std::to_string(line) + ":" + std::to_string(column);
    }
    // A line number the text may move: without layout only whether it is set.
    void line_number(const char* key, long long value) {
        // An end line of 12 prints as ` end=12` with layout and as ` end` without. Zero prints
        // nothing in either mode.
        if (layout_) return num(key, value);
        flag(key, value != 0);
    }
    // With layout the numbers are kept, so this is false without searching the text.
    bool numbered_name(const std::string& text) const {
        return !layout_ && text.find("__pat_") != std::string::npos;
    }
    std::string text_value(const std::string& text) const {
        // The qualified name is required: the member hides the free function of the same name, and
        // an unqualified call would recurse without end.
        return kest::fmt::text_value(numbered_name(text) ? without_pattern_numbers(text) : text);
    }
    // Appends a name or text, quoted when it must be.
    void value(const std::string& text) {
        if (numbered_name(text)) return append_value(out, without_pattern_numbers(text));
        append_value(out, text);
    }
    void close() { out += ')'; }
    // A bare word (a name that must always show, such as a callee).
    void word(const std::string& text) {
        out += ' ';
        value(text);
    }
    // Literal text is always quoted and keeps its digits even after `__pat_`, since it is content
    // of the program and not a generated name.
    void literal(const std::string& text) {
        out += ' ';
        append_quoted(out, text);
    }
    // Empty text prints nothing, so a field that is unset and one that is empty look the same. Use
    // `word` where the difference in place matters.
    void str(const char* key, const std::string& text) {
        if (text.empty()) return;
        out += ' ';
        out += key;
        out += '=';
        value(text);
    }
    void flag(const char* key, bool value) {
        if (!value) return;
        out += ' ';
        out += key;
    }
    // Zero is treated as unset and left out; a value for which 0 is meaningful has to be written
    // directly, as TupleIndexExpr does with its index.
    void num(const char* key, long long value) {
        if (value == 0) return;
        out += ' ';
        out += key;
        out += '=' + std::to_string(value);
    }
    // The pair 0:0 means unset. Without layout the key alone remains, so two trees still differ if
    // one has the position and the other does not.
    void pos_field(const char* key, int32_t line, int32_t column) {
        if (line == 0 && column == 0) return;
        if (!layout_) return flag(key, true);
        out += ' ';
        out += key;
        out += '=' + std::to_string(line) + ":" + std::to_string(column);
    }
    // An empty list prints nothing, but an empty entry inside a list shows as "", so the number of
    // entries stays visible.
    void strs(const char* key, const std::vector<std::string>& values) {
        if (values.empty()) return;
        out += ' ';
        out += key;
        out += "=[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) out += ' ';
            value(values[i]);
        }
        out += ']';
    }
    // An unlabelled child; a null one prints as "null" so field order stays readable.
    void child(const AstNode* n) {
        out += ' ';
        if (n) node(n); else out += "null";
    }
    // Unlike `child`, this leaves a null node out entirely: the key already tells which field is
    // present, so no placeholder is needed.
    void labelled(const char* key, const AstNode* n) {
        if (!n) return;
        out += ' ';
        out += key;
        out += '=';
        node(n);
    }
    // Arguments, each prefixed by its label when it has one.
    void args(const AstExprList& list, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            out += ' ';
            // The list of names may be shorter than the arguments, or hold empty names for those
            // without a label. With names "" and "b", two arguments come out as ` (...) b:(...)`.
            if (i < names.size() && !names[i].empty()) out += text_value(names[i]) + ":";
            if (list[i]) node(list[i].get()); else out += "null";
        }
    }
    void children(const AstExprList& list) {
        for (const auto& e : list) child(e.get());
    }
    // Gives `name@line:column:type`, or `name:type` without layout. The type is left out if it is
    // empty.
    void binding(const Binding& b) {
        out += text_value(b.name);
        at(b.line, b.column);
        if (!b.type_text.empty()) out += ":" + text_value(b.type_text);
    }
    void bindings(const char* key, const std::vector<Binding>& list) {
        if (list.empty()) return;
        out += ' ';
        out += key;
        out += "=[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) out += ' ';
            binding(list[i]);
        }
        out += ']';
    }
    // Also used for trait methods and for the constants of an impl. Each entry brings its own
    // leading space, and an empty name or type prints as "" so that the two keep their places.
    void params(const std::vector<Param>& list) {
        for (const Param& p : list) {
            out += " (Param";
            position(p.line, p.column);
            out += ' ' + text_value(p.name);
            out += ' ' + text_value(p.type_text);
            labelled("default", p.default_value.get());
            out += ')';
        }
    }
    void type_params(const std::vector<TypeParam>& list) {
        if (list.empty()) return;
        // With layout every entry is printed as stored, with its position, so a name that occurs
        // twice shows twice. Without layout the entries have to be merged, because their number
        // depends on where the bounds were written.
        if (!layout_) return merged_bounds(list);
        out += " bounds=[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) out += ' ';
            out += text_value(list[i].name) + "@" + std::to_string(list[i].line) + ":" +
                   std::to_string(list[i].column) + ":";
            for (std::size_t j = 0; j < list[i].bounds.size(); ++j) {
                if (j) out += '+';
                out += text_value(list[i].bounds[j]);
            }
        }
        out += ']';
    }
    // The bounds of each name in one entry, names in order of first appearance: a bound
    // written in a `where` clause may be printed in the parameter list.
    void merged_bounds(const std::vector<TypeParam>& list) {
        std::vector<std::pair<std::string, std::string>> merged;
        for (const TypeParam& param : list) {
            // A linear search keeps the order of first appearance. Entries T with A, U with B and
            // T with C give `bounds=[T:A+C U:B]`; a name without bounds prints as `T:`.
            std::size_t k = 0;
            while (k < merged.size() && merged[k].first != param.name) ++k;
            // If no entry matched, k equals the old size and thus indexes the entry just added, so
            // the loop below works for both cases.
            if (k == merged.size()) merged.emplace_back(param.name, "");
            for (const std::string& bound : param.bounds) {
                if (!merged[k].second.empty()) merged[k].second += '+';
                merged[k].second += text_value(bound);
            }
        }
        out += " bounds=[";
        for (std::size_t i = 0; i < merged.size(); ++i) {
            if (i) out += ' ';
            out += text_value(merged[i].first) + ":" + merged[i].second;
        }
        out += ']';
    }
    void fields(const std::vector<FieldDecl>& list) {
        for (const FieldDecl& f : list) {
            out += " (Field";
            position(f.line, f.column);
            out += ' ' + text_value(f.name);
            out += ' ' + text_value(f.type_text);
            flag("pub", f.is_pub);
            labelled("default", f.default_value.get());
            out += ')';
        }
    }
    // Only the end line depends on the layout setting. The documentation text, module name and
    // source file are printed in both modes, so trees that differ in one of them compare as
    // different.
    void decl_common(const AstDecl& d) {
        str("doc", d.doc);
        line_number("end", d.end_line);
        str("module_name", d.module_name);
        str("source_file", d.source_file);
    }
    void arm(const MatchArm& a);
    // A chain link's own fields, returning its spine child; then the rest of the link.
    const AstNode* chain_head(const AstNode* n);
    void chain_tail(const AstNode* n);
    void decl(const AstNode* n);
    void stmt(const AstNode* n);
    void destructure(const AstDestructureStmt* s);
    void expr(const AstNode* n);
};

// Operator and call chains are left-deep and may be tens of thousands of links long:
// the heads of the links are printed going down the spine, the rest of each link
// (right operand or arguments, closing parenthesis) coming back up, both by loops.
const AstNode* Printer::chain_head(const AstNode* n) {
    if (n->kind == AstNodeKind::BinaryExpr) {
        auto* e = static_cast<const AstBinaryExpr*>(n);
        open("BinaryExpr", *e);
        // Operators that contain `=` come out quoted, such as "==", because that character
        // separates keys from values.
        word(e->op);
        str("operator_method", e->operator_method);
        return e->lhs.get();
    }
    auto* e = static_cast<const AstMethodCallExpr*>(n);
    open("MethodCallExpr", *e);
    word(e->method);
    str("type_args", e->type_args);
    str("receiver_type", e->receiver_type);
    str("lookup_type", e->lookup_type);
    flag("via_bound", e->via_bound);
    flag("dyn_call", e->is_dyn_call);
    flag("mutates_receiver", e->mutates_receiver);
    flag("calls_field_fn", e->calls_field_fn);
    return e->receiver.get();
}

// Writes what follows the spine child of the same link and closes the link, so it has to run once
// for each chain_head, in reverse order.
void Printer::chain_tail(const AstNode* n) {
    if (n->kind == AstNodeKind::BinaryExpr) {
        child(static_cast<const AstBinaryExpr*>(n)->rhs.get());
    } else {
        auto* e = static_cast<const AstMethodCallExpr*>(n);
        args(e->args, e->arg_names);
    }
    close();
}

// Prints any node, null included. For `a + b + c` the spine holds the outer and then the inner
// addition: both heads are written, then `a`, then the tail of the inner one with `b`, and last
// the outer one with `c`. Other kinds of nesting do recurse, so their depth uses the call stack.
void Printer::node(const AstNode* n) {
    std::vector<const AstNode*> spine;
    while (n != nullptr && (n->kind == AstNodeKind::BinaryExpr || n->kind == AstNodeKind::MethodCallExpr)) {
        spine.push_back(n);
        n = chain_head(n);
        // Stands for the space `child` would write before the spine child, so the text is the same
        // as a recursive walk would give.
        out += ' ';
    }
    if (n == nullptr) {
        out += "null";
    } else {
        const int kind = static_cast<int>(n->kind);
        // The order of AstNodeKind matters here: declarations come first, up to TypeAliasDecl,
        // then statements up to LoopStmt, then expressions. A new kind placed in the wrong range
        // would reach a switch that does not know it and print as `(?)`.
        if (kind <= static_cast<int>(AstNodeKind::TypeAliasDecl)) decl(n);
        else if (kind <= static_cast<int>(AstNodeKind::LoopStmt)) stmt(n);
        else expr(n);
    }
    // Counts down with an unsigned index: the test happens before the decrement, so the loop ends
    // after link 0 and does nothing for an empty spine.
    for (std::size_t i = spine.size(); i-- > 0;) chain_tail(spine[i]);
}

// The kind alone selects the cast, so a node's `kind` must agree with its real type; nothing is
// checked at run time.
void Printer::decl(const AstNode* n) {
    switch (n->kind) {
        case AstNodeKind::Module: {
            auto* m = static_cast<const AstModule*>(n);
            open("Module", *m);
            word(m->name);
            for (const auto& d : m->decls) child(d.get());
            return close();
        }
        case AstNodeKind::ImportDecl: {
            auto* d = static_cast<const AstImportDecl*>(n);
            open("ImportDecl", *d);
            word(d->path);
            str("file", d->file);
            flag("is_file", d->is_file);
            decl_common(*d);
            return close();
        }
        case AstNodeKind::UseDecl: {
            auto* d = static_cast<const AstUseDecl*>(n);
            open("UseDecl", *d);
            word(d->path);
            strs("names", d->names);
            str("alias", d->alias);
            flag("glob", d->is_glob);
            flag("pub", d->is_pub);
            decl_common(*d);
            return close();
        }
        case AstNodeKind::FuncDecl: {
            auto* f = static_cast<const AstFuncDecl*>(n);
            open("FuncDecl", *f);
            // The name goes through `word` and therefore shows even if it is empty. Nearly
            // everything after it appears just when set, so a plain function stays short.
            word(f->name);
            str("receiver", f->receiver);
            strs("type_params", f->type_params);
            strs("lifetimes", f->lifetimes);
            type_params(f->bounds);
            params(f->params);
            str("ret", f->return_type);
            flag("pub", f->is_pub);
            flag("async", f->is_async);
            flag("static", f->is_static);
            flag("test", f->is_test);
            flag("should_panic", f->should_panic);
            str("expected_panic", f->expected_panic);
            flag("ignored", f->is_ignored);
            str("ignore_reason", f->ignore_reason);
            strs("tags", f->tags);
            // The position of the attribute is a line number and may change with formatting, so
            // without layout it only shows whether there was an attribute line.
            line_number("attr_line", f->attr_line);
            flag("extern", f->is_extern);
            flag("variadic", f->is_variadic);
            strs("includes", f->includes);
            strs("links", f->links);
            line_number("extern_block_line", f->extern_block_line);
            flag("self", f->has_self);
            flag("self_mut", f->self_mut);
            flag("self_ref", f->self_ref);
            flag("implicit_ret", f->implicit_return_type);
            flag("implicit_main", f->is_implicit_main);
            decl_common(*f);
            // A function without a body has no `body=` at all, which differs from an empty body,
            // printed as a BlockStmt without children.
            labelled("body", f->body.get());
            return close();
        }
        case AstNodeKind::GlobalVarDecl: {
            auto* g = static_cast<const AstGlobalVarDecl*>(n);
            open("GlobalVarDecl", *g);
            decl_common(*g);
            child(g->var.get());
            return close();
        }
        case AstNodeKind::StructDecl: {
            auto* s = static_cast<const AstStructDecl*>(n);
            open("StructDecl", *s);
            word(s->name);
            strs("type_params", s->type_params);
            strs("lifetimes", s->lifetimes);
            flag("pub", s->is_pub);
            flag("tuple", s->is_tuple);
            flag("unit", s->is_unit);
            flag("extern", s->is_extern);
            strs("includes", s->includes);
            decl_common(*s);
            fields(s->fields);
            return close();
        }
        case AstNodeKind::EnumDecl: {
            auto* e = static_cast<const AstEnumDecl*>(n);
            open("EnumDecl", *e);
            word(e->name);
            strs("type_params", e->type_params);
            flag("pub", e->is_pub);
            flag("variant_keyword", e->is_variant_keyword);
            decl_common(*e);
            for (const EnumVariant& v : e->variants) {
                out += " (Variant";
                position(v.line, v.column);
                out += ' ' + text_value(v.name);
                // Keeps a value given in the source apart from one that was not: the first prints
                // as ` =5`, the second as ` value=5`. Neither goes through `num`, so 0 is shown as
                // well.
                if (v.has_value) out += " =" + std::to_string(v.value);
                else out += " value=" + std::to_string(v.value);
                strs("tuple", v.tuple_types);
                fields(v.fields);
                out += ')';
            }
            return close();
        }
        case AstNodeKind::TraitDecl: {
            auto* t = static_cast<const AstTraitDecl*>(n);
            open("TraitDecl", *t);
            word(t->name);
            flag("pub", t->is_pub);
            decl_common(*t);
            // Associated types come before the methods, whatever their order in the source; with
            // layout the positions still tell the order.
            for (const TraitAssocType& a : t->assoc_types) {
                out += " (AssocType";
                position(a.line, a.column);
                out += ' ' + text_value(a.name) + ')';
            }
            for (const TraitMethod& m : t->methods) {
                out += " (TraitMethod";
                position(m.line, m.column);
                out += ' ' + text_value(m.name);
                params(m.params);
                str("ret", m.return_type);
                flag("self", m.has_self);
                flag("self_mut", m.self_mut);
                flag("self_ref", m.self_ref);
                // A method that is only declared has no `default=`, so it differs from one with an
                // empty default body.
                labelled("default", m.default_body.get());
                out += ')';
            }
            return close();
        }
        case AstNodeKind::ImplDecl: {
            auto* i = static_cast<const AstImplDecl*>(n);
            open("ImplDecl", *i);
            str("trait", i->trait_name);
            str("type", i->type_name);
            str("type_text", i->type_text);
            strs("type_params", i->type_params);
            bindings("assoc_types", i->assoc_types);
            decl_common(*i);
            if (!i->assoc_consts.empty()) {
                out += " consts=[";
                // `params` begins each entry with a space, and the closing text adds one too,
                // which gives `consts=[ (Param ...) ]`.
                params(i->assoc_consts);
                out += " ]";
            }
            for (const auto& m : i->methods) child(m.get());
            return close();
        }
        case AstNodeKind::TypeAliasDecl: {
            auto* a = static_cast<const AstTypeAliasDecl*>(n);
            open("TypeAliasDecl", *a);
            word(a->name);
            word(a->target);
            strs("type_params", a->type_params);
            flag("pub", a->is_pub);
            decl_common(*a);
            return close();
        }
        default:
            out += "(?)";
    }
}

// Handles the kinds after TypeAliasDecl up to LoopStmt. Each case closes its own parenthesis,
// except for the chain of ifs, which closes them together.
void Printer::stmt(const AstNode* n) {
    switch (n->kind) {
        case AstNodeKind::BlockStmt: {
            auto* b = static_cast<const AstBlockStmt*>(n);
            open("BlockStmt", *b);
            line_number("end", b->end_line);
            // A null entry in the block prints as `null` and is not skipped, so the later
            // statements keep their places.
            for (const auto& s : b->stmts) child(s.get());
            return close();
        }
        case AstNodeKind::IfStmt: {
            auto* s = static_cast<const AstIfStmt*>(n);
            // An else-if chain is printed link by link, without recursion.
            std::size_t links = 0;
            while (true) {
                ++links;
                open("IfStmt", *s);
                if (s->is_if_let) {
                    // Written without `str`, so the pattern shows even with an empty name and
                    // marks the statement as an `if let`.
                    out += " let=" + text_value(s->pattern_name);
                    str("binding", s->binding);
                }
                flag("moves_subject", s->moves_subject);
                labelled("cond", s->cond.get());
                labelled("subject", s->subject.get());
                labelled("then", s->then_block.get());
                const AstStmt* rest = s->else_branch.get();
                if (rest != nullptr && rest->kind == AstNodeKind::IfStmt) {
                    // `labelled` would write the same key, but would go through `node` and
                    // recurse; open then supplies the parenthesis on the next round.
                    out += " else=";
                    s = static_cast<const AstIfStmt*>(rest);
                    continue;
                }
                labelled("else", rest);
                break;
            }
            out.append(links, ')');
            return;
        }
        case AstNodeKind::WhileStmt: {
            auto* s = static_cast<const AstWhileStmt*>(n);
            open("WhileStmt", *s);
            if (s->is_while_let) {
                out += " let=" + text_value(s->pattern_name);
                str("binding", s->binding);
            }
            // The ordinary condition and the subject of `while let` are both tried; a null one
            // leaves no trace in the text.
            labelled("cond", s->cond.get());
            labelled("subject", s->subject.get());
            labelled("body", s->body.get());
            return close();
        }
        case AstNodeKind::ForStmt: {
            auto* s = static_cast<const AstForStmt*>(n);
            open("ForStmt", *s);
            labelled("init", s->init.get());
            labelled("cond", s->cond.get());
            labelled("step", s->step.get());
            labelled("body", s->body.get());
            return close();
        }
        case AstNodeKind::ForInStmt: {
            auto* s = static_cast<const AstForInStmt*>(n);
            open("ForInStmt", *s);
            str("var", s->var_name);
            flag("tuple", s->is_tuple);
            strs("names", s->tuple_names);
            flag("elem_holds_resource", s->elem_holds_resource);
            flag("consumes_iterable", s->consumes_iterable);
            labelled("iterable", s->iterable.get());
            labelled("body", s->body.get());
            return close();
        }
        case AstNodeKind::BreakStmt: {
            auto* s = static_cast<const AstBreakStmt*>(n);
            open("BreakStmt", *s);
            flag("carries_loop_value", s->carries_loop_value);
            // A `break` without a value prints no child, so it does not look like one whose value
            // is missing from the tree.
            if (s->value) child(s->value.get());
            return close();
        }
        case AstNodeKind::ContinueStmt: {
            auto* s = static_cast<const AstContinueStmt*>(n);
            open("ContinueStmt", *s);
            return close();
        }
        case AstNodeKind::DeferStmt: {
            auto* s = static_cast<const AstDeferStmt*>(n);
            open("DeferStmt", *s);
            flag("single", s->single_statement);
            child(s->body.get());
            return close();
        }
        case AstNodeKind::AssignStmt: {
            auto* s = static_cast<const AstAssignStmt*>(n);
            open("AssignStmt", *s);
            if (!s->target_name.empty()) word(s->target_name);
            // A plain `=` is the normal case and is left out; another operator is shown, in quotes
            // if it contains `=`.
            if (s->op != "=") out += " op=" + text_value(s->op);
            str("operator_method", s->operator_method);
            labelled("target", s->target.get());
            child(s->value.get());
            return close();
        }
        case AstNodeKind::VarDeclStmt: {
            // A destructuring shares the kind of a declaration.
            if (auto* d = dynamic_cast<const AstDestructureStmt*>(n)) return destructure(d);
            auto* s = static_cast<const AstVarDeclStmt*>(n);
            open("VarDeclStmt", *s);
            // Name and type are joined without a key. A declaration with an empty type_text prints
            // as `x:""`, so it differs from one whose text says `auto`.
            out += ' ' + text_value(s->name) + ":" + text_value(s->type_text);
            flag("mut", s->is_mut);
            flag("const", s->is_const);
            flag("generated", s->is_generated);
            flag("holds_drop", s->holds_drop);
            if (s->init) child(s->init.get());
            return close();
        }
        case AstNodeKind::ScopeStmt: {
            auto* s = static_cast<const AstScopeStmt*>(n);
            open("ScopeStmt", *s);
            word(s->name);
            child(s->value.get());
            // The formatter prints only the name and value of a scope statement, but the tree also
            // shows a body if the node holds one.
            labelled("body", s->body.get());
            return close();
        }
        case AstNodeKind::ReturnStmt: {
            auto* s = static_cast<const AstReturnStmt*>(n);
            open("ReturnStmt", *s);
            flag("implicit", s->is_implicit);
            if (s->value) child(s->value.get());
            return close();
        }
        case AstNodeKind::ExprStmt: {
            auto* s = static_cast<const AstExprStmt*>(n);
            open("ExprStmt", *s);
            if (s->expr) child(s->expr.get());
            return close();
        }
        case AstNodeKind::LoopStmt: {
            auto* s = static_cast<const AstLoopStmt*>(n);
            open("LoopStmt", *s);
            child(s->body.get());
            return close();
        }
        default:
            out += "(?)";
    }
}

// The three flags tell the forms `{a, b}`, `(a, b)` and the field pattern apart; with none of them
// set it is the form in square brackets.
void Printer::destructure(const AstDestructureStmt* s) {
    open("DestructureStmt", *s);
    flag("brace", s->is_brace);
    flag("tuple", s->is_tuple);
    flag("field", s->is_field_pattern);
    str("type", s->type_text);
    bindings("bind", s->bindings);
    if (s->init) child(s->init.get());
    close();
}

// An arm is not a node of its own, so it is written here by hand, with the leading space and both
// parentheses.
void Printer::arm(const MatchArm& a) {
    out += " (Arm";
    position(a.line, a.column);
    str("subject", a.subject_name);
    // Alternatives are listed in brackets in their stored order. Arms without patterns, such as
    // those that carry just a condition, omit the list.
    if (!a.patterns.empty()) {
        out += " patterns=[";
        for (std::size_t i = 0; i < a.patterns.size(); ++i) {
            if (i) out += ' ';
            if (a.patterns[i]) node(a.patterns[i].get()); else out += "null";
        }
        out += ']';
    }
    labelled("cond", a.condition.get());
    pos_field("guard_at", a.guard_line, a.guard_column);
    labelled("guard", a.guard);
    num("bindings", static_cast<long long>(a.binding_count));
    flag("value_wrapped", a.value_wrapped);
    // The shape is a separate compact text and does not pass through `value`: it is not quoted,
    // and numbers in its names are kept in both modes.
    if (a.shape) out += " shape=" + print_shape(*a.shape);
    labelled("value", a.value.get());
    labelled("body", a.body.get());
    out += ')';
}

// Takes the kinds after the last statement kind. BinaryExpr and MethodCallExpr have no case here
// because `node` handles them on its spine before calling this.
void Printer::expr(const AstNode* n) {
    switch (n->kind) {
        case AstNodeKind::IdentifierExpr: {
            auto* e = static_cast<const AstIdentifierExpr*>(n);
            open("IdentifierExpr", *e);
            word(e->name);
            flag("builtin_global", e->is_builtin_global);
            flag("unit_struct", e->is_unit_struct);
            flag("none_literal", e->is_none_literal);
            return close();
        }
        case AstNodeKind::LiteralExpr: {
            auto* e = static_cast<const AstLiteralExpr*>(n);
            open("LiteralExpr", *e);
            literal(e->text);
            // Since the text is quoted for each literal, the flags are what separates the number 1
            // from the string "1" and from a character.
            flag("string", e->is_string);
            flag("char", e->is_char);
            return close();
        }
        case AstNodeKind::CallExpr: {
            auto* e = static_cast<const AstCallExpr*>(n);
            open("CallExpr", *e);
            word(e->callee);
            str("type_args", e->type_args);
            flag("brace", e->brace_form);
            flag("tuple_struct_ctor", e->is_tuple_struct_ctor);
            str("inferred_type", e->inferred_type);
            args(e->args, e->arg_names);
            return close();
        }
        case AstNodeKind::UnaryExpr: {
            auto* e = static_cast<const AstUnaryExpr*>(n);
            open("UnaryExpr", *e);
            word(e->op);
            flag("derefs_reference", e->derefs_reference);
            flag("derefs_box", e->derefs_box);
            flag("derefs_arc", e->derefs_arc);
            child(e->operand.get());
            return close();
        }
        case AstNodeKind::IndexExpr: {
            auto* e = static_cast<const AstIndexExpr*>(n);
            open("IndexExpr", *e);
            child(e->base.get());
            child(e->index.get());
            return close();
        }
        case AstNodeKind::ArrayLiteralExpr: {
            auto* e = static_cast<const AstArrayLiteralExpr*>(n);
            open("ArrayLiteralExpr", *e);
            flag("vec", e->is_vec);
            str("elem_type", e->elem_type);
            flag("holds_resource", e->holds_resource);
            // The form with a repeated value uses the two labelled children, while a list of
            // elements uses unlabelled ones, so `[x; y]` cannot be mistaken for `[x, y]`.
            labelled("repeat", e->repeat_value.get());
            labelled("count", e->repeat_count.get());
            children(e->elements);
            return close();
        }
        case AstNodeKind::JsonObjectExpr: {
            auto* e = static_cast<const AstJsonObjectExpr*>(n);
            open("JsonObjectExpr", *e);
            for (const JsonEntry& entry : e->entries) {
                // Keys are quoted without testing whether they need it, and the numbers in them
                // are not removed, since a key is data.
                out += ' ' + quoted(entry.key) + ":";
                if (entry.value) node(entry.value.get()); else out += "null";
            }
            return close();
        }
        case AstNodeKind::MemberAccessExpr: {
            auto* e = static_cast<const AstMemberAccessExpr*>(n);
            open("MemberAccessExpr", *e);
            word(e->member);
            num("deref_count", e->deref_count);
            flag("through_arc", e->through_arc);
            child(e->object.get());
            return close();
        }
        case AstNodeKind::StructLiteralExpr: {
            auto* e = static_cast<const AstStructLiteralExpr*>(n);
            open("StructLiteralExpr", *e);
            word(e->type_name);
            flag("named", e->named_fields);
            for (const FieldInit& f : e->fields) {
                out += " (FieldInit";
                position(f.line, f.column);
                // Values given by position have no name, and the entry then consists of the value
                // alone.
                if (!f.name.empty()) word(f.name);
                child(f.value.get());
                out += ')';
            }
            labelled("base", e->base.get());
            return close();
        }
        case AstNodeKind::ScopeAccessExpr: {
            auto* e = static_cast<const AstScopeAccessExpr*>(n);
            open("ScopeAccessExpr", *e);
            out += " scope=" + text_value(e->scope) + " member=" + text_value(e->member);
            str("resolved_type", e->resolved_type);
            return close();
        }
        case AstNodeKind::SelfExpr:
            // There are no fields of its own to read, so the node is passed on without a cast.
            open("SelfExpr", *n);
            return close();
        case AstNodeKind::MatchExpr: {
            auto* e = static_cast<const AstMatchExpr*>(n);
            open("MatchExpr", *e);
            flag("when", e->is_when);
            // Zero, the value for a match that was not made from something else, is left out.
            // `origin=1` and `origin=2` are the ones the formatter prints back as `if let` and
            // `while let`.
            num("origin", e->match_origin);
            flag("catch_all", e->has_catch_all);
            // Printed inverted, so that the usual case, with coverage checked, adds nothing to the
            // text.
            flag("no_coverage", !e->check_coverage);
            pos_field("pattern", e->pattern_line, e->pattern_column);
            // Positions inside the match are layout too: without it just the words `pattern` and
            // `assign` remain, and only if the positions are set.
            pos_field("assign", e->assign_line, e->assign_column);
            flag("statement", e->is_statement);
            flag("subject_holds_drop", e->subject_holds_drop);
            flag("subject_by_value", e->subject_by_value);
            str("numeric_type", e->numeric_type);
            child(e->subject.get());
            for (const MatchArm& a : e->arms) arm(a);
            return close();
        }
        case AstNodeKind::ClosureExpr: {
            auto* e = static_cast<const AstClosureExpr*>(n);
            open("ClosureExpr", *e);
            // The field says "by reference" but the text says `move`, so the flag is turned round.
            flag("move", !e->by_ref);
            // Tests the flag and not the list, so an empty capture list prints `captures=[]` and
            // stays distinct from none at all.
            if (e->has_capture_list) {
                out += " captures=[";
                for (std::size_t i = 0; i < e->captures.size(); ++i) {
                    if (i) out += ' ';
                    const Capture& c = e->captures[i];
                    // Mode 0 gives `&x`, mode 2 gives `move x`, and any other mode the bare name.
                    out += (c.mode == 0 ? "&" : c.mode == 2 ? "move " : "") + text_value(c.name);
                }
                out += ']';
            }
            bindings("params", e->params);
            str("ret", e->return_type);
            flag("c_callback", e->is_c_callback);
            // A closure has either an expression or a block as its body; different keys keep
            // `body=` and `block=` apart.
            labelled("body", e->body_expr.get());
            labelled("block", e->body_block.get());
            return close();
        }
        case AstNodeKind::TryExpr: {
            auto* e = static_cast<const AstTryExpr*>(n);
            open("TryExpr", *e);
            child(e->operand.get());
            return close();
        }
        case AstNodeKind::OptionalChainExpr: {
            auto* e = static_cast<const AstOptionalChainExpr*>(n);
            open("OptionalChainExpr", *e);
            word(e->member);
            // Separates a call without arguments from a plain member access, which would otherwise
            // print the same.
            flag("call", e->is_call);
            child(e->object.get());
            args(e->args, e->arg_names);
            return close();
        }
        case AstNodeKind::NullCoalesceExpr: {
            auto* e = static_cast<const AstNullCoalesceExpr*>(n);
            open("NullCoalesceExpr", *e);
            child(e->lhs.get());
            child(e->rhs.get());
            return close();
        }
        case AstNodeKind::AwaitExpr: {
            auto* e = static_cast<const AstAwaitExpr*>(n);
            open("AwaitExpr", *e);
            child(e->operand.get());
            return close();
        }
        case AstNodeKind::RangeExpr: {
            auto* e = static_cast<const AstRangeExpr*>(n);
            open("RangeExpr", *e);
            flag("inclusive", e->inclusive);
            str("elem_type", e->elem_type);
            labelled("start", e->start.get());
            labelled("end", e->end.get());
            return close();
        }
        case AstNodeKind::TupleExpr: {
            auto* e = static_cast<const AstTupleExpr*>(n);
            open("TupleExpr", *e);
            children(e->elements);
            return close();
        }
        case AstNodeKind::TupleIndexExpr: {
            auto* e = static_cast<const AstTupleIndexExpr*>(n);
            open("TupleIndexExpr", *e);
            // The index is written directly because `num` would drop 0, and the first element
            // would then look like a missing index.
            out += ' ' + std::to_string(e->index);
            flag("struct_field", e->is_struct_field);
            child(e->object.get());
            return close();
        }
        case AstNodeKind::NoneExpr:
            open("NoneExpr", *n);
            return close();
        case AstNodeKind::OptionPattern: {
            auto* e = static_cast<const AstOptionPattern*>(n);
            open("OptionPattern", *e);
            word(e->name);
            str("binding", e->binding);
            return close();
        }
        case AstNodeKind::EnumPattern: {
            auto* e = static_cast<const AstEnumPattern*>(n);
            open("EnumPattern", *e);
            // The two parts are joined before quoting, so they form one word; an empty enum name
            // leaves `::` in front of the variant.
            word(e->enum_name + "::" + e->variant);
            flag("braces", !e->is_tuple);
            strs("tuple", e->tuple_bindings);
            if (!e->field_bindings.empty()) {
                out += " fields=[";
                for (std::size_t i = 0; i < e->field_bindings.size(); ++i) {
                    if (i) out += ' ';
                    // Each pair prints both halves, even if they are equal, so the short and the
                    // long way of writing a field binding give the same text.
                    out += text_value(e->field_bindings[i].first) + ":" + text_value(e->field_bindings[i].second);
                }
                out += ']';
            }
            return close();
        }
        case AstNodeKind::CastExpr: {
            auto* e = static_cast<const AstCastExpr*>(n);
            open("CastExpr", *e);
            word(e->type_text);
            child(e->operand.get());
            return close();
        }
        case AstNodeKind::IfExpr: {
            auto* e = static_cast<const AstIfExpr*>(n);
            // Same scheme as for the if statement: the links are counted and closed together, so a
            // long chain of conditions does not deepen the call stack.
            std::size_t links = 0;
            while (true) {
                ++links;
                open("IfExpr", *e);
                child(e->cond.get());
                child(e->then_branch.get());
                const AstExpr* rest = e->else_branch.get();
                if (rest != nullptr && rest->kind == AstNodeKind::IfExpr) {
                    // Takes the place of the space that `child` writes before a node. A missing
                    // final branch goes through `child` below and prints as `null`.
                    out += ' ';
                    e = static_cast<const AstIfExpr*>(rest);
                    continue;
                }
                child(rest);
                break;
            }
            out.append(links, ')');
            return;
        }
        case AstNodeKind::SliceExpr: {
            auto* e = static_cast<const AstSliceExpr*>(n);
            open("SliceExpr", *e);
            flag("inclusive", e->inclusive);
            child(e->base.get());
            labelled("start", e->start.get());
            labelled("end", e->end.get());
            return close();
        }
        case AstNodeKind::OrExpr: {
            auto* e = static_cast<const AstOrExpr*>(n);
            open("OrExpr", *e);
            str("binding", e->binding);
            child(e->value.get());
            // The fallback can be a statement, a block or an expression, and its key shows which
            // one it was.
            labelled("stmt", e->fallback_stmt.get());
            labelled("block", e->fallback_block.get());
            labelled("expr", e->fallback_expr.get());
            return close();
        }
        case AstNodeKind::BlockExpr: {
            auto* e = static_cast<const AstBlockExpr*>(n);
            open("BlockExpr", *e);
            flag("loop", e->is_loop);
            flag("has_value", e->has_value);
            str("value_type", e->value_type);
            child(e->block.get());
            return close();
        }
        default:
            out += "(?)";
            return;
    }
}

// Writes a pattern's shape recursively. A nameless kind 0 is `_`, and a tuple shape `Some` with
// one such argument is `Some(_)`. A struct shape `P` with a field x and a rest is `P{x:_,..}`. The
// recursion goes as deep as the patterns are nested.
void shape_text(const PatShape& shape, std::string& out) {
    if (shape.kind == 0 && shape.name.empty() && shape.args.empty() && !shape.has_rest) {
        out += '_';
        return;
    }
    // A kind 0 shape that has a name keeps the underscore in front of it, so `_n` is told apart
    // from a shape of another kind named `n`.
    out += shape.kind == 0 ? "_" + shape.name : shape.name;
    // A struct shape keeps its braces even without fields, as `P{}`; the other form drops its
    // parentheses if there is nothing to put in them.
    if (shape.is_struct) {
        out += '{';
        for (std::size_t i = 0; i < shape.args.size(); ++i) {
            if (i) out += ',';
            // field_names may be shorter than the arguments; those beyond it are written without a
            // name.
            if (i < shape.field_names.size()) out += shape.field_names[i] + ":";
            shape_text(shape.args[i], out);
        }
        if (shape.has_rest) out += shape.args.empty() ? ".." : ",..";
        out += '}';
    } else if (!shape.args.empty() || shape.has_rest) {
        out += '(';
        for (std::size_t i = 0; i < shape.args.size(); ++i) {
            if (i) out += ',';
            shape_text(shape.args[i], out);
        }
        // The comma depends on whether arguments came before: `(..)` alone, but `(_,..)` after
        // one. The rest mark is written last, so its position among the arguments is not recorded.
        if (shape.has_rest) out += shape.args.empty() ? ".." : ",..";
        out += ')';
    }
}

}  // namespace

// The full form, with positions, line numbers and generated numbers. Two sources that differ just
// in line breaks give different texts here.
std::string print_tree(const AstNode* node) {
    if (!node) return "null";
    Printer printer(true);
    printer.node(node);
    return printer.out;
}

std::string print_shape(const PatShape& shape) {
    std::string out;
    shape_text(shape, out);
    return out;
}

// The form for comparing trees across a change of layout. Moved lines and renumbered `__pat_`
// names do not show, whereas a changed name, operator, literal or documentation text does.
std::string print_tree_without_layout(const AstNode* node) {
    if (!node) return "null";
    Printer printer(false);
    printer.node(node);
    return printer.out;
}

}  // namespace kest::fmt
