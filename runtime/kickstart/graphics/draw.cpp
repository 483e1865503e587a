// graphics.library's drawing half: the call table, the drawing context read
// from a RastPort (bitmap, layer origin and bounds, clip region, plane
// mask), and pens, pixels, lines, rectangles and memory clearing. Text,
// blits, regions and the user copper lists have their own files.
#include <algorithm>
#include <cstring>

#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// Returns nothing so that void callers can refuse and leave in one statement; write_pixel needs
// its own return of -1.
void mode_refused(Machine* m, const char* call, uint32_t mode) {
    amiga_fatal(m, "graphics %s in draw mode 0x%02X (INVERSVID) is not implemented", call, mode);
}

// One row of bitmap points bx0..bx1 (already clipped) in every plane of the mask.
void fill_span(const DrawContext* c, int32_t by, int32_t bx0, int32_t bx1, uint32_t pen, bool complement) {
    int32_t b0 = bx0 >> 3, b1 = bx1 >> 3;
    // The masks keep the points from bx0 rightwards and up to bx1. A span 3 to 12 gives 0x1F in
    // byte 0 and 0xF8 in byte 1. No bounds are checked here, so the span must be non-empty and
    // inside the bitmap.
    uint8_t m0 = uint8_t(0xFF >> (bx0 & 7)), m1 = uint8_t(0xFF << (7 - (bx1 & 7)));
    // A span within one byte needs both limits at once: for 2 to 5, 0x3F and 0xFC give 0x3C.
    if (b0 == b1) m0 = m1 = uint8_t(m0 & m1);
    uint32_t row = uint32_t(by * c->bpr);
    for (int i = 0; i < c->depth; i++) {
        if (!(c->mask >> i & 1)) continue;
        uint8_t* p = c->plane[i] + row;
        // Complement flips each selected plane and ignores the pen. Otherwise bit i of the pen
        // decides whether plane i is set or cleared.
        if (complement) {
            p[b0] ^= m0;
            for (int32_t b = b0 + 1; b < b1; b++) p[b] ^= 0xFF;
            // The test keeps a one-byte span from being flipped twice, which would undo it.
            if (b1 != b0) p[b1] ^= m1;
        } else if (pen >> i & 1) {
            p[b0] |= m0;
            // The length would be negative for a one-byte span and turn into a huge size_t, so
            // only a span with whole bytes in between gets here.
            if (b1 > b0 + 1) std::memset(p + b0 + 1, 0xFF, size_t(b1 - b0 - 1));
            if (b1 != b0) p[b1] |= m1;
        } else {
            p[b0] &= uint8_t(~m0);
            if (b1 > b0 + 1) std::memset(p + b0 + 1, 0, size_t(b1 - b0 - 1));
            if (b1 != b0) p[b1] &= uint8_t(~m1);
        }
    }
}

// A layer-coordinate span cut to the clip rectangle, then filled.
void clip_span(const DrawContext* c, int32_t y, int32_t x0, int32_t x1, uint32_t pen, bool complement) {
    // The clip rectangle is in bitmap coordinates, so the layer origin is added before comparing.
    // A span wholly outside it ends up with bx0 past bx1 and draws nothing.
    int32_t by = y + c->oy;
    if (by < c->clip.y0 || by > c->clip.y1) return;
    int32_t bx0 = std::max(x0 + c->ox, c->clip.x0), bx1 = std::min(x1 + c->ox, c->clip.x1);
    if (bx0 <= bx1) fill_span(c, by, bx0, bx1, pen, complement);
}

