// The display's state: playfield and sprite registers, palette and the beam's drawing position.
#pragma once
#include <cstdint>

struct Machine;

struct DeniseState {
    uint32_t reserved; // filled in as the unit is built
};
