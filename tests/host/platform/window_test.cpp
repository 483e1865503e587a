// The window of a one-joystick game (anydisk: F1 for the menu, F5/F9 for
// states) running the joyprobe disk under Xvfb: the picture against the
// frame buffer, the port bytes the program read against the host input,
// the loop's keys, pacing and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "host/config/bindings.h"
#include "host/platform/pacing.h"
#include "host/platform/pad.h"
#include "host/platform/video.h"
#include "host/config/settings.h"
#include "runtime/amiga.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace {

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
    h.no_overlays = true;
    write_text(h.pref + "settings.ini", "scale=integer\n");
    h.args = {JOYPROBE};
    int checked = 0, started = -1;
    h.after_picture = [&](WindowLoop* w, int n) {
        if (started < 0 && probe_count() > 5) started = n;
        if (started < 0) {
            if (n > PROBE_BOOT_LIMIT) push_quit();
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
    // What a user sees at the same moment: the menu's note over the picture.
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n != started) return;
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        write_png(std::string(PICTURES) + "/window-plain-with-note.png", px, W, H);
        SDL_SetWindowSize(w->window, 1000, 800);
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(checked, 2);
}

// The CRT look worked out in double precision for the window pixel (x, y)
// (top-left origin) of a W x H window: the source as the mean of each 2 x 2
// frame block, boosted and in linear light, the warp, the Gaussian taps,
// glow and shadow mask. 0x00RRGGBB.
uint32_t crt_reference(const VideoRect& r, int x, int y, int H) {
    const VideoView& v = r.view;
    auto linear = [&](int sx, int sy, int shift) {
        sx = sx < 0 ? 0 : sx >= v.w ? v.w - 1 : sx;
        sy = sy < 0 ? 0 : sy >= v.h ? v.h - 1 : sy;
        int sum = 2;
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 2; i++) sum += machine.frame[2 * (v.y + sy) + j][2 * (v.x + sx) + i] >> shift & 255;
        double c = (sum / 4) / 255.0 * 1.3;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto g = [](double t, double k) { return std::exp2(k * t * t); };
    double px = (x - r.x + 0.5) / r.w * 2 - 1, py = (y - r.y + 0.5) / r.h * 2 - 1;
    double wx = px * (1 + py * py * 0.031), wy = py * (1 + px * px * 0.041);
    double tx = (wx * 0.5 + 0.5) * v.w, ty = (wy * 0.5 + 0.5) * v.h;
    int cx = int(std::floor(tx)), cy = int(std::floor(ty));
    double dx = 0.5 - (tx - cx), dy = 0.5 - (ty - cy);
    // A row's weighted mean over columns -n..n with weights g(dx + i, k).
    auto row = [&](int j, int n, double k, int shift) {
        double s = 0, w = 0;
        for (int i = -n; i <= n; i++) {
            double wi = g(dx + i, k);
            s += wi * linear(cx + i, cy + j, shift);
            w += wi;
        }
        return s / w;
    };
    float fx = (float(x) + 0.5f) * 1.000001f, fy = (float(H - 1 - y) + 0.5f) * 1.000001f;
    float qx = std::floor(fx) + std::floor(fy * 0.5f) * 3.0f;
    float t = qx * 0.166666666f - std::floor(qx * 0.166666666f);
    int open = t < 0.333f ? 0 : t < 0.666f ? 1 : 2;
    uint32_t out = 0;
    for (int c = 0; c < 3; c++) {
        int shift = 16 - 8 * c;
        double col = row(-1, 1, -3, shift) * g(dy - 1, -8) + row(0, 2, -3, shift) * g(dy, -8) +
                     row(1, 1, -3, shift) * g(dy + 1, -8);
        col += 0.15 * (row(-2, 2, -3, shift) * g(dy - 2, -2) + row(-1, 3, -1.5, shift) * g(dy - 1, -2) +
                       row(0, 3, -1.5, shift) * g(dy, -2) + row(1, 3, -1.5, shift) * g(dy + 1, -2) +
                       row(2, 2, -3, shift) * g(dy + 2, -2));
        col *= c == open ? 1.5 : 0.5;
        double srgb = col < 0.0031308 ? col * 12.92 : 1.055 * std::pow(col, 0.41666) - 0.055;
        int level = int(std::lround((srgb < 0 ? 0 : srgb > 1 ? 1 : srgb) * 255));
        out |= uint32_t(level) << shift;
    }
    return out;
}