// Draws from the RastPort's current position to the given point, both ends included, and leaves
// the position at the end point. A refused call leaves the position alone.
void draw_line(Machine* m, uint32_t rp, int32_t x1, int32_t y1) {
    uint32_t mode = hle_r8(m, rp + RP_DRAWMODE);
    uint32_t pattern = hle_r16(m, rp + RP_LINEPTRN);
    if (pattern != 0xFFFF) {
        amiga_fatal(m, "graphics Draw with a line pattern (0x%04X) is not implemented", pattern);
        return;
    }
    if (mode & INVERSVID) return mode_refused(m, "Draw", mode);
    static DrawContext c;
    if (!draw_open(m, rp, &c)) return;
    int32_t x0 = gfx_sext16(hle_r16(m, rp + RP_CP_X)), y0 = gfx_sext16(hle_r16(m, rp + RP_CP_Y));
    uint32_t pen = hle_r8(m, rp + RP_FGPEN);
    bool comp = (mode & 3) == COMPLEMENT;
    int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Integer error stepping that works in all eight directions. From 0,0 to 3,1 the error starts
    // at 2 and the points are 0,0 then 1,0 then 2,1 and 3,1.
    int32_t err = dx - dy;
    for (;;) {
        draw_pixel(&c, x0, y0, pen, comp);
        // Tested after drawing, so a line of zero length still sets its one point.
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests, since the x step changes err and the y decision must rest
        // on the old value. Both may apply, which gives a diagonal step.
        int32_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 < dx) {
            err += dx;
            y0 += sy;
        }
    }
    // The full end point is stored even when clipping hid part of the line, so the next Draw joins
    // on correctly.
    hle_w16(m, rp + RP_CP_X, uint32_t(x1));
    hle_w16(m, rp + RP_CP_Y, uint32_t(y1));
}

void rect_fill(Machine* m, uint32_t rp, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A non-zero pattern pointer stops the call before anything is drawn, so the fill below is
    // always solid.
    if (hle_r32(m, rp + RP_AREAPTRN)) {
        amiga_fatal(m, "graphics RectFill with an area pattern is not implemented");
        return;
    }
    uint32_t mode = hle_r8(m, rp + RP_DRAWMODE);
    if (mode & INVERSVID) return mode_refused(m, "RectFill", mode);
    static DrawContext c;
    if (!draw_open(m, rp, &c)) return;
    draw_fill(&c, x0, y0, x1, y1, hle_r8(m, rp + RP_FGPEN), (mode & 3) == COMPLEMENT);
}

void set_rast(Machine* m, uint32_t rp, uint32_t pen) {
    static DrawContext c;
    if (!draw_open(m, rp, &c)) return;
    c.mask = 0xFF;  // SetRast clears every plane, whatever the mask says
    // fill_span does not check for an empty span, so the horizontal limits are tested here; a
    // layer wholly off the bitmap would leave them crossed.
    for (int32_t by = c.clip.y0; by <= c.clip.y1 && c.clip.x0 <= c.clip.x1; by++)
        fill_span(&c, by, c.clip.x0, c.clip.x1, pen, false);
}

int32_t read_pixel(Machine* m, uint32_t rp, int32_t x, int32_t y) {
    static DrawContext c;
    // A point that is clipped away reads as -1, which cannot be mistaken for a pen number.
    if (!draw_open(m, rp, &c) || !draw_visible(&c, x, y)) return -1;
    int32_t bx = x + c.ox, by = y + c.oy;
    uint32_t at = uint32_t(by * c.bpr + (bx >> 3));
    // Plane i supplies bit i of the pen, so points set in planes 0 and 2 read as 5. The plane mask
    // is not applied to reading.
    int32_t pen = 0;
    for (int i = 0; i < c.depth; i++)
        if (c.plane[i][at] & (0x80 >> (bx & 7))) pen |= 1 << i;
    return pen;
}

int32_t write_pixel(Machine* m, uint32_t rp, int32_t x, int32_t y) {
    uint32_t mode = hle_r8(m, rp + RP_DRAWMODE);
    if (mode & INVERSVID) {
        mode_refused(m, "WritePixel", mode);
        return -1;
    }
    static DrawContext c;
    if (!draw_open(m, rp, &c)) return -1;
    // The result is 0 if draw_pixel reports that it drew the point and -1 if not.
    return draw_pixel(&c, x, y, hle_r8(m, rp + RP_FGPEN), (mode & 3) == COMPLEMENT) ? 0 : -1;
}

