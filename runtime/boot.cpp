// Boot and reset. Booting needs the Kickstart replacement, which is not
// built yet: both fail with a clear message.
#include "runtime/boot.h"

#include "runtime/amiga.h"

int amiga_boot(Machine* m) {
    return amiga_fatal(m, "booting without a ROM is not built yet");
}

int amiga_reset(Machine* m) {
    return amiga_fatal(m, "reset is not built yet");
}

void amiga_insert(Machine* m, int drive, int role) {
    if (drive < 0 || drive > 3) {
        amiga_fatal(m, "drive %d does not exist", drive);
        return;
    }
    m->drive_role[drive] = int8_t(role < 0 ? -1 : role);
}
