// The game's speed against the picture's cost in the real window (the
// joyprobe under Xvfb): presents that take longer than the frame are
// skipped while every frame still runs and reads its input; fast forward at
// 2x plays its sound sped up and shows its speed in the picture's corner;
// the mute command silences what is queued. Only the decisions are checked
// here, never how long anything took.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "host/menu/menu_state.h"
#include "host/platform/video.h"
#include "runtime/amiga.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace {

// Fire held or not in the joyprobe's record of the last frame.
bool fire_in_last_frame() { return !(probe_record(probe_count() - 1).pra & 0x80); }

// Presents made to cost 45 ms (more than two periods' share): with frame
// skip on, some are left out, yet every iteration runs its frame and the
// frame reads the input of that iteration; one note says why. Off, every
// frame is presented.
void slow_presents(bool skip) {
    Harness h(skip ? "skip-auto" : "skip-off");
    h.frame_skip = true;
    write_text(h.pref + "settings.ini", std::string("welcome=0\n") + (skip ? "" : "frame_skip=off\n"));
    int now = -1, skipped = 0, toggled_unshown = 0, input_ok = 0, ran_every = 1;
    bool fire = false;
    h.after_picture = [](WindowLoop*, int) { SDL_Delay(45); };
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) {
        now = k;
        // Fire pressed and released every other iteration.
        if (k >= 30 && k < 60) {
            fire = !fire;
            push_key(SDL_SCANCODE_RCTRL, fire);
        }
        return k < 60;
    });
    h.after_frame = [&](WindowLoop* w, int) {
        if (now < 0) return;
        ran_every = ran_every && w->frames_run == 1;
        if (now >= 30 && now < 60) input_ok += fire == fire_in_last_frame();
    };
    h.after_draw = [&](WindowLoop* w, int) {
        if (now < 0) return;
        skipped += !w->presented;
        if (now >= 30 && now < 60) toggled_unshown += !w->presented;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(h.run(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ran_every) << "one emulated frame every iteration, presented or not";
    EXPECT_EQ(input_ok, 30) << "each frame read the fire of its own iteration";
    const char* note = "Drawing the picture is slow on this computer: showing every ";
    if (skip) {
        EXPECT_GT(skipped, 20);
        EXPECT_GT(toggled_unshown, 5) << "input went in on frames that were not shown";
        size_t at = out.find(note);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find(note, at + 1), std::string::npos) << "once a run";
    } else {
        EXPECT_EQ(skipped, 0);
        EXPECT_EQ(out.find(note), std::string::npos);
    }
}

TEST(WindowSpeed, SlowPresentsAreSkippedAndEveryFrameRuns) {
    NEED_DISPLAY();
    slow_presents(true);
}

TEST(WindowSpeed, FrameSkipOffPresentsEveryFrame) {
    NEED_DISPLAY();
    slow_presents(false);
}

// Pixels of the picture's bottom-left corner (120 x 60) that differ from
// the frame's plain picture at a whole scale.
int corner_changes(WindowLoop* w, const std::vector<uint32_t>& px, int W) {
    VideoRect r;
    sdl_video_rect(w->window, &r);
    int n = 0;
    for (int y = r.y + r.h - 60; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + 120; x++) {
            int tx = (x - r.x) * 2 * r.view.w / r.w, ty = (y - r.y) * 2 * r.view.h / r.h;
            n += px[size_t(y) * size_t(W) + size_t(x)] != machine.frame[2 * r.view.y + ty][2 * r.view.x + tx];
        }
    return n;
}

// Fast forward toggled on at 2x: two frames an iteration, their sound sent
// in half the time (each pair of frames averaged), the speed shown in the
// corner; toggled off: one frame, the corner the game's again. Then the
// mute command: the sound goes on, silent. What SDL's disk driver wrote
// is what the loop sent.
TEST(WindowSpeed, FastForwardAtTwiceSoundsAndShowsItsSpeedAndMuteSilences) {
    NEED_DISPLAY();
    Harness h("fast-2x");
    write_text(h.pref + "settings.ini",
               "welcome=0\nstereo=original\nfast_forward_speed=2x\nbind=9:fast_forward_toggle 16:mute\n");
    std::string file = h.pref + "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    int now = -1, fast = 0, slow = 0, shown = -1, gone = -1;
    bool muted_note = false;
    uint32_t compressed = 0;
    size_t sent_at_33 = 0;
    std::vector<int16_t> sent;
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) {
        now = k;
        if (k == 2 || k == 30) push_key(SDL_SCANCODE_F, true);
        if (k == 3 || k == 31) push_key(SDL_SCANCODE_F, false);
        if (k == 45) push_key(SDL_SCANCODE_M, true);
        return k < 70;
    });
    h.after_frame = [&](WindowLoop* w, int) {
        if (now >= 4 && now < 30) fast += w->frames_run == 2 && w->speed == 2;
        if (now >= 33) slow += w->frames_run == 1;
        if (now == 33) sent_at_33 = sent.size();
        for (uint32_t i = 0; i < w->push.padded; i++) sent.insert(sent.end(), {0, 0});
        int step = w->speed == 2 ? 2 : 1;
        uint32_t from = w->audio.consumed - uint32_t(step) * w->push.sent;
        compressed += step == 2 ? w->push.sent : 0;
        for (uint32_t i = 0; i < w->push.sent; i++) {
            const int16_t* a = machine.paula.samples[(from + uint32_t(step) * i) & (PAULA_RING - 1)];
            const int16_t* b = machine.paula.samples[(from + uint32_t(step) * i + uint32_t(step - 1)) & (PAULA_RING - 1)];
            int16_t l = int16_t((a[0] + b[0]) >> 1), r = int16_t((a[1] + b[1]) >> 1);
            if (w->audio.muted) l = r = 0;
            sent.insert(sent.end(), {l, r});
        }
    };
    h.after_draw = [&](WindowLoop* w, int) {
        if (now == 12 || now == 40) {
            EXPECT_TRUE(w->presented);
            int W, H;
            std::vector<uint32_t> px = read_window(w, &W, &H);
            (now == 12 ? shown : gone) = corner_changes(w, px, W);
            if (now == 12) write_png(std::string(PICTURES) + "/window-fast-indicator.png", px, W, H);
        }
        if (now == 45)
            for (const NoteRow& n : menu->notes) muted_note = muted_note || n.text == "Sound muted";
    };
    EXPECT_EQ(h.run(), 0);
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_EQ(fast, 26);
    EXPECT_GE(slow, 36);
    EXPECT_GT(shown, 300) << "the indicator over the corner";
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(muted_note);
    // About a frame's sound an iteration at 2x, less what a busy machine's
    // device could not take in time.
    EXPECT_GT(compressed, 0u);

    std::vector<int16_t> want = sounding(sent), got = sounding(read_samples(file));
    // The device stops with the window; muted, the end is silent, and all
    // the sound up to a little after fast forward has played by then.
    ASSERT_LE(got.size(), want.size());
    ASSERT_GE(got.size(), sounding(std::vector<int16_t>(sent.begin(), sent.begin() + long(sent_at_33))).size());
    size_t first_bad = got.size();
    for (size_t i = 0; i < got.size() && first_bad == got.size(); i++)
        if (got[i] != want[i]) first_bad = i;
    EXPECT_EQ(first_bad, got.size()) << "sample " << first_bad / 2;
}

}  // namespace
