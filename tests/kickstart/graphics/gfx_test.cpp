// graphics.library called natively on a booted machine: ViewPort copper
// lists and their refusals, merging, colours, sprites, colour maps,
// rasters and the structure initialisers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

namespace {

// Structures the tests build by hand in free chip RAM.
constexpr uint32_t VIEW = 0x70000, VP = 0x70020, RI = 0x70050, BM = 0x70060;
constexpr uint32_t VP2 = 0x70100, UCL = 0x70200, UCOPLIST = 0x70220, UCOPINS = 0x70300;

uint32_t move(uint32_t reg, uint32_t value) { return reg << 16 | value; }
uint32_t wait(uint32_t line) { return (line << 8 | 1) << 16 | 0xFFFE; }

uint32_t round8(uint32_t bytes) { return (bytes + 7) & ~7u; }

// A booted machine and the calls the tests make on it.
struct GfxMachine : LibraryMachine {
    uint32_t gfx(uint32_t offset) { return lib_call(1, offset); }
    // A View with one ViewPort of width x height, its BitMap of depth
    // planes at 0x20000 + 0x2800 i, and no colour map.
    void view(uint32_t width, uint32_t height, uint32_t depth) {
        c.a[1] = VIEW;
        gfx(360);  // InitView
        c.a[0] = VP;
        gfx(204);  // InitVPort
        hle_w32(m, VIEW, VP);
        hle_w16(m, VP + 24, width);
        hle_w16(m, VP + 26, height);
        hle_w32(m, VP + 36, RI);
        hle_w32(m, RI + 4, BM);
        c.a[0] = BM;
        c.d[0] = depth;
        c.d[1] = width;
        c.d[2] = height;
        gfx(390);  // InitBitMap
        for (uint32_t i = 0; i < 8; i++) hle_w32(m, BM + 8 + 4 * i, 0x20000 + 0x2800 * i);
    }
    // One user copper list of the given CopIns (opcode, word, word).
    void user(const std::vector<std::array<uint16_t, 3>>& ins, uint32_t vp = VP) {
        hle_w32(m, vp + 20, UCL);
        hle_w32(m, UCL + 4, UCOPLIST);
        hle_w32(m, UCOPLIST + 12, UCOPINS);
        hle_w16(m, UCOPLIST + 28, uint32_t(ins.size()));
        for (size_t i = 0; i < ins.size(); i++)
            for (uint32_t w = 0; w < 3; w++) hle_w16(m, UCOPINS + 6 * uint32_t(i) + 2 * w, ins[i][w]);
    }
    void make_vport(uint32_t vp = VP) {
        c.a[0] = VIEW;
        c.a[1] = vp;
        gfx(216);
    }
    void mrgcop() {
        c.a[1] = VIEW;
        gfx(210);
    }
    std::vector<uint32_t> dspins(uint32_t vp = VP) {
        uint32_t dsp = hle_r32(m, vp + 8), buf = hle_r32(m, dsp + 20);
        std::vector<uint32_t> out(hle_r16(m, dsp + 28));
        for (size_t i = 0; i < out.size(); i++) out[i] = hle_r32(m, buf + 4 * uint32_t(i));
        return out;
    }
    void set_rgb4(uint32_t vp, uint32_t n, uint32_t r, uint32_t g, uint32_t b) {
        c.a[0] = vp;
        c.d[0] = n;
        c.d[1] = r;
        c.d[2] = g;
        c.d[3] = b;
        gfx(288);
    }
};

struct Gfx : ::testing::Test, GfxMachine {};

TEST_F(Gfx, MakeVPortEmitsUserCopperAndWaitsOnceAtLine255) {
    view(320, 256, 1);
    hle_w16(m, RI + 8, 16);  // RxOffset: one word in
    hle_w16(m, RI + 10, 2);  // RyOffset: two rows down
    user({{0, 0x181, 0xFFF},  // the register's low bit is dropped
          {1, 100, 0},
          {0, 0x180, 0x000},
          {1, 220, 0},  // 44 + 220 is past line 255
          {0, 0x180, 0x0F0},
          {1, 10000, 255},  // the end marker: at or below DHeight ends the lists
          {0, 0x180, 0x123}});
    make_vport();
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    const std::vector<uint32_t> want = {
        wait(42), move(0x08E, 0x0581), move(0x100, 0x0200), move(0x104, 0x24), move(0x090, 0x40C1),
        move(0x092, 0x38), move(0x094, 0xD0), move(0x102, 0), move(0x108, 0), move(0x10A, 0),
        move(0x0E0, 0x0002), move(0x0E2, 0x0052), wait(44), move(0x100, 0x1200),
        move(0x180, 0xFFF), wait(144), move(0x180, 0), 0xFFDFFFFE, wait(8), move(0x180, 0x0F0),
        wait(44), move(0x100, 0x0200)};
    EXPECT_EQ(dspins(), want);
    // A second MakeVPort rebuilds into the same CopList and buffer.
    uint32_t dsp = hle_r32(m, VP + 8), left = avail();
    make_vport();
    EXPECT_EQ(hle_r32(m, VP + 8), dsp);
    EXPECT_EQ(avail(), left);
    EXPECT_EQ(dspins(), want);
}

TEST_F(Gfx, MakeVPortRefusalsStopTheRunAndWriteNothing) {
    struct Case {
        std::function<void(GfxMachine*)> setup;
        const char* message;
    };
    const Case cases[] = {
        {[](GfxMachine* t) { hle_w16(t->m, VP + 32, 0x8000); }, "MakeVPort: ViewPort modes 0x8000 are not implemented"},
        {[](GfxMachine* t) { hle_w16(t->m, VP + 32, 0x0080); }, "MakeVPort: EXTRA_HALFBRITE with 5 bitplanes"},
        {[](GfxMachine* t) { hle_w16(t->m, RI + 8, 8); }, "MakeVPort: a horizontal RxOffset of 8 is not implemented"},
        {[](GfxMachine* t) { t->user({{0, 0x180, 1}, {1, 10, 5}}); },
         "MakeVPort: a user copper WAIT at horizontal position 5 is not implemented"},
        {[](GfxMachine* t) { t->user({{2, 0, 0}}); }, "MakeVPort: user copper instruction 2 is not implemented"},
        {[](GfxMachine* t) { t->user(std::vector<std::array<uint16_t, 3>>(110, {0, 0x180, 0})); },
         "MakeVPort: more than 128 copper instructions"},
    };
    for (const Case& k : cases) {
        GfxMachine t;
        t.view(320, 200, 5);
        k.setup(&t);
        uint32_t left = t.avail();
        t.make_vport();
        EXPECT_STREQ(t.m->fatal_msg, k.message);
        EXPECT_EQ(hle_r32(t.m, VP + 8), 0u) << k.message;
        EXPECT_EQ(t.avail(), left) << k.message;
    }
    // Six planes with EXTRA_HALFBRITE and a user list that ends exactly at 128 are fine.
    view(320, 200, 6);
    hle_w16(m, VP + 32, 0x4080);
    user(std::vector<std::array<uint16_t, 3>>(128 - 1 - 9 - 12 - 2 - 2, {0, 0x180, 0}));
    make_vport();
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(dspins().size(), 128u);
}

TEST_F(Gfx, MrgCopChainsViewPortsAndGrowsItsListWhenNeeded) {
    view(320, 100, 2);
    c.a[0] = VP2;
    gfx(204);
    hle_w32(m, VP + 0, VP2);
    hle_w16(m, VP2 + 26, 50);
    hle_w16(m, VP2 + 30, 120);  // DyOffset
    make_vport();
    make_vport(VP2);
    uint32_t n1 = uint32_t(dspins().size()), n2 = uint32_t(dspins(VP2).size());
    mrgcop();
    uint32_t cpr = hle_r32(m, VIEW + 4), start = hle_r32(m, cpr + 4);
    ASSERT_NE(start, 0u);
    EXPECT_LT(start, 0x80000u);
    EXPECT_EQ(hle_r16(m, cpr + 8), n1 + n2 + 1 + 3);
    EXPECT_EQ(hle_r32(m, hle_r32(m, VP + 8) + 16), start);  // CopPtr
    EXPECT_EQ(hle_r32(m, hle_r32(m, VP2 + 8) + 16), start + 4 * n1);
    EXPECT_EQ(hle_r32(m, start + 4 * n1), wait(44 + 120 - 2));
    EXPECT_EQ(hle_r32(m, start + 4 * (n1 + n2)), 0xFFFFFFFEu);

    // The same View again reuses its list.
    uint32_t left = avail();
    mrgcop();
    EXPECT_EQ(hle_r32(m, cpr + 4), start);
    EXPECT_EQ(avail(), left);

    // More instructions than the list holds: a new, larger one, the old one given back.
    left = avail();
    c.a[0] = VP2;
    gfx(540);  // FreeVPortCopLists
    EXPECT_EQ(hle_r32(m, VP2 + 8), 0u);
    EXPECT_EQ(avail(), left + round8(34) + 512);
    user({{0, 0x182, 1}, {0, 0x182, 2}, {0, 0x182, 3}, {0, 0x182, 4}}, VP2);
    make_vport(VP2);
    left = avail();
    mrgcop();
    uint32_t grown = hle_r16(m, cpr + 8);
    EXPECT_EQ(grown, n1 + n2 + 4 + 1 + 3);
    EXPECT_EQ(avail(), left + round8((n1 + n2 + 4) * 4) - round8(grown * 4));
    start = hle_r32(m, cpr + 4);
    EXPECT_EQ(hle_r32(m, start + 4 * (n1 + n2 + 4)), 0xFFFFFFFEu);
    EXPECT_EQ(hle_r32(m, hle_r32(m, VP2 + 8) + 16), start + 4 * n1);
}

TEST_F(Gfx, ColourChangesPatchOnlyTheColourInstructions) {
    view(320, 200, 2);
    c.d[0] = 4;
    uint32_t small = gfx(570);  // GetColorMap
    ASSERT_NE(small, 0u);
    hle_w32(m, VP + 4, small);
    make_vport();
    mrgcop();
    uint32_t merged = hle_r32(m, hle_r32(m, VP + 8) + 16);
    set_rgb4(VP, 2, 1, 2, 0x13);  // components keep their low four bits
    EXPECT_EQ(dspins()[3], move(0x184, 0x123));
    EXPECT_EQ(hle_r32(m, merged + 12), move(0x184, 0x123));
    c.a[0] = small;
    c.d[0] = 2;
    EXPECT_EQ(gfx(582), 0x123u);  // GetRGB4

    // Beyond the map: ignored, the display setup after the colours untouched.
    std::vector<uint32_t> before = dspins();
    set_rgb4(VP, 4, 15, 15, 15);
    EXPECT_EQ(dspins(), before);
    // A larger map swapped in after MakeVPort: its table changes, but
    // instruction 5 is DIWSTRT, not COLOR04, in both lists.
    c.d[0] = 32;
    uint32_t big = gfx(570);
    hle_w32(m, VP + 4, big);
    set_rgb4(VP, 4, 15, 15, 15);
    EXPECT_EQ(hle_r16(m, hle_r32(m, big + 4) + 8), 0xFFFu);
    EXPECT_EQ(dspins(), before);
    EXPECT_EQ(hle_r32(m, merged + 20), move(0x08E, 0x0581));

    // LoadRGB4 takes at most 32 entries.
    c.d[0] = 40;
    uint32_t wide = gfx(570);
    hle_w32(m, VP + 4, wide);
    for (uint32_t i = 0; i < 40; i++) hle_w16(m, 0x71000 + 2 * i, 0x100 + i);
    c.a[0] = VP;
    c.a[1] = 0x71000;
    c.d[0] = 40;
    gfx(192);
    struct Read {
        uint32_t cm, n, want;
    };
    for (Read r : {Read{wide, 31, 0x11F}, Read{wide, 32, 0}, Read{wide, 40, 0xFFFFFFFF},
                   Read{small, 4, 0xFFFFFFFF}, Read{0, 0, 0xFFFFFFFF}}) {
        c.a[0] = r.cm;
        c.d[0] = r.n;
        EXPECT_EQ(gfx(582), r.want) << r.n;
    }
    // FreeColorMap gives back both blocks.
    uint32_t left = avail();
    c.a[0] = wide;
    gfx(576);
    EXPECT_EQ(avail(), left + 8 + 80);
}

TEST_F(Gfx, SpritesAreReservedAndPlacedThroughTheCopperAndControlWords) {
    constexpr uint32_t SS = 0x71000, DATA = 0x30000;
    struct Get {
        int32_t n;
        uint32_t want;
    };
    // 0xFFFF is a word -1, as move.w leaves it: it picks like a long -1.
    for (Get g : {Get{-1, 0}, Get{-1, 1}, Get{1, 0xFFFFFFFF}, Get{8, 0xFFFFFFFF}, Get{7, 7},
                  Get{0xFFFF, 2}}) {
        c.a[0] = SS;
        c.d[0] = uint32_t(g.n);
        EXPECT_EQ(gfx(408), g.want) << g.n;
    }
    c.d[0] = 0;
    gfx(414);  // FreeSprite(0)
    c.a[0] = SS;
    c.d[0] = uint32_t(-1);
    EXPECT_EQ(gfx(408), 0u);
    EXPECT_EQ(hle_r8(m, HLE_GFX_BASE + 166), 0x87u);
    EXPECT_EQ(hle_r16(m, SS + 10), 0u);

    // Sprite 2 (already reserved: ChangeSprite does not ask), changed with no ViewPort and no View: only x - 1.
    hle_w16(m, SS + 4, 16);
    hle_w16(m, SS + 6, 40);
    hle_w16(m, SS + 8, 30);
    hle_w16(m, SS + 10, 2);
    c.a[0] = 0;
    c.a[1] = SS;
    c.a[2] = DATA;
    gfx(420);
    EXPECT_EQ(hle_r32(m, SS), DATA);
    EXPECT_EQ(hle_r16(m, 0x43A), 0x0003u);
    EXPECT_EQ(hle_r16(m, 0x43E), 0x0000u);
    EXPECT_EQ(hle_r16(m, DATA), 0x1E13u);      // y 30, x 39 >> 1
    EXPECT_EQ(hle_r16(m, DATA + 2), 0x2E01u);  // end 46, x 39 & 1

    // Moved with a ViewPort and a loaded View: both offsets count, and the
    // ninth bits of start and end go to the second word.
    view(320, 256, 1);
    hle_w16(m, VP + 28, 5);
    hle_w16(m, VP + 30, 10);
    c.a[1] = VIEW;
    gfx(222);  // LoadView
    c.a[0] = VP;
    c.a[1] = SS;
    c.d[0] = 20;
    c.d[1] = 250;
    gfx(426);
    EXPECT_EQ(hle_r16(m, DATA), 0x304Cu);      // y 304, x 153
    EXPECT_EQ(hle_r16(m, DATA + 2), 0x4007u);  // end 320
}

TEST_F(Gfx, InitialisersRastersAndLoadView) {
    for (uint32_t a = 0x71000; a < 0x71100; a++) hle_w8(m, a, 0xAA);
    c.a[1] = 0x71000;
    gfx(198);  // InitRastPort
    EXPECT_EQ(hle_r32(m, 0x71004), 0u);            // BitMap
    EXPECT_EQ(hle_r32(m, 0x71018), 0xFFFF00FFu);   // Mask, FgPen, BgPen, AOlPen
    EXPECT_EQ(hle_r8(m, 0x7101C), 1u);             // JAM2
    EXPECT_EQ(hle_r16(m, 0x71022), 0xFFFFu);       // LinePtrn
    EXPECT_EQ(hle_r32(m, 0x71034), 0u);            // no font
    EXPECT_EQ(hle_r8(m, 0x7104E), 0xAAu);          // past the 78 bytes
    c.a[1] = 0x71000;
    gfx(198);
    auto log = take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("InitRastPort: rp_Font left 0, there is no ROM font")), 1);

    struct Bm {
        uint32_t width, bytes;
    };
    for (Bm b : {Bm{320, 40}, Bm{321, 42}, Bm{1, 2}, Bm{16, 2}}) {
        c.a[0] = 0x71100;
        c.d[0] = 3;
        c.d[1] = b.width;
        c.d[2] = 200;
        gfx(390);
        EXPECT_EQ(hle_r32(m, 0x71100), b.bytes << 16 | 200) << b.width;
        EXPECT_EQ(hle_r32(m, 0x71104), 0x00030000u);
        uint32_t left = avail();
        c.d[0] = b.width;
        c.d[1] = 100;
        uint32_t raster = gfx(492);  // AllocRaster
        ASSERT_NE(raster, 0u);
        EXPECT_LT(raster, 0x80000u);
        EXPECT_EQ(left - avail(), round8(b.bytes * 100));
        c.a[0] = raster;
        c.d[0] = b.width;
        c.d[1] = 100;
        gfx(498);
        EXPECT_EQ(avail(), left);
    }

    // LoadView(0) clears ActiView but keeps the list shown.
    view(320, 200, 1);
    make_vport();
    mrgcop();
    c.a[1] = VIEW;
    gfx(222);
    uint32_t list = hle_r32(m, HLE_GFX_BASE + 50);
    EXPECT_EQ(list, hle_r32(m, hle_r32(m, VIEW + 4) + 4));
    take_log();
    c.a[1] = 0;
    gfx(222);
    gfx(222);
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 34), 0u);
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 50), list);
    EXPECT_EQ(take_log(), std::vector<std::string>{"LoadView(NULL): ActiView cleared, copper left alone"});
    c.pc = 0x1564;     // back to the boot block's idle loop
    run_frames(m, 2);  // the second starts with the vertical blank that hands the list on
    EXPECT_EQ(m->copper.cop2lc, list);
}

TEST_F(Gfx, BlitterCallsReturnAndMissingDrawingCallsAreRefusedByName) {
    for (uint32_t offset : {228u, 456u, 462u}) {
        c.pc = 0;
        gfx(offset);
        EXPECT_EQ(c.pc, 0x2000u) << offset;
    }
    EXPECT_EQ(m->fatal, 0);
    gfx(558);  // XorRectRegion is not in the drawing half
    EXPECT_STREQ(m->fatal_msg, "graphics.library XorRectRegion (LVO -558, 0x22E) is not implemented, called from 0x002000");
}

}  // namespace
