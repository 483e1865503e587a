// graphics.library: GfxBase and the initial copper list built at boot, and
// WaitTOF. The rest of its calls and its per-frame work come with the display.
#include "runtime/amiga.h"
#include "runtime/kickstart/hle.h"
#include "runtime/kickstart/hle_libs.h"

namespace {

// BPL1PT, SPR0PT-SPR7PT, a WAIT for line 12, COPJMP2, a no-op MOVE, the end.
const uint16_t copinit[44] = {
    0x00E0, 0x0000, 0x00E2, 0x0000, 0x0120, 0x0000, 0x0122, 0x0C80, 0x0124, 0x0000, 0x0126, 0x0478,
    0x0128, 0x0000, 0x012A, 0x0478, 0x012C, 0x0000, 0x012E, 0x0478, 0x0130, 0x0000, 0x0132, 0x0478,
    0x0134, 0x0000, 0x0136, 0x0478, 0x0138, 0x0000, 0x013A, 0x0478, 0x013C, 0x0000, 0x013E, 0x0478,
    0x0C01, 0xFFFE, 0x008A, 0x0000, 0xFFFE, 0xFFFF, 0xFFFF, 0xFFFE};

}  // namespace

void hle_gfx_build(Machine* m) {
    const uint32_t g = HLE_GFX_BASE;
    for (int i = 0; i < 44; i++) hle_w16(m, 0x420 + 2 * uint32_t(i), copinit[i]);
    static const uint16_t blank[4] = {0xFE00, 0xFF00, 0x0000, 0x0000};
    for (int i = 0; i < 4; i++) hle_w16(m, 0x478 + 2 * uint32_t(i), blank[i]);
    hle_w32(m, g + 38, 0x420);       // copinit
    hle_w16(m, g + 206, 4);          // DisplayFlags: PAL
    hle_w16(m, g + 212, 311);        // MaxDisplayRow
    hle_w16(m, g + 214, 465);        // MaxDisplayColumn
    hle_w16(m, g + 216, 256);        // NormalDisplayRows
    hle_w16(m, g + 218, 640);        // NormalDisplayColumns
    hle_w16(m, g + 220, 1226);       // NormalDPMX
    hle_w16(m, g + 222, 1299);       // NormalDPMY
    hle_w16(m, g + 232, 0x3F9D);     // MicrosPerLine
    hle_w16(m, g + 234, 48);         // MinDisplayColumn
    hle_w32(m, 0xDFF080, 0x420);     // COP1LC
}

// Only WaitTOF so far; every other call is refused by name.
int hle_gfx_call(Machine* m, uint32_t offset) {
    switch (offset) {
    case 270:  // WaitTOF: the internal entry blocks until the next frame starts
        m->hle.waittof_frame = m->frame_count + 1;
        m->cpu.pc = HLE_WAITTOF;
        return 1;
    default: return -1;
    }
}

// Per-frame work (the View's copper list) arrives with the library's calls.
void hle_gfx_vblank(Machine*) {}
