// Frame skip decisions from given costs: which frames present, and when the
// level changes, for pictures cheap, slow, very slow, slow only for a
// moment, and slow then cheap again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/platform/frameskip.h"

namespace {

constexpr uint64_t MS = 1000000;

struct Skips {
    std::string presents;  // one letter a frame: P presented, . skipped
    int level = 0;         // at the end
    int notes = 0;         // times sdl_skip_record said skipping set in
};

// frames frames, each with `work` of work and, when presented, the present
// cost the function gives for that frame.
Skips run(int enabled, int frames, uint64_t work, const std::function<uint64_t(int)>& present) {
    FrameSkip s;
    sdl_skip_start(&s, enabled);
    Skips r;
    for (int i = 0; i < frames; i++) {
        bool p = sdl_skip_present(&s);
        r.presents += p ? 'P' : '.';
        r.notes += sdl_skip_record(&s, work, p, p ? present(i) : 0);
    }
    r.level = s.level;
    return r;
}

TEST(FrameSkip, LevelFollowsThePresentsCost) {
    const struct {
        const char* name;
        int enabled;
        uint64_t present;
        int level;
    } cases[] = {
        {"plain picture", 1, 5 * MS, 1},  {"just under the budget", 1, 17 * MS, 1},
        {"just over", 1, 19 * MS, 2},     {"CRT at 5x", 1, 40 * MS, 3},
        {"slower still", 1, 60 * MS, 4},  {"beyond every 4th", 1, 200 * MS, 4},
        {"off", 0, 200 * MS, 1},
    };
    for (const auto& c : cases) {
        Skips r = run(c.enabled, 240, MS / 2, [&](int) { return c.present; });
        EXPECT_EQ(r.level, c.level) << c.name;
        // Steady: one present every level-th frame.
        std::string tail = r.presents.substr(r.presents.size() - 24);
        for (size_t at = tail.find('P'), next; (next = tail.find('P', at + 1)) != std::string::npos; at = next)
            EXPECT_EQ(int(next - at), c.level) << c.name << " " << tail;
        EXPECT_EQ(r.notes, c.level > 1 ? 1 : 0) << c.name;
        // The first presents, which include the shaders' first use, decide nothing.
        EXPECT_EQ(r.presents.substr(0, 8), "PPPPPPPP") << c.name;
    }
}

TEST(FrameSkip, ASingleSlowPresentSkipsNothing) {
    Skips r = run(1, 200, MS / 2, [](int i) { return i == 50 || i == 120 ? 300 * MS : 6 * MS; });
    EXPECT_EQ(r.presents, std::string(200, 'P'));
    EXPECT_EQ(r.notes, 0);
}

TEST(FrameSkip, GoesBackToEveryFrameOnceThereIsRoomAndNotesOnce) {
    // Slow for 150 frames (the CRT look), then cheap (it was switched off),
    // then slow again.
    auto cost = [](int i) { return i < 150 || i >= 600 ? 40 * MS : 5 * MS; };
    Skips r = run(1, 900, MS / 2, cost);
    std::string cheap = r.presents.substr(150, 450);
    // Not at once: the lower level must fit for a while first.
    EXPECT_NE(cheap.substr(60, 20).find('.'), std::string::npos);
    EXPECT_EQ(cheap.substr(cheap.size() - 100), std::string(100, 'P'));
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.notes, 1) << "one note a run";
}

TEST(FrameSkip, WorkCountsAgainstTheBudgetToo) {
    // 12 ms of emulation leaves 6 ms of the 18 ms budget a frame: a 10 ms
    // present, which alone would fit, fits only every 2nd frame
    // (2 x 12 + 10 <= 2 x 18).
    Skips r = run(1, 120, 12 * MS, [](int) { return 10 * MS; });
    EXPECT_EQ(r.level, 2);
}

}  // namespace
