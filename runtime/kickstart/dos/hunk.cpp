// The hunk loader. One allocation per hunk: long 0 its size, long 1 the BPTR
// link to the next segment, the data from byte 8. Structural faults are fatal
// with a message naming them; lack of memory is error 103. Every failure
// frees what the load allocated. Sizes from the file are checked against
// 24-bit memory before any arithmetic can wrap, and relocations against the
// hunk they patch, so a hostile file cannot write outside its own hunks.
#include "runtime/kickstart/dos/hunk.h"

#include "runtime/amiga.h"
#include "runtime/mem.h"

namespace {

// These are the block type codes as they stand in the file. They are compared after the top two
// bits of the long have been masked off.
constexpr uint32_t HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA, HUNK_BSS = 0x3EB, HUNK_RELOC32 = 0x3EC,
                   HUNK_SYMBOL = 0x3F0, HUNK_DEBUG = 0x3F1, HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3,
                   HUNK_OVERLAY = 0x3F5, HUNK_BREAK = 0x3F6;
// MEMF_CLEAR matters for the hunk table: hunk_segment reads a zero slot as empty, so a fresh table
// must start with every slot zero.
constexpr uint32_t MEM_ANY = MEMF_PUBLIC | MEMF_CLEAR;
// Nothing larger fits in the 24-bit address space; larger sizes cannot be met.
constexpr uint64_t HUNK_MAX_BYTES = 0x1000000;
// Negative, so it cannot be confused with the 0 or the block types that hunk_bodies also returns.
constexpr int HUNK_FAILED = -1;

// The state of one header and the blocks after it. A whole-file load starts with table 0 and
// allocates it, while a node load brings in the caller's table. error stays 0 when a failure was
// raised as fatal.
struct HunkLoad {
    Machine* m;
    const HunkReader* reader;
    uint32_t table;   // hunk table address
    uint32_t count;   // N
    uint32_t first, last;
    uint32_t seglist; // BPTR of this header's first segment
    uint32_t error;
    bool ranged;      // first..last passed the header's checks
};

// Longs in the file are big-endian. A short read gives false and raises nothing, because the end
// of the file is legal where a new block could start; hunk_need is for the places where it is not.
bool hunk_long(HunkLoad* h, uint32_t* value) {
    uint8_t b[4];
    if (h->reader->read(h->m, h->reader->context, b, 4) != 4) return false;
    *value = mem_be32(b);
    return true;
}

// Reads a long; a short read is the "ends inside a hunk" failure.
bool hunk_need(HunkLoad* h, uint32_t* value) {
    if (hunk_long(h, value)) return true;
    amiga_fatal(h->m, "LoadSeg: the file ends inside a hunk");
    return false;
}

// Host pointer for length bytes of Amiga RAM at address, or nullptr.
uint8_t* hunk_host(Machine* m, uint32_t address, uint32_t length) {
    uint8_t* p = mem_ram(m, address);
    if (!p || length == 0) return p;
    // The last byte must lie in the same host block as the first, otherwise a copy through the
    // pointer would run past the end of the RAM.
    return mem_ram(m, address + length - 1) == p + (length - 1) ? p : nullptr;
}

// Fails for a range that is not all RAM as well as for a short read. The caller raises the fatal,
// since it knows which block was being read.
bool hunk_read_into(HunkLoad* h, uint32_t address, uint32_t length) {
    uint8_t* p = hunk_host(h->m, address, length);
    return p && h->reader->read(h->m, h->reader->context, p, length) == length;
}

// The source can only be read forward, so skipping means reading into a scratch buffer. 100 longs
// are 400 bytes, read as 256 and then 144. The count is 64-bit so that a 32-bit number of longs
// times 4 does not wrap.
bool hunk_skip(HunkLoad* h, uint64_t longs) {
    uint8_t scratch[256];
    uint64_t left = longs * 4;
    while (left) {
        uint32_t n = left < sizeof scratch ? uint32_t(left) : uint32_t(sizeof scratch);
        if (h->reader->read(h->m, h->reader->context, scratch, n) != n) {
            amiga_fatal(h->m, "LoadSeg: the file ends inside a hunk");
            return false;
        }
        left -= n;
    }
    return true;
}

uint32_t hunk_alloc(Machine* m, uint64_t bytes, uint32_t requirements) {
    // The test comes before the cast to 32 bits. A header size of 0x3FFFFFFF longs makes
    // 0x100000004 bytes, which the cast would turn into a request for 4.
    if (bytes >= HUNK_MAX_BYTES) return 0;
    return hle_alloc(m, uint32_t(bytes), requirements, 0);
}

// Segment address (long 0) of slot i, 0 when the slot is empty.
uint32_t hunk_segment(HunkLoad* h, uint32_t slot) {
    uint32_t bptr = hle_r32(h->m, h->table + 4 * slot);
    // A BPTR is an address divided by 4 and points at the link, long 1, so the allocation starts 4
    // bytes earlier. A segment at 0x1000 has its link at 0x1004 and the BPTR 0x401; 0x401 * 4 - 4
    // gives 0x1000 again.
    return bptr ? bptr * 4 - 4 : 0;
}

void hunk_free_list(Machine* m, uint32_t seglist) {
    // A list can hold at most as many segments as fit in memory; the bound
    // keeps a link corrupted by the program from looping.
    for (uint32_t n = 0; seglist && n < 0x100000; ++n) {
        uint32_t segment = seglist * 4 - 4;
        // The link and the size both live inside the segment, so both are read before it is freed.
        uint32_t next = hle_r32(m, segment + 4);
        hle_free(m, segment, hle_r32(m, segment));
        seglist = next;
    }
}

// Reads the header after its type long and allocates every hunk it lists before any body is read.
// That lets a relocation in the first hunk refer to a later one, whose address is already in the
// table.
int hunk_header(HunkLoad* h) {
    Machine* m = h->m;
    uint32_t resident, n, f, l;
    if (!hunk_need(h, &resident)) return HUNK_FAILED;
    if (resident != 0) {
        amiga_fatal(m, "LoadSeg: resident library names in HUNK_HEADER are not implemented");
        return HUNK_FAILED;
    }
    if (!hunk_need(h, &n) || !hunk_need(h, &f) || !hunk_need(h, &l)) return HUNK_FAILED;
    // This also rejects an empty table, and because l is below n the loop over f to l below cannot
    // wrap.
    if (!(f <= l && l < n)) {
        amiga_fatal(m, "LoadSeg: HUNK_HEADER slots %u-%u in a table of %u", f, l, n);
        return HUNK_FAILED;
    }
    if (!h->table) {
        h->count = n;
        h->table = hunk_alloc(m, uint64_t(n) * 4, MEM_ANY);
        if (!h->table) {
            h->error = HUNK_ERR_NO_MEMORY;
            return HUNK_FAILED;
        }
    } else if (h->count == 0) {
        // The caller did not know the size of its table, so the node's own header supplies it.
        h->count = n;
    } else if (l >= h->count) {
        // A node may only fill slots of the table the root allocated.
        amiga_fatal(m, "LoadSeg: HUNK_HEADER slots %u-%u in a table of %u", f, l, h->count);
        return HUNK_FAILED;
    }
    h->first = f;
    h->last = l;
    // From here on first and last are known to lie inside the table, so hle_hunk_node may clear
    // those slots if the load fails.
    h->ranged = true;
    uint32_t previous = 0;
    for (uint32_t i = f; i <= l; ++i) {
        uint32_t size;
        if (!hunk_need(h, &size)) return HUNK_FAILED;
        // The top two bits of the size choose the memory: none for any kind, bit 30 for chip, bit
        // 31 for fast. All three values also ask for cleared memory, which BSS hunks and the
        // unfilled tail of other hunks depend on.
        uint32_t requirements = 0x10001;
        switch (size >> 30) {
            case 1: requirements = 0x10003; break;
            case 2: requirements = 0x10005; break;
            case 3:
                amiga_fatal(m, "LoadSeg: a hunk size with both memory bits (extended attributes) is not implemented");
                return HUNK_FAILED;
        }
        // Adds the two longs in front of the data: a hunk of 10 longs takes 48 bytes.
        uint64_t bytes = uint64_t(size & 0x3FFFFFFF) * 4 + 8;
        uint32_t segment = hunk_alloc(m, bytes, requirements);
        if (!segment) {
            h->error = HUNK_ERR_NO_MEMORY;
            return HUNK_FAILED;
        }
        // hunk_free_list takes the size to free from here, and hunk_bodies works out the hunk's
        // room from it.
        hle_w32(m, segment, uint32_t(bytes));
        // The list is ended at each new segment, so a failure later in the loop leaves a chain
        // that hunk_fail can free.
        hle_w32(m, segment + 4, 0);
        uint32_t bptr = (segment + 4) >> 2;
        hle_w32(m, h->table + 4 * i, bptr);
        if (previous)
            hle_w32(m, previous + 4, bptr);
        else
            h->seglist = bptr;
        previous = segment;
    }
    return 0;
}

// Handles groups of a count, a target hunk and that many offsets, until a count of 0. Each offset
// names a long in the open hunk that holds an offset into the target; adding the address of the
// target's data makes it absolute. With the target's segment at 0x2000, a stored 0x10 becomes
// 0x2018.
bool hunk_relocate(HunkLoad* h, uint32_t hunk, uint32_t data, uint32_t data_bytes) {
    Machine* m = h->m;
    for (;;) {
        uint32_t count, target;
        if (!hunk_need(h, &count)) return false;
        if (count == 0) return true;
        if (!hunk_need(h, &target)) return false;
        // The table is shared between the root and its nodes, so a node can refer to hunks of the
        // root as well as its own.
        uint32_t segment = target < h->count ? hunk_segment(h, target) : 0;
        if (!segment) {
            amiga_fatal(m, "LoadSeg: RELOC32 against hunk %u, which is not loaded", target);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset;
            if (!hunk_need(h, &offset)) return false;
            // The size is tested first because data_bytes - 4 would wrap for a hunk with no room
            // for a long. In a hunk of 8 bytes the last offset allowed is 4.
            if (data_bytes < 4 || offset > data_bytes - 4) {
                amiga_fatal(m, "LoadSeg: RELOC32 at offset %u outside hunk %u of %u bytes", offset, hunk, data_bytes);
                return false;
            }
            hle_w32(m, data + offset, hle_r32(m, data + offset) + segment + 8);
        }
    }
}

// Reads the blocks after a header: 0 at the end of the file, HUNK_OVERLAY or
// HUNK_BREAK when one follows the last hunk, HUNK_FAILED otherwise.
int hunk_bodies(HunkLoad* h) {
    Machine* m = h->m;
    // The number of the open hunk, or of the next one expected when none is open. It passes last
    // only once the last hunk has been closed.
    uint32_t hunk = h->first;
    uint32_t data = 0, data_bytes = 0;  // the open hunk, 0 when none
    for (;;) {
        uint32_t type;
        if (!hunk_long(h, &type)) {
            if (hunk > h->last) return 0;
            amiga_fatal(m, "LoadSeg: the file ends before hunk %u", hunk);
            return HUNK_FAILED;
        }
        type &= 0x3FFFFFFF;
        switch (type) {
            case HUNK_CODE: case HUNK_DATA: case HUNK_BSS: {
                // A hunk may start without a HUNK_END for the one before it; the open hunk is then
                // closed here. After a HUNK_END data is 0, so the number is not advanced twice.
                if (data) ++hunk;
                if (hunk > h->last) {
                    amiga_fatal(m, "LoadSeg: more hunks than HUNK_HEADER lists");
                    return HUNK_FAILED;
                }
                uint32_t size;
                if (!hunk_need(h, &size)) return HUNK_FAILED;
                uint64_t bytes = uint64_t(size & 0x3FFFFFFF) * 4;
                uint32_t segment = hunk_segment(h, hunk);
                // The allocated size less the two leading longs: 48 bytes leave 40 for data.
                uint32_t room = hle_r32(m, segment) - 8;
                if (bytes > room) {
                    amiga_fatal(m, "LoadSeg: hunk %u holds %u bytes, HUNK_HEADER gave it %u", hunk,
                                uint32_t(bytes), room);
                    return HUNK_FAILED;
                }
                data = segment + 8;
                // Relocations are checked against the allocated room, not the bytes in the file,
                // so they may also patch the cleared tail.
                data_bytes = room;
                // A BSS block has a size but no contents in the file; its memory was cleared when
                // it was allocated.
                if (type != HUNK_BSS && bytes && !hunk_read_into(h, data, uint32_t(bytes))) {
                    amiga_fatal(m, "LoadSeg: the file ends inside hunk %u", hunk);
                    return HUNK_FAILED;
                }
                break;
            }
            case HUNK_RELOC32:
                if (!data) {
                    amiga_fatal(m, "LoadSeg: HUNK_RELOC32 before any hunk");
                    return HUNK_FAILED;
                }
                if (!hunk_relocate(h, hunk, data, data_bytes)) return HUNK_FAILED;
                break;
            case HUNK_SYMBOL:
                for (;;) {
                    uint32_t v;
                    if (!hunk_need(h, &v)) return HUNK_FAILED;
                    if (v == 0) break;
                    // The low 24 bits give the name's length in longs, and one more long holds the
                    // symbol's value. A length of 2 skips 12 bytes.
                    if (!hunk_skip(h, uint64_t(v & 0xFFFFFF) + 1)) return HUNK_FAILED;
                }
                break;
            case HUNK_DEBUG: {
                uint32_t n;
                if (!hunk_need(h, &n) || !hunk_skip(h, n)) return HUNK_FAILED;
                break;
            }
            case HUNK_END:
                if (!data) {
                    amiga_fatal(m, "LoadSeg: HUNK_END before any hunk");
                    return HUNK_FAILED;
                }
                ++hunk;
                data = 0;
                break;
            case HUNK_OVERLAY: case HUNK_BREAK:
                if (hunk > h->last) return int(type);
                amiga_fatal(m, "LoadSeg: block 0x%X before hunk %u", type, hunk);
                return HUNK_FAILED;
            default:
                amiga_fatal(m, "LoadSeg: hunk type 0x%X is not implemented", type);
                return HUNK_FAILED;
        }
    }
}

// Common exit for failed loads. The caller keeps the hunk table of a node load, so free_table is
// false there. The returned 0 is the callers' own failure result.
uint32_t hunk_fail(HunkLoad* h, bool free_table, uint32_t* error) {
    hunk_free_list(h->m, h->seglist);
    if (free_table && h->table) hle_free(h->m, h->table, h->count * 4);
    *error = h->error;
    return 0;
}

}  // namespace

