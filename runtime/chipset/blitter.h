// The blitter's state: its registers and the running blit.
#pragma once
#include <cstdint>

struct Machine;

struct BlitState {
    uint32_t reserved; // filled in as the unit is built
};
