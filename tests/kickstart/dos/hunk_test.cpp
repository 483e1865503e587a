// The hunk loader on a program linked by the fixture tools and on hand-made
// hunk files, good and malformed; every failure must give back its memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/kickstart/dos/hunk.h"
#include "runtime/mem.h"
#include "tests/support/machine.h"

namespace {

// Feeds hunk files to the loader from memory and checks the segments it builds, the pointers it
// relocates and the error or message it gives for bad input. A Source keeps the bytes and the read
// position, source_read serves them through a HunkReader, and load() gathers the results in a
// Loaded. Overlay tests keep one Source across calls and move its position to a node before
// loading it into the root's hunk table. Almost every test compares the free byte count before and
// after, so segments and tables must be released before the final check.
constexpr uint32_t CODE = 0x3E9, DATA = 0x3EA, BSS = 0x3EB, RELOC = 0x3EC, SYMBOL = 0x3F0, DEBUG = 0x3F1,
                   END = 0x3F2, HEADER = 0x3F3, OVERLAY = 0x3F5, BREAK = 0x3F6;

// pos must not exceed the size of bytes: source_read subtracts the two as unsigned values, and a
// larger pos would wrap to a huge remainder.
struct Source {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

// The reader callback: it advances the cursor and returns a short count at the end of the data,
// which is how the loader learns that a file is cut off. A count of 0 skips memcpy, because an
// empty vector may have a null data pointer.
uint32_t source_read(Machine*, void* context, uint8_t* dest, uint32_t count) {
    Source* s = static_cast<Source*>(context);
    size_t n = std::min<size_t>(count, s->bytes.size() - s->pos);
    if (n) std::memcpy(dest, s->bytes.data() + s->pos, n);
    s->pos += n;
    return uint32_t(n);
}

std::vector<uint8_t> longs(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

void append(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) { out->insert(out->end(), more.begin(), more.end()); }

// error is a DOS code such as 212 and stays 0 when the loader stops with a fatal message.
// overlay.hunk_table is nonzero only for an overlaid program, whose tables the test then has to
// free.
struct Loaded {
    uint32_t seglist, error;
    OverlayInfo overlay;
};

// The handle is an arbitrary number that the tests can recognise: the loader does not read through
// it, but stores it for an overlaid program's own use.
Loaded load(Machine* m, Source* s, uint32_t handle = 0x1234) {
    HunkReader reader{source_read, s};
    Loaded l{};
    l.seglist = hle_hunk_load(m, &reader, handle, &l.error, &l.overlay);
    return l;
}

// For files that are read in one go. The Source dies on return, so tests that load overlay nodes
// later use the other overload.
Loaded load(Machine* m, const std::vector<uint8_t>& bytes) {
    Source s{bytes};
    return load(m, &s);
}

// Segment addresses (long 0) of a list.
std::vector<uint32_t> segments(Machine* m, uint32_t seglist) {
    std::vector<uint32_t> out;
    // A seglist BPTR times 4 is the address of the link long, and the size long lies four bytes
    // lower. The limit of 100 ends the walk if a broken list loops.
    for (; seglist && out.size() < 100; seglist = mem_read32(m, seglist * 4)) out.push_back(seglist * 4 - 4);
    return out;
}

// Each segment starts with its size long and its link long, so the hunk's contents begin 8 bytes
// in.
uint32_t data_of(uint32_t segment) { return segment + 8; }

std::vector<uint8_t> file_bytes(const char* path) {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
        std::fclose(f);
    }
    return out;
}

TEST(Hunk, LinkedProgramIsLaidOutAndRelocated) {
    Machine* m = test_machine();
    std::vector<uint8_t> file = file_bytes(HUNK_MULTI);
    ASSERT_FALSE(file.empty()) << HUNK_MULTI;
    uint32_t before = test_free_bytes(m);
    Loaded l = load(m, file);
    ASSERT_NE(l.seglist, 0u) << m->fatal_msg;
    EXPECT_EQ(l.error, 0u);
    EXPECT_EQ(l.overlay.hunk_table, 0u);
    std::vector<uint32_t> seg = segments(m, l.seglist);
    ASSERT_EQ(seg.size(), 3u);
    uint32_t code = data_of(seg[0]), data = data_of(seg[1]), bss = data_of(seg[2]);
    // Code hunk: lea abs.l at 0 and 6, move.l #imm at 12, code_mark at 20.
    EXPECT_EQ(mem_read32(m, seg[0]), 24u + 8u);
    // Each operand follows a two-byte opcode, so the instructions at 0, 6 and 12 hold their
    // addresses at 2, 8 and 14. The linker left offsets there, and relocation adds the target
    // hunk's load address.
    EXPECT_EQ(mem_read32(m, code + 2), data + 12);
    EXPECT_EQ(mem_read32(m, code + 8), bss + 20);
    EXPECT_EQ(mem_read32(m, code + 14), code + 20);
    EXPECT_EQ(mem_read32(m, code + 20), 0xC0DE0001u);
    EXPECT_EQ(mem_read32(m, data), code + 20);
    // A hunk may also relocate against itself: this pointer in the data hunk refers to its own
    // offset 12.
    EXPECT_EQ(mem_read32(m, data + 4), data + 12);
    EXPECT_EQ(mem_read32(m, data + 8), bss + 20);
    EXPECT_EQ(mem_read32(m, seg[2]), 400u + 8u);
    // BSS has no bytes in the file, so the loader must clear the memory itself.
    for (uint32_t i = 0; i < 400; i += 4) ASSERT_EQ(mem_read32(m, bss + i), 0u);
    // Only the segments stay allocated (the hunk table is gone).
    EXPECT_EQ(before - test_free_bytes(m), 32u + 24u + 408u);
    // Unloading follows the links, so the list alone is enough. An empty list, 0, is accepted as
    // well.
    hle_hunk_unload(m, l.seglist);
    EXPECT_EQ(test_free_bytes(m), before);
    hle_hunk_unload(m, 0);
    EXPECT_FALSE(m->fatal) << m->fatal_msg;
}

TEST(Hunk, AcceptedVariants) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        // Contents in bytes plus 8 for the size and link longs: one long gives 12, four give 24
        // and 100 give 408. The header's size decides and not the block's, so the hunk with one
        // long of data in four still takes 24. In the last case the table has five slots but only
        // slots 1 and 2 are loaded, hence two segments.
        std::vector<uint32_t> sizes;  // allocation sizes of the segments
    } cases[] = {
        {"CODE then END", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0x4E75, END}), {12}},
        {"two CODE blocks without END between", longs({HEADER, 0, 2, 0, 1, 1, 1, CODE, 1, 1, CODE, 1, 2, END}), {12, 12}},
        {"BSS of 100 longs", longs({HEADER, 0, 1, 0, 0, 100, BSS, 100, END}), {408}},
        {"hunk smaller than its header size", longs({HEADER, 0, 1, 0, 0, 4, DATA, 1, 7, END}), {24}},
        {"type longs with the top bits set", longs({HEADER | 0xC0000000, 0, 1, 0, 0, 1, CODE | 0x40000000, 1, 5, END | 0x80000000}), {12}},
        {"SYMBOL and DEBUG skipped", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 9, SYMBOL, 2, 0x41424344, 0x45460000, 8, 0, DEBUG, 3, 1, 2, 3, END}), {12}},
        {"table larger than the hunks it lists", longs({HEADER, 0, 5, 1, 2, 1, 1, CODE, 1, 3, END, CODE, 1, 4, END}), {12, 12}},
    };
    for (const Case& c : cases) {
        Machine* m = test_machine();
        uint32_t before = test_free_bytes(m);
        Loaded l = load(m, c.file);
        ASSERT_NE(l.seglist, 0u) << c.what << ": " << m->fatal_msg;
        std::vector<uint32_t> seg = segments(m, l.seglist);
        ASSERT_EQ(seg.size(), c.sizes.size()) << c.what;
        for (size_t i = 0; i < seg.size(); ++i) EXPECT_EQ(mem_read32(m, seg[i]), c.sizes[i]) << c.what;
        hle_hunk_unload(m, l.seglist);
        EXPECT_EQ(test_free_bytes(m), before) << c.what;
        EXPECT_FALSE(m->fatal) << c.what << ": " << m->fatal_msg;
    }
}

