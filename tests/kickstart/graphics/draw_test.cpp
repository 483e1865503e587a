// The drawing half called natively: pixels and their clipping by the layer
// and its clip region, lines, rectangles, the plane mask, SetRast,
// BltClear, regions, the user copper list builders, and every refusal.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "tests/kickstart/graphics/draw_fixture.h"

namespace {

// Each test loads the emulated registers c.a and c.d, calls a library vector by its offset,
// usually through a helper such as rect_fill or region_op, and then reads back what changed in
// RAM. Drawing is judged by comparing the whole bitmap from picture() with a Picture built by
// hand, so a stray pixel fails as surely as a missing one. Tests of the Draw fixture expect no
// fatal stop unless they provoke one at their end. The DrawRefusals tests make their own
// DrawMachine objects, because a refusal stops the machine it happens on. Regions, layers and
// copper lists sit at fixed addresses, and a Region has to be zeroed before its first rectangle is
// added.
struct Draw : ::testing::Test, DrawMachine {};

// WritePixel answers 0 for a point it drew and all ones for one it clipped. The picture at the end
// proves that the clipped points left nothing behind.
TEST_F(Draw, WritePixelIsClippedByBitmapLayerAndClipRegion) {
    pen(7);
    EXPECT_EQ(write_pixel(319, 255), 0u);
    EXPECT_EQ(write_pixel(320, 0), 0xFFFFFFFFu) << "outside the bitmap";
    EXPECT_EQ(write_pixel(-1, 0), 0xFFFFFFFFu);
    layer(100, 50, 149, 79);  // points are now relative to (100, 50)
    EXPECT_EQ(write_pixel(0, 0), 0u);
    // This is bitmap point (99, 55), well inside the bitmap, so only the layer's left edge can
    // clip it.
    EXPECT_EQ(write_pixel(-1, 5), 0xFFFFFFFFu) << "left of the layer";
    EXPECT_EQ(write_pixel(50, 5), 0xFFFFFFFFu) << "right of the layer";
    EXPECT_EQ(write_pixel(5, 30), 0xFFFFFFFFu) << "below the layer";
    // A clip region of (0,0)-(9,9) and (20,0)-(29,9), in layer coordinates.
    for (uint32_t i = 0; i < 12; i++) hle_w8(m, DRAW_REGION + i, 0);
    region_op(510, 0, 0, 9, 9);
    region_op(510, 20, 0, 29, 9);
    c.a[0] = DRAW_LAYER;
    c.a[1] = DRAW_REGION;
    // InstallClipRegion belongs to another library than the drawing calls, so it goes through
    // call_vector and not gfx. It takes the layer in a0 and the region in a1.
    call_vector(m, 6, 174);
    EXPECT_EQ(c.d[0], 0u) << "no region was installed before";
    // Column 15 lies inside the region's bounds, 0 to 29, but in neither rectangle, so a test
    // against the bounds alone would wrongly draw it.
    EXPECT_EQ(write_pixel(15, 5), 0xFFFFFFFFu) << "between the region's rectangles";
    EXPECT_EQ(write_pixel(25, 5), 0u);
    // ReadPixel is clipped by the same region and answers -1 where WritePixel would not draw.
    EXPECT_EQ(read_pixel(15, 5), -1);
    EXPECT_EQ(read_pixel(25, 5), 7);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    Picture want;
    want.at(319, 255) = 7;
    want.at(100, 50) = 7;
    want.at(125, 55) = 7;
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);
    c.a[0] = DRAW_LAYER;
    // A null region takes the clip away. The call still has to answer the one it replaces.
    c.a[1] = 0;
    call_vector(m, 6, 174);
    EXPECT_EQ(c.d[0], DRAW_REGION) << "InstallClipRegion answers the previous region";
}

