// Expression classes of the syntax tree and the records they hold.
//
// Fields marked "analysis" are left at their defaults by the parser and written
// by semantic analysis; the ownership checker and the formatter read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/syntax/ast_node.h"
#include "frontend/syntax/ast_stmt.h"

namespace kest::frontend {

// The shape of one destructuring pattern, for match-coverage checking. Copies
// are deep; two arms never share a shape.
struct PatShape {
    int32_t kind = 0;  // 0 wildcard (matches everything), 1 constructor
    // "Some", "None", "Ok", "Err", "true", "false", "Enum::Variant", a struct
    // name, "()" + arity for a tuple, "=" + a literal's text; empty for a wildcard.
    std::string name;
    std::vector<PatShape> args;
    std::vector<std::string> field_names;  // struct patterns: the field of each sub-pattern
    bool has_rest = false;                 // ends with `..`
    bool is_struct = false;                // the sub-patterns are named fields
};

// One arm of a `match` or `when`. Movable, not copyable.
struct MatchArm {
    AstExprList patterns;  // alternatives of a simple pattern
    // The tests of a destructuring pattern joined with "&&", then the guard; or
    // the guard alone; none when there is nothing to test.
    AstExprPtr condition;
    AstExprPtr value;  // an expression arm body
    AstBlockPtr body;  // a block arm body
    std::string subject_name;  // a binding arm's name, or the generated "__pat_" name
    int32_t line = 0;
    int32_t column = 0;
    int32_t guard_line = 0;  // token after a destructuring pattern; 0 otherwise
    int32_t guard_column = 0;
    // Not owning: the guard inside `condition`, so destroying the arm frees it
    // once, through `condition`.
    AstExpr* guard = nullptr;
    std::size_t binding_count = 0;  // generated `let`s at the head of `body`
    bool value_wrapped = false;     // the value was moved into a generated body block
    std::shared_ptr<PatShape> shape;  // null for simple patterns
};

// One entry of a struct literal.
struct FieldInit {
    std::string name;  // "" for a positional entry
    AstExprPtr value;
    int32_t line = 0;
    int32_t column = 0;
};

// One entry of a JSON object literal.
struct JsonEntry {
    std::string key;
    AstExprPtr value;
};

// One entry of a closure's capture list.
struct Capture {
    std::string name;
    int32_t mode = 0;  // 0 borrow `&x`, 1 copy `x`, 2 move `move x`
};

struct AstIdentifierExpr : AstExpr {
    std::string name;
    // analysis: a builtin global ("height", "width", ...) that resolves to the
    // outermost scope's entry, not to a shadowing local.
    bool is_builtin_global = false;
    bool is_unit_struct = false;   // analysis: a unit struct used as a value
    bool is_none_literal = false;  // analysis: undeclared lower-case `none`, typed as the empty option

    AstIdentifierExpr(std::string name, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::IdentifierExpr, line, column), name(std::move(name)) {}
};

struct AstLiteralExpr : AstExpr {
    std::string text;  // number text, "true"/"false", or the decoded string or char contents
    bool is_string = false;
    bool is_char = false;

    AstLiteralExpr(std::string text, bool is_string, bool is_char, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::LiteralExpr, line, column),
          text(std::move(text)),
          is_string(is_string),
          is_char(is_char) {}
};

// A call of a name or path.
struct AstCallExpr : AstExpr {
    std::string callee;  // a name, or a path joined with "::"
    AstExprList args;
    bool is_tuple_struct_ctor = false;  // analysis: the callee names a tuple struct
    std::string inferred_type;          // analysis: instantiated type of a generic user type built here
    std::vector<std::string> arg_names;  // label per argument, "" for a positional one
    std::string type_args;               // `f::<T, U>` as "T, U"
    bool brace_form = false;             // written `E::V { f: v }`
    bool foreign_callee = false;         // analysis: a function of another file, whose parameters are not known
    bool builtin_row = false;            // analysis: the callee is a builtin whose catalogue row is recorded here
    std::string_view argument_uses;      // analysis: the row's per-argument letters, as on a method call

    AstCallExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::CallExpr, line, column) {}
};

// A method call, or the call of a value ("__call").
struct AstMethodCallExpr : AstExpr {
    AstExprPtr receiver;
    std::string method;
    AstExprList args;
    std::vector<std::string> arg_names;
    std::string receiver_type;  // analysis: receiver type, references removed
    std::string lookup_type;    // analysis: user type the call resolved to; tried before receiver_type
    bool via_bound = false;     // analysis: found in a trait bound of a type-parameter receiver
    bool is_dyn_call = false;   // analysis: a trait method called on a `dyn Trait` value
    bool mutates_receiver = false;  // analysis: the method takes `&mut self`
    bool builtin_row = false;       // analysis: a builtin catalogue row says what the call does
    // analysis: what the builtin does to each argument, one letter per position
    // ('b' borrows, 'm' moves, 'c' calls a closure, '-' nothing; the last repeats).
    // Points into the catalogue, which lives as long as the program.
    std::string_view argument_uses;
    std::string type_args;          // explicit method type arguments as "T, U"
    bool calls_field_fn = false;    // analysis: `method` is a struct field of function type
    bool consumes_receiver = false; // analysis: the builtin takes its receiver by value (unwrap and its kin)
    bool lends_receiver = false;    // analysis: the builtin's result reads the receiver's storage (iter, keys)

    AstMethodCallExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::MethodCallExpr, line, column) {}
    ~AstMethodCallExpr() override;  // takes a long receiver chain apart without recursion
};

struct AstBinaryExpr : AstExpr {
    std::string op;  // as written: "+", "==", "&&", "<<", "**", ...
    AstExprPtr lhs;
    AstExprPtr rhs;
    std::string operator_method;  // analysis: method-table key of a user operator method

    AstBinaryExpr(std::string op, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::BinaryExpr, line, column), op(std::move(op)) {}
    ~AstBinaryExpr() override;  // takes a long operator chain apart without recursion
};

struct AstUnaryExpr : AstExpr {
    std::string op;  // "-", "*", "!", "~", "&", "&mut"
    AstExprPtr operand;
    bool derefs_reference = false;  // analysis, for '*': the operand is a reference
    bool derefs_box = false;        // analysis, for '*': a Box of a non-trait-object type
    bool derefs_arc = false;        // analysis, for '*': an Arc

    AstUnaryExpr(std::string op, AstExprPtr operand, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::UnaryExpr, line, column), op(std::move(op)), operand(std::move(operand)) {}
};

struct AstIndexExpr : AstExpr {
    AstExprPtr base;
    AstExprPtr index;

    AstIndexExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::IndexExpr, line, column) {}
};

struct AstArrayLiteralExpr : AstExpr {
    AstExprList elements;
    AstExprPtr repeat_value;  // `[v; n]`
    AstExprPtr repeat_count;
    bool is_vec = false;          // written `vec![...]`
    std::string elem_type;        // analysis, for `vec![...]`
    bool holds_resource = false;  // analysis, for `vec![...]`: elements hold a destructor, Mutex or Future

    AstArrayLiteralExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::ArrayLiteralExpr, line, column) {}
};

struct AstJsonObjectExpr : AstExpr {
    std::vector<JsonEntry> entries;

    AstJsonObjectExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::JsonObjectExpr, line, column) {}
};

struct AstMemberAccessExpr : AstExpr {
    AstExprPtr object;
    std::string member;
    int32_t deref_count = 0;   // analysis: Box/Arc layers looked through
    bool through_arc = false;  // analysis: one of those layers is an Arc

    AstMemberAccessExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::MemberAccessExpr, line, column) {}
};

struct AstStructLiteralExpr : AstExpr {
    std::string type_name;  // with type arguments as text
    std::vector<FieldInit> fields;
    AstExprPtr base;            // `..base`; none if not written
    bool named_fields = false;  // entries written by name (analysis may name positional ones)

    AstStructLiteralExpr(std::string type_name, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::StructLiteralExpr, line, column), type_name(std::move(type_name)) {}
};

// `scope::member`
struct AstScopeAccessExpr : AstExpr {
    std::string scope;
    std::string member;
    std::string resolved_type;  // analysis: instantiated type of a generic enum's variant

    AstScopeAccessExpr(std::string scope, std::string member, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::ScopeAccessExpr, line, column), scope(std::move(scope)), member(std::move(member)) {}
};

struct AstSelfExpr : AstExpr {
    AstSelfExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::SelfExpr, line, column) {}
};

// `match`, `when`, and the lowering of general `if let` / `while let`.
struct AstMatchExpr : AstExpr {
    bool subject_holds_drop = false;  // analysis: the matched type holds a destructor by value
    bool subject_by_value = false;    // analysis: the matched value is not a reference
    AstExprPtr subject;               // the literal true for a `when` without a subject
    std::vector<MatchArm> arms;
    bool has_catch_all = false;
    bool is_when;
    bool check_coverage = true;  // false for a `when` without a subject
    std::string numeric_type;    // analysis: the value's type when it is an integer or float type
    bool is_statement = false;   // analysis: the value is not used
    int32_t match_origin = 0;    // 0 written, 1 lowered `if let`, 2 lowered `while let`
    int32_t pattern_line = 0;    // lowered forms: the pattern's first token
    int32_t pattern_column = 0;
    int32_t assign_line = 0;  // lowered forms: the '=' after the pattern
    int32_t assign_column = 0;

    AstMatchExpr(bool is_when, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::MatchExpr, line, column), is_when(is_when) {}
};

