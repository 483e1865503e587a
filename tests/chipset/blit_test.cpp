// The blitter's area mode driven through its registers as a program would
// drive it: copies, shifts, masks, descending order, fills, minterms, the
// zero flag, completion and the interrupt, sizes and wrapping.
#include "blit_fixture.h"

namespace {

// Area blits from SRC to DST; the destination is pre-set to 0xEEEE so that
// words the blit must skip show up.
struct AreaCase {
    const char* name;
    uint16_t con0, con1, afwm, alwm, amod, bmod, dmod;
    uint32_t size;
    bool desc_from_end;  // pointers start at the last word of source and destination
    std::vector<uint16_t> src, want;
};

TEST_F(BlitTest, AreaBlitsCopyShiftMaskAndKeepTheShifterHistory) {
    const AreaCase cases[] = {
        {"plain copy", 0x09F0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 1 << 6 | 3, false,
         {0x1234, 0x5678, 0x9ABC}, {0x1234, 0x5678, 0x9ABC, 0xEEEE}},
        // ASH 4: the low 4 bits of each source word move into the next word;
        // the first word receives zeros from the cleared history.
        {"shift 4", 0x49F0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 1 << 6 | 3, false,
         {0x1234, 0x5678, 0x9ABC}, {0x0123, 0x4567, 0x89AB, 0xEEEE}},
        {"edge masks", 0x09F0, 0, 0x0FFF, 0xFF00, 0, 0, 0, 1 << 6 | 3, false,
         {0x1234, 0x5678, 0x9ABC}, {0x0234, 0x5678, 0x9A00, 0xEEEE}},
        // Masking happens before the shift, so the masked bits do not carry.
        {"masks then shift", 0x49F0, 0, 0x0FFF, 0xFF00, 0, 0, 0, 1 << 6 | 3, false,
         {0xF234, 0x5678, 0x9ABC}, {0x0023, 0x4567, 0x89A0, 0xEEEE}},
        {"one word gets both masks", 0x09F0, 0, 0xFF0F, 0x0FFF, 0, 0, 0, 1 << 6 | 1, false,
         {0xFFFF}, {0x0F0F, 0xEEEE}},
        // Two rows with modulos: the history runs on from the end of a row.
        {"rows and modulos", 0x49F0, 0, 0xFFFF, 0xFFFF, 2, 0, 2, 2 << 6 | 2, false,
         {0x1111, 0x2222, 0x9999, 0x3333, 0x4444}, {0x0111, 0x1222, 0xEEEE, 0x2333, 0x3444, 0xEEEE}},
        // B shifts by BSH and is never masked.
        {"B shifted, unmasked", 0x05CC, 0x8000, 0x0000, 0x0000, 0, 0, 0, 1 << 6 | 2, false,
         {0x1234, 0x5678}, {0x0012, 0x3456, 0xEEEE}},
        // Descending: ASH shifts left, the low bits coming from the word above.
        {"descending shift 4", 0x49F0, 0x0002, 0xFFFF, 0xFFFF, 0, 0, 0, 1 << 6 | 3, true,
         {0x1234, 0x5678, 0x9ABC}, {0x2345, 0x6789, 0xABC0}},
        // Descending rows walk down through memory, the modulos subtracted.
        {"descending rows", 0x09F0, 0x0002, 0xFFFF, 0xFFFF, 2, 0, 2, 2 << 6 | 2, true,
         {0x1111, 0x2222, 0x9999, 0x3333, 0x4444}, {0x1111, 0x2222, 0xEEEE, 0x3333, 0x4444}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        put(SRC, c.src);
        put(DST, std::vector<uint16_t>(c.want.size(), 0xEEEE));
        uint32_t src_end = SRC + 2 * uint32_t(c.src.size() - 1);
        uint32_t dst_end = DST + 2 * uint32_t(c.want.size() - 1);
        reg(BLTCON0, c.con0);
        reg(BLTCON1, c.con1);
        reg(BLTAFWM, c.afwm);
        reg(BLTALWM, c.alwm);
        reg(BLTAMOD, c.amod);
        reg(BLTBMOD, c.bmod);
        reg(BLTDMOD, c.dmod);
        ptr(BLTAPTH, c.desc_from_end ? src_end : SRC);
        ptr(BLTBPTH, c.desc_from_end ? src_end : SRC);
        ptr(BLTDPTH, c.desc_from_end ? dst_end : DST);
        reg(BLTSIZE, c.size);
        EXPECT_EQ(get(DST, c.want.size()), c.want);
    }
}

TEST_F(BlitTest, PointersAndDataRegistersAreLeftAsAfterTheLastWord) {
    put(SRC, {0x1111, 0x2222, 0x9999, 0x3333, 0x4444});
    reg(BLTCON0, 0x49F0);
    reg(BLTAMOD, 2);
    reg(BLTDMOD, 0xFFFC);  // -4: rows overlap
    ptr(BLTAPTH, SRC);
    ptr(BLTDPTH, DST);
    reg(BLTSIZE, 2 << 6 | 2);
    EXPECT_EQ(m->blit.bltapt, SRC + 12);  // the modulo follows the last row too
    EXPECT_EQ(m->blit.bltdpt, DST);  // +4 -4 +4 -4
    EXPECT_EQ(m->blit.bltadat, 0x4444);
    EXPECT_EQ(m->blit.prev_a, 0x4444);
    EXPECT_EQ(get(DST, 2), (std::vector<uint16_t>{0x2333, 0x3444}));  // the second row overwrote the first
}

// Fill runs from bit 0 upward; each row starts with FCI and the carry
// crosses words within the row.
TEST_F(BlitTest, FillModes) {
    struct Case {
        const char* name;
        uint16_t con1;
        uint16_t in, want;
    } cases[] = {
        {"inclusive", 0x000A, 0x0810, 0x0FF0},
        {"exclusive", 0x0012, 0x0810, 0x07F0},
        {"inclusive FCI", 0x000E, 0x0810, 0xF81F},
        {"exclusive FCI", 0x0016, 0x0810, 0xF80F},
        {"exclusive wins", 0x001A, 0x0810, 0x07F0},
        {"no fill while ascending", 0x0018, 0x0810, 0x0810},
        {"odd edge carries to the top", 0x000A, 0x0001, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg(BLTCON0, 0x01F0);  // D only, D = A from BLTADAT
        reg(BLTCON1, c.con1);
        reg(BLTADAT, c.in);
        ptr(BLTDPTH, DST);
        reg(BLTSIZE, 1 << 6 | 1);
        EXPECT_EQ(mem_chip16(m, DST), c.want);
    }
    // Two rows of two words, descending from the last: the carry out of the
    // high-addressed word fills the one below, and the next row starts afresh.
    put(SRC, {0x0000, 0x0000, 0x0000, 0x0010});
    reg(BLTCON0, 0x09F0);
    reg(BLTCON1, 0x000A);
    ptr(BLTAPTH, SRC + 6);
    ptr(BLTDPTH, DST + 6);
    reg(BLTSIZE, 2 << 6 | 2);
    EXPECT_EQ(get(DST, 4), (std::vector<uint16_t>{0x0000, 0x0000, 0xFFFF, 0xFFF0}));
}

// Every minterm against inputs holding all eight A/B/C combinations: bit
// k of the result must be the LF bit chosen by that position's inputs.
TEST_F(BlitTest, EveryMintermCombinesTheThreeSources) {
    const uint16_t a = 0xFF00, b = 0xF0F0, c = 0xCCCC;
    put(SRC, {a});
    put(SRC + 2, {b});
    put(SRC + 4, {c});
    for (uint32_t lf = 0; lf < 256; lf++) {
        uint32_t want = 0;
        for (int k = 0; k < 16; k++) {
            uint32_t term = (a >> k & 1) << 2 | (b >> k & 1) << 1 | (c >> k & 1);
            want |= (lf >> term & 1) << k;
        }
        reg(BLTCON0, 0x0F00 | lf);
        reg(BLTCON1, 0);
        ptr(BLTAPTH, SRC);
        ptr(BLTBPTH, SRC + 2);
        ptr(BLTCPTH, SRC + 4);
        ptr(BLTDPTH, DST);
        reg(BLTSIZE, 1 << 6 | 1);
        ASSERT_EQ(mem_chip16(m, DST), want) << "LF " << lf;
        ASSERT_EQ(blit_minterm(lf, a, b, c), want) << "LF " << lf << " (line mode)";
    }
}

// DMACONR right after BLTSIZE: never busy, BZERO from the results whether
// written or not, the BLIT request raised and taken at level 3.
TEST_F(BlitTest, BlitIsDoneAtOnceWithZeroFlagAndInterrupt) {
    put(DST, {0x1234});
    m->paula.intena = INT_INTEN | INT_BLIT;
    reg(BLTCON0, 0x00F0);  // no channel at all: D = BLTADAT, not written
    reg(BLTADAT, 0x0100);
    ptr(BLTDPTH, DST);
    reg(BLTSIZE, 1 << 6 | 1);
    EXPECT_EQ(dmaconr() & 0x6000, 0u);  // not busy, a result was non-zero
    EXPECT_EQ(mem_chip16(m, DST), 0x1234u);  // nothing written
    EXPECT_TRUE(m->paula.intreq & 0x0040);
    EXPECT_EQ(custom_ipl(m), 3);

    m->paula.intreq = 0;
    reg(BLTCON0, 0x01F0);
    reg(BLTADAT, 0);
    reg(BLTSIZE, 1 << 6 | 1);
    EXPECT_EQ(dmaconr() & 0x6000, 0x2000u);
    EXPECT_EQ(mem_chip16(m, DST), 0u);
    EXPECT_TRUE(m->paula.intreq & 0x0040);
    EXPECT_TRUE(fixture_log.empty());
}

TEST_F(BlitTest, SizeZeroIs1024RowsOf64Words) {
    reg(BLTCON0, 0x01F0);
    reg(BLTADAT, 0xA5A5);
    ptr(BLTDPTH, 0x10000);
    reg(BLTSIZE, 0);
    EXPECT_EQ(mem_chip16(m, 0x10000), 0xA5A5u);
    EXPECT_EQ(mem_chip16(m, 0x2FFFE), 0xA5A5u);
    EXPECT_EQ(mem_chip16(m, 0x30000), 0u);
    EXPECT_EQ(m->blit.bltdpt, 0x30000u);
}

// A blit running off the end of the address space wraps: pointers within
// 2 MB, chip accesses within 512 KB. Nothing outside chip RAM is touched.
TEST_F(BlitTest, BlitPastChipRamWraps) {
    put(0x7FFF0, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888});
    reg(BLTCON0, 0x09F0);
    ptr(BLTAPTH, 0x7FFFC);   // reads 0x7777, 0x8888, then wraps to 0x80000 = chip 0
    ptr(BLTDPTH, 0x1FFFFC);  // writes chip 0x7FFFC, 0x7FFFE, then 0
    put(0, {0xABCD});
    reg(BLTSIZE, 1 << 6 | 3);
    EXPECT_EQ(get(0x7FFFC, 2), (std::vector<uint16_t>{0x7777, 0x8888}));
    EXPECT_EQ(mem_chip16(m, 0), 0xABCDu);  // the third word read chip 0 and wrote it back there
    EXPECT_EQ(m->blit.bltapt, 0x80002u);
    EXPECT_EQ(m->blit.bltdpt, 0x000002u);
    EXPECT_EQ(m->slow[0] | m->slow[1], 0);
}

TEST_F(BlitTest, BlitWithDmaOffIsLoggedOnceAndRuns) {
    m->paula.dmacon = DMACON_DMAEN;  // master on, blitter off
    reg(BLTCON0, 0x01F0);
    reg(BLTADAT, 0x5A5A);
    ptr(BLTDPTH, DST);
    reg(BLTSIZE, 1 << 6 | 1);
    reg(BLTSIZE, 1 << 6 | 1);
    EXPECT_EQ(mem_chip16(m, DST + 2), 0x5A5Au);
    EXPECT_EQ(logged("blit started with blitter DMA off; run anyway"), 1);
}

}  // namespace