TEST(Window, CrtPictureIsBrightCurvedAndMasked) {
    NEED_DISPLAY();
    Harness h("crt");
    write_text(h.pref + "settings.ini", "crt=1\n");
    bool checked = false;
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) { return k < 3; });
    h.after_picture = [&](WindowLoop* w, int) {
        if (checked || probe_count() < 4) return;
        checked = true;
        ASSERT_TRUE(sdl_video_crt_ready());
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        write_png(std::string(PICTURES) + "/window-crt.png", px, W, H);
        VideoRect r;
        sdl_video_rect(w->window, &r);
        // Brightness: the CRT look keeps about the plain picture's light
        // (its mask halves and boosts; its glow adds), never a black frame.
        double crt = 0, plain = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                uint32_t p = px[size_t(y) * size_t(W) + size_t(x)];
                crt += (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
                int tx = int((int64_t(x - r.x) * 2 + 1) * r.view.w / r.w);
                int ty = int((int64_t(y - r.y) * 2 + 1) * r.view.h / r.h);
                uint32_t q = machine.frame[2 * r.view.y + ty][2 * r.view.x + tx];
                plain += (q >> 16 & 255) + (q >> 8 & 255) + (q & 255);
            }
        EXPECT_GT(crt / plain, 0.5);
        EXPECT_LT(crt / plain, 1.5);
        // The shadow mask: each channel is brighter, on average over the
        // whole picture, in the columns where the mask lets it through
        // (stripes two pixels wide, red, green, blue, shifted by three every
        // two rows, counted from the bottom-left as GL does).
        double light[3] = {}, dark[3] = {};
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                // In single precision, as the GPU computes it.
                float fx = (float(x) + 0.5f) * 1.000001f, fy = (float(H - 1 - y) + 0.5f) * 1.000001f;
                float qx = std::floor(fx) + std::floor(fy * 0.5f) * 3.0f;
                float t = qx * 0.166666666f - std::floor(qx * 0.166666666f);
                int open = t < 0.333 ? 0 : t < 0.666 ? 1 : 2;
                uint32_t p = px[size_t(y) * size_t(W) + size_t(x)];
                for (int c = 0; c < 3; c++) (c == open ? light : dark)[c] += p >> (16 - 8 * c) & 255;
            }
        // A third of the pixels are light for a channel: compare per-pixel means.
        for (int c = 0; c < 3; c++) EXPECT_GT(2 * light[c] / dark[c], 1.3) << "channel " << c;
        // Warp: the first band's lower edge bows toward the picture's middle
        // near the sides (the curved tube samples further out there). Find where the top band (black and white) ends at the
        // centre column and at a column near the left edge.
        auto band_end = [&](int x) {
            for (int yy = 0; yy < H / 3; yy++) {
                uint32_t p = px[size_t(yy) * size_t(W) + size_t(x)];
                int g = p >> 8 & 255, rr = p >> 16 & 255;
                if (g > 100 && rr < 60) return yy; // the green of band 1
            }
            return -1;
        };
        int mid = -1, side = -1;
        for (int x = W / 2; x < W / 2 + 12 && mid < 0; x++) mid = band_end(x);
        for (int x = 4; x < 16 && side < 0; x++) side = band_end(x);
        ASSERT_GT(mid, 0);
        ASSERT_GT(side, 0);
        EXPECT_GT(side, mid);
        // Every 7th pixel each way against the look worked out in double
        // precision: the source's 8-bit coding moves a level at most, the
        // GPU's single precision, the fitted sRGB curve (0.009 of a level)
        // and the far taps left out (a tenth) rarely one more; a wrong
        // weight or tap shows as more.
        int far = 0, total = 0, worst = 0;
        for (int y = r.y; y < r.y + r.h; y += 7)
            for (int x = r.x; x < r.x + r.w; x += 7) {
                uint32_t want = crt_reference(r, x, y, H), got = px[size_t(y) * size_t(W) + size_t(x)];
                int diff = 0;
                for (int c = 0; c < 3; c++)
                    diff = std::max(diff, std::abs(int(want >> (8 * c) & 255) - int(got >> (8 * c) & 255)));
                worst = std::max(worst, diff);
                far += diff > 2;
                total++;
            }
        EXPECT_LT(far * 200, total) << far << " of " << total << " pixels differ by more than 2 levels";
        EXPECT_LE(worst, 3);
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(checked);
}

