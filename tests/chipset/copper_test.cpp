// The copper against the beam: where each MOVE lands in the picture after
// WAITs, SKIPs, lost slots and protected registers, and how the list is
// restarted by the frame and by the COPJMP strobes.
#include "display_fixture.h"

#include "runtime/chipset/regs.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t LIST = 0x1000, LIST2 = 0x2000, PLANES = 0x40000;
constexpr uint16_t END1 = 0xFFFF, END2 = 0xFFFE;

uint16_t wait1(int line, int h) { return uint16_t(line << 8 | (h & 0xFE) | 1); }

class CopperTest : public DisplayTest {
protected:
    void list(uint32_t at, const std::vector<uint16_t>& ws) {
        for (uint16_t w : ws) { mem_chip_write16(m, at, w); at += 2; }
    }
    void start(uint32_t dma = DMACON_SETCLR | DMACON_DMAEN | DMACON_COPEN) {
        m->copper.cop1lc = LIST;
        reg(DMACON, dma);
    }
};

// Where a MOVE of red to COLOR00 first shows. x is the line-buffer position
// 2 × cop_hpos + 1 of the write; -1 for never.
TEST_F(CopperTest, MoveLandsWhereTheBeamAllowsIt) {
    struct Case {
        const char* what;
        std::vector<uint16_t> list;
        bool danger, six_planes;
        int line, x;
    };
    const uint16_t red[2] = {COLOR00, 0x0F00};
    const Case cases[] = {
        {"already waiting: fetch in the next slot, write 4 clocks after the wait",
         {wait1(0x40, 0x40), END2, red[0], red[1], END1, END2}, false, false, 0x40, 2 * 0x44 + 1},
        {"six low-res planes take slots 0x3A and 0x3E",
         {wait1(0x50, 0x38), END2, red[0], red[1], END1, END2}, false, true, 0x50, 2 * 0x40 + 1},
        {"without planes the same write lands at 0x3C",
         {wait1(0x50, 0x38), END2, red[0], red[1], END1, END2}, false, false, 0x50, 2 * 0x3C + 1},
        {"slot 0xE0 is never used", {wait1(0x40, 0xDC), END2, red[0], red[1], END1, END2}, false, false,
         0x40, 2 * 0xE2 + 1},
        {"position 0xE2 is met only on the next line", {wait1(0x40, 0xE2), END2, red[0], red[1], END1, END2},
         false, false, 0x41, 120},
        {"after line 255, line 0x2C matches on 300",
         {wait1(0xFF, 0xDE), END2, wait1(0x2C, 0), END2, red[0], red[1], END1, END2}, false, false, 300, 120},
        {"the list end never completes", {END1, END2, red[0], red[1]}, false, false, -1, -1},
        {"vertical mask: line bits 0-6 ignored, bit 7 compared",
         {wait1(0xC0, 0x40), 0x00FE, red[0], red[1], END1, END2}, false, false, 0x80, 2 * 0x44 + 1},
        {"satisfied SKIP skips exactly one instruction",
         {wait1(0x50, 0x40), END2, 0x4001, 0xFFFF, red[0], red[1], COLOR00, 0x00F0, END1, END2}, false, false,
         -1, -1},
        {"unsatisfied SKIP runs the next instruction",
         {wait1(0x50, 0x40), END2, 0x6001, 0xFFFF, red[0], red[1], END1, END2}, false, false, 0x50,
         2 * 0x48 + 1},
        {"MOVE to BLTCON0 stops the copper without danger",
         {wait1(0x30, 0x40), END2, BLTCON0, 0x1234, red[0], red[1], END1, END2}, false, false, -1, -1},
        {"MOVE to BLTCON0 runs with danger",
         {wait1(0x30, 0x40), END2, BLTCON0, 0x1234, red[0], red[1], END1, END2}, true, false, 0x30,
         2 * 0x48 + 1},
        {"MOVE below 0x40 stops even with danger",
         {wait1(0x30, 0x40), END2, STRLONG, 0x1234, red[0], red[1], END1, END2}, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        list(LIST, c.list);
        m->copper.danger = c.danger;
        uint32_t dma = DMACON_SETCLR | DMACON_DMAEN | DMACON_COPEN;
        if (c.six_planes) {
            reg(DIWSTRT, 0x2C81); reg(DIWSTOP, 0x2CC1); reg(DDFSTRT, 0x38); reg(DDFSTOP, 0xD0);
            reg(BPLCON0, 0x6200);
            for (int k = 0; k < 6; k++) pointer(BPL1PTH + 4 * k, PLANES);
            reg(BPL1MOD, uint32_t(-40)); reg(BPL2MOD, uint32_t(-40));  // the same zero line each time
            dma |= 0x0100;
        }
        start(dma);
        run_frame();
        auto [line, x] = first(RED);
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        if (line > 25) { EXPECT_NE(px(line - 1, 454), RED) << c.what; }
    }
}

// The slot at which a waiting copper next acts on its own line, which the
// scheduler takes as the copper's next event: the first slot at or after
// its position that meets the target, never the line's last slots (there
// the beam reads 0), and -1 when it wakes only on a later line.
TEST_F(CopperTest, WaitingCopperNamesItsWakeUpSlot) {
    struct Case { int hpos, h, mask, want; };
    const Case cases[] = {
        {0, 0x40, 0xFE, 0x40},    {0x40, 0x40, 0xFE, 0x40},  {0x44, 0x40, 0xFE, 0x44},
        {0x3F, 0x40, 0xFE, 0x41}, {0x21, 0x40, 0xFE, 0x41},  // an odd position keeps its parity
        {0x10, 0xE0, 0xFE, 0xE0}, {0x10, 0xE2, 0xFE, -1},   {0xE4, 0x10, 0xFE, -1},
        {0xE2, 0x00, 0xFE, 0xE2}, {228, 0x00, 0xFE, -1},
        {0x00, 0x40, 0xF0, 0x40}, {0x00, 0x4E, 0xF0, 0x40},  // masked bits take no part
        {0x00, 0x4E, 0x0E, 0x0E},
    };
    reg(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_COPEN);
    for (const Case& c : cases) {
        m->copper.cop_state = COPPER_WAITING;
        m->copper.cop_hpos = c.hpos;
        m->copper.ir1 = wait1(0x50, c.h);
        m->copper.ir2 = uint16_t(0xFF00 | c.mask);
        EXPECT_EQ(copper_next_slot(m, 0x50), c.want) << std::hex << c.hpos << " " << c.h << " " << c.mask;
        EXPECT_EQ(copper_next_slot(m, 0x51), -1);
    }
}

TEST_F(CopperTest, ProtectedMoveStopsUntilTheNextRestartAndLogsOnce) {
    list(LIST, {COLOR00, 0x0000, wait1(0x40, 0x40), END2, COLOR00, 0x0F00, STRLONG, 0, COLOR00, 0x00F0, END1, END2});
    start();
    for (int f = 0; f < 2; f++) {
        run_to(0x50, 0);
        EXPECT_EQ(m->copper.cop_state, COPPER_STOPPED) << f;
        run_frame();
        EXPECT_EQ(px(0x3F, 300), 0u) << f;  // the frame's restart ran the first MOVE again
        EXPECT_EQ(px(0x40, 300), RED) << f;
        EXPECT_EQ(first(GREEN).first, -1) << f;
    }
    EXPECT_EQ(logged("copper stopped on a MOVE to 0x03E"), 1);
}

TEST_F(CopperTest, ComputedJumpThroughCop2lc) {
    list(LIST, {COP2LCH, 0x0000, COP2LCL, LIST2, COPJMP2, 0x0000, COLOR00, 0x0F00, END1, END2});
    list(LIST2, {wait1(0x60, 0x40), END2, COLOR00, 0x00F0, END1, END2});
    start();
    run_frame();
    EXPECT_EQ(first(RED).first, -1);
    EXPECT_EQ(first(GREEN), std::make_pair(0x60, 2 * 0x44 + 1));
}

// A strobe restarts at the list's head at the copper's own position: a CPU
// read of COPJMP1 acts like a write.
TEST_F(CopperTest, CpuStrobeRestartsMidLine) {
    list(LIST, {COLOR00, 0x0000, wait1(0x40, 0x40), END2, COLOR00, 0x0F00, STRLONG, 0});
    start();
    run_to(0x60, 100);
    ASSERT_EQ(m->copper.cop_state, COPPER_STOPPED);
    custom_read(m, COPJMP1);
    run_frame();
    EXPECT_EQ(px(0x60, 2 * 100 - 1), RED);  // before the strobe
    EXPECT_EQ(px(0x60, 2 * 102 + 1), 0u);   // the first MOVE, two slots after it
    // The WAIT is long past and still takes four slots: two fetches, the
    // slot before waiting and the one whose test passes.
    EXPECT_EQ(px(0x60, 2 * 114), 0u);
    EXPECT_EQ(px(0x60, 2 * 114 + 1), RED);
}

TEST_F(CopperTest, DisabledCopperFollowsTheBeamAndResumesAtItsSlot) {
    list(LIST, {COLOR00, 0x0F00, END1, END2});
    m->copper.cop1lc = LIST;
    reg(DMACON, DMACON_SETCLR | DMACON_DMAEN);
    run_to(0x40, 80);
    EXPECT_EQ(m->copper.cop_hpos, 80);
    EXPECT_EQ(m->denise.colour[0], 0u);
    reg(DMACON, DMACON_SETCLR | DMACON_COPEN);
    run_frame();
    EXPECT_EQ(first(RED), std::make_pair(0x40, 2 * 82 + 1));
}

// Slot ownership with six low-resolution planes: d = 2 and 6 of each group,
// from the fetch start to the fetch end, and only inside the window's lines.
TEST_F(CopperTest, BitplaneDmaSlots) {
    reg(DIWSTRT, 0x2C81); reg(DIWSTOP, 0x2CC1); reg(DDFSTRT, 0x38); reg(DDFSTOP, 0xD0);
    reg(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_BPLEN);
    struct Case { uint16_t bplcon0; int line; std::vector<int> owned; };
    const Case cases[] = {
        {0x6200, 0x40, {0x3A, 0x3E, 0x42, 0x46, 0xD2, 0xD6}},
        {0x5200, 0x40, {0x3E, 0x46, 0xD6}},
        {0x4200, 0x40, {}},
        {0x6200, 0x2B, {}},
        {0x6200, 300, {}},
        // High resolution starts at (0x38 + 7) AND 0xF8 = 0x38; four planes own every slot.
        {0xC200, 0x40, {0x38, 0x3A, 0x3C, 0x3E, 0x40, 0x42, 0x44, 0x46, 0xD2, 0xD4, 0xD6}},
        {0xB200, 0x40, {0x3A, 0x3E, 0x42, 0x46, 0xD2, 0xD6}},
    };
    for (const Case& c : cases) {
        reg(BPLCON0, c.bplcon0);
        m->denise.line = c.line;
        std::vector<int> got;
        for (int h = 0; h < 227; h++)
            if (denise_copper_blocked(m, h)) got.push_back(h);
        // The middle of the range repeats the pattern: the ends are compared.
        std::vector<int> ends;
        for (int h : got) if (h < 0x48 || h > 0xD0) ends.push_back(h);
        EXPECT_EQ(ends, c.owned) << std::hex << c.bplcon0 << " line " << std::dec << c.line;
    }
}

}  // namespace
