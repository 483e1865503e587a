// The display: bitplane DMA and the single playfield (low or high
// resolution, one to six planes, extra half-bright), the display window and
// interlace. A line is drawn lazily into a line buffer, up to the position
// where a register changes and at the line's end, so mid-line changes land
// on their pixel; finished lines go to the frame buffer. Sprites are in
// denise_sprites.cpp, hold-and-modify and dual playfield in denise_modes.cpp.
#include "runtime/chipset/denise.h"

#include <cstring>

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"

namespace {

constexpr int FIRST_X = 120;   // first line-buffer position copied to the frame
constexpr int END_X = 456;     // one past the last position a line can draw
constexpr int FIRST_LINE = 25; // first beam line in the frame
static_assert(sizeof(DeniseCache::pixels[0][0]) == sizeof(uint32_t) * AMIGA_FRAME_W);

int plane_count(uint16_t bplcon0) {
    int n = custom_planes(bplcon0);
    return n == 7 ? 6 : n;
}

int window_top(const DeniseState& d) { return d.diwstrt >> 8; }
int window_bottom(const DeniseState& d) {
    return (d.diwstop >> 8) + (d.diwstop & 0x8000 ? 0 : 0x100);
}
bool line_in_window(const DeniseState& d) {
    return d.line >= window_top(d) && d.line < window_bottom(d);
}

// The first data-fetch slot of a line and the words each 8-clock group
// fetches per plane.
int fetch_start(const DeniseState& d, int* words_per_group) {
    if (custom_hires(d.bplcon0)) {
        *words_per_group = 2;
        return (d.ddfstrt + 7) & 0xF8;
    }
    *words_per_group = 1;
    return d.ddfstrt & 0xFC;
}

// Decides the line's bitplane fetch once the beam reaches the data-fetch
// start, and reads the whole line's words at that moment.
void fetch(Machine* m, DeniseState& d, int hpos) {
    int wpg;
    int start = fetch_start(d, &wpg);
    if (hpos < start) return;
    d.fetch_state = -1;
    int planes = plane_count(d.bplcon0);
    int stop = d.ddfstop & 0xFC;
    if (!custom_dma_on(m->paula.dmacon, DMACON_BPLEN) || planes == 0 || !line_in_window(d) || stop < start) return;
    int words = wpg * ((stop - start + 7) / 8 + 1);
    if (words > 64) words = 64;
    d.fetch_words = words;
    for (int k = 0; k < planes; k++) {
        uint32_t p = d.bplpt[k];
        uint32_t at = p & (AMIGA_CHIP_SIZE - 2);
        if (at + 2 * uint32_t(words) <= AMIGA_CHIP_SIZE) {
            // The usual case, a run that does not wrap: a loop the compiler
            // turns into wide byte swaps.
            const uint8_t* src = m->chip + at;
            uint16_t* dst = d.planes[k];
            for (int w = 0; w < words; w++) dst[w] = uint16_t(src[2 * w] << 8 | src[2 * w + 1]);
        } else {
            for (int w = 0; w < words; w++) d.planes[k][w] = uint16_t(mem_chip16(m, p + 2 * uint32_t(w)));
        }
        d.bplpt[k] = (p + 2 * uint32_t(words)) & 0x1FFFFE;
    }
    for (int k = planes; k < 6; k++) std::memset(d.planes[k], 0, sizeof(uint16_t) * size_t(words));
    d.fetch_end = start + words / wpg * 8;
    if (wpg == 1) {
        d.pix_start = 2 * (d.ddfstrt & 0xFC) + 17;
        d.scroll_delay = d.ddfstrt & 4 ? 8 : 0;
    } else {
        d.pix_start = 2 * (d.ddfstrt & 0xFC) + 9;
        d.scroll_delay = 0;
    }
    d.fetch_state = 1;
}

void add_modulos(DeniseState& d) {
    int planes = plane_count(d.bplcon0);
    for (int k = 0; k < planes; k++)
        d.bplpt[k] = uint32_t(int64_t(d.bplpt[k]) + (k & 1 ? d.bpl2mod : d.bpl1mod)) & 0x1FFFFE;
    d.fetch_end = -1;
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

// Playfield indices of positions [a, b) into idx (first half) and idx2
// (second high-resolution half), one plane at a time, 8 positions a step.
// Both arrays have 8 bytes of room past b.
void playfield_run(const DeniseState& d, int a, int b, uint8_t* idx, uint8_t* idx2) {
    std::memset(idx + a, 0, size_t(b - a));
    std::memset(idx2 + a, 0, size_t(b - a));
    int planes = plane_count(d.bplcon0);
    if (d.fetch_state != 1 || planes == 0) return;
    bool hires = custom_hires(d.bplcon0);
    int mask = hires ? 7 : 15;
    int s1 = ((d.bplcon1 & 0xF) - d.scroll_delay) & mask;
    int s2 = ((d.bplcon1 >> 4 & 0xF) - d.scroll_delay) & mask;
    int words = d.fetch_words, bits = 16 * words;
    const PlaneTables& t = plane_tables;
    for (int k = 0; k < planes; k++) {
        const uint16_t* w = d.planes[k];
        int base = d.pix_start + (k & 1 ? s2 : s1);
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
            uint32_t h = v >> 8, l = v & 0xFF;
            uint64_t first = uint64_t(t.even[h]) | uint64_t(t.even[l]) << 32;
            uint64_t second = uint64_t(t.odd[h]) | uint64_t(t.odd[l]) << 32;
            uint64_t cut = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
            or64(idx + x, (first & cut) << k);
            or64(idx2 + x, (second & cut) << k);
        }
    }
}

inline uint32_t playfield_colour(const DeniseState& d, int p) {
    return p < 32 ? d.colour[p] : (d.colour[p & 31] >> 1) & 0x777777;
}

// The colours of the indices the current planes can make.
int build_palette(const DeniseState& d, uint32_t* pal) {
    int planes = d.fetch_state == 1 ? plane_count(d.bplcon0) : 0;
    int n = 1 << planes;
    for (int p = 0; p < n; p++) pal[p] = playfield_colour(d, p);
    return n;
}

inline void put_pair(uint32_t* out, uint32_t first, uint32_t second) {
    uint64_t v = uint64_t(first) | uint64_t(second) << 32;
    std::memcpy(out, &v, 8);
}

// Hold-and-modify or dual playfield over the window's part [a, b) of a run
// that begins at x0. Both set: dual playfield.
void draw_mode(Machine* m, DeniseState& d, int x0, int a, int b, uint8_t* idx, uint8_t* idx2, uint8_t* sidx,
               uint8_t* spair) {
    DeniseIndices in{idx, idx2, nullptr, spair};
    if (d.bplcon0 & BPLCON0_DBLPF) {
        playfield_run(d, a, b, idx, idx2);
        if (denise_sprite_run(m, a, b, sidx, spair)) in.sidx = sidx;
        denise_draw_dual(d, a, b, in, d.linebuf);
        return;
    }
    // The hold starts each line as the border colour at the window's left
    // edge; the line's first run also decodes the window's part that lies
    // left of the shown positions.
    int hs = d.diwstrt & 0xFF, from = a;
    uint32_t& hold = m->denise_cache.ham_hold;
    if (hs >= x0 || x0 == FIRST_X) {
        hold = d.colour[0];
        from = hs < a ? hs : a;
    }
    playfield_run(d, from, b, idx, idx2);
    if (denise_sprite_run(m, a, b, sidx, spair)) in.sidx = sidx;
    denise_draw_ham(d, &hold, from, a, b, in, d.linebuf);
}

void draw(Machine* m, DeniseState& d, int x0, int x1) {
    uint32_t (*out)[2] = d.linebuf;
    uint32_t c0 = d.colour[0];
    int a = x1, b = x1;
    if (line_in_window(d)) {
        int hs = d.diwstrt & 0xFF, he = (d.diwstop & 0xFF) + 256;
        a = hs < x0 ? x0 : hs > x1 ? x1 : hs;
        b = he < a ? a : he > x1 ? x1 : he;
    }
    for (int x = x0; x < a; x++) put_pair(out[x], c0, c0);
    for (int x = b; x < x1; x++) put_pair(out[x], c0, c0);
    if (a >= b) return;
    uint8_t idx[END_X + 8], idx2[END_X + 8], sidx[END_X], spair[END_X];
    if (d.bplcon0 & (BPLCON0_HAM | BPLCON0_DBLPF)) {
        draw_mode(m, d, x0, a, b, idx, idx2, sidx, spair);
        return;
    }
    uint32_t pal[64];
    build_palette(d, pal);
    playfield_run(d, a, b, idx, idx2);
    bool hires = custom_hires(d.bplcon0);
    if (!denise_sprite_run(m, a, b, sidx, spair)) {
        if (hires) {
            for (int x = a; x < b; x++) put_pair(out[x], pal[idx[x]], pal[idx2[x]]);
        } else {
            for (int x = a; x < b; x++) put_pair(out[x], pal[idx[x]], pal[idx[x]]);
        }
        return;
    }
    int pf2p = int(d.bplcon2 & BPLCON2_PF2P) >> 3;
    for (int x = a; x < b; x++) {
        int s = sidx[x];
        bool front = s && spair[x] < pf2p;
        int p = idx[x];
        out[x][0] = s && (front || !p) ? d.colour[s] : pal[p];
        if (hires) {
            int p2 = idx2[x];
            out[x][1] = s && (front || !p2) ? d.colour[s] : pal[p2];
        } else {
            out[x][1] = out[x][0];
        }
    }
}

// The drawing inputs of positions [x0, x1) as they stand now.
void record_run(const Machine* m, const DeniseState& d, DeniseRun& r, int x0, int x1) {
    std::memset(&r, 0, sizeof r);  // keys are compared as bytes
    r.x0 = int16_t(x0);
    r.x1 = int16_t(x1);
    r.bplcon0 = d.bplcon0;
    r.bplcon1 = d.bplcon1;
    r.bplcon2 = d.bplcon2;
    r.diwstrt = d.diwstrt;
    r.diwstop = d.diwstop;
    r.fetch_state = int16_t(d.fetch_state);
    r.visible = uint32_t(m->sprites_on != 0) | uint32_t(m->hide_pointer != 0) << 1;
    std::memcpy(r.colour, d.colour, sizeof r.colour);
    if (!m->sprites_on) return;
    for (int n = 0; n < 8; n++) {
        const DeniseSprite& s = d.sprite[n];
        if (!s.armed) continue;
        r.armed[n] = 1;
        r.spr[n][0] = s.spr_pos;
        r.spr[n][1] = s.spr_ctl;
        r.spr[n][2] = s.spr_data;
        r.spr[n][3] = s.spr_datb;
    }
}

// Draws the recorded runs with the inputs each had, then puts the present
// ones back.
void replay(Machine* m, DeniseState& d, const DeniseLineKey& k) {
    if (k.runs <= 0) return;
    const uint16_t con0 = d.bplcon0, con1 = d.bplcon1, con2 = d.bplcon2, strt = d.diwstrt, stop = d.diwstop;
    const int32_t fetch_state = d.fetch_state;
    uint32_t colour[32];
    DeniseSprite sprite[8];
    std::memcpy(colour, d.colour, sizeof colour);
    std::memcpy(sprite, d.sprite, sizeof sprite);
    for (int i = 0; i < k.runs; i++) {
        const DeniseRun& r = k.run[i];
        d.bplcon0 = r.bplcon0;
        d.bplcon1 = r.bplcon1;
        d.bplcon2 = r.bplcon2;
        d.diwstrt = r.diwstrt;
        d.diwstop = r.diwstop;
        d.fetch_state = r.fetch_state;
        std::memcpy(d.colour, r.colour, sizeof colour);
        for (int n = 0; n < 8; n++) {
            DeniseSprite& s = d.sprite[n];
            s.armed = r.armed[n];
            s.spr_pos = r.spr[n][0];
            s.spr_ctl = r.spr[n][1];
            s.spr_data = r.spr[n][2];
            s.spr_datb = r.spr[n][3];
        }
        draw(m, d, r.x0, r.x1);
    }
    d.bplcon0 = con0;
    d.bplcon1 = con1;
    d.bplcon2 = con2;
    d.diwstrt = strt;
    d.diwstop = stop;
    d.fetch_state = fetch_state;
    std::memcpy(d.colour, colour, sizeof colour);
    std::memcpy(d.sprite, sprite, sizeof sprite);
}

// Takes what the beam has passed. Nothing that the drawing reads changes
// except through denise_write or at the line's end, so the scheduler's many
// small steps only move draw_to, and a line has a few runs. They are drawn
// at the line's end; a line with too many is drawn as it goes.
void flush(Machine* m, DeniseState& d) {
    if (d.render_x < FIRST_X) d.render_x = FIRST_X;
    if (d.draw_to <= d.render_x) return;
    DeniseLineKey& k = m->denise_cache.current;
    if (k.runs >= 0 && k.runs < DENISE_RUNS) {
        record_run(m, d, k.run[k.runs++], d.render_x, d.draw_to);
    } else {
        if (k.runs > 0) replay(m, d, k);
        k.runs = -1;
        draw(m, d, d.render_x, d.draw_to);
    }
    d.render_x = d.draw_to;
}

// Completes the line's key with the fetched words its runs show.
void finish_key(const DeniseState& d, DeniseLineKey& k) {
    bool fetched = false;
    for (int i = 0; i < k.runs; i++) fetched |= k.run[i].fetch_state == 1;
    if (!fetched) {
        k.fetch_words = k.pix_start = k.scroll_delay = 0;
        return;
    }
    k.fetch_words = d.fetch_words;
    k.pix_start = d.pix_start;
    k.scroll_delay = d.scroll_delay;
    for (int p = 0; p < 6; p++) std::memcpy(k.planes[p], d.planes[p], sizeof(uint16_t) * size_t(d.fetch_words));
}

bool same_key(const DeniseLineKey& a, const DeniseLineKey& b) {
    if (a.runs <= 0 || a.runs != b.runs || a.fetch_words != b.fetch_words || a.pix_start != b.pix_start ||
        a.scroll_delay != b.scroll_delay)
        return false;
    if (std::memcmp(a.run, b.run, sizeof(DeniseRun) * size_t(a.runs)) != 0) return false;
    for (int p = 0; p < 6; p++)
        if (std::memcmp(a.planes[p], b.planes[p], sizeof(uint16_t) * size_t(a.fetch_words)) != 0) return false;
    return true;
}

void store_key(DeniseLineKey& slot, const DeniseLineKey& k) {
    slot.runs = k.runs;
    slot.fetch_words = k.fetch_words;
    slot.pix_start = k.pix_start;
    slot.scroll_delay = k.scroll_delay;
    std::memcpy(slot.run, k.run, sizeof(DeniseRun) * size_t(k.runs));
    for (int p = 0; p < 6; p++) std::memcpy(slot.planes[p], k.planes[p], sizeof(uint16_t) * size_t(k.fetch_words));
}

void set_pointer_word(uint32_t& ptr, uint32_t reg, uint32_t v) {
    if (!(reg & 2)) ptr = (ptr & 0xFFFF) | (v & 0x1F) << 16;
    else ptr = (ptr & 0x1F0000) | (v & 0xFFFE);
}

}  // namespace

