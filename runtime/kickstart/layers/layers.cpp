// layers.library. Not built yet: every call is refused by name.
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

HleResult hle_layers_call(Machine*, uint32_t) { return HLE_NOT_IMPLEMENTED; }
void hle_layers_build(Machine*) {}
