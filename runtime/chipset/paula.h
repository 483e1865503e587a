// Paula's state: interrupt enable and request, DMA control, the audio channels with their output ring, and the input ports (mouse counters and buttons, joystick bytes).
#pragma once
#include <cstdint>

struct Machine;

struct PaulaState {
    uint32_t reserved; // filled in as the unit is built
};
