// The event scheduler: brings the chipset (copper, display, CIAs, Paula,
// floppy) up to a point in time, and tells the beam position. PAL: 313
// lines of 454 CPU cycles (227 colour clocks), 142,102 cycles a frame.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"

constexpr uint64_t SCHED_LINE_CYCLES = 454;
constexpr uint64_t SCHED_FRAME_LINES = 313;
constexpr uint64_t SCHED_FRAME_CYCLES = SCHED_LINE_CYCLES * SCHED_FRAME_LINES;

// The work behind sched_catch_up when something is due.
void sched_advance(Machine* m, uint64_t t);

// Brings the chipset from `done` up to t, events at t included. Runs
// before every instruction, so the nothing-to-do test is inline.
inline void sched_catch_up(Machine* m, uint64_t t) {
    if (t > m->done || !m->paula.line_begun) sched_advance(m, t);
}

inline int sched_line(const Machine*, uint64_t t) {
    return int(t / SCHED_LINE_CYCLES % SCHED_FRAME_LINES);
}
inline int sched_hpos(const Machine*, uint64_t t) { return int(t % SCHED_LINE_CYCLES / 2); }
