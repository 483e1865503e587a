// Hold-and-modify, dual playfield and extra half-bright, each drawn by a
// 68000 program of its own (programs/ham.s, dual.s, ehb.s over screen.i)
// and run through the machine. The frame is compared with a picture
// worked out here from the program's copper list, bitplanes and sprite
// lists as they lie in chip RAM, pixel by pixel by the hardware's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/util/png.h"
#include "runtime/amiga.h"
#include "runtime/interp.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "runtime/state.h"

namespace {

// The screen a program is told to show (screen.i reads it at 0x100).
struct Screen {
    uint16_t bplcon0, bplcon1, bplcon2, ddfstrt, ddfstop, width, lines;
};

constexpr uint32_t COPLIST = 0x3000;
constexpr int TOP = 0x2C, BOTTOM = 0xAC, LEFT = 0x81, RIGHT = 0xC1 + 256;  // the programs' window

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t rgb24(uint16_t c) { return (c >> 8 & 15) * 0x110000u | (c >> 4 & 15) * 0x1100u | (c & 15) * 0x11u; }

// The machine as the program and its copper list leave it, read back from
// chip RAM, and the picture the hardware makes of it.
class Reference {
public:
    explicit Reference(const Machine* m) : m_(m) {
        for (uint32_t at = COPLIST;; at += 4) {
            uint16_t a = word(at), b = word(at + 2);
            if (a == 0xFFFF && b == 0xFFFE) break;
            if (a & 1) {
                wait_line_ = a >> 8;
                wait_pos_ = move_position(a & 0xFE);
            } else if (wait_line_ < 0) {
                regs_[a >> 1 & 0xFF] = b;
            } else {
                changes_.push_back({wait_line_, wait_pos_, uint16_t(a & 0x1FE), b});
            }
        }
    }

    // The colour at beam line `line`, line-buffer position x, half h.
    uint32_t colour(int line, int x, int h) {
        if (line < TOP || line >= BOTTOM || x < LEFT || x >= RIGHT) return rgb24(reg(0x180, line, x));
        uint16_t con0 = reg(0x100, line, x), con2 = reg(0x104, line, x);
        bool ham = con0 & 0x0800, dual = con0 & 0x0400;
        int p = plane_index(line, x, h);
        int sprite = 0, pair = 0;
        sprite_at(line, x, &sprite, &pair);
        if (dual) {
            int pf1 = (p & 1) | (p >> 1 & 2) | (p >> 2 & 4), pf2 = (p >> 1 & 1) | (p >> 2 & 2) | (p >> 3 & 4);
            bool pf2_front = con2 & 0x40;
            int shows = pf2_front ? (pf2 ? 2 : pf1 ? 1 : 0) : (pf1 ? 1 : pf2 ? 2 : 0);
            int sprite_before = shows == 1 ? (con2 & 7) : shows == 2 ? (con2 >> 3 & 7) : 8;
            if (sprite && pair < sprite_before) return rgb24(reg(0x180 + 2 * sprite, line, x));
            int c = shows == 1 ? pf1 : shows == 2 ? 8 + pf2 : 0;
            return rgb24(reg(0x180 + 2 * c, line, x));
        }
        uint32_t pf;
        if (ham) {
            if (x == LEFT && h == 0) hold_ = reg(0x180, line, x);
            int v = p & 15;
            switch (p >> 4) {
            case 0: hold_ = reg(0x180 + 2 * v, line, x); break;
            case 1: hold_ = (hold_ & 0xFF0) | v; break;
            case 2: hold_ = (hold_ & 0x0FF) | v << 8; break;
            default: hold_ = (hold_ & 0xF0F) | v << 4; break;
            }
            pf = rgb24(hold_);
        } else if (p < 32) {
            pf = rgb24(reg(0x180 + 2 * p, line, x));
        } else {  // half bright: each component halved
            uint16_t c = reg(0x180 + 2 * (p - 32), line, x);
            pf = rgb24((c >> 1) & 0x777);
        }
        if (sprite && (p == 0 || pair < (con2 >> 3 & 7))) return rgb24(reg(0x180 + 2 * sprite, line, x));
        return pf;
    }

private:
    struct Change { int line, pos; uint16_t reg, value; };

    // Where moves after a wait for colour clock hp land: a few clocks
    // later (no picture here depends on the exact clock), or, when four
    // high-resolution planes take every slot of the data fetch, after its
    // last 8-clock group.
    int move_position(int hp) const {
        int clock = hp + 8;
        if ((regs_[0x100 >> 1] & 0xF000) == 0xC000) {
            int first = (regs_[0x092 >> 1] + 7) & ~7, stop = regs_[0x094 >> 1];
            int end = first + 8 * ((stop - first + 7) / 8 + 1);
            if (clock < end) clock = end;
        }
        return 2 * clock + 1;
    }

    uint16_t word(uint32_t at) const { return uint16_t(m_->chip[at] << 8 | m_->chip[at + 1]); }
    uint32_t pointer(uint16_t reg) const { return uint32_t(regs_[reg >> 1] & 0x1F) << 16 | regs_[(reg >> 1) + 1]; }

