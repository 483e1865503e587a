/*
 * Builds a bitmap, RastPort, layer, font and region in the machine's chip RAM by writing their
 * fields at fixed offsets, then makes native library calls on them with arguments in the 68000
 * registers. The constructor sets up the bitmap and RastPort that the drawing methods share; pens,
 * position, font and layer persist in the RastPort between calls until reset_rastport. Results are
 * read directly from the planes, without the library. reference_text draws the same text into a
 * Picture on its own, for comparison through picture_diff.
 */
#include "tests/kickstart/graphics/draw_fixture.h"

#include <algorithm>

// Scans row by row over the size of want, so got must be at least as large.
std::string picture_diff(const Picture& got, const Picture& want) {
    for (int y = 0; y < want.h; y++)
        for (int x = 0; x < want.w; x++)
            if (got.get(x, y) != want.get(x, y))
                return "first difference at " + std::to_string(x) + "," + std::to_string(y) + ": pen " +
                       std::to_string(got.get(x, y)) + ", want " + std::to_string(want.get(x, y));
    return "same";
}

DrawMachine::DrawMachine() {
    hle_w16(m, DRAW_BM, DRAW_W / 8);
    hle_w16(m, DRAW_BM + 2, DRAW_H);
    hle_w8(m, DRAW_BM + 5, DRAW_DEPTH);
    // All eight plane pointers are filled in, but the depth of five keeps the last three out of
    // use, and reset_rastport doesn't clear them.
    for (uint32_t i = 0; i < 8; i++) hle_w32(m, DRAW_BM + 8 + 4 * i, DRAW_PLANES + DRAW_PLANE_BYTES * i);
    reset_rastport();
}

void DrawMachine::reset_rastport() {
    std::fill(m->chip + DRAW_PLANES, m->chip + DRAW_PLANES + DRAW_DEPTH * DRAW_PLANE_BYTES, 0);
    c.a[1] = DRAW_RP;
    gfx(198);
    // Must follow InitRastPort, which resets the structure and with it the bitmap pointer and any
    // layer.
    hle_w32(m, DRAW_RP + 4, DRAW_BM);
}

void DrawMachine::layer(int x0, int y0, int x1, int y1) {
    // Clears what an earlier layer left behind, such as an installed clip region.
    for (uint32_t i = 0; i < 160; i++) hle_w8(m, DRAW_LAYER + i, 0);
    // The bounds are inclusive: 40 to 79 is 40 points wide. Once the RastPort points to the layer,
    // drawing coordinates count from its top left corner.
    hle_w16(m, DRAW_LAYER + 16, uint32_t(x0));
    hle_w16(m, DRAW_LAYER + 18, uint32_t(y0));
    hle_w16(m, DRAW_LAYER + 20, uint32_t(x1));
    hle_w16(m, DRAW_LAYER + 22, uint32_t(y1));
    hle_w32(m, DRAW_RP, DRAW_LAYER);
}

void DrawMachine::move(int x, int y) {
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(x);
    c.d[1] = uint32_t(y);
    gfx(240);
}

// The line starts at the position left by the last move or draw.
void DrawMachine::draw(int x, int y) {
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(x);
    c.d[1] = uint32_t(y);
    gfx(246);
}

uint32_t DrawMachine::write_pixel(int x, int y) {
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(x);
    c.d[1] = uint32_t(y);
    return gfx(324);
}

int32_t DrawMachine::read_pixel(int x, int y) {
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(x);
    c.d[1] = uint32_t(y);
    // Signed, so an all-ones result reads as -1 and can't be taken for a pen.
    return int32_t(gfx(318));
}

void DrawMachine::rect_fill(int x0, int y0, int x1, int y1) {
    c.a[1] = DRAW_RP;
    c.d[0] = uint32_t(x0);
    c.d[1] = uint32_t(y0);
    c.d[2] = uint32_t(x1);
    c.d[3] = uint32_t(y1);
    gfx(306);
}

