// The display's eight hardware sprites: their DMA state machine (control
// words, waiting for the start line, data lines), plain and attached pairs
// with their fixed priority among themselves, and the pointer sprite's
// position for the host.
#include <cstring>

#include "runtime/amiga.h"
#include "runtime/chipset/denise.h"
#include "runtime/chipset/regs.h"
#include "runtime/game.h"
#include "runtime/mem.h"

namespace {

void decode(DeniseSprite& s) {
    s.vstart = (s.spr_ctl >> 2 & 1) << 8 | s.spr_pos >> 8;
    s.vstop = (s.spr_ctl >> 1 & 1) << 8 | s.spr_ctl >> 8;
}

int hstart(const DeniseSprite& s) { return (s.spr_pos & 0xFF) * 2 + (s.spr_ctl & 1); }

void read_control(Machine* m, DeniseSprite& s) {
    s.spr_pos = uint16_t(mem_chip16(m, s.spr_ptr));
    s.spr_ctl = uint16_t(mem_chip16(m, s.spr_ptr + 2));
    s.spr_ptr = (s.spr_ptr + 4) & 0x1FFFFE;
    s.armed = 0;
    decode(s);
}

void read_data(Machine* m, DeniseSprite& s) {
    s.spr_data = uint16_t(mem_chip16(m, s.spr_ptr));
    s.spr_datb = uint16_t(mem_chip16(m, s.spr_ptr + 2));
    s.spr_ptr = (s.spr_ptr + 4) & 0x1FFFFE;
    s.armed = 1;
}

// Which sprites draw on this line: armed, and not the pointer while the
// host hides it.
unsigned visible_mask(const Machine* m) {
    if (!m->sprites_on) return 0;
    unsigned mask = 0;
    for (int n = 0; n < 8; n++) mask |= unsigned(m->denise.sprite[n].armed != 0) << n;
    if (m->hide_pointer) mask &= ~unsigned(game_def.pointer_sprites);
    return mask;
}

// The 2-bit pixel of an armed sprite at x, its pattern covering h+1..h+16.
inline int pixel(const DeniseSprite& s, int h, int x) {
    unsigned i = unsigned(x - h - 1);
    if (i >= 16) return 0;
    return (s.spr_data >> (15 - i) & 1) | (s.spr_datb >> (15 - i) & 1) << 1;
}

}  // namespace

void denise_sprite_dma(Machine* m, int line) {
    DeniseState& d = m->denise;
    if (line == 25) {
        if (game_def.pointer_sprites)
            d.pointer_addr = d.sprite[__builtin_ctz(game_def.pointer_sprites)].spr_ptr;
        for (DeniseSprite& s : d.sprite) {
            read_control(m, s);
            s.spr_state = s.spr_pos || s.spr_ctl ? SPRITE_WAIT : SPRITE_IDLE;
        }
        return;
    }
    for (DeniseSprite& s : d.sprite) {
        switch (s.spr_state) {
        case SPRITE_CONTROL:
            read_control(m, s);
            break;
        case SPRITE_WAIT:
            if (line != s.vstart) break;
            s.spr_state = SPRITE_ACTIVE;
            [[fallthrough]];
        case SPRITE_ACTIVE:
            if (line == s.vstop) {
                read_control(m, s);
                if (!s.spr_pos && !s.spr_ctl) {
                    s.spr_state = SPRITE_IDLE;
                } else if (s.vstart == line) {
                    s.spr_state = SPRITE_ACTIVE;
                    read_data(m, s);
                } else {
                    s.spr_state = SPRITE_WAIT;
                }
            } else {
                read_data(m, s);
            }
            break;
        default: break;
        }
    }
}

void denise_sprite_write(Machine* m, uint32_t reg, uint32_t value) {
    DeniseSprite& s = m->denise.sprite[(reg - SPR0POS) >> 3];
    switch (reg & 6) {
    case 0: s.spr_pos = uint16_t(value); break;
    case 2: s.spr_ctl = uint16_t(value); s.armed = 0; break;
    case 4: s.spr_data = uint16_t(value); s.armed = 1; return;
    default: s.spr_datb = uint16_t(value); return;
    }
    decode(s);
    if (s.spr_state == SPRITE_IDLE || s.spr_state == SPRITE_WAIT) s.spr_state = SPRITE_WAIT;
}

int denise_sprite_run(const Machine* m, int a, int b, uint8_t* sidx, uint8_t* spair) {
    unsigned vis = visible_mask(m);
    if (!vis) return 0;
    const DeniseSprite* spr = m->denise.sprite;
    bool any = false;
    // Pairs from last to first, so that a lower pair's pixel overwrites.
    for (int k = 3; k >= 0; k--) {
        const DeniseSprite& ev = spr[2 * k];
        const DeniseSprite& od = spr[2 * k + 1];
        unsigned pv = vis >> (2 * k) & 3;
        if (!pv) continue;
        int he = hstart(ev), ho = hstart(od);
        bool attached = od.spr_ctl & 0x80;
        // A hidden sprite hides the whole of an attached pair.
        if (attached && m->hide_pointer && (game_def.pointer_sprites >> (2 * k) & 3)) continue;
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
            int e = pv & 1 ? pixel(ev, he, x) : 0;
            int o = pv & 2 ? pixel(od, ho, x) : 0;
            int c;
            if (attached) c = o * 4 + e ? 16 + o * 4 + e : 0;
            else c = e ? 16 + 4 * k + e : o ? 16 + 4 * k + o : 0;
            if (c) { sidx[x] = uint8_t(c); spair[x] = uint8_t(k); }
        }
    }
    return any;
}

int denise_pointer(Machine* m, int* x, int* y) {
    const DeniseState& d = m->denise;
    if (!game_def.pointer_sprites || !custom_dma_on(m->paula.dmacon, DMACON_SPREN)) return 0;
    DeniseSprite s{};
    s.spr_pos = uint16_t(mem_chip16(m, d.pointer_addr));
    s.spr_ctl = uint16_t(mem_chip16(m, d.pointer_addr + 2));
    if (!s.spr_pos && !s.spr_ctl) return 0;
    decode(s);
    int top = d.diwstrt >> 8;
    int bottom = (d.diwstop >> 8) + (d.diwstop & 0x8000 ? 0 : 0x100);
    int first_row = s.vstart > top ? s.vstart : top;
    int end_row = s.vstop < s.vstart ? bottom : (s.vstop < bottom ? s.vstop : bottom);
    if (end_row > 313) end_row = 313;
    int left = 16, right = -1, first = -1, last = -1;
    for (int row = first_row; row < end_row; row++) {
        uint32_t at = d.pointer_addr + 4 + 4 * uint32_t(row - s.vstart);
        uint32_t bits = mem_chip16(m, at) | mem_chip16(m, at + 2);
        if (!bits) continue;
        int r = row - s.vstart;
        if (first < 0) first = r;
        last = r;
        int l = __builtin_clz(bits) - 16, rt = 15 - __builtin_ctz(bits);
        if (l < left) left = l;
        if (rt > right) right = rt;
    }
    if (first < 0) return 0;
    *x = hstart(s) - 119 + (left + right) / 2;
    *y = s.vstart - 25 + (first + last) / 2;
    return 1;
}
