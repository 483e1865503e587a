// Automatic frame skip: the machine keeps its 50 Hz and its sound, and only
// the presents that do not fit the frame period are left out. Fed with what
// the recent frames cost, it answers for each frame whether to present it:
// every frame, or every 2nd, 3rd or 4th while presenting costs more than its
// share of the period.
#pragma once
#include <cstdint>

constexpr int SKIP_MAX_LEVEL = 4;
constexpr int SKIP_WINDOW = 9;  // recent frames the costs are taken over

struct FrameSkip {
    int enabled;                  // 0: every frame is presented
    int level;                    // present every level-th frame (1-4)
    int phase;                    // frames since the last present
    uint64_t present[SKIP_WINDOW];// the last presents' costs, ns
    uint64_t work[SKIP_WINDOW];   // the last frames' other work (events, emulation, sound), ns
    int presents, works;          // entries filled (at most SKIP_WINDOW)
    int roomy;                    // presents in a row with room for a lower level
    int engaged;                  // the level has been above 1 in this run
};

// A fresh state: every frame presented until costs say otherwise.
void sdl_skip_start(FrameSkip* s, int enabled);
// Whether the frame about to be drawn is presented. Advances the phase.
bool sdl_skip_present(FrameSkip* s);
// What the frame cost: its work before the present and, when it presented,
// the present itself. Adjusts the level; returns 1 when skipping has just
// set in for the first time in this run.
int sdl_skip_record(FrameSkip* s, uint64_t work_ns, bool presented, uint64_t present_ns);
// The typical present cost over the recent presents, ns (0 before any).
uint64_t sdl_skip_present_cost(const FrameSkip* s);
