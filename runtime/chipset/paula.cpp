// Paula's audio channels and mixer. Only the entry points exist so far.
#include "runtime/chipset/paula.h"

#include "runtime/amiga.h"

// Filled in by the audio unit's own work.
void paula_audio_write(Machine*, int, int, uint32_t) {}
// Filled in by the audio unit's own work.
void paula_dmacon_changed(Machine*, uint32_t) {}
// Filled in by the audio unit's own work.
void paula_audio_run(Machine*, uint32_t) {}
