// The Kickstart replacement's block of the machine record: continuation
// stack, wait state, soft interrupts and the per-library call counters.
#pragma once
#include <cstdint>

struct Machine;

constexpr int HLE_LIBS = 8;
constexpr int HLE_SLOTS = 256;

struct HleState {
    // Calls per library and vector slot (offset / 6); kept across resets.
    uint32_t calls[HLE_LIBS][HLE_SLOTS];
};
