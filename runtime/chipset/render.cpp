// Drawing one line from its record: the line is cut where its inputs
// change, and each part is drawn with the inputs it had: the single
// playfield (low or high resolution, one to six planes, extra half-bright),
// the display window, and the sprites over it. Hold-and-modify and dual
// playfield are in render_modes.cpp.
#include <cstring>

#include "runtime/chipset/regs.h"
#include "runtime/chipset/render.h"

namespace {

int plane_count(uint16_t bplcon0) {
    int n = custom_planes(bplcon0);
    return n == 7 ? 6 : n;
}

bool in_window(const RenderRegs& r, int line) {
    int bottom = (r.diwstop >> 8) + (r.diwstop & 0x8000 ? 0 : 0x100);
    return line >= r.diwstrt >> 8 && line < bottom;
}

// Bit patterns spread to bytes, so one lookup places a plane's bit in 8
// (low resolution) or 4 (each high-resolution half) pixels at once. Byte j
// of a value (in memory order) is the pixel at x + j.
struct PlaneTables {
    uint64_t lores[256];  // bit 7 - j of the index -> byte j
    uint32_t even[256];   // bit 7 - 2j -> byte j: the first halves
    uint32_t odd[256];    // bit 6 - 2j -> byte j: the second halves
};

constexpr PlaneTables make_plane_tables() {
    PlaneTables t{};
    for (int b = 0; b < 256; b++) {
        for (int j = 0; j < 8; j++) t.lores[b] |= uint64_t(b >> (7 - j) & 1) << (8 * j);
        for (int j = 0; j < 4; j++) {
            t.even[b] |= uint32_t(b >> (7 - 2 * j) & 1) << (8 * j);
            t.odd[b] |= uint32_t(b >> (6 - 2 * j) & 1) << (8 * j);
        }
    }
    return t;
}
constexpr PlaneTables plane_tables = make_plane_tables();

// The 16 bits of a plane's line from bit i on (bit i highest); bits past
// the fetched words read as 0.
inline uint32_t plane_bits(const uint16_t* w, int words, int i) {
    int k = i >> 4;
    uint32_t pair = uint32_t(w[k]) << 16 | (k + 1 < words ? w[k + 1] : 0u);
    return pair >> (16 - (i & 15)) & 0xFFFF;
}

inline void or64(uint8_t* p, uint64_t v) {
    uint64_t old;
    std::memcpy(&old, p, 8);
    old |= v;
    std::memcpy(p, &old, 8);
}

inline void put_pair(uint32_t* out, uint32_t first, uint32_t second) {
    uint64_t v = uint64_t(first) | uint64_t(second) << 32;
    std::memcpy(out, &v, 8);
}

// A line being drawn: its record, the inputs of the part at hand, the
// hold-and-modify colour carried from part to part, and the line buffer.
struct Drawing {
    const RenderLine& l;
    RenderRegs r;
    uint32_t hold;
    uint32_t (*out)[2];
};

// Playfield indices of positions [a, b) into idx (first half) and idx2
// (second high-resolution half), one plane at a time, 8 positions a step.
// Both arrays have 8 bytes of room past b.
void playfield_run(const Drawing& g, int a, int b, uint8_t* idx, uint8_t* idx2) {
    const RenderRegs& r = g.r;
    const RenderLine& l = g.l;
    std::memset(idx + a, 0, size_t(b - a));
    std::memset(idx2 + a, 0, size_t(b - a));
    int planes = plane_count(r.bplcon0);
    if (r.fetch_state != 1 || planes == 0) return;
    bool hires = custom_hires(r.bplcon0);
    int mask = hires ? 7 : 15;
    int s1 = ((r.bplcon1 & 0xF) - l.scroll_delay) & mask;
    int s2 = ((r.bplcon1 >> 4 & 0xF) - l.scroll_delay) & mask;
    int words = l.fetch_words, bits = 16 * words;
    const PlaneTables& t = plane_tables;
    for (int k = 0; k < planes; k++) {
        const uint16_t* w = l.planes[k];
        int base = l.pix_start + (k & 1 ? s2 : s1);
        int span = hires ? bits / 2 : bits;
        int lo = a > base ? a : base, hi = b < base + span ? b : base + span;
        for (int x = lo; x < hi; x += 8) {
            int n = hi - x < 8 ? hi - x : 8;
            uint32_t keep = 0xFF00u >> n & 0xFF;  // the first n of 8 pixels
            if (!hires) {
                uint32_t byte = plane_bits(w, words, x - base) >> 8 & keep;
                if (byte) or64(idx + x, t.lores[byte] << k);
                continue;
            }
            uint32_t v = plane_bits(w, words, 2 * (x - base));
            if (!v) continue;
            uint32_t h = v >> 8, lo8 = v & 0xFF;
            uint64_t first = uint64_t(t.even[h]) | uint64_t(t.even[lo8]) << 32;
            uint64_t second = uint64_t(t.odd[h]) | uint64_t(t.odd[lo8]) << 32;
            uint64_t cut = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
            or64(idx + x, (first & cut) << k);
            or64(idx2 + x, (second & cut) << k);
        }
    }
}

// The 2-bit pixel of a sprite at x, its pattern covering h+1..h+16.
inline int sprite_pixel(const RenderSprite& s, int h, int x) {
    unsigned i = unsigned(x - h - 1);
    if (i >= 16) return 0;
    return (s.data >> (15 - i) & 1) | (s.datb >> (15 - i) & 1) << 1;
}

int sprite_start(const RenderSprite& s) { return (s.pos & 0xFF) * 2 + (s.ctl & 1); }

// Sprite colour indices (16-31, 0 for none) and pair numbers over
// positions [a, b), plain and attached pairs with their fixed priority;
// returns 0, leaving them unset, when no sprite shows.
int sprite_run(const RenderRegs& r, int a, int b, uint8_t* sidx, uint8_t* spair) {
    unsigned vis = r.sprites_on ? unsigned(r.armed & ~r.hidden) : 0u;
    if (!vis) return 0;
    bool any = false;
    // Pairs from last to first, so that a lower pair's pixel overwrites.
    for (int k = 3; k >= 0; k--) {
        const RenderSprite& ev = r.spr[2 * k];
        const RenderSprite& od = r.spr[2 * k + 1];
        unsigned pv = vis >> (2 * k) & 3;
        if (!pv) continue;
        int he = sprite_start(ev), ho = sprite_start(od);
        bool attached = od.ctl & 0x80;
        // A hidden sprite hides the whole of an attached pair.
        if (attached && (r.hidden >> (2 * k) & 3)) continue;
        int lo = b, hi = a;
        if (pv & 1) { lo = he + 1; hi = he + 17; }
        if (pv & 2) { lo = lo < ho + 1 ? lo : ho + 1; hi = hi > ho + 17 ? hi : ho + 17; }
        if (lo < a) lo = a;
        if (hi > b) hi = b;
        if (lo >= hi) continue;
        if (!any) {
            std::memset(sidx + a, 0, size_t(b - a));
            any = true;
        }
        for (int x = lo; x < hi; x++) {
            int e = pv & 1 ? sprite_pixel(ev, he, x) : 0;
            int o = pv & 2 ? sprite_pixel(od, ho, x) : 0;
            int c;
            if (attached) c = o * 4 + e ? 16 + o * 4 + e : 0;
            else c = e ? 16 + 4 * k + e : o ? 16 + 4 * k + o : 0;
            if (c) { sidx[x] = uint8_t(c); spair[x] = uint8_t(k); }
        }
    }
    return any;
}

inline uint32_t playfield_colour(const RenderRegs& r, int p) {
    return p < 32 ? r.colour[p] : (r.colour[p & 31] >> 1) & 0x777777;
}

// Hold-and-modify or dual playfield over the window's part [a, b) of a part
// of the line that begins at x0. Both set: dual playfield.
void draw_mode(Drawing& g, int x0, int a, int b, uint8_t* idx, uint8_t* idx2, uint8_t* sidx, uint8_t* spair) {
    const RenderRegs& r = g.r;
    RenderIndices in{idx, idx2, nullptr, spair};
    if (r.bplcon0 & BPLCON0_DBLPF) {
        playfield_run(g, a, b, idx, idx2);
        if (sprite_run(r, a, b, sidx, spair)) in.sidx = sidx;
        render_dual(r, a, b, in, g.out);
        return;
    }
    // The hold starts as the border colour at the window's left edge; the
    // line's first part also decodes the window's part that lies left of
    // the shown positions.
    int hs = r.diwstrt & 0xFF, from = a;
    if (hs >= x0 || x0 == RENDER_FIRST_X) {
        g.hold = r.colour[0];
        from = hs < a ? hs : a;
    }
    playfield_run(g, from, b, idx, idx2);
    if (sprite_run(r, a, b, sidx, spair)) in.sidx = sidx;
    render_ham(r, &g.hold, from, a, b, in, g.out);
}

// Positions [x0, x1) with the inputs at hand.
void draw(Drawing& g, int x0, int x1) {
    const RenderRegs& r = g.r;
    uint32_t (*out)[2] = g.out;
    uint32_t c0 = r.colour[0];
    int a = x1, b = x1;
    if (in_window(r, g.l.line)) {
        int hs = r.diwstrt & 0xFF, he = (r.diwstop & 0xFF) + 256;
        a = hs < x0 ? x0 : hs > x1 ? x1 : hs;
        b = he < a ? a : he > x1 ? x1 : he;
    }
    for (int x = x0; x < a; x++) put_pair(out[x], c0, c0);
    for (int x = b; x < x1; x++) put_pair(out[x], c0, c0);
    if (a >= b) return;
    uint8_t idx[RENDER_END_X + 8], idx2[RENDER_END_X + 8], sidx[RENDER_END_X], spair[RENDER_END_X];
    if (r.bplcon0 & (BPLCON0_HAM | BPLCON0_DBLPF)) {
        draw_mode(g, x0, a, b, idx, idx2, sidx, spair);
        return;
    }
    // The colours of the indices the current planes can make.
    uint32_t pal[64];
    int n = 1 << (r.fetch_state == 1 ? plane_count(r.bplcon0) : 0);
    for (int p = 0; p < n; p++) pal[p] = playfield_colour(r, p);
    playfield_run(g, a, b, idx, idx2);
    bool hires = custom_hires(r.bplcon0);
    if (!sprite_run(r, a, b, sidx, spair)) {
        if (hires) {
            for (int x = a; x < b; x++) put_pair(out[x], pal[idx[x]], pal[idx2[x]]);
        } else {
            for (int x = a; x < b; x++) put_pair(out[x], pal[idx[x]], pal[idx[x]]);
        }
        return;
    }
    int pf2p = int(r.bplcon2 & BPLCON2_PF2P) >> 3;
    for (int x = a; x < b; x++) {
        int s = sidx[x];
        bool front = s && spair[x] < pf2p;
        int p = idx[x];
        out[x][0] = s && (front || !p) ? r.colour[s] : pal[p];
        if (hires) {
            int p2 = idx2[x];
            out[x][1] = s && (front || !p2) ? r.colour[s] : pal[p2];
        } else {
            out[x][1] = out[x][0];
        }
    }
}

}  // namespace