// Clears memory as the blitter would, but only inside RAM: a count that
// runs past the end of RAM is a game fault, not a request to clear the
// chip registers or to spin through four gigabytes.
void blt_clear(Machine* m, uint32_t a, uint32_t count, uint32_t flags) {
    if (flags & 4) {
        amiga_fatal(m, "BltClear with a fill value (V36) is not implemented");
        return;
    }
    // With flag 2 the count packs rows in the high word and bytes per row in the low word:
    // 0x00C80028 is 200 rows of 40, or 8000 bytes. Otherwise it is a plain byte count.
    uint64_t bytes = (flags & 2) ? uint64_t(count >> 16) * (count & 0xFFFF) : count;
    uint8_t* p = bytes <= 0xFFFFFFFFu ? draw_ram(m, a, uint32_t(bytes)) : nullptr;
    if (!p) {
        amiga_fatal(m, "BltClear of %llu bytes at 0x%06X reaches outside RAM", (unsigned long long)bytes, a & 0xFFFFFF);
        return;
    }
    std::memset(p, 0, size_t(bytes));
}

// A NULL Region would have its bounds and list written over ExecBase's
// pointer at address 4; the operation is refused instead.
void region_call(Machine* m, const char* name, int op) {
    uint32_t region = m->cpu.a[0];
    if (!region) {
        amiga_fatal(m, "graphics %s on a NULL Region", name);
        return;
    }
    // Op 0 is And, 1 is Or and 2 is Clear, as the call table passes them. D0 is then set to 1 to
    // report success.
    draw_region_op(m, region, m->cpu.a[1], op);
    m->cpu.d[0] = 1;
}

}  // namespace

// Turns a machine address into a host pointer, provided that all the bytes lie in one RAM area;
// otherwise it returns null. The top 8 address bits are dropped first, as the 68000 has 24 address
// lines.
uint8_t* draw_ram(Machine* m, uint32_t a, uint32_t bytes) {
    a &= 0xFFFFFF;
    // The length is compared with the room left rather than added to the address, so a huge count
    // cannot wrap round and pass.
    if (a <= AMIGA_CHIP_SIZE && bytes <= AMIGA_CHIP_SIZE - a) return m->chip + a;
    uint32_t s = a - AMIGA_SLOW_BASE;
    if (a >= AMIGA_SLOW_BASE && s <= AMIGA_SLOW_SIZE && bytes <= AMIGA_SLOW_SIZE - s) return m->slow + s;
    return nullptr;
}

// Copies a Region's rectangles into out and returns how many there are, 0 for an empty Region and
// -1 after a fatal error. out must have room for DRAW_MAX_RECTS entries.
int draw_region_read(Machine* m, uint32_t region, DrawRect* out) {
    int32_t rx = gfx_sext16(hle_r16(m, region + RG_BOUNDS + RECT_MINX));
    int32_t ry = gfx_sext16(hle_r16(m, region + RG_BOUNDS + RECT_MINY));
    int n = 0;
    for (uint32_t rr = hle_r32(m, region + RG_REGIONRECTANGLE); rr; rr = hle_r32(m, rr + RR_NEXT)) {
        if (n == DRAW_MAX_RECTS) {
            amiga_fatal(m, "graphics: a Region of more than %d rectangles", DRAW_MAX_RECTS);
            return -1;
        }
        // The stored rectangles are relative to the top left corner of the Region's bounds. With
        // bounds starting at 10, a stored 5 becomes 15.
        out[n].x0 = rx + gfx_sext16(hle_r16(m, rr + RR_BOUNDS + RECT_MINX));
        out[n].y0 = ry + gfx_sext16(hle_r16(m, rr + RR_BOUNDS + RECT_MINY));
        out[n].x1 = rx + gfx_sext16(hle_r16(m, rr + RR_BOUNDS + RECT_MAXX));
        out[n].y1 = ry + gfx_sext16(hle_r16(m, rr + RR_BOUNDS + RECT_MAXY));
        n++;
    }
    return n;
}

