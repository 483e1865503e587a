// The floppy drives and disk DMA. Only the entry points exist so far.
#include "runtime/chipset/disk.h"

#include "runtime/amiga.h"

// Filled in by the floppy unit's own work.
void disk_write_reg(Machine*, uint32_t, uint32_t) {}
// Filled in by the floppy unit's own work.
void disk_prb_changed(Machine*, uint32_t, uint32_t) {}
// Filled in by the floppy unit's own work; until then every status line
// is high (no drive answers).
uint32_t disk_status(Machine*) { return 0xFF; }
// Filled in by the floppy unit's own work.
void disk_line(Machine*) {}
