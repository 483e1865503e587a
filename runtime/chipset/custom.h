// The custom chip register file at 0xDFF000: DMA control, interrupt enable
// and request, beam position, ports, and the writes owned by the other chips.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"

// reg is the register offset (0x000-0x1FE, even).
uint32_t custom_read(Machine* m, uint32_t reg);
// VPOSR and VHPOSR as one long word, from a single look at the beam: what
// two word reads at the same instant give.
uint32_t custom_read_beam(Machine* m);
// The same long word as read at time `now`.
uint32_t custom_read_beam_at(const Machine* m, uint64_t now);
void custom_write(Machine* m, uint32_t reg, uint32_t value, int from_copper);

// The level each pending bit asks for, by its bit number 0-13; a higher
// bit never asks for a lower level, so the highest pending bit decides.
inline constexpr uint8_t custom_level_of_bit[14] = {1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6};

// The pending interrupt level, 0-6. Asked before every instruction.
inline int custom_ipl(const Machine* m) {
    uint32_t en = m->paula.intena;
    uint32_t p = en & m->paula.intreq & INT_SOURCES;
    if (!p || !(en & INT_INTEN)) return 0;
    return custom_level_of_bit[31 - __builtin_clz(p)];
}

// Raises interrupt requests; every chip unit goes through here.
inline void custom_set_intreq(Machine* m, uint32_t bits) {
    m->paula.intreq = uint16_t(m->paula.intreq | (bits & INT_WRITABLE));
}
