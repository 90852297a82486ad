// Statement classes of the syntax tree.
//
// Fields marked "analysis" are left at their defaults by the parser and written
// by semantic analysis; the ownership checker and the formatter read them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/syntax/ast_node.h"

namespace kest::frontend {

// A named binding with a type text: a closure parameter, a destructured name,
// or an associated type of an impl.
struct Binding {
    std::string name;
    // The parameter's type, the associated type, or in a field destructuring the
    // source field name.
    std::string type_text;
    int32_t line = 0;
    int32_t column = 0;
};

struct AstBlockStmt : AstStmt {
    std::vector<AstStmtPtr> stmts;
    int32_t end_line = 0;  // line of the closing '}'; 0 for a block made by a rewrite

    AstBlockStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::BlockStmt, line, column) {}
};

struct AstIfStmt : AstStmt {
    AstExprPtr cond;  // none for the simple `if let` form
    AstBlockPtr then_block;
    AstStmtPtr else_branch;  // none, a block, an if, or an expression statement holding a lowered match
    bool is_if_let = false;
    std::string pattern_name;  // "Some", "Ok", "Err", "None", "some", "ok", "err"
    std::string binding;       // empty when no name is bound
    AstExprPtr subject;
    // analysis: binding takes ownership of the subject (not a reference, and the
    // bound type holds a destructor or is a type parameter in scope).
    bool moves_subject = false;

    AstIfStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::IfStmt, line, column) {}
    ~AstIfStmt() override;  // takes a long else-if chain apart without recursion
};

struct AstWhileStmt : AstStmt {
    AstExprPtr cond;  // none for the simple `while let` form
    AstBlockPtr body;
    bool is_while_let = false;
    std::string pattern_name;
    std::string binding;
    AstExprPtr subject;

    AstWhileStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::WhileStmt, line, column) {}
};

// C-style `for init; cond; step`.
struct AstForStmt : AstStmt {
    AstStmtPtr init;  // a variable declaration or an assignment
    AstExprPtr cond;
    AstStmtPtr step;  // none when no step is written
    AstBlockPtr body;

    AstForStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ForStmt, line, column) {}
};

struct AstForInStmt : AstStmt {
    std::string var_name;  // empty for the tuple form
    std::vector<std::string> tuple_names;
    bool is_tuple = false;
    bool elem_holds_resource = false;  // analysis: the element type holds a destructor
    bool consumes_iterable = false;    // analysis: the loop moves the elements out of a plain variable
    AstExprPtr iterable;
    AstBlockPtr body;

    AstForInStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ForInStmt, line, column) {}
};

struct AstBreakStmt : AstStmt {
    AstExprPtr value;                 // none when no value on the same line
    bool carries_loop_value = false;  // analysis: leaves a `loop` used as a value

    AstBreakStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::BreakStmt, line, column) {}
};

struct AstContinueStmt : AstStmt {
    AstContinueStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ContinueStmt, line, column) {}
};

struct AstDeferStmt : AstStmt {
    AstStmtPtr body;                // always a block
    bool single_statement = false;  // written `defer stmt`, wrapped in a block

    AstDeferStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::DeferStmt, line, column) {}
};

struct AstAssignStmt : AstStmt {
    std::string target_name;  // the target when it is a plain name
    AstExprPtr target;        // any other target; none for a plain name
    AstExprPtr value;
    std::string op = "=";         // compound forms are lowered, so this stays "="
    std::string operator_method;  // analysis: method-table key of a user operator method

    AstAssignStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::AssignStmt, line, column) {}
};

// `let`, `let mut`, `x: T = e`, local `const`, and generated bindings.
struct AstVarDeclStmt : AstStmt {
    std::string name;
    std::string type_text;  // "auto" when none is written
    AstExprPtr init;        // none when not written
    bool is_mut = false;
    bool is_const = false;
    bool is_generated = false;  // made by the parser for a pattern binding
    // analysis, on generated bindings only: the type (one reference removed)
    // holds by value a type with a destructor.
    bool holds_drop = false;

    AstVarDeclStmt(std::string name, std::string type_text, AstExprPtr init, bool is_mut, int32_t line,
                   int32_t column)
        : AstStmt(AstNodeKind::VarDeclStmt, line, column),
          name(std::move(name)),
          type_text(std::move(type_text)),
          init(std::move(init)),
          is_mut(is_mut) {}
};

struct AstDestructureStmt : AstStmt {
    std::vector<Binding> bindings;
    std::string type_text;
    AstExprPtr init;
    bool is_brace = false;
    bool is_tuple = false;
    bool is_field_pattern = false;  // each binding's type_text holds the source field name

    AstDestructureStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::DestructureStmt, line, column) {}
};

struct AstScopeStmt : AstStmt {
    std::string name;
    AstExprPtr value;
    AstStmtPtr body;  // never filled; readers treat it as absent

    AstScopeStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ScopeStmt, line, column) {}
};

struct AstReturnStmt : AstStmt {
    AstExprPtr value;          // none when no value on the same line
    bool is_implicit = false;  // analysis: made from a body's trailing expression

    AstReturnStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ReturnStmt, line, column) {}
};

struct AstExprStmt : AstStmt {
    AstExprPtr expr;

    AstExprStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::ExprStmt, line, column) {}
};

struct AstLoopStmt : AstStmt {
    AstBlockPtr body;

    AstLoopStmt(int32_t line, int32_t column) : AstStmt(AstNodeKind::LoopStmt, line, column) {}
};

}  // namespace kest::frontend
