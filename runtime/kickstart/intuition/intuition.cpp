// intuition.library for full-screen games: IntuitionBase with its View
// (ViewLord), the call table, and the small calls (pointer record, time,
// Remember keys, the Workbench). Screens, windows and IDCMP have their own
// files beside this one; what needs the ROM font is refused by name.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/intuition/intuition.h"

namespace {

constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr uint32_t REMEMBER_SIZE = 12;  // NextRemember, RememberSize, Memory

void alloc_remember(Machine* m, uint32_t key, uint32_t size, uint32_t flags) {
    uint32_t node = hle_alloc(m, REMEMBER_SIZE, MEMF_PUBLIC, 0);
    uint32_t block = node ? hle_alloc(m, size, flags, 0) : 0;
    if (!block) {
        if (node) hle_free(m, node, REMEMBER_SIZE);
        m->cpu.d[0] = 0;
        return;
    }
    hle_w32(m, node, hle_r32(m, key));
    hle_w32(m, node + 4, size);
    hle_w32(m, node + 8, block);
    hle_w32(m, key, node);
    m->cpu.d[0] = block;
}

void free_remember(Machine* m, uint32_t key, bool really) {
    uint32_t steps = 0;
    for (uint32_t node = hle_r32(m, key); node && hle_walk(m, &steps, key);) {
        uint32_t next = hle_r32(m, node);
        if (really) hle_free(m, hle_r32(m, node + 8), hle_r32(m, node + 4));
        hle_free(m, node, REMEMBER_SIZE);
        node = next;
    }
    hle_w32(m, key, 0);
}

}  // namespace

int hle_int_call(Machine* m, uint32_t offset) {
    uint32_t* d = m->cpu.d;
    uint32_t* a = m->cpu.a;
    switch (offset) {
    case 60: hle_w32(m, a[0] + WD_POINTER, 0); return 0;  // ClearPointer
    case 66:
        int_close_screen(m, a[0]);
        d[0] = m->fatal ? 0 : 1;
        return 0;
    case 72: int_close_window(m, a[0]); return 0;
    case 78: {  // CloseWorkBench
        DosState& dos = m->hle.dos;
        d[0] = dos.workbench && dos.cli_ended;
        if (d[0]) dos.workbench = 0;
        return 0;
    }
    case 84: {  // CurrentTime
        uint32_t s, us;
        hle_dos_time(m, &s, &us);
        hle_w32(m, a[0], s);
        hle_w32(m, a[1], us);
        return 0;
    }
    case 150: d[0] = int_set_idcmp(m, a[0], d[0]) == 0; return 0;  // ModifyIDCMP
    case 198: d[0] = int_open_screen(m, a[0]); return 0;
    case 204: d[0] = int_open_window(m, a[0]); return 0;
    case 210:
        d[0] = 0;
        amiga_fatal(m, "OpenWorkBench: the Workbench screen needs Kickstart's ROM font (topaz), which this runtime does not have");
        return 0;
    case 246: int_screen_depth(m, a[0], false); return 0;  // ScreenToBack
    case 252: int_screen_depth(m, a[0], true); return 0;   // ScreenToFront
    case 270:  // SetPointer: the record only, no sprite changes
        hle_w32(m, a[0] + WD_POINTER, a[1]);
        hle_w8(m, a[0] + WD_PTRHEIGHT, d[0]);
        hle_w8(m, a[0] + WD_PTRWIDTH, d[1]);
        hle_w8(m, a[0] + WD_XOFFSET, d[2]);
        hle_w8(m, a[0] + WD_YOFFSET, d[3]);
        return 0;
    case 282: {  // ShowTitle
        uint32_t flags = hle_r16(m, a[0] + SC_FLAGS);
        hle_w16(m, a[0] + SC_FLAGS, d[0] ? flags | SHOWTITLE : flags & ~SHOWTITLE);
        return 0;
    }
    case 294: d[0] = IB + IB_VIEWLORD; return 0;  // ViewAddress
    case 300: d[0] = hle_r32(m, a[0] + WD_SCREEN) + SC_VIEWPORT; return 0;  // ViewPortAddress
    case 378: hle_gfx_make_vport(m, IB + IB_VIEWLORD, a[0] + SC_VIEWPORT); return 0;  // MakeScreen
    case 384:  // RemakeDisplay
    case 390: int_rethink(m); return 0;  // RethinkDisplay
    case 396: alloc_remember(m, a[0], d[0], d[1]); return 0;
    case 408: free_remember(m, a[0], d[0] != 0); return 0;
    case 414: d[0] = 0; return 0;  // LockIBase
    case 420: return 0;            // UnlockIBase
    default: return -1;
    }
}

void hle_int_build(Machine* m) {
    hle_gfx_init_view(m, IB + IB_VIEWLORD);
    hle_w8(m, INT_HANDLER_NODE + 8, NT_INTERRUPT);
    hle_w8(m, INT_HANDLER_NODE + 9, 50);
    hle_w32(m, INT_HANDLER_NODE + 14, 0);
    hle_w32(m, INT_HANDLER_NODE + 18, HLE_INT_HANDLER);
}
