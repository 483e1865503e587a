// exec's memory allocator: first-fit over the chip and slow RAM MemHeaders,
// with chunks kept in address order at 8-byte granularity in Amiga memory.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"

namespace {

// Loops over this list stop at the node whose successor is 0, which is the tail marker and no
// MemHeader.
constexpr uint32_t MEMLIST = HLE_EXEC_BASE + EB_MEMLIST;

// Only the chip and fast bits select a header. A request with neither accepts each one, and list
// order then decides which is tried first.
bool usable(Machine* m, uint32_t header, uint32_t requirements) {
    uint32_t wanted = requirements & (MEMF_CHIP | MEMF_FAST);
    return (hle_r16(m, header + MH_ATTRIBUTES) & wanted) == wanted;
}

// Fills in the node type, priority and bounds. The caller must still set MH_FIRST and MH_FREE and
// put the header on the list. The upper bound is exclusive.
void header(Machine* m, uint32_t at, int8_t pri, uint16_t attributes, uint32_t lower, uint32_t upper) {
    hle_w8(m, at + LN_TYPE, NT_MEMORY);
    hle_w8(m, at + LN_PRI, uint8_t(pri));
    hle_w16(m, at + MH_ATTRIBUTES, attributes);
    hle_w32(m, at + MH_LOWER, lower);
    hle_w32(m, at + MH_UPPER, upper);
}

// A free chunk describes itself in its own first 8 bytes, which is why no piece smaller than 8
// bytes may be left over.
void chunk(Machine* m, uint32_t at, uint32_t bytes, uint32_t next) {
    hle_w32(m, at + MC_NEXT, next);
    hle_w32(m, at + MC_BYTES, bytes);
}

// Keeps MH_FREE equal to the sum of the header's chunks; hle_exec_avail reports it without walking
// them.
void take(Machine* m, uint32_t h, uint32_t needed) {
    hle_w32(m, h + MH_FREE, hle_r32(m, h + MH_FREE) - needed);
}

// Header whose range holds address, or 0.
uint32_t header_of(Machine* m, uint32_t address) {
    for (uint32_t h = hle_r32(m, MEMLIST), hs = 0; hle_r32(m, h) && hle_walk(m, &hs, MEMLIST); h = hle_r32(m, h))
        if (hle_r32(m, h + MH_LOWER) <= address && address < hle_r32(m, h + MH_UPPER)) return h;
    return 0;
}

// Allocates at a fixed place, widened to 8-byte bounds. For size 10 at 0x1003 the start is 0x1000
// and 16 bytes are taken. The result is the rounded start, or 0 if one free chunk does not cover
// the whole range.
uint32_t alloc_abs(Machine* m, uint32_t size, uint32_t location) {
    uint32_t start = location & ~7u;
    uint32_t needed = (size + (location & 7) + 7) & ~7u;
    for (uint32_t h = hle_r32(m, MEMLIST), hs = 0; hle_r32(m, h) && hle_walk(m, &hs, MEMLIST); h = hle_r32(m, h)) {
        if (!(hle_r32(m, h + MH_LOWER) <= start && start < hle_r32(m, h + MH_UPPER))) continue;
        uint32_t link = h + MH_FIRST;
        for (uint32_t c = hle_r32(m, link), cs = 0; c && hle_walk(m, &cs, h); link = c, c = hle_r32(m, c)) {
            uint32_t bytes = hle_r32(m, c + MC_BYTES), next = hle_r32(m, c);
            // The sums are made in 64 bits so that a range near the top of the address space
            // cannot wrap and seem to fit.
            if (start < c || uint64_t(start) + needed > uint64_t(c) + bytes) continue;
            // What remains before and after the range stays free. Taking 0x10 bytes at 0x1010 from
            // a chunk at 0x1000 of 0x40 bytes leaves 0x10 at 0x1000 and 0x20 at 0x1020.
            uint32_t head = start - c, tail = c + bytes - (start + needed);
            uint32_t after = next;
            if (tail) {
                chunk(m, start + needed, tail, next);
                after = start + needed;
            }
            if (head) {
                chunk(m, c, head, after);
            } else {
                // With nothing left in front, chunk c itself disappears, so whatever pointed to it
                // must now point to the tail or to the next chunk.
                hle_w32(m, link, after);
            }
            take(m, h, needed);
            return start;
        }
    }
    return 0;
}

}  // namespace

