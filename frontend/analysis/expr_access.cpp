// Expressions that reach into a value: indexing, ranges, slices, member access
// and tuple indexing.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/diagnostics/diagnostics.h"
#include "frontend/limits.h"

namespace kest::frontend {

namespace {

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Strips spaces only and returns a string of its own, so the result outlives the text that was
// viewed.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// Whether a tuple index reads the value a destructuring arm bound to its
// generated "__pat_N" name: the parser makes several such reads of one
// pattern, all at the pattern's position.
bool reads_generated_pattern(const AstExpr* expr) {
    // Walks down through tuple indexes, members and method receivers to the innermost name, so
    // `__pat_3.0.1` takes two steps and ends at `__pat_3`. Any other kind of node on the way, or a
    // null child, answers false. A name shorter than six characters simply fails to match.
    while (expr) {
        switch (expr->kind) {
            case AstNodeKind::TupleIndexExpr: expr = static_cast<const AstTupleIndexExpr*>(expr)->object.get(); break;
            case AstNodeKind::MemberAccessExpr:
                expr = static_cast<const AstMemberAccessExpr*>(expr)->object.get();
                break;
            case AstNodeKind::MethodCallExpr:
                expr = static_cast<const AstMethodCallExpr*>(expr)->receiver.get();
                break;
            case AstNodeKind::IdentifierExpr:
                return static_cast<const AstIdentifierExpr*>(expr)->name.compare(0, 6, "__pat_") == 0;
            default: return false;
        }
    }
    return false;
}

}  // namespace

// A fault of a pattern is reported once for all the generated reads of it, and
// not at all when the matched value is already unknown (its own fault was
// reported where it was written).
void SemanticAnalyzer::report_tuple_index_error(const AstTupleIndexExpr* expr, const Type& object,
                                                const std::string& message) {
    if (reads_generated_pattern(expr->object.get())) {
        if (object.is_unknown()) return;
        // The set keys on line, column and message together, so two different faults at one
        // pattern position are both reported, while a repeat of the same one is dropped.
        if (!reported_pattern_errors.emplace(expr->line, expr->column, message).second) return;
    }
    engine->error(message, expr->line, expr->column, 1);
}

// Digits and underscores only: `1_000` passes, while `1.5`, `true` and `0x10` fail on their other
// characters. `-1` fails too, since it is a unary node around the literal.
bool is_integer_literal(const AstExpr* expr) {
    if (!expr || expr->kind != AstNodeKind::LiteralExpr) return false;
    const auto* literal = static_cast<const AstLiteralExpr*>(expr);
    if (literal->is_string) return false;
    return std::all_of(literal->text.begin(), literal->text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '_'; });
}

// Used to compare the two bounds of a range. Every name not listed, `i32` and `u32` among them,
// counts as 32.
int bit_width_of_name(std::string_view name) {
    if (name == "i8" || name == "u8") return 8;
    if (name == "i16" || name == "u16") return 16;
    if (name == "i64" || name == "u64" || name == "isize" || name == "usize") return 64;
    return 32;
}

Type SemanticAnalyzer::visit_index(AstIndexExpr* expr) {
    Type base = visit_expr(expr->base.get());
    visit_expr(expr->index.get());
    // The result is worked out in a separate function that is kept from being inlined, so its
    // strings and vectors take no stack while nested operands are being visited.
    return index_result(expr, std::move(base));
}

