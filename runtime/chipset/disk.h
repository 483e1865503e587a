// The floppy drives and disk DMA: motor, head position, disk-change latches and the running DMA transfer.
#pragma once
#include <cstdint>

struct Machine;

struct FloppyState {
    uint32_t reserved; // filled in as the unit is built
};