void denise_write(Machine* m, uint32_t reg, uint32_t value) {
    DeniseState& d = m->denise;
    flush(m, d);
    uint16_t v = uint16_t(value);
    if (reg >= BPL1PTH && reg <= BPL6PTL) { set_pointer_word(d.bplpt[(reg - BPL1PTH) >> 2], reg, v); return; }
    if (reg >= SPR0PTH && reg <= SPR7PTL) {
        set_pointer_word(d.sprite[(reg - SPR0PTH) >> 2].spr_ptr, reg, v);
        return;
    }
    if (reg >= SPR0POS && reg <= SPR7DATB) { denise_sprite_write(m, reg, v); return; }
    if (reg >= COLOR00 && reg <= COLOR31) {
        d.colour[(reg - COLOR00) >> 1] = (v & 0xF00u) * 0x1100 | (v & 0x0F0u) * 0x110 | (v & 0x00Fu) * 0x11;
        return;
    }
    switch (reg) {
    case DIWSTRT: d.diwstrt = v; return;
    case DIWSTOP: d.diwstop = v; return;
    case DDFSTRT: d.ddfstrt = v; return;
    case DDFSTOP: d.ddfstop = v; return;
    case BPLCON0: d.bplcon0 = v; return;
    case BPLCON1: d.bplcon1 = v; return;
    case BPLCON2: d.bplcon2 = v; return;
    case BPL1MOD: d.bpl1mod = int16_t(v); return;
    case BPL2MOD: d.bpl2mod = int16_t(v); return;
    default:
        amiga_log_once(m, 0x90000000 | reg, "display register 0x%03X write ignored", reg);
        return;
    }
}

