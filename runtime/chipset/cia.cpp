// The two 8520 CIAs. Not modelled yet: reads give 0xFF, writes are logged.
#include "runtime/chipset/cia.h"

#include "runtime/amiga.h"

uint32_t cia_read(Machine* m, int cia, int reg) {
    amiga_log_once(m, 0x52000000 | uint32_t(cia << 4 | reg), "cia: read of CIA-%c register %d is not modelled", 'A' + cia, reg);
    return 0xFF;
}

void cia_write(Machine* m, int cia, int reg, uint32_t value) {
    amiga_log_once(m, 0x53000000 | uint32_t(cia << 4 | reg), "cia: write to CIA-%c register %d is not modelled", 'A' + cia, reg);
}
