// Hacks and hooks: values and the hook map, anchors, hooks standing in for
// an instruction of a running 68000 program, per-frame functions, the
// boot's checks and the script's hack command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/game.h"
#include "runtime/hook.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/script.h"
#include "tests/support/machine.h"
#include "tests/runtime/hook_game.h"

namespace {

// The map holds one bit for each even RAM address, chip RAM first and slow RAM right after it.
// 0xC00000 / 2 - 0x5C0000 is 0x40000, just past chip RAM's last bit. HOOK_LOOP, 0x156A, gives bit
// 0xAB5, which is bit 5 of byte 0x156. The pc must lie in one of the two RAMs, or the index falls
// outside the map.
bool marked(const Machine* m, uint32_t pc) {
    uint32_t bit = pc < AMIGA_CHIP_SIZE ? pc / 2 : pc / 2 - 0x5C0000;
    return m->hook_map[bit >> 3] >> (bit & 7) & 1;
}

Machine* fresh() { return amiga_init(new Machine); }

// The call counters are global, so they are zeroed here to keep one test's hooks out of the next
// test's counts. The opcode check matters because the hook addresses and the chip anchor are fixed
// numbers that fit only this layout of the boot block.
Machine* booted() {
    hooks_called = {};
    Machine* m = boot_machine(read_bytes(HOOK_LOOP_BIN));
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r16(m, HOOK_LOOP), 0x30BCu) << "the fixture's layout moved";
    return m;
}

// The hooked move stores through a0, which the lea sets to 0x30000. A 1 here is the program's own
// instruction, and a hook leaves 1 plus its hack's value.
uint32_t written(Machine* m) { return hle_r16(m, 0x30000); }
// The loop's own count, kept outside the hooked move, so a rise shows that the program still goes
// round.
uint32_t rounds(Machine* m) { return hle_r32(m, 0x30004); }

// Restores the writable rows a test changed.
struct SpareGuard {
    // The copies are taken when the guard is built, so declare it before changing a row. The
    // destructor also runs when an ASSERT leaves the test early.
    GameHook hook = spare_hooks[0];
    GameSetting setting = hook_hacks[3].setting;
    ~SpareGuard() {
        spare_hooks[0] = hook;
        hook_hacks[3].setting = setting;
    }
};

TEST(HackSet, RefusedValuesChangeNothing) {
    Machine* m = fresh();
    // Fix and speed bring two hooks each, which is the count of 4 that must survive every refusal
    // below.
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    ASSERT_EQ(game_hack_set(m, 2, 2), 0);
    uint32_t values[16];
    std::memcpy(values, m->hack_values, sizeof values);
    struct { int index; uint32_t value; } refused[] = {
        {0, 2},   // bool above 1
        {2, 3},   // one past the last choice
        {4, 0},   // beyond hack_count
        {16, 0},  // beyond the machine's room
        {-1, 0},
    };
    for (auto r : refused) {
        EXPECT_EQ(game_hack_set(m, r.index, r.value), -1) << r.index << " " << r.value;
        EXPECT_EQ(std::memcmp(values, m->hack_values, sizeof values), 0) << r.index;
        EXPECT_EQ(m->hook_count, 4u) << r.index;
    }
    EXPECT_EQ(m->fatal, 0);
}

TEST(HackSet, ChoiceHackWithoutChoicesOrOfUnknownKindRefusesEverything) {
    SpareGuard guard;
    Machine* m = fresh();
    // Kind 1 takes its range from the list of choices, so without a list even 0 is out of range.
    hook_hacks[3].setting.kind = 1;
    hook_hacks[3].setting.choices = nullptr;
    EXPECT_EQ(game_hack_set(m, 3, 0), -1);
    hook_hacks[3].setting.kind = 2;
    EXPECT_EQ(game_hack_set(m, 3, 0), -1);
    EXPECT_EQ(game_hack_set(m, 3, 1), -1);
}