struct AstClosureExpr : AstExpr {
    std::vector<Binding> params;  // type_text "" when not written
    std::string return_type;
    AstExprPtr body_expr;
    AstBlockPtr body_block;
    bool by_ref = true;  // false for `move` closures
    std::vector<Capture> captures;
    bool has_capture_list = false;
    bool is_c_callback = false;  // analysis: passed to an extern function as a `fn(` parameter

    AstClosureExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::ClosureExpr, line, column) {}
};

// `x?`
struct AstTryExpr : AstExpr {
    AstExprPtr operand;

    AstTryExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::TryExpr, line, column) {}
};

// `x?.m` and `x?.m(a)`
struct AstOptionalChainExpr : AstExpr {
    AstExprPtr object;
    std::string member;
    bool is_call = false;
    AstExprList args;
    std::vector<std::string> arg_names;

    AstOptionalChainExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::OptionalChainExpr, line, column) {}
};

// `a ?? b`
struct AstNullCoalesceExpr : AstExpr {
    AstExprPtr lhs;
    AstExprPtr rhs;

    AstNullCoalesceExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::NullCoalesceExpr, line, column) {}
};

// `x.await`
struct AstAwaitExpr : AstExpr {
    AstExprPtr operand;

    AstAwaitExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::AwaitExpr, line, column) {}
};

struct AstRangeExpr : AstExpr {
    AstExprPtr start;  // may be none
    AstExprPtr end;    // may be none
    bool inclusive = false;  // `..=`
    std::string elem_type;   // analysis: type of the bounds

    AstRangeExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::RangeExpr, line, column) {}
};

struct AstTupleExpr : AstExpr {
    AstExprList elements;

    AstTupleExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::TupleExpr, line, column) {}
};

struct AstTupleIndexExpr : AstExpr {
    AstExprPtr object;
    int32_t index = 0;
    bool is_struct_field = false;  // analysis: a tuple struct's field "_0", "_1", ...

    AstTupleIndexExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::TupleIndexExpr, line, column) {}
};

struct AstNoneExpr : AstExpr {
    AstNoneExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::NoneExpr, line, column) {}
};

// Pattern `Some(x)`, `None`, `Ok(v)`, `Err(e)`.
struct AstOptionPattern : AstExpr {
    std::string name;
    std::string binding;  // empty when none

    AstOptionPattern(std::string name, std::string binding, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::OptionPattern, line, column), name(std::move(name)), binding(std::move(binding)) {}
};

// Pattern `Enum::Variant(a, b)` or `Enum::Variant { f: b }`.
struct AstEnumPattern : AstExpr {
    std::string enum_name;
    std::string variant;
    std::vector<std::string> tuple_bindings;
    std::vector<std::pair<std::string, std::string>> field_bindings;  // (field, bound name)
    bool is_tuple = true;  // the brace form clears it

    AstEnumPattern(std::string enum_name, std::string variant, int32_t line, int32_t column)
        : AstExpr(AstNodeKind::EnumPattern, line, column),
          enum_name(std::move(enum_name)),
          variant(std::move(variant)) {}
};

// `x as T`
struct AstCastExpr : AstExpr {
    AstExprPtr operand;
    std::string type_text;

    AstCastExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::CastExpr, line, column) {}
};

struct AstIfExpr : AstExpr {
    AstExprPtr cond;
    AstExprPtr then_branch;
    AstExprPtr else_branch;  // always present

    AstIfExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::IfExpr, line, column) {}
    ~AstIfExpr() override;  // takes a long else-if chain apart without recursion
};

// `a[i..j]`
struct AstSliceExpr : AstExpr {
    AstExprPtr base;
    AstExprPtr start;  // may be none
    AstExprPtr end;    // may be none
    bool inclusive = false;

    AstSliceExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::SliceExpr, line, column) {}
};

// `value or fallback`: exactly one fallback is set.
struct AstOrExpr : AstExpr {
    AstExprPtr value;
    AstStmtPtr fallback_stmt;  // a `return`, `break` or `continue`
    AstBlockPtr fallback_block;
    AstExprPtr fallback_expr;
    // A name declared in the fallback's scope when not empty; no parser rule
    // fills it.
    std::string binding;

    AstOrExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::OrExpr, line, column) {}
};

struct AstBlockExpr : AstExpr {
    AstBlockPtr block;
    std::string value_type;  // analysis: the block's value type unless void, a function or unknown
    bool has_value = false;  // analysis: ends with a value (for `loop`: a `break` carried one)
    bool is_loop = false;    // the `loop { }` expression

    AstBlockExpr(int32_t line, int32_t column) : AstExpr(AstNodeKind::BlockExpr, line, column) {}
};

}  // namespace kest::frontend
