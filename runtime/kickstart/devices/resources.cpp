// Resources and the devices that only have names here (potgo, ciaa, ciab,
// timer, keyboard, utility, disk). None is built: every call is refused.
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

HleResult hle_res_call(Machine*, uint32_t, uint32_t) { return HLE_NOT_IMPLEMENTED; }
void hle_res_build(Machine*) {}
