// intuition.library. Not built yet: every call is refused by name.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

HleResult hle_int_call(Machine*, uint32_t) { return HLE_NOT_IMPLEMENTED; }
void hle_int_build(Machine*) {}
void hle_int_vblank(Machine*) {}
void hle_int_input(Machine* m) { m->cpu.d[0] = m->cpu.a[0]; }