    uint16_t reg(uint16_t r, int line, int x) const {
        uint16_t v = regs_[r >> 1];
        for (const Change& c : changes_)
            if (c.reg == r && (c.line < line || (c.line == line && c.pos <= x))) v = c.value;
        return v;
    }

    // Bits of the six planes at (line, x, h): the first fetched pixel is
    // at 129 for a data-fetch start of 0x38 (0x3C in high resolution), two
    // positions earlier per colour clock earlier; odd planes are delayed by
    // BPLCON1's low nibble, even planes by its high one. A plane's rows are
    // the program's width (at 0x10A), all of it fetched.
    int plane_index(int line, int x, int h) const {
        uint16_t con0 = reg(0x100, line, x), con1 = reg(0x102, line, x), ddf = reg(0x092, line, x);
        bool hires = con0 & 0x8000;
        int planes = con0 >> 12 & 7;
        int first = 129 - 2 * ((hires ? 0x3C : 0x38) - ddf);
        int words = word(0x10A) / 16;
        int p = 0;
        for (int k = 0; k < planes; k++) {
            int delay = k & 1 ? con1 >> 4 & 15 : con1 & 15;
            int i = hires ? 2 * (x - first - delay) + h : x - first - delay;
            if (i < 0 || i >= 16 * words) continue;
            uint32_t at = pointer(uint16_t(0x0E0 + 4 * k)) + uint32_t(line - TOP) * 2 * uint32_t(words) + 2 * uint32_t(i / 16);
            p |= (word(at) >> (15 - i % 16) & 1) << k;
        }
        return p;
    }

    // The first sprite pixel at (line, x), pairs in order, the even
    // sprite of a pair first.
    void sprite_at(int line, int x, int* colour, int* pair) const {
        for (int n = 0; n < 8; n++) {
            uint32_t at = pointer(uint16_t(0x120 + 4 * n));
            uint16_t pos = word(at), ctl = word(at + 2);
            int vstart = (ctl >> 2 & 1) << 8 | pos >> 8, vstop = (ctl >> 1 & 1) << 8 | ctl >> 8;
            int hs = (pos & 0xFF) * 2 + (ctl & 1);
            if (line < vstart || line >= vstop || x <= hs || x > hs + 16) continue;
            uint32_t row = at + 4 + 4 * uint32_t(line - vstart);
            int bit = 15 - (x - hs - 1);
            int v = (word(row) >> bit & 1) | (word(row + 2) >> bit & 1) << 1;
            if (!v) continue;
            *colour = 16 + 4 * (n / 2) + v;
            *pair = n / 2;
            return;
        }
    }

    const Machine* m_;
    uint16_t regs_[256] = {};
    std::vector<Change> changes_;
    int wait_line_ = -1, wait_pos_ = 0;
    uint16_t hold_ = 0;
};

class DisplayModes : public ::testing::Test {
protected:
    void SetUp() override {
        storage_ = std::make_unique<Machine>();
        m = amiga_init(storage_.get());
        interp_init(m);
    }

    // Loads and starts the program, and runs until its display has shown
    // two whole frames.
    void run(const char* program, const Screen& s) {
        auto code = read_bytes(std::string(CHIPSET_PROGRAMS_DIR) + "/" + program + ".bin");
        ASSERT_FALSE(code.empty()) << program;
        mem_dma_load(m, 0x1000, code.data(), code.size());
        const uint16_t params[] = {s.bplcon0, s.bplcon1, s.bplcon2, s.ddfstrt, s.ddfstop, s.width, s.lines};
        for (int i = 0; i < 7; i++) mem_chip_write16(m, 0x100 + 2 * uint32_t(i), params[i]);
        m->cpu.pc = 0x1000;
        m->cpu.sr = 0x2700;
        m->cpu.a[7] = 0x70000;
        m->cpu.other_sp = 0x60000;
        for (int i = 0; i < 600 && mem_read16(m, 0x110) != 0x600D && !m->fatal; i++) amiga_run_frame(m);
        ASSERT_EQ(mem_read16(m, 0x110), 0x600Du) << program << " did not finish drawing";
        for (int i = 0; i < 2; i++) amiga_run_frame(m);
        ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    }

    // Compares every pixel of the lines around the window with the worked-
    // out picture; returns how many colours the picture has.
    size_t expect_picture(const char* what) {
        Reference ref(m);
        int wrong = 0;
        std::set<uint32_t> colours;
        for (int line = TOP - 1; line <= BOTTOM; line++)
            for (int x = 120; x < 455; x++)
                for (int h = 0; h < 2; h++) {
                    uint32_t want = ref.colour(line, x, h), got = m->frame[2 * (line - 25)][2 * (x - 120) + h];
                    colours.insert(want);
                    if (got != want && wrong++ < 5)
                        ADD_FAILURE() << what << ": line 0x" << std::hex << line << std::dec << " x " << x << " half "
                                      << h << ": 0x" << std::hex << got << ", want 0x" << want;
                }
        EXPECT_EQ(wrong, 0) << what;
        shot(what);
        return colours.size();
    }

