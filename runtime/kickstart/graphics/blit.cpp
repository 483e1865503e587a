// Rectangle copies with a minterm of source B and destination C: BltBitMap
// word by word in chip RAM, as the blitter would combine them (addresses
// wrap within chip RAM), and BltBitMapRastPort point by point through a
// RastPort's clipping.
#include <algorithm>

#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/mem.h"

namespace {

// The minterm's four B/C terms, as a function of two 16-bit words.
inline uint32_t combine(uint32_t mt, uint32_t b, uint32_t c) {
    // Each high bit of the minterm switches on one term. 0xC0 gives a plain copy of B, 0x30 an
    // inverted copy and 0x60 an exclusive or. The inverted terms also set bits above bit 15, so
    // callers mask the result.
    uint32_t r = 0;
    if (mt & 0x80) r |= b & c;
    if (mt & 0x40) r |= b & ~c;
    if (mt & 0x20) r |= ~b & c;
    if (mt & 0x10) r |= ~b & ~c;
    return r;
}

inline int32_t floor16(int32_t v) { return v >> 4; }  // arithmetic shift: floor for negatives

struct Plane {
    uint32_t base;  // the first byte of row 0
    int32_t bpr;
};

// One plane of the rectangle; backwards when the source lies before the
// destination in memory, so that overlapping copies read before they write.
void blit_plane(Machine* m, Plane s, int32_t xs, int32_t ys, Plane d, int32_t xd, int32_t yd, int32_t w, int32_t h,
                uint32_t mt, bool backwards) {
    // The first and last destination words touched, both included. The loops work on whole
    // destination words, and the mask trims the two ends.
    const int32_t fw = floor16(xd), lw = floor16(xd + w - 1);
    const int32_t shift = xs - xd;
    for (int32_t kk = 0; kk < h; kk++) {
        // Running backwards reverses the rows here and the words within each row below; an overlap
        // on a single row needs the second.
        int32_t k = backwards ? h - 1 - kk : kk;
        uint32_t srow = s.base + uint32_t((ys + k) * s.bpr);
        uint32_t drow = d.base + uint32_t((yd + k) * d.bpr);
        for (int32_t ww = fw; ww <= lw; ww++) {
            int32_t wi = backwards ? lw - (ww - fw) : ww;
            int32_t lo = std::max(xd, wi * 16), hi = std::min(xd + w - 1, wi * 16 + 15);
            // Bit 15 is the leftmost point. With xd 5 and w 20 the points are 5 to 24: word 0 gets
            // mask 0x07FF and word 1 gets 0xFF80.
            uint32_t mask = (0xFFFFu >> (lo - wi * 16)) & (0xFFFFu << (wi * 16 + 15 - hi)) & 0xFFFF;
            // The 16 source points for this word may straddle two words, so both are read and
            // shifted into line. When xs is less than xd this can be negative: -3 becomes word -1,
            // bit 13, which is again -3.
            int32_t sb = wi * 16 + shift;
            uint32_t sa = srow + uint32_t(floor16(sb) * 2);
            uint32_t pair = mem_chip16(m, sa) << 16 | mem_chip16(m, sa + 2);
            uint32_t b = (pair << (sb & 15)) >> 16;
            uint32_t da = drow + uint32_t(wi * 2);
            uint32_t c = mem_chip16(m, da);
            // Points outside the mask keep their old value, so neighbours sharing an edge word are
            // not disturbed.
            mem_chip_write16(m, da, (c & ~mask) | (combine(mt, b, c) & mask));
        }
    }
}

}  // namespace

