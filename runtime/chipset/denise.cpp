// The display. Only the entry points exist so far.
#include "runtime/chipset/denise.h"

#include "runtime/amiga.h"

// Filled in by the display's own work.
void denise_write(Machine*, uint32_t, uint32_t) {}
// Filled in by the display's own work.
void denise_begin_frame(Machine*) {}
// Filled in by the display's own work.
void denise_begin_line(Machine*, int) {}
// Filled in by the display's own work.
void denise_render_to(Machine*, int) {}
// Filled in by the display's own work.
void denise_end_line(Machine*) {}
