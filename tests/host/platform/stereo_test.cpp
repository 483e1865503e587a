// The sound output: the crossfeed's numbers, and the push of the ring to a
// real device (SDL's disk driver writes what was queued to a file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/platform/stereo.h"
#include "runtime/amiga.h"
#include "tests/host/platform/harness.h"
#include "tests/support/run_program.h"

namespace {

Machine& fresh() {
    static Machine m;
    std::memset(&m.paula, 0, sizeof m.paula);
    return m;
}

// Runs count frames of a constant signal through the mix; the last output.
std::pair<int, int> steady(int left, int right, int count) {
    static int16_t in[4096 * 2];
    for (int i = 0; i < count; i++) in[2 * i] = int16_t(left), in[2 * i + 1] = int16_t(right);
    const int16_t* out = sdl_stereo_mix(in, count, 1);
    return {out[2 * (count - 1)], out[2 * (count - 1) + 1]};
}

TEST(Stereo, OriginalPassesTheRingUntouched) {
    int16_t in[4] = {100, -200, 32767, -32768};
    EXPECT_EQ(sdl_stereo_mix(in, 2, 0), in);
}

TEST(Stereo, ModernGainsAtLowFrequencies) {
    const double g = 0.812005663461717;
    sdl_stereo_mix(nullptr, 0, 0); // from silence
    // A centred sound passes with gain 1.
    auto c = steady(10000, 10000, 4096);
    EXPECT_NEAR(c.first, 10000, 2);
    EXPECT_NEAR(c.second, 10000, 2);
    // Full scale on the left only: about 0.77 g left and 0.46 g right.
    sdl_stereo_mix(nullptr, 0, 0);
    auto l = steady(32767, 0, 4096);
    EXPECT_NEAR(l.first / 32767.0, 0.7718 * g, 0.002);
    EXPECT_NEAR(l.second / 32767.0, 0.4597 * g, 0.002);
}

TEST(Stereo, OriginalInBetweenRestartsTheFilterFromSilence) {
    const double b0 = 0.9721383503893737, a0 = 0.040252368159273924, g = 0.812005663461717;
    steady(20000, -20000, 500);
    int16_t x[2] = {1000, 0};
    sdl_stereo_mix(x, 1, 0);
    const int16_t* out = sdl_stereo_mix(x, 1, 1);
    EXPECT_EQ(out[0], int16_t(g * b0 * 1000));
    EXPECT_EQ(out[1], int16_t(g * a0 * 1000));
    // Clamped, not wrapped.
    sdl_stereo_mix(x, 1, 0);
    int16_t loud[2] = {32767, 32767};
    for (int i = 0; i < 50; i++) out = sdl_stereo_mix(loud, 1, 1);
    EXPECT_GE(out[0], 32000);
}

// The push against SDL's disk driver: what reaches the file, in order.
class Push : public testing::Test {
protected:
    std::string file;
    StereoOut out = {};
    void SetUp() override {
        file = scratch_dir("stereo") + "/out.raw";
        std::filesystem::create_directories(scratch_dir("stereo"));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        sdl_stereo_open(&out);
        ASSERT_NE(out.device, 0u);
    }
    // Waits for the device to play the queue, closes it and reads the file
    // without the silence it played before the first push.
    std::vector<int16_t> played() {
        while (sdl_stereo_queued(&out)) SDL_Delay(5);
        SDL_Delay(50);
        sdl_stereo_close(&out);
        SDL_Quit();
        std::string raw = slurp(file);
        std::vector<int16_t> s(raw.size() / 2);
        std::memcpy(s.data(), raw.data(), s.size() * 2);
        size_t first = 0;
        while (first + 1 < s.size() && !s[first] && !s[first + 1]) first += 2;
        return std::vector<int16_t>(s.begin() + long(first), s.end());
    }
};

TEST_F(Push, TwoChunksAtTheRingsEndThenABacklogSkipped) {
    Machine& m = fresh();
    for (int i = 0; i < PAULA_RING; i++) m.paula.samples[i][0] = int16_t(i + 1), m.paula.samples[i][1] = int16_t(-i - 1);
    out.consumed = 4000;
    m.paula.sample_count = 4000 + 900; // runs past index 4095
    StereoPush p = sdl_stereo_push(&out, &m, 0);
    EXPECT_EQ(p.chunks, 2);
    EXPECT_EQ(p.sent, 900u);
    EXPECT_EQ(p.skipped, 0u);
    m.paula.sample_count += 4097; // more than the ring: overwritten, not played late
    StereoPush q = sdl_stereo_push(&out, &m, 0);
    EXPECT_EQ(q.sent, 0u);
    EXPECT_EQ(q.skipped, 4097u);
    EXPECT_EQ(out.consumed, m.paula.sample_count);
    std::vector<int16_t> s = played();
    ASSERT_GE(s.size(), 1800u);
    for (int i = 0; i < 900; i++) {
        int index = (4000 + i) & (PAULA_RING - 1);
        ASSERT_EQ(s[size_t(2 * i)], index + 1) << i;
        ASSERT_EQ(s[size_t(2 * i + 1)], -index - 1) << i;
    }
}

TEST_F(Push, TheQueueIsKeptShortAndRefilledWhenDry) {
    Machine& m = fresh();
    // A device that fell behind: the next frame would take the queue past
    // 60 ms, so the oldest new frames are dropped.
    m.paula.sample_count = 2000;
    sdl_stereo_push(&out, &m, 0);
    uint32_t queued = sdl_stereo_queued(&out);
    m.paula.sample_count += 2000;
    StereoPush p = sdl_stereo_push(&out, &m, 0);
    EXPECT_LE(sdl_stereo_queued(&out), STEREO_QUEUE_MAX);
    EXPECT_GT(p.trimmed, 0u);
    EXPECT_LE(p.trimmed, queued + 2000 - STEREO_QUEUE_MAX) << "no more than the excess";
    // Played dry: silence first, so the next frame is not late.
    while (sdl_stereo_queued(&out)) SDL_Delay(5);
    m.paula.sample_count += 960;
    StereoPush r = sdl_stereo_push(&out, &m, 0);
    EXPECT_EQ(r.padded, STEREO_QUEUE_REFILL);
    EXPECT_EQ(r.sent, 960u);
    played();
}

// Paused, the device keeps what is queued. A queue under one frame (960
// stereo frames, 20 ms) is padded to a frame and a half before the new
// frames, so that one late frame cannot run it dry; one at a frame is not.
TEST_F(Push, AQueueUnderOneFrameIsPaddedToAFrameAndAHalf) {
    SDL_PauseAudioDevice(out.device, 1);
    Machine& m = fresh();
    const struct {
        uint32_t queued, padded;
    } cases[] = {{959, 481}, {960, 0}, {200, 1240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        SDL_ClearQueuedAudio(out.device);
        out.primed = 0;
        m.paula.sample_count += c.queued;
        sdl_stereo_push(&out, &m, 0);
        ASSERT_EQ(sdl_stereo_queued(&out), c.queued);
        m.paula.sample_count += 100;
        StereoPush p = sdl_stereo_push(&out, &m, 0);
        EXPECT_EQ(p.padded, c.padded);
        EXPECT_EQ(p.sent, 100u);
        EXPECT_EQ(sdl_stereo_queued(&out), c.queued + c.padded + 100);
    }
    SDL_ClearQueuedAudio(out.device);
    SDL_PauseAudioDevice(out.device, 0);
    played();
}

// The volume, mute and 2x compression, as they reach the device: a ramp at
// full volume, at 50 (a quarter of the amplitude: the square of the
// level), muted, then at 2x, each pair of frames averaged into one.
TEST_F(Push, VolumeMuteAndTwiceAsFast) {
    SDL_PauseAudioDevice(out.device, 1);  // the pieces queue back to back
    Machine& m = fresh();
    for (int i = 0; i < PAULA_RING; i++) m.paula.samples[i][0] = int16_t(4 * i + 100), m.paula.samples[i][1] = int16_t(-4 * i);
    StereoMarks k = STEREO_MARKS;
    k.pad = 0;  // no silence between the pieces when the device gets ahead
    auto push = [&](uint32_t frames, int compress) {
        m.paula.sample_count += frames;
        return sdl_stereo_push(&out, &m, 0, k, compress);
    };
    push(100, 1);
    out.volume = 50;
    push(100, 1);
    out.muted = 1;
    push(100, 1);
    out.muted = 0;
    out.volume = 100;
    StereoPush fast = push(201, 2);
    EXPECT_EQ(fast.sent, 100u);
    EXPECT_EQ(out.consumed, 500u) << "the odd frame waits for the next push";
    EXPECT_EQ(push(1, 2).sent, 1u);
    SDL_PauseAudioDevice(out.device, 0);
    std::vector<int16_t> s = played();
    ASSERT_GE(s.size(), size_t(2 * 401));
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(s[size_t(2 * i)], 4 * i + 100) << i;
        ASSERT_EQ(s[size_t(2 * (100 + i))], (4 * (100 + i) + 100) / 4) << i;
        ASSERT_EQ(s[size_t(2 * (100 + i) + 1)], -(4 * (100 + i)) / 4) << i;
        ASSERT_EQ(s[size_t(2 * (200 + i))], 0) << i;
        int a = 300 + 2 * i;
        ASSERT_EQ(s[size_t(2 * (300 + i))], (4 * a + 100 + 4 * (a + 1) + 100) / 2) << i;
    }
    EXPECT_EQ(s[2 * 400], (4 * 500 + 100 + 4 * 501 + 100) / 2) << "the pair split by the push";
}

// Before a slow present the queue must outlast it with 15 ms to spare, up
// to 80 ms; above that it has room for the frames' sound arriving in
// bursts between presents, more the fewer are presented. Level 1 with a
// quick present gives the usual bounds.
TEST(StereoMarks, FollowThePresentAndTheLevel) {
    const struct {
        uint64_t present_ms;
        int level;
        uint32_t low, refill, max;
    } cases[] = {
        {5, 1, STEREO_QUEUE_LOW, STEREO_QUEUE_REFILL, STEREO_QUEUE_MAX},
        {2, 2, STEREO_QUEUE_LOW, STEREO_QUEUE_REFILL, 3840},
        {40, 2, 2640, 3120, 5520},
        {30, 3, 2160, 2640, 6000},
        {70, 4, 3840, 4320, 7680},
        {1000, 4, 3840, 4320, 7680},
    };
    for (const auto& c : cases) {
        StereoMarks k = sdl_stereo_marks(c.present_ms * 1000000, c.level);
        EXPECT_EQ(k.low, c.low) << c.present_ms << " ms, level " << c.level;
        EXPECT_EQ(k.refill, c.refill) << c.present_ms << " ms, level " << c.level;
        EXPECT_EQ(k.max, c.max) << c.present_ms << " ms, level " << c.level;
    }
}

// A push whose marks say not to pad leaves a short queue as it is; the
// bound still holds.
TEST_F(Push, NoPaddingWhereTheMarksSaySo) {
    SDL_PauseAudioDevice(out.device, 1);
    Machine& m = fresh();
    m.paula.sample_count += 200;
    sdl_stereo_push(&out, &m, 0);
    StereoMarks k = STEREO_MARKS;
    k.pad = 0;
    m.paula.sample_count += 100;
    StereoPush p = sdl_stereo_push(&out, &m, 0, k);
    EXPECT_EQ(p.padded, 0u);
    k.max = 350;
    m.paula.sample_count += 100;
    p = sdl_stereo_push(&out, &m, 0, k);
    EXPECT_EQ(p.trimmed, 50u);
    EXPECT_EQ(sdl_stereo_queued(&out), 350u);
    SDL_ClearQueuedAudio(out.device);
    SDL_PauseAudioDevice(out.device, 0);
    played();
}

}  // namespace
