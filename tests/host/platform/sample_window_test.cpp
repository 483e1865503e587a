// The sample game in the real window under Xvfb, driven by the same script
// as its headless tests: the shots the window run takes must be the
// headless shots byte for byte, and the sound it queued must be audible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/platform/harness.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

const char* const shot_names[] = {"title", "start", "aimed", "spark", "scored", "lost", "back"};

TEST(SampleWindow, TheScriptGivesTheHeadlessShotsAndPlaysSound) {
    NEED_DISPLAY();
    std::string dir = scratch_dir("sample_window");
    std::filesystem::remove_all(dir + "/headless");
    std::filesystem::remove_all(dir + "/window");
    ProgramResult headless = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--shot-dir",
                                                      dir + "/headless", "--state", dir + "/h.sav", "--script",
                                                      SAMPLE_SCRIPT, SAMPLE_DISK});
    ASSERT_EQ(headless.status, 0) << headless.err;

    const std::string sound = dir + "/sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    Harness h("sample_window_pref");
    h.args = {"--script", SAMPLE_SCRIPT, "--shot-dir", dir + "/window", "--state", dir + "/w.sav", SAMPLE_DISK};
    bool pictured = false;
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n != 170 || pictured) return;  // the play, an orb falling and the ship aimed
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        std::filesystem::create_directories(PICTURES);
        write_png(std::string(PICTURES) + "/sample-window.png", px, W, H);
        pictured = true;
    };
    EXPECT_EQ(h.run(), 0);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(pictured);

    for (const char* name : shot_names) {
        std::string a = slurp(dir + "/headless/" + name + ".png"), b = slurp(dir + "/window/" + name + ".png");
        ASSERT_GT(a.size(), 1000u) << name;
        EXPECT_TRUE(a == b) << name << ".png differs between the window and the headless run";
    }
    // The disk driver wrote what the window queued: 16-bit stereo frames.
    std::string pcm = slurp(sound);
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        int v = int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8);
        peak = std::max(peak, v < 0 ? -v : v);
    }
    EXPECT_GT(pcm.size(), 48000u * 4) << "at least a second of sound";
    EXPECT_GT(peak, 2000) << "the tune and the effects are heard";
}

}  // namespace