void denise_boot(Machine* m) {
    DeniseState& d = m->denise;
    d.diwstrt = 0x2C81;
    d.diwstop = 0x2CC1;
    d.ddfstrt = 0x38;
    d.ddfstop = 0xD0;
}

void denise_begin_frame(Machine* m) {
    DeniseState& d = m->denise;
    d.capture_phase = d.lace ? d.lof_toggle : 0;
    d.lace = (d.bplcon0 & BPLCON0_LACE) ? 1 : 0;
    if (d.lace) d.lof_toggle ^= 1;
}

void denise_begin_line(Machine* m, int line) {
    DeniseState& d = m->denise;
    d.line = line;
    d.fetch_state = 0;
    d.fetch_end = -1;
    d.render_x = 0;
    d.draw_to = 0;
    if (custom_dma_on(m->paula.dmacon, DMACON_SPREN) && line > 24) denise_sprite_dma(m, line);
}

void denise_render_to(Machine* m, int hpos) {
    DeniseState& d = m->denise;
    if (d.fetch_state == 0) fetch(m, d, hpos);
    if (d.fetch_end >= 0 && (hpos >= d.fetch_end || hpos > 226)) add_modulos(d);
    if (d.line < FIRST_LINE) return;  // vertical blank: nothing is shown
    int e = 2 * hpos + 1;
    if (e > END_X) e = END_X;
    if (e > d.draw_to) d.draw_to = e;
}

