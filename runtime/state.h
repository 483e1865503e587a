// Save states: the machine's saved sections in one buffer.
#pragma once
#include <cstddef>
#include <cstdint>

struct Machine;

constexpr size_t STATE_BUFFER_SIZE = 2757429;

// Writes the state into buffer and returns its length, 0 on failure.
size_t state_save(Machine* m, uint8_t* buffer);
// nullptr on success, else the error text.
const char* state_load(Machine* m, const uint8_t* buffer, size_t length);
