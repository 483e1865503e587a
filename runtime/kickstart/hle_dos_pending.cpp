// dos.library until its own unit lands: it is not running, so OpenLibrary
// does not answer it and every call is refused by name.
#include "runtime/kickstart/hle.h"
#include "runtime/kickstart/hle_libs.h"

void hle_dos_build(Machine*) {}
int hle_dos_call(Machine*, uint32_t) { return -1; }
void hle_dos_mount(Machine*) {}
int hle_dos_packet(Machine*, uint32_t, uint32_t) { return 0; }
int hle_dos_delay_wait(Machine*) { return 0; }
bool hle_dos_running(Machine*) { return false; }
uint32_t hle_dos_loadseg(Machine*, const char*) { return 0; }
