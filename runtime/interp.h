// The adapter between the machine record and the 68000 interpreter core.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"
#include "runtime/m68k/m68k.h"

// The machine the core's memory callbacks work on.
extern Machine* interp_m;

void interp_init(Machine* m);
// Runs at most max instructions while cycles < until; returns 1 when stopped.
int interp_run(Machine* m, int max, uint64_t until);
// Ends the running batch after the current instruction (a memory access
// that moved the chipset on).
void interp_end_batch();
// cycles, plus the running instruction's base cycles while inside one.
inline uint64_t amiga_now(Machine* m) {
    return m->cycles + (m->in_step ? uint64_t(m68k_current_base_cycles()) : 0);
}
