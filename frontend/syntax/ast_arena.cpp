// The node arena and AstNode's allocation functions.
#include "frontend/syntax/ast_arena.h"

#include <mutex>
#include <new>
#include <utility>

#include "frontend/syntax/ast_node.h"

// Under AddressSanitizer a torn-down node's bytes, and pooled blocks, are marked
// unaddressable, so a read through a dangling node pointer is still caught.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KEST_ARENA_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define KEST_ARENA_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define KEST_ARENA_POISON(at, size) ((void)(at), (void)(size))
#define KEST_ARENA_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace kest::frontend {

namespace {

thread_local AstArena* current_arena = nullptr;

constexpr std::size_t kBlockBytes = 64 * 1024 - 64;

// The blocks of trees already torn down, for the next parse: given back to malloc,
// they would be trimmed off the heap and every parse would fault its pages in
// afresh. Up to 64 MB stay (a 10,000-line document's tree takes about 4, a
// 100,000-line one about 40).
constexpr std::size_t kPooledBlocks = 1024;

struct BlockPool {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
};

// Never destroyed, so a tree torn down at exit still finds it.
BlockPool& block_pool() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

std::unique_ptr<std::byte[]> pooled_block() {
    BlockPool& pool = block_pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.blocks.empty()) return nullptr;
    std::unique_ptr<std::byte[]> block = std::move(pool.blocks.back());
    pool.blocks.pop_back();
    KEST_ARENA_UNPOISON(block.get(), kBlockBytes);
    return block;
}
constexpr std::size_t kAlign = alignof(std::max_align_t);

// The word in front of every node says where it lives; a whole alignment unit
// keeps the node itself aligned.
constexpr std::size_t kHeader = kAlign;
enum class Home : std::size_t { Heap = 0, Arena = 1 };

std::size_t round_up(std::size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

AstArena::~AstArena() {
    BlockPool& pool = block_pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto& block : blocks_) {
        if (pool.blocks.size() >= kPooledBlocks) {
            KEST_ARENA_UNPOISON(block.get(), kBlockBytes);  // back to malloc as it came
            continue;
        }
        KEST_ARENA_POISON(block.get(), kBlockBytes);
        pool.blocks.push_back(std::move(block));
    }
}

void* AstArena::allocate(std::size_t size) {
    size = round_up(size);
    if (static_cast<std::size_t>(end_ - next_) < size) {
        // Every block has kBlockBytes (a node is far smaller), so any pooled one fits.
        std::unique_ptr<std::byte[]> block = pooled_block();
        // operator new[] of std::byte aligns to max_align_t.
        if (!block) block = std::make_unique_for_overwrite<std::byte[]>(kBlockBytes);
        blocks_.push_back(std::move(block));
        next_ = blocks_.back().get();
        end_ = next_ + kBlockBytes;
    }
    void* result = next_;
    next_ += size;
    ++nodes_;
    return result;
}

AstArena* AstArena::current() { return current_arena; }

AstArena::Scope::Scope(AstArena* arena) : saved_(current_arena) { current_arena = arena; }

AstArena::Scope::~Scope() { current_arena = saved_; }

void* AstNode::operator new(std::size_t size) {
    std::byte* base;
    Home home;
    // No node comes near a block's size; a larger class would take the heap.
    if (AstArena* arena = current_arena; arena != nullptr && size + kHeader <= kBlockBytes) {
        base = static_cast<std::byte*>(arena->allocate(size + kHeader));
        home = Home::Arena;
    } else {
        base = static_cast<std::byte*>(::operator new(size + kHeader));
        home = Home::Heap;
    }
    *reinterpret_cast<Home*>(base) = home;
    return base + kHeader;
}

void AstNode::operator delete(void* node, std::size_t size) noexcept {
    if (node == nullptr) return;
    std::byte* base = static_cast<std::byte*>(node) - kHeader;
    if (*reinterpret_cast<const Home*>(base) == Home::Heap) {
        ::operator delete(base);
        return;
    }
    // An arena's node is freed with its block.
    KEST_ARENA_POISON(base, size + kHeader);
}

}  // namespace kest::frontend
