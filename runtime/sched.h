// The event scheduler: brings the chipset (copper, display, CIAs, Paula)
// up to a point in time, and tells the beam position.
#pragma once
#include <cstdint>

struct Machine;

void sched_catch_up(Machine* m, uint64_t t);
