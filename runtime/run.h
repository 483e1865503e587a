// The frame loop: one PAL frame of CPU slices, interrupts and traps.
#pragma once
#include <cstdint>

struct Machine;

// Runs one frame; non-zero when a fatal error stopped it.
int amiga_run_frame(Machine* m);