// Returns the number of planes actually copied. Planes beyond the shallower bitmap's depth and
// planes left out of the mask are not touched or counted.
uint32_t draw_blt_bitmap(Machine* m, uint32_t src, int32_t xs, int32_t ys, uint32_t dst, int32_t xd, int32_t yd,
                         int32_t w, int32_t h, uint32_t minterm, uint32_t mask) {
    if (w <= 0 || h <= 0) return 0;
    int32_t planes = std::min({int32_t(hle_r8(m, src + BM_DEPTH)), int32_t(hle_r8(m, dst + BM_DEPTH)), 8});
    int32_t sbpr = int32_t(hle_r16(m, src + BM_BYTESPERROW)), dbpr = int32_t(hle_r16(m, dst + BM_BYTESPERROW));
    Plane sp[8], dp[8];
    for (int32_t j = 0; j < planes; j++) {
        sp[j] = {hle_r32(m, src + BM_PLANES + 4 * uint32_t(j)), sbpr};
        dp[j] = {hle_r32(m, dst + BM_PLANES + 4 * uint32_t(j)), dbpr};
        // With equal strides the copy direction settles any overlap, so the test below concerns
        // only selected planes of unequal strides.
        if (!(mask >> j & 1) || sbpr == dbpr) continue;
        // Different strides cannot be ordered to read before they write.
        int64_t s0 = int64_t(sp[j].base & 0x7FFFF) + int64_t(ys) * sbpr + (xs >> 3);
        int64_t s1 = int64_t(sp[j].base & 0x7FFFF) + int64_t(ys + h - 1) * sbpr + ((xs + w - 1) >> 3);
        int64_t d0 = int64_t(dp[j].base & 0x7FFFF) + int64_t(yd) * dbpr + (xd >> 3);
        int64_t d1 = int64_t(dp[j].base & 0x7FFFF) + int64_t(yd + h - 1) * dbpr + ((xd + w - 1) >> 3);
        // Both byte ranges include their ends. All planes are tested before the first one is
        // written, so a refusal leaves the destination as it was.
        if (s0 <= d1 && d0 <= s1) {
            amiga_fatal(m, "BltBitMap between overlapping planes of strides %u and %u", uint32_t(sbpr), uint32_t(dbpr));
            return 0;
        }
    }
    uint32_t done = 0;
    for (int32_t j = 0; j < planes; j++) {
        if (!(mask >> j & 1)) continue;
        // Start positions are compared in bits, because source and destination can share a byte.
        // With a stride of 40, moving a plane down one row compares 0 with 320 and so runs
        // backwards.
        int64_t sbit = (int64_t(sp[j].base & 0x7FFFF) + int64_t(ys) * sbpr) * 8 + xs;
        int64_t dbit = (int64_t(dp[j].base & 0x7FFFF) + int64_t(yd) * dbpr) * 8 + xd;
        blit_plane(m, sp[j], xs, ys, dp[j], xd, yd, w, h, minterm, sbpr == dbpr && sbit < dbit);
        done++;
    }
    return done;
}

void draw_blt_bitmap_rastport(Machine* m, uint32_t src, int32_t xs, int32_t ys, uint32_t rp, int32_t xd, int32_t yd,
                              int32_t w, int32_t h, uint32_t minterm) {
    // Static, so each call refills the same context through draw_open and the function must not be
    // entered again while it is drawing.
    static DrawContext c;
    if (!draw_open(m, rp, &c)) return;
    int32_t sdepth = std::min(int32_t(hle_r8(m, src + BM_DEPTH)), 8);
    int32_t sbpr = int32_t(hle_r16(m, src + BM_BYTESPERROW));
    uint32_t splane[8];
    for (int32_t j = 0; j < sdepth; j++) splane[j] = hle_r32(m, src + BM_PLANES + 4 * uint32_t(j));
    for (int32_t k = 0; k < h; k++) {
        for (int32_t i = 0; i < w; i++) {
            int32_t x = xd + i, y = yd + k;
            // Visibility is asked in the RastPort's own coordinates, before the layer origin is
            // added to reach the bitmap.
            if (!draw_visible(&c, x, y)) continue;
            int32_t bx = x + c.ox, by = y + c.oy, sx = xs + i;
            uint32_t at = uint32_t(by * c.bpr + (bx >> 3));
            uint8_t bit = uint8_t(0x80 >> (bx & 7));
            for (int32_t p = 0; p < c.depth; p++) {
                if (!(c.mask >> p & 1)) continue;
                uint32_t b = 0;
                // Destination planes deeper than the source are still written, with B taken as 0,
                // so a plain copy clears them. draw_blt_bitmap leaves such planes alone.
                if (p < sdepth) {
                    uint32_t sa = splane[p] + uint32_t((ys + k) * sbpr + (sx >> 3));
                    // The source address wraps within 512 KB of chip RAM. Bit 7 of a byte is its
                    // leftmost point, hence the 7 minus the column.
                    b = (m->chip[sa & 0x7FFFF] >> (7 - (sx & 7))) & 1;
                }
                uint8_t* d = c.plane[p] + at;
                uint32_t cbit = (*d & bit) ? 1 : 0;
                // Only bit 0 of the result counts, since combine's inverted terms fill the higher
                // bits.
                if (combine(minterm, b, cbit) & 1) *d |= bit;
                else *d &= uint8_t(~bit);
            }
        }
    }
}
