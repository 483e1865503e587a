// The CPU adapter: the 68000 core on the machine's own registers, with its
// bus wired to the machine's memory map.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"

// The machine the core's memory callbacks work on.
extern Machine* interp_m;

void interp_init(Machine* m);
// Runs the core from the machine's registers up to `deadline`: instructions
// while cycles < deadline, at least one. A batch ends early, after the
// instruction, when the deadline comes closer (sched_cut, an SR change of
// T, S or the mask, STOP), and before the trap region. Returns the
// instructions run. The frame loop has decided that the CPU runs.
uint64_t interp_run(Machine* m, uint64_t deadline);
// Ends the running batch after the current instruction (sched_cut).
void interp_cut();
