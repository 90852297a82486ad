// Match expressions (`match`, `when`, and the lowered general `if let` and
// `while let`): the names each arm binds, the arms' Types and the match's, the
// arms that would leave the function or loop from inside a larger expression,
// and the hand-off to the coverage check.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

// Types a match by visiting its subject once, then its arms in source order, and settling on the
// first known arm type. For an arm, match_arm_type opens scopes, lets bind_arm_pattern declare the
// names, checks condition and body against them, then closes the scopes again. Before that,
// stmt_exit_flags walks the block bodies for return, break and continue, so that visit_match can
// refuse exits the match's position does not allow. The shared state is the scope stack,
// current_arm, loop_depth and the exit-flag memo; the first three are put back when an arm ends.
constexpr unsigned kLeavesFunction = 1;
// The two values are bits and are joined with |, so 3 means a body that may do both;
// match_arm_type relies on this being the larger one.
constexpr unsigned kLeavesLoop = 2;

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

unsigned SemanticAnalyzer::stmt_exit_flags(const AstStmt* stmt, bool in_loop) {
    if (stmt == nullptr) return 0;
    // One memo per in_loop value, because the same statement answers differently: a bare break
    // gives 0 inside a loop and kLeavesLoop outside.
    auto& memo = exit_flag_memo[in_loop ? 1 : 0];
    const auto known = memo.find(stmt);
    // An entry is keyed by the node's address, so it counts only while the node there has the kind
    // it was stored with; otherwise the flags are worked out again and overwritten.
    if (known != memo.end() && known->second.kind == stmt->kind) return known->second.flags;
    const unsigned flags = stmt_exit_flags_uncached(stmt, in_loop);
    memo[stmt] = ExitFlagsEntry{stmt->kind, flags};
    return flags;
}

// Expressions are not entered: a match inside one answers for itself.
unsigned SemanticAnalyzer::stmt_exit_flags_uncached(const AstStmt* stmt, bool in_loop) {
    switch (stmt->kind) {
        case AstNodeKind::ReturnStmt: return kLeavesFunction;
        case AstNodeKind::BreakStmt:
        // Inside a loop that is itself part of the walked body, break and continue stay within the
        // body and are no exit.
        case AstNodeKind::ContinueStmt: return in_loop ? 0 : kLeavesLoop;
        case AstNodeKind::BlockStmt: {
            unsigned flags = 0;
            for (const auto& inner : static_cast<const AstBlockStmt*>(stmt)->stmts)
                flags |= stmt_exit_flags(inner.get(), in_loop);
            return flags;
        }
        case AstNodeKind::IfStmt: {
            // An else-if chain link by link, without recursion; each link's answer is
            // remembered as a recursive walk would have.
            std::vector<const AstIfStmt*> links;
            const AstStmt* link = stmt;
            while (link != nullptr && link->kind == AstNodeKind::IfStmt) {
                links.push_back(static_cast<const AstIfStmt*>(link));
                link = links.back()->else_branch.get();
            }
            // The loop above stops at the final else block or at null, which gives 0; this is the
            // starting value for the links before it.
            unsigned flags = stmt_exit_flags(link, in_loop);
            auto& memo = exit_flag_memo[in_loop ? 1 : 0];
            // Going from the last link to the first, flags holds at link i what it and everything
            // after it can do. For `if a { return } else if b { break }` the second link is stored
            // with 2 and the whole chain returns 1 | 2 = 3.
            for (std::size_t i = links.size(); i-- > 0;) {
                flags |= stmt_exit_flags(links[i]->then_block.get(), in_loop);
                // Link 0 is the statement asked about, which stmt_exit_flags stores itself.
                if (i > 0) memo[links[i]] = ExitFlagsEntry{AstNodeKind::IfStmt, flags};
            }
            return flags;
        }
        case AstNodeKind::WhileStmt:
            // The body is walked with in_loop true, as its break and continue end here; a return
            // still leaves the function.
            return stmt_exit_flags(static_cast<const AstWhileStmt*>(stmt)->body.get(), true) & kLeavesFunction;
        case AstNodeKind::ForStmt:
            return stmt_exit_flags(static_cast<const AstForStmt*>(stmt)->body.get(), true) & kLeavesFunction;
        case AstNodeKind::ForInStmt:
            return stmt_exit_flags(static_cast<const AstForInStmt*>(stmt)->body.get(), true) & kLeavesFunction;
        case AstNodeKind::LoopStmt:
            return stmt_exit_flags(static_cast<const AstLoopStmt*>(stmt)->body.get(), true) & kLeavesFunction;
        case AstNodeKind::ScopeStmt: return stmt_exit_flags(static_cast<const AstScopeStmt*>(stmt)->body.get(), in_loop);
        default: return 0;
    }
}