TEST_F(Draw, LinesPlotEveryPointOfTheBresenhamWalkBothEndsIncluded) {
    struct Case {
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> points;
    };
    // Worked for (0,0) to (1,2): the error starts at dx - dy = -1 and doubles to -2, which equals
    // -dy, so only y steps, to (0,1). The error is then 0, both axes step, and the walk ends at
    // (1,2).
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {5, 5, 5, 8, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
        {2, 2, 2, 2, {{2, 2}}},
        {0, 3, 2, 0, {{0, 3}, {1, 2}, {1, 1}, {2, 0}}},
        {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},  // a doubled error of exactly -dy takes no x step
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},  // nor one of exactly dx a y step
    };
    for (const Case& k : cases) {
        // The reset has to blank the bitmap as well as the RastPort, or points of the previous
        // case would turn up in this case's set.
        reset_rastport();
        pen(1);
        move(k.x0, k.y0);
        draw(k.x1, k.y1);
        std::set<std::pair<int, int>> got;
        // Twelve by twelve pixels hold every case, whose largest coordinate is 8.
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++)
                if (bitmap_pen(x, y)) got.insert({x, y});
        EXPECT_EQ(got, k.points) << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1;
        // Offsets 36 and 38 are the current position. Draw leaves it at the line's end, so that a
        // following Draw continues from there.
        EXPECT_EQ(hle_r16(m, DRAW_RP + 36), uint32_t(k.x1));
        EXPECT_EQ(hle_r16(m, DRAW_RP + 38), uint32_t(k.y1));
    }
    // A line running off the bitmap draws the part inside and nothing else.
    reset_rastport();
    pen(3);
    move(-10, 100);
    draw(400, 100);
    Picture want;
    for (int x = 0; x < DRAW_W; x++) want.at(x, 100) = 3;
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Draw, RectFillComplementTwiceRestoresAndMaskLimitsPlanes) {
    // A background of stripes so that complementing shows in every plane.
    for (uint32_t i = 0; i < DRAW_DEPTH * DRAW_PLANE_BYTES; i++) m->chip[DRAW_PLANES + i] = uint8_t(i * 37);
    Picture before = picture();
    mode(2);
    // Columns 3 and 200 both fall in the middle of a 16-bit word, so the fill must change part of
    // a word at each edge and keep the rest.
    rect_fill(3, 7, 200, 100);
    Picture once = picture(), want = before;
    for (int y = 7; y <= 100; y++)
        for (int x = 3; x <= 200; x++) want.at(x, y) ^= 31;
    EXPECT_EQ(once, want) << picture_diff(once, want);
    rect_fill(3, 7, 200, 100);
    EXPECT_EQ(picture(), before) << picture_diff(picture(), before);
    rect_fill(10, 10, 9, 20);  // xmax < xmin: nothing
    EXPECT_EQ(picture(), before);

    // Mask 0x01: WritePixel and RectFill change plane 0 only, SetRast all.
    reset_rastport();
    // Offset 24 of the RastPort is its plane mask.
    hle_w8(m, DRAW_RP + 24, 0x01);
    mode(1);
    // Pen 31 has a bit in every plane, so under mask 0x01 only bit 0 arrives and the pixel reads
    // as pen 1.
    pen(31);
    rect_fill(0, 0, 15, 0);
    write_pixel(20, 0);
    EXPECT_EQ(bitmap_pen(5, 0), 1u);
    EXPECT_EQ(bitmap_pen(20, 0), 1u);
    c.a[1] = DRAW_RP;
    // Pen 22 is binary 10110: SetRast must set planes 1, 2 and 4, which the mask excludes, and
    // clear plane 0.
    c.d[0] = 22;
    gfx(234);  // SetRast
    Picture all;
    std::fill(all.pen.begin(), all.pen.end(), 22);
    EXPECT_EQ(picture(), all) << picture_diff(picture(), all);
    // SetRast with a layer clears the layer's rectangle, clip region or not.
    layer(8, 8, 15, 9);
    // Only d0 is loaded again. This call relies on a1 still holding DRAW_RP, so nothing that
    // changes a1 may come between the two SetRast calls.
    c.d[0] = 0;
    gfx(234);
    for (int y = 8; y <= 9; y++)
        for (int x = 8; x <= 15; x++) all.at(x, y) = 0;
    EXPECT_EQ(picture(), all) << picture_diff(picture(), all);
}

