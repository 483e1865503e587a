// The frame loop. Time advances in slices that end at the next line
// boundary (or after 1000 instructions); before every instruction or batch
// this loop alone chooses who runs: the Kickstart replacement when PC is in
// the trap region, nobody when the CPU sleeps in STOP, the interrupt
// exception, a hook, or the CPU, up to the scheduler's deadline. Idle
// idioms (idle.cpp) are skipped at once. The 68000 core never takes
// interrupts itself: the loop stacks PC and SR and loads the autovector.
#include "runtime/run.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/hook.h"
#include "runtime/idle.h"
#include "runtime/interp.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/m68k/m68k.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

namespace {

constexpr int SLICE_INSNS = 1000;

bool in_trap_region(uint32_t pc) { return (pc & 0xFFFFFF) - 0xF00000 < 0x20000; }

bool hooked(const Machine* m, uint32_t pc) {
    if (!m->hook_count) return false;
    pc &= 0xFFFFFF;
    uint32_t bit;
    if (pc < AMIGA_CHIP_SIZE) bit = pc >> 1;
    else if (pc - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) bit = (pc >> 1) - 0x5C0000;
    else return false;
    return m->hook_map[bit >> 3] >> (bit & 7) & 1;
}

int sr_mask(const CpuState& c) { return c.sr >> 8 & 7; }
bool traced(const CpuState& c) { return c.sr & 0x8000; }
// An interrupt is taken only once it has been pending across one whole
// instruction.
bool interrupt_due(const CpuState& c, int level) { return level > sr_mask(c) && c.ipl_seen > sr_mask(c); }

void dispatch(Machine* m, uint64_t slice_end) {
    // A waiting call sleeps through the rest of the line and is asked again.
    if (hle_dispatch(m)) m->cycles = slice_end;
}

void run_cpu(Machine* m, int level, uint64_t slice_end) {
    uint32_t pc = m->cpu.pc & 0xFFFFFF;
    if (hooked(m, pc) && game_hook_run(m, pc)) {
        m->cpu.ipl_seen = uint8_t(level);
        return;
    }
    amiga_run_cpu(m, SLICE_INSNS, slice_end);
}

// The 68000's autovector sequence for level `level`.
void deliver(Machine* m, int level, uint64_t slice_end) {
    CpuState& c = m->cpu;
    uint16_t old_sr = m68k_full_sr(c);
    m68k_write_sr(c, (old_sr & 0x78FF) | level << 8 | 0x2000);
    c.a[7] -= 4;
    mem_write32(m, c.a[7], c.pc);
    c.a[7] -= 2;
    mem_write16(m, c.a[7], old_sr);
    c.pc = mem_read32(m, 0x60 + 4 * uint32_t(level));
    m->cycles += M68K_INT_AUTOVECTOR_CYCLES;
    c.stopped = 0;
    c.ipl_seen = uint8_t(level);
    if (in_trap_region(c.pc)) dispatch(m, slice_end);
    else run_cpu(m, level, slice_end);
}

}  // namespace

// Until the deadline nothing the CPU could observe happens, so the core
// runs up to it in one batch. Before each batch (or single step) the loop
// looks at what only it decides; the first instruction is never tested for
// a hook, so a hook that declined to act lets its instruction run.
int amiga_run_cpu(Machine* m, int max, uint64_t until) {
    CpuState& c = m->cpu;
    // Whatever native code or the host changed since the last slice is
    // looked at before the first instruction.
    m->next_event = 0;
    IdleWatch watch;
    for (uint64_t done = 0; done < uint64_t(max);) {
        if (m->cycles >= until || m->fatal || c.stopped) break;
        uint32_t pc = c.pc & 0xFFFFFF;
        if (in_trap_region(pc) || (done > 0 && hooked(m, pc))) break;
        sched_poll(m, m->cycles);
        int level = custom_ipl(m);
        if (interrupt_due(c, level)) break;
        c.ipl_seen = uint8_t(level);
        uint64_t deadline = sched_deadline(m, until), budget = uint64_t(max) - done;
        // A pending interrupt, tracing and hooks need a look before every
        // instruction: the deadline is the next one.
        bool step = level > sr_mask(c) || traced(c) || m->hook_count;
        if (!step && idle_in_body(watch, pc)) {
            step = true;  // walk to the beam-wait loop's start
        } else if (level <= sr_mask(c) && !traced(c) && !hooked(m, pc)) {
            IdleSkip s;
            IdleFound found = idle_find(m, &watch, pc, deadline, budget, !m->hook_count, s);
            if (found == IDLE_SKIP) {
                idle_leave(m, s);
                done += s.k * s.insns;
                continue;
            }
            step |= found == IDLE_TO_HEAD;
        }
        // A batch that could pass `max` goes one instruction at a time.
        if (step || deadline > m->cycles + 4 * budget) deadline = m->cycles;
        done += interp_run(m, deadline);
    }
    // The frame loop brings the chipset on from here.
    return c.stopped;
}

// A frame ends with the slice in which the chipset began the next one: the
// host's input for the new frame then arrives before a running CPU takes
// the vertical-blank interrupt.
int amiga_run_frame(Machine* m) {
    const uint32_t first = m->frame_count;
    while (m->frame_count == first && !m->fatal) {
        uint64_t t = m->cycles;
        uint64_t slice_end = (t / SCHED_LINE_CYCLES + 1) * SCHED_LINE_CYCLES;
        sched_catch_up(m, t);
        CpuState& c = m->cpu;
        int level = custom_ipl(m);
        if (in_trap_region(c.pc)) {
            if (level > sr_mask(c)) {
                deliver(m, level, slice_end);
            } else {
                c.ipl_seen = uint8_t(level);
                dispatch(m, slice_end);
            }
        } else if (c.stopped) {
            if (level > sr_mask(c)) deliver(m, level, slice_end);
            else m->cycles = slice_end;
        } else if (interrupt_due(c, level)) {
            deliver(m, level, slice_end);
        } else {
            run_cpu(m, level, slice_end);
        }
    }
    sched_catch_up(m, m->cycles);
    if (m->fatal) return m->fatal;
    game_hacks_frame(m);
    return m->fatal;
}