    // With NUVARIS_SHOT_DIR set, the frame's rows of the window as a PNG,
    // every high-resolution half a pixel.
    void shot(const char* name) {
        const char* dir = std::getenv("NUVARIS_SHOT_DIR");
        if (!dir) return;
        const int y0 = 2 * (TOP - 1 - 25), rows = 2 * (BOTTOM - TOP + 2);
        std::vector<uint8_t> rgb;
        for (int y = y0; y < y0 + rows; y++)
            for (int x = 0; x < AMIGA_FRAME_W; x++) {
                uint32_t c = m->frame[y][x];
                rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            }
        EXPECT_EQ(sdl_png_write_pixels((std::string(dir) + "/" + name + ".png").c_str(), rgb.data(), AMIGA_FRAME_W,
                                       rows, 3),
                  0);
    }

    Machine* m = nullptr;

private:
    std::unique_ptr<Machine> storage_;
};

// Six low-resolution planes: set, modify red, green and blue from the
// previous pixel, starting each line from the border colour; a copper
// change of colour 10 mid-line splits the line, and the pixels after it
// keep the red and green of the old colour 10 they hold; sprite 0 covers
// the picture, sprite 2 shows only through colour-0 pixels, and neither
// changes what the next pixel modifies.
TEST_F(DisplayModes, HoldAndModifyLowResolution) {
    run("ham", {0x6A00, 0x0000, 0x0008, 0x38, 0xD0, 320, 128});
    EXPECT_GT(expect_picture("ham_lores"), 500u);
    // The line's first pixels change blue (0) in the border colour 0x246.
    EXPECT_EQ(m->frame[2 * (TOP - 25)][2 * (LEFT - 120)], 0x224400u);
    // Line 0x80 (y 84, palette colour 10 at x 120) after the copper's
    // change: old colour 10 (0x008) with blue (x + y) / 8 = 28 -> 12.
    EXPECT_EQ(m->frame[2 * (0x80 - 25)][2 * (LEFT + 140 - 120)], 0x0000CCu);
    EXPECT_EQ(m->frame[2 * (0x81 - 25)][2 * (LEFT + 140 - 120)], 0xFF00CCu);  // new 0xF0F
}

// High resolution fetches four planes: the two control bits are 0, so every
// pixel takes its colour from the palette's first 16.
TEST_F(DisplayModes, HoldAndModifyHighResolutionUsesThePalette) {
    run("ham", {0xCA00, 0x0000, 0x0008, 0x3C, 0xD4, 640, 128});
    EXPECT_GT(expect_picture("ham_hires"), 10u);
}

// A state saved mid-run and loaded into a fresh machine draws the next
// frame exactly as the original does: nothing of the held colour is lost.
TEST_F(DisplayModes, HoldAndModifyFrameAfterStateLoad) {
    run("ham", {0x6A00, 0x0000, 0x0008, 0x38, 0xD0, 320, 128});
    std::vector<uint8_t> state(STATE_BUFFER_SIZE);
    size_t n = state_save(m, state.data());
    amiga_run_frame(m);
    auto other = std::make_unique<Machine>();
    Machine* m2 = amiga_init(other.get());
    interp_init(m2);
    ASSERT_EQ(state_load(m2, state.data(), n), nullptr);
    amiga_run_frame(m2);
    EXPECT_EQ(std::memcmp(m->frame, m2->frame, sizeof m->frame), 0);
}

// Odd planes and even planes as two playfields, each scrolled by its own
// delay, colours 0-7 and 8-15, PF2PRI swapped by the copper at line 0x6C;
// sprite pair 0 in front of both, pair 2 between them, pair 3 behind both.
TEST_F(DisplayModes, DualPlayfield) {
    struct Case { const char* what; Screen screen; };
    const Case cases[] = {
        {"dual_lores", {0x6600, 0x00B5, 0x0019, 0x30, 0xD0, 336, 128}},
        {"dual_lores_pf2_first", {0x6600, 0x0050, 0x0059, 0x30, 0xD0, 336, 128}},
        {"dual_hires", {0xC600, 0x0031, 0x0019, 0x3C, 0xD4, 640, 128}},
    };
    for (const Case& c : cases) {
        SetUp();
        run("dual", c.screen);
        EXPECT_GT(expect_picture(c.what), 10u) << c.what;
    }
}

// Six planes without HAM or dual playfield: indices 32-63 are colours
// 0-31 with each component halved.
TEST_F(DisplayModes, ExtraHalfBright) {
    run("ehb", {0x6200, 0x0000, 0x0000, 0x38, 0xD0, 320, 128});
    EXPECT_GT(expect_picture("ehb"), 40u);
    // Column 1 (x 8-15) in white, then (lines 16-31) at half brightness.
    EXPECT_EQ(m->frame[2 * (TOP - 25)][2 * (LEFT + 8 - 120)], 0xFFFFFFu);
    EXPECT_EQ(m->frame[2 * (TOP + 16 - 25)][2 * (LEFT + 8 - 120)], 0x777777u);
}

}  // namespace