[[gnu::noinline]] Type SemanticAnalyzer::index_result(AstIndexExpr* expr, Type base) {
    base = deref_type(std::move(base));
    if (base.kind == TypeKind::Other && starts_with(base.name, "Arc<") && base.name.back() == '>') {
        // One Arc layer is removed here: `Arc<Vec<i32>>` has 13 characters, so 8 are taken from
        // position 4, giving `Vec<i32>`. The node is recorded as indexing through an Arc, whatever
        // the inner type turns out to be.
        base = resolve_type(std::string_view(base.name).substr(4, base.name.size() - 5));
        arc_index_exprs.insert(expr);
    }
    if (base.kind == TypeKind::Other && !base.name.empty()) {
        std::string head;
        std::vector<std::string> args;
        split_generic_args(base.name, head, args);
        if (head == "Vec" && args.size() == 1) return resolve_type(args[0]);
        // Indexing a map gives its value type, so `HashMap<string, Vec<i32>>` gives `Vec<i32>`.
        // Other generic heads give an unknown type, with no error from here.
        if (head == "HashMap" && args.size() == 2) return resolve_type(args[1]);
        return Type{};
    }
    if (base.kind == TypeKind::Array && !base.elem.empty()) return resolve_type(base.elem);
    return Type{};
}

// Types one bound and returns its type text if it is an integer. An empty result covers a missing
// bound, one of kind Other and one just reported, and tells visit_range to leave this side out
// when choosing the element type.
std::string SemanticAnalyzer::check_range_bound(const AstRangeExpr* range, AstExpr* bound) {
    if (!bound) return "";
    const Type type = visit_expr(bound);
    if (type.kind == TypeKind::Int) return type.to_string();
    if (type.kind == TypeKind::Other) return "";
    const bool is_start = bound == range->start.get();
    // Only the end of the current `repeat` range is relaxed; its start still has to be an integer.
    // A float count returns the empty text too, so a float type never becomes the element type.
    if (range == repeat_range && !is_start) {
        // The count of a `repeat`, counted as its whole part; the loop runs over i32.
        if (type.kind != TypeKind::Float)
            engine->error_with_help("repeat count must be a number, found '" + type.to_string() + "'",
                                    "write how many times, as in 'repeat 3 times'", bound->line, bound->column, 1);
        return "";
    }
    engine->error_with_help(std::string(is_start ? "range start" : "range end") + " must be an integer, found '" +
                                type.to_string() + "'",
                            "use a whole number such as 0 or len - 1", bound->line, bound->column, 1);
    return "";
}

Type SemanticAnalyzer::visit_range(AstRangeExpr* expr) {
    const std::string start = check_range_bound(expr, expr->start.get());
    const std::string end = check_range_bound(expr, expr->end.get());
    std::string element;
    if (!start.empty() && !end.empty()) {
        const bool start_literal = is_integer_literal(expr->start.get());
        const bool end_literal = is_integer_literal(expr->end.get());
        // Two literals, or two non-literals, are settled by width, and a tie goes to the start: an
        // i32 variable up to a u32 variable gives i32.
        if (start_literal == end_literal) {
            element = bit_width_of_name(start) < bit_width_of_name(end) ? end : start;
        } else {
            const std::string& literal = start_literal ? start : end;
            const std::string& other = start_literal ? end : start;
            // A literal gives way to the other bound unless it is strictly wider. In `0..n` with n
            // a u32, 32 is not above 32, so the element is u32; with n a u8, 32 is above 8 and the
            // element stays i32.
            element = bit_width_of_name(literal) > bit_width_of_name(other) ? literal : other;
        }
    } else if (!start.empty() || !end.empty()) {
        element = start.empty() ? end : start;
    } else {
        // Reached when neither side gave an integer type, as in a bare `..`.
        element = "i32";
    }
    expr->elem_type = element;

    Type range;
    if (expr->start && expr->end) {
        // With both bounds present, `0..5` and `0..=5` get the same type text; inclusiveness shows
        // in the name only when the start is missing, as in `..=5`.
        range.name = "Range<" + element + ">";
    } else if (expr->start) {
        range.name = "RangeFrom<" + element + ">";
    } else if (expr->end) {
        range.name = (expr->inclusive ? "RangeToInclusive<" : "RangeTo<") + element + ">";
    } else {
        range.name = "RangeFull";
    }
    return range;
}

