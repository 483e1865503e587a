// layers.library: only InstallClipRegion, whose region the drawing calls
// honour through the RastPort's layer.
#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

int hle_layers_call(Machine* m, uint32_t offset) {
    if (offset != 174) return -1;
    uint32_t layer = m->cpu.a[0];
    m->cpu.d[0] = hle_r32(m, layer + LAYER_CLIPREGION);
    hle_w32(m, layer + LAYER_CLIPREGION, m->cpu.a[1]);
    return 0;
}

void hle_layers_build(Machine*) {}
