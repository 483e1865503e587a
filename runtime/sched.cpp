// The event scheduler. The chipset never runs on its own: it is brought up
// to the CPU's time before every instruction and every I/O access, line by
// line, in a fixed order the chip units rely on: at a line start the copper
// position, the frame events and the display's line; within the line the
// copper, then the display, then the CIAs, then the audio; at a line end
// the display, CIA-B's line count and the floppy.
#include "runtime/sched.h"

#include "runtime/chipset/custom.h"

namespace {

// Events of the moment the beam reaches the start of a line.
void begin_line(Machine* m, int line) {
    m->copper.cop_hpos = 0;
    if (line == 0) {
        custom_set_intreq(m, 0x0020);  // VERTB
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
void sched_advance(Machine* m, uint64_t t) {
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
        if (p.cck_rem >= 2) {
            uint32_t ticks = uint32_t(p.cck_rem >> 1);
            p.cck_rem &= 1;
            paula_audio_run(m, ticks);
        }
        m->done = s;
        if (s < end) return;
        end_line(m);
        p.line_start = end;
        p.line = p.line + 1 == SCHED_FRAME_LINES ? 0 : p.line + 1;
        p.line_begun = 0;
    }
}
