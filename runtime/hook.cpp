// Hooks and per-frame hacks as the frame loop calls them.
#include "runtime/hook.h"

#include "runtime/amiga.h"

// Filled in by the hacks-and-hooks unit's own work; declining lets the
// instruction run.
int game_hook_run(Machine*, uint32_t) { return 0; }
// Filled in by the hacks-and-hooks unit's own work.
void game_hacks_frame(Machine*) {}