TEST(HackSet, MapHoldsTheHooksOfTheHacksThatAreOn) {
    Machine* m = fresh();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    EXPECT_EQ(m->hook_count, 2u);
    EXPECT_TRUE(marked(m, HOOK_LOOP));
    EXPECT_TRUE(marked(m, HOOK_SLOW_LOOP));
    // The game definition points system_cursor at the fix hack's row, so this answer follows that
    // hack's value.
    EXPECT_EQ(game_system_cursor(m), 1);

    ASSERT_EQ(game_hack_set(m, 2, 1), 0);  // shares HOOK_LOOP
    EXPECT_EQ(m->hook_count, 4u);
    ASSERT_EQ(game_hack_set(m, 0, 0), 0);
    // Switching fix off must not simply clear its bits: speed's two hooks still need the one at
    // HOOK_LOOP.
    EXPECT_EQ(m->hook_count, 2u);
    EXPECT_TRUE(marked(m, HOOK_LOOP)) << "still speed's";
    EXPECT_FALSE(marked(m, HOOK_SLOW_LOOP));
    EXPECT_EQ(game_system_cursor(m), 0);

    ASSERT_EQ(game_hack_set(m, 2, 0), 0);
    EXPECT_EQ(m->hook_count, 0u);
    for (uint8_t byte : m->hook_map) ASSERT_EQ(byte, 0);
}

TEST(HackSet, HookOutsideEvenRamIsFatalWhenSwitchedOnAndLeftOut) {
    SpareGuard guard;
    // In order: odd in the gap after chip RAM, odd inside chip RAM, the first address past chip
    // RAM, the last even one before slow RAM, the first past slow RAM, the custom chips and the
    // top of the 32-bit range.
    for (uint32_t pc : {0x80001u, 0x1001u, 0x80000u, 0xBFFFFEu, 0xC80000u, 0xDFF000u, 0xFFFFFFFEu}) {
        Machine* m = fresh();
        spare_hooks[0].pc = pc;
        EXPECT_EQ(game_hack_set(m, 3, 0), 0) << "off: nothing to check";
        EXPECT_EQ(m->fatal, 0);
        // The value itself is valid, so the call still returns 0; the bad address shows only in
        // the machine's fatal state.
        EXPECT_EQ(game_hack_set(m, 3, 1), 0);
        EXPECT_NE(m->fatal, 0) << std::hex << pc;
        char want[96];
        std::snprintf(want, sizeof want, "hack spare: hook pc 0x%06X is not an even RAM address", pc);
        EXPECT_STREQ(m->fatal_msg, want);
        EXPECT_EQ(m->hook_count, 0u);
        delete m;
    }
    // The first and last even addresses of both RAMs. Address 0 counts as a real hook address, not
    // as an empty one.
    for (uint32_t pc : {0u, 0x7FFFEu, 0xC00000u, 0xC7FFFEu}) {
        Machine* m = fresh();
        spare_hooks[0].pc = pc;
        EXPECT_EQ(game_hack_set(m, 3, 1), 0);
        EXPECT_EQ(m->fatal, 0) << std::hex << pc << ": " << m->fatal_msg;
        EXPECT_TRUE(marked(m, pc)) << std::hex << pc;
        delete m;
    }
}

TEST(HackBoot, BadHookAddressStopsTheRunOnlyOnceItsHackIsSwitchedOn) {
    SpareGuard guard;
    // The row is bad before the machine boots, so this also covers the checks made during boot.
    spare_hooks[0].pc = 0x80001;
    Machine* m = boot_machine(read_bytes(HOOK_LOOP_BIN));
    EXPECT_EQ(m->fatal, 0) << "the hack is off: " << m->fatal_msg;
    EXPECT_EQ(m->started, 1);
    run_frames(m, 2);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(game_hack_set(m, 3, 1), 0);
    EXPECT_STREQ(m->fatal_msg, "hack spare: hook pc 0x080001 is not an even RAM address");
}