void render_apply(RenderRegs& r, const RenderChange& c) {
    uint32_t reg = c.reg, v = c.value;
    if (reg >= COLOR00 && reg <= COLOR31) {
        r.colour[(reg - COLOR00) >> 1] = v;
        return;
    }
    if (reg >= SPR0POS && reg <= SPR7DATB) {
        int n = int(reg - SPR0POS) >> 3;
        RenderSprite& s = r.spr[n];
        uint8_t bit = uint8_t(1u << n);
        switch (reg & 6) {
        case 0: s.pos = uint16_t(v); break;
        case 2: s.ctl = uint16_t(v); r.armed &= uint8_t(~bit); break;
        case 4: s.data = uint16_t(v); r.armed |= bit; break;
        default: s.datb = uint16_t(v); break;
        }
        return;
    }
    switch (reg) {
    case BPLCON0: r.bplcon0 = uint16_t(v); return;
    case BPLCON1: r.bplcon1 = uint16_t(v); return;
    case BPLCON2: r.bplcon2 = uint16_t(v); return;
    case DIWSTRT: r.diwstrt = uint16_t(v); return;
    case DIWSTOP: r.diwstop = uint16_t(v); return;
    case RENDER_FETCH: r.fetch_state = int16_t(v); return;
    case RENDER_SHOWN:
        r.sprites_on = uint8_t(v & 0xFF);
        r.hidden = uint8_t(v >> 8);
        return;
    default: return;
    }
}

void render_draw(const RenderLine& l, uint32_t* frame_row) {
    uint32_t buf[RENDER_END_X][2];
    // The hold-and-modify colour starts every line as the border colour.
    Drawing g{l, *l.start, l.start->colour[0], buf};
    int x = RENDER_FIRST_X, i = 0;
    while (x < RENDER_END_X) {
        while (i < l.changes && l.change[i].x <= x) render_apply(g.r, l.change[i++]);
        int next = i < l.changes && l.change[i].x < RENDER_END_X ? l.change[i].x : RENDER_END_X;
        draw(g, x, next);
        x = next;
    }
    std::memcpy(frame_row, &buf[RENDER_FIRST_X][0], sizeof(uint32_t) * RENDER_FRAME_W);
}
