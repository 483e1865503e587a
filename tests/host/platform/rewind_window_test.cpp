// Rewind and run-ahead in the real window, on the joyprobe, whose first
// band turns red while fire is held: Backspace held takes the machine back
// one frame an iteration, in silence, showing the frames it had; run-ahead
// shows the red band 1 or 2 iterations sooner while the machine itself
// still moves one frame an iteration.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "host/app/host.h"
#include "host/config/bindings.h"
#include "runtime/rewind.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace {

// Pixels of the frame buffer that are pure red: the first band adds
// thousands while fire is held.
int red_pixels() {
    int n = 0;
    for (const auto& row : machine.frame)
        for (uint32_t p : row) n += (p & 0xFFFFFF) == 0xFF0000;
    return n;
}

// A harness on the joyprobe with these settings; step gets the iterations
// from the probe's first recorded frames on, and quits when it says so.
void probe(Harness& h, const std::string& settings, std::function<bool(WindowLoop*, int)> step,
           const char* disk = JOYPROBE) {
    std::ofstream(h.pref + "settings.ini") << "frame_skip=off\nwelcome=0\n" << settings;
    h.no_overlays = true;
    run_probe(h, disk, step);
}

TEST(RewindWindow, BackspaceHeldRunsTheGameBackwardsInSilence) {
    NEED_DISPLAY();
    Harness h("rewind_window");
    std::map<uint32_t, int> red_at;  // red pixels shown at each frame going forwards
    uint32_t last = 0;
    int back_steps = 0, forward_after = 0, silent = 0, mismatches = 0, checked = 0;
    probe(h, "", [&](WindowLoop*, int n) {
        if (n == 20) push_key(SDL_SCANCODE_LCTRL, true);
        if (n == 40) push_key(SDL_SCANCODE_LCTRL, false);
        if (n == 60) push_key(SDL_SCANCODE_BACKSPACE, true);
        if (n == 100) push_key(SDL_SCANCODE_BACKSPACE, false);
        return n < 120;
    });
    h.after_frame = [&](WindowLoop* w, int) {
        if (probe_count() <= 2) return;
        uint32_t f = machine.frame_count;
        if (w->rewinding) {
            back_steps += f + 1 == last;
            silent += w->push.sent == 0;
            auto seen = red_at.find(f);
            if (seen != red_at.end()) {
                checked++;
                mismatches += seen->second != red_pixels();
            }
        } else if (last && f == last + 1) {
            if (back_steps) forward_after++;
            else red_at[f] = red_pixels();
        }
        last = f;
    };
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(back_steps, 40) << "one frame back an iteration while held";
    EXPECT_EQ(silent, 40);
    EXPECT_EQ(checked, 40);
    EXPECT_EQ(mismatches, 0) << "the frames going back are the ones shown going forwards";
    EXPECT_GE(forward_after, 15) << "released, the game plays on";
    bool went_back_into_fire = false;
    for (auto& [f, red] : red_at) went_back_into_fire |= red > red_at.begin()->second + 1000;
    EXPECT_TRUE(went_back_into_fire) << "the rewound stretch holds the frames with fire held";
}

// As fast as possible a capture costs more than a frame: one is kept an
// iteration, however many frames it ran.
TEST(RewindWindow, AsFastAsPossibleKeepsOneFrameAnIteration) {
    NEED_DISPLAY();
    Harness h("rewind_max");
    int now = -1, max_iterations = 0, max_kept = 0;
    uint32_t max_frames = 0, depth = 0;
    probe(h, "fast_forward_speed=as fast as possible\nbind=9:fast_forward_toggle\n", [&](WindowLoop*, int n) {
        now = n;
        depth = rewind_depth(&sdl_rewind);
        if (n == 10 || n == 30) push_key(SDL_SCANCODE_F, true);
        if (n == 11 || n == 31) push_key(SDL_SCANCODE_F, false);
        return n < 40;
    });
    h.after_frame = [&](WindowLoop* w, int) {
        if (now < 12 || now >= 30 || w->speed != 0) return;
        max_iterations++;
        max_frames += w->frames_run;
        max_kept += int(rewind_depth(&sdl_rewind) - depth);
    };
    ASSERT_EQ(h.run(), 0);
    EXPECT_GT(max_frames, uint32_t(4 * max_iterations)) << "frames back to back";
    EXPECT_GT(max_iterations, 10);
    EXPECT_EQ(max_kept, max_iterations);
}

// The iterations from each fire press to the first presented picture with
// the red band, on the probe that shows fire two frames late, and whether
// the machine itself moved one frame an iteration.
void run_ahead_latency(int frames, int expect_delta) {
    NEED_DISPLAY();
    Harness h("run_ahead_" + std::to_string(frames));
    std::vector<int> latencies;
    int pressed = -1, base = -1, uneven = 0, now = -1;  // now: step's iteration number
    uint32_t last = 0;
    probe(h, "run_ahead=" + std::string(frames == 0 ? "off" : frames == 1 ? "1 frame" : "2 frames") + "\n",
          [&](WindowLoop* w, int n) {
              now = n;
              if (last && machine.frame_count != last + 1) uneven++;
              last = machine.frame_count;
              EXPECT_EQ(w->ahead_frames, n == 0 ? w->ahead_frames : frames);
              // 100 presses of 4 frames, 10 frames apart: the red band of
              // one is gone before the next.
              int k = n % 10;
              if (k == 1) pressed = n, push_key(SDL_SCANCODE_LCTRL, true);
              if (k == 5) push_key(SDL_SCANCODE_LCTRL, false);
              return n < 10 * 100;
          },
          LAGPROBE);
    h.after_picture = [&](WindowLoop*, int) {
        if (now < 0) return;
        int red = red_pixels();
        if (pressed < 0) base = red;  // the picture before the press
        if (pressed >= 0 && red > base + 1000) {
            latencies.push_back(now - pressed);
            pressed = -1;
        }
    };
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(uneven, 0) << "the machine itself runs one frame an iteration";
    ASSERT_EQ(latencies.size(), 100u);
    for (int l : latencies) EXPECT_EQ(l, latencies[0]);
    std::printf("run-ahead %d: the red band shows %d iterations after the press\n", frames, latencies[0]);
    EXPECT_EQ(latencies[0], expect_delta);
}

TEST(RunAheadWindow, OffShowsFireAtTheMachinesOwnPace) { run_ahead_latency(0, 2); }
TEST(RunAheadWindow, OneFrameShowsFireOneIterationSooner) { run_ahead_latency(1, 1); }
TEST(RunAheadWindow, TwoFramesShowFireTwoIterationsSooner) { run_ahead_latency(2, 0); }

} // namespace
