// The adapter between the machine record and the 68000 interpreter core.
#pragma once
#include <cstdint>

struct Machine;

// The machine the core's memory callbacks work on.
extern Machine* interp_m;

void interp_init(Machine* m);
// Runs at most max instructions while cycles < until; returns 1 when stopped.
int interp_run(Machine* m, int max, uint64_t until);
// cycles, plus the running instruction's base cycles while inside one.
uint64_t amiga_now(Machine* m);
