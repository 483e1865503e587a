// graphics.library: GfxBase and the initial copper list built at boot, the
// call table, the per-frame hand-over of the View's copper list, and the
// small structure initialisers, colour maps, bitmaps and rasters.
#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/os/lvo.h"
#include "runtime/sched.h"

namespace {

// BPL1PT, SPR0PT-SPR7PT, a WAIT for line 12, COPJMP2, a no-op MOVE, the end.
const uint16_t copinit[44] = {
    0x00E0, 0x0000, 0x00E2, 0x0000, 0x0120, 0x0000, 0x0122, 0x0C80, 0x0124, 0x0000, 0x0126, 0x0478,
    0x0128, 0x0000, 0x012A, 0x0478, 0x012C, 0x0000, 0x012E, 0x0478, 0x0130, 0x0000, 0x0132, 0x0478,
    0x0134, 0x0000, 0x0136, 0x0478, 0x0138, 0x0000, 0x013A, 0x0478, 0x013C, 0x0000, 0x013E, 0x0478,
    0x0C01, 0xFFFE, 0x008A, 0x0000, 0xFFFE, 0xFFFF, 0xFFFF, 0xFFFE};

void zero(Machine* m, uint32_t a, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i++) hle_w8(m, a + i, 0);
}

// Bytes of one row of a raster, rounded up to whole words.
uint32_t raster_row(uint32_t width) { return ((width + 15) >> 3) & 0xFFFE; }

// Width and height are words: wider values would let the product wrap
// into a small block that the game then writes far past.
uint32_t raster_bytes(uint32_t width, uint32_t height) { return raster_row(width & 0xFFFF) * (height & 0xFFFF); }

void init_rastport(Machine* m, uint32_t rp) {
    zero(m, rp, 78);
    hle_w8(m, rp + RP_MASK, 0xFF);
    hle_w8(m, rp + RP_FGPEN, 0xFF);
    hle_w8(m, rp + RP_AOLPEN, 0xFF);
    hle_w8(m, rp + RP_DRAWMODE, 1);  // JAM2
    hle_w16(m, rp + RP_LINEPTRN, 0xFFFF);
    amiga_log_once(m, 0xB1000001, "InitRastPort: rp_Font left 0, there is no ROM font");
}

void init_bitmap(Machine* m, uint32_t bm, uint32_t depth, uint32_t width, uint32_t height) {
    hle_w16(m, bm + BM_BYTESPERROW, raster_row(width));
    hle_w16(m, bm + BM_ROWS, height);
    hle_w8(m, bm + BM_FLAGS, 0);
    hle_w8(m, bm + BM_DEPTH, depth);
    hle_w16(m, bm + BM_PAD, 0);
}

// The ColorMap's Count is a word: a larger map could not be freed again by
// the size it records, so it is refused like a failed allocation.
uint32_t color_map(Machine* m, uint32_t entries) {
    if (entries > 0xFFFF) return 0;
    uint32_t cm = hle_alloc(m, CM_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!cm) return 0;
    uint32_t table = entries ? hle_alloc(m, 2 * entries, MEMF_PUBLIC | MEMF_CLEAR, 0) : 0;
    if (entries && !table) {
        hle_free(m, cm, CM_SIZE);
        return 0;
    }
    hle_w16(m, cm + CM_COUNT, entries);
    hle_w32(m, cm + CM_TABLE, table);
    return cm;
}

void free_color_map(Machine* m, uint32_t cm) {
    if (!cm) return;
    uint32_t count = hle_r16(m, cm + CM_COUNT), table = hle_r32(m, cm + CM_TABLE);
    if (count && table) hle_free(m, table, 2 * count);
    hle_free(m, cm, CM_SIZE);
}

// A missing map and entries outside it (negative ones too) answer -1.
uint32_t get_rgb4(Machine* m, uint32_t cm, int32_t n) {
    if (!cm || n < 0 || uint32_t(n) >= hle_r16(m, cm + CM_COUNT)) return 0xFFFFFFFF;
    return hle_r16(m, hle_r32(m, cm + CM_TABLE) + 2 * uint32_t(n));
}

}  // namespace