TEST_F(Draw, ReadPixelFormsPensFromAllFivePlanes) {
    // The 32 pens cover every combination of five plane bits, and the step of three pixels puts
    // them at differing bit positions within a byte.
    for (int p = 0; p < 32; p++) {
        pen(uint32_t(p));
        write_pixel(p * 3, 9);
    }
    for (int p = 0; p < 32; p++) EXPECT_EQ(read_pixel(p * 3, 9), p);
    // Row 255 is the last, so this is the first row outside the bitmap.
    EXPECT_EQ(read_pixel(0, 256), -1);
    // The mask does not hide planes from ReadPixel.
    hle_w8(m, DRAW_RP + 24, 0x01);
    EXPECT_EQ(read_pixel(31 * 3, 9), 31);
}

TEST_F(Draw, RegionOperationsKeepTheirRectangleOrder) {
    using R = std::vector<std::vector<int>>;
    for (uint32_t i = 0; i < 12; i++) hle_w8(m, DRAW_REGION + i, 0);
    region_op(510, 0, 0, 10, 10);
    region_op(510, 5, 5, 15, 15);
    // bounds first, then each rectangle relative to them
    EXPECT_EQ(region_rects(), (R{{0, 0, 15, 15}, {0, 0, 10, 4}, {0, 5, 4, 10}, {5, 5, 15, 15}}));
    EXPECT_EQ(c.d[0], 1u);
    region_op(504, 2, 2, 12, 12);  // and
    // In absolute coordinates the parts are now (2,2)-(10,4), (2,5)-(4,10) and (5,5)-(12,12). They
    // are stored less the new bounds' corner (2,2), so the last becomes (3,3)-(10,10).
    EXPECT_EQ(region_rects(), (R{{2, 2, 12, 12}, {0, 0, 8, 2}, {0, 3, 2, 8}, {3, 3, 10, 10}}));
    region_op(522, 0, 0, 100, 3);  // clear the top rows
    // Of the first part only row 4 is left, which moves the top of the bounds from 2 to 4, and
    // every stored y must be rebased to match.
    EXPECT_EQ(region_rects(), (R{{2, 4, 12, 12}, {0, 0, 8, 0}, {0, 1, 2, 6}, {3, 1, 10, 8}}));
    region_op(504, 50, 50, 60, 60);  // nothing left: bounds all zero
    EXPECT_EQ(region_rects(), (R{{0, 0, 0, 0}}));
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;

    // NewRegion, then DisposeRegion gives back everything.
    c.d[1] = 0;
    call_vector(m, 0, 216);
    // Measured while DRAW_REGION owns no rectangles, so the same figure also serves for the
    // ClearRegion check at the end.
    uint32_t free_before = c.d[0];
    uint32_t r = gfx(516);
    ASSERT_NE(r, 0u);
    hle_w16(m, DRAW_RECT + 4, 4);
    hle_w16(m, DRAW_RECT + 6, 4);
    c.a[0] = r;
    c.a[1] = DRAW_RECT;
    gfx(510);
    // Library calls may overwrite a0, a1, d0 and d1, so arguments are loaded again before the next
    // call.
    c.a[0] = r;
    gfx(534);
    c.d[1] = 0;
    call_vector(m, 0, 216);
    EXPECT_EQ(c.d[0], free_before);

    // ClearRegion empties the region but keeps it: no rectangles, bounds
    // zero, every RegionRectangle given back; of NULL it does nothing.
    region_op(510, 0, 0, 10, 10);
    region_op(510, 20, 20, 30, 35);
    // The count is three because region_rects puts the bounds ahead of the two rectangles.
    ASSERT_EQ(region_rects().size(), 3u);
    c.a[0] = DRAW_REGION;
    gfx(528);
    EXPECT_EQ(region_rects(), (R{{0, 0, 0, 0}}));
    EXPECT_EQ(hle_r32(m, DRAW_REGION + 8), 0u);
    c.a[0] = 0;
    gfx(528);
    c.d[1] = 0;
    call_vector(m, 0, 216);
    EXPECT_EQ(c.d[0], free_before);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

// Clearing a rectangle out of the middle of a larger one takes its whole
// width, its last column included, out of the region and out of what a
// layer clipped by that region may draw.
TEST_F(Draw, ClearRectRegionInsideARectangleRemovesItsLastColumnToo) {
    using R = std::vector<std::vector<int>>;
    for (uint32_t i = 0; i < 12; i++) hle_w8(m, DRAW_REGION + i, 0);
    region_op(510, 0, 0, 29, 9);
    region_op(522, 10, 0, 19, 9);
    EXPECT_EQ(c.d[0], 1u);
    // Removing columns 10 to 19 leaves one piece on each side. The outer edges stay, so the bounds
    // do not shrink.
    EXPECT_EQ(region_rects(), (R{{0, 0, 29, 9}, {0, 0, 9, 9}, {20, 0, 29, 9}}));
    layer(100, 50, 149, 79);
    install_clip_region(DRAW_REGION);
    pen(6);
    EXPECT_EQ(write_pixel(19, 5), 0xFFFFFFFFu) << "the cleared rectangle's last column";
    EXPECT_EQ(write_pixel(10, 5), 0xFFFFFFFFu) << "its first";
    EXPECT_EQ(write_pixel(20, 5), 0u) << "the column beside it";
    EXPECT_EQ(write_pixel(9, 5), 0u);
    rect_fill(0, 0, 29, 9);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    Picture want;
    // With the layer's left edge at 100, the cleared columns 10 to 19 are bitmap columns 110 to
    // 119, which the fill must leave at pen 0.
    for (int y = 50; y <= 59; y++)
        for (int x = 100; x <= 129; x++) want.at(x, y) = x < 110 || x > 119 ? 6 : 0;
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);
}