int denise_next_fetch(const Machine* m) {
    const DeniseState& d = m->denise;
    if (d.fetch_state != 0) return -1;
    int wpg;
    return fetch_start(d, &wpg);
}

void denise_forget_lines(Machine* m) {
    for (auto& line : m->denise_cache.rows) line[0].runs = line[1].runs = 0;
    m->denise_cache.current.runs = 0;
}

void denise_end_line(Machine* m) {
    DeniseState& d = m->denise;
    denise_render_to(m, 227);
    flush(m, d);
    DeniseLineKey& k = m->denise_cache.current;
    if (d.line < FIRST_LINE || d.line >= FIRST_LINE + AMIGA_FRAME_H / 2) {
        replay(m, d, k);
        k.runs = 0;
        return;
    }
    int r = d.line - FIRST_LINE, row = 2 * r;
    const uint32_t* src = &d.linebuf[FIRST_X][0];
    size_t bytes = sizeof(uint32_t) * AMIGA_FRAME_W;
    DeniseCache& c = m->denise_cache;
    DeniseLineKey* slots = c.rows[r];
    if (k.runs > 0) {
        finish_key(d, k);
        if (c.laced[r] != d.lace) {
            slots[0].runs = slots[1].runs = 0;
            c.laced[r] = d.lace;
        }
        int s = d.lace ? d.lof_toggle : c.shown[r];
        bool same = same_key(k, slots[s]);
        if (!same && !d.lace && same_key(k, slots[s ^ 1])) {
            // The picture before the shown one comes back.
            std::memcpy(m->frame[row], c.pixels[r][s ^ 1], bytes);
            std::memcpy(m->frame[row + 1], c.pixels[r][s ^ 1], bytes);
            c.shown[r] = uint8_t(s ^ 1);
            same = true;
        }
        if (same) {
            // The rows hold this very picture. The line buffer is machine
            // state: after the frame's last line it must hold that line.
            if (d.line == FIRST_LINE + AMIGA_FRAME_H / 2 - 1)
                std::memcpy(&d.linebuf[FIRST_X][0], m->frame[row + (d.lace ? d.lof_toggle : 0)], bytes);
            k.runs = 0;
            return;
        }
        replay(m, d, k);
        if (!d.lace) {
            s ^= 1;
            c.shown[r] = uint8_t(s);
            std::memcpy(c.pixels[r][s], src, bytes);
        }
        store_key(slots[s], k);
    } else {
        slots[0].runs = slots[1].runs = 0;
    }
    k.runs = 0;
    if (!d.lace) {
        std::memcpy(m->frame[row], src, bytes);
        std::memcpy(m->frame[row + 1], src, bytes);
    } else {
        std::memcpy(m->frame[row + d.lof_toggle], src, bytes);
    }
}