TEST(Anchor, MatchesOnlyAWholeStretchOfRamWithItsCrc) {
    Machine* m = fresh();
    const uint8_t code[] = {1, 2, 3, 4};
    uint32_t crc = amiga_crc32(code, 4);
    // The same four bytes at three places let one CRC serve all the matching rows.
    std::memcpy(m->chip + 0x7FFFC, code, 4);
    std::memcpy(m->slow + 0x7FFFC, code, 4);
    std::memcpy(m->slow, code, 4);
    // The row of length 0 carries the CRC of no bytes, which is 0, so comparing CRCs alone would
    // accept it. In the last row 0xFFFFFFFE + 4 wraps to 2, so an end computed in 32 bits would
    // look small enough.
    struct { GameAnchor anchor; int ok; } cases[] = {
        {{0x7FFFC, 4, crc}, 1},       // ends at the end of chip RAM
        {{0xC7FFFC, 4, crc}, 1},      // ends at the end of slow RAM
        {{0xC00000, 4, crc}, 1},
        {{0x7FFFC, 4, crc ^ 1}, 0},
        {{0x7FFFC, 0, 0}, 0},         // no stretch proves nothing
        {{0x7FFFE, 4, 0}, 0},         // runs out of chip RAM
        {{0xC7FFFE, 4, 0}, 0},        // runs out of slow RAM
        {{0xBFFFFC, 8, 0}, 0},        // starts before slow RAM
        {{0xFFFFFFFE, 4, 0}, 0},      // wraps around
    };
    // The function gets only the chip RAM pointer, yet the slow RAM rows must pass too, so it has
    // to reach slow RAM from there.
    for (auto& c : cases)
        EXPECT_EQ(game_anchor_ok(m->chip, &c.anchor), c.ok) << std::hex << c.anchor.address;
    EXPECT_EQ(game_anchor_ok(m->chip, nullptr), 0);
    delete m;
}

TEST(HookRun, StandsInForOneInstruction) {
    Machine* m = booted();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    // The hook is called directly and no instruction runs first, so the test sets the pc and the
    // a0 that the lea would have loaded.
    m->cpu.pc = HOOK_LOOP;
    m->cpu.a[0] = 0x30000;
    uint64_t insns = m->insns;
    EXPECT_EQ(game_hook_run(m, 0x2000), 0) << "no hook there";
    EXPECT_EQ(game_hook_run(m, HOOK_LOOP), 1);
    // The hook function steps the pc over the 4-byte move itself, while the instruction count goes
    // up as if the CPU had run it.
    EXPECT_EQ(m->cpu.pc, HOOK_LOOP + 4);
    EXPECT_EQ(m->insns, insns + 1);
    EXPECT_EQ(written(m), 2u);
    EXPECT_EQ(m->hack_status[0], 1);
}

TEST(HookRun, ReplacesTheInstructionInARunningProgram) {
    Machine* m = booted();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    run_frames(m, 3);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(written(m), 2u);
    EXPECT_GT(hooks_called.write, 100);
    EXPECT_EQ(m->hack_status[0], 1);
    EXPECT_EQ(m->hack_status[1], 0) << "off hacks stay idle";
    // The per-frame function runs once a frame, however often the hook itself is called.
    EXPECT_EQ(hooks_called.frames, 3);

    // Off again: the program's own instruction and no per-frame calls.
    ASSERT_EQ(game_hack_set(m, 0, 0), 0);
    uint32_t before = rounds(m);
    run_frames(m, 2);
    EXPECT_EQ(written(m), 1u);
    EXPECT_GT(rounds(m), before);
    EXPECT_EQ(hooks_called.frames, 3);
}