void SemanticAnalyzer::check_slice_bound(AstExpr* bound, const char* wording) {
    // An omitted bound is allowed and means there is nothing to check.
    if (!bound) return;
    const Type type = visit_expr(bound);
    if (type.kind == TypeKind::Int || type.kind == TypeKind::Other) return;
    engine->error_with_help(std::string(wording) + " must be an integer, found '" + type.to_string() + "'",
                            "use a whole number such as 0 or len - 1", bound->line, bound->column, 1);
}

Type SemanticAnalyzer::visit_slice(AstSliceExpr* expr) {
    Type base = visit_expr(expr->base.get());
    check_slice_bound(expr->start.get(), "slice start");
    check_slice_bound(expr->end.get(), "slice end");
    base = deref_type(std::move(base));
    // A Vec slice keeps the Vec type. Another type of kind Other gives an unknown type without an
    // error, since the message below is for kinds known not to be sliceable.
    if (base.kind == TypeKind::Other) return starts_with(base.name, "Vec<") ? base : Type{};
    // The length is dropped: slicing a `[4]i32` gives `Vec<i32>`.
    if (base.kind == TypeKind::Array) return resolve_type("Vec<" + base.elem + ">");
    if (base.kind == TypeKind::String) return base;
    engine->error_with_help("cannot slice a value of type '" + base.to_string() + "'",
                            "slicing works on arrays, Vec and string", expr->line, expr->column, 1);
    return Type{};
}

void SemanticAnalyzer::note_member_use(const AstExpr& at, const std::string& member, const std::string& receiver_type) {
    if (annotated_module) annotated_module->member_uses.push_back({at.line, at.column, member, receiver_type});
}

Type SemanticAnalyzer::visit_member_access(AstMemberAccessExpr* expr) {
    return member_result(expr, visit_expr(expr->object.get()));
}

[[gnu::noinline]] Type SemanticAnalyzer::member_result(AstMemberAccessExpr* expr, Type object) {
    // Tested before references are removed and before the struct table is searched, so these
    // members need no declaration and are not recorded as member uses. Any other member goes on to
    // the ordinary lookup.
    if (object.kind == TypeKind::Struct && object.name == "PlayMouse") {
        if (expr->member == "down") return Type::of_kind(TypeKind::Bool);
        if (expr->member == "x" || expr->member == "y") return Type::make_f64();
    }
    object = deref_type(std::move(object));

    // Box and Arc layers are looked through; an alias that contains itself
    // (`type Node = Box<Node>`) gives back a text already seen, and a generic
    // one (`type Grow<T> = Box<Grow<Box<T>>>`) a longer text at every step:
    // the walk stops at a repeated text, and after more layers than any
    // written type can nest, with no type rather than going on for ever.
    expr->deref_count = 0;
    // Both results on the node are reset, so typing the same node again does not add to an earlier
    // count.
    expr->through_arc = false;
    std::vector<std::string> seen;
    for (;;) {
        std::string text = object.to_string();
        if (text.empty() || text.back() != '>') break;
        if (seen.size() >= static_cast<size_t>(kMaxNestingDepth) ||
            std::find(seen.begin(), seen.end(), text) != seen.end())
            return Type{};
        // A declared struct called Box turns this layer off, and `Box<dyn ...>` is left whole. For
        // `Arc<Box<Point>>` the loop removes Arc, then Box, and stops at `Point` with deref_count
        // 2 and through_arc set.
        if (structs.count("Box") == 0 && starts_with(text, "Box<") && !starts_with(text, "Box<dyn ")) {
            object = resolve_type(std::string_view(text).substr(4, text.size() - 5));
        } else if (structs.count("Arc") == 0 && starts_with(text, "Arc<")) {
            object = resolve_type(std::string_view(text).substr(4, text.size() - 5));
            expr->through_arc = true;
        } else {
            break;
        }
        ++expr->deref_count;
        // The text is moved away only now, because resolve_type above read a view into it.
        seen.push_back(std::move(text));
    }
    // Recorded after the layers are removed and before the lookup, so the receiver is the inner
    // type and even an unknown member is noted.
    note_member_use(*expr, expr->member, object.to_string());

    if (object.kind != TypeKind::Struct) return Type{};
    std::string head;
    std::vector<std::string> args;
    split_generic_args(object.name, head, args);
    // A type without arguments is looked up under its full name.
    if (args.empty()) head = object.name;
    auto found = structs.find(head);
    if (found == structs.end() || !found->second) return Type{};
    const AstStructDecl& decl = *found->second;

    if (const FieldDecl* field = find_field(decl, expr->member)) {
        // The outcome of this check does not affect the typing: the field's type is still worked
        // out below.
        check_field_visible(decl, *field, expr->line, expr->column);
        if (decl.type_params.empty()) return resolve_type(field->type_text);
        if (args.empty()) return Type{};
        std::unordered_map<std::string, std::string> map;
        // Parameters pair with arguments by position. For `Pair<A, B>` used as `Pair<i32,
        // string>`, a field written `Vec<B>` resolves as `Vec<string>`.
        for (size_t i = 0; i < decl.type_params.size() && i < args.size(); ++i) map[decl.type_params[i]] = args[i];
        return resolve_type(substitute_type_params(field->type_text, map));
    }
    const std::string message = "unknown struct member '" + expr->member + "' on type " + object.to_string();
    // A field of a struct pattern is read by its guard and by its body alike;
    // the pattern's fault is one.
    const auto* subject = dynamic_cast<const AstIdentifierExpr*>(expr->object.get());
    // Only a member read directly from the generated name takes this route; a deeper read such as
    // `__pat_3.a.b` reports its fault the ordinary way.
    if (subject != nullptr && subject->name.rfind("__pat_", 0) == 0)
        report_pattern_error(expr->line, expr->column, message);
    else
        engine->error(message, expr->line, expr->column, 1);
    return Type{};
}

