// The copper. Only the entry points exist so far.
#include "runtime/chipset/copper.h"

#include "runtime/amiga.h"

// Filled in by the copper's own work.
void copper_restart(Machine*, int) {}
// Filled in by the copper's own work.
void copper_run(Machine*, int, int) {}
