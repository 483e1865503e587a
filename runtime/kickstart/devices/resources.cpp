// Resources and the devices that only have names here (potgo, ciaa, ciab,
// timer, keyboard, utility, disk). None is built: every call is refused.
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

int hle_res_call(Machine*, uint32_t, uint32_t) { return -1; }
void hle_res_build(Machine*) {}