Type SemanticAnalyzer::visit_tuple_index(AstTupleIndexExpr* expr) {
    return tuple_index_result(expr, visit_expr(expr->object.get()));
}

[[gnu::noinline]] Type SemanticAnalyzer::tuple_index_result(AstTupleIndexExpr* expr, Type looked) {
    const Type object = deref_type(std::move(looked));
    const int index = expr->index;
    if (object.kind == TypeKind::Struct) {
        auto found = structs.find(object.name);
        // A tuple struct's fields are reached by position. The node is marked as a struct field
        // only once the index is known to be in range.
        if (found != structs.end() && found->second && found->second->is_tuple) {
            const auto& fields = found->second->fields;
            if (index >= 0 && static_cast<size_t>(index) < fields.size()) {
                expr->is_struct_field = true;
                return resolve_type(fields[static_cast<size_t>(index)].type_text);
            }
            report_tuple_index_error(expr, object,
                                     "'" + object.name + "' has no field " + std::to_string(index) + " (it has " +
                                         std::to_string(fields.size()) + ")");
            return Type{};
        }
    }
    if (object.kind == TypeKind::Tuple) {
        std::vector<std::string> elements;
        if (object.name.size() >= 2) {
            // The outer parentheses are cut off and each piece is trimmed. Empty pieces are
            // dropped, so `()` has no elements and index 0 on it is out of bounds.
            for (const std::string& piece :
                 split_type_args(std::string_view(object.name).substr(1, object.name.size() - 2))) {
                std::string element = trimmed(piece);
                if (!element.empty()) elements.push_back(std::move(element));
            }
        }
        if (index < 0 || static_cast<size_t>(index) >= elements.size()) {
            report_tuple_index_error(expr, object,
                                     "tuple index out of bounds: index " + std::to_string(index) + " on tuple with " +
                                         std::to_string(elements.size()) + " elements");
            return Type{};
        }
        // On `(i32, string)`, index 1 picks the trimmed piece `string`.
        return resolve_type(elements[static_cast<size_t>(index)]);
    }
    // An unknown object stays silent, so an operand that could not be typed does not cause a
    // second error here.
    if (!object.is_unknown()) report_tuple_index_error(expr, object, "tuple index on non-tuple type " + object.to_string());
    return Type{};
}

}  // namespace kest::frontend
