// BltBitMap and BltBitMapRastPort against a model that combines the two
// bitmaps point by point: every minterm, unaligned rectangles, the plane
// mask, overlapping copies in both directions, and the refusals.
#include <gtest/gtest.h>

#include "tests/kickstart/graphics/draw_fixture.h"

namespace {

// The source is 64 x 40 points in three planes, narrower and shallower than the destination, so a
// blit has to handle two strides and two depths.
constexpr uint32_t SRC_BM = 0x60400, SRC_PLANES = 0x50000, SRC_BPR = 8, SRC_ROWS = 40, SRC_DEPTH = 3;

// A plain bit model of one bitmap: bytes per row, rows, planes.
struct Bits {
    uint32_t bpr, rows, depth;
    std::vector<std::vector<uint8_t>> planes;
    // The leftmost point of a byte is its top bit: x = 10 is bit 5 of byte 1. Coordinates aren't
    // checked and must lie inside the bitmap.
    int get(uint32_t p, int x, int y) const { return planes[p][size_t(uint32_t(y) * bpr + uint32_t(x) / 8)] >> (7 - (x & 7)) & 1; }
    void put(uint32_t p, int x, int y, int v) {
        uint8_t& b = planes[p][size_t(uint32_t(y) * bpr + uint32_t(x) / 8)];
        b = uint8_t(v ? b | (0x80 >> (x & 7)) : b & ~(0x80 >> (x & 7)));
    }
};

// Copies the planes out of chip RAM, so a model taken before a blit isn't changed by it.
Bits read_bits(Machine* m, uint32_t bm) {
    Bits b{hle_r16(m, bm), hle_r16(m, bm + 2), hle_r8(m, bm + 5), {}};
    for (uint32_t p = 0; p < b.depth; p++) {
        uint32_t base = hle_r32(m, bm + 8 + 4 * p);
        b.planes.emplace_back(m->chip + base, m->chip + base + b.bpr * b.rows);
    }
    return b;
}

// Bits 7 to 4 of mt give the result for each pair of source b and destination c. For 0x60, b = 1
// with c = 0 selects bit 6, which is set, while b = c = 1 selects bit 7, which is clear: an
// exclusive or. The low four bits are never looked at.
int minterm(uint32_t mt, int b, int c) {
    int term = (b ? 0 : 2) + (c ? 0 : 1);  // BC, B~C, ~BC, ~B~C
    return mt >> (7 - term) & 1;
}

struct Blit : ::testing::Test, DrawMachine {
    Blit() {
        hle_w16(m, SRC_BM, SRC_BPR);
        hle_w16(m, SRC_BM + 2, SRC_ROWS);
        hle_w8(m, SRC_BM + 5, SRC_DEPTH);
        for (uint32_t i = 0; i < SRC_DEPTH; i++) hle_w32(m, SRC_BM + 8 + 4 * i, SRC_PLANES + 0x200 * i);
        for (uint32_t i = 0; i < 0x600; i++) m->chip[SRC_PLANES + i] = uint8_t(i * 73 + 11);
        for (uint32_t i = 0; i < DRAW_DEPTH * DRAW_PLANE_BYTES; i++) m->chip[DRAW_PLANES + i] = uint8_t(i * 29 + 5);
    }
    // Loads the registers as BltBitMap expects them and returns D0, the number of planes
    // processed. Negative values pass through as two's complement.
    uint32_t blt(uint32_t src, int xs, int ys, uint32_t dst, int xd, int yd, int w, int h, uint32_t mt, uint32_t mask) {
        c.a[0] = src;
        c.a[1] = dst;
        c.d[0] = uint32_t(xs);
        c.d[1] = uint32_t(ys);
        c.d[2] = uint32_t(xd);
        c.d[3] = uint32_t(yd);
        c.d[4] = uint32_t(w);
        c.d[5] = uint32_t(h);
        c.d[6] = mt;
        c.d[7] = mask;
        return gfx(30);
    }
};

TEST_F(Blit, EveryMintermCombinesSourceAndDestinationInsideTheRectangleOnly) {
    for (uint32_t mt = 0; mt < 0x100; mt += 0x10) {
        // Each blit changes the destination, so the pattern is restored before the next minterm.
        for (uint32_t i = 0; i < DRAW_DEPTH * DRAW_PLANE_BYTES; i++) m->chip[DRAW_PLANES + i] = uint8_t(i * 29 + 5);
        Bits src = read_bits(m, SRC_BM), want = read_bits(m, DRAW_BM);
        // Both rectangles start and end inside a 16-bit word, source columns 5 to 49 and
        // destination columns 37 to 81, so the edge words must be masked.
        const int xs = 5, ys = 3, xd = 37, yd = 11, w = 45, h = 17;
        for (uint32_t p : {0u, 2u})  // mask 0b10101, but the source has three planes
            for (int k = 0; k < h; k++)
                for (int i = 0; i < w; i++)
                    want.put(p, xd + i, yd + k, minterm(mt, src.get(p, xs + i, ys + k), want.get(p, xd + i, yd + k)));
        EXPECT_EQ(blt(SRC_BM, xs, ys, DRAW_BM, xd, yd, w, h, mt, 0x15), 2u);
        // Whole planes are compared, so a stray write outside the rectangle or in an unselected
        // plane fails too.
        Bits got = read_bits(m, DRAW_BM);
        EXPECT_TRUE(got.planes == want.planes) << "minterm 0x" << std::hex << mt;
    }
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Blit, OverlappingCopiesWithinOneBitmapReadBeforeTheyWrite) {
    struct Case {
        int xs, ys, xd, yd;
    };
    // The moves go down and right, up and left, then left and right within the same rows. Each
    // overlaps its source, so a copy in the wrong order would read points it had already written.
    for (const Case& k : {Case{10, 10, 13, 12}, Case{13, 12, 10, 10}, Case{16, 5, 3, 5}, Case{3, 5, 20, 5}}) {
        for (uint32_t i = 0; i < DRAW_DEPTH * DRAW_PLANE_BYTES; i++) m->chip[DRAW_PLANES + i] = uint8_t(i * 29 + 5);
        // The expected picture is built from before alone, as if the whole source were read first.
        Bits before = read_bits(m, DRAW_BM), want = before;
        for (uint32_t p = 0; p < DRAW_DEPTH; p++)
            for (int y = 0; y < 20; y++)
                for (int x = 0; x < 50; x++) want.put(p, k.xd + x, k.yd + y, before.get(p, k.xs + x, k.ys + y));
        EXPECT_EQ(blt(DRAW_BM, k.xs, k.ys, DRAW_BM, k.xd, k.yd, 50, 20, 0xC0, 0xFF), 5u);
        EXPECT_TRUE(read_bits(m, DRAW_BM).planes == want.planes) << k.xs << "," << k.ys << " to " << k.xd << "," << k.yd;
    }
    // Nothing to copy: no plane is processed.
    EXPECT_EQ(blt(SRC_BM, 0, 0, DRAW_BM, 0, 0, 0, 5, 0xC0, 0xFF), 0u);
    // A negative height counts as empty, just like a width of zero.
    EXPECT_EQ(blt(SRC_BM, 0, 0, DRAW_BM, 0, 0, 5, -1, 0xC0, 0xFF), 0u);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Blit, OverlapBetweenDifferentStridesIsRefused) {
    // A 16-byte-wide view of the screen's first plane.
    constexpr uint32_t NARROW = 0x60500;
    hle_w16(m, NARROW, 16);
    hle_w16(m, NARROW + 2, 100);
    hle_w8(m, NARROW + 5, 1);
    hle_w32(m, NARROW + 8, DRAW_PLANES);
    Bits before = read_bits(m, DRAW_BM);
    // The same byte is a different point in each view: byte 40 starts row 1 at stride 40 but is
    // byte 8 of row 2 at stride 16.
    blt(NARROW, 0, 0, DRAW_BM, 8, 0, 32, 10, 0xC0, 0x01);
    EXPECT_STREQ(m->fatal_msg, "BltBitMap between overlapping planes of strides 16 and 40");
    // The refusal has to come before the first write, so the planes are unchanged.
    EXPECT_TRUE(read_bits(m, DRAW_BM).planes == before.planes);
}

TEST_F(Blit, BltBitMapRastPortCopiesThroughTheLayerAndMask) {
    layer(40, 30, 79, 59);
    hle_w8(m, DRAW_RP + 24, 0x0B);  // planes 0, 1 and 3
    Bits src = read_bits(m, SRC_BM), want = read_bits(m, DRAW_BM);
    // On the screen the rectangle covers 35 to 64 by 50 to 69, of which 40 to 64 by 50 to 59 is
    // visible. The first visible column comes from source x = 8, not 3: clipping must move the
    // source along with the destination.
    const int xs = 3, ys = 2, xd = -5, yd = 20, w = 30, h = 20;  // starts left of the layer, ends below it
    for (int k = 0; k < h; k++)
        for (int i = 0; i < w; i++) {
            int x = 40 + xd + i, y = 30 + yd + k;
            if (x < 40 || x > 79 || y < 30 || y > 59) continue;
            // Plane 3 has no source plane, so its source bits count as zero, and an exclusive or
            // with zero leaves it as it was.
            for (uint32_t p : {0u, 1u, 3u})
                want.put(p, x, y, minterm(0x60, p < SRC_DEPTH ? src.get(p, xs + i, ys + k) : 0, want.get(p, x, y)));
        }
    c.a[0] = SRC_BM;
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(xs);
    c.d[1] = uint32_t(ys);
    c.d[2] = uint32_t(xd);
    c.d[3] = uint32_t(yd);
    c.d[4] = uint32_t(w);
    c.d[5] = uint32_t(h);
    c.d[6] = 0x60;  // B xor C
    gfx(606);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_TRUE(read_bits(m, DRAW_BM).planes == want.planes);
}

}  // namespace