TEST(Hunk, MemoryAttributes) {
    Machine* m = test_machine();
    // The top two bits of a header size choose the memory: 0x40000000 asks for chip, 0x80000000
    // for fast and neither for any kind. Each hunk here is two longs once the bits are removed.
    Loaded l = load(m, longs({HEADER, 0, 3, 0, 2, 2 | 0x40000000, 2 | 0x80000000, 2, BSS, 2, BSS, 2, BSS, 2, END}));
    std::vector<uint32_t> seg = segments(m, l.seglist);
    ASSERT_EQ(seg.size(), 3u) << m->fatal_msg;
    EXPECT_LT(seg[0], AMIGA_CHIP_SIZE);
    EXPECT_GE(seg[1], AMIGA_SLOW_BASE);  // slow RAM is the machine's fast memory
    EXPECT_GE(seg[2], AMIGA_SLOW_BASE);  // any memory: slow RAM comes first
}

// Two kinds of failure: a file that is no program, or too little memory, returns a DOS code (212
// or 103) without a fatal, whereas malformed or unsupported contents stop with a message and code
// 0.
TEST(Hunk, FailuresReportAndGiveBackMemory) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* fatal;  // nullptr: no fatal
        // 0x3FFFFFFF longs are 0xFFFFFFFC bytes, and adding the 8-byte prefix wraps to 4 in 32
        // bits; the loader must report 103 and not allocate 4 bytes. Relocation offsets have the
        // same trap: 0xFFFFFFFE + 4 wraps to 2. Offset 5 in an 8-byte hunk fails because the long
        // would end at byte 9, so 4 is the last that fits.
        uint32_t error;
    } cases[] = {
        {"empty file", {}, nullptr, 212},
        {"not a HUNK_HEADER", longs({CODE, 1, 0, END}), nullptr, 212},
        {"three bytes", {0, 0, 3}, nullptr, 212},
        {"resident library names", longs({HEADER, 1, 0, 0, 0, 0, 1, 0}), "LoadSeg: resident library names in HUNK_HEADER are not implemented", 0},
        {"slots past the table", longs({HEADER, 0, 2, 0, 2, 1, 1, 1}), "LoadSeg: HUNK_HEADER slots 0-2 in a table of 2", 0},
        {"first slot after the last", longs({HEADER, 0, 4, 2, 1}), "LoadSeg: HUNK_HEADER slots 2-1 in a table of 4", 0},
        {"header cut short", longs({HEADER, 0, 2, 0, 1, 1}), "LoadSeg: the file ends inside a hunk", 0},
        {"both memory bits", longs({HEADER, 0, 2, 0, 1, 1, 0xC0000001}), "LoadSeg: a hunk size with both memory bits (extended attributes) is not implemented", 0},
        {"hunk size that wraps 32 bits", longs({HEADER, 0, 2, 0, 1, 1, 0x3FFFFFFF}), nullptr, 103},
        {"hunk size beyond memory", longs({HEADER, 0, 1, 0, 0, 0x100000}), nullptr, 103},
        {"table size beyond memory", longs({HEADER, 0, 0x3FFFFFFF, 0, 0, 1}), nullptr, 103},
        {"CODE without END at the end", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0x4E75}), "LoadSeg: the file ends before hunk 0", 0},
        {"second hunk missing", longs({HEADER, 0, 2, 0, 1, 1, 1, CODE, 1, 0, END}), "LoadSeg: the file ends before hunk 1", 0},
        {"more hunks than listed", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, END, CODE, 1, 0}), "LoadSeg: more hunks than HUNK_HEADER lists", 0},
        {"hunk larger than its header size", longs({HEADER, 0, 1, 0, 0, 1, CODE, 2, 0, 0, END}), "LoadSeg: hunk 0 holds 8 bytes, HUNK_HEADER gave it 4", 0},
        {"hunk data cut short", longs({HEADER, 0, 1, 0, 0, 3, CODE, 3, 0, 0}), "LoadSeg: the file ends inside hunk 0", 0},
        {"size long missing", longs({HEADER, 0, 1, 0, 0, 3, CODE}), "LoadSeg: the file ends inside a hunk", 0},
        {"RELOC32 before any hunk", longs({HEADER, 0, 1, 0, 0, 1, RELOC, 0}), "LoadSeg: HUNK_RELOC32 before any hunk", 0},
        {"RELOC32 against a hunk past the table", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, RELOC, 1, 5, 0, 0, END}), "LoadSeg: RELOC32 against hunk 5, which is not loaded", 0},
        {"RELOC32 against an empty slot", longs({HEADER, 0, 3, 0, 0, 1, CODE, 1, 0, RELOC, 1, 2, 0, 0, END}), "LoadSeg: RELOC32 against hunk 2, which is not loaded", 0},
        {"RELOC32 offset past the hunk", longs({HEADER, 0, 1, 0, 0, 2, CODE, 2, 0, 0, RELOC, 1, 0, 5, 0, END}), "LoadSeg: RELOC32 at offset 5 outside hunk 0 of 8 bytes", 0},
        {"RELOC32 offset far away", longs({HEADER, 0, 1, 0, 0, 2, CODE, 2, 0, 0, RELOC, 1, 0, 0xFFFFFFFE, 0, END}), "LoadSeg: RELOC32 at offset 4294967294 outside hunk 0 of 8 bytes", 0},
        {"RELOC32 cut short", longs({HEADER, 0, 1, 0, 0, 2, CODE, 2, 0, 0, RELOC, 3, 0, 0}), "LoadSeg: the file ends inside a hunk", 0},
        {"END before any hunk", longs({HEADER, 0, 1, 0, 0, 1, END}), "LoadSeg: HUNK_END before any hunk", 0},
        {"unknown block type", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, 0x3E8, 0}), "LoadSeg: hunk type 0x3E8 is not implemented", 0},
        {"RELOC32SHORT", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, 0x3FC, 0}), "LoadSeg: hunk type 0x3FC is not implemented", 0},
        {"SYMBOL cut short", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, SYMBOL, 3, 1}), "LoadSeg: the file ends inside a hunk", 0},
        {"DEBUG longer than the file", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, DEBUG, 0x40000000, 1}), "LoadSeg: the file ends inside a hunk", 0},
        {"HUNK_BREAK in a plain load", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, END, BREAK}), "LoadSeg: HUNK_BREAK outside an overlay node", 0},
        {"HUNK_OVERLAY before the last hunk", longs({HEADER, 0, 2, 0, 1, 1, 1, CODE, 1, 0, END, OVERLAY}), "LoadSeg: block 0x3F5 before hunk 1", 0},
        {"overlay table cut short", longs({HEADER, 0, 1, 0, 0, 8, CODE, 8, 0, 0, 0, 0, 0, 0, 0, 0, END, OVERLAY, 3, 1, 2}), "LoadSeg: the file ends inside HUNK_OVERLAY", 0},
        {"overlay size long missing", longs({HEADER, 0, 1, 0, 0, 8, CODE, 8, 0, 0, 0, 0, 0, 0, 0, 0, END, OVERLAY}), "LoadSeg: the file ends inside a hunk", 0},
        {"overlay root too small for its header", longs({HEADER, 0, 1, 0, 0, 1, CODE, 1, 0, END, OVERLAY, 0, 0}), "LoadSeg: the overlaid program's first hunk is too small for the overlay header", 0},
    };
    for (const Case& c : cases) {
        Machine* m = test_machine();
        uint32_t before = test_free_bytes(m);
        Loaded l = load(m, c.file);
        EXPECT_EQ(l.seglist, 0u) << c.what;
        EXPECT_EQ(l.error, c.error) << c.what;
        if (c.fatal)
            EXPECT_STREQ(m->fatal_msg, c.fatal) << c.what;
        else
            EXPECT_FALSE(m->fatal) << c.what << ": " << m->fatal_msg;
        // Several cases fail after one or more hunks or the table have been allocated, so this
        // checks the clean-up of a half-finished load.
        EXPECT_EQ(test_free_bytes(m), before) << c.what;
    }
}