// Collects what the drawing functions need from the RastPort, its BitMap and its layer. The
// context is a snapshot, so each call opens a new one; after false its contents must not be used.
bool draw_open(Machine* m, uint32_t rp, DrawContext* c) {
    uint32_t bm = hle_r32(m, rp + RP_BITMAP);
    if (!bm) {
        amiga_fatal(m, "graphics: a RastPort with no BitMap");
        return false;
    }
    c->rp = rp;
    c->bitmap = bm;
    c->bpr = int32_t(hle_r16(m, bm + BM_BYTESPERROW));
    c->rows = int32_t(hle_r16(m, bm + BM_ROWS));
    c->depth = std::min<int32_t>(int32_t(hle_r8(m, bm + BM_DEPTH)), 8);
    c->mask = uint8_t(hle_r8(m, rp + RP_MASK));
    // The limits are inclusive and in bitmap coordinates. A stride of 40 bytes and 200 rows give 0
    // to 319 and 0 to 199.
    c->clip = {0, 0, c->bpr * 8 - 1, c->rows - 1};
    c->ox = c->oy = 0;
    // -1 means there is no clip region. 0 would mean a region without rectangles, through which
    // draw_fill lets nothing pass.
    c->nrects = -1;
    // Every plane is checked once here, so that drawing inside the clip
    // rectangle can never reach outside the machine's memory.
    uint32_t plane_bytes = uint32_t(c->bpr) * uint32_t(c->rows);
    for (int i = 0; i < c->depth; i++) {
        uint32_t p = hle_r32(m, bm + BM_PLANES + 4 * uint32_t(i));
        c->plane[i] = draw_ram(m, p, plane_bytes);
        if (!c->plane[i]) {
            amiga_fatal(m, "graphics: plane %d of the BitMap at 0x%06X lies outside RAM (0x%06X)", i, bm, p & 0xFFFFFF);
            return false;
        }
    }
    if (uint32_t layer = hle_r32(m, rp + RP_LAYER)) {
        c->ox = gfx_sext16(hle_r16(m, layer + LR_MINX));
        c->oy = gfx_sext16(hle_r16(m, layer + LR_MINY));
        // The layer can only shrink the clip rectangle, so a layer that hangs over the bitmap's
        // edge is cut there and the plane check above still holds.
        c->clip.x0 = std::max(c->clip.x0, c->ox);
        c->clip.y0 = std::max(c->clip.y0, c->oy);
        c->clip.x1 = std::min(c->clip.x1, gfx_sext16(hle_r16(m, layer + LR_MAXX)));
        c->clip.y1 = std::min(c->clip.y1, gfx_sext16(hle_r16(m, layer + LR_MAXY)));
        if (uint32_t region = hle_r32(m, layer + LR_CLIPREGION)) {
            // These rectangles stay in the layer's coordinates, unlike the clip rectangle, so they
            // are compared before ox and oy are added.
            c->nrects = draw_region_read(m, region, c->rect);
            if (c->nrects < 0) return false;
        }
    }
    return true;
}

