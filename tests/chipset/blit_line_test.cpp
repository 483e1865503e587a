// The blitter's line mode, set up the way programs set it up (octant bits,
// error term and modulos from the end points), checked against the ideal
// line rather than against the stepping rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "blit_fixture.h"

namespace {

constexpr uint32_t PLANE = 0x4000, ROW = 40, ROWS = 128;

class BlitLineTest : public BlitTest {
protected:
    struct Line {
        int x0, y0, x1, y1;
    };

    // Writes every register but BLTSIZE; returns the number of pixels.
    uint32_t setup(const Line& l, uint32_t lf, bool sing, uint32_t plane, uint16_t texture, uint32_t bsh) {
        int dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
        bool x_major = dx >= dy;
        int maj = x_major ? dx : dy, min = x_major ? dy : dx;
        uint32_t oct = x_major ? (0x10 | (l.y1 < l.y0 ? 0x08 : 0) | (l.x1 < l.x0 ? 0x04 : 0))
                               : ((l.x1 < l.x0 ? 0x08 : 0) | (l.y1 < l.y0 ? 0x04 : 0));
        int err = 4 * min - 2 * maj;
        reg(BLTCON0, uint32_t(l.x0 & 15) << 12 | 0x0B00 | lf);
        reg(BLTCON1, bsh << 12 | oct | (sing ? 0x02 : 0) | (err < 0 ? 0x40 : 0) | 0x01);
        reg(BLTADAT, 0x8000);
        reg(BLTBDAT, texture);
        reg(BLTAMOD, uint32_t(4 * (min - maj)) & 0xFFFF);
        reg(BLTBMOD, uint32_t(4 * min));
        reg(BLTCMOD, ROW);
        reg(BLTDMOD, ROW);
        reg(BLTAPTL, uint32_t(err) & 0xFFFF);
        uint32_t start = plane + uint32_t(l.y0) * ROW + uint32_t(l.x0 >> 4) * 2;
        ptr(BLTCPTH, start);
        ptr(BLTDPTH, start);
        return uint32_t(maj + 1);
    }
    void draw(const Line& l, uint32_t lf, bool sing, uint32_t plane = PLANE, uint16_t texture = 0xFFFF,
              uint32_t bsh = 0) {
        reg(BLTSIZE, setup(l, lf, sing, plane, texture, bsh) << 6 | 2);
    }
    void clear(uint32_t plane, uint8_t fill = 0) { std::fill(m->chip + plane, m->chip + plane + ROW * ROWS, fill); }
    bool pixel(int x, int y, uint32_t plane = PLANE) {
        return m->chip[plane + uint32_t(y) * ROW + uint32_t(x >> 3)] >> (7 - (x & 7)) & 1;
    }
    std::set<std::pair<int, int>> pixels(uint32_t plane = PLANE) {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < int(ROWS); y++)
            for (int x = 0; x < int(ROW * 8); x++)
                if (pixel(x, y, plane)) out.insert({x, y});
        return out;
    }
    std::vector<uint8_t> plane_bytes(uint32_t plane) {
        return {m->chip + plane, m->chip + plane + ROW * ROWS};
    }
};

// One pixel per step of the major axis, from the first end point to the
// second, each within half a pixel of the ideal line.
TEST_F(BlitLineTest, LinesInEveryOctantFollowTheIdealLine) {
    const Line lines[] = {
        {100, 60, 130, 70}, {100, 60, 130, 50}, {100, 60, 70, 70}, {100, 60, 70, 50},   // x major
        {100, 60, 110, 90}, {100, 60, 90, 90},  {100, 60, 110, 30}, {100, 60, 90, 30},  // y major
        {100, 60, 140, 60}, {100, 60, 100, 20}, {97, 60, 67, 90},   {15, 5, 0, 8},      // flat, steep, diagonal, edges
        {100, 60, 100, 60},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(testing::Message() << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")");
        std::fill(m->chip + PLANE, m->chip + PLANE + ROW * ROWS, 0);
        draw(l, 0xCA, false);
        int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        bool x_major = std::abs(dx) >= std::abs(dy);
        int maj = std::max(std::abs(dx), std::abs(dy));
        auto got = pixels();
        ASSERT_EQ(got.size(), size_t(maj + 1));
        for (int i = 0; i <= maj; i++) {
            double f = maj ? double(i) / maj : 0;
            double ideal_minor = x_major ? l.y0 + f * dy : l.x0 + f * dx;
            int major = (x_major ? l.x0 : l.y0) + i * ((x_major ? dx : dy) < 0 ? -1 : 1);
            int found = 0;
            for (auto [x, y] : got) {
                if ((x_major ? x : y) != major) continue;
                found++;
                EXPECT_LE(std::abs((x_major ? y : x) - ideal_minor), 0.5) << "step " << i;
            }
            EXPECT_EQ(found, 1) << "step " << i;
        }
        EXPECT_TRUE(pixel(l.x0, l.y0));
        EXPECT_TRUE(pixel(l.x1, l.y1));
    }
}

