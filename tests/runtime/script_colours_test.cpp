// The colour count reads one field of the fixed capture area, and leaves
// its bit set clear for the next count.
#include <gtest/gtest.h>

#include "host/app/host.h"

namespace {

// Frame row of capture line y, frame column of capture column x.
constexpr int row(int y) { return 2 * y + 34; }
constexpr int col(int x) { return 2 * x; }

TEST(ScriptColours, CountsTheCaptureAreaOfTheField) {
    amiga_init(&machine);
    EXPECT_EQ(script_colours(&machine), 1);
    struct Paint {
        int r, c;
        int expect; // the count with this one pixel changed
    } paints[] = {
        {row(0), col(0), 2},       {row(255), col(319), 2}, {row(100), col(200), 2},
        {row(0) + 1, col(0), 1},   // the other field's row
        {row(0), col(0) + 1, 1},   // the second half of a high-resolution pair
        {row(0) - 2, col(0), 1},   // above the area
        {row(256), col(0), 1},     // below it
        {row(10), col(320), 1},    // right of it
    };
    for (const Paint& p : paints) {
        amiga_init(&machine);
        machine.frame[p.r][p.c] = 0xFFFFFF;
        EXPECT_EQ(script_colours(&machine), p.expect) << p.r << "," << p.c;
    }
}

TEST(ScriptColours, EveryPixelItsOwnColourThenOneColourAgain) {
    amiga_init(&machine);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) machine.frame[row(y)][col(x)] = uint32_t(y * 320 + x) * 97;
    EXPECT_EQ(script_colours(&machine), 256 * 320);
    EXPECT_EQ(script_colours(&machine), 256 * 320);
    // Bits left set by a count would hide these colours from the next.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) machine.frame[row(y)][col(x)] = uint32_t(x & 1) * 97;
    EXPECT_EQ(script_colours(&machine), 2);
}

} // namespace