TEST(Window, CrtSettingDrawsThePlainPictureWhenItsProgramFails) {
    NEED_DISPLAY();
    Harness h("crtfail");
    h.no_overlays = true;
    write_text(h.pref + "settings.ini", "crt=1\n");
    VideoShader saved = sdl_video_shaders[0];
    sdl_video_shaders[0].text = "this is not a shader";
    sdl_video_shaders[0].length = 20;
    bool checked = false;
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) { return k < 2; });
    h.after_picture = [&](WindowLoop* w, int) {
        if (checked || probe_count() < 3) return;
        checked = true;
        EXPECT_FALSE(sdl_video_crt_ready());
        EXPECT_EQ(sdl_setting(SETTING_CRT), 1);
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        VideoRect r;
        sdl_video_rect(w->window, &r);
        expect_plain(px, W, H, r);
    };
    testing::internal::CaptureStderr();
    int status = h.run();
    std::string err = testing::internal::GetCapturedStderr();
    sdl_video_shaders[0] = saved;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(checked);
    EXPECT_NE(err.find("video: the setting crt draws the plain picture"), std::string::npos);
}

// One step of host input and the port byte the game must read.
struct PadStep {
    const char* what;
    std::function<void()> act;
    int bits;
};

TEST(Window, GamepadsAndBoundKeysReachPortTwoFrameByFrame) {
    NEED_DISPLAY();
    Harness h("pads");
    SDL_Joystick* pad[2] = {};
    auto attach = [&](int i) {
        int dev = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(dev, 0) << SDL_GetError();
        pad[i] = SDL_JoystickOpen(dev);
        ASSERT_NE(pad[i], nullptr);
    };
    auto axis = [&](int i, int a, int v) { SDL_JoystickSetVirtualAxis(pad[i], a, Sint16(v)); };
    auto button = [&](int i, int b, int v) { SDL_JoystickSetVirtualButton(pad[i], b, Uint8(v)); };
    std::vector<PadStep> steps = {
        {"nothing", [] {}, 0},
        {"stick left", [&] { axis(0, SDL_CONTROLLER_AXIS_LEFTX, -32768); }, 0x04},
        {"stick right and up", [&] { axis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767); axis(0, SDL_CONTROLLER_AXIS_LEFTY, -32768); }, 0x09},
        {"stick inside the dead zone", [&] { axis(0, SDL_CONTROLLER_AXIS_LEFTX, 16382); axis(0, SDL_CONTROLLER_AXIS_LEFTY, -16383); }, 0},
        {"D-pad down and A", [&] { axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0); axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
                                   button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1); button(0, SDL_CONTROLLER_BUTTON_A, 1); }, 0x12},
        {"B is button 2", [&] { button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0); button(0, SDL_CONTROLLER_BUTTON_A, 0);
                                button(0, SDL_CONTROLLER_BUTTON_B, 1); }, 0x20},
        {"Y fires", [&] { button(0, SDL_CONTROLLER_BUTTON_B, 0); button(0, SDL_CONTROLLER_BUTTON_Y, 1); }, 0x10},
        {"Up key and Y", [&] { push_key(SDL_SCANCODE_UP, true); }, 0x11},
        {"Left and Right keys cancel", [&] { button(0, SDL_CONTROLLER_BUTTON_Y, 0); push_key(SDL_SCANCODE_UP, false);
                                             push_key(SDL_SCANCODE_LEFT, true); push_key(SDL_SCANCODE_RIGHT, true); }, 0},
        {"Right Ctrl and Space", [&] { push_key(SDL_SCANCODE_LEFT, false); push_key(SDL_SCANCODE_RIGHT, false);
                                       push_key(SDL_SCANCODE_RCTRL, true); push_key(SDL_SCANCODE_SPACE, true); }, 0x30},
        {"a second gamepad ORed in", [&] { push_key(SDL_SCANCODE_RCTRL, false); push_key(SDL_SCANCODE_SPACE, false);
                                           attach(1); button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
                                           button(0, SDL_CONTROLLER_BUTTON_A, 1); }, 0x18},
        {"the first unplugged while firing", [&] { SDL_JoystickClose(pad[0]); SDL_JoystickDetachVirtual(0); }, 0x08},
        {"all let go", [&] { button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0); }, 0},
    };
    std::vector<std::string> failures;
    uint32_t count_before = 0;
    bool attached = false;
    run_probe(
        h, JOYPROBE,
        [&](WindowLoop*, int k) {
            if (!attached) {
                attach(0);
                attached = true;
                return true;
            }
            if (k - 1 >= int(steps.size())) return false;
            steps[size_t(k - 1)].act();
            count_before = probe_count();
            return true;
        },
        [&](WindowLoop*, int k) {
            if (k < 1 || k - 1 >= int(steps.size())) return;
            const PadStep& s = steps[size_t(k - 1)];
            ASSERT_EQ(probe_count(), count_before + 1) << s.what;
            ProbeRecord r = probe_record(count_before);
            bool fire = !(r.pra & 0x80), fire2 = !(r.potgor & 0x4000);
            if (r.joy1dat != joy_word(s.bits) || fire != bool(s.bits & 0x10) || fire2 != bool(s.bits & 0x20))
                failures.push_back(std::string(s.what));
        });
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(failures.empty()) << failures.size() << " steps wrong, first: " << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(sdl_pad_count(), 0);
}

