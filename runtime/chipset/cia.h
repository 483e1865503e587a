// One 8520 CIA: ports, timers A and B, the time-of-day counter and the interrupt control register.
#pragma once
#include <cstdint>

struct Machine;

struct CiaState {
    uint32_t reserved; // filled in as the unit is built
};

// cia 0 is CIA-A (0xBFE001, odd bytes), 1 is CIA-B (0xBFD000, even bytes).
uint32_t cia_read(Machine* m, int cia, int reg);
void cia_write(Machine* m, int cia, int reg, uint32_t value);