void hle_gfx_init_rastport(Machine* m, uint32_t rp) { init_rastport(m, rp); }
uint32_t hle_gfx_color_map(Machine* m, uint32_t entries) { return color_map(m, entries); }
void hle_gfx_free_color_map(Machine* m, uint32_t cm) { free_color_map(m, cm); }
uint32_t hle_gfx_alloc_raster(Machine* m, uint32_t width, uint32_t height) {
    return hle_alloc(m, raster_bytes(width, height), MEMF_CHIP, 0);
}
void hle_gfx_free_raster(Machine* m, uint32_t a, uint32_t width, uint32_t height) {
    if (a) hle_free(m, a, raster_bytes(width, height));
}

void hle_gfx_init_vport(Machine* m, uint32_t vp) {
    zero(m, vp, VP_SIZE);
    hle_w8(m, vp + VP_SPRITEPRI, 0x24);
}

void hle_gfx_init_view(Machine* m, uint32_t view) {
    zero(m, view, VIEW_SIZE);
    hle_w16(m, view + VIEW_DYOFFSET, 44);
    hle_w16(m, view + VIEW_DXOFFSET, 129);
}

void hle_gfx_build(Machine* m) {
    const uint32_t g = HLE_GFX_BASE;
    for (int i = 0; i < 44; i++) hle_w16(m, GFX_COPINIT_LIST + 2 * uint32_t(i), copinit[i]);
    static const uint16_t blank[4] = {0xFE00, 0xFF00, 0x0000, 0x0000};
    for (int i = 0; i < 4; i++) hle_w16(m, 0x478 + 2 * uint32_t(i), blank[i]);
    hle_w32(m, g + GFX_COPINIT, GFX_COPINIT_LIST);
    hle_w16(m, g + GFX_DISPLAYFLAGS, 4);  // PAL
    hle_w16(m, g + GFX_MAXDISPLAYROW, 311);
    hle_w16(m, g + GFX_MAXDISPLAYCOLUMN, 465);
    hle_w16(m, g + GFX_NORMALDISPLAYROWS, 256);
    hle_w16(m, g + GFX_NORMALDISPLAYCOLUMNS, 640);
    hle_w16(m, g + GFX_NORMALDPMX, 1226);
    hle_w16(m, g + GFX_NORMALDPMY, 1299);
    hle_w16(m, g + GFX_MICROSPERLINE, 0x3F9D);
    hle_w16(m, g + GFX_MINDISPLAYCOLUMN, 48);
    hle_w32(m, custom_address(COP1LCH), GFX_COPINIT_LIST);
}

