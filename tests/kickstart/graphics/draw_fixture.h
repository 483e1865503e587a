// A booted machine with a 320 x 256 five-plane BitMap and a RastPort in
// chip RAM, for calling the drawing half natively; pixels are read straight
// from the planes, and pictures are held as one pen per point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

constexpr uint32_t DRAW_BM = 0x60000, DRAW_RP = 0x60100, DRAW_LAYER = 0x60200, DRAW_REGION = 0x60300,
                   DRAW_RECT = 0x60320, DRAW_FONT = 0x61000, DRAW_STRING = 0x61400;
constexpr uint32_t DRAW_PLANES = 0x40000, DRAW_PLANE_BYTES = 0x2800;
constexpr int DRAW_W = 320, DRAW_H = 256, DRAW_DEPTH = 5;

// One pen per point, row by row.
struct Picture {
    int w = DRAW_W, h = DRAW_H;
    std::vector<uint8_t> pen = std::vector<uint8_t>(size_t(DRAW_W * DRAW_H));
    uint8_t& at(int x, int y) { return pen[size_t(y * w + x)]; }
    uint8_t get(int x, int y) const { return pen[size_t(y * w + x)]; }
    bool operator==(const Picture&) const = default;
};

// The first differing point of two pictures, for a readable failure.
std::string picture_diff(const Picture& got, const Picture& want);

// A glyph as rows of '#' and '.'.
using GlyphRows = std::vector<std::string>;

struct TestFont {
    int ysize, xsize, baseline;
    uint8_t lo, hi;
    bool proportional;
    std::vector<GlyphRows> glyphs;  // lo..hi, then the "not a glyph" glyph
    std::vector<int> space, kern;   // empty when the font has no such table
};

struct DrawMachine : LibraryMachine {
    DrawMachine();
    uint32_t gfx(uint32_t offset) { return lib_call(1, offset); }
    // InitRastPort on DRAW_RP with DRAW_BM (cleared planes).
    void reset_rastport();
    void layer(int x0, int y0, int x1, int y1);
    void set(uint32_t offset, uint32_t value) { c.d[0] = value; c.a[1] = DRAW_RP; gfx(offset); }
    void pen(uint32_t p) { set(342, p); }
    void bpen(uint32_t p) { set(348, p); }
    void mode(uint32_t md) { set(354, md); }
    void move(int x, int y);
    void draw(int x, int y);
    uint32_t write_pixel(int x, int y);
    int32_t read_pixel(int x, int y);
    void rect_fill(int x0, int y0, int x1, int y1);
    // Writes font into Amiga memory at DRAW_FONT and SetFonts it.
    void set_font(const TestFont& font);
    void text(const std::string& s);
    uint32_t text_length(const std::string& s);
    // Region calls on DRAW_REGION with the rectangle in DRAW_RECT.
    void region_op(uint32_t offset, int x0, int y0, int x1, int y1);
    std::vector<std::vector<int>> region_rects();
    // layers' InstallClipRegion on DRAW_LAYER.
    void install_clip_region(uint32_t region);
    // BltBitMapRastPort of a cleared stretch of the bitmap (its top left
    // corner) with the minterm NOT B: every point of width x height at
    // (x, y) becomes pen 31, as far as the clipping lets it.
    void blit_inverse(int x, int y, int width, int height);
    // The pens of the bitmap at DRAW_BM, read from the planes.
    Picture picture() const;
    uint32_t bitmap_pen(int x, int y) const;
};

// The glyph bits of `font`'s text drawn at cp into pic, as the text calls
// are documented to place them; returns the new cp_x.
int reference_text(Picture* pic, const TestFont& font, int spacing, int cpx, int cpy, const std::string& s, int fg,
                   int mode, int bg);
