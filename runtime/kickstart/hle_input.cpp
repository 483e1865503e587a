// input.device. Its events, handlers and requests are not built yet: a
// request is refused by name and no event is ever queued.
#include "runtime/amiga.h"
#include "runtime/kickstart/hle.h"
#include "runtime/kickstart/hle_libs.h"

int hle_in_call(Machine*, uint32_t) { return -1; }
void hle_input_open(Machine*) {}

void hle_input_io(Machine* m, uint32_t io) {
    amiga_fatal(m, "input.device command %u is not implemented", hle_r16(m, io + 28));
}

void hle_input_key(Machine*, uint32_t) {}
void hle_input_vblank(Machine*) {}
bool hle_input_pending(Machine* m) { return m->hle.input_events > 0 && hle_r32(m, hle_r32(m, 0xC02E70)) != 0; }
void hle_input_take(Machine* m) { m->hle.input_delivering = 0; }
