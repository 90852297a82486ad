// A number per tree node for one function body (its program point, its
// variable): open addressing in one array, so the pre-pass allocates nothing
// per node and a lookup is a probe or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kest::frontend {

class NodeNumbers {
public:
    // Sets the number of a node (never null), replacing an earlier one.
    void set(const void* key, int32_t value) {
        if ((used + 1) * 2 > slots.size()) grow();
        Slot& slot = slots[probe(key)];
        if (slot.generation != generation) {
            slot.key = key;
            slot.generation = generation;
            ++used;
        }
        slot.value = value;
    }
    // The number of a node, or null when it has none.
    const int32_t* find(const void* key) const {
        if (!key || slots.empty()) return nullptr;
        const Slot& slot = slots[probe(key)];
        return slot.generation == generation ? &slot.value : nullptr;
    }
    // Empties the table: a new generation, so that the slots of earlier ones
    // read as free without being written. A table far larger than what it last
    // held is made small again.
    void clear() {
        if (slots.size() > 4 * used + 64) {
            slots.assign(64, Slot{});
            generation = 1;
        } else if (++generation == 0) {
            slots.assign(slots.size(), Slot{});
            generation = 1;
        }
        used = 0;
    }

private:
    struct Slot {
        const void* key = nullptr;
        int32_t value = 0;
        uint32_t generation = 0;  // the slot is taken when this is the table's
    };

    std::size_t probe(const void* key) const {
        const std::size_t mask = slots.size() - 1;
        // Fibonacci hashing of the address: nodes are aligned, so the low bits say little.
        std::size_t i = ((static_cast<std::size_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (slots[i].generation == generation && slots[i].key != key) i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const uint32_t taken = generation;
        generation = 1;
        for (const Slot& slot : old) {
            if (slot.generation == taken) {
                Slot& moved = slots[probe(slot.key)];
                moved = slot;
                moved.generation = generation;
            }
        }
    }

    std::vector<Slot> slots;
    std::size_t used = 0;
    uint32_t generation = 1;
};

}  // namespace kest::frontend
