// Rectangle regions: a Region's bounds and its list of RegionRectangles
// relative to them, rebuilt whole by each and/or/clear operation, in the
// order the pieces are made.
#include <algorithm>

#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"

namespace {

// Corners are inclusive, so a rectangle with x1 equal to x0 is still one pixel wide and not empty.
bool empty(const DrawRect& r) { return r.x1 < r.x0 || r.y1 < r.y0; }

// The parts of r outside c: above, below, left, right.
int cut(const DrawRect& r, const DrawRect& c, DrawRect* out) {
    // Without an overlap r stays whole; the splits below would otherwise make pieces reaching
    // outside r.
    if (c.x0 > r.x1 || c.x1 < r.x0 || c.y0 > r.y1 || c.y1 < r.y0) {
        out[0] = r;
        return 1;
    }
    int n = 0;
    // Left and right pieces span just the rows shared with c, so no piece overlaps another.
    // Cutting (3,3)-(5,5) from (0,0)-(9,9) gives (0,0)-(9,2), (0,6)-(9,9), (0,3)-(2,5) and
    // (6,3)-(9,5).
    int32_t top = std::max(r.y0, c.y0), bottom = std::min(r.y1, c.y1);
    if (c.y0 > r.y0) out[n++] = {r.x0, r.y0, r.x1, c.y0 - 1};
    if (c.y1 < r.y1) out[n++] = {r.x0, c.y1 + 1, r.x1, r.y1};
    if (c.x0 > r.x0) out[n++] = {r.x0, top, c.x0 - 1, bottom};
    if (c.x1 < r.x1) out[n++] = {c.x1 + 1, top, r.x1, bottom};
    return n;
}

void free_rects(Machine* m, uint32_t region) {
    uint32_t steps = 0;
    for (uint32_t rr = hle_r32(m, region + RG_REGIONRECTANGLE); rr && hle_walk(m, &steps, region);) {
        // The link is read before its node is freed.
        uint32_t next = hle_r32(m, rr + RR_NEXT);
        hle_free(m, rr, RR_SIZE);
        rr = next;
    }
    hle_w32(m, region + RG_REGIONRECTANGLE, 0);
}

}  // namespace

void draw_clear_region(Machine* m, uint32_t region) {
    free_rects(m, region);
    for (uint32_t i = 0; i < 8; i += 2) hle_w16(m, region + i, 0);
}

void draw_region_op(Machine* m, uint32_t region, uint32_t rectangle, int op) {
    // One old rectangle leaves at most four pieces, and "or" adds one more, so out cannot overflow
    // before the limit is checked.
    DrawRect old[DRAW_MAX_RECTS], out[4 * DRAW_MAX_RECTS + 1];
    int n = draw_region_read(m, region, old);
    if (n < 0) return;
    DrawRect c = {gfx_sext16(hle_r16(m, rectangle + RECT_MINX)), gfx_sext16(hle_r16(m, rectangle + RECT_MINY)),
                  gfx_sext16(hle_r16(m, rectangle + RECT_MAXX)), gfx_sext16(hle_r16(m, rectangle + RECT_MAXY))};
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (op == 0) {
            DrawRect r = {std::max(old[i].x0, c.x0), std::max(old[i].y0, c.y0), std::min(old[i].x1, c.x1),
                          std::min(old[i].y1, c.y1)};
            if (!empty(r)) out[count++] = r;
        } else {
            // "or" also cuts c out of the old rectangles first, so adding c whole afterwards
            // creates no overlap.
            count += cut(old[i], c, out + count);
        }
    }
    if (op == 1 && !empty(c)) out[count++] = c;
    // Checked before the old list is freed, so a refused operation leaves the region as it was.
    if (count > DRAW_MAX_RECTS) {
        amiga_fatal(m, "graphics: a Region of more than %d rectangles", DRAW_MAX_RECTS);
        return;
    }
    free_rects(m, region);
    // A result without rectangles gets all-zero bounds, as after draw_clear_region.
    DrawRect b = {0, 0, 0, 0};
    if (count) b = out[0];
    for (int i = 1; i < count; i++)
        b = {std::min(b.x0, out[i].x0), std::min(b.y0, out[i].y0), std::max(b.x1, out[i].x1), std::max(b.y1, out[i].y1)};
    hle_w16(m, region + RG_BOUNDS + RECT_MINX, uint32_t(b.x0));
    hle_w16(m, region + RG_BOUNDS + RECT_MINY, uint32_t(b.y0));
    hle_w16(m, region + RG_BOUNDS + RECT_MAXX, uint32_t(b.x1));
    hle_w16(m, region + RG_BOUNDS + RECT_MAXY, uint32_t(b.y1));
    uint32_t prev = 0;
    for (int i = 0; i < count; i++) {
        uint32_t rr = hle_alloc(m, RR_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!rr) {
            amiga_fatal(m, "graphics: no memory for a RegionRectangle");
            return;
        }
        hle_w32(m, rr + RR_PREV, prev);
        // Stored relative to the bounds: with bounds starting at (10,5), a piece (10,20)-(19,29)
        // becomes (0,15)-(9,24).
        hle_w16(m, rr + RR_BOUNDS + RECT_MINX, uint32_t(out[i].x0 - b.x0));
        hle_w16(m, rr + RR_BOUNDS + RECT_MINY, uint32_t(out[i].y0 - b.y0));
        hle_w16(m, rr + RR_BOUNDS + RECT_MAXX, uint32_t(out[i].x1 - b.x0));
        hle_w16(m, rr + RR_BOUNDS + RECT_MAXY, uint32_t(out[i].y1 - b.y0));
        // The first node hangs from the region itself, later ones from their predecessor;
        // MEMF_CLEAR leaves the last node's next link zero.
        hle_w32(m, prev ? prev + RR_NEXT : region + RG_REGIONRECTANGLE, rr);
        prev = rr;
    }
}