TEST(Window, KeysReservedRepeatedAndPausedByTheMenu) {
    NEED_DISPLAY();
    Harness h("keys");
    uint32_t frame_at_open = 0;
    int cur = -1, queue_end = 0;
    std::map<int, int> added; // Amiga key events queued by each step's host events
    auto queued = [] { return (machine.key_tail - machine.key_head + 64) % 64; };
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) {
        cur = k;
        switch (k) {
        case 0: push_key(SDL_SCANCODE_A, true); break;
        case 1: push_key(SDL_SCANCODE_A, true, 0, true); break; // a repeat
        case 2:
            push_key(SDL_SCANCODE_A, false);
            push_key(SDL_SCANCODE_F5, true);
            break;
        case 3:
            push_key(SDL_SCANCODE_F5, false);
            push_key(SDL_SCANCODE_F1, true);
            break;  // the menu
        case 4:
            frame_at_open = machine.frame_count;
            push_key(SDL_SCANCODE_F1, false);
            break;
        case 5: push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT); break; // with the menu open
        case 6: push_key(SDL_SCANCODE_RETURN, false); break;
        case 8:
            EXPECT_EQ(machine.frame_count, frame_at_open) << "no frame while the menu is open";
            push_key(SDL_SCANCODE_ESCAPE, true);
            break;
        case 9: push_key(SDL_SCANCODE_ESCAPE, false); break;
        case 11: return false;
        }
        return true;
    });
    h.before_frame = [&](WindowLoop*, int) {
        if (cur >= 0) added[cur] = queued() - queue_end;
    };
    h.after_frame = [&](WindowLoop*, int) { queue_end = queued(); };
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(added[0], 1) << "the press of A";
    EXPECT_EQ(added[1], 0) << "its repeat is dropped";
    EXPECT_EQ(added[2], 1) << "A's release only: F5 is the host's here";
    EXPECT_EQ(added[3] + added[4] + added[5] + added[6] + added[9] + added[10], 0) << "host keys stay the host's";
    EXPECT_TRUE(std::filesystem::exists(h.pref + "state.sav")) << "F5 saved the state";
    EXPECT_NE(slurp(h.pref + "settings.ini").find("fullscreen=1"), std::string::npos) << "Alt+Enter saved";
}

TEST(Window, ClosingTheWindowDuringAScriptEndsWithZero) {
    NEED_DISPLAY();
    Harness h("script-quit");
    write_text(h.pref + "long.txt", "wait 100000\n");
    h.args = {JOYPROBE, "--script", h.pref + "long.txt"};
    h.quit_after = 10;
    EXPECT_EQ(h.run(), 0);
}

