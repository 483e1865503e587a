// layers.library. Not built yet: every call is refused by name.
#include "runtime/kickstart/hle.h"
#include "runtime/kickstart/hle_libs.h"

int hle_layers_call(Machine*, uint32_t) { return -1; }
void hle_layers_build(Machine*) {}