// An overlaid program: a root of two hunks, an overlay table, then two
// nodes for slots 2 and 2-3, the second relocating against the root.
struct Overlaid {
    std::vector<uint8_t> file;
    // Byte offsets of the two HUNK_HEADERs in file, where the read position has to be before
    // hle_hunk_node is called.
    size_t node1, node2;
};

Overlaid overlaid() {
    Overlaid o;
    // The first code hunk has eight longs because the loader writes into it. The markers in the
    // first and last long show which parts it must leave alone. The overlay block's count of 2 is
    // followed by three longs, one more than the count.
    o.file = longs({HEADER, 0, 4, 0, 1, 8, 1, CODE, 8, 0x4E714E71, 0, 0, 0, 0, 0, 0, 0x11111111, END, DATA, 1, 0x22222222, END,
                    OVERLAY, 2, 0xAAAA0001, 0xAAAA0002, 0xAAAA0003});
    o.node1 = o.file.size();
    // Slot 2 only. The relocation patches offset 4 with the address of hunk 1, the root's data
    // hunk, so it can only be resolved through the root's table.
    append(&o.file, longs({HEADER, 0, 4, 2, 2, 2, CODE, 2, 0x33333333, 0, RELOC, 1, 1, 4, 0, END, BREAK}));
    o.node2 = o.file.size();
    // Slots 2 and 3. The long at offset 0 of the first hunk is relocated against hunk 0, the
    // root's code. Both nodes claim slot 2, so only one can be in memory at a time.
    append(&o.file, longs({HEADER, 0, 4, 2, 3, 1, 1, CODE, 1, 0, RELOC, 1, 0, 0, 0, END, DATA, 1, 0x44444444, END, BREAK}));
    return o;
}

