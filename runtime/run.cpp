// The frame loop. Time advances in slices that end at the next line
// boundary (or after 1000 instructions); in each slice the loop chooses who
// runs: the Kickstart replacement when PC is in the trap region, nobody
// when the CPU sleeps in STOP, the interrupt exception, a hook, or the CPU.
// The 68000 core never takes interrupts itself: the loop stacks PC and SR
// and loads the autovector.
#include "runtime/run.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/hook.h"
#include "runtime/interp.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/m68k/m68k.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

namespace {

constexpr int SLICE_INSNS = 1000;

bool in_trap_region(uint32_t pc) { return (pc & 0xFFFFFF) - 0xF00000 < 0x20000; }

bool hooked(const Machine* m, uint32_t pc) {
    pc &= 0xFFFFFF;
    uint32_t bit;
    if (pc < AMIGA_CHIP_SIZE) bit = pc >> 1;
    else if (pc - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) bit = (pc >> 1) - 0x5C0000;
    else return false;
    return m->hook_map[bit >> 3] >> (bit & 7) & 1;
}

void dispatch(Machine* m, uint64_t slice_end) {
    // A waiting call sleeps through the rest of the line and is asked again.
    if (hle_dispatch(m)) m->cycles = slice_end;
}

void run_cpu(Machine* m, int level, uint64_t slice_end) {
    uint32_t pc = m->cpu.pc & 0xFFFFFF;
    if (m->hook_count && hooked(m, pc) && game_hook_run(m, pc)) {
        m->cpu.ipl_seen = uint8_t(level);
        return;
    }
    interp_run(m, SLICE_INSNS, slice_end);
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
        int mask = c.sr >> 8 & 7;
        if (in_trap_region(c.pc)) {
            if (level > mask) {
                deliver(m, level, slice_end);
            } else {
                c.ipl_seen = uint8_t(level);
                dispatch(m, slice_end);
            }
        } else if (c.stopped) {
            if (level > mask) deliver(m, level, slice_end);
            else m->cycles = slice_end;
        } else if (level > mask && c.ipl_seen > mask) {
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