// A line drawn in two blits, the second started with nothing rewritten but
// BLTSIZE, matches the line drawn in one: position, sign, error term and
// pointers are all left where the first part ended.
TEST_F(BlitLineTest, SecondBlitContinuesWhereTheFirstEnded) {
    for (const Line& l : {Line{100, 60, 131, 71}, Line{100, 60, 91, 95}, Line{100, 60, 60, 49}}) {
        SCOPED_TRACE(testing::Message() << "to (" << l.x1 << "," << l.y1 << ")");
        clear(PLANE);
        draw(l, 0xCA, false);
        auto whole = plane_bytes(PLANE);
        clear(PLANE);
        uint32_t n = setup(l, 0xCA, false, PLANE, 0xFFFF, 0);
        reg(BLTSIZE, 13 << 6 | 2);
        reg(BLTSIZE, (n - 13) << 6 | 2);
        EXPECT_EQ(plane_bytes(PLANE), whole);
    }
    // After a flat line the pixel position is one past the end point.
    draw({100, 60, 140, 60}, 0xCA, false);
    EXPECT_EQ(m->blit.bltcon0 >> 12, 141u % 16);
    EXPECT_EQ(m->blit.bltcpt, PLANE + 60 * ROW + 141 / 16 * 2);
    EXPECT_TRUE(m->blit.bltcon1 & 0x40);  // a flat line never steps y: the sign stays negative
}

// SING keeps the first pixel of each row and writes the rest of the row's
// words back as read; lines stepping y at every pixel are unaffected.
TEST_F(BlitLineTest, SingleBitModeDrawsOnePixelPerRow) {
    constexpr uint32_t PLAIN = 0x10000, SING = 0x20000;
    for (const Line& l : {Line{100, 60, 140, 66}, Line{140, 66, 100, 60}, Line{100, 60, 106, 90}}) {
        SCOPED_TRACE(testing::Message() << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")");
        clear(PLAIN, 0x55);
        clear(SING, 0x55);
        draw(l, 0x4A, false, PLAIN);  // XOR with B all ones: every pixel drawn flips a bit
        draw(l, 0x4A, true, SING);
        // The line's pixels, in drawing order.
        std::vector<std::pair<int, int>> line;
        int steps = std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0));
        for (int y = 0; y < int(ROWS); y++)
            for (int x = 0; x < int(ROW * 8); x++)
                if (pixel(x, y, PLAIN) != ((x & 1) == 1)) line.push_back({x, y});
        ASSERT_EQ(line.size(), size_t(steps + 1));
        int dir = l.x1 < l.x0 ? -1 : 1;
        std::sort(line.begin(), line.end(), [&](auto p, auto q) { return p.first * dir < q.first * dir; });
        std::set<int> rows_seen;
        std::set<std::pair<int, int>> firsts;
        for (auto px : line)
            if (rows_seen.insert(px.second).second) firsts.insert(px);
        EXPECT_EQ(firsts.size(), size_t(std::abs(l.y1 - l.y0) + 1));
        for (int y = 0; y < int(ROWS); y++)
            for (int x = 0; x < int(ROW * 8); x++) {
                bool background = (x & 1) == 1;
                ASSERT_EQ(pixel(x, y, SING), firsts.count({x, y}) ? !background : background) << x << "," << y;
            }
        if (std::abs(l.y1 - l.y0) >= std::abs(l.x1 - l.x0)) {
            EXPECT_EQ(plane_bytes(SING), plane_bytes(PLAIN));
        }
    }
}

// The texture in BLTBDAT is used from bit BSH downward, wrapping from bit 0
// to bit 15; a clear bit leaves the pixel unset.
TEST_F(BlitLineTest, TexturePattern) {
    clear(PLANE);
    draw({100, 60, 115, 60}, 0xCA, false, PLANE, 0x0F0F, 7);
    for (int x = 100; x <= 115; x++) EXPECT_EQ(pixel(x, 60), (x - 100) / 4 % 2 == 1) << x;
}

}  // namespace
