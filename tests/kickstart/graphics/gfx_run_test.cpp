// graphics.library driven by 68000 code: a program builds a View with one
// ViewPort the way a game does, and the test reads the merged copper list
// in chip RAM and the copper's COP2LC after the following frame start.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t VIEW = 0x70000, MODE = 0x7F000, MARK1 = 0x7F004, MARK2 = 0x7F008;

uint32_t move(uint32_t reg, uint32_t value) { return reg << 16 | value; }
uint32_t wait(uint32_t line) { return (line << 8 | 1) << 16 | 0xFFFE; }

Machine* run_view(uint32_t mode) {
    auto code = read_bytes(GFX_VIEW);
    EXPECT_FALSE(code.empty()) << GFX_VIEW;
    Machine* m = boot_machine(code);
    hle_w32(m, MODE, mode);
    return m;
}

TEST(GfxRun, AViewShowsFromTheFrameAfterLoadView) {
    Machine* m = run_view(0);
    // The frame in which the program loads its View and starts waiting.
    for (int i = 0; i < 10 && !hle_r32(m, MARK1); i++) run_frames(m, 1);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_EQ(hle_r32(m, MARK1), 1u);
    uint32_t cpr = hle_r32(m, VIEW + 4);
    ASSERT_NE(cpr, 0u);
    uint32_t list = hle_r32(m, cpr + 4);
    ASSERT_NE(list, 0u);
    EXPECT_LT(list, 0x80000u) << "the copper reads chip RAM only";
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 34), VIEW);  // ActiView
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 50), list);  // LOFlist
    EXPECT_GE(hle_r16(m, cpr + 8), 58u + 3u);      // MaxCount: the list plus room

    std::vector<uint32_t> want = {wait(42)};
    for (uint32_t i = 0; i < 32; i++) want.push_back(move(0x180 + 2 * i, i == 3 ? 0xF00 : 0xA00 + i));
    std::vector<uint32_t> display = {
        move(0x08E, 0x0581), move(0x100, 0x0200), move(0x104, 0x0024), move(0x090, 0x40C1),
        move(0x092, 0x0038), move(0x094, 0x00D0), move(0x102, 0), move(0x108, 0), move(0x10A, 0),
        move(0x0E0, 1), move(0x0E2, 0x0000), move(0x0E4, 1), move(0x0E6, 0x2800), move(0x0E8, 1),
        move(0x0EA, 0x5000), move(0x0EC, 1), move(0x0EE, 0x7800), move(0x0F0, 1), move(0x0F2, 0xA000),
        wait(44), move(0x100, 0x5200),
        0xFFDFFFFE, wait(44), move(0x100, 0x0200),  // 44 + 256 passes line 255
        0xFFFFFFFE};
    want.insert(want.end(), display.begin(), display.end());
    ASSERT_EQ(want.size(), 58u);
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(hle_r32(m, list + 4 * uint32_t(i)), want[i]) << "instruction " << i;

    // Two WaitTOFs: the program goes on only at the second frame start.
    uint32_t first = m->frame_count;
    while (!hle_r32(m, MARK2) && !m->fatal && m->frame_count < first + 10) run_frames(m, 1);
    EXPECT_EQ(m->frame_count - first, 2u);
    // The vertical-blank server has pointed the copper at the list.
    EXPECT_EQ(m->copper.cop2lc, list);
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 50), list);  // SetRGB4 patched in place
}

TEST(GfxRun, HiresStopsTheRunWithoutTouchingTheViewPort) {
    Machine* m = run_view(1);
    run_frames(m, 3);
    EXPECT_STREQ(m->fatal_msg, "MakeVPort: ViewPort modes 0x8000 are not implemented");
    EXPECT_EQ(hle_r32(m, 0x70020 + 8), 0u);  // no DspIns
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 50), 0u);  // the run stopped before MrgCop and LoadView
}

}  // namespace