TEST(HunkOverlay, RootKeepsItsTablesAndNodesLoadOnDemand) {
    Machine* m = test_machine();
    uint32_t before = test_free_bytes(m);
    Overlaid o = overlaid();
    Source s{o.file};
    Loaded l = load(m, &s, 0x4321);
    ASSERT_NE(l.seglist, 0u) << m->fatal_msg;
    std::vector<uint32_t> root = segments(m, l.seglist);
    ASSERT_EQ(root.size(), 2u);
    // Three overlay longs are 12 bytes, and a hunk table of four slots is 16. The caller needs
    // these sizes to free both tables at the end.
    EXPECT_EQ(l.overlay.overlay_size, 12u);
    EXPECT_EQ(l.overlay.hunk_size, 16u);
    EXPECT_EQ(l.overlay.handle, 0x4321u);
    uint32_t table = l.overlay.hunk_table;
    EXPECT_EQ(mem_read32(m, l.overlay.overlay_table), 0xAAAA0001u);
    EXPECT_EQ(mem_read32(m, l.overlay.overlay_table + 8), 0xAAAA0003u);
    uint32_t code = data_of(root[0]);
    EXPECT_EQ(mem_read32(m, code), 0x4E714E71u);
    // The handle, the overlay table's address and the hunk table as a BPTR go to offsets 8, 12 and
    // 16. The longs at 0 and 28 come through from the file unchanged.
    EXPECT_EQ(mem_read32(m, code + 8), 0x4321u);
    EXPECT_EQ(mem_read32(m, code + 12), l.overlay.overlay_table);
    EXPECT_EQ(mem_read32(m, code + 16), table / 4);
    EXPECT_EQ(mem_read32(m, code + 20), 0u);
    EXPECT_EQ(mem_read32(m, code + 28), 0x11111111u);
    // The table holds a BPTR to each hunk's link long, so slot 0 equals the seglist. Slot 2 stays
    // 0 until a node is loaded.
    EXPECT_EQ(mem_read32(m, table), l.seglist);
    EXPECT_EQ(mem_read32(m, table + 8), 0u);

    HunkReader reader{source_read, &s};
    // Starts at a value the loader would not return, which shows that a successful load sets it to
    // 0.
    uint32_t error = 99;
    // Node 2 goes first although it lies later in the file: nodes can be loaded in whatever order
    // the program asks for them.
    s.pos = o.node2;
    uint32_t node2 = hle_hunk_node(m, &reader, table, 4, &error);
    ASSERT_NE(node2, 0u) << m->fatal_msg;
    EXPECT_EQ(error, 0u);
    std::vector<uint32_t> n2 = segments(m, node2);
    ASSERT_EQ(n2.size(), 2u);
    EXPECT_EQ(mem_read32(m, table + 8), node2);
    // segments() gives the address of the size long, so add 4 for the link long and divide by 4
    // for the BPTR.
    EXPECT_EQ(mem_read32(m, table + 12), (n2[1] + 4) / 4);
    EXPECT_EQ(mem_read32(m, data_of(n2[0])), code);
    hle_hunk_unload(m, node2);
    // hle_hunk_unload is given only the list and not the table, so slots 2 and 3 still name freed
    // segments. They are cleared by hand before the next node takes slot 2.
    hle_w32(m, table + 8, 0);
    hle_w32(m, table + 12, 0);

    s.pos = o.node1;
    uint32_t node1 = hle_hunk_node(m, &reader, table, 4, &error);
    ASSERT_NE(node1, 0u) << m->fatal_msg;
    std::vector<uint32_t> n1 = segments(m, node1);
    ASSERT_EQ(n1.size(), 1u);
    EXPECT_EQ(mem_read32(m, data_of(n1[0]) + 4), data_of(root[1]));
    hle_hunk_unload(m, node1);

    hle_hunk_unload(m, l.seglist);
    // The tables are separate allocations outside the seglist. Unloading the root leaves them, so
    // they are freed here with the sizes the loader reported.
    hle_free(m, l.overlay.overlay_table, l.overlay.overlay_size);
    hle_free(m, table, l.overlay.hunk_size);
    EXPECT_EQ(test_free_bytes(m), before);
    EXPECT_FALSE(m->fatal) << m->fatal_msg;
}

