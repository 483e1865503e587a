// The window of a one-joystick game (anydisk: F1 for the menu, F5/F9 for
// states) running the joyprobe disk under Xvfb: the picture against the
// frame buffer, the port bytes the program read against the host input,
// the loop's keys, pacing and ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host/config/bindings.h"
#include "host/platform/pad.h"
#include "host/platform/video.h"
#include "host/settings.h"
#include "runtime/amiga.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace {

// Iterations until the joyprobe records frames (boot, CLI, LoadSeg).
constexpr int BOOT_LIMIT = 400;

void write_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// The plain picture at a whole scale n is the frame buffer's view, each
// low-resolution pixel n x n (frame pixels are half-size, so texel
// (2x, 2y) stands for pixel (x, y) of a low-resolution picture).
void expect_plain(const std::vector<uint32_t>& px, int W, int H, const VideoRect& r) {
    int bad = 0;
    for (int y = 0; y < H && bad < 5; y++)
        for (int x = 0; x < W && bad < 5; x++) {
            uint32_t want = 0;
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
                int tx = int((int64_t(x - r.x) * 2 + 1) * (2 * r.view.w) / (2 * r.w));
                int ty = int((int64_t(y - r.y) * 2 + 1) * (2 * r.view.h) / (2 * r.h));
                want = machine.frame[2 * r.view.y + ty][2 * r.view.x + tx];
            }
            uint32_t got = px[size_t(y) * size_t(W) + size_t(x)];
            if (got != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " want " << want;
                bad++;
            }
        }
}

TEST(Window, PlainPictureIsTheFrameAndKeepsItsScaleWhenResized) {
    NEED_DISPLAY();
    Harness h("plain");
    write_text(h.pref + "settings.ini", "scale=integer\n");
    h.args = {JOYPROBE};
    int checked = 0, started = -1;
    h.after_draw = [&](WindowLoop* w, int n) {
        if (started < 0 && probe_count() > 5) started = n;
        if (started < 0) {
            if (n > BOOT_LIMIT) push_quit();
            return;
        }
        int W, H;
        VideoRect r;
        if (n == started) {
            std::vector<uint32_t> px = read_window(w, &W, &H);
            ASSERT_EQ(W, 960);
            ASSERT_EQ(H, 768);
            ASSERT_EQ(sdl_video_rect(w->window, &r), 0);
            EXPECT_EQ(r.w, 960);
            expect_plain(px, W, H, r);
            std::filesystem::create_directories(PICTURES);
            write_png(std::string(PICTURES) + "/window-plain.png", px, W, H);
            SDL_SetWindowSize(w->window, 1000, 800);
            checked++;
        } else if (checked == 1) {
            SDL_GL_GetDrawableSize(w->window, &W, &H);
            if (W != 1000 || H != 800) {
                if (n > started + 50) push_quit();
                return;
            }
            std::vector<uint32_t> px = read_window(w, &W, &H);
            ASSERT_EQ(sdl_video_rect(w->window, &r), 0);
            EXPECT_EQ(r.x, 20);
            EXPECT_EQ(r.y, 16);
            EXPECT_EQ(r.w, 960);
            expect_plain(px, W, H, r);
            checked++;
            push_quit();
        }
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(checked, 2);
}

}  // namespace
