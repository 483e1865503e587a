// The renderer fed line records directly, with no machine: where fetched
// bits land, changes holding from their position, sprites against the
// playfield, and the kept rows: what they give back is what a fresh
// drawing makes, and only to the source and run of lines that made them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/chipset/regs.h"
#include "runtime/chipset/render.h"

namespace {

constexpr uint32_t BORDER = 0x000011, ONE = 0xFFFFFF, RED = 0xFF0000, SPR17 = 0x00FF00;

struct Frame {
    uint32_t px[RENDER_FRAME_H][RENDER_FRAME_W];
};

// One line of the standard low-resolution screen: one plane fetched, 20
// words from position 129, the window 0x81-0x1C1 on lines 0x2C-0x12B.
struct Record {
    RenderRegs regs{};
    std::vector<RenderChange> changes;
    uint16_t planes[6][64]{};
    int line = 100;

    Record() {
        regs.colour[0] = BORDER;
        regs.colour[1] = ONE;
        regs.colour[17] = SPR17;
        regs.bplcon0 = 0x1200;
        regs.diwstrt = 0x2C81;
        regs.diwstop = 0x2CC1;
        regs.fetch_state = 1;
        regs.sprites_on = 1;
    }
    RenderLine view(const void* source = nullptr, uint32_t frame = 1, int lace = 0, int field = 0) const {
        return RenderLine{source, frame, line, lace, field, &regs, changes.data(), int32_t(changes.size()),
                          20, 129, 0, planes};
    }
    void change(int x, uint32_t reg, uint32_t value) { changes.push_back({int16_t(x), uint16_t(reg), value}); }
    // Sprite n showing `data` (plane A) from position h + 1.
    void sprite(int n, int h, uint16_t data) {
        regs.spr[n] = RenderSprite{uint16_t(h >> 1), uint16_t(h & 1), data, 0};
        regs.armed |= uint8_t(1 << n);
    }
};

// The colour at position x (half 1: the second high-resolution half).
uint32_t at(const std::vector<uint32_t>& row, int x, int half = 0) { return row[size_t(2 * (x - 120) + half)]; }

std::vector<uint32_t> draw(const Record& r) {
    std::vector<uint32_t> row(RENDER_FRAME_W);
    render_draw(r.view(), row.data());
    return row;
}

TEST(Render, FetchedBitsLandOnTheirPositions) {
    struct Case {
        const char* what;
        uint16_t bplcon0;
        int16_t fetch_state;
        uint16_t first_word;
        int x, half;
        uint32_t want;
    };
    const Case cases[] = {
        {"low res: the first bit at the first fetched position", 0x1200, 1, 0x8000, 129, 0, ONE},
        {"low res: the next position is the next bit", 0x1200, 1, 0x8000, 130, 0, BORDER},
        {"left of the window: the border", 0x1200, 1, 0xFFFF, 128, 0, BORDER},
        {"high res: the second bit is the second half", 0x9200, 1, 0x4000, 129, 1, ONE},
        {"high res: and not the first", 0x9200, 1, 0x4000, 129, 0, BORDER},
        {"no fetch on the line: colour 0", 0x1200, -1, 0xFFFF, 129, 0, BORDER},
        {"no planes: colour 0", 0x0200, 1, 0xFFFF, 129, 0, BORDER},
    };
    for (const Case& c : cases) {
        Record r;
        r.regs.bplcon0 = c.bplcon0;
        r.regs.fetch_state = c.fetch_state;
        r.planes[0][0] = c.first_word;
        EXPECT_EQ(at(draw(r), c.x, c.half), c.want) << c.what;
    }
    Record outside;  // a line below the window
    outside.line = 0x12C;
    outside.planes[0][0] = 0xFFFF;
    EXPECT_EQ(at(draw(outside), 129), BORDER);
}

// A change holds from its position on, in the order the changes came;
// the fetch decided mid-line draws the fetched words from there.
TEST(Render, ChangesHoldFromTheirPosition) {
    Record r;
    for (int w = 0; w < 20; w++) r.planes[0][w] = 0xFFFF;
    r.regs.fetch_state = 0;
    r.change(121, RENDER_FETCH, 1);
    r.change(200, COLOR00 + 2, RED);
    r.change(300, BPLCON0, 0x0200);
    r.change(300, COLOR00, 0x123456);
    std::vector<uint32_t> row = draw(r);
    EXPECT_EQ(at(row, 120), BORDER);
    EXPECT_EQ(at(row, 129), ONE);
    EXPECT_EQ(at(row, 199), ONE);
    EXPECT_EQ(at(row, 200), RED);
    EXPECT_EQ(at(row, 299), RED);
    EXPECT_EQ(at(row, 300), 0x123456u);
    EXPECT_EQ(at(row, 454), 0x123456u);  // the border takes the new colour 0 too
}

TEST(Render, SpritesOverThePlayfield) {
    struct Case {
        const char* what;
        uint16_t bplcon2;
        uint16_t playfield;  // plane 1's first word
        uint8_t sprites_on, hidden;
        uint32_t want;
    };
    const Case cases[] = {
        {"behind the playfield, over colour 0", 0x0000, 0x0000, 1, 0, SPR17},
        {"behind the playfield, under colour 1", 0x0000, 0x8000, 1, 0, ONE},
        {"in front of playfield 2 (PF2P 1)", 0x0008, 0x8000, 1, 0, SPR17},
        {"sprites switched off by the host", 0x0008, 0x0000, 0, 0, BORDER},
        {"the host hides this sprite", 0x0008, 0x0000, 1, 1, BORDER},
    };
    for (const Case& c : cases) {
        Record r;
        r.regs.bplcon2 = c.bplcon2;
        r.regs.sprites_on = c.sprites_on;
        r.regs.hidden = c.hidden;
        r.planes[0][0] = c.playfield;
        r.sprite(0, 128, 0x8000);  // shows at 129, the playfield's first position
        EXPECT_EQ(at(draw(r), 129), c.want) << c.what;
    }
    // Written mid-line: SPRxDATA arms the sprite from its position, SPRxCTL
    // disarms it.
    Record r;
    r.regs.spr[0] = RenderSprite{100, 0, 0, 0};  // h = 200
    r.change(150, SPR0DATA, 0xFFFF);
    r.change(210, SPR0CTL, 0);
    std::vector<uint32_t> row = draw(r);
    EXPECT_EQ(at(row, 200), BORDER);
    EXPECT_EQ(at(row, 201), SPR17);
    EXPECT_EQ(at(row, 209), SPR17);
    EXPECT_EQ(at(row, 210), BORDER);
}

// Hold-and-modify switched on mid-line, its first pixel a modify: the hold
// it modifies is the border colour, whatever line was drawn before.
TEST(Render, HoldAndModifyStartsEachLineFromTheBorder) {
    Record before;  // every pixel sets blue to 15
    before.regs.bplcon0 = 0x6A00;
    for (int k = 0; k < 5; k++)
        for (int w = 0; w < 20; w++) before.planes[k][w] = 0xFFFF;
    Record r;
    r.regs.bplcon0 = 0x6200;
    r.change(201, BPLCON0, 0x6A00);
    for (int k : {0, 1, 2, 3, 5}) r.planes[k][4] = 0x0080;  // position 201: red to 15
    for (const Record* first : {&r, &before}) {
        draw(*first);
        EXPECT_EQ(at(draw(r), 201), 0xFF0000u | BORDER) << (first == &r ? "alone" : "after a blue line");
    }
}

// A whole frame of lines 25-312 from one source; line 100 from `special`.
void render_frame(const void* source, uint32_t frame, Frame& out, const Record& special, int lace = 0) {
    Record plain;
    for (int line = RENDER_FIRST_LINE; line <= RENDER_LAST_LINE; line++) {
        Record r = line == special.line ? special : plain;
        r.line = line;
        render_line(r.view(source, frame, lace, int(frame & 1)), out.px);
    }
}

std::vector<uint32_t> row_of(const Frame& f, int row) { return {f.px[row], f.px[row] + RENDER_FRAME_W}; }

// Two pictures in turn, a third, then interlaced fields: every row the kept rows
// give back is the one a fresh drawing makes.
TEST(Render, KeptRowsGiveBackWhatAFreshDrawingMakes) {
    render_forget();
    auto frame = std::make_unique<Frame>();
    int source = 0;
    Record a, b;
    a.planes[0][5] = 0x0F0F;  // positions 209-224
    b.planes[0][5] = 0x0F0F;
    a.change(200, COLOR00 + 2, ONE);  // the same inputs but for one value
    b.change(200, COLOR00 + 2, RED);
    Record c = a;
    c.planes[0][5] = 0xF0F0;  // the same inputs but for the words
    const Record* seq[] = {&a, &b, &a, &b, &c, &a, &b, &b};
    for (uint32_t f = 0; f < 8; f++) {
        int lace = f >= 5;
        render_frame(&source, f + 1, *frame, *seq[f], lace);
        std::vector<uint32_t> fresh = draw(*seq[f]);
        int row = 2 * (100 - RENDER_FIRST_LINE) + (lace ? int((f + 1) & 1) : 0);
        EXPECT_EQ(row_of(*frame, row), fresh) << "frame " << f;
        if (!lace) {
            EXPECT_EQ(row_of(*frame, row + 1), fresh) << "frame " << f;
        }
    }
}

// A row that holds what its line's record drew is left alone; rows kept
// for one source and run of lines are not given to another, nor across a
// gap in the lines, nor after render_forget.
TEST(Render, KeptRowsBelongToOneSourceAndAnUnbrokenRun) {
    struct Case {
        const char* what;
        bool other_source, skip_frame, forget;
        bool redrawn;
    };
    const Case cases[] = {
        {"the same source, the next frame", false, false, false, false},
        {"another source", true, false, false, true},
        {"a frame left out", false, true, false, true},
        {"after render_forget", false, false, true, true},
    };
    const int row = 2 * (100 - RENDER_FIRST_LINE);
    for (const Case& c : cases) {
        render_forget();
        auto frame = std::make_unique<Frame>();
        int source = 0, other = 0;
        Record r;
        r.planes[0][0] = 0xF00F;
        render_frame(&source, 1, *frame, r);
        frame->px[row][20] = 0xABCDEF;  // not what the record draws
        if (c.forget) render_forget();
        render_frame(c.other_source ? &other : &source, c.skip_frame ? 3 : 2, *frame, r);
        EXPECT_EQ(frame->px[row][20] != 0xABCDEF, c.redrawn) << c.what;
    }
}

}  // namespace
