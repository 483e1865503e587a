// graphics.library's hardware sprites: reserving sprite numbers, pointing
// the initial copper list's SPRnPT at a SimpleSprite's data, and writing
// its two control words from its position.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"

namespace {

constexpr uint32_t RESERVED = HLE_GFX_BASE + GFX_SPRITE_RESERVED;

// Screen position = the sprite's own plus the ViewPort's and the loaded
// View's offsets; horizontally one pixel earlier, as sprites show one late.
void reposition(Machine* m, uint32_t vp, uint32_t ss) {
    uint32_t ctl = hle_r32(m, ss + SS_POSCTL);
    if (!ctl) return;
    int32_t y = gfx_sext16(hle_r16(m, ss + SS_Y));
    int32_t x = gfx_sext16(hle_r16(m, ss + SS_X)) - 1;
    if (vp) {
        y += gfx_sext16(hle_r16(m, vp + VP_DYOFFSET));
        x += gfx_sext16(hle_r16(m, vp + VP_DXOFFSET));
    }
    if (uint32_t view = hle_r32(m, HLE_GFX_BASE + GFX_ACTIVIEW)) {
        y += gfx_sext16(hle_r16(m, view + VIEW_DYOFFSET));
        x += gfx_sext16(hle_r16(m, view + VIEW_DXOFFSET));
    }
    int32_t end = y + int32_t(hle_r16(m, ss + SS_HEIGHT));
    hle_w16(m, ctl, uint32_t((y & 0xFF) << 8 | ((x >> 1) & 0xFF)));
    hle_w16(m, ctl + 2, uint32_t((end & 0xFF) << 8 | (y >> 8 & 1) << 2 | (end >> 8 & 1) << 1 | (x & 1)));
}

}  // namespace

void hle_gfx_get_sprite(Machine* m, uint32_t ss, int32_t n) {
    uint32_t reserved = hle_r8(m, RESERVED);
    if (n < 0) {
        n = 0;
        while (n < 8 && (reserved >> n & 1)) n++;
    }
    if (n > 7 || (reserved >> n & 1)) {
        m->cpu.d[0] = 0xFFFFFFFF;
        return;
    }
    hle_w8(m, RESERVED, reserved | 1u << n);
    hle_w16(m, ss + SS_NUM, uint32_t(n));
    m->cpu.d[0] = uint32_t(n);
}

void hle_gfx_free_sprite(Machine* m, int32_t n) {
    if (n >= 0 && n < 8) hle_w8(m, RESERVED, hle_r8(m, RESERVED) & ~(1u << n));
}

void hle_gfx_change_sprite(Machine* m, uint32_t vp, uint32_t ss, uint32_t data) {
    hle_w32(m, ss + SS_POSCTL, data);
    uint32_t n = hle_r16(m, ss + SS_NUM);
    if (n <= 7) {
        hle_w16(m, gfx_copinit_spr_hi(int(n)), data >> 16);
        hle_w16(m, gfx_copinit_spr_lo(int(n)), data & 0xFFFF);
    }
    reposition(m, vp, ss);
}

void hle_gfx_move_sprite(Machine* m, uint32_t vp, uint32_t ss, int32_t x, int32_t y) {
    hle_w16(m, ss + SS_X, uint32_t(x));
    hle_w16(m, ss + SS_Y, uint32_t(y));
    reposition(m, vp, ss);
}
