// input.device with 68000 handlers: a program opens the device and adds
// two handlers; keys and mouse movement injected from the host must reach
// them in order, at interrupt return, with the interrupted code's registers
// untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "runtime/run.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t STATE = 0x30080, BROKEN = 0x30084, SEEN_SR = 0x30088, SEEN_A1 = 0x3008C;
constexpr uint32_t MODE = 0x30098, GO = 0x3009C, LOG_A = 0x30100, LOG_B = 0x30200;

// One handler call: the events it was given as (class, code, qualifier, x, y).
using Call = std::vector<std::vector<int>>;

std::vector<Call> calls(Machine* m, uint32_t log) {
    std::vector<Call> out;
    for (uint32_t a = log + 4; a < hle_r32(m, log);) {
        uint32_t w = hle_r16(m, a);
        a += 2;
        if (w == 0xFFFF) {
            out.emplace_back();
            continue;
        }
        std::vector<int> e{int(w)};
        for (int i = 0; i < 4; i++, a += 2) e.push_back(i < 2 ? int(hle_r16(m, a)) : int(int16_t(hle_r16(m, a))));
        if (out.empty()) out.emplace_back();
        out.back().push_back(e);
    }
    return out;
}

Machine* start(uint32_t mode) {
    auto code = read_bytes(INPUT_HANDLERS);
    EXPECT_FALSE(code.empty());
    Machine* m = boot_machine(code);
    hle_w32(m, MODE, mode);
    run_frames(m, 2);
    return m;
}

TEST(InputRun, HandlersGetEachDeliveryInOrderAtInterruptReturn) {
    Machine* m = start(0);
    ASSERT_EQ(hle_r32(m, STATE), 2u);
    amiga_key(m, 0x60, 0);  // left shift, then A pressed and released: one per frame
    amiga_key(m, 0x20, 0);
    amiga_key(m, 0x20, 1);
    amiga_key(m, 0x60, 1);
    run_frames(m, 6);
    amiga_mouse(m, 3, 0, 0, 0);
    run_frames(m, 2);
    amiga_mouse(m, 2, -1, 1, 0);
    run_frames(m, 2);
    amiga_key(m, 0x45, 0);
    run_frames(m, 2);
    amiga_mouse(m, 0, 0, 0, 0);
    run_frames(m, 2);
    // Given together, the move goes out at the next vertical blank and the
    // key when CIA-A passes it on: two deliveries, one per interrupt.
    amiga_key(m, 0x40, 0);
    amiga_mouse(m, 1, 0, 0, 0);
    run_frames(m, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, BROKEN), 0u) << "the interrupted code lost a register";
    EXPECT_TRUE(hle_r16(m, SEEN_SR) & 0x2000) << "handlers run in supervisor mode";
    EXPECT_EQ(hle_r32(m, SEEN_A1), LOG_A) << "A1 is the handler's is_Data";
    const std::vector<Call> want_a = {
        {{1, 0x60, 0x0001, 0, 0}},
        {{1, 0x20, 0x0001, 0, 0}},
        {{1, 0xA0, 0x0001, 0, 0}},
        {{1, 0xE0, 0x0000, 0, 0}},
        {{2, 0xFF, 0x8000, 3, 0}},
        {{2, 0x68, 0xC000, 2, -1}},
        {{1, 0x45, 0x4000, 0, 0}},
        {{2, 0xE8, 0x8000, 0, 0}},
        {{2, 0xFF, 0x8000, 1, 0}},
        {{1, 0x40, 0x0000, 0, 0}},
    };
    EXPECT_EQ(calls(m, LOG_A), want_a);
    // Handler A passes on only the keys; a chain it empties ends there.
    const std::vector<Call> want_b = {
        {{1, 0x60, 0x0001, 0, 0}}, {{1, 0x20, 0x0001, 0, 0}}, {{1, 0xA0, 0x0001, 0, 0}},
        {{1, 0xE0, 0x0000, 0, 0}}, {{1, 0x45, 0x4000, 0, 0}}, {{1, 0x40, 0x0000, 0, 0}},
    };
    EXPECT_EQ(calls(m, LOG_B), want_b);
    EXPECT_EQ(m->hle.input_events, 0);
    EXPECT_EQ(m->hle.depth, 0);
}

TEST(InputRun, ABacklogWaitsForTheFirstHandlerAndKeepsSixteenEvents) {
    Machine* m = start(1);
    ASSERT_EQ(hle_r32(m, STATE), 1u);
    take_log();
    for (int i = 1; i <= 18; i++) {
        amiga_mouse(m, i, 0, 0, 0);
        run_frames(m, 1);
    }
    EXPECT_EQ(m->hle.input_events, 16);
    EXPECT_EQ(take_log(), std::vector<std::string>{"input.device event queue full; event dropped"});
    hle_w32(m, GO, 1);
    run_frames(m, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_EQ(hle_r32(m, STATE), 2u);
    Call backlog;
    for (int i = 1; i <= 16; i++) backlog.push_back({2, 0xFF, 0x8000, i, 0});
    EXPECT_EQ(calls(m, LOG_A), std::vector<Call>{backlog});
    EXPECT_TRUE(calls(m, LOG_B).empty());
    EXPECT_EQ(m->hle.input_events, 0);
}

}  // namespace