TEST(Window, ScheduleRestartsAfterAOneSecondFrame) {
    NEED_DISPLAY();
    Harness h("restart");
    uint32_t restarts_before = 0, restarts_after = 0;
    uint64_t stall_end = 0, next_after = 0;
    run_probe(h, JOYPROBE, [&](WindowLoop* w, int k) {
        if (k == 1) {
            restarts_before = w->pacing.restarts;
            SDL_Delay(1000);
            stall_end = sdl_pacing_now();
        }
        if (k == 3) {
            restarts_after = w->pacing.restarts;
            next_after = w->pacing.next;
        }
        return k < 3;
    });
    EXPECT_EQ(h.run(), 0);
    EXPECT_GE(restarts_after, restarts_before + 1);
    // Without the restart the deadline would lie about fifty frames behind.
    EXPECT_GE(next_after, stall_end) << "the schedule runs from the end of the stall";
}

// Held at the default speed (4x): four frames an iteration, no sound.
TEST(Window, FastForwardHeldRunsFourFramesAnIterationSilently) {
    NEED_DISPLAY();
    Harness h("fast");
    uint32_t most = 0, sent = 0;
    run_probe(
        h, JOYPROBE,
        [&](WindowLoop*, int k) {
            if (k == 1) push_key(SDL_SCANCODE_GRAVE, true);
            if (k == 6) push_key(SDL_SCANCODE_GRAVE, false);
            return k < 9;
        },
        [&](WindowLoop* w, int k) {
            if (k >= 2 && k <= 5) {
                most = std::max(most, w->frames_run);
                sent += w->push.sent;
            }
            if (k == 8) {
                EXPECT_EQ(w->frames_run, 1u);
            }
        });
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(most, 4u);
    EXPECT_EQ(sent, 0u);
}

TEST(Window, BadDropsAreReportedAndTheGameRunsOn) {
    NEED_DISPLAY();
    Harness h("drops");
    write_text(h.pref + "broken.adz", "not gzip at all");
    write_text(h.pref + "other.sav", std::string("NVSTATE\0", 8) + std::string(100, 'x'));
    std::vector<std::string> drops = {h.pref, h.pref + "broken.adz", h.pref + "other.sav"};
    uint32_t frames = 0;
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) {
        if (k < 3) {
            SDL_Event e = {};
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup(drops[size_t(k)].c_str());
            SDL_PushEvent(&e);
        }
        if (k == 6) frames = machine.frame_count;
        return k < 8;
    });
    testing::internal::CaptureStderr();
    int status = h.run();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_GT(frames, 0u);
    EXPECT_NE(err.find("cannot read " + h.pref + ": is a folder"), std::string::npos) << err;
    EXPECT_NE(err.find("broken.adz"), std::string::npos) << err;
    EXPECT_NE(err.find("other.sav"), std::string::npos) << err;
}