uint32_t hle_hunk_load(Machine* m, const HunkReader* reader, uint32_t handle, uint32_t* error,
                       OverlayInfo* overlay) {
    *error = 0;
    *overlay = OverlayInfo{};
    HunkLoad h{m, reader, 0, 0, 0, 0, 0, 0, false};
    uint32_t first;
    // A file too short for one long is treated like a wrong type: error 212 and no fatal, since it
    // is simply not a program.
    if (!hunk_long(&h, &first) || (first & 0x3FFFFFFF) != HUNK_HEADER) {
        *error = HUNK_ERR_NOT_EXECUTABLE;
        return 0;
    }
    if (hunk_header(&h) != 0) return hunk_fail(&h, true, error);
    int end = hunk_bodies(&h);
    if (end == 0) {
        // The table served only to find relocation targets. The segments are chained through their
        // own links and do not need it.
        hle_free(m, h.table, h.count * 4);
        return h.seglist;
    }
    if (end == int(HUNK_BREAK)) amiga_fatal(m, "LoadSeg: HUNK_BREAK outside an overlay node");
    if (end != int(HUNK_OVERLAY)) return hunk_fail(&h, true, error);

    uint32_t n;
    if (!hunk_need(&h, &n)) return hunk_fail(&h, true, error);
    // The block holds one long more than its count says. 64-bit arithmetic keeps the largest count
    // from wrapping to a size of 0.
    uint64_t bytes = (uint64_t(n) + 1) * 4;
    uint32_t table = hunk_alloc(m, bytes, MEM_ANY);
    if (!table) {
        h.error = HUNK_ERR_NO_MEMORY;
        return hunk_fail(&h, true, error);
    }
    if (!hunk_read_into(&h, table, uint32_t(bytes))) {
        amiga_fatal(m, "LoadSeg: the file ends inside HUNK_OVERLAY");
        hle_free(m, table, uint32_t(bytes));
        return hunk_fail(&h, true, error);
    }
    // The root's first hunk must have room for the overlay header's 24 bytes.
    uint32_t root = hunk_segment(&h, h.first);
    if (hle_r32(m, root) - 8 < 24) {
        amiga_fatal(m, "LoadSeg: the overlaid program's first hunk is too small for the overlay header");
        hle_free(m, table, uint32_t(bytes));
        return hunk_fail(&h, true, error);
    }
    *overlay = OverlayInfo{table, uint32_t(bytes), h.table, h.count * 4, handle};
    // The first 8 skips the segment's leading longs, the second is the offset in the hunk's data,
    // whose first two longs stay as loaded. The overlay table is stored as a byte address, but the
    // hunk table as a BPTR.
    hle_w32(m, root + 8 + 8, handle);
    hle_w32(m, root + 8 + 12, table);
    hle_w32(m, root + 8 + 16, h.table >> 2);
    hle_w32(m, root + 8 + 20, 0);
    return h.seglist;
}