// match e { P [if g] => v, ... }, when { c -> v, ... }
Type SemanticAnalyzer::visit_match(AstMatchExpr* match) {
    // Three positions are told apart: an unmarked match inside a larger expression, a marked one
    // whose value is returned, and a marked one outside a return, treated as a let. The marker is
    // cleared below before anything nested is visited, so the answers are kept in locals.
    const bool marked = value_match == match;
    const bool in_return = marked && value_match_is_return;
    const bool value_blocks = !marked || in_return;
    const bool let_match = marked && !in_return;
    value_match = nullptr;

    unsigned flags = 0;
    // The walk starts with in_loop false even when the match stands in a loop, so a break aimed at
    // that outer loop is counted.
    for (const MatchArm& arm : match->arms)
        if (arm.body) flags |= stmt_exit_flags(arm.body.get(), false);
    // A statement or let match may use any exit. A returned match may use return but not break or
    // continue, and an unmarked one may use none of them. With both kinds present, the unmarked
    // case names return in the message.
    if (flags != 0 && !match->is_statement && !let_match && (!marked || (flags & kLeavesLoop) != 0)) {
        const bool says_return = (flags & kLeavesFunction) != 0 && !marked;
        engine->error_with_help(std::string("a match arm cannot use ") + (says_return ? "return" : "break or continue") +
                                    " when the match is part of a larger expression",
                                "give the match its own line: 'let value = match ...', then use value", match->line,
                                match->column, 1);
    }

    // A `when` without a subject tests conditions; the parser's stand-in subject is no value.
    const bool has_subject = match->check_coverage || !match->is_when;
    const Type subject = has_subject ? visit_expr(match->subject.get()) : Type();
    // One reference is stripped first, so a borrowed subject is flagged as holding a drop value
    // too; subject_by_value then tells the owned case from the borrowed one.
    if (!drop_types.empty() && holds_drop_value(strip_one_ref_prefix(type_annotation_text(subject)), 0)) {
        match->subject_holds_drop = true;
        match->subject_by_value = subject.kind != TypeKind::Ref && subject.kind != TypeKind::MutRef;
    }

    Type result;
    bool any_body = false;
    for (MatchArm& arm : match->arms) {
        if (arm.body) any_body = true;
        const Type arm_type = match_arm_type(arm, subject, match->is_statement, value_blocks);
        if (match->is_statement) continue;
        // Unknown arm types neither set the result nor clash with it. Arms typed unknown, i32, f64
        // give i32, and the error falls on the third arm.
        if (result.kind == TypeKind::Other) {
            result = arm_type;
        } else if (arm_type.kind != TypeKind::Other && !(arm_type == result)) {
            engine->error("match arms have different types", arm.line, arm.column, 1);
        }
    }

    // Runs after the arm loop, by which time report_pattern_error has put the arms with refused
    // patterns into unmatchable_arms.
    check_match_coverage(match);
    if (result.kind == TypeKind::Int || result.kind == TypeKind::Float)
        match->numeric_type = type_annotation_text(result);
    if (match->is_statement) return Type::of_kind(TypeKind::Void);
    // The field also takes non-numeric types, but only when some arm has a block body; Int and
    // Float were recorded above whatever the arms look like.
    if (match->numeric_type.empty() && any_body && result.kind != TypeKind::Void && result.kind != TypeKind::Fn &&
        result.kind != TypeKind::Other) {
        match->numeric_type = type_annotation_text(result);
    }
    return result;
}

