// The custom chip register file. Registers are not modelled yet: reads give
// 0 and writes are logged once per register.
#include "runtime/chipset/custom.h"

#include "runtime/amiga.h"

uint32_t custom_read(Machine* m, uint32_t reg) {
    amiga_log_once(m, 0x50000000 | reg, "custom: read of 0x%03X is not modelled", reg);
    return 0;
}

void custom_write(Machine* m, uint32_t reg, uint32_t value, int from_copper) {
    amiga_log_once(m, 0x58000000 | reg, "custom: write of 0x%04X to 0x%03X is not modelled", value, reg);
}

int custom_ipl(Machine*) { return 0; }
