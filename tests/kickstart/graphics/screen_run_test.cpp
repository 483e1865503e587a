// A 68000 program on a built disk opens a screen and a window and draws
// with every drawing call and a font of its own; the screen's bitmap in
// chip RAM and the picture the display shows are compared with a picture
// worked out here from what the program asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/util/png.h"
#include "tests/kickstart/graphics/draw_fixture.h"

namespace {

constexpr uint32_t MAIL = 0x300;
constexpr int WX = 8, WY = 16, WW = 300, WH = 220;  // the window on its screen

uint32_t palette(int i) { return uint32_t(((i * 5) & 15) << 8 | (i & 15) << 4 | ((i >> 4) * 8 + (i & 7))); }

// The program's font, row by row: A to E and a box for every other character.
TestFont program_font() {
    TestFont f{8, 6, 6, 'A', 'E', true, {}, {6, 6, 5, 6, 5, 6}, {0, 0, 1, 0, 0, 0}};
    f.glyphs = {
        {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."},
        {"####.", "#...#", "####.", "#...#", "#...#", "#...#", "####.", "....."},
        {".###", "#...", "#...", "#...", "#...", "#...", ".###", "...."},
        {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###..", "....."},
        {"####", "#...", "###.", "#...", "#...", "#...", "####", "...."},
        {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####", "....."},
    };
    return f;
}

// What the program draws, in screen coordinates, call by call.
Picture expected() {
    Picture p;
    for (int y = 0; y < WH; y++)
        for (int x = 0; x < WW; x++) p.at(WX + x, WY + y) = 1;  // SetRast inside the layer
    for (int y = 10; y <= 39; y++)
        for (int x = 10; x <= 59; x++) p.at(WX + x, WY + y) = 2;
    for (int i = 0; i <= 219; i++) p.at(WX + i, WY + i) = 3;  // (0,0)-(219,219)
    for (int x = 219; x <= 299; x++) p.at(WX + x, WY + 219) = 3;
    for (int y = 0; y <= 219; y++) p.at(WX + 299, WY + y) = 3;
    p.at(WX + 100, WY + 5) = 31;
    for (int y = 30; y <= 49; y++)
        for (int x = 40; x <= 79; x++) p.at(WX + x, WY + y) ^= 31;
    TestFont f = program_font();
    reference_text(&p, f, 0, WX + 20, WY + 100, "ABCDEZ AB", 4, 1, 5);
    reference_text(&p, f, 0, WX + 20, WY + 120, "BAD CAB", 6, 0, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) p.at(WX + 200 + x, WY + 100 + y) = uint8_t((x % 8 < 4) | (x % 16 < 8) << 1);
    Picture before = p;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 50; x++) p.at(150 + x, 150 + y) = before.get(18 + x, 26 + y);
    for (int y = 150; y <= 159; y++)
        for (int x = 0; x <= 99; x++) p.at(WX + x, WY + y) = 7;
    return p;
}

TEST(ScreenRun, TheProgramsDrawingMatchesInChipRamAndOnTheDisplay) {
    auto disk = read_bytes(DRAW_SCREEN_ADF);
    ASSERT_EQ(disk.size(), size_t(AMIGA_DISK_SIZE)) << DRAW_SCREEN_ADF;
    Machine* m = boot_machine(disk);
    for (int i = 0; i < 400 && !m->fatal && !hle_r32(m, MAIL); i++) run_frames(m, 1);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_EQ(hle_r32(m, MAIL), 1u) << "the program did not finish drawing";
    EXPECT_EQ(hle_r32(m, MAIL + 12), 31u) << "ReadPixel";
    EXPECT_EQ(hle_r32(m, MAIL + 16), 53u) << "TextLength";
    EXPECT_EQ(hle_r32(m, MAIL + 20), 5u) << "BltBitMap's planes";

    uint32_t screen = hle_r32(m, MAIL + 4), bm = screen + 184;
    ASSERT_EQ(hle_r16(m, bm), 40u);
    ASSERT_EQ(hle_r8(m, bm + 5), 5u);
    Picture got;
    for (int y = 0; y < DRAW_H; y++)
        for (int x = 0; x < DRAW_W; x++) {
            int pen = 0;
            for (uint32_t i = 0; i < 5; i++)
                if (hle_r8(m, hle_r32(m, bm + 8 + 4 * i) + uint32_t(y * 40 + x / 8)) & (0x80 >> (x & 7))) pen |= 1 << i;
            got.at(x, y) = uint8_t(pen);
        }
    const Picture want = expected();
    EXPECT_EQ(got, want) << picture_diff(got, want);

    // The display shows the screen from line 44 and position 129 on, each
    // point in its palette colour.
    run_frames(m, 3);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    int wrong = 0;
    for (int y = 0; y < DRAW_H; y++)
        for (int x = 0; x < DRAW_W; x++) {
            uint32_t c = palette(want.get(x, y));
            uint32_t rgb = ((c >> 8) & 15) * 0x110000 | ((c >> 4) & 15) * 0x1100 | (c & 15) * 0x11;
            uint32_t shown = m->frame[2 * (44 + y - 25)][2 * (129 + x - 120)];
            if (shown != rgb && wrong++ < 5) ADD_FAILURE() << "display at " << x << "," << y << ": " << std::hex << shown << ", want " << rgb;
        }
    EXPECT_EQ(wrong, 0);
    if (const char* dir = std::getenv("NUVARIS_SHOT_DIR")) {
        EXPECT_EQ(sdl_png_write((std::string(dir) + "/draw_screen.png").c_str(), m, sdl_capture), 0);
    }
}

}  // namespace
