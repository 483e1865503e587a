// The event scheduler: brings the chipset up to the CPU's time in a fixed
// order of line-start, segment and line-end events.
#include "runtime/sched.h"

#include "runtime/amiga.h"

// Nothing to bring up to date until the chipset units exist.
void sched_catch_up(Machine* m, uint64_t t) {
    if (t > m->done) m->done = t;
}
