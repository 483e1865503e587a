// timer.device is not provided: opening it stops the run, so its per-frame
// hook has nothing to do.
#include "runtime/kickstart/core/libs.h"

void hle_timer_vblank(Machine*) {}