int denise_playfield(const DeniseState& d, int x, int half) {
    int planes = plane_count(d.bplcon0);
    if (d.fetch_state != 1 || planes == 0) return 0;
    bool hires = custom_hires(d.bplcon0);
    int mask = hires ? 7 : 15;
    int p = 0;
    for (int k = 0; k < planes; k++) {
        int s = ((k & 1 ? d.bplcon1 >> 4 & 0xF : d.bplcon1 & 0xF) - d.scroll_delay) & mask;
        int i = hires ? 2 * (x - d.pix_start - s) + half : x - d.pix_start - s;
        if (i < 0 || i >= 16 * d.fetch_words) continue;
        p |= (d.planes[k][i >> 4] >> (15 - (i & 15)) & 1) << k;
    }
    return p;
}

int denise_copper_blocked(const Machine* m, int hpos) {
    const DeniseState& d = m->denise;
    int planes = plane_count(d.bplcon0);
    bool hires = custom_hires(d.bplcon0);
    // Only these plane counts take slots the copper could use.
    if (planes < (hires ? 3 : 5) || !custom_dma_on(m->paula.dmacon, DMACON_BPLEN)) return 0;
    if (!line_in_window(d)) return 0;
    int wpg;
    int start = fetch_start(d, &wpg), stop = d.ddfstop & 0xFC;
    if (start > stop || hpos < start || hpos >= start + 8 * ((stop - start + 7) / 8) + 8) return 0;
    if (hires) {
        int r = (hpos - start) & 3;
        return (r == 0 && planes > 3) || (r == 2 && planes > 2);
    }
    int r = (hpos - start) & 7;
    return (r == 2 && planes > 5) || (r == 6 && planes > 4);
}

uint32_t denise_capture(const Machine* m, int x, int y) {
    int row = 2 * y + 34 + m->denise.capture_phase, col = 2 * x;
    if (row < 0 || row >= AMIGA_FRAME_H || col < 0 || col >= AMIGA_FRAME_W) return 0;
    return m->frame[row][col];
}
