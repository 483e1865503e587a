// Run-ahead's fallback: a second of frames whose emulation takes more than
// half the period takes one frame off, with one note each time; a host
// that keeps pace keeps the setting, and a new setting starts afresh.
#include <gtest/gtest.h>

#include "host/platform/pacing.h"
#include "host/platform/runahead.h"

namespace {

// Frames allowed after `iterations` at `cost` each, and the notes given.
std::pair<int, int> run(RunAhead* r, int setting, int iterations, uint64_t cost) {
    int frames = -1, notes = 0;
    for (int i = 0; i < iterations; i++) {
        int lowered = 0;
        frames = sdl_runahead_frames(r, setting, cost, &lowered);
        notes += lowered;
    }
    return {frames, notes};
}

TEST(RunAheadFallback, LowersOnlyWhenTheHostCannotKeepPace) {
    const uint64_t quick = PACING_FRAME_NS / 4, slow = PACING_FRAME_NS / 2 + 1;
    RunAhead r{};
    EXPECT_EQ(run(&r, 2, 500, quick), std::make_pair(2, 0));
    EXPECT_EQ(run(&r, 2, 49, slow), std::make_pair(2, 0)) << "under a second of slow frames";
    EXPECT_EQ(run(&r, 2, 1, slow), std::make_pair(1, 1));
    EXPECT_EQ(run(&r, 2, 30, slow), std::make_pair(1, 0));
    EXPECT_EQ(run(&r, 2, 1, quick), std::make_pair(1, 0)) << "a quick frame starts the count again";
    EXPECT_EQ(run(&r, 2, 49, slow), std::make_pair(1, 0));
    EXPECT_EQ(run(&r, 2, 1, slow), std::make_pair(0, 1));
    EXPECT_EQ(run(&r, 2, 200, slow), std::make_pair(0, 0)) << "nothing left to take off";
    EXPECT_EQ(run(&r, 1, 1, quick), std::make_pair(1, 0)) << "a new setting starts afresh";
    EXPECT_EQ(run(&r, 0, 100, slow), std::make_pair(0, 0));
}

} // namespace
