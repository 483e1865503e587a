// The CPU adapter. The 68000 core is not connected yet: running code is a
// fatal error rather than a silent no-op.
#include "runtime/interp.h"

#include "runtime/amiga.h"

Machine* interp_m = nullptr;

void interp_init(Machine* m) { interp_m = m; }

int interp_run(Machine* m, int max, uint64_t until) {
    if (max > 0) amiga_fatal(m, "the 68000 core is not connected yet");
    return m->cpu.stopped;
}

uint64_t amiga_now(Machine* m) { return m->cycles; }