namespace {

constexpr HleResult DONE = HLE_RETURNED;

HleResult load_rgb4(Machine* m) {
    uint32_t* d = m->cpu.d;
    uint32_t* a = m->cpu.a;
    for (int32_t j = 0; j < gfx_sext16(d[0]) && j < 32; j++) gfx_set_color(m, a[0], uint32_t(j), hle_r16(m, a[1] + 2 * uint32_t(j)));
    return DONE;
}

HleResult init_vport(Machine* m) {
    hle_gfx_init_vport(m, m->cpu.a[0]);
    return DONE;
}

// The internal entry blocks until the next frame starts.
HleResult wait_tof(Machine* m) {
    m->hle.waittof_frame = m->frame_count + 1;
    m->cpu.pc = HLE_WAITTOF;
    return HLE_JUMPED;
}

HleResult set_rgb4(Machine* m) {
    uint32_t* d = m->cpu.d;
    gfx_set_color(m, m->cpu.a[0], d[0] & 31, (d[1] & 15) << 8 | (d[2] & 15) << 4 | (d[3] & 15));
    return DONE;
}

HleResult init_view(Machine* m) {
    hle_gfx_init_view(m, m->cpu.a[1]);
    return DONE;
}

HleResult free_raster(Machine* m) {
    hle_gfx_free_raster(m, m->cpu.a[0], m->cpu.d[0], m->cpu.d[1]);
    return DONE;
}

// Nothing else ever uses the blitter, and blits run to completion when started.
HleResult nothing(Machine*) { return DONE; }

const HleCall gfx_calls[] = {
    HLE_CALL(GFX, LoadRGB4, load_rgb4),
    HLE_CALL(GFX, InitRastPort, [](Machine* m) { init_rastport(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(GFX, InitVPort, init_vport),
    HLE_CALL(GFX, MrgCop, [](Machine* m) { hle_gfx_mrgcop(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(GFX, MakeVPort, [](Machine* m) { hle_gfx_make_vport(m, m->cpu.a[0], m->cpu.a[1]); return DONE; }),
    HLE_CALL(GFX, LoadView, [](Machine* m) { hle_gfx_load_view(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(GFX, WaitBlit, nothing),
    HLE_CALL(GFX, WaitTOF, wait_tof),
    HLE_CALL(GFX, SetRGB4, set_rgb4),
    HLE_CALL(GFX, InitView, init_view),
    HLE_CALL(GFX, VBeamPos, [](Machine* m) { m->cpu.d[0] = uint32_t(sched_line(m, sched_now(m))); return DONE; }),
    HLE_CALL(GFX, InitBitMap, [](Machine* m) {
        init_bitmap(m, m->cpu.a[0], m->cpu.d[0], m->cpu.d[1], m->cpu.d[2]);
        return DONE;
    }),
    HLE_CALL(GFX, GetSprite, [](Machine* m) { hle_gfx_get_sprite(m, m->cpu.a[0], gfx_sext16(m->cpu.d[0])); return DONE; }),
    HLE_CALL(GFX, FreeSprite, [](Machine* m) { hle_gfx_free_sprite(m, gfx_sext16(m->cpu.d[0])); return DONE; }),
    HLE_CALL(GFX, ChangeSprite, [](Machine* m) {
        hle_gfx_change_sprite(m, m->cpu.a[0], m->cpu.a[1], m->cpu.a[2]);
        return DONE;
    }),
    HLE_CALL(GFX, MoveSprite, [](Machine* m) {
        hle_gfx_move_sprite(m, m->cpu.a[0], m->cpu.a[1], gfx_sext16(m->cpu.d[0]), gfx_sext16(m->cpu.d[1]));
        return DONE;
    }),
    HLE_CALL(GFX, OwnBlitter, nothing),
    HLE_CALL(GFX, DisownBlitter, nothing),
    HLE_CALL(GFX, AllocRaster, [](Machine* m) {
        m->cpu.d[0] = hle_gfx_alloc_raster(m, m->cpu.d[0], m->cpu.d[1]);
        return DONE;
    }),
    HLE_CALL(GFX, FreeRaster, free_raster),
    HLE_CALL(GFX, FreeVPortCopLists, [](Machine* m) { hle_gfx_free_vport_coplists(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(GFX, GetColorMap, [](Machine* m) { m->cpu.d[0] = color_map(m, m->cpu.d[0]); return DONE; }),
    HLE_CALL(GFX, FreeColorMap, [](Machine* m) { free_color_map(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(GFX, GetRGB4, [](Machine* m) { m->cpu.d[0] = get_rgb4(m, m->cpu.a[0], int32_t(m->cpu.d[0])); return DONE; }),
};

}  // namespace

// BltBitMap and the drawing calls live in draw.cpp.
HleResult hle_gfx_call(Machine* m, uint32_t offset) {
    HleResult r = hle_run_call(m, gfx_calls, offset);
    return r == HLE_NOT_IMPLEMENTED ? hle_draw_call(m, offset) : r;
}

// The copper restarts at COP1LC every frame and jumps to COP2LC after line
// 12, so pointing COP2LC at the loaded View's list shows it.
void hle_gfx_vblank(Machine* m) {
    uint32_t list = hle_r32(m, HLE_GFX_BASE + GFX_LOFLIST);
    if (!list) return;
    hle_w16(m, custom_address(COP2LCH), list >> 16);
    hle_w16(m, custom_address(COP2LCL), list & 0xFFFF);
}
