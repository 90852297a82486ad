// The formatter object and the outer layout of a file: the module line, top-level items in
// source order, extern groups, blank lines between items and the final newline.
#include "fmt/formatter.h"

#include <algorithm>

#include "frontend/limits.h"

namespace kest::fmt {

using namespace kest::frontend;

namespace {

// Line number that every comment precedes: the end of the file.
constexpr int64_t kEndOfFileLine = 1073741824;

// One entry of the merged top-level list. Exactly one of `decl` and `stmt` is set, and `line` is
// the key the list is sorted by.
struct TopLevelItem {
    int32_t line = 0;
    const AstDecl* decl = nullptr;
    const AstStmt* stmt = nullptr;
};

// Declarations that may stand directly below one another. Neighbours that are not both compact get
// an empty line between them. A function counts only while it has no body.
bool is_compact(const AstDecl* decl) {
    if (auto func = dynamic_cast<const AstFuncDecl*>(decl)) return func->body == nullptr;
    return dynamic_cast<const AstUseDecl*>(decl) != nullptr || dynamic_cast<const AstImportDecl*>(decl) != nullptr ||
           dynamic_cast<const AstTypeAliasDecl*>(decl) != nullptr ||
           dynamic_cast<const AstGlobalVarDecl*>(decl) != nullptr;
}

// Gives null for a statement item too, since a dynamic_cast of its null `decl` yields null, so
// callers need no check of their own.
const AstFuncDecl* extern_member(const TopLevelItem& item) {
    auto func = dynamic_cast<const AstFuncDecl*>(item.decl);
    return func != nullptr && func->extern_block_line > 0 ? func : nullptr;
}

}  // namespace

Formatter::Formatter(FormatOptions opts) : options(opts) {
    // A width that large could not be built into a line; no layout needs more.
    options.indent_width = std::min(options.indent_width, kMaxFormatIndentWidth);
}

Formatter::~Formatter() = default;

// Tabs ignore the width: level 2 gives two tabs, or 8 spaces at width 4.
std::string Formatter::indent(int level) const {
    if (level <= 0) return "";
    if (options.use_tabs) return std::string(static_cast<std::size_t>(level), '\t');
    // A negative width would turn into a huge count in the size_t product below.
    if (options.indent_width <= 0) return "";
    return std::string(static_cast<std::size_t>(level) * static_cast<std::size_t>(options.indent_width), ' ');
}

// Comments are claimed as index ranges, by reading `next_comment` before and after each call. The
// producer has to run after that: printing the item can advance the same index, and would then
// take comments that belong above the item or on its first line.
void Formatter::emit_item(std::string& out, int32_t line, int level, bool allow_blank,
                          const std::function<std::string()>& producer, int32_t first_line) {
    std::size_t first_from = next_comment;
    std::size_t first_to = next_comment;
    if (first_line > 0 && first_line < line) {
        // The one blank line allowed goes above the attribute line. It is then switched off, so
        // that none appears between the attribute and the rest of the head.
        emit_comments_before(first_line, level, out, allow_blank, false);
        allow_blank = false;
        first_from = next_comment;
        trailing_comment(first_line);
        first_to = next_comment;
    }
    // Held back instead of written to `out`, because spread comments of the first line have to
    // come before these.
    std::string between;
    const std::size_t between_from = next_comment;
    emit_comments_before(line, level, between, allow_blank, false);
    emit_leading_comments(line, level, between);
    const std::size_t between_to = next_comment;
    const std::size_t line_from = next_comment;
    trailing_comment(line);
    const std::size_t line_to = next_comment;
    std::string text = producer();
    // The producer may already have moved this past `line`, so it is only ever raised.
    last_emitted_line = std::max(last_emitted_line, line);

    // Comments on the first attribute line end the item's first printed line. With more
    // comments further down the head (between the attributes, on the line of `fn`), they
    // would be joined into one line there or printed out of order: then all of them go on
    // lines of their own before the item.
    const bool spread = first_to > first_from && (between_to > between_from || line_to > line_from);
    std::string before;
    if (spread) {
        for (std::size_t i = first_from; i < first_to; ++i) before += indent(level) + comments[i].text + "\n";
        before += between;
        for (std::size_t i = line_from; i < line_to; ++i) before += indent(level) + comments[i].text + "\n";
    } else {
        before = between;
        // At most one of these two ranges holds comments here, because two filled ranges would
        // have set `spread`.
        place_trailing(text, before, level, first_from, first_to);
        place_trailing(text, before, level, line_from, line_to);
    }
    out += before;
    out += text;
}

void Formatter::place_trailing(std::string& text, std::string& before, int level, std::size_t first,
                               std::size_t end) {
    if (first >= end) return;
    std::string trailing;
    for (std::size_t i = first; i < end; ++i) trailing += "  " + comments[i].text;
    if (text.empty()) {
        text = trailing;
        return;
    }
    const std::size_t first_newline = text.find('\n');
    const std::size_t at = first_newline_outside_literals(text);
    // When the first line feed is not the first one outside literals, it lies inside a literal,
    // and a comment inserted there would become part of that literal.
    if (first_newline != std::string::npos && at != first_newline) {
        for (std::size_t i = first; i < end; ++i) before += indent(level) + comments[i].text + "\n";
        return;
    }
    if (at == std::string::npos) {
        std::size_t last = text.size();
        while (last > 0 && text[last - 1] == '\n') --last;
        text.insert(last, trailing);
    } else {
        // Goes in front of the line feed, so `x = 1` with the comment `// a` becomes `x = 1  //
        // a`.
        text.insert(at, trailing);
    }
}

// A null module gives an empty string and leaves faithful() true. Otherwise the member `source` is
// replaced before anything is printed, as the printers look positions up there and not in the
// parameter.
std::string Formatter::format(const AstModule* module, const std::string& text) {
    faithful_ = true;
    if (module == nullptr) return "";
    source = text;
    collect_comments();
    // Formatting still goes on and returns its text; only the flag tells the caller not to use it.
    if (has_dropped_bytes(source)) faithful_ = false;
    last_emitted_line = 0;
    indent_level = 0;
    impl_generic_count = 0;
    wrap_mode = false;
    // The cache is keyed by node address, so it is emptied at both ends of a run: a node of a
    // later tree could have the same address and would get stale text.
    printed_.clear();
    printed_log_.clear();
    open_statements_ = 0;
    std::string out;

    if (!module->name.empty() && !(module->line == 1 && module->column == 1)) {
        emit_comments_before(module->line, 0, out, false, false);
        out += "module " + module->name + "\n";
        last_emitted_line = module->line;
    }

    std::vector<TopLevelItem> items;
    for (const auto& decl : module->decls) {
        auto func = dynamic_cast<const AstFuncDecl*>(decl.get());
        if (func != nullptr && func->is_implicit_main && func->body) {
            for (const auto& s : func->body->stmts) items.push_back({s->line, nullptr, s.get()});
        } else {
            items.push_back({decl->line, decl.get(), nullptr});
        }
    }
    // Stable, so that items sharing a line keep the order of the tree.
    std::stable_sort(items.begin(), items.end(),
                     [](const TopLevelItem& a, const TopLevelItem& b) { return a.line < b.line; });

    bool written = !out.empty();
    // Where the last declaration printed ends, when the statement run right after it must
    // not continue it (see below); handed to that run's statement list.
    std::size_t decl_separator = std::string::npos;
    bool decl_bare = false;
    bool previous_compact = false;
    for (std::size_t i = 0; i < items.size();) {
        if (items[i].stmt != nullptr) {
            std::vector<const AstStmt*> run;
            while (i < items.size() && items[i].stmt != nullptr) run.push_back(items[i++].stmt);
            if (written) out += "\n";
            // The offset is still valid although an empty line was just added, since that was
            // appended behind it.
            carried_separator_ = decl_separator;
            carried_bare_ = decl_bare;
            stmt_list(run, 0, out, false);
            decl_separator = std::string::npos;
            decl_bare = false;
            previous_compact = false;
            written = true;
            continue;
        }
        // The separator concerns only a statement run directly after the declaration, so another
        // declaration drops it.
        decl_separator = std::string::npos;
        decl_bare = false;
        if (const AstFuncDecl* leader = extern_member(items[i])) {
            std::vector<const AstFuncDecl*> group;
            // The leader passes both tests itself, so at least one item is taken and the outer
            // loop advances. Adjacent blocks differ in `extern_block_line` and stay apart.
            while (i < items.size()) {
                const AstFuncDecl* member = extern_member(items[i]);
                if (member == nullptr || member->extern_block_line != leader->extern_block_line) break;
                group.push_back(member);
                ++i;
            }
            if (written) out += "\n";
            format_extern_group(group, out);
            previous_compact = false;
            written = true;
            continue;
        }
        const AstDecl* decl = items[i].decl;
        ++i;
        bool compact = is_compact(decl);
        bool allow_blank = false;
        // Between two compact declarations a blank line is merely allowed; in other cases one is
        // forced as soon as something precedes.
        if (previous_compact && compact) {
            allow_blank = true;
        } else if (written) {
            out += "\n";
        }
        int32_t first_line = decl->line;
        if (auto func = dynamic_cast<const AstFuncDecl*>(decl); func != nullptr && func->attr_line >= 1) {
            first_line = func->attr_line;
        }
        emit_comments_before(first_line, 0, out, allow_blank, false);
        previous_compact = compact;
        // The tree's doc is used only when there is no source text to take comments from. A doc
        // `a\nb` gives two `///` lines, and one that ends in a line feed gives a last empty one.
        if (source.empty() && !decl->doc.empty()) {
            std::size_t start = 0;
            while (true) {
                std::size_t end = decl->doc.find('\n', start);
                out += "/// " + decl->doc.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                       "\n";
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        std::string produced;
        emit_item(
            out, decl->line, 0, false,
            [&] {
                // This copy lacks any trailing comment that emit_item inserts, so the
                // declaration's own length is known below.
                produced = this->decl(decl) + "\n";
                return produced;
            },
            first_line);
        // A constant's value would take a following statement that starts like `[1, 2]`
        // or `-x` as its continuation, and a function without a body reads on into the
        // next statement: the statement run after them gets its separator.
        auto func = dynamic_cast<const AstFuncDecl*>(decl);
        const bool bodiless = func != nullptr && func->body == nullptr;
        if ((dynamic_cast<const AstGlobalVarDecl*>(decl) != nullptr || bodiless) && !out.empty()) {
            const std::size_t last_line = out.rfind('\n', out.size() - 2);
            const std::size_t line_start = last_line == std::string::npos ? 0 : last_line + 1;
            const bool one_line = produced.find('\n') == produced.size() - 1;
            // For a one-line declaration the separator belongs before a trailing comment: 11
            // characters starting at offset 40 give 51, even if `  // note` follows. Otherwise it
            // is the offset of the final line feed.
            decl_separator = one_line ? line_start + produced.size() - 1 : out.size() - 1;
            decl_bare = bodiless;
        }
        written = true;
    }

    if (next_comment < comments.size()) emit_comments_before(kEndOfFileLine, 0, out, written, true);

    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    if (!out.empty() && out.back() != '\n') out += "\n";
    printed_.clear();
    printed_log_.clear();
    return out;
}

// `members` must not be empty, as front() and back() are used unchecked. The attributes are
// printed from the first member alone.
void Formatter::format_extern_group(const std::vector<const AstFuncDecl*>& members, std::string& out) {
    const AstFuncDecl* leader = members.front();
    emit_comments_before(leader->attr_line >= 1 ? leader->attr_line : leader->extern_block_line, 0, out, false,
                         false);
    format_attribute(out, "", "include", leader->includes);
    format_attribute(out, "", "link", leader->links);
    // A `pub` on the block makes every member public, so it is written there only when
    // every member is; otherwise each member keeps its own.
    bool all_pub = true;
    for (const AstFuncDecl* member : members) all_pub = all_pub && member->is_pub;
    if (all_pub) out += "pub ";
    out += "extern {\n";
    for (const AstFuncDecl* member : members) {
        emit_comments_before(member->line, 1, out, true, false);
        if (source.empty() && !member->doc.empty()) {
            std::size_t start = 0;
            while (true) {
                std::size_t end = member->doc.find('\n', start);
                out += indent(1) + "/// " +
                       member->doc.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        emit_item(out, member->line, 1, false, [&] {
            std::string text = func_decl(member, 1, false);
            // The block already carries the `pub `, so its four characters come off each member.
            if (all_pub && text.rfind("pub ", 0) == 0) text.erase(0, 4);
            return indent(1) + text + "\n";
        });
    }
    // Prints what is pending up to and including the last member's end line before the brace
    // closes. Widening first keeps the + 1 from overflowing.
    emit_comments_before(static_cast<int64_t>(members.back()->end_line) + 1, 1, out, true, false);
    out += "}\n";
}

void Formatter::format_to_stream(const AstModule* module, std::ostream& out) { out << format(module, ""); }

}  // namespace kest::fmt
