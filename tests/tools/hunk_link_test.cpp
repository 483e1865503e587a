// The hunk linker's output for a program with code, data, chip data and bss
// referring across all of them (fixtures/hunk_sections.s): the file is parsed
// block by block, then "loaded" at made-up addresses to see that every
// reference lands on its target.
#include <gtest/gtest.h>

#include "tests/tools/hunk_parse.h"
#include "tests/tools/tool_run.h"

namespace {

size_t find32(const std::vector<uint8_t>& b, uint32_t value) {
    for (size_t i = 0; i + 4 <= b.size(); i += 2)
        if (hunk_be32(b, i) == value) return i;
    ADD_FAILURE() << "mark " << std::hex << value << " not found";
    return 0;
}

}  // namespace

TEST(HunkLink, SectionsBecomeHunksWithTheirRelocations) {
    std::vector<ParsedHunk> h = hunk_parse(tool_read(TOOLS_FIXTURES "/hunk_sections"));
    ASSERT_EQ(h.size(), 4u);
    // Object order: .text, .data, .bss, then the named chip section.
    EXPECT_EQ(h[0].type, 0x3E9u);
    EXPECT_EQ(h[1].type, 0x3EAu);
    EXPECT_EQ(h[2].type, 0x3EBu);
    EXPECT_EQ(h[3].type, 0x3EAu);
    EXPECT_EQ(h[1].header_size, 6u) << "23 bytes of data round up to 6 longs";
    EXPECT_EQ(h[2].header_size, 7u) << "26 bytes of bss round up to 7 longs";
    EXPECT_EQ(h[3].header_size, 1u | 1u << 30) << "a chip section asks for chip memory";
    EXPECT_EQ(h[0].header_size >> 30, 0u);

    size_t code_mark = find32(h[0].bytes, 0xC0DE0001);
    size_t routine = code_mark + 4;
    size_t data_mark = find32(h[1].bytes, 0xDA7A0001);
    const size_t bss_mark = 20;
    std::set<std::tuple<uint32_t, uint32_t>> code = {{2, 1}, {8, 2}, {14, 0}};
    std::set<std::tuple<uint32_t, uint32_t>> data = {{0, 0}, {4, 1}, {8, 2}, {12, 0}};
    std::set<std::tuple<uint32_t, uint32_t>> chip = {{0, 1}};
    EXPECT_EQ(h[0].relocs, code);
    EXPECT_EQ(h[1].relocs, data);
    EXPECT_TRUE(h[2].relocs.empty());
    EXPECT_EQ(h[3].relocs, chip);

    // Load at made-up addresses the way the system's loader does.
    const std::vector<uint32_t> base = {0x10000, 0x20000, 0x30000, 0x40000};
    hunk_relocate(&h, base);

    EXPECT_EQ(hunk_be16(h[0].bytes, 0), 0x41F9) << "lea abs.l,a0";
    EXPECT_EQ(hunk_be32(h[0].bytes, 2), base[1] + data_mark);
    EXPECT_EQ(hunk_be32(h[0].bytes, 8), base[2] + bss_mark);
    EXPECT_EQ(hunk_be32(h[0].bytes, 14), base[0] + code_mark);
    EXPECT_EQ(hunk_be16(h[0].bytes, 18), 0x45FA) << "lea d16(pc),a2";
    EXPECT_EQ(20 + int16_t(hunk_be16(h[0].bytes, 20)), int(code_mark));
    EXPECT_EQ(hunk_be16(h[0].bytes, 22), 0x6100) << "bsr.w";
    EXPECT_EQ(24 + int16_t(hunk_be16(h[0].bytes, 24)), int(routine)) << "PC-relative to a global in the same section";

    EXPECT_EQ(hunk_be32(h[1].bytes, 0), base[0] + code_mark);
    EXPECT_EQ(hunk_be32(h[1].bytes, 4), base[1] + data_mark);
    EXPECT_EQ(hunk_be32(h[1].bytes, 8), base[2] + bss_mark);
    EXPECT_EQ(hunk_be32(h[1].bytes, 12), base[0] + routine);
    EXPECT_EQ(hunk_be32(h[3].bytes, 0), base[1] + data_mark);
    EXPECT_EQ(h[1].bytes[20], 1);
    EXPECT_EQ(h[1].bytes[22], 3);
    EXPECT_EQ(h[1].bytes[23], 0) << "padding is zero";
}

TEST(HunkLink, RawBinaryLaysSectionsEndToEnd) {
    std::vector<uint8_t> raw = tool_read(TOOLS_FIXTURES "/raw_sections.bin");
    // lea message(pc),a0 ; moveq #0,d0 ; rts ; then .data at the next long.
    std::vector<uint8_t> expected = {0x41, 0xFA, 0x00, 0x06, 0x70, 0x00, 0x4E, 0x75, 'r', 'a', 'w', 0};
    EXPECT_EQ(raw, expected);
}
