// layers.library: only InstallClipRegion, whose region the drawing calls
// honour through the RastPort's layer.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

HleResult install_clip_region(Machine* m) {
    uint32_t layer = m->cpu.a[0];
    m->cpu.d[0] = hle_r32(m, layer + LR_CLIPREGION);
    hle_w32(m, layer + LR_CLIPREGION, m->cpu.a[1]);
    return HLE_RETURNED;
}

const HleCall layers_calls[] = {
    HLE_CALL(LAYERS, InstallClipRegion, install_clip_region),
};

}  // namespace

HleResult hle_layers_call(Machine* m, uint32_t offset) { return hle_run_call(m, layers_calls, offset); }

void hle_layers_build(Machine*) {}
