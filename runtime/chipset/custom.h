// The custom chip register file at 0xDFF000: DMA control, interrupt enable
// and request, beam position, ports, and the writes owned by the other chips.
#pragma once
#include <cstdint>

struct Machine;

// reg is the register offset (0x000-0x1FE, even).
uint32_t custom_read(Machine* m, uint32_t reg);
void custom_write(Machine* m, uint32_t reg, uint32_t value, int from_copper);
// The pending interrupt level, 0-6.
int custom_ipl(Machine* m);
