// Run-ahead: after the real frame, the machine is saved in memory, runs one
// or two frames more with the same input, the picture of the last is shown,
// and the saved machine comes back before the next real frame. The game's
// answer to a key then shows that many frames sooner; the sound played is
// the real frame's. Nothing of the frames run ahead reaches a disk, the log
// or the statistics.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/amiga.h"

struct RunAhead {
    int active;                          // a saved machine waits to come back
    std::vector<uint8_t> saved;          // the saved sections, back to back
    MachineRole roles[AMIGA_ROLES];      // the roles as they were
    std::vector<uint8_t> disks[AMIGA_ROLES];  // writable disks' copies, written by the frames run ahead
    uint32_t access_count;
    int32_t fatal;
    char fatal_msg[512];
    uint32_t log_keys[AMIGA_LOG_KEYS];
    int32_t log_key_count;
    uint32_t log_suppressed;
    AmigaLogFn log;
    // The fallback when the host cannot keep pace: the setting last seen,
    // iterations in a row that took too long, frames taken off the setting.
    int setting;
    int slow;
    int cut;
};

// Saves the machine and points its writable disks at copies.
void sdl_runahead_begin(RunAhead* r, Machine* m);
// Puts the saved machine back (no-op when nothing is saved).
void sdl_runahead_end(RunAhead* r, Machine* m);
// The frames to run ahead this iteration, given the setting's and the last
// iteration's emulation time against the frame period; lowers them (and
// returns 1 in lowered, once) when the host cannot keep pace.
int sdl_runahead_frames(RunAhead* r, int setting, uint64_t emulate_ns, int* lowered);
