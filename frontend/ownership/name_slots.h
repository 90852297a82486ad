// Per name, one number (the checker's innermost variable of that name): open
// addressing over one array, the names kept in the table, so a look-up costs
// one hash and a probe or two, and a name seen before allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::frontend {

class NameSlots {
public:
    // The number of name, or -1 when it has none.
    int32_t find(std::string_view name) const {
        if (slots.empty()) return -1;
        const int32_t entry = slots[probe(name, hash_of(name))].entry;
        return entry < 0 ? -1 : values[static_cast<std::size_t>(entry)];
    }
    // The entry of name, made (with the number -1) when it has none yet.
    int32_t entry_of(std::string_view name) {
        if ((names.size() + 1) * 2 > slots.size()) grow();
        const uint64_t hash = hash_of(name);
        Slot& slot = slots[probe(name, hash)];
        if (slot.entry < 0) {
            slot.entry = static_cast<int32_t>(names.size());
            slot.hash = hash;
            names.emplace_back(name);
            values.push_back(-1);
        }
        return slot.entry;
    }
    // The number of an entry, to read or change.
    int32_t& value(int32_t entry) { return values[static_cast<std::size_t>(entry)]; }

private:
    struct Slot {
        uint64_t hash = 0;
        int32_t entry = -1;
    };

    static uint64_t hash_of(std::string_view name) {
        uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a: names are short
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return h;
    }

    std::size_t probe(std::string_view name, uint64_t hash) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
        while (slots[i].entry >= 0 &&
               (slots[i].hash != hash || names[static_cast<std::size_t>(slots[i].entry)] != name)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry < 0) continue;
            std::size_t i = static_cast<std::size_t>(slot.hash ^ (slot.hash >> 29)) & mask;
            while (slots[i].entry >= 0) i = (i + 1) & mask;
            slots[i] = slot;
        }
    }

    std::vector<Slot> slots;
    std::vector<std::string> names;
    std::vector<int32_t> values;
};

}  // namespace kest::frontend