// Every drawing call reaches the last row and column of the bitmap and of a
// layer's clip rectangle, and nothing past them. Expected points are
// bitmap rectangles of one pen.
TEST_F(Draw, DrawingReachesTheLastRowAndColumnAndStopsThere) {
    // Corners are bitmap coordinates, both included, for the layer cases too: layer point (40, 20)
    // is expected at (140, 70).
    struct Box {
        int x0, y0, x1, y1;
    };
    struct Case {
        const char* name;
        bool in_layer;  // layer (100,50)-(149,79): its last point is (49,29)
        std::function<void(Draw&)> draw;
        // The blits expect 31, all five planes set, and not the pen 5 that is chosen before each
        // case.
        uint8_t pen;
        std::vector<Box> want;
    };
    // The glyph for A is solid, 8 pixels wide and 2 high, and hangs down from the text position.
    // Drawn at (316, 254) it fills columns 316 to 319 of the last two rows, and its other four
    // columns are cut off.
    const TestFont block = {2, 8, 0, 'A', 'A', false, {{"########", "########"}, {"........", "........"}}, {}, {}};
    const Case cases[] = {
        {"RectFill to the bitmap's corner", false, [](Draw& t) { t.rect_fill(300, 250, 319, 255); }, 5,
         {{300, 250, 319, 255}}},
        {"RectFill past the bitmap's corner", false, [](Draw& t) { t.rect_fill(310, 240, 400, 300); }, 5,
         {{310, 240, 319, 255}}},
        {"RectFill of the last column alone", false, [](Draw& t) { t.rect_fill(319, 0, 319, 255); }, 5,
         {{319, 0, 319, 255}}},
        {"Draw down the last column", false, [](Draw& t) { t.move(319, 0); t.draw(319, 300); }, 5,
         {{319, 0, 319, 255}}},
        {"Draw along the last row", false, [](Draw& t) { t.move(0, 255); t.draw(330, 255); }, 5,
         {{0, 255, 319, 255}}},
        {"WritePixel at the corner and past it", false,
         [](Draw& t) { EXPECT_EQ(t.write_pixel(319, 255), 0u); EXPECT_EQ(t.write_pixel(320, 255), 0xFFFFFFFFu);
             EXPECT_EQ(t.write_pixel(319, 256), 0xFFFFFFFFu); }, 5, {{319, 255, 319, 255}}},
        {"Text running off the corner", false,
         [&block](Draw& t) { t.set_font(block); t.move(316, 254); t.text("A"); }, 5, {{316, 254, 319, 255}}},
        {"BltBitMapRastPort past the corner", false, [](Draw& t) { t.blit_inverse(310, 250, 20, 10); }, 31,
         {{310, 250, 319, 255}}},
        {"RectFill to the layer's corner", true, [](Draw& t) { t.rect_fill(40, 20, 49, 29); }, 5,
         {{140, 70, 149, 79}}},
        {"RectFill past the layer's corner", true, [](Draw& t) { t.rect_fill(40, 20, 60, 40); }, 5,
         {{140, 70, 149, 79}}},
        {"Draw down the layer's last column", true, [](Draw& t) { t.move(49, -5); t.draw(49, 40); }, 5,
         {{149, 50, 149, 79}}},
        {"Draw along the layer's last row", true, [](Draw& t) { t.move(-5, 29); t.draw(70, 29); }, 5,
         {{100, 79, 149, 79}}},
        {"WritePixel at the layer's corner and past it", true,
         [](Draw& t) { EXPECT_EQ(t.write_pixel(49, 29), 0u); EXPECT_EQ(t.write_pixel(50, 29), 0xFFFFFFFFu);
             EXPECT_EQ(t.write_pixel(49, 30), 0xFFFFFFFFu); }, 5, {{149, 79, 149, 79}}},
        {"Text running off the layer's corner", true,
         [&block](Draw& t) { t.set_font(block); t.move(46, 28); t.text("A"); }, 5, {{146, 78, 149, 79}}},
        {"BltBitMapRastPort past the layer's corner", true, [](Draw& t) { t.blit_inverse(45, 25, 20, 10); }, 31,
         {{145, 75, 149, 79}}},
        {"RectFill through a clip region ending at the layer's corner", true,
         [](Draw& t) {
             for (uint32_t i = 0; i < 12; i++) hle_w8(t.m, DRAW_REGION + i, 0);
             // This region's last point is the layer's own last point (49, 29), so both limits
             // fall on the same row and column.
             t.region_op(510, 30, 10, 49, 29);
             t.install_clip_region(DRAW_REGION);
             t.rect_fill(40, 20, 60, 40);
         }, 5, {{140, 70, 149, 79}}},
        {"RectFill through a clip region reaching past the layer", true,
         [](Draw& t) {
             for (uint32_t i = 0; i < 12; i++) hle_w8(t.m, DRAW_REGION + i, 0);
             // The region reaches to (99, 99), but the layer still has to stop the fill at (49,
             // 29).
             t.region_op(510, 30, 10, 99, 99);
             t.install_clip_region(DRAW_REGION);
             t.rect_fill(40, 20, 60, 40);
         }, 5, {{140, 70, 149, 79}}},
    };
    for (const Case& k : cases) {
        // The trace also names the case when an expectation inside its lambda fails.
        SCOPED_TRACE(k.name);
        reset_rastport();
        if (k.in_layer) layer(100, 50, 149, 79);
        pen(5);
        // Mode 0 draws with the foreground pen only.
        mode(0);
        k.draw(*this);
        ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
        Picture want;
        for (const Box& b : k.want)
            for (int y = b.y0; y <= b.y1; y++)
                for (int x = b.x0; x <= b.x1; x++) want.at(x, y) = k.pen;
        EXPECT_EQ(picture(), want) << picture_diff(picture(), want);
    }
}

