// layers.library. Not built yet: every call is refused by name.
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

int hle_layers_call(Machine*, uint32_t) { return -1; }
void hle_layers_build(Machine*) {}
