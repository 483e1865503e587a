// The copper's state: its list pointers, program counter and wait condition.
#pragma once
#include <cstdint>

struct Machine;

struct CopperState {
    uint32_t cop1lc, cop2lc;  // written by the register file with the pointer masks
    int32_t cop_hpos;         // colour clock within the line; 0 at each line start
    uint8_t danger;           // COPCON bit 1
};

// Restarts the list at COP1LC (which = 1) or COP2LC (2).
void copper_restart(Machine* m, int which);
// Runs the copper up to colour clock target of beam line line.
void copper_run(Machine* m, int line, int target);
