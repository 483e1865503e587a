// The display's eight hardware sprites: their DMA state machine (control
// words, waiting for the start line, data lines), their registers, and the
// pointer sprite's position for the host. The renderer draws them.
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
    // Keeps the previous pattern from being drawn until read_data or a DATA write arms the sprite
    // again.
    s.armed = 0;
    decode(s);
}

void read_data(Machine* m, DeniseSprite& s) {
    s.spr_data = uint16_t(mem_chip16(m, s.spr_ptr));
    s.spr_datb = uint16_t(mem_chip16(m, s.spr_ptr + 2));
    s.spr_ptr = (s.spr_ptr + 4) & 0x1FFFFE;
    s.armed = 1;
}

}  // namespace

void denise_sprite_dma(Machine* m, int line) {
    DeniseState& d = m->denise;
    if (line == 25) {
        // Taken before the loop below, as read_control moves spr_ptr past the control words.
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
            // The stop line is tested before any data is read, so it fetches the next control
            // words instead of a pattern. If those start on this same line, its data is read at
            // once.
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
    // The order of writes matters: CTL disarms and DATA arms, so a CTL write after DATA hides the
    // sprite.
    case 2: s.spr_ctl = uint16_t(value); s.armed = 0; break;
    case 4: s.spr_data = uint16_t(value); s.armed = 1; return;
    default: s.spr_datb = uint16_t(value); return;
    }
    decode(s);
    // An idle sprite starts waiting for its new start line; an active one carries on, with the new
    // stop line.
    if (s.spr_state == SPRITE_IDLE || s.spr_state == SPRITE_WAIT) s.spr_state = SPRITE_WAIT;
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
    // A stop line above the start is never met on the way down, so the shape runs to the window's
    // bottom.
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
        // The pattern fills the low 16 bits, column 0 at bit 15: 0x0180 gives columns 7 and 8.
        int l = __builtin_clz(bits) - 16, rt = 15 - __builtin_ctz(bits);
        if (l < left) left = l;
        if (rt > right) right = rt;
    }
    // With no set pixel in the visible rows, x and y are left untouched.
    if (first < 0) return 0;
    *x = hstart(s) - 119 + (left + right) / 2;
    *y = s.vstart - 25 + (first + last) / 2;
    return 1;
}