// One arm: its bindings live while its condition and body are checked.
Type SemanticAnalyzer::match_arm_type(MatchArm& arm, const Type& subject, bool is_statement, bool value_blocks) {
    // Binding may push no scope, one or two (subject name, then pattern), so the arm unwinds to
    // this count instead of popping a fixed number.
    const std::size_t scope_count = scopes.size();
    const MatchArm* saved_arm = current_arm;
    // report_pattern_error marks whichever arm is current as unmatchable; saving the old one lets
    // a match nested in this arm hand the mark back to it.
    current_arm = &arm;
    if (!arm.subject_name.empty()) {
        push_scope();
        declare_binding(&arm.subject_name, subject);
    }
    // Must come before the condition, since a guard may read the names the pattern binds.
    bind_arm_pattern(arm, subject);
    if (arm.condition) visit_expr(arm.condition.get());

    Type type = Type::of_kind(TypeKind::Void);
    const int saved_loop_depth = loop_depth;
    if (arm.body) {
        if (is_statement) {
            visit_stmt(arm.body.get());
        } else if (value_blocks) {
            // A block that yields a value to an expression or a return is checked as if it stood
            // in no loop; the let case below keeps the surrounding depth.
            loop_depth = 0;
            ++value_context_depth;
            type = block_type(arm.body.get());
            --value_context_depth;
        } else {
            type = block_type(arm.body.get());
            // A void block that may break or continue becomes unknown, so it does not clash with
            // the arms that do give a value. The comparison passes 2 and 3; a block with return
            // alone (1) keeps the type block_type gave it.
            if (type.kind == TypeKind::Void && stmt_exit_flags(arm.body.get(), false) >= kLeavesLoop) type = Type();
        }
        loop_depth = saved_loop_depth;
    } else if (arm.value) {
        type = visit_expr(arm.value.get());
    }
    while (scopes.size() > scope_count) pop_scope();
    current_arm = saved_arm;
    return type;
}

// Only the first pattern binds names; alternatives bind none.
void SemanticAnalyzer::bind_arm_pattern(MatchArm& arm, const Type& subject) {
    if (arm.patterns.empty() || !arm.patterns.front()) return;
    AstExpr* pattern = arm.patterns.front().get();
    switch (pattern->kind) {
        case AstNodeKind::OptionPattern: {
            auto* option = static_cast<AstOptionPattern*>(pattern);
            // Without a binding there is no name to declare, and the pattern is visited as an
            // ordinary expression at the end.
            if (!option->binding.empty()) {
                bind_option_pattern(option, subject);
                return;
            }
            break;
        }
        case AstNodeKind::EnumPattern: bind_enum_pattern(static_cast<AstEnumPattern*>(pattern), subject); return;
        case AstNodeKind::IdentifierExpr: {
            auto* name = static_cast<AstIdentifierExpr*>(pattern);
            if (name->name == "_") return;
            // A lowercase first letter makes a new variable holding the whole subject, while any
            // other name is looked up as an expression: `limit` binds, `LIMIT` is read.
            if (is_lower_letter(name->name[0])) {
                push_scope();
                Symbol symbol;
                symbol.name = name->name;
                symbol.type = subject;
                symbol.is_mutable = true;
                declare(name->name, std::move(symbol));
                return;
            }
            break;
        }
        default: break;
    }
    visit_expr(pattern);
}

// Some(x), Ok(x), Err(e): the payload Type from the subject's text.
void SemanticAnalyzer::bind_option_pattern(AstOptionPattern* pattern, const Type& subject) {
    push_scope();
    std::string text = subject.name;
    // A reference with no name of its own is looked through, so the payload is read from the
    // referent's text.
    if (text.empty() && (subject.kind == TypeKind::Ref || subject.kind == TypeKind::MutRef))
        text = resolve_type(subject.elem).name;
    const std::string& name = pattern->name;
    Type payload;
    if (name == "Some" || name == "some") {
        // The last bracket closes the outer type: in `Option<Vec<i32>>` it is at 15, and the 8
        // characters from 7 give `Vec<i32>`. An empty `Option<>` has it at 7 and leaves the
        // payload unknown.
        const std::size_t close = text.rfind('>');
        if (starts_with(text, "Option<") && close != std::string::npos && close > 7)
            payload = resolve_type(text.substr(7, close - 7));
    } else if (starts_with(text, "Result<")) {
        // Cut by depth, so that `Result<HashMap<K, V>, E>` keeps the whole map.
        std::string base;
        std::vector<std::string> args;
        split_generic_args(text, base, args);
        if (base == "Result" && args.size() == 2) {
            if (name == "Ok" || name == "ok") payload = resolve_type(args[0]);
            if (name == "Err" || name == "err") payload = resolve_type(args[1]);
        }
    }
    // Declared even when the payload stayed unknown, so that the arm's body still finds the name.
    declare_binding(&pattern->binding, payload);
}

