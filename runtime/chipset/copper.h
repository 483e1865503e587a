// The copper's state: its list pointers, program counter and wait condition.
#pragma once
#include <cstdint>

struct Machine;

enum CopperMode : int32_t {
    COPPER_FETCH1 = 0,
    COPPER_WAITING = 1,
    COPPER_STOPPED = 2,
    COPPER_FETCH2 = 3,
    COPPER_WAIT_START = 4,
};

struct CopperState {
    uint32_t cop1lc, cop2lc;  // written by the register file with the pointer masks
    uint32_t cop_pc;          // next instruction word to fetch
    uint16_t ir1, ir2;        // the current instruction
    int32_t cop_hpos;         // colour clock within the line; 0 at each line start
    int32_t cop_state;        // a CopperMode
    uint8_t danger;           // COPCON bit 1
};

// Restarts the list at COP1LC (which = 1) or COP2LC (2).
void copper_restart(Machine* m, int which);
// Runs the copper up to colour clock target of beam line line.
void copper_run(Machine* m, int line, int target);
// The first slot of this line at which the copper can do anything that
// running it sooner would show: its current position while it fetches or
// executes, a waiting copper's wake-up slot, or -1 when it rests until a
// later line.
int copper_next_slot(const Machine* m, int line);
