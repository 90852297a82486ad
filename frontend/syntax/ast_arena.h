// Storage of the syntax tree's nodes. A parse puts its nodes in one arena, which
// the module (and the parser) share: a node costs a bump of a pointer instead of
// a malloc, and tearing the tree down frees a few large blocks instead of every
// node. Destructors still run node by node, so the members a node owns (strings,
// vectors, shared shapes) are freed as before, and teardown recurses no deeper.
//
// A node made while no arena is installed (by a later pass, a test, a sub-parse
// outside parse_module) lives on the heap; AstNode's operator delete tells the
// two apart by a word before the node, so both kinds may sit in one tree.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kest::frontend {

struct AstNode;

class AstArena : public std::enable_shared_from_this<AstArena> {
public:
    AstArena() = default;
    ~AstArena();  // hands its blocks to the next parse
    AstArena(const AstArena&) = delete;
    AstArena& operator=(const AstArena&) = delete;

    // The arena this thread's new nodes go to; null while none is installed.
    static AstArena* current();

    // Nodes made in this arena so far, and the most it may hold: past the limit a
    // parse stops (one error), so no input makes a tree out of proportion to its text.
    std::size_t node_count() const { return nodes_; }
    void set_node_limit(std::size_t limit) { node_limit_ = limit; }
    bool over_node_limit() const { return nodes_ > node_limit_; }

    // Installs an arena for the scope's lifetime and puts the previous one back.
    class Scope {
    public:
        explicit Scope(AstArena* arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AstArena* saved_;
    };

private:
    friend struct AstNode;
    // `size` bytes (at most a block) aligned for any node; never null (throws as
    // operator new does).
    void* allocate(std::size_t size);

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t nodes_ = 0;
    std::size_t node_limit_ = static_cast<std::size_t>(-1);
};

}  // namespace kest::frontend