// Enum::Variant(a, b) and Enum::Variant { f: b }: the payload Types of the
// variant, with the subject's type arguments put in.
void SemanticAnalyzer::bind_enum_pattern(AstEnumPattern* pattern, const Type& subject) {
    const auto declared = enums.find(pattern->enum_name);
    if (declared == enums.end() || declared->second == nullptr) {
        bind_foreign_enum_pattern(pattern);
        return;
    }
    const AstEnumDecl& decl = *declared->second;
    std::unordered_map<std::string, std::string> map;
    const Type seen =
        subject.kind == TypeKind::Ref || subject.kind == TypeKind::MutRef ? resolve_type(subject.elem) : subject;
    std::string base;
    std::vector<std::string> args;
    // As the pattern tests judge it: a known subject of another type.
    split_generic_args(seen.name, base, args);
    // A subject of unknown type is let through, as nothing contradicts the pattern.
    if (seen.kind != TypeKind::Other && base != pattern->enum_name) {
        report_pattern_error(pattern->line, pattern->column,
                             "pattern " + pattern->enum_name + "::" + pattern->variant +
                                 " cannot match a value of type " + seen.to_string());
        declare_unknown_bindings(pattern);
        return;
    }
    if (!decl.type_params.empty()) {
        // The base is compared again because an unknown subject also gets here; the map then stays
        // empty. For parameters A, B and a subject `Pair<i32, bool>`, A becomes i32 and B bool, so
        // a payload written `Vec<A>` resolves as `Vec<i32>`.
        split_generic_args(seen.to_string(), base, args);
        if (base == pattern->enum_name) {
            for (std::size_t i = 0; i < decl.type_params.size() && i < args.size(); ++i)
                map[decl.type_params[i]] = args[i];
        }
    }
    const EnumVariant* variant = find_variant(decl, pattern->variant);
    if (variant == nullptr) {
        declare_unknown_bindings(pattern);  // the pattern's own error is the one fault
        return;
    }
    if (pattern->tuple_bindings.empty() && pattern->field_bindings.empty()) return;
    push_scope();
    if (pattern->is_tuple) {
        // Stops at the shorter list: bindings beyond the variant's values are not declared here.
        for (std::size_t i = 0; i < pattern->tuple_bindings.size() && i < variant->tuple_types.size(); ++i) {
            if (pattern->tuple_bindings[i] == "_") continue;
            declare_binding(&pattern->tuple_bindings[i],
                            resolve_type(substitute_type_params(variant->tuple_types[i], map)));
        }
        return;
    }
    // Taken by reference, because declare_binding keys the type by the address of the tree's own
    // string; a copy's address would be useless after the loop.
    for (auto& [field_name, binding] : pattern->field_bindings) {
        const FieldDecl* field = find_variant_field(*variant, field_name);
        if (field == nullptr) continue;
        declare_binding(&binding, resolve_type(substitute_type_params(field->type_text, map)));
    }
}

// The names of a pattern that cannot match, so that their uses bring no
// second error.
void SemanticAnalyzer::declare_unknown_bindings(AstEnumPattern* pattern) {
    if (pattern->tuple_bindings.empty() && pattern->field_bindings.empty()) return;
    push_scope();
    for (std::string& name : pattern->tuple_bindings)
        if (name != "_") declare_binding(&name, Type());
    for (auto& field : pattern->field_bindings)
        if (field.second != "_") declare_binding(&field.second, Type());
}

// A changeable local in the innermost scope; the ownership checker finds its
// type text under the address of the name's field in the tree.
void SemanticAnalyzer::declare_binding(const std::string* name_field, const Type& type) {
    Symbol symbol;
    symbol.name = *name_field;
    symbol.type = type;
    symbol.is_mutable = true;
    // Goes into the scope on top, so callers push one first; match_arm_type pops it when the arm
    // ends.
    declare(*name_field, std::move(symbol));
    node_types[name_field] = type_annotation_text(type);
}

}  // namespace kest::frontend
