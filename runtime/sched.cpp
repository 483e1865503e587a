// The event scheduler. The chipset never runs on its own: it is brought up
// to the CPU's time before every instruction and every I/O access, line by
// line, in a fixed order the chip units rely on: at a line start the copper
// position, the frame events and the display's line; within the line the
// copper, then the display, then the CIAs, then the audio; at a line end
// the display, CIA-B's line count and the floppy.
#include "runtime/sched.h"

#include <algorithm>

#include "runtime/chipset/custom.h"
#include "runtime/interp.h"

namespace {

// Events of the moment the beam reaches the start of a line.
void begin_line(Machine* m, int line) {
    m->copper.cop_hpos = 0;
    if (line == 0) {
        custom_set_intreq(m, INT_VERTB);
        copper_restart(m, 1);
        cia_tod_tick(m, 0);            // CIA-A counts vertical syncs
        cia_frame(m);
        denise_begin_frame(m);
        m->frame_count++;
    }
    denise_begin_line(m, line);
}

void end_line(Machine* m) {
    denise_end_line(m);
    cia_tod_tick(m, 1);                // CIA-B counts horizontal syncs
    disk_line(m);
}

}  // namespace

// Line-start events run as soon as the chipset reaches the line's first
// cycle, not when time first passes it: a catch-up to exactly a frame
// boundary raises VERTB there, and a register access at a line's first
// cycle lands in the new line, where the beam position says it is.
namespace {

// The earliest time from `done` at which a unit acts in a way the CPU can
// see (an interrupt request, a read of chip RAM the CPU may have written,
// a register write by the copper) or the line ends. It may be early, never
// late: an early catch-up costs time, a late one changes the outcome.
uint64_t next_event(const Machine* m) {
    const PaulaState& p = m->paula;
    const uint64_t now = m->done;
    uint64_t at = p.line_start + SCHED_LINE_CYCLES;
    if (!p.line_begun) return now;
    // A slot h is run once the beam passes it, from line_start + 2h + 2 on.
    int slot = copper_next_slot(m, int(p.line));
    if (slot >= 0) at = std::min(at, p.line_start + 2 * uint64_t(slot));
    int fetch = denise_next_fetch(m);
    if (fetch >= 0) at = std::min(at, p.line_start + 2 * uint64_t(fetch));
    at = std::min(at, now + cia_cycles_to_due(m->cia_a));
    // Paula's gathered cycles stay below her next fetch (else she has run).
    uint32_t ticks = paula_next_fetch(p);
    if (ticks != UINT32_MAX) at = std::min(at, now + 2 * uint64_t(ticks) - p.cck_rem);
    return at;
}

void advance(Machine* m, uint64_t t);

}  // namespace

// The running batch is the deadline's copy in the core.
void sched_cut(Machine*) { interp_cut(); }

void sched_advance(Machine* m, uint64_t t) {
    advance(m, t);
    m->next_event = m->fatal ? 0 : next_event(m);
}

namespace {

void advance(Machine* m, uint64_t t) {
    PaulaState& p = m->paula;
    if (m->fatal || t < m->done) return;
    if (m->done - p.line_start >= SCHED_LINE_CYCLES) {
        // The cached line does not hold `done` (a cleared or loaded record).
        p.line_start = m->done - m->done % SCHED_LINE_CYCLES;
        p.line = uint32_t(p.line_start / SCHED_LINE_CYCLES % SCHED_FRAME_LINES);
        p.line_begun = m->done != p.line_start;
    }
    for (;;) {
        if (!p.line_begun) {
            p.line_begun = 1;
            begin_line(m, int(p.line));
        }
        if (m->done >= t || m->fatal) return;
        uint64_t end = p.line_start + SCHED_LINE_CYCLES;
        uint64_t s = t < end ? t : end;
        uint64_t elapsed = s - m->done;
        int hpos = int(s - p.line_start) >> 1;
        copper_run(m, int(p.line), hpos);
        denise_render_to(m, hpos);
        if (cia_clock(m->cia_a, uint32_t(elapsed))) cia_sync(m);  // cia_run, inline
        p.cck_rem += elapsed;
        if (paula_due(p)) paula_sync(m);
        m->done = s;
        if (s < end) return;
        end_line(m);
        p.line_start = end;
        p.line = p.line + 1 == SCHED_FRAME_LINES ? 0 : p.line + 1;
        p.line_begun = 0;
    }
}

}  // namespace
