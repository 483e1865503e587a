// graphics.library's drawing half, shared by its source files: the drawing
// context that every drawing call builds from its RastPort, and the units
// of text, blits, regions and user copper lists.
#pragma once
#include <cstdint>

#include "runtime/kickstart/os/fields.h"

struct Machine;

// Draw modes.
constexpr uint32_t JAM1 = 0, JAM2 = 1, COMPLEMENT = 2, INVERSVID = 4;
constexpr uint32_t FPF_PROPORTIONAL = 0x20;

constexpr int DRAW_MAX_RECTS = 64;

struct DrawRect {
    int32_t x0, y0, x1, y1;
};

// What one drawing call needs of its RastPort, read once at the start.
struct DrawContext {
    uint32_t rp;
    uint32_t bitmap;
    int32_t bpr, rows, depth;
    uint8_t* plane[8];       // host pointers, each plane checked to lie in RAM
    int32_t ox, oy;          // the layer's origin in the bitmap
    DrawRect clip;           // bitmap coordinates, inclusive; empty when x1 < x0
    int32_t nrects;          // -1 without a clip region
    DrawRect rect[DRAW_MAX_RECTS];  // layer coordinates
    uint8_t mask;
};

// Fills ctx from the RastPort; false (after a fatal) when it cannot be drawn into.
bool draw_open(Machine* m, uint32_t rp, DrawContext* ctx);
// Host pointer to `bytes` bytes of chip or slow RAM at a, or nullptr.
uint8_t* draw_ram(Machine* m, uint32_t a, uint32_t bytes);

// Whether layer point (x, y) is drawn: inside the clip rectangle and, with a
// clip region, inside one of its rectangles.
inline bool draw_visible(const DrawContext* c, int32_t x, int32_t y) {
    int32_t bx = x + c->ox, by = y + c->oy;
    if (bx < c->clip.x0 || bx > c->clip.x1 || by < c->clip.y0 || by > c->clip.y1) return false;
    if (c->nrects < 0) return true;
    for (int i = 0; i < c->nrects; i++) {
        const DrawRect& r = c->rect[i];
        if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
    }
    return false;
}

// Sets (or toggles) the bitmap point in every plane of the mask; no clipping.
inline void draw_set(const DrawContext* c, int32_t bx, int32_t by, uint32_t pen, bool complement) {
    uint32_t at = uint32_t(by * c->bpr + (bx >> 3));
    uint8_t bit = uint8_t(0x80 >> (bx & 7));
    for (int i = 0; i < c->depth; i++) {
        if (!(c->mask >> i & 1)) continue;
        uint8_t* p = c->plane[i] + at;
        if (complement) *p ^= bit;
        else if (pen >> i & 1) *p |= bit;
        else *p &= uint8_t(~bit);
    }
}

// Plots layer point (x, y) when visible; false when clipped.
inline bool draw_pixel(const DrawContext* c, int32_t x, int32_t y, uint32_t pen, bool complement) {
    if (!draw_visible(c, x, y)) return false;
    draw_set(c, x + c->ox, y + c->oy, pen, complement);
    return true;
}

// Fills the layer rectangle, clipped, with the pen (or complements it).
void draw_fill(const DrawContext* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pen, bool complement);

// The units of the drawing half; each sets D0 where its call answers.
void draw_text(Machine* m, uint32_t rp, uint32_t string, uint32_t count);
uint32_t draw_text_length(Machine* m, uint32_t rp, uint32_t string, uint32_t count);
void draw_set_font(Machine* m, uint32_t rp, uint32_t font);
uint32_t draw_blt_bitmap(Machine* m, uint32_t src, int32_t xs, int32_t ys, uint32_t dst, int32_t xd, int32_t yd,
                         int32_t w, int32_t h, uint32_t minterm, uint32_t mask);
void draw_blt_bitmap_rastport(Machine* m, uint32_t src, int32_t xs, int32_t ys, uint32_t rp, int32_t xd, int32_t yd,
                              int32_t w, int32_t h, uint32_t minterm);
// "and" 0, "or" 1, "clear" 2.
void draw_region_op(Machine* m, uint32_t region, uint32_t rectangle, int op);
void draw_clear_region(Machine* m, uint32_t region);
// Reads a region into absolute rectangles; -1 (after a fatal) past DRAW_MAX_RECTS.
int draw_region_read(Machine* m, uint32_t region, DrawRect* out);
void draw_cmove(Machine* m, uint32_t ucl, uint32_t reg, uint32_t value);
void draw_cwait(Machine* m, uint32_t ucl, uint32_t line, uint32_t horizontal);
void draw_cbump(Machine* m, uint32_t ucl);
