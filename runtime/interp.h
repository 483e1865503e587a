// The CPU adapter: the 68000 core on the machine's own registers, with its
// bus wired to the machine's memory map.
#pragma once
#include <cstdint>

#include "runtime/amiga.h"
#include "runtime/m68k/m68k.h"

// The machine the core's memory callbacks work on.
extern Machine* interp_m;

void interp_init(Machine* m);
// Runs the core from the machine's registers up to `deadline`: instructions
// while cycles < deadline, at least one. A batch ends early, after the
// instruction, when the deadline comes closer (sched_cut, an SR change of
// T, S or the mask, STOP), and before the trap region. Returns the
// instructions run. The frame loop has decided that the CPU runs.
inline uint64_t interp_run(Machine* m, uint64_t deadline) {
    constexpr uint64_t MIN_INSN_CYCLES = 4;  // no 68000 instruction is quicker
    constexpr uint64_t BATCH_MAX = 1u << 30;
    uint64_t left = deadline > m->cycles ? deadline - m->cycles : 0;
    if (left > BATCH_MAX) left = BATCH_MAX;
    m->in_step = 1;
    uint64_t before = m->insns;
    if (left > MIN_INSN_CYCLES) {
        m68k_run(int(left), &m->cycles, &m->insns);
    } else {
        // One instruction, decoded here at the call site: the common single step.
        m->cycles += uint64_t(m68k_execute(1));
        m->insns++;
    }
    m->in_step = 0;
    return m->insns - before;
}
// Ends the running batch after the current instruction (sched_cut).
void interp_cut();
