// The native tests' machine once exec is part of the runtime: the system is
// built as at boot, and free memory is read from the two MemHeaders.
#include "runtime/amiga.h"
#include "tests/kickstart/hle_test_machine.h"

Machine* test_machine() {
    Machine* m = amiga_init(new Machine);
    hle_build(m);
    return m;
}

uint32_t test_free_bytes(Machine* m) {
    // mh_Free of the chip and slow RAM headers.
    return hle_r32(m, 0x400 + 28) + hle_r32(m, 0xC004C2 + 28);
}
