// The playfield as the frame buffer shows it: where fetched bits land for
// each data-fetch start and scroll value, resolutions and palettes, the
// display window, pointer and modulo stepping, and interlaced frames.
#include "display_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/chipset/denise.h"

namespace {

constexpr uint32_t PLANE = 0x10000;
constexpr int BYTES = 40;  // one low-resolution line of 320 pixels

class PlayfieldTest : public DisplayTest {
protected:
    // The standard PAL low-resolution screen, nplanes planes one after
    // another in chip RAM (plane k at PLANE + k × 0x4000).
    void screen(int nplanes, uint16_t ddfstrt = 0x38, uint16_t ddfstop = 0xD0) {
        reg(0x08E, 0x2C81); reg(0x090, 0x2CC1); reg(0x092, ddfstrt); reg(0x094, ddfstop);
        reg(0x100, uint32_t(nplanes << 12 | 0x0200));
        for (int k = 0; k < 6; k++) pointer(0x0E0 + 4 * k, PLANE + 0x4000 * uint32_t(k));
        reg(0x096, 0x8300);
    }
    void colour(int n, uint16_t rgb) { reg(0x180 + 2 * uint32_t(n), rgb); }
};

// The first set bit of a line's first word, against the fetch start, the
// scroll value and the resolution. A hires position has two halves.
TEST_F(PlayfieldTest, FirstFetchedPixelPosition) {
    struct Case {
        const char* what;
        uint16_t ddfstrt, ddfstop, bplcon0, bplcon1, first_word;
        int x, half, words;
    };
    const Case cases[] = {
        {"standard low res", 0x38, 0xD0, 0x1200, 0x00, 0x8000, 129, 0, 20},
        {"fetch from 0x34: a word more, the same first pixel", 0x34, 0xD0, 0x1200, 0x00, 0x8000, 129, 0, 21},
        {"odd planes scrolled by 3", 0x38, 0xD0, 0x1200, 0x03, 0x8000, 132, 0, 20},
        {"even-plane scroll leaves plane 1 alone", 0x38, 0xD0, 0x1200, 0x30, 0x8000, 129, 0, 20},
        {"fetch from 0x34 with scroll 7", 0x34, 0xD0, 0x1200, 0x07, 0x8000, 136, 0, 21},
        {"high res, both halves", 0x3C, 0xD4, 0x9200, 0x00, 0xC000, 129, 0, 40},
        {"high res, second half only", 0x3C, 0xD4, 0x9200, 0x00, 0x4000, 129, 1, 40},
        {"high res scroll 1 moves by a low-res pixel", 0x3C, 0xD4, 0x9200, 0x01, 0xC000, 130, 0, 40},
    };
    for (const Case& c : cases) {
        SetUp();
        screen(1, c.ddfstrt, c.ddfstop);
        reg(0x100, c.bplcon0);
        reg(0x102, c.bplcon1);
        colour(1, 0xFFF);
        // Every line reads the same words: the modulo takes the pointer back.
        reg(0x108, uint32_t(-2 * c.words));
        words(PLANE, {c.first_word});
        run_frame();
        EXPECT_EQ(m->denise.fetch_words, c.words) << c.what;
        EXPECT_EQ(m->denise.bplpt[0], PLANE) << c.what;
        std::pair<int, int> f = first(WHITE);
        if (c.half) {
            EXPECT_EQ(px(0x2C, c.x, 0), 0u) << c.what;
            EXPECT_EQ(px(0x2C, c.x, 1), WHITE) << c.what;
            continue;
        }
        EXPECT_EQ(f, std::make_pair(0x2C, c.x)) << c.what;
        EXPECT_EQ(px(0x2C, c.x, 1), WHITE) << c.what;
        EXPECT_EQ(px(0x2C, c.x + 1), 0u) << c.what;
        EXPECT_EQ(px(0x12B, c.x), WHITE) << c.what;  // the window's last line
    }
}

// Lines take consecutive data plus the modulo; the window cuts the
// picture to COLOR00 on all four sides.
TEST_F(PlayfieldTest, LinesWindowAndModulo) {
    screen(1);
    reg(0x108, BYTES);  // every other line of a 80-byte-wide picture
    colour(0, 0x00F);
    colour(1, 0xF00);
    for (int line = 0; line < 256; line++) {
        uint32_t at = PLANE + uint32_t(line) * 2 * BYTES;
        words(at, {uint16_t(0x8000 >> (line % 16))});
        words(at + BYTES - 2, {0x0001});   // the window's last pixel
        words(at + BYTES, {0xFFFF});        // skipped by the modulo
    }
    run_frame();
    for (int line : {0x2C, 0x2D, 0x3B, 0x12B}) {
        int k = line - 0x2C;
        EXPECT_EQ(px(line, 129 + k % 16), RED) << line;
        EXPECT_EQ(px(line, 129 + (k + 1) % 16), BLUE) << line;
        EXPECT_EQ(px(line, 448), RED) << line;
        EXPECT_EQ(px(line, 449), BLUE) << line;  // DIWSTOP 0xC1 + 256
    }
    EXPECT_EQ(first(RED).first, 0x2C);
    for (int x = 120; x < 455; x++) EXPECT_EQ(px(0x12C, x), BLUE);  // the vertical stop
    EXPECT_EQ(m->denise.bplpt[0], PLANE + 256u * 2 * BYTES);
}

TEST_F(PlayfieldTest, DataFetchStopBeforeStartFetchesNothing) {
    screen(2, 0x38, 0x30);
    reg(0x108, 100);
    reg(0x10A, 100);
    colour(0, 0x00F);
    words(PLANE, {0xFFFF});
    run_frame();
    EXPECT_EQ(m->denise.bplpt[0], PLANE);
    EXPECT_EQ(m->denise.bplpt[1], PLANE + 0x4000);
    EXPECT_EQ(px(0x2C, 129), BLUE);
}

// Each index from its planes' bits; with six planes, 32-63 are the half-
// bright versions of 0-31. With HAM the same bits modify the border colour.
TEST_F(PlayfieldTest, PlaneBitsPickColoursAndHalfBright) {
    struct Case { uint16_t bplcon0; int planes_set; uint16_t rgb; int index; uint32_t want; };
    const Case cases[] = {
        {0x5200, 0x01, 0xF00, 1, RED},
        {0x5200, 0x16, 0x0F0, 22, GREEN},
        {0x5200, 0x1F, 0x00F, 31, BLUE},
        {0x6200, 0x21, 0xFFF, 1, 0x777777},
        {0x6200, 0x3F, 0xF84, 31, 0x774422},
        {0x6200, 0x1F, 0xF84, 31, 0xFF8844},
        {0x6A00, 0x21, 0xFFF, 1, 0x110000},  // HAM: red 1 into COLOR00
        {0x7200, 0x20, 0xFFF, 0, 0x777777},  // seven planes count as six
    };
    for (const Case& c : cases) {
        SetUp();
        screen(6);
        reg(0x100, c.bplcon0);
        colour(c.index, c.rgb);
        for (int k = 0; k < 6; k++)
            if (c.planes_set >> k & 1) words(PLANE + 0x4000 * uint32_t(k), {0x8000});
        run_frame();
        EXPECT_EQ(px(0x2C, 129), c.want) << std::hex << c.bplcon0 << " " << c.planes_set;
    }
}

// A window opening left of the first shown position (120): HAM pixels
// there are not shown but still set what the shown ones modify.
TEST_F(PlayfieldTest, HamPixelsLeftOfTheFrameStillHold) {
    screen(6, 0x30, 0xD0);  // the first fetched pixel at 113
    reg(0x08E, 0x2C71);
    reg(0x100, 0x6A00);
    // Pixels 0-6 (113-119) change red to 15, pixel 7 (120) blue to 15.
    const uint16_t first_words[6] = {0xFF00, 0xFF00, 0xFF00, 0xFF00, 0x0100, 0xFE00};
    for (int k = 0; k < 6; k++) words(PLANE + 0x4000 * uint32_t(k), {first_words[k]});
    run_frame();
    EXPECT_EQ(px(0x2C, 120), 0xFF00FFu);
}

TEST_F(PlayfieldTest, MidLineColourChangeByTheCpu) {
    screen(1);
    colour(1, 0xFFF);
    for (int w = 0; w < 20; w++) words(PLANE + 2 * uint32_t(w), {0xAAAA});
    run_to(0x2C, 100);
    colour(1, 0xF00);
    colour(0, 0x0F0);
    run_frame();
    EXPECT_EQ(px(0x2C, 199), WHITE);  // even pixels carry the set bits
    EXPECT_EQ(px(0x2C, 200), 0u);
    EXPECT_EQ(px(0x2C, 201), RED);
    EXPECT_EQ(px(0x2C, 202), GREEN);
}

// Interlace: each frame fills one row of every line, alternating; without
// it both rows of a line are written.
TEST_F(PlayfieldTest, InterlacedFramesAlternateRows) {
    colour(0, 0xF00);
    run_frame();
    EXPECT_EQ(m->frame[40][10], RED);
    EXPECT_EQ(m->frame[41][10], RED);
    reg(0x100, 0x0204);
    colour(0, 0x0F0);
    run_frame();  // this frame began before LACE was set
    EXPECT_EQ(m->frame[40][10], GREEN);
    EXPECT_EQ(m->frame[41][10], GREEN);
    const uint32_t third[2] = {GREEN, BLUE}, fourth[2] = {RED, BLUE};
    colour(0, 0x00F);
    run_frame();  // the first toggle: odd rows
    for (int r = 0; r < 2; r++) EXPECT_EQ(m->frame[40 + r][10], third[r]) << r;
    EXPECT_EQ(m->denise.capture_phase, 1);  // what the next capture reads
    colour(0, 0xF00);
    run_frame();  // then even rows
    for (int r = 0; r < 2; r++) EXPECT_EQ(m->frame[40 + r][10], fourth[r]) << r;
    EXPECT_EQ(m->frame[574][669], RED);
    EXPECT_EQ(m->frame[575][669], BLUE);
    EXPECT_EQ(m->denise.capture_phase, 0);
}

// Rows whose picture is the one shown or the one before it are not drawn
// again but taken from the renderer's kept rows; every frame must still be
// what a machine drawing every line makes: two pictures in turn, one row
// that changes for good, then interlaced frames. The machine runs its
// frames in one go (the rows are kept only for an unbroken run of one
// machine's lines); a copy taken before each frame draws it afresh after.
TEST_F(PlayfieldTest, PicturesThatComeBackMatchAFreshDrawing) {
    screen(2);
    for (uint32_t w = 0; w < 256 * 20; w++) {
        words(PLANE + 2 * w, {0x0F0F});
        words(PLANE + 0x4000 + 2 * w, {0x3333});
    }
    constexpr int FRAMES = 9;
    std::vector<std::unique_ptr<Machine>> before;
    std::vector<std::vector<uint32_t>> shown;
    for (int f = 0; f < FRAMES; f++) {
        pointer(0x0E0, PLANE);
        pointer(0x0E4, PLANE + 0x4000);
        colour(1, f % 2 ? 0xF00 : 0x0F0);
        if (f == 4) words(PLANE + 40 * 100, {0xFFFF});
        if (f == 6) reg(0x100, 0x2204);
        before.push_back(std::make_unique<Machine>());
        std::memcpy(before.back().get(), m, sizeof(Machine));
        run_frame();
        shown.emplace_back(&m->frame[0][0], &m->frame[0][0] + AMIGA_FRAME_H * AMIGA_FRAME_W);
    }
    Machine* cached = m;
    for (int f = 0; f < FRAMES; f++) {
        m = before[size_t(f)].get();
        denise_forget_lines(m);
        run_frame();
        ASSERT_EQ(std::memcmp(&m->frame[0][0], shown[size_t(f)].data(), sizeof m->frame), 0) << "frame " << f;
    }
    m = cached;
}

TEST_F(PlayfieldTest, WindowClipsThePicture) {
    struct Case { uint16_t diwstrt, diwstop; int line, x; bool inside; };
    const Case cases[] = {
        {0x2C81, 0x2CC1, 0x2C, 129, true},  {0x2C81, 0x2CC1, 0x2C, 128, false},
        {0x2C81, 0x2CC1, 0x2B, 200, false}, {0x2C81, 0x2CC1, 0x12B, 448, true},
        {0x3091, 0x20B1, 0x30, 145, true},  {0x3091, 0x20B1, 0x30, 144, false},
        {0x3091, 0x20B1, 0x30, 432, true},  {0x3091, 0x20B1, 0x30, 433, false},
        {0x3091, 0x20B1, 0x11F, 200, true}, {0x3091, 0x20B1, 0x120, 200, false},
        {0x2C81, 0x90C1, 0x8F, 200, true},  {0x2C81, 0x90C1, 0x90, 200, false},
    };
    for (const Case& c : cases) {
        SetUp();
        screen(1);
        reg(0x08E, c.diwstrt);
        reg(0x090, c.diwstop);
        reg(0x108, uint32_t(-BYTES));
        colour(0, 0x00F);
        colour(1, 0xF00);
        for (int w = 0; w < BYTES / 2; w++) words(PLANE + 2 * uint32_t(w), {0xFFFF});
        run_frame();
        EXPECT_EQ(px(c.line, c.x), c.inside ? RED : BLUE)
            << std::hex << c.diwstrt << " " << c.diwstop << " line " << c.line << " x " << std::dec << c.x;
    }
}

TEST_F(PlayfieldTest, IgnoredRegistersAreLoggedOnce) {
    reg(0x106, 1);
    reg(0x106, 2);
    reg(0x110, 3);
    EXPECT_EQ(logged("display register 0x106 write ignored"), 1);
    EXPECT_EQ(logged("display register 0x110 write ignored"), 1);
}

}  // namespace