TEST_F(Draw, UserCopperInstructionsGoWhereMakeVPortReadsThem) {
    // UCL is the user copper list's head, CL its single block and INS that block's instruction
    // buffer.
    constexpr uint32_t UCL = 0x62000, CL = 0x62020, INS = 0x62100;
    // Offsets 4 and 8 are the first and the current block, here the same one. In the block, offset
    // 12 is the start of the buffer and offset 16 the place for the next instruction.
    hle_w32(m, UCL + 4, CL);
    hle_w32(m, UCL + 8, CL);
    hle_w32(m, CL + 12, INS);
    hle_w32(m, CL + 16, INS);
    hle_w16(m, CL + 30, 3);  // MaxCount
    c.a[1] = UCL;
    c.d[0] = 0x180;
    c.d[1] = 0xF00;
    gfx(372);  // CMove
    c.a[1] = UCL;
    // CMove and CWait fill in the instruction at the block's pointer, and CBump moves past it.
    // Without this step CWait would overwrite the CMove.
    gfx(366);  // CBump
    c.a[1] = UCL;
    c.d[0] = 40;
    c.d[1] = 0;
    gfx(378);  // CWait
    c.a[1] = UCL;
    gfx(366);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
    // An instruction is three words: the opcode, 0 for a move and 1 for a wait, then register and
    // value, or line and horizontal position.
    const uint16_t want[] = {0, 0x180, 0xF00, 1, 40, 0};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(hle_r16(m, INS + 2 * i), want[i]) << i;
    EXPECT_EQ(hle_r16(m, CL + 28), 2u);
    // Two instructions of 6 bytes each put the pointer 12 bytes on.
    EXPECT_EQ(hle_r32(m, CL + 16), INS + 12);
    c.a[1] = UCL;
    gfx(366);  // a third would reach MaxCount
    EXPECT_STREQ(m->fatal_msg, "CBump past a CopList block's MaxCount (3) is not implemented");
}

