// Root of the syntax tree: node kinds and the abstract bases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kest::frontend {

// One value per concrete node class; the numbers are stable because consumers
// compare them. Variable declarations and destructuring share 19: tell those two
// apart with a dynamic cast.
enum class AstNodeKind : int32_t {
    Module = 0,
    ImportDecl = 1,
    UseDecl = 2,
    FuncDecl = 3,
    GlobalVarDecl = 4,
    StructDecl = 5,
    EnumDecl = 6,
    TraitDecl = 7,
    ImplDecl = 8,
    TypeAliasDecl = 9,
    BlockStmt = 10,
    IfStmt = 11,
    WhileStmt = 12,
    ForStmt = 13,
    ForInStmt = 14,
    BreakStmt = 15,
    ContinueStmt = 16,
    DeferStmt = 17,
    AssignStmt = 18,
    VarDeclStmt = 19,
    DestructureStmt = 19,
    ScopeStmt = 20,
    ReturnStmt = 21,
    ExprStmt = 22,
    LoopStmt = 23,
    IdentifierExpr = 24,
    LiteralExpr = 25,
    CallExpr = 26,
    MethodCallExpr = 27,
    BinaryExpr = 28,
    UnaryExpr = 29,
    IndexExpr = 30,
    ArrayLiteralExpr = 31,
    JsonObjectExpr = 32,
    MemberAccessExpr = 33,
    StructLiteralExpr = 34,
    ScopeAccessExpr = 35,
    SelfExpr = 36,
    MatchExpr = 37,
    ClosureExpr = 38,
    TryExpr = 39,
    OptionalChainExpr = 40,
    NullCoalesceExpr = 41,
    AwaitExpr = 42,
    RangeExpr = 43,
    TupleExpr = 44,
    TupleIndexExpr = 45,
    NoneExpr = 46,
    OptionPattern = 47,
    EnumPattern = 48,
    CastExpr = 49,
    IfExpr = 50,
    SliceExpr = 51,
    OrExpr = 52,
    BlockExpr = 53,
};

// Every node is owned by exactly one parent through a unique pointer, so nodes
// are not copyable (a copy would slice or alias children).
struct AstNode {
    AstNodeKind kind;
    int32_t line;    // 1-based
    int32_t column;  // 1-based, in bytes

    AstNode(AstNodeKind kind, int32_t line, int32_t column) : kind(kind), line(line), column(column) {}
    AstNode(const AstNode&) = delete;
    AstNode& operator=(const AstNode&) = delete;
    virtual ~AstNode() = default;

    // In the arena a parse installed, else on the heap (see ast_arena.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;
};

struct AstExpr : AstNode {
protected:
    using AstNode::AstNode;
};

struct AstStmt : AstNode {
protected:
    using AstNode::AstNode;
};

struct AstBlockStmt;

using AstExprPtr = std::unique_ptr<AstExpr>;
using AstStmtPtr = std::unique_ptr<AstStmt>;
using AstBlockPtr = std::unique_ptr<AstBlockStmt>;
using AstExprList = std::vector<AstExprPtr>;

struct AstDecl : AstNode {
    std::string module_name;  // empty = the file's own module
    std::string source_file;  // empty = the file being analysed
    std::string doc;          // "///" lines before the declaration, joined with "\n"
    int32_t end_line = 0;     // line of the last token; 0 = not recorded

    // Uniform answer to "is this declaration public"; a class with a `pub` flag
    // that counts answers through public_flag (its field of the same name hides
    // this function on the derived type).
    bool is_pub() const { return public_flag(); }

protected:
    using AstNode::AstNode;
    virtual bool public_flag() const { return false; }
};

}  // namespace kest::frontend
