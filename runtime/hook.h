// The frame loop's entry points into the hacks-and-hooks unit.
#pragma once
#include <cstdint>

struct Machine;

// 1 when a hook did the work of the instruction at pc (and moved PC).
int game_hook_run(Machine* m, uint32_t pc);
// The per-frame functions of the hacks that are on.
void game_hacks_frame(Machine* m);