void draw_fill(const DrawContext* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pen, bool complement) {
    if (x1 < x0 || y1 < y0) return;
    // Rows outside the clip rectangle are skipped before any work.
    y0 = std::max(y0, c->clip.y0 - c->oy);
    // The clip limits are moved back into layer coordinates here, because y is still counted from
    // the layer's origin.
    y1 = std::min(y1, c->clip.y1 - c->oy);
    if (c->nrects < 0) {
        for (int32_t y = y0; y <= y1; y++) clip_span(c, y, x0, x1, pen, complement);
        return;
    }
    // With a clip region each row is the union of the region's spans on it,
    // merged so that overlapping rectangles never toggle a point twice.
    DrawRect spans[DRAW_MAX_RECTS];
    // Each row first collects the parts of the regions' rectangles that cross it, then sorts and
    // joins them. With no rectangles n stays 0 and the row is left untouched.
    for (int32_t y = y0; y <= y1; y++) {
        int n = 0;
        for (int i = 0; i < c->nrects; i++) {
            const DrawRect& r = c->rect[i];
            if (y < r.y0 || y > r.y1) continue;
            int32_t a = std::max(x0, r.x0), b = std::min(x1, r.x1);
            if (a <= b) spans[n++] = {a, y, b, y};
        }
        // The joining pass looks only at the following span, so it needs them ordered by left
        // edge.
        std::sort(spans, spans + n, [](const DrawRect& p, const DrawRect& q) { return p.x0 < q.x0; });
        for (int i = 0; i < n;) {
            int32_t a = spans[i].x0, b = spans[i].x1;
            // Spans that overlap or just touch are joined: 0 to 9, 10 to 15 and 20 to 25 become 0
            // to 15 and 20 to 25. The maximum is needed because a later span may end inside an
            // earlier one.
            for (i++; i < n && spans[i].x0 <= b + 1; i++) b = std::max(b, spans[i].x1);
            clip_span(c, y, a, b, pen, complement);
        }
    }
}

