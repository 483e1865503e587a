// graphics.library's internals shared by its source files: the field
// offsets of the Kickstart 1.3 structures it works on, and its functions.
#pragma once
#include <cstdint>

struct Machine;

// GfxBase fields.
constexpr uint32_t GFX_ACTIVIEW = 34;
constexpr uint32_t GFX_COPINIT = 38;
constexpr uint32_t GFX_LOFLIST = 50;
constexpr uint32_t GFX_SPRITE_RESERVED = 166;

// The initial copper list and the words of SPRnPT inside it.
constexpr uint32_t GFX_COPINIT_LIST = 0x420;
inline uint32_t gfx_copinit_spr_hi(int n) { return 0x42A + 8 * uint32_t(n); }
inline uint32_t gfx_copinit_spr_lo(int n) { return 0x42E + 8 * uint32_t(n); }

// View (18 bytes).
constexpr uint32_t VIEW_VIEWPORT = 0, VIEW_LOFCPRLIST = 4, VIEW_DYOFFSET = 12, VIEW_DXOFFSET = 14;
constexpr uint32_t VIEW_SIZE = 18;
// ViewPort (40 bytes).
constexpr uint32_t VP_NEXT = 0, VP_COLORMAP = 4, VP_DSPINS = 8, VP_UCOPINS = 20, VP_DWIDTH = 24,
                   VP_DHEIGHT = 26, VP_DXOFFSET = 28, VP_DYOFFSET = 30, VP_MODES = 32,
                   VP_SPRITEPRI = 34, VP_RASINFO = 36;
constexpr uint32_t VP_SIZE = 40;
// RasInfo, BitMap, ColorMap.
constexpr uint32_t RI_BITMAP = 4, RI_RXOFFSET = 8, RI_RYOFFSET = 10;
constexpr uint32_t BM_BYTESPERROW = 0, BM_ROWS = 2, BM_FLAGS = 4, BM_DEPTH = 5, BM_PAD = 6, BM_PLANES = 8;
constexpr uint32_t CM_COUNT = 2, CM_TABLE = 4;
constexpr uint32_t CM_SIZE = 8;
// CopList (34 bytes), UCopList, CopIns (6 bytes), cprlist (12 bytes).
constexpr uint32_t CL_NEXT = 0, CL_COPINS = 12, CL_COPPTR = 16, CL_COPLSTART = 20, CL_COUNT = 28,
                   CL_MAXCOUNT = 30;
constexpr uint32_t CL_SIZE = 34;
constexpr uint32_t UCL_FIRST = 4;
constexpr uint32_t CPR_START = 4, CPR_MAXCOUNT = 8;
constexpr uint32_t CPR_SIZE = 12;
// A ViewPort's own instructions: 128 of them in one 512-byte buffer.
constexpr int GFX_MAX_INS = 128;
constexpr uint32_t GFX_DSPINS_BYTES = 4 * GFX_MAX_INS;
// SimpleSprite.
constexpr uint32_t SS_POSCTL = 0, SS_HEIGHT = 4, SS_X = 6, SS_Y = 8, SS_NUM = 10;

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
int hle_draw_call(Machine* m, uint32_t offset);
