// The hook tests' game definition and what its hook functions saw.
#pragma once
#include <cstdint>

#include "runtime/game.h"

constexpr uint32_t HOOK_START = 0x1564;      // the boot block's first instruction
constexpr uint32_t HOOK_LOOP = 0x156A;       // move.w #1,(a0)
constexpr uint32_t HOOK_SLOW_LOOP = 0xC10000; // where a test copies the loop
constexpr uint32_t HOOK_LOOP_BYTES = 10;     // move, addq, bra

struct HookCalls {
    int write, decline, unanchored, frames;
};
extern HookCalls hooks_called;

// Indexes: 0 fix (bool; chip and slow hooks, per-frame), 1 bare (no anchor),
// 2 speed (choice; a declining hook before a working one), 3 spare.
extern GameHack hook_hacks[4];
extern GameHook spare_hooks[1];
extern GameAnchor chip_anchor;
