// The trap dispatcher of the Kickstart replacement.
#include "runtime/kickstart/hle.h"

#include "runtime/amiga.h"

// Filled in by the Kickstart replacement's own work. Until then every trap
// waits forever, so time still moves on line by line.
int hle_dispatch(Machine*) { return 1; }