TEST(HunkOverlay, BrokenNodesClearTheirSlots) {
    Overlaid o = overlaid();
    struct Case {
        const char* what;
        std::vector<uint8_t> node;
        // The number of slots in the root's table, which the node's header must agree with; a node
        // claiming a table of 9 and slots 2-5 is refused against 4.
        uint32_t slots;
        const char* fatal;
    } cases[] = {
        {"no HUNK_BREAK", longs({HEADER, 0, 4, 2, 3, 1, 1, CODE, 1, 0, END, CODE, 1, 0, END}), 4, "LoadSeg: an overlay node ends without HUNK_BREAK"},
        {"relocation against another node's slot", longs({HEADER, 0, 4, 2, 2, 1, CODE, 1, 0, RELOC, 1, 3, 0, 0, END, BREAK}), 4, "LoadSeg: RELOC32 against hunk 3, which is not loaded"},
        {"not a header", longs({CODE, 1, 0}), 4, "LoadSeg: an overlay node starts with 0x3E9, not HUNK_HEADER"},
        {"empty", {}, 4, "LoadSeg: the file ends inside a hunk"},
        {"slots past the root's table", longs({HEADER, 0, 9, 2, 5, 1, 1, 1, 1}), 4, "LoadSeg: HUNK_HEADER slots 2-5 in a table of 4"},
        {"HUNK_OVERLAY inside a node", longs({HEADER, 0, 4, 2, 2, 1, CODE, 1, 0, END, OVERLAY}), 4, "LoadSeg: an overlay node ends without HUNK_BREAK"},
    };
    for (const Case& c : cases) {
        Machine* m = test_machine();
        Source s{o.file};
        Loaded l = load(m, &s);
        ASSERT_NE(l.seglist, 0u) << m->fatal_msg;
        uint32_t table = l.overlay.hunk_table;
        // Taken after the root is loaded, so the comparison covers only what the failed node
        // allocated; the root stays in place.
        uint32_t before = test_free_bytes(m);
        Source ns{c.node};
        HunkReader reader{source_read, &ns};
        // Must come back as 0, since each of these failures is reported through the fatal message
        // and not as a DOS code.
        uint32_t error = 99;
        EXPECT_EQ(hle_hunk_node(m, &reader, table, c.slots, &error), 0u) << c.what;
        EXPECT_EQ(error, 0u) << c.what;
        EXPECT_STREQ(m->fatal_msg, c.fatal) << c.what;
        EXPECT_EQ(test_free_bytes(m), before) << c.what;
        // Some cases fail after their hunks were loaded, such as the one that lacks only
        // HUNK_BREAK. Their slots must be emptied again, or the table would point to freed memory,
        // while the root's own slot 0 keeps its value.
        for (uint32_t i = 2; i < 4; ++i) EXPECT_EQ(mem_read32(m, table + 4 * i), 0u) << c.what << " slot " << i;
        EXPECT_EQ(mem_read32(m, table), l.seglist) << c.what;
    }
}

}  // namespace
