// The blitter. Only the entry point exists so far.
#include "runtime/chipset/blitter.h"

#include "runtime/amiga.h"

// Filled in by the blitter's own work.
void blit_start(Machine*, uint32_t) {}
