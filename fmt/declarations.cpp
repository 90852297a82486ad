// Declarations: structs, enums, traits, impls, uses, imports, aliases, globals and functions
// with their attributes and generic lists.
#include <algorithm>

#include "fmt/formatter.h"

namespace kest::fmt {

using namespace kest::frontend;

namespace {

struct TraitItem {
    int32_t line = 0;
    const TraitAssocType* assoc_type = nullptr;
    const TraitMethod* method = nullptr;
};

// Exactly one of the three pointers is set, and it tells which form to print. They point into the
// impl node, which has to outlive the list.
struct ImplItem {
    int32_t line = 0;
    const Binding* assoc_type = nullptr;
    const Param* constant = nullptr;
    const AstFuncDecl* method = nullptr;
};

// Strict order of source positions; a node at the very same line and column is not before itself.
// impl_decl and func_decl use it with opposite results to split one list of bounds between them.
bool before(int32_t line, int32_t column, const AstNode& node) {
    return line < node.line || (line == node.line && column < node.column);
}

// The '&' goes in front of the rest: with all three flags set the text is "&mut self", without
// `self_ref` it is "mut self".
std::string receiver_text(bool has_self, bool self_mut, bool self_ref) {
    if (!has_self) return "";
    std::string text = self_mut ? "mut self" : "self";
    return self_ref ? "&" + text : text;
}

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// An empty list gives an empty string, and no separator is written after the last item.
std::string join_strings(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// Returns the "<...>" list and writes the where clause to `where_clause`, overwriting what it
// held. Parameters {T, U} with bounds T: A, T: B and V: C give "<T: A + B, U>" and " where V: C".
// Several entries for one name are merged.
std::string format_generics(const std::vector<std::string>& lifetimes, const std::vector<std::string>& type_params,
                            const std::vector<TypeParam>& bounds, std::string& where_clause) {
    std::vector<std::string> entries(lifetimes);
    for (const std::string& name : type_params) {
        std::vector<std::string> traits;
        for (const TypeParam& bound : bounds) {
            if (bound.name == name) traits.insert(traits.end(), bound.bounds.begin(), bound.bounds.end());
        }
        entries.push_back(traits.empty() ? name : name + ": " + join_strings(traits, " + "));
    }
    std::vector<std::string> where_entries;
    for (const TypeParam& bound : bounds) {
        // A bound whose name is not declared in this list has no place between the angle brackets,
        // so it can only be written in the where clause.
        if (std::find(type_params.begin(), type_params.end(), bound.name) == type_params.end()) {
            where_entries.push_back(bound.name + ": " + join_strings(bound.bounds, " + "));
        }
    }
    // Carries its own leading space, so callers append it as it is, whether or not it is empty.
    where_clause = where_entries.empty() ? "" : " where " + join_strings(where_entries, ", ");
    return entries.empty() ? "" : "<" + join_strings(entries, ", ") + ">";
}

// Escapes tab, line feed, quote and backslash, and copies other bytes unchanged. A line feed in
// the value therefore cannot split the attribute over two lines.
std::string quote_attribute_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Ends with a line feed and the indentation, so whatever is appended next begins at the right
// column. The caller has to supply the indentation of the attribute itself. With no items nothing
// is written.
void format_attribute(std::string& out, const std::string& indentation, const std::string& name,
                      const std::vector<std::string>& items) {
    if (items.empty()) return;
    std::vector<std::string> quoted;
    for (const std::string& item : items) quoted.push_back(quote_attribute_string(item));
    out += "#[" + name + "(" + join_strings(quoted, ", ") + ")]\n" + indentation;
}

std::string Formatter::close_body(int32_t end_line, std::string text) {
    // Comments still waiting above the closing brace are printed inside the body. An `end_line` of
    // 0 leaves them for a later call.
    if (end_line > 0) emit_comments_before(end_line, 1, text, true, true);
    // An empty body becomes "{}" on one line. This has to come after the comments: one printed
    // there means the text no longer ends at the opening brace.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "{\n") == 0) text.pop_back();
    return text + "}";
}

// The tests run in order and the first matching class returns. A node of no known class gives a
// comment text in place of its code.
std::string Formatter::decl(const AstDecl* d) {
    const std::string member_indent = indent(1);
    if (auto func = dynamic_cast<const AstFuncDecl*>(d)) return func_decl(func, 0, false);
    if (auto node = dynamic_cast<const AstStructDecl*>(d)) {
        std::string head;
        if (node->is_extern && !node->includes.empty()) format_attribute(head, "", "include", node->includes);
        if (node->is_pub) head += "pub ";
        if (node->is_extern) head += "extern ";
        head += "struct " + node->name;
        std::string unused;
        // An empty list of bounds is passed, so the names are printed bare and `unused` stays
        // empty.
        head += format_generics(node->lifetimes, node->type_params, {}, unused);
        if (node->is_unit) return head;
        if (node->is_tuple) {
            std::vector<std::string> types;
            for (const FieldDecl& f : node->fields) types.push_back((f.is_pub ? "pub " : "") + f.type_text);
            return head + "(" + join_strings(types, ", ") + ")";
        }
        std::string text = head + " {\n";
        for (std::size_t i = 0; i < node->fields.size(); ++i) {
            const FieldDecl& f = node->fields[i];
            // `i > 0` keeps a blank line from being allowed directly under the opening brace.
            emit_item(text, f.line, 1, i > 0, [&] {
                std::string line = member_indent + (f.is_pub ? "pub " : "") + f.name + ": " + f.type_text;
                if (f.default_value) {
                    // wrap_list measures width and indents broken lists from indent_level, so a
                    // default value has to be printed at the depth of its field. Level 0 is
                    // restored for the next declaration.
                    indent_level = 1;
                    line += " = " + format_expr(f.default_value.get(), 0);
                    indent_level = 0;
                }
                // The comma between fields is always written; after the last one it depends on the
                // trailing_commas option.
                if (i + 1 < node->fields.size() || options.trailing_commas) line += ",";
                return line + "\n";
            });
        }
        return close_body(node->end_line, text);
    }
    if (auto node = dynamic_cast<const AstEnumDecl*>(d)) {
        std::string text = node->is_pub ? "pub " : "";
        text += node->is_variant_keyword ? "variant " : "enum ";
        text += node->name;
        if (!node->type_params.empty()) text += "<" + join_strings(node->type_params, ", ") + ">";
        text += " {\n";
        for (std::size_t i = 0; i < node->variants.size(); ++i) {
            const EnumVariant& v = node->variants[i];
            emit_item(text, v.line, 1, i > 0, [&] {
                std::string line = member_indent + v.name;
                // One form is printed, tried in this order: tuple types, then named fields, then
                // an explicit value such as " = 3".
                if (!v.tuple_types.empty()) {
                    line += "(" + join_strings(v.tuple_types, ", ") + ")";
                } else if (!v.fields.empty()) {
                    std::vector<std::string> fields;
                    for (const FieldDecl& f : v.fields) fields.push_back(f.name + ": " + f.type_text);
                    line += " { " + join_strings(fields, ", ") + " }";
                } else if (v.has_value) {
                    line += " = " + std::to_string(v.value);
                }
                if (i + 1 < node->variants.size() || options.trailing_commas) line += ",";
                return line + "\n";
            });
        }
        return close_body(node->end_line, text);
    }
    if (auto node = dynamic_cast<const AstTraitDecl*>(d)) {
        std::string text = (node->is_pub ? "pub " : "") + std::string("trait ") + node->name + " {\n";
        std::vector<TraitItem> items;
        for (const auto& t : node->assoc_types) items.push_back({t.line, &t, nullptr});
        for (const auto& m : node->methods) items.push_back({m.line, nullptr, &m});
        // The tree keeps types and methods in separate lists. Merging them by line restores the
        // written order and lets the comment cursor move forward; printed list by list, comments
        // between them would land beside the wrong member. On equal lines types stay first.
        std::stable_sort(items.begin(), items.end(),
                         [](const TraitItem& a, const TraitItem& b) { return a.line < b.line; });
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TraitItem& item = items[i];
            emit_item(text, item.line, 1, i > 0, [&] {
                if (item.assoc_type != nullptr) return member_indent + "type " + item.assoc_type->name + "\n";
                const TraitMethod& m = *item.method;
                std::vector<std::string> params;
                if (m.has_self) params.push_back(receiver_text(m.has_self, m.self_mut, m.self_ref));
                for (const Param& p : m.params) params.push_back(p.name + ": " + p.type_text);
                std::string line = member_indent + "fn " + m.name + "(" + join_strings(params, ", ") + ")";
                // A return type of "void" is treated like none and is not printed.
                if (!m.return_type.empty() && m.return_type != "void") line += " -> " + m.return_type;
                if (m.default_body) line += " " + block(m.default_body.get(), 1);
                return line + "\n";
            });
        }
        return close_body(node->end_line, text);
    }
    if (auto node = dynamic_cast<const AstImplDecl*>(d)) return impl_decl(node);
    if (auto node = dynamic_cast<const AstUseDecl*>(d)) {
        std::string text = (node->is_pub ? "pub " : "") + std::string("use ") + node->path;
        // A glob wins over names and alias. An alias is printed only when there is no list of
        // names, as in "use a::b as c" against "use a::{b, c}".
        if (node->is_glob) return text + "::*";
        if (node->names.empty()) return node->alias.empty() ? text : text + " as " + node->alias;
        return text + "::{" + join_strings(node->names, ", ") + "}";
    }
    if (auto node = dynamic_cast<const AstImportDecl*>(d)) {
        if (node->is_file) return "import \"" + escape_string(node->file, '"') + "\"";
        return "import " + node->path;
    }
    if (auto node = dynamic_cast<const AstTypeAliasDecl*>(d)) {
        std::string text = (node->is_pub ? "pub " : "") + std::string("type ") + node->name;
        if (!node->type_params.empty()) text += "<" + join_strings(node->type_params, ", ") + ">";
        return text + " = " + node->target;
    }
    if (auto node = dynamic_cast<const AstGlobalVarDecl*>(d)) {
        if (!node->var) return "";
        const AstVarDeclStmt& v = *node->var;
        // A global starts at the left margin, so lists in its initializer are measured and broken
        // from level 0.
        indent_level = 0;
        std::string text;
        if (v.is_const) {
            text = "const " + v.name;
            // A const leaves out its type when the text is empty or "auto"; the other globals
            // print theirs in every case.
            if (!v.type_text.empty() && v.type_text != "auto") text += ": " + v.type_text;
        } else {
            text = v.name + ": " + v.type_text;
        }
        return text + " = " + format_expr(v.init.get(), 0);
    }
    return "// kest fmt: unsupported declaration";
}

std::string Formatter::impl_decl(const AstImplDecl* node) {
    const std::string member_indent = indent(1);
    // The impl keeps no bounds of its own: they are copied to the front of every method's
    // list, where they stand before the method itself.
    std::vector<TypeParam> impl_bounds;
    if (!node->methods.empty()) {
        const AstFuncDecl& first = *node->methods.front();
        for (const TypeParam& b : first.bounds) {
            if (before(b.line, b.column, first)) impl_bounds.push_back(b);
        }
    } else {
        check_impl_without_methods(node);
    }
    check_trait_arguments(node);
    std::string text = "impl";
    std::string where;
    if (!node->type_params.empty()) {
        text += format_generics({}, node->type_params, impl_bounds, where);
    } else {
        // With no type parameters the returned list is empty and dropped; the call is made for
        // `where`, which then receives all the bounds.
        format_generics({}, {}, impl_bounds, where);
    }
    text += " ";
    if (!node->trait_name.empty()) text += node->trait_name + " for ";
    text += node->type_text.empty() ? node->type_name : node->type_text;
    text += where + " {\n";

    std::vector<ImplItem> items;
    for (const auto& t : node->assoc_types) items.push_back({t.line, &t, nullptr, nullptr});
    for (const auto& c : node->assoc_consts) items.push_back({c.line, nullptr, &c, nullptr});
    for (const auto& m : node->methods) items.push_back({m->line, nullptr, nullptr, m.get()});
    std::stable_sort(items.begin(), items.end(), [](const ImplItem& a, const ImplItem& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ImplItem& item = items[i];
        bool allow_blank = i > 0;
        // Two methods in a row are always separated by one blank line. allow_blank is switched off
        // so that a blank line in the source does not add a second one.
        if (i > 0 && items[i - 1].method != nullptr && item.method != nullptr) {
            text += "\n";
            allow_blank = false;
        }
        int32_t line = item.line;
        emit_item(text, line, 1, allow_blank, [&] {
            if (item.assoc_type != nullptr) {
                return member_indent + "type " + item.assoc_type->name + " = " + item.assoc_type->type_text + "\n";
            }
            if (item.constant != nullptr) {
                indent_level = 1;
                std::string out = member_indent + "const " + item.constant->name + ": " + item.constant->type_text +
                                  " = " + format_expr(item.constant->default_value.get(), 0) + "\n";
                indent_level = 0;
                return out;
            }
            // Tells func_decl how many leading type parameters are the impl's, so that it leaves
            // them out. It is valid for this one call only.
            impl_generic_count = node->type_params.size();
            std::string out = member_indent + func_decl(item.method, 1, true) + "\n";
            impl_generic_count = 0;
            return out;
        }, item.method != nullptr ? item.method->attr_line : 0);
    }
    return close_body(node->end_line, text);
}

void Formatter::check_impl_without_methods(const AstImplDecl* node) {
    // Nothing of an impl's bounds survives in the tree when it has no method to copy them
    // to; look at the written header so that such a document is not rewritten without them.
    if (node->type_params.empty() || source.empty()) return;
    int64_t at = offset_of(node->line, node->column);
    // Without a usable offset the header cannot be inspected, so the result is marked unfaithful
    // rather than assumed to be complete.
    if (at < 0 || at > static_cast<int64_t>(source.size())) {
        faithful_ = false;
        return;
    }
    std::size_t p = static_cast<std::size_t>(at);
    std::size_t start = p;
    // Walks back to `impl` as a whole word; the neighbouring bytes are tested so that a longer
    // name containing it does not stop the search.
    while (start >= 4) {
        if (source.compare(start - 4, 4, "impl") == 0 && (start == 4 || !is_word_byte(source[start - 5])) &&
            !is_word_byte(source[start])) {
            break;
        }
        --start;
    }
    // In "impl<T: A> Foo<T>" the colon lies between `impl` and the node's position, so bounds were
    // written. The test is coarse: any colon in that stretch counts.
    if (source.find(':', start) < p) faithful_ = false;
    std::size_t brace = source.find('{', p);
    std::size_t where = source.find("where", p);
    // Only a "where" ahead of the first '{' belongs to the header; one further on is part of later
    // text.
    if (where != std::string::npos && where < brace) faithful_ = false;
}

void Formatter::check_trait_arguments(const AstImplDecl* node) {
    // The tree keeps the trait's name only: `impl Into<i32> for T` would lose its arguments.
    if (node->trait_name.empty() || source.empty()) return;
    int64_t at = offset_of(node->line, node->column);
    if (at < 0 || at > static_cast<int64_t>(source.size())) {
        faithful_ = false;
        return;
    }
    std::size_t p = static_cast<std::size_t>(at);
    // The node's position has to be that of the trait name. If other text stands there, what
    // follows cannot be judged and the document counts as unfaithful.
    if (source.compare(p, node->trait_name.size(), node->trait_name) != 0) {
        faithful_ = false;
        return;
    }
    p += node->trait_name.size();
    while (p < source.size() && (source[p] == ' ' || source[p] == '\t' || source[p] == '\r' || source[p] == '\n')) ++p;
    if (p < source.size() && source[p] == '<') faithful_ = false;
}

// Each attribute goes on its own line and is followed by `lead`, while the indentation of the very
// first line is the caller's: impl_decl puts it in front of the result.
std::string Formatter::func_decl(const AstFuncDecl* f, int level, bool in_impl) {
    const std::string lead = indent(level);
    std::string text;
    if (f->is_test) text += "#[test]\n" + lead;
    if (f->should_panic) {
        text += f->expected_panic.empty() ? "#[should_panic]"
                                          : "#[should_panic(expected = " + quote_attribute_string(f->expected_panic) + ")]";
        text += "\n" + lead;
    }
    if (f->is_ignored) {
        text += f->ignore_reason.empty() ? "#[ignore]" : "#[ignore = " + quote_attribute_string(f->ignore_reason) + "]";
        text += "\n" + lead;
    }
    if (!f->tags.empty()) {
        std::vector<std::string> tags;
        for (const std::string& tag : f->tags) tags.push_back(quote_attribute_string(tag));
        text += "#[tag(" + join_strings(tags, ", ") + ")]\n" + lead;
    }
    // A function with a positive extern_block_line belongs to an extern block, so neither the
    // keyword nor the include and link attributes are printed on it.
    const bool lone_extern = f->is_extern && f->extern_block_line <= 0;
    if (lone_extern) {
        format_attribute(text, lead, "include", f->includes);
        format_attribute(text, lead, "link", f->links);
    }
    if (f->is_pub) text += "pub ";
    if (f->is_static) text += "static ";
    if (f->is_async) text += "async ";
    if (lone_extern) text += "extern ";
    text += "fn ";
    // Inside an impl the header already names the type, so the receiver is written only for
    // functions outside one.
    if (!in_impl && !f->receiver.empty()) text += f->receiver + ".";
    text += f->name;

    std::string where;
    if (in_impl) {
        // A method prints its own parameters and the bounds written on it; the impl's come
        // first in both lists and are printed by the impl's header.
        std::vector<std::string> own_params;
        // With one impl parameter, {T, U} leaves {U}. A list shorter than the count cannot begin
        // with the impl's parameters, so it is printed whole.
        if (impl_generic_count > 0 && f->type_params.size() >= impl_generic_count) {
            own_params.assign(f->type_params.begin() + static_cast<std::ptrdiff_t>(impl_generic_count),
                              f->type_params.end());
        } else {
            own_params = f->type_params;
        }
        std::vector<TypeParam> own_bounds;
        for (const TypeParam& b : f->bounds) {
            // The reverse of the test in impl_decl, so a bound copied from the impl is printed by
            // its header and not again on the method.
            if (!before(b.line, b.column, *f)) own_bounds.push_back(b);
        }
        text += format_generics(f->lifetimes, own_params, own_bounds, where);
    } else {
        text += format_generics(f->lifetimes, f->type_params, f->bounds, where);
    }

    std::vector<std::string> params;
    if (f->has_self) params.push_back(receiver_text(f->has_self, f->self_mut, f->self_ref));
    for (const Param& p : f->params) {
        std::string param = p.name + ": " + p.type_text;
        if (p.default_value) param += " = " + format_expr(p.default_value.get(), 0);
        params.push_back(param);
    }
    // The marker decides which calls of a C function are legal, so it is kept.
    if (f->is_variadic) params.push_back("...");
    text += "(" + join_strings(params, ", ") + ")";
    if (!f->implicit_return_type && !f->return_type.empty()) text += " -> " + f->return_type;
    // The where clause belongs between the return type and the body.
    text += where;
    // A function without a body ends after its signature.
    if (f->body) text += " " + block(f->body.get(), level);
    return text;
}

}  // namespace kest::fmt
