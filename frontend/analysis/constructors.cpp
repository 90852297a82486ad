// Constructors of the builtin generic types: Mutex::new, Arc::new,
// Channel::new, Box::new (each a catalogue row, whose result template these
// fill in), and the collections written with type arguments
// (`HashMap::<string, i32>::new()`). The call case routes here only while the
// program declares no type of that name.
#include <string>
#include <utility>
#include <vector>

#include "frontend/analysis/builtin_catalogue.h"
#include "frontend/analysis/semantic_analyzer.h"
#include "frontend/analysis/type_text.h"
#include "frontend/diagnostics/diagnostics.h"

namespace kest::frontend {

namespace {

void type_every_argument(SemanticAnalyzer& analyzer, AstCallExpr* call) {
    for (AstExprPtr& arg : call->args) {
        if (arg) analyzer.visit_expr(arg.get());
    }
}

// The one argument of a one-argument constructor; null when it is missing.
AstExpr* only_argument(AstCallExpr* call) { return call->args.size() == 1 ? call->args[0].get() : nullptr; }

}  // namespace

// 'Mutex' '::' 'new' '(' value ')'
Type SemanticAnalyzer::visit_mutex_new(AstCallExpr* call, const BuiltinConstructor& row) {
    AstExpr* arg = only_argument(call);
    if (arg == nullptr) {
        engine->error_with_help("'Mutex::new' takes the starting value", "write 'Mutex::new(0)'", call->line,
                                call->column, 1);
        type_every_argument(*this, call);
        return Type();
    }
    const Type held = visit_expr(arg);
    if (held.is_unknown()) return Type();
    call->type_args = held.to_string();
    return resolve_type(instantiate_result(row.result, call->type_args));
}

// 'Arc' '::' 'new' '(' value ')'
Type SemanticAnalyzer::visit_arc_new(AstCallExpr* call, const BuiltinConstructor& row) {
    AstExpr* arg = only_argument(call);
    if (arg == nullptr) {
        engine->error_with_help("'Arc::new' takes the value to share", "write 'Arc::new(value)'", call->line,
                                call->column, 1);
        type_every_argument(*this, call);
        return Type();
    }
    const Type shared = visit_expr(arg);
    if (shared.is_unknown()) return Type();
    if (shared.kind == TypeKind::Ref || shared.kind == TypeKind::MutRef) {
        engine->error_with_help("an Arc must own its value, not a reference (" + shared.to_string() + ")",
                                "share the value itself: 'Arc::new(value)'", call->line, call->column, 1);
        return Type();
    }
    call->type_args = shared.to_string();
    return resolve_type(instantiate_result(row.result, call->type_args));
}

// 'Channel' '::' 'new' '(' ')': the element type comes from what receives it.
Type SemanticAnalyzer::visit_channel_new(AstCallExpr* call) {
    type_every_argument(*this, call);
    if (!call->args.empty()) engine->error("'Channel::new' takes no arguments", call->line, call->column, 1);
    if (expected_type_node == call && expected_type.to_string().compare(0, 8, "Channel<") == 0) return expected_type;
    engine->error_with_help("cannot infer the element type of the channel",
                            "write the type: 'let ch: Channel<string> = Channel::new()'", call->line, call->column, 1);
    return Type();
}

// 'Box' '::' 'new' '(' value ')': a value boxed for a `Box<dyn Trait>` target
// is typed against the trait.
Type SemanticAnalyzer::visit_box_new(AstCallExpr* call, const BuiltinConstructor& row) {
    AstExpr* arg = only_argument(call);
    if (arg == nullptr) {
        engine->error("'Box::new' takes 1 argument(s) but " + std::to_string(call->args.size()) + " were given",
                      call->line, call->column, 1);
        type_every_argument(*this, call);
        return Type();
    }
    const AstExpr* saved_node = expected_type_node;
    Type saved_type = expected_type;
    if (expected_type_node == call) {
        std::string base;
        std::vector<std::string> args;
        split_generic_args(expected_type.to_string(), base, args);
        if (base == "Box" && args.size() == 1) {
            expected_type_node = arg;
            expected_type = resolve_type(args[0]);
        }
    }
    const Type boxed = visit_expr(arg);
    expected_type_node = saved_node;
    expected_type = std::move(saved_type);
    if (boxed.is_unknown()) return Type();
    Type result;
    result.name = instantiate_result(row.result, boxed.to_string());
    return result;
}

// Name '::' '<' args '>' '::' 'new' '(' ')'
Type SemanticAnalyzer::visit_collection_new(AstCallExpr* call, const std::string& name) {
    if (!call->args.empty()) engine->error("'" + name + "::new' takes no arguments", call->line, call->column, 1);
    return resolve_type(name + "<" + call->type_args + ">");
}

}  // namespace kest::frontend
