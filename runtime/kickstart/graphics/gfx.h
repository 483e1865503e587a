// graphics.library's internals shared by its source files.
#pragma once
#include <cstdint>

#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/os/fields.h"

struct Machine;

// The initial copper list and the words of SPRnPT inside it.
constexpr uint32_t GFX_COPINIT_LIST = 0x420;
inline uint32_t gfx_copinit_spr_hi(int n) { return 0x42A + 8 * uint32_t(n); }
inline uint32_t gfx_copinit_spr_lo(int n) { return 0x42E + 8 * uint32_t(n); }

// A ViewPort's own instructions: 128 of them in one 512-byte buffer.
constexpr int GFX_MAX_INS = 128;
constexpr uint32_t GFX_DSPINS_BYTES = 4 * GFX_MAX_INS;
inline int32_t gfx_sext16(uint32_t v) { return int32_t(int16_t(v & 0xFFFF)); }

// The View and ViewPort calls (view.cpp).
void hle_gfx_make_vport(Machine* m, uint32_t view, uint32_t vp);
void hle_gfx_mrgcop(Machine* m, uint32_t view);
void hle_gfx_load_view(Machine* m, uint32_t view);
void hle_gfx_free_vport_coplists(Machine* m, uint32_t vp);
// Sets entry n of vp's colour map and patches the copper lists built from it.
void gfx_set_color(Machine* m, uint32_t vp, uint32_t n, uint32_t colour);

// Hardware sprites (sprite.cpp); each sets D0 where the call answers.
void hle_gfx_get_sprite(Machine* m, uint32_t ss, int32_t n);
void hle_gfx_free_sprite(Machine* m, int32_t n);
void hle_gfx_change_sprite(Machine* m, uint32_t vp, uint32_t ss, uint32_t data);
void hle_gfx_move_sprite(Machine* m, uint32_t vp, uint32_t ss, int32_t x, int32_t y);

// The drawing half of the library (draw.cpp): -1 for what it lacks too.
HleResult hle_draw_call(Machine* m, uint32_t offset);
