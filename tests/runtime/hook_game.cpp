// The hook tests' game: any disk, and hacks whose hooks stand in for the
// instruction at `loop` of the hook_loop boot block. The rows are writable
// so that a test can point one at a bad address or give it another kind.
#include "tests/runtime/hook_game.h"

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"

namespace {

const uint8_t LOOP_CODE[] = {0x41, 0xF9, 0x00, 0x03, 0x00, 0x00, 0x30, 0xBC, 0x00, 0x01};
const uint8_t HOOKED[] = {0x30, 0xBC, 0x00, 0x01};

bool any_disk(const uint8_t*, size_t size) { return size == AMIGA_DISK_SIZE; }

// Writes 1 + the hack's value in place of the game's 1 and steps over
// the 4-byte move.
int write_value(Machine* m, uint32_t value) {
    hooks_called.write++;
    hle_w16(m, m->cpu.a[0], 1 + value);
    m->cpu.pc += 4;
    return 1;
}

int decline(Machine*, uint32_t) {
    hooks_called.decline++;
    return 0;
}

int must_not_run(Machine*, uint32_t) {
    hooks_called.unanchored++;
    return 1;
}

void count_frame(Machine*) { hooks_called.frames++; }

const GameDisk disks[] = {{"disk1", "Boot disk", 0, any_disk}};
const char* const speeds[] = {"slow", "normal", "fast", nullptr};

}  // namespace

HookCalls hooks_called;

// From the lea at start through the hooked move: an unknown release whose
// code differs there keeps the hook off.
GameAnchor chip_anchor = {HOOK_START, sizeof LOOP_CODE, amiga_crc32(LOOP_CODE, sizeof LOOP_CODE)};
GameAnchor slow_anchor = {HOOK_SLOW_LOOP, sizeof HOOKED, amiga_crc32(HOOKED, sizeof HOOKED)};

GameHook fix_hooks[] = {{HOOK_LOOP, &chip_anchor, write_value}, {HOOK_SLOW_LOOP, &slow_anchor, write_value}};
GameHook bare_hooks[] = {{HOOK_LOOP, nullptr, must_not_run}};
GameHook speed_hooks[] = {{HOOK_LOOP, &chip_anchor, decline}, {HOOK_LOOP, &chip_anchor, write_value}};
GameHook spare_hooks[] = {{HOOK_LOOP, &chip_anchor, decline}};

GameHack hook_hacks[] = {
    {{"fix", "Fix", "", 0, 0, nullptr}, fix_hooks, 2, count_frame},
    {{"bare", "Bare", "", 0, 0, nullptr}, bare_hooks, 1, nullptr},
    {{"speed", "Speed", "", 1, 1, speeds}, speed_hooks, 2, nullptr},
    {{"spare", "Spare", "", 0, 0, nullptr}, spare_hooks, 1, nullptr},
};

const GameDef game_def = {
    .id = "hooktest",
    .title = "Hook test",
    .disk_table = disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drive_count = 1,
    .view = {129, 44, 320, 256},
    .hack_table = hook_hacks,
    .hack_count = 4,
    .system_cursor = &hook_hacks[0],
};
