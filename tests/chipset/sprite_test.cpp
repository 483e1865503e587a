// Sprites through their DMA: placement, plain and attached colours, the
// order of pairs and their priority against the playfield, the end of a
// sprite's list, the switches that hide sprites, and the pointer's centre.
#include "display_fixture.h"

#include <vector>

namespace {

constexpr uint32_t SPRITES = 0x20000, PLANE = 0x10000;

class SpriteTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        reg(0x08E, 0x2C81); reg(0x090, 0x2CC1); reg(0x092, 0x38); reg(0x094, 0xD0);
        reg(0x096, 0x8320);  // bitplanes and sprites, no copper
        reg(0x100, 0x0200);
        for (int n = 0; n < 8; n++) {  // every sprite points at an empty list
            words(SPRITES + 0x1000, {0, 0});
            pointer(0x120 + 4 * uint32_t(n), SPRITES + 0x1000);
        }
        for (int c = 0; c < 32; c++)  // 32 distinct colours
            reg(0x180 + 2 * uint32_t(c), uint32_t((c & 15) << 8 | (c >> 4) << 4 | 5));
    }
    // Sprite n from line vstart, horizontal start h, one (data, datb) pair
    // per line, then the given next control words.
    void sprite(int n, int vstart, int h, const std::vector<std::pair<uint16_t, uint16_t>>& rows,
                bool attach = false, uint16_t next_pos = 0, uint16_t next_ctl = 0) {
        uint32_t at = SPRITES + 0x100 * uint32_t(n);
        int vstop = vstart + int(rows.size());
        words(at, {uint16_t((vstart & 0xFF) << 8 | (h >> 1 & 0xFF)),
                   uint16_t((vstop & 0xFF) << 8 | (attach ? 0x80 : 0) | (vstart >> 8 & 1) << 2 |
                            (vstop >> 8 & 1) << 1 | (h & 1))});
        at += 4;
        for (auto [a, b] : rows) { words(at, {a, b}); at += 4; }
        words(at, {next_pos, next_ctl});
        pointer(0x120 + 4 * uint32_t(n), SPRITES + 0x100 * uint32_t(n));
    }
    uint32_t col(int c) const { return m->denise.colour[c]; }
};

TEST_F(SpriteTest, PlacementAndPlainColours) {
    sprite(0, 0x40, 0xC1, {{0x8001, 0x0000}, {0x0000, 0x8000}, {0x8000, 0x8000}});
    run_frame();
    EXPECT_EQ(px(0x40, 0xC1), col(0));  // the pattern covers h + 1 to h + 16
    EXPECT_EQ(px(0x40, 0xC2), col(17));
    EXPECT_EQ(px(0x40, 0xC3), col(0));
    EXPECT_EQ(px(0x40, 0xD1), col(17));
    EXPECT_EQ(px(0x40, 0xD2), col(0));
    EXPECT_EQ(px(0x41, 0xC2), col(18));
    EXPECT_EQ(px(0x42, 0xC2), col(19));
    EXPECT_EQ(px(0x3F, 0xC2), col(0));
    EXPECT_EQ(px(0x43, 0xC2), col(0));  // vstop: the next control words are zero
}

// Which colour wins where sprites overlap: the lower pair first, the even
// sprite of a plain pair before the odd one, and an attached pair's four
// bits as one colour 16-31.
TEST_F(SpriteTest, PairsAndAttachment) {
    struct Case {
        const char* what;
        int n1, n2;  // two sprites at the same place
        uint16_t d1, b1, d2, b2;
        bool attach;
        int colour;
    };
    const Case cases[] = {
        {"plain pair 0/1, pixel 2", 0, 1, 0x0000, 0x8000, 0x0000, 0x0000, false, 18},
        {"odd sprite alone", 0, 1, 0x0000, 0x0000, 0x8000, 0x0000, false, 17},
        {"even sprite wins a plain pair", 0, 1, 0x8000, 0x0000, 0x8000, 0x8000, false, 17},
        {"attached, both pixel 3", 0, 1, 0x8000, 0x8000, 0x8000, 0x8000, true, 31},
        {"attached, odd pixel 2 only", 0, 1, 0x0000, 0x0000, 0x0000, 0x8000, true, 24},
        {"attached pair 3", 6, 7, 0x8000, 0x0000, 0x0000, 0x8000, true, 25},
        {"pair 1 before pair 2", 2, 4, 0x8000, 0x0000, 0x8000, 0x8000, false, 21},
        {"pair 3, pixel 1", 6, 7, 0x8000, 0x0000, 0x0000, 0x0000, false, 29},
    };
    for (const Case& c : cases) {
        SetUp();
        sprite(c.n1, 0x40, 0xC1, {{c.d1, c.b1}});
        sprite(c.n2, 0x40, 0xC1, {{c.d2, c.b2}}, c.attach);
        run_frame();
        EXPECT_EQ(px(0x40, 0xC2), col(c.colour)) << c.what;
    }
}