TEST_F(Draw, BltClearZeroesBytesOrRowsInsideRam) {
    for (uint32_t i = 0; i < 64; i++) m->chip[0x50000 + i] = 0xAA;
    // The odd start address checks that byte mode clears bytes 1 to 10 exactly and spares byte 0,
    // which shares a word with byte 1.
    c.a[1] = 0x50001;
    c.d[0] = 10;
    c.d[1] = 0;
    gfx(300);
    c.a[1] = 0x50020;
    c.d[0] = 3 << 16 | 4;  // 3 rows of 4 bytes
    // Bit 1 of d1 makes d0 a row count in the high word and bytes per row in the low word. Three
    // rows of 4 clear 12 bytes, 0x20 to 0x2B.
    c.d[1] = 2;
    gfx(300);
    for (uint32_t i = 0; i < 64; i++) {
        bool cleared = (i >= 1 && i < 11) || (i >= 0x20 && i < 0x2C);
        EXPECT_EQ(m->chip[0x50000 + i], cleared ? 0 : 0xAA) << i;
    }
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

// Each refusal stops the run with its message and leaves the bitmap alone.
TEST(DrawRefusals, MalformedArgumentsStopTheRunWithTheirMessage) {
    struct Case {
        std::function<void(DrawMachine*)> call;
        const char* message;
    };
    // Range checks must look at the end as well as the start. A plane at 0x7F000 begins in RAM,
    // but its 256 rows of 40 bytes end at 0x81800, past 0x80000. For the clear of 0xFFFFFFFF bytes
    // at 0x50000, the end wraps in 32 bits to 0x4FFFF, so comparing that sum alone would accept
    // it.
    const Case cases[] = {
        {[](DrawMachine* t) { hle_w32(t->m, DRAW_RP + 4, 0); t->rect_fill(0, 0, 5, 5); },
         "graphics: a RastPort with no BitMap"},
        {[](DrawMachine* t) { hle_w32(t->m, DRAW_BM + 8 + 4 * 2, 0xDFF000); t->write_pixel(1, 1); },
         "graphics: plane 2 of the BitMap at 0x060000 lies outside RAM (0xDFF000)"},
        {[](DrawMachine* t) { hle_w32(t->m, DRAW_BM + 8, 0x7F000); t->write_pixel(1, 1); },
         "graphics: plane 0 of the BitMap at 0x060000 lies outside RAM (0x07F000)"},
        {[](DrawMachine* t) { hle_w16(t->m, DRAW_RP + 34, 0xF0F0); t->draw(5, 5); },
         "graphics Draw with a line pattern (0xF0F0) is not implemented"},
        {[](DrawMachine* t) { t->mode(5); t->draw(5, 5); }, "graphics Draw in draw mode 0x05 (INVERSVID) is not implemented"},
        {[](DrawMachine* t) { t->mode(4); t->write_pixel(5, 5); },
         "graphics WritePixel in draw mode 0x04 (INVERSVID) is not implemented"},
        {[](DrawMachine* t) { t->mode(4); t->rect_fill(0, 0, 5, 5); },
         "graphics RectFill in draw mode 0x04 (INVERSVID) is not implemented"},
        {[](DrawMachine* t) { hle_w32(t->m, DRAW_RP + 8, 0x1000); t->rect_fill(0, 0, 5, 5); },
         "graphics RectFill with an area pattern is not implemented"},
        {[](DrawMachine* t) { t->c.a[1] = 0x50000; t->c.d[0] = 16; t->c.d[1] = 4; t->gfx(300); },
         "BltClear with a fill value (V36) is not implemented"},
        {[](DrawMachine* t) { t->c.a[1] = 0x7FF00; t->c.d[0] = 0x1000; t->c.d[1] = 0; t->gfx(300); },
         "BltClear of 4096 bytes at 0x07FF00 reaches outside RAM"},
        {[](DrawMachine* t) { t->c.a[1] = 0x50000; t->c.d[0] = 0xFFFFFFFF; t->c.d[1] = 0; t->gfx(300); },
         "BltClear of 4294967295 bytes at 0x050000 reaches outside RAM"},
        {[](DrawMachine* t) { t->text("A"); },
         "graphics Text with no font: Kickstart's ROM font (topaz) is not in this runtime"},
        {[](DrawMachine* t) { t->text_length("A"); },
         "graphics TextLength with no font: Kickstart's ROM font (topaz) is not in this runtime"},
        {[](DrawMachine* t) { t->c.a[1] = 0x62000; t->c.d[0] = 0x180; t->gfx(372); },
         "CMove on a UCopList without a CopList block"},
        {[](DrawMachine* t) { t->c.a[0] = 0; t->c.a[1] = DRAW_RECT; t->gfx(510); }, "graphics OrRectRegion on a NULL Region"},
    };
    for (const Case& k : cases) {
        // A stopped machine cannot serve another case, so each one gets its own.
        DrawMachine t;
        k.call(&t);
        EXPECT_STREQ(t.m->fatal_msg, k.message);
        Picture blank;
        EXPECT_EQ(t.picture(), blank) << k.message;
    }
}

TEST(DrawRefusals, ARegionPastSixtyFourRectanglesIsRefusedWhereverItIsRead) {
    DrawMachine t;
    for (uint32_t i = 0; i < 12; i++) hle_w8(t.m, DRAW_REGION + i, 0);
    // The rectangles are single pixels in the even columns 0 to 126. The gaps keep them from
    // touching or overlapping, so the region holds exactly 64.
    for (int i = 0; i < 64; i++) t.region_op(510, 2 * i, 0, 2 * i, 0);
    ASSERT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
    EXPECT_EQ(t.region_rects().size(), 65u);
    t.region_op(510, 200, 0, 200, 0);
    EXPECT_STREQ(t.m->fatal_msg, "graphics: a Region of more than 64 rectangles");
    EXPECT_EQ(t.region_rects().size(), 65u) << "the region is left as it was";

    // A game-built region of 65 rectangles, installed as a clip region.
    DrawMachine u;
    u.layer(0, 0, 319, 255);
    // Offset 126 of the Layer is its clip region. Writing the field directly skips
    // InstallClipRegion, so the drawing call itself has to notice the oversized list.
    hle_w32(u.m, DRAW_LAYER + 126, DRAW_REGION);
    for (uint32_t i = 0; i < 12; i++) hle_w8(u.m, DRAW_REGION + i, 0);
    // This is the address of the pointer to fill next: first the Region's own, then the one that
    // opens each rectangle just added.
    uint32_t link = DRAW_REGION + 8;
    for (uint32_t i = 0; i < 65; i++) {
        uint32_t rr = 0x63000 + 16 * i;
        hle_w32(u.m, link, rr);
        // Each new rectangle ends the list until the next pass overwrites its pointer, so after 65
        // passes the last one still holds null.
        hle_w32(u.m, rr, 0);
        link = rr;
    }
    u.write_pixel(0, 0);
    EXPECT_STREQ(u.m->fatal_msg, "graphics: a Region of more than 64 rectangles");
}

}  // namespace
