// The display: bitplane DMA (when a line fetches, which words, the modulo
// step), the display and sprite registers, and the record of each line for
// the renderer: the drawing inputs at the line's start and every change at
// the position the beam had reached, so mid-line changes land on their
// pixel. At the line's end the renderer (render.h) turns the record and the
// fetched words into the frame's rows. Sprite DMA is in denise_sprites.cpp.
#include "runtime/chipset/denise.h"

#include <cstddef>
#include <cstring>

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/game.h"
#include "runtime/mem.h"

namespace {

constexpr int FIRST_X = RENDER_FIRST_X;
constexpr int END_X = 456;     // one past the last position the beam can reach
constexpr int FIRST_LINE = RENDER_FIRST_LINE;
static_assert(AMIGA_FRAME_W == RENDER_FRAME_W && AMIGA_FRAME_H == RENDER_FRAME_H);
// A sprite's four drawing registers lie in the order the renderer keeps them.
static_assert(offsetof(DeniseSprite, spr_ctl) == offsetof(DeniseSprite, spr_pos) + 2 &&
              offsetof(DeniseSprite, spr_datb) == offsetof(DeniseSprite, spr_pos) + 6);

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

// The host's sprite switches as the renderer takes them.
uint32_t shown(const Machine* m) {
    uint32_t hidden = m->hide_pointer ? game_def.pointer_sprites : 0u;
    return uint32_t(m->sprites_on != 0) | (hidden & 0xFF) << 8;
}

void take_sprites(const DeniseState& d, RenderRegs& s) {
    unsigned armed = 0;
    for (int n = 0; n < 8; n++) {
        std::memcpy(&s.spr[n], &d.sprite[n].spr_pos, sizeof(RenderSprite));
        armed |= unsigned(d.sprite[n].armed != 0) << n;
    }
    s.armed = uint8_t(armed);
}

void take_shown(Machine* m) {
    uint32_t sh = shown(m);
    m->denise_line.start.sprites_on = uint8_t(sh);
    m->denise_line.start.hidden = uint8_t(sh >> 8);
    m->denise_line.shown = sh;
}

// Starts the line's record from the registers as they stand.
void record_start(Machine* m) {
    const DeniseState& d = m->denise;
    RenderRegs& s = m->denise_line.start;
    std::memcpy(s.colour, d.colour, sizeof s.colour);
    take_sprites(d, s);
    s.bplcon0 = d.bplcon0;
    s.bplcon1 = d.bplcon1;
    s.bplcon2 = d.bplcon2;
    s.diwstrt = d.diwstrt;
    s.diwstop = d.diwstop;
    s.fetch_state = int16_t(d.fetch_state);
    s.unused = 0;
    take_shown(m);
    m->denise_line.changes = 0;
}

// Starts the next line's record from the last one's: its start with its
// changes is where the registers stand, as every change to them within the
// shown lines is recorded; only what the new line itself sets is taken.
void record_next(Machine* m, bool sprite_dma) {
    DeniseLine& l = m->denise_line;
    for (int i = 0; i < l.changes; i++) render_apply(l.start, l.change[i]);
    l.changes = 0;
    l.start.fetch_state = int16_t(m->denise.fetch_state);
    if (sprite_dma) take_sprites(m->denise, l.start);
    take_shown(m);
}

// Records a drawing input's new value, holding from the position the beam
// has reached. Before the first shown position it is part of the line's
// start. A second write at one position replaces the first and moves to
// the end, as a sprite's arming depends on the order of its writes.
void record(Machine* m, uint32_t reg, uint32_t value) {
    const DeniseState& d = m->denise;
    if (d.line < FIRST_LINE) return;  // vertical blank: nothing is shown
    DeniseLine& l = m->denise_line;
    if (d.render_x <= FIRST_X) {
        render_apply(l.start, RenderChange{int16_t(FIRST_X), uint16_t(reg), value});
        return;
    }
    int16_t x = int16_t(d.render_x);
    int n = l.changes;
    for (int i = n - 1; i >= 0 && l.change[i].x == x; i--) {
        if (l.change[i].reg != reg) continue;
        std::memmove(&l.change[i], &l.change[i + 1], sizeof(RenderChange) * size_t(n - 1 - i));
        n--;
        break;
    }
    if (n == DENISE_CHANGES) {
        amiga_log_once(m, 0x90001000, "display line %d: too many changes, the rest dropped", d.line);
        return;
    }
    l.change[n] = RenderChange{x, uint16_t(reg), value};
    l.changes = n + 1;
}

// The beam has passed the positions up to draw_to: later changes hold from
// there. The host's sprite switches are taken here, as they stand when the
// passed positions are.
void flush(Machine* m, DeniseState& d) {
    if (d.render_x < FIRST_X) d.render_x = FIRST_X;
    if (d.draw_to <= d.render_x) return;
    uint32_t sh = shown(m);
    if (sh != m->denise_line.shown) {
        record(m, RENDER_SHOWN, sh);
        m->denise_line.shown = sh;
    }
    d.render_x = d.draw_to;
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
    if (reg >= SPR0POS && reg <= SPR7DATB) {
        denise_sprite_write(m, reg, v);
        record(m, reg, v);
        return;
    }
    if (reg >= COLOR00 && reg <= COLOR31) {
        uint32_t rgb = (v & 0xF00u) * 0x1100 | (v & 0x0F0u) * 0x110 | (v & 0x00Fu) * 0x11;
        d.colour[(reg - COLOR00) >> 1] = rgb;
        record(m, reg, rgb);
        return;
    }
    switch (reg) {
    case DIWSTRT: d.diwstrt = v; break;
    case DIWSTOP: d.diwstop = v; break;
    case DDFSTRT: d.ddfstrt = v; return;
    case DDFSTOP: d.ddfstop = v; return;
    case BPLCON0: d.bplcon0 = v; break;
    case BPLCON1: d.bplcon1 = v; break;
    case BPLCON2: d.bplcon2 = v; break;
    case BPL1MOD: d.bpl1mod = int16_t(v); return;
    case BPL2MOD: d.bpl2mod = int16_t(v); return;
    default:
        amiga_log_once(m, 0x90000000 | reg, "display register 0x%03X write ignored", reg);
        return;
    }
    record(m, reg, v);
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
    bool sprite_dma = custom_dma_on(m->paula.dmacon, DMACON_SPREN) && line > 24;
    if (sprite_dma) denise_sprite_dma(m, line);
    if (line == FIRST_LINE) record_start(m);  // vertical-blank writes are not recorded
    else if (line > FIRST_LINE) record_next(m, sprite_dma);
}

void denise_render_to(Machine* m, int hpos) {
    DeniseState& d = m->denise;
    if (d.fetch_state == 0) {
        fetch(m, d, hpos);
        // Usually decided before the first shown position: then it is part
        // of the line's start.
        if (d.render_x <= FIRST_X) m->denise_line.start.fetch_state = int16_t(d.fetch_state);
        else if (d.fetch_state != 0) record(m, RENDER_FETCH, uint32_t(d.fetch_state));
    }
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
    render_forget();
    record_start(m);
}

void denise_end_line(Machine* m) {
    DeniseState& d = m->denise;
    denise_render_to(m, 227);
    flush(m, d);
    if (d.line < FIRST_LINE || d.line > RENDER_LAST_LINE) return;
    const DeniseLine& k = m->denise_line;
    RenderLine l{m,          m->frame_count, d.line,        d.lace,          d.lof_toggle,   &k.start,
                 k.change,   k.changes,      d.fetch_words, d.pix_start,     d.scroll_delay, d.planes};
    render_line(l, m->frame);
    if (d.line == RENDER_LAST_LINE) {
        int row = 2 * (d.line - FIRST_LINE) + (d.lace ? d.lof_toggle : 0);
        std::memcpy(&d.linebuf[FIRST_X][0], m->frame[row], sizeof(uint32_t) * AMIGA_FRAME_W);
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
