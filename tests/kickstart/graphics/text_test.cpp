// Text with a font the game supplies: fixed and proportional advance,
// kerning, the "not a glyph" glyph, JAM1, JAM2 and COMPLEMENT, TextLength,
// SetFont's copies, clipping by the layer, and fonts that point outside RAM.
#include <gtest/gtest.h>

#include "tests/kickstart/graphics/draw_fixture.h"

namespace {

// 'A'..'C' and the glyph for every other character.
TestFont font(bool proportional, bool kerning) {
    TestFont f{5, 5, 4, 'A', 'C', proportional, {}, {}, {}};
    f.glyphs = {
        {".#.", "#.#", "###", "#.#", "#.#"},
        {"##.", "#.#", "##.", "#.#", "##."},
        {"##", "#.", "#.", "#.", "##"},
        {"###", "#.#", "#.#", "#.#", "###"},
    };
    if (proportional) f.space = {4, 4, 3, 4};
    if (kerning) f.kern = {0, 1, -1, 0};
    return f;
}

struct Text : ::testing::Test, DrawMachine {};

TEST_F(Text, FixedAndProportionalFontsAdvanceAsTheirTablesSay) {
    struct Case {
        bool proportional, kerning;
        int spacing;
        int length;  // worked out by hand from the tables
    };
    const Case cases[] = {
        {false, false, 0, 5 * 5},
        {false, false, 2, 7 * 5},
        {true, false, 0, 4 + 4 + 3 + 4 + 4},
        {true, true, 1, (1 + 0 + 4) + (1 + 1 + 4) + (1 - 1 + 3) + (1 + 0 + 4) + (1 + 0 + 4)},
    };
    const std::string s = "ABCZA";  // Z is past HiChar: the last glyph
    for (const Case& k : cases) {
        reset_rastport();
        TestFont f = font(k.proportional, k.kerning);
        set_font(f);
        hle_w16(m, DRAW_RP + 64, uint32_t(k.spacing));  // TxSpacing
        EXPECT_EQ(text_length(s), uint32_t(k.length));
        pen(9);
        mode(0);
        move(30, 40);
        text(s);
        ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
        Picture want;
        int x = reference_text(&want, f, k.spacing, 30, 40, s, 9, 0, 0);
        EXPECT_EQ(x, 30 + k.length);
        EXPECT_EQ(hle_r16(m, DRAW_RP + 36), uint32_t(x)) << "cp_x moves past the text";
        EXPECT_EQ(picture(), want) << picture_diff(picture(), want) << " proportional " << k.proportional;
    }
}

TEST_F(Text, DrawModesPaintTheBoxInJam2AndComplementUndoesItself) {
    TestFont f = font(true, true);
    set_font(f);
    EXPECT_EQ(hle_r16(m, DRAW_RP + 58), 5u);  // TxHeight
    EXPECT_EQ(hle_r16(m, DRAW_RP + 60), 5u);  // TxWidth
    EXPECT_EQ(hle_r16(m, DRAW_RP + 62), 4u);  // TxBaseline
    pen(3);
    bpen(12);
    mode(1);
    move(100, 20);
    text("CAB");
    Picture want;
    reference_text(&want, f, 0, 100, 20, "CAB", 3, 1, 12);
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);

    mode(2);
    move(102, 18);
    text("BB");
    Picture twice = want;
    reference_text(&twice, f, 0, 102, 18, "BB", 0, 2, 0);
    EXPECT_EQ(picture(), twice) << picture_diff(picture(), twice);
    move(102, 18);
    text("BB");
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);

    // A count of 0 draws nothing and leaves cp_x.
    move(7, 7);
    text("");
    EXPECT_EQ(hle_r16(m, DRAW_RP + 36), 7u);
    EXPECT_EQ(picture(), want);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Text, TextIsClippedByTheLayer) {
    TestFont f = font(false, false);
    set_font(f);
    layer(10, 10, 16, 29);  // seven points wide: the B loses its last column
    pen(1);
    move(0, 4);
    text("AB");
    Picture full;
    reference_text(&full, f, 0, 10, 14, "AB", 1, 0, 0);
    Picture want;
    for (int y = 0; y < DRAW_H; y++)
        for (int x = 10; x <= 16; x++) want.at(x, y) = full.get(x, y);
    EXPECT_EQ(picture(), want) << picture_diff(picture(), want);
}

TEST(TextRefusals, FontsAndStylesThatCannotBeDrawn) {
    struct Case {
        uint32_t field, value;
        int bytes;
        const char* message;
    };
    const Case cases[] = {
        {DRAW_FONT + 34, 0xDFF000, 4, "graphics Text: the TextFont at 0x061000 has tables outside RAM"},
        {DRAW_FONT + 40, 0xF00000, 4, "graphics Text: the TextFont at 0x061000 has tables outside RAM"},
        {DRAW_FONT + 48, 0x7FFFFE, 4, "graphics Text: the TextFont at 0x061000 has tables outside RAM"},
        {DRAW_FONT + 38, 0xFFFF, 2, "graphics Text: the TextFont at 0x061000 has tables outside RAM"},
        {DRAW_RP + 56, 1, 1, "graphics Text with algorithmic style 0x01 is not implemented"},
        {DRAW_RP + 28, 5, 1, "graphics Text in draw mode 0x05 (INVERSVID) is not implemented"},
    };
    for (const Case& k : cases) {
        DrawMachine t;
        t.set_font(font(true, true));
        if (k.bytes == 4) hle_w32(t.m, k.field, k.value);
        else if (k.bytes == 2) hle_w16(t.m, k.field, k.value);
        else hle_w8(t.m, k.field, k.value);
        t.move(20, 20);
        t.text("ABC");
        EXPECT_STREQ(t.m->fatal_msg, k.message);
        EXPECT_EQ(t.picture(), Picture{}) << k.message;
    }
    // A glyph located past the end of its row draws only the bits inside it.
    DrawMachine t;
    t.set_font(font(false, false));
    hle_w32(t.m, DRAW_FONT + 0x100, 0xFFF00003);
    t.move(20, 20);
    t.text("A");
    EXPECT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
    EXPECT_EQ(t.picture(), Picture{});
}

}  // namespace
