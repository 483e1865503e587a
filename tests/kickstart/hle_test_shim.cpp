// Stand-in for exec's memory and the Amiga-memory helpers, linked into the
// tests only while exec itself is not part of the runtime: first-fit lists
// over the same free areas exec hands out at boot.
#include <cstring>
#include <map>

#include "runtime/amiga.h"
#include "runtime/mem.h"
#include "tests/kickstart/hle_test_machine.h"

namespace {

// One region of Amiga memory. The map is ordered by address and its blocks never overlap. Blocks
// that touch stay separate entries, which leaves the byte total unchanged.
struct ShimArea {
    uint32_t lower, upper, attributes;
    std::map<uint32_t, uint32_t> free;  // start -> bytes
};

// The inner key is the search order: hle_alloc tries area 0, the slow RAM, before area 1, the chip
// RAM.
std::map<Machine*, std::map<int, ShimArea>> shim_areas;

}  // namespace

uint32_t hle_r8(Machine* m, uint32_t a) { return mem_read8(m, a); }
uint32_t hle_r16(Machine* m, uint32_t a) { return mem_read16(m, a); }
uint32_t hle_r32(Machine* m, uint32_t a) { return mem_read32(m, a); }
void hle_w8(Machine* m, uint32_t a, uint32_t v) { mem_write8(m, a, v); }
void hle_w16(Machine* m, uint32_t a, uint32_t v) { mem_write16(m, a, v); }
void hle_w32(Machine* m, uint32_t a, uint32_t v) { mem_write32(m, a, v); }

// Sizes round up to a multiple of 8, so 100 bytes take 104. Size 0, a wanted location and a
// request that no block fits all return 0.
uint32_t hle_alloc(Machine* m, uint32_t size, uint32_t requirements, uint32_t location) {
    if (size == 0 || location) return 0;
    uint32_t needed = (size + 7) & ~7u;
    for (auto& [order, area] : shim_areas[m]) {
        // Skips an area lacking a requested memory type. A request naming neither chip nor fast
        // can use both areas.
        if ((requirements & (MEMF_CHIP | MEMF_FAST)) & ~area.attributes) continue;
        for (auto it = area.free.begin(); it != area.free.end(); ++it) {
            if (it->second < needed) continue;
            // Both values are read before the erase, which invalidates the iterator. The front of
            // the block is handed out and the tail goes back as a new entry.
            uint32_t start = it->first, left = it->second - needed;
            area.free.erase(it);
            if (left) area.free[start + needed] = left;
            if (requirements & MEMF_CLEAR)
                for (uint32_t i = 0; i < needed; ++i) mem_write8(m, start + i, 0);
            return start;
        }
    }
    return 0;
}

void hle_free(Machine* m, uint32_t address, uint32_t size) {
    uint32_t start = address & ~7u;
    // Widens the range to whole 8-byte units: address 0x59EC with 10 bytes becomes start 0x59E8
    // and size 16.
    size = (size + (address & 7) + 7) & ~7u;
    for (auto& [order, area] : shim_areas[m]) {
        if (start < area.lower || start >= area.upper) continue;
        // Only two neighbours can overlap the range: the first free block at or after its start,
        // and the one before it.
        auto next = area.free.lower_bound(start);
        if (next != area.free.end() && next->first < start + size)
            amiga_fatal(m, "test: FreeMem(0x%06X, %u) overlaps free memory", address, size);
        if (next != area.free.begin()) {
            auto prev = std::prev(next);
            if (prev->first + prev->second > start)
                amiga_fatal(m, "test: FreeMem(0x%06X, %u) overlaps free memory", address, size);
        }
        area.free[start] = size;
        return;
    }
    amiga_fatal(m, "FreeMem(0x%06X, %u) outside every MemHeader", address, size);
}

Machine* test_machine() {
    Machine* m = amiga_init(new Machine);
    auto& areas = shim_areas[m];
    // The free block starts above the area's lower bound, so the bytes between count as already
    // allocated. It ends exactly at the upper bound: 0xC04AD0 + 0x79D30 = 0xC7E800.
    areas[0] = ShimArea{0xC004E8, 0xC7E800, MEMF_PUBLIC | MEMF_FAST, {{0xC04AD0, 0x79D30}}};
    areas[1] = ShimArea{0x420, 0x80000, MEMF_PUBLIC | MEMF_CHIP, {{0x59E8, 0x7A618}}};
    return m;
}

uint32_t test_free_bytes(Machine* m) {
    uint32_t total = 0;
    for (auto& [order, area] : shim_areas[m])
        for (auto& [start, bytes] : area.free) total += bytes;
    return total;
}
