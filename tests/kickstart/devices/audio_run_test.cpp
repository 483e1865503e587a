// audio.device from 68000 code: a program opens the device, plays a sample
// for two cycles with BeginIO and WaitIO, and must get its reply only once
// Paula has played both, with the channel's registers as the request asked.
#include <gtest/gtest.h>

#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t STATE = 0x30080, OPEN_D0 = 0x30084, WAIT_D0 = 0x30088, ERROR = 0x3008C, UNIT = 0x30090;
constexpr uint32_t SAMPLE = 0x30100;
// 1,000 bytes at 300 colour clocks a byte, two cycles: 600,000 colour
// clocks, eight and a half PAL frames of 70,938.
constexpr int FRAMES_PLAYING = 8;

TEST(AudioRun, WaitIoOnAWriteReturnsWhenTheSampleHasPlayed) {
    auto code = read_bytes(AUDIO_WRITE);
    ASSERT_FALSE(code.empty());
    Machine* m = boot_machine(code);
    for (uint32_t i = 0; i < 1000; i++) hle_w8(m, SAMPLE + i, i & 1 ? 0x40 : 0xC0);
    run_frames(m, 1);
    ASSERT_EQ(hle_r32(m, STATE), 1u) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, OPEN_D0), 0u);
    EXPECT_EQ(hle_r32(m, UNIT), 1u);
    const PaulaChannel& ch = m->paula.aud[0];
    EXPECT_EQ(ch.aud_lc, SAMPLE);
    EXPECT_EQ(ch.aud_len, 500u);
    EXPECT_EQ(ch.aud_per, 300u);
    EXPECT_EQ(ch.aud_vol, 64u);
    EXPECT_TRUE(ch.aud_on);

    run_frames(m, FRAMES_PLAYING - 1);
    EXPECT_EQ(hle_r32(m, STATE), 1u) << "replied before both cycles played";
    EXPECT_TRUE(ch.aud_on);
    run_frames(m, 3);
    ASSERT_EQ(hle_r32(m, STATE), 2u) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, WAIT_D0), 0u);
    EXPECT_EQ(hle_r32(m, ERROR), 0u);
    EXPECT_FALSE(m->paula.dmacon & 1) << "the channel stops with nothing queued";
    EXPECT_FALSE(m->fatal) << m->fatal_msg;
}

}  // namespace