TEST(HookRun, WorksInSlowRam) {
    Machine* m = booted();
    // The loop's branch is relative to the pc, so the copied ten bytes go round in slow RAM
    // without a change.
    for (uint32_t i = 0; i < HOOK_LOOP_BYTES; i += 2) hle_w16(m, HOOK_SLOW_LOOP + i, hle_r16(m, HOOK_LOOP + i));
    // Starting at the copy skips the lea, so a0 needs its value by hand.
    m->cpu.pc = HOOK_SLOW_LOOP;
    m->cpu.a[0] = 0x30000;
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    std::memset(m->chip + HOOK_START, 0, 2);  // only the slow copy's anchor holds
    run_frames(m, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(written(m), 2u);
    EXPECT_GT(rounds(m), 100u);
}

TEST(HookRun, UnprovenCodeRunsAsItIsAndShowsAMismatch) {
    Machine* m = booted();
    run_frames(m, 1);                          // past the lea
    std::memset(m->chip + HOOK_START, 0, 2);  // another release: anchor fails
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    ASSERT_EQ(game_hack_set(m, 1, 1), 0);     // no anchor at all
    run_frames(m, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(written(m), 1u);
    EXPECT_GT(rounds(m), 100u) << "the CPU went on past the hooked address";
    // Neither counter can go below zero, so a sum of 0 means that neither function ran.
    EXPECT_EQ(hooks_called.write + hooks_called.unanchored, 0);
    // Status 2 marks a hack whose hook was reached but not proven, be it by a failed anchor or by
    // having none.
    EXPECT_EQ(m->hack_status[0], 2);
    EXPECT_EQ(m->hack_status[1], 2);
}

TEST(HookRun, ActiveStaysActiveWhenTheAnchorLaterFails) {
    Machine* m = booted();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    run_frames(m, 1);
    ASSERT_EQ(m->hack_status[0], 1);
    std::memset(m->chip + HOOK_START, 0, 2);
    run_frames(m, 2);
    // The anchor is tested again while the program runs, not just when the hack is switched on, so
    // changed code gets its own instruction back.
    EXPECT_EQ(written(m), 1u) << "the hook no longer acts";
    // Status 1 records that the hack has acted at some time; it does not say that it acts now.
    EXPECT_EQ(m->hack_status[0], 1);
}

TEST(HookRun, DecliningHookPassesToTheNextHookThenToTheCpu) {
    SpareGuard guard;
    Machine* m = booted();
    ASSERT_EQ(game_hack_set(m, 2, 2), 0);  // "fast": decline, then write 1 + 2
    run_frames(m, 2);
    EXPECT_EQ(written(m), 3u);
    EXPECT_GT(hooks_called.decline, 0);
    // Both hooks sit at one address and the declining one comes first, so each write follows
    // exactly one decline.
    EXPECT_EQ(hooks_called.decline, hooks_called.write);

    // Speed goes off first, or its second hook would still handle the instruction that spare
    // declines.
    ASSERT_EQ(game_hack_set(m, 2, 0), 0);
    ASSERT_EQ(game_hack_set(m, 3, 1), 0);  // only a declining hook
    int declined = hooks_called.decline;
    uint32_t before = rounds(m);
    run_frames(m, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(written(m), 1u);
    EXPECT_GT(hooks_called.decline, declined);
    EXPECT_GT(rounds(m), before + 100);
}

TEST(HookRun, HacksAndMapSurviveAReset) {
    Machine* m = booted();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    ASSERT_EQ(amiga_reset(m), 0) << m->fatal_msg;
    EXPECT_EQ(m->hack_values[0], 1u);
    // The reset keeps the built map as well as the values, so nobody has to set the hacks again.
    EXPECT_EQ(m->hook_count, 2u);
    run_frames(m, 2);
    EXPECT_EQ(written(m), 2u);
}

std::string run_script(Machine* m, const char* text, int* answer) {
    static ScriptState s;
    // Each call starts a new script in the same state object. A single tick is enough to run
    // several hack lines.
    script_init(&s, text);
    *answer = script_tick(&s, m);
    return s.message;
}

TEST(HackScript, SwitchesHacksByNameAndReportsRefusals) {
    SpareGuard guard;
    Machine* m = booted();
    int answer = 0;
    run_script(m, "hack fix on\nhack speed fast\n", &answer);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(m->hack_values[0], 1u);
    EXPECT_EQ(m->hack_values[2], 2u);
    run_frames(m, 1);
    // Both hacks hook HOOK_LOOP. Fix handles the instruction and writes 1 + 1, so speed's hooks,
    // which would give 3, never get a turn.
    EXPECT_EQ(written(m), 2u) << "fix comes first in the table";

    run_script(m, "hack fix off\n", &answer);
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(m->hack_values[0], 0u);
    EXPECT_EQ(m->hook_count, 2u);

    struct { const char* line; const char* message; } errors[] = {
        {"hack fix 1\n", "hack: fix takes on or off"},
        {"hack speed warp\n", "hack: speed has no choice warp"},
        {"hack nothing on\n", "hack: unknown hack nothing"},
    };
    for (auto& e : errors) {
        EXPECT_EQ(run_script(m, e.line, &answer), e.message);
        EXPECT_EQ(answer, 6);
    }
    hook_hacks[3].setting.kind = 2;  // a kind the runtime cannot hold
    // With speed's list the name "normal" can be looked up, so the refusal comes from setting the
    // value and not from an unknown choice.
    hook_hacks[3].setting.choices = hook_hacks[2].setting.choices;
    EXPECT_EQ(run_script(m, "hack spare normal\n", &answer), "hack: cannot set spare");
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(m->hack_values[3], 0u);
}

}  // namespace
