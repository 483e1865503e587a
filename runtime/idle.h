// Idle idioms: the two ways 68000 code waits that the frame loop skips at
// once instead of running every instruction. A branch to itself waits for
// an interrupt; a beam-wait loop reads VPOSR and VHPOSR as a long, masks
// and compares them and branches back. Before the chipset's next event
// neither can see anything change, so their iterations up to there are
// counted in one step, each as it would have run.
#pragma once
#include <cstdint>

struct Machine;

// The beam-wait loop last found, kept by the caller for one slice. Inside
// the loop's body the CPU steps one instruction at a time to its start,
// where the iterations are counted.
struct IdleWatch {
    uint32_t head = 1;  // the loop's first instruction; odd: none
    uint32_t length = 0;
};

// What skipping leaves: k iterations, each `cycles` long and of `insns`
// instructions, and the registers the last one wrote.
struct IdleSkip {
    uint64_t k;
    uint32_t cycles;
    uint32_t insns;
    bool leaves_reg;  // a beam-wait loop: Dreg and the compare's flags
    uint8_t reg;
    uint32_t value;
    uint8_t n, z, v, c;
};

// Inside the body of the loop last found, not at its start: the CPU steps
// towards the start. Inline, as it is asked before every step there.
inline bool idle_in_body(const IdleWatch& w, uint32_t pc) { return pc != w.head && pc - w.head < w.length; }

enum IdleFound { IDLE_NONE, IDLE_SKIP, IDLE_TO_HEAD };
// Looks for an idle idiom at pc: IDLE_SKIP with the iterations that go
// round before `deadline` in s (at most `budget` instructions of them),
// IDLE_TO_HEAD when pc lies inside a beam-wait loop's body, else
// IDLE_NONE. `beam_loops` false looks for the branch to itself only. The
// caller has made sure the CPU is not traced and no interrupt above the
// mask is pending.
IdleFound idle_find(Machine* m, IdleWatch* w, uint32_t pc, uint64_t deadline, uint64_t budget, bool beam_loops,
                    IdleSkip& s);

// Applies a skip: time, instruction count and registers as if run.
void idle_leave(Machine* m, const IdleSkip& s);
