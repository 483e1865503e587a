// The event scheduler: brings the chipset (copper, display, CIAs, Paula,
// floppy) up to a point in time, and tells the beam position. PAL: 313
// lines of 454 CPU cycles (227 colour clocks), 142,102 cycles a frame.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"
#include "runtime/m68k/m68k.h"

constexpr uint64_t SCHED_LINE_CYCLES = 454;
constexpr uint64_t SCHED_FRAME_LINES = 313;
constexpr uint64_t SCHED_FRAME_CYCLES = SCHED_LINE_CYCLES * SCHED_FRAME_LINES;

// The work behind sched_catch_up when something is due. Leaves in
// next_event the first time at which the chipset can next do anything the
// CPU could see or change the outcome of.
void sched_advance(Machine* m, uint64_t t);

// Brings the chipset from `done` up to t, events at t included, and
// settles the audio (the CPU's own catch-ups below leave Paula's time
// gathered until she must run).
inline void sched_catch_up(Machine* m, uint64_t t) {
    if (t > m->done || !m->paula.line_begun) sched_advance(m, t);
    if (m->paula.cck_rem >= 2) paula_sync(m);
}

// The CPU's catch-up before the instruction starting at t. Until
// next_event nothing the CPU could observe happens, and the units give the
// same result whether their time comes in many steps or one, so the
// chipset may lag and then catch up in one step.
inline void sched_poll(Machine* m, uint64_t t) {
    if (t < m->next_event) return;
    sched_advance(m, t);
}

// Brings the chipset up to the CPU for a register access at time `now`,
// inside an instruction.
inline void sched_access(Machine* m, uint64_t now) {
    if (now > m->done || !m->paula.line_begun) sched_advance(m, now);
}

// The CPU's time as the bus sees it: cycles, plus the running
// instruction's base cycles while inside one.
inline uint64_t sched_now(const Machine* m) {
    return m->cycles + (m->in_step ? uint64_t(m68k_current_base_cycles()) : 0);
}

// The deadline: the CPU runs without looking at the chipset or the frame
// loop until this time (the next event, or `until` if sooner). It only
// ever comes closer while the CPU runs: a register write sets next_event
// to 0, and sched_cut ends the running batch.
inline uint64_t sched_deadline(const Machine* m, uint64_t until) {
    return until < m->next_event ? until : m->next_event;
}
// Brings the deadline to the end of the running instruction: the frame
// loop looks again after it (an access that may have moved the chipset,
// raised the interrupt level or the fatal flag).
void sched_cut(Machine* m);

inline int sched_line(const Machine*, uint64_t t) {
    return int(t / SCHED_LINE_CYCLES % SCHED_FRAME_LINES);
}
inline int sched_hpos(const Machine*, uint64_t t) { return int(t % SCHED_LINE_CYCLES / 2); }
