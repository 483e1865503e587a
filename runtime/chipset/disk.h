// The floppy drives and disk DMA: motor, head position, disk-change latches and the running DMA transfer.
#pragma once
#include <cstdint>

struct Machine;

struct FloppyState {
    uint8_t change_latch[4]; // disk-change latch per drive (set: changed)
    uint8_t cylinder[4];     // where each drive's head stands
};

// DSKPTH, DSKPTL, DSKLEN and DSKSYNC writes.
void disk_write_reg(Machine* m, uint32_t reg, uint32_t value);
// CIA-B port B outputs changed (effective output bytes).
void disk_prb_changed(Machine* m, uint32_t before, uint32_t after);
// CIA-A port A bits 2-5 for the selected drives; other bits are 1.
uint32_t disk_status(Machine* m);
// Once at the end of every line.
void disk_line(Machine* m);