// TextFont at DRAW_FONT, its tables after it: CharLoc at +0x100, CharSpace
// at +0x200, CharKern at +0x280, CharData at +0x300.
void DrawMachine::set_font(const TestFont& f) {
    // The gaps between the tables limit a font to 64 glyphs and 0x100 bytes of glyph data.
    // Anything longer would run into DRAW_STRING, which text() overwrites.
    const uint32_t tf = DRAW_FONT, loc = tf + 0x100, space = tf + 0x200, kern = tf + 0x280, data = tf + 0x300;
    for (uint32_t i = 0; i < 0x400; i++) hle_w8(m, tf + i, 0);
    int total = 0;
    for (const GlyphRows& g : f.glyphs) total += int(g[0].size());
    // All glyphs lie side by side in one strip, and its row length is rounded up to whole words:
    // 20 columns take 4 bytes. Widths come from a glyph's first row, so its other rows must be as
    // long.
    uint32_t modulo = uint32_t((total + 15) / 16 * 2);
    hle_w16(m, tf + 20, uint32_t(f.ysize));
    hle_w8(m, tf + 23, f.proportional ? 0x20 : 0);
    hle_w16(m, tf + 24, uint32_t(f.xsize));
    hle_w16(m, tf + 26, uint32_t(f.baseline));
    hle_w8(m, tf + 32, f.lo);
    hle_w8(m, tf + 33, f.hi);
    hle_w32(m, tf + 34, data);
    hle_w16(m, tf + 38, modulo);
    hle_w32(m, tf + 40, loc);
    // A zero pointer tells the library that the font has no such table.
    hle_w32(m, tf + 44, f.space.empty() ? 0 : space);
    hle_w32(m, tf + 48, f.kern.empty() ? 0 : kern);
    uint32_t offset = 0;
    for (size_t i = 0; i < f.glyphs.size(); i++) {
        const GlyphRows& g = f.glyphs[i];
        uint32_t w = uint32_t(g[0].size());
        // The column in the strip goes in the high word and the width in the low one: a 3-wide
        // glyph after a 5-wide one is 0x00050003.
        hle_w32(m, loc + 4 * uint32_t(i), offset << 16 | w);
        for (int r = 0; r < f.ysize; r++)
            for (uint32_t b = 0; b < w; b++)
                if (g[size_t(r)][b] == '#') {
                    uint32_t bit = offset + b, a = data + uint32_t(r) * modulo + bit / 8;
                    hle_w8(m, a, hle_r8(m, a) | (0x80u >> (bit & 7)));
                }
        offset += w;
        if (!f.space.empty()) hle_w16(m, space + 2 * uint32_t(i), uint32_t(f.space[i]));
        if (!f.kern.empty()) hle_w16(m, kern + 2 * uint32_t(i), uint32_t(f.kern[i]));
    }
    c.a[1] = DRAW_RP;
    c.a[0] = tf;
    gfx(66);
}

void DrawMachine::text(const std::string& s) {
    hle_string(m, DRAW_STRING, s.c_str());
    c.a[1] = DRAW_RP;
    c.a[0] = DRAW_STRING;
    // The length is passed separately, so the terminating zero isn't drawn.
    c.d[0] = uint32_t(s.size());
    gfx(60);
}

uint32_t DrawMachine::text_length(const std::string& s) {
    hle_string(m, DRAW_STRING, s.c_str());
    c.a[1] = DRAW_RP;
    c.a[0] = DRAW_STRING;
    c.d[0] = uint32_t(s.size());
    return gfx(54);
}

void DrawMachine::region_op(uint32_t offset, int x0, int y0, int x1, int y1) {
    hle_w16(m, DRAW_RECT, uint32_t(x0));
    hle_w16(m, DRAW_RECT + 2, uint32_t(y0));
    hle_w16(m, DRAW_RECT + 4, uint32_t(x1));
    hle_w16(m, DRAW_RECT + 6, uint32_t(y1));
    c.a[0] = DRAW_REGION;
    c.a[1] = DRAW_RECT;
    gfx(offset);
}