namespace {

constexpr HleResult DONE = HLE_RETURNED;
// Coordinates arrive in the low word of a register and the high word may hold leftovers, so they
// are sign-extended from 16 bits: 0xFFFF is -1.
int32_t w(uint32_t v) { return gfx_sext16(v); }

HleResult blt_bitmap(Machine* m) {
    uint32_t* d = m->cpu.d;
    uint32_t* a = m->cpu.a;
    // D0 is both the first argument and the result; the arguments are read before the call, so
    // overwriting it afterwards does no harm.
    d[0] = draw_blt_bitmap(m, a[0], w(d[0]), w(d[1]), a[1], w(d[2]), w(d[3]), w(d[4]), w(d[5]), d[6] & 0xFF, d[7] & 0xFF);
    return DONE;
}

// Takes no plane mask from the registers: the RastPort's own mask applies, through the drawing
// context. D0 is left unchanged.
HleResult blt_bitmap_rastport(Machine* m) {
    uint32_t* d = m->cpu.d;
    uint32_t* a = m->cpu.a;
    draw_blt_bitmap_rastport(m, a[0], w(d[0]), w(d[1]), a[1], w(d[2]), w(d[3]), w(d[4]), w(d[5]), d[6] & 0xFF);
    return DONE;
}

// Only stores the low words as the current position, where Draw later starts. It is not clipped,
// so a position outside the bitmap is kept.
HleResult move(Machine* m) {
    hle_w16(m, m->cpu.a[1] + RP_CP_X, m->cpu.d[0]);
    hle_w16(m, m->cpu.a[1] + RP_CP_Y, m->cpu.d[1]);
    return DONE;
}

HleResult rect(Machine* m) {
    uint32_t* d = m->cpu.d;
    rect_fill(m, m->cpu.a[1], w(d[0]), w(d[1]), w(d[2]), w(d[3]));
    return DONE;
}

// A byte of the RastPort set from D0.
template <uint32_t field>
HleResult set_byte(Machine* m) {
    // The field offset is a template argument, so each instance has the plain handler signature
    // the call table expects. The pen and mode setters share this body.
    hle_w8(m, m->cpu.a[1] + field, m->cpu.d[0]);
    return DONE;
}

HleResult clear_region(Machine* m) {  // of NULL: nothing to do
    if (m->cpu.a[0]) draw_clear_region(m, m->cpu.a[0]);
    return DONE;
}

HleResult dispose_region(Machine* m) {
    if (uint32_t r = m->cpu.a[0]) {
        // The rectangles are cleared while the Region still exists, because the pointer to their
        // list lies inside the block freed next.
        draw_clear_region(m, r);
        hle_free(m, r, RG_SIZE);
    }
    return DONE;
}

// Maps each library vector to its handler. Handlers unpack the 68000 registers and write D0 where
// the call has a result.
const HleCall draw_calls[] = {
    HLE_CALL(GFX, BltBitMap, blt_bitmap),
    HLE_CALL(GFX, TextLength, [](Machine* m) {
        m->cpu.d[0] = draw_text_length(m, m->cpu.a[1], m->cpu.a[0], m->cpu.d[0]);
        return DONE;
    }),
    HLE_CALL(GFX, Text, [](Machine* m) { draw_text(m, m->cpu.a[1], m->cpu.a[0], m->cpu.d[0]); return DONE; }),
    HLE_CALL(GFX, SetFont, [](Machine* m) { draw_set_font(m, m->cpu.a[1], m->cpu.a[0]); return DONE; }),
    HLE_CALL(GFX, SetRast, [](Machine* m) { set_rast(m, m->cpu.a[1], m->cpu.d[0] & 0xFF); return DONE; }),
    HLE_CALL(GFX, Move, move),
    HLE_CALL(GFX, Draw, [](Machine* m) { draw_line(m, m->cpu.a[1], w(m->cpu.d[0]), w(m->cpu.d[1])); return DONE; }),
    HLE_CALL(GFX, BltClear, [](Machine* m) { blt_clear(m, m->cpu.a[1], m->cpu.d[0], m->cpu.d[1]); return DONE; }),
    HLE_CALL(GFX, RectFill, rect),
    HLE_CALL(GFX, ReadPixel, [](Machine* m) {
        // A result of -1 becomes 0xFFFFFFFF, so the caller sees -1 in the full register.
        m->cpu.d[0] = uint32_t(read_pixel(m, m->cpu.a[1], w(m->cpu.d[0]), w(m->cpu.d[1])));
        return DONE;
    }),
    HLE_CALL(GFX, WritePixel, [](Machine* m) {
        m->cpu.d[0] = uint32_t(write_pixel(m, m->cpu.a[1], w(m->cpu.d[0]), w(m->cpu.d[1])));
        return DONE;
    }),
    HLE_CALL(GFX, SetAPen, set_byte<RP_FGPEN>),
    HLE_CALL(GFX, SetBPen, set_byte<RP_BGPEN>),
    HLE_CALL(GFX, SetDrMd, set_byte<RP_DRAWMODE>),
    HLE_CALL(GFX, CBump, [](Machine* m) { draw_cbump(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(GFX, CMove, [](Machine* m) { draw_cmove(m, m->cpu.a[1], m->cpu.d[0], m->cpu.d[1]); return DONE; }),
    HLE_CALL(GFX, CWait, [](Machine* m) { draw_cwait(m, m->cpu.a[1], m->cpu.d[0], m->cpu.d[1]); return DONE; }),
    HLE_CALL(GFX, AndRectRegion, [](Machine* m) { region_call(m, "AndRectRegion", 0); return DONE; }),
    HLE_CALL(GFX, OrRectRegion, [](Machine* m) { region_call(m, "OrRectRegion", 1); return DONE; }),
    HLE_CALL(GFX, NewRegion, [](Machine* m) {
        // Cleared memory is already an empty Region, with zero bounds and no rectangle list. If
        // the allocation fails, the caller gets 0.
        m->cpu.d[0] = hle_alloc(m, RG_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        return DONE;
    }),
    HLE_CALL(GFX, ClearRectRegion, [](Machine* m) { region_call(m, "ClearRectRegion", 2); return DONE; }),
    HLE_CALL(GFX, ClearRegion, clear_region),
    HLE_CALL(GFX, DisposeRegion, dispose_region),
    HLE_CALL(GFX, BltBitMapRastPort, blt_bitmap_rastport),
};

}  // namespace

HleResult hle_draw_call(Machine* m, uint32_t offset) { return hle_run_call(m, draw_calls, offset); }
