// The copper's state: its list pointers, program counter and wait condition.
#pragma once
#include <cstdint>

struct Machine;

struct CopperState {
    uint32_t reserved; // filled in as the unit is built
};