void hle_mem_init(Machine* m) {
    const uint32_t slow = 0xC004C2, chip = 0x000400;
    // The figures must agree: 16 + 0x79D30 gives the 0x79D40 in MH_FREE, and the second chunk ends
    // at 0xC7E800, the upper bound. The chip chunk ends at 0x080000 in the same way.
    header(m, slow, 0, MEMF_PUBLIC | MEMF_FAST, 0xC004E8, 0xC7E800);
    hle_w32(m, slow + MH_FIRST, 0xC01808);
    chunk(m, 0xC01808, 16, 0xC04AD0);
    chunk(m, 0xC04AD0, 0x79D30, 0);
    hle_w32(m, slow + MH_FREE, 0x79D40);
    header(m, chip, -10, MEMF_PUBLIC | MEMF_CHIP, 0x000420, 0x080000);
    hle_w32(m, chip + MH_FIRST, 0x0059E8);
    chunk(m, 0x0059E8, 0x7A618, 0);
    hle_w32(m, chip + MH_FREE, 0x7A618);
    // Priority 0 against -10 puts slow RAM ahead of chip RAM, so requests that name neither kind
    // use up slow RAM first.
    hle_enqueue(m, MEMLIST, slow);
    hle_enqueue(m, MEMLIST, chip);
}

uint32_t hle_alloc(Machine* m, uint32_t size, uint32_t requirements, uint32_t location) {
    // A fixed location takes its own path, where the requirements are not looked at.
    if (location) return alloc_abs(m, size, location);
    if (size == 0) return 0;
    uint32_t needed = (size + 7) & ~7u;
    if (needed < size) return 0;  // a size near 4 GiB wraps
    for (uint32_t h = hle_r32(m, MEMLIST), hs = 0; hle_r32(m, h) && hle_walk(m, &hs, MEMLIST); h = hle_r32(m, h)) {
        if (!usable(m, h, requirements)) continue;
        uint32_t link = h + MH_FIRST;
        for (uint32_t c = hle_r32(m, link), cs = 0; c && hle_walk(m, &cs, h); link = c, c = hle_r32(m, c)) {
            uint32_t bytes = hle_r32(m, c + MC_BYTES);
            if (bytes < needed) continue;
            uint32_t next = hle_r32(m, c);
            // The block is cut from the chunk's low end. Asking 10 bytes of a 32-byte chunk takes
            // 16 and leaves a 16-byte chunk right behind them, linked in its place.
            if (bytes > needed) {
                chunk(m, c + needed, bytes - needed, next);
                next = c + needed;
            }
            hle_w32(m, link, next);
            take(m, h, needed);
            // The whole rounded size is cleared, which also wipes the old chunk header in the
            // first 8 bytes.
            if (requirements & MEMF_CLEAR)
                for (uint32_t i = 0; i < needed; i += 4) hle_w32(m, c + i, 0);
            return c;
        }
    }
    return 0;
}

// Rounds as the allocation did, so the caller must pass the size it asked for: 10 bytes at an
// aligned address give back 16.
void hle_free(Machine* m, uint32_t address, uint32_t size) {
    uint32_t start = address & ~7u;
    uint32_t bytes = (size + (address & 7) + 7) & ~7u;
    uint32_t h = header_of(m, start);
    if (!h) {
        amiga_fatal(m, "FreeMem(0x%06X, %u) outside every MemHeader", address, size);
        return;
    }
    // Find the chunks before and after the block in address order.
    uint32_t prev = 0, link = h + MH_FIRST, next = hle_r32(m, link), steps = 0;
    while (next && next < start) {
        // If hle_walk stops the walk, the function leaves before it has changed the list or the
        // free count.
        if (!hle_walk(m, &steps, h)) return;
        prev = next;
        link = next;
        next = hle_r32(m, next);
    }
    uint32_t block = start, block_bytes = bytes;
    // A block that ends where the next chunk starts swallows it. This comes first, so a block that
    // fills a gap exactly joins both neighbours into one chunk.
    if (next && start + bytes == next) {
        block_bytes += hle_r32(m, next + MC_BYTES);
        next = hle_r32(m, next);
    }
    if (prev && prev + hle_r32(m, prev + MC_BYTES) == start) {
        chunk(m, prev, hle_r32(m, prev + MC_BYTES) + block_bytes, next);
    } else {
        chunk(m, block, block_bytes, next);
        hle_w32(m, link, block);
    }
    // Only the freed bytes are added, not block_bytes, because a merged neighbour was counted
    // already.
    hle_w32(m, h + MH_FREE, hle_r32(m, h + MH_FREE) + bytes);
}

// AvailMem: free bytes, or the largest chunk with MEMF_LARGEST.
uint32_t hle_exec_avail(Machine* m, uint32_t requirements) {
    uint32_t total = 0;
    for (uint32_t h = hle_r32(m, MEMLIST), hs = 0; hle_r32(m, h) && hle_walk(m, &hs, MEMLIST); h = hle_r32(m, h)) {
        if (!usable(m, h, requirements)) continue;
        if (!(requirements & MEMF_LARGEST)) {
            total += hle_r32(m, h + MH_FREE);
            continue;
        }
        // With MEMF_LARGEST, total holds the largest chunk met so far over all matching headers;
        // chunks in different headers are never added up.
        for (uint32_t c = hle_r32(m, h + MH_FIRST), cs = 0; c && hle_walk(m, &cs, h); c = hle_r32(m, c))
            if (hle_r32(m, c + MC_BYTES) > total) total = hle_r32(m, c + MC_BYTES);
    }
    return total;
}