// With PF2P = 2, pairs 0 and 1 are in front of set playfield pixels and
// pairs 2 and 3 behind them; every sprite shows over colour 0.
TEST_F(SpriteTest, PriorityAgainstThePlayfield) {
    reg(0x100, 0x1200);
    reg(0x104, 2 << 3);
    reg(0x108, uint32_t(-40));
    pointer(0x0E0, PLANE);
    words(PLANE + 6, {0x0FF0});  // positions 129 + 52 to 129 + 59 are set
    for (int n = 0; n < 8; n++) sprite(n, 0x40 + 2 * n, 0xB0, {{0xFFFF, 0x0000}});
    run_frame();
    for (int n = 0; n < 8; n++) {
        int line = 0x40 + 2 * n, spr = 16 + 4 * (n / 2) + 1;
        EXPECT_EQ(px(line, 0xB1), col(spr)) << n;             // over colour 0
        EXPECT_EQ(px(line, 0xB5), col(n < 4 ? spr : 1)) << n;  // over playfield 1
    }
}

TEST_F(SpriteTest, ZeroControlWordsEndTheSpriteForTheFrame) {
    struct Case { uint16_t pos, ctl; bool shown; };
    for (const Case& c : {Case{0x0000, 0x0000, false}, Case{0x5060, 0x5100, true}}) {
        SetUp();
        sprite(0, 0x40, 0xC1, {{0x8000, 0x0000}}, false, c.pos, c.ctl);
        // The next sprite's rows follow the control words.
        words(SPRITES + 12, {0x8000, 0x8000, 0, 0});
        run_frame();
        EXPECT_EQ(px(0x40, 0xC2), col(17));
        EXPECT_EQ(px(0x50, 0xC1), c.shown ? col(19) : col(0)) << c.pos;
        EXPECT_EQ(m->denise.sprite[0].spr_state, SPRITE_IDLE);
    }
}

// Sprites set up by register writes alone, without DMA: arming by DATA,
// disarming by CTL.
TEST_F(SpriteTest, RegistersArmAndDisarm) {
    reg(0x096, 0x0020);
    run_to(0x40, 10);
    reg(0x140, 0x4060); reg(0x142, 0x5000); reg(0x146, 0x0000); reg(0x144, 0x8000);
    run_to(0x41, 10);
    reg(0x142, 0x5000);
    run_frame();
    EXPECT_EQ(px(0x40, 0xC1), col(17));
    EXPECT_EQ(px(0x41, 0xC1), col(0));
}

// Hiding: sprites_on hides all; hide_pointer hides the game's pointer
// sprite (sprite 0 here) and an attached pair that includes it.
TEST_F(SpriteTest, SwitchesHideSprites) {
    struct Case { int sprites_on, hide_pointer; bool attach; uint32_t at0, at2; };
    const Case cases[] = {
        {1, 0, false, 17, 21}, {0, 0, false, 0, 0}, {1, 1, false, 18, 21},
        {1, 0, true, 25, 21},  {1, 1, true, 0, 21},
    };
    for (const Case& c : cases) {
        SetUp();
        m->sprites_on = c.sprites_on;
        m->hide_pointer = c.hide_pointer;
        sprite(0, 0x40, 0xC1, {{0x8000, 0x0000}});
        sprite(1, 0x40, 0xC1, {{0x0000, 0x0000}}, c.attach);
        words(SPRITES + 0x100 + 4, {0x0000, 0x8000});
        sprite(2, 0x40, 0xD1, {{0x8000, 0x0000}});
        run_frame();
        EXPECT_EQ(px(0x40, 0xC2), col(int(c.at0))) << c.sprites_on << c.hide_pointer << c.attach;
        EXPECT_EQ(px(0x40, 0xD2), col(int(c.at2))) << c.sprites_on << c.hide_pointer;
    }
}

TEST_F(SpriteTest, PointerCentre) {
    int x = 0, y = 0;
    EXPECT_EQ(denise_pointer(m, &x, &y), 0);  // no list taken yet
    sprite(0, 0x50, 0xC1, {{0, 0}, {0x0100, 0}, {0x0180, 0x0040}, {0, 0x0100}, {0, 0}});
    run_frame();
    ASSERT_EQ(denise_pointer(m, &x, &y), 1);
    // Columns 7-9 and rows 1-3 are set: the centre is column 8, row 2.
    EXPECT_EQ(x, 0xC1 - 119 + 8);
    EXPECT_EQ(y, 0x50 - 25 + 2);
    reg(0x096, 0x0020);
    EXPECT_EQ(denise_pointer(m, &x, &y), 0);
}

}  // namespace