std::vector<std::vector<int>> DrawMachine::region_rects() {
    std::vector<std::vector<int>> out;
    auto w = [&](uint32_t a) { return int(int16_t(hle_r16(m, a))); };
    out.push_back({w(DRAW_REGION), w(DRAW_REGION + 2), w(DRAW_REGION + 4), w(DRAW_REGION + 6)});
    // The limit of 100 entries ends the walk even if a damaged list loops back on itself.
    for (uint32_t rr = hle_r32(m, DRAW_REGION + 8); rr && out.size() < 100; rr = hle_r32(m, rr))
        out.push_back({w(rr + 8), w(rr + 10), w(rr + 12), w(rr + 14)});
    return out;
}

void DrawMachine::install_clip_region(uint32_t region) {
    // A region of 0 removes the clipping.
    c.a[0] = DRAW_LAYER;
    c.a[1] = region;
    call_vector(m, 6, 174);
}

void DrawMachine::blit_inverse(int x, int y, int width, int height) {
    c.a[0] = DRAW_BM;
    c.a[1] = DRAW_RP;
    c.d[0] = 0;
    c.d[1] = 0;
    c.d[2] = uint32_t(x);
    c.d[3] = uint32_t(y);
    c.d[4] = uint32_t(width);
    c.d[5] = uint32_t(height);
    // 0x30 sets the result wherever the source bit is 0, whatever the destination holds, so a
    // cleared source sets all five planes.
    c.d[6] = 0x30;
    gfx(606);
}

uint32_t DrawMachine::bitmap_pen(int x, int y) const {
    uint32_t p = 0;
    for (uint32_t i = 0; i < DRAW_DEPTH; i++) {
        // For x = 10, y = 2 this is byte 81 of the plane, and the mask below is 0x20. Plane i
        // supplies bit i of the pen.
        uint8_t byte = m->chip[DRAW_PLANES + DRAW_PLANE_BYTES * i + uint32_t(y * DRAW_W / 8 + x / 8)];
        if (byte & (0x80 >> (x & 7))) p |= 1u << i;
    }
    return p;
}

Picture DrawMachine::picture() const {
    Picture pic;
    for (int y = 0; y < DRAW_H; y++)
        for (int x = 0; x < DRAW_W; x++) pic.at(x, y) = uint8_t(bitmap_pen(x, y));
    return pic;
}

int reference_text(Picture* pic, const TestFont& f, int spacing, int cpx, int cpy, const std::string& s, int fg,
                   int mode, int bg) {
    // Characters outside lo to hi use the extra glyph stored after the last one.
    auto index = [&](uint8_t ch) { return ch >= f.lo && ch <= f.hi ? ch - f.lo : f.hi - f.lo + 1; };
    // A proportional font must have a space table here; it is indexed without a check.
    auto advance = [&](int i) { return f.proportional ? f.space[size_t(i)] : f.xsize; };
    auto kern = [&](int i) { return f.kern.empty() ? 0 : f.kern[size_t(i)]; };
    int top = cpy - f.baseline, x = cpx;
    // Mode 1 also paints the background. It is filled first over the full advance of the string,
    // so gaps from spacing and kerning are covered and the glyphs stay on top.
    if (mode == 1) {
        int width = 0;
        for (uint8_t ch : s) width += spacing + kern(index(ch)) + advance(index(ch));
        for (int yy = top; yy < top + f.ysize; yy++)
            for (int xx = cpx; xx < cpx + width; xx++) pic->at(xx, yy) = uint8_t(bg);
    }
    for (uint8_t ch : s) {
        int i = index(ch);
        // Kerning moves the glyph itself, while space and spacing only move the next one. With
        // kern 1, space 6 and spacing 1, the glyph is drawn at cpx + 1 and the next starts from
        // cpx + 8.
        x += kern(i);
        const GlyphRows& g = f.glyphs[size_t(i)];
        for (int r = 0; r < f.ysize; r++)
            for (size_t b = 0; b < g[size_t(r)].size(); b++)
                if (g[size_t(r)][b] == '#') {
                    uint8_t& p = pic->at(x + int(b), top + r);
                    // Mode 2 inverts all five planes and ignores fg, so a point covered by two
                    // glyphs returns to its old pen.
                    p = mode == 2 ? uint8_t(p ^ 31) : uint8_t(fg);
                }
        x += advance(i) + spacing;
    }
    return x;
}