TEST(Window, SettingsFromAnotherVersionAndTheRememberedDiskStartTheGame) {
    NEED_DISPLAY();
    Harness h("settings");
    // Unknown keys, bad values, CR LF, a long dead path, binary garbage, and
    // the disk remembered from an earlier run: the game boots without any
    // image on the command line, and nothing of the file is lost.
    std::string garbage("\x01\xff\x00zz=\x80\r\n", 9);
    write_text(h.pref + "settings.ini", "future_key=keep me\r\ncrt=yes\r\nscale=integer\r\n" + garbage +
                                            "disk.disk1=" + JOYPROBE + "\r\nold.path=" + std::string(1100, 'p') +
                                            "\r\nstereo=original\r\n");
    h.args = {"--no-crt", "--scale", "2"};
    int booted = 0, size_ok = 0;
    h.before_events = [&](WindowLoop* w, int n) {
        if (n == 1) {
            int W, H;
            SDL_GL_GetDrawableSize(w->window, &W, &H);
            size_ok = W == 640 && H == 512;
            EXPECT_EQ(sdl_setting(SETTING_CRT), 0);
            EXPECT_EQ(sdl_scale_forced(), 2);
            EXPECT_EQ(sdl_setting(SETTING_STEREO), 0);
        }
        if (probe_count() > 2 && !booted) {
            booted = 1;
            push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT); // a change, so the file is saved
        }
        if (booted && ++booted > 4) push_quit();
        if (n > PROBE_BOOT_LIMIT) push_quit();
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(h.run(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(booted);
    EXPECT_TRUE(size_ok) << "--scale 2 opens at twice the view";
    EXPECT_NE(err.find("settings.ini: ignoring crt=yes"), std::string::npos);
    std::string saved = slurp(h.pref + "settings.ini");
    EXPECT_NE(saved.find("future_key=keep me\n"), std::string::npos);
    EXPECT_NE(saved.find("old.path=" + std::string(1023 - 0, 'p').substr(0, 1000)), std::string::npos);
    EXPECT_NE(saved.find("fullscreen=1"), std::string::npos);
    EXPECT_NE(saved.find(std::string("disk.disk1=") + JOYPROBE), std::string::npos);
}

// The sound the loop queues, captured by SDL's disk driver, against the
// ring: the file holds exactly the frames taken from the ring in order,
// with only silence added where the device ran dry.
void capture(const char* stereo, bool modern) {
    Harness h(std::string("sound-") + stereo);
    write_text(h.pref + "settings.ini", std::string("stereo=") + stereo + "\n");
    std::string file = h.pref + "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::vector<int16_t> sent;
    // The crossfeed, from its published numbers, on the frames sent.
    double x[2] = {}, cs[2] = {}, ct[2] = {};
    auto mix = [&](int16_t l, int16_t r, int16_t* out) {
        const double a0 = 0.040252368159273924, a1 = 0.9124428864011084, b0 = 0.9721383503893737,
                     b1 = -0.8779114208568993, b2 = 0.8779114208568993, g = 0.812005663461717;
        double in[2] = {double(l), double(r)};
        for (int c = 0; c < 2; c++) {
            ct[c] = b0 * in[c] + b1 * x[c] + b2 * ct[c];
            cs[c] = a0 * in[c] + a1 * cs[c];
            x[c] = in[c];
        }
        for (int c = 0; c < 2; c++) {
            double v = g * (ct[c] + cs[1 - c]);
            out[c] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    };
    run_probe(h, JOYPROBE, [&](WindowLoop*, int k) { return k < 100; });
    h.after_frame = [&](WindowLoop* w, int) {
            for (uint32_t i = 0; i < w->push.padded; i++) sent.insert(sent.end(), {0, 0});
            uint32_t from = w->audio.consumed - w->push.sent;
            for (uint32_t i = 0; i < w->push.sent; i++) {
                const int16_t* f = machine.paula.samples[(from + i) & (PAULA_RING - 1)];
                int16_t out[2] = {f[0], f[1]};
                if (modern) mix(f[0], f[1], out);
                sent.insert(sent.end(), {out[0], out[1]});
            }
        };
    EXPECT_EQ(h.run(), 0);
    unsetenv("SDL_DISKAUDIOFILE");
    std::vector<int16_t> want = sounding(sent), got = sounding(read_samples(file));
    ASSERT_GT(want.size(), 2u * 48000) << "the joyprobe plays for more than a second";
    // The device stops with the window: the end of the queue may not play.
    ASSERT_GT(got.size(), want.size() / 2);
    ASSERT_LE(got.size(), want.size());
    size_t first_bad = got.size();
    for (size_t i = 0; i < got.size(); i++)
        if (got[i] != want[i]) {
            first_bad = i;
            break;
        }
    EXPECT_EQ(first_bad, got.size()) << stereo << ": sample " << first_bad / 2;
    bool right_silent = true;
    for (size_t i = 1; i < got.size(); i += 2) right_silent = right_silent && std::abs(got[i]) < 20000;
    EXPECT_TRUE(right_silent) << "channel 1 plays at half volume on the right";
}

TEST(WindowSound, OriginalIsTheRing) {
    NEED_DISPLAY();
    capture("original", false);
}

TEST(WindowSound, ModernIsTheRingCrossfed) {
    NEED_DISPLAY();
    capture("modern", true);
}

}  // namespace