uint32_t hle_hunk_node(Machine* m, const HunkReader* reader, uint32_t hunk_table, uint32_t table_slots,
                       uint32_t* error) {
    *error = 0;
    HunkLoad h{m, reader, hunk_table, table_slots, 0, 0, 0, 0, false};
    uint32_t first;
    if (!hunk_need(&h, &first)) return 0;
    if ((first & 0x3FFFFFFF) != HUNK_HEADER) {
        amiga_fatal(m, "LoadSeg: an overlay node starts with 0x%X, not HUNK_HEADER", first);
        return 0;
    }
    int end = hunk_header(&h);
    if (end == 0) {
        end = hunk_bodies(&h);
        if (end == int(HUNK_BREAK)) return h.seglist;
        // The end of the file and a HUNK_OVERLAY are both wrong here. A HUNK_FAILED has already
        // been reported, so it is not reported again.
        if (end != HUNK_FAILED) amiga_fatal(m, "LoadSeg: an overlay node ends without HUNK_BREAK");
    }
    hunk_fail(&h, false, error);
    // The segments behind these slots have just been freed. Zero marks the slots empty, so a later
    // relocation against them is refused instead of using a stale address.
    if (h.ranged)
        for (uint32_t i = h.first; i <= h.last; ++i) hle_w32(m, hunk_table + 4 * i, 0);
    return 0;
}

void hle_hunk_unload(Machine* m, uint32_t seglist) { hunk_free_list(m, seglist); }
