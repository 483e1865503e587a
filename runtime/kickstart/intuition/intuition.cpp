// intuition.library for full-screen games: IntuitionBase with its View
// (ViewLord), the call table, and the small calls (pointer record, time,
// Remember keys, the Workbench). Screens, windows and IDCMP have their own
// files beside this one; what needs the ROM font is refused by name.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/intuition/intuition.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr HleResult DONE = HLE_RETURNED;

HleResult alloc_remember(Machine* m) {
    uint32_t key = m->cpu.a[0], size = m->cpu.d[0];
    uint32_t node = hle_alloc(m, RM_SIZE, MEMF_PUBLIC, 0);
    uint32_t block = node ? hle_alloc(m, size, m->cpu.d[1], 0) : 0;
    if (!block) {
        if (node) hle_free(m, node, RM_SIZE);
        m->cpu.d[0] = 0;
        return DONE;
    }
    hle_w32(m, node + RM_NEXTREMEMBER, hle_r32(m, key));
    hle_w32(m, node + RM_REMEMBERSIZE, size);
    hle_w32(m, node + RM_MEMORY, block);
    hle_w32(m, key, node);
    m->cpu.d[0] = block;
    return DONE;
}

HleResult free_remember(Machine* m) {
    uint32_t key = m->cpu.a[0], steps = 0;
    for (uint32_t node = hle_r32(m, key); node && hle_walk(m, &steps, key);) {
        uint32_t next = hle_r32(m, node + RM_NEXTREMEMBER);
        if (m->cpu.d[0]) hle_free(m, hle_r32(m, node + RM_MEMORY), hle_r32(m, node + RM_REMEMBERSIZE));
        hle_free(m, node, RM_SIZE);
        node = next;
    }
    hle_w32(m, key, 0);
    return DONE;
}

// The Workbench counts as closed once the boot CLI has ended.
HleResult close_workbench(Machine* m) {
    DosState& dos = m->hle.dos;
    m->cpu.d[0] = dos.workbench && dos.cli_ended;
    if (m->cpu.d[0]) dos.workbench = 0;
    return DONE;
}

HleResult current_time(Machine* m) {
    uint32_t s, us;
    hle_dos_time(m, &s, &us);
    hle_w32(m, m->cpu.a[0], s);
    hle_w32(m, m->cpu.a[1], us);
    return DONE;
}

HleResult open_workbench(Machine* m) {
    m->cpu.d[0] = 0;
    amiga_fatal(m, "OpenWorkBench: the Workbench screen needs Kickstart's ROM font (topaz), which this runtime does not have");
    return DONE;
}

// The pointer record only: no sprite changes.
HleResult set_pointer(Machine* m) {
    uint32_t w = m->cpu.a[0];
    uint32_t* d = m->cpu.d;
    hle_w32(m, w + WD_POINTER, m->cpu.a[1]);
    hle_w8(m, w + WD_PTRHEIGHT, d[0]);
    hle_w8(m, w + WD_PTRWIDTH, d[1]);
    hle_w8(m, w + WD_XOFFSET, d[2]);
    hle_w8(m, w + WD_YOFFSET, d[3]);
    return DONE;
}

HleResult show_title(Machine* m) {
    uint32_t s = m->cpu.a[0], flags = hle_r16(m, s + SC_FLAGS);
    hle_w16(m, s + SC_FLAGS, m->cpu.d[0] ? flags | SHOWTITLE : flags & ~SHOWTITLE);
    return DONE;
}

HleResult rethink(Machine* m) {
    int_rethink(m);
    return DONE;
}

const HleCall int_calls[] = {
    HLE_CALL(INT, ClearPointer, [](Machine* m) { hle_w32(m, m->cpu.a[0] + WD_POINTER, 0); return DONE; }),
    HLE_CALL(INT, CloseScreen, [](Machine* m) {
        int_close_screen(m, m->cpu.a[0]);
        m->cpu.d[0] = m->fatal ? 0 : 1;
        return DONE;
    }),
    HLE_CALL(INT, CloseWindow, [](Machine* m) { int_close_window(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(INT, CloseWorkBench, close_workbench),
    HLE_CALL(INT, CurrentTime, current_time),
    HLE_CALL(INT, ModifyIDCMP, [](Machine* m) {
        m->cpu.d[0] = int_set_idcmp(m, m->cpu.a[0], m->cpu.d[0]) == 0;
        return DONE;
    }),
    HLE_CALL(INT, OpenScreen, [](Machine* m) { m->cpu.d[0] = int_open_screen(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(INT, OpenWindow, [](Machine* m) { m->cpu.d[0] = int_open_window(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(INT, OpenWorkBench, open_workbench),
    HLE_CALL(INT, ScreenToBack, [](Machine* m) { int_screen_depth(m, m->cpu.a[0], false); return DONE; }),
    HLE_CALL(INT, ScreenToFront, [](Machine* m) { int_screen_depth(m, m->cpu.a[0], true); return DONE; }),
    HLE_CALL(INT, SetPointer, set_pointer),
    HLE_CALL(INT, ShowTitle, show_title),
    HLE_CALL(INT, ViewAddress, [](Machine* m) { m->cpu.d[0] = IB + IB_VIEWLORD; return DONE; }),
    HLE_CALL(INT, ViewPortAddress, [](Machine* m) {
        m->cpu.d[0] = hle_r32(m, m->cpu.a[0] + WD_WSCREEN) + SC_VIEWPORT;
        return DONE;
    }),
    HLE_CALL(INT, MakeScreen, [](Machine* m) {
        hle_gfx_make_vport(m, IB + IB_VIEWLORD, m->cpu.a[0] + SC_VIEWPORT);
        return DONE;
    }),
    HLE_CALL(INT, RemakeDisplay, rethink),
    HLE_CALL(INT, RethinkDisplay, rethink),
    HLE_CALL(INT, AllocRemember, alloc_remember),
    HLE_CALL(INT, FreeRemember, free_remember),
    HLE_CALL(INT, LockIBase, [](Machine* m) { m->cpu.d[0] = 0; return DONE; }),
    HLE_CALL(INT, UnlockIBase, [](Machine*) { return DONE; }),
};

}  // namespace

HleResult hle_int_call(Machine* m, uint32_t offset) { return hle_run_call(m, int_calls, offset); }

void hle_int_build(Machine* m) {
    hle_gfx_init_view(m, IB + IB_VIEWLORD);
    hle_w8(m, INT_HANDLER_NODE + LN_TYPE, NT_INTERRUPT);
    hle_w8(m, INT_HANDLER_NODE + LN_PRI, 50);
    hle_w32(m, INT_HANDLER_NODE + IS_DATA, 0);
    hle_w32(m, INT_HANDLER_NODE + IS_CODE, HLE_INT_HANDLER);
}
