// The mouse of a game whose pointer is sprite 0 and which asks for the
// keyboard: the host cursor mapped through the picture rectangle onto the
// game's pointer, captured relative motion, and the keyboard grab, each
// read on the Amiga side through the joyprobe's JOY0DAT records.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "host/config/settings.h"
#include "host/menu/assets.h"
#include "host/media/catalogue.h"
#include "host/platform/video.h"
#include "runtime/amiga.h"
#include "runtime/chipset/denise.h"
#include "runtime/game.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

static bool any_disk(const uint8_t*, size_t size) { return size == 901120; }
static const GameDisk disks[] = {{"disk1", "Disk 1", 0, any_disk}};

const GameDef game_def = {
    .id = "pointer",
    .title = "Pointer",
    .disk_table = disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drive_count = 1,
    .pointer_sprites = 1,
    .view = {129, 44, 320, 256},
    .joysticks = 1,
    .grab_keyboard = 1,
};
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;
const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};

namespace {

// The view in frame coordinates: columns 9-328, lines 19-274.
constexpr int VX = 9, VY = 19, VLAST_X = 328, VLAST_Y = 274;

void push_motion(WindowLoop* w, int x, int y, int xrel, int yrel) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w->window);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    SDL_PushEvent(&e);
}

// What one frame did to the mouse: the counters' steps as the game reads
// them in JOY0DAT, and the pointer target the host set.
struct Step {
    int dx, dy;
    int valid, x, y, pdx, pdy;
    int relative, grabbed;
};

// Runs the joyprobe; `step` gets the loop and the step number from the first
// recorded frame and returns false to end. Each frame's effect lands in
// `seen` under its step.
struct PointerRun {
    Harness h;
    std::map<int, Step> seen;
    int started = -1;
    uint32_t count_before = 0;
    uint16_t joy_before = 0;

    explicit PointerRun(const char* name) : h(name) {}

    int run(std::function<bool(WindowLoop*, int)> step) {
        h.args.insert(h.args.begin(), JOYPROBE);
        h.before_events = [this, step](WindowLoop* w, int n) {
            if (started < 0 && probe_count() > 2) started = n;
            if (started < 0) {
                if (n > 400) push_quit();
                return;
            }
            count_before = probe_count();
            joy_before = probe_record(count_before - 1).joy0dat;
            if (!step(w, n - started)) push_quit();
        };
        h.after_frame = [this](WindowLoop* w, int n) {
            if (started < 0 || probe_count() == count_before) return;
            // The record of this frame: the game's reading of the counters.
            uint16_t joy = probe_record(probe_count() - 1).joy0dat;
            EXPECT_EQ(joy, uint16_t(machine.paula.mouse_y << 8 | machine.paula.mouse_x));
            seen[n - started] = {int8_t(uint8_t(joy - joy_before)),
                                 int8_t(uint8_t((joy >> 8) - (joy_before >> 8))),
                                 machine.pointer_valid,
                                 machine.pointer_x,
                                 machine.pointer_y,
                                 machine.pointer_dx,
                                 machine.pointer_dy,
                                 SDL_GetRelativeMouseMode() ? 1 : 0,
                                 SDL_GetWindowFlags(w->window) & SDL_WINDOW_KEYBOARD_GRABBED ? 1 : 0};
        };
        return h.run();
    }
};

// Moves the still pointer sprite (its control words in chip RAM, read again
// by the sprite DMA at the next frame's start).
void place_pointer(uint32_t vstart, uint32_t hstart) {
    uint32_t vstop = vstart + 8;
    uint8_t* s = machine.chip + machine.denise.pointer_addr;
    s[0] = uint8_t(vstart);
    s[1] = uint8_t(hstart >> 1);
    s[2] = uint8_t(vstop);
    s[3] = uint8_t((vstart >> 8 & 1) << 2 | (vstop >> 8 & 1) << 1 | (hstart & 1));
}

TEST(Pointer, HostCursorMapsThroughThePictureOntoTheGamesPointer) {
    NEED_DISPLAY();
    PointerRun p("pointer-abs");
    p.h.no_overlays = true;
    std::ofstream(p.h.pref + "settings.ini") << "scale=integer\n";
    int px0 = -1, py0 = -1, px = -1, py = -1, resized = -1;
    EXPECT_EQ(p.run([&](WindowLoop* w, int k) {
        switch (k) {
        case 0:
            EXPECT_EQ(denise_pointer(&machine, &px0, &py0), 1);
            EXPECT_EQ(w->relative, 0);
            push_motion(w, 300, 150, 0, 0); // 3x: column 100, line 50 of the view
            break;
        case 1: push_motion(w, 800, 700, 0, 0); break;
        case 2: SDL_SetWindowSize(w->window, 1000, 800); break;
        case 3: {
            int W, H;
            SDL_GL_GetDrawableSize(w->window, &W, &H);
            if (W != 1000 || H != 800) return k < 60;
            resized = 3;
            // 3x kept with borders of 20 and 16: a point in the left border
            // aims at the first column.
            push_motion(w, 10, 400, 0, 0);
            break;
        }
        case 4:
            // The game's pointer already at the first column and the last
            // line: the host pushes it against those edges.
            place_pointer(299, 127);
            break;
        case 5:
            EXPECT_EQ(denise_pointer(&machine, &px, &py), 1);
            EXPECT_LE(px, VX);
            EXPECT_GE(py, VLAST_Y);
            push_motion(w, 5, 795, 0, 0);
            break;
        case 6:
            // Free scaling: 1100 x 800 holds a 1000 x 800 picture from x 50.
            sdl_setting_override(SETTING_SCALE, 1);
            SDL_SetWindowSize(w->window, 1100, 800);
            break;
        case 7: {
            int W, H;
            SDL_GL_GetDrawableSize(w->window, &W, &H);
            if (W != 1100) return k < 60;
            VideoRect r;
            EXPECT_EQ(sdl_video_rect(w->window, &r), 0);
            EXPECT_EQ(r.x, 50);
            EXPECT_EQ(r.w, 1000);
            push_motion(w, 551, 401, 0, 0);
            break;
        }
        default: return false;
        }
        return true;
    }), 0);
    ASSERT_EQ(resized, 3);
    // The still sprite's centre: HSTART 0x171 - 119 + 1, VSTART 0xE0 - 25 + 3.
    EXPECT_EQ(px0, 251);
    EXPECT_EQ(py0, 202);
    ASSERT_TRUE(p.seen.count(0) && p.seen.count(1) && p.seen.count(3) && p.seen.count(5) && p.seen.count(7));
    const Step& a = p.seen[0];
    EXPECT_EQ(a.valid, 1);
    EXPECT_EQ(a.x, 100 + VX);
    EXPECT_EQ(a.y, 50 + VY);
    EXPECT_EQ(a.dx, -127) << "at most 127 pixels a frame toward the target";
    EXPECT_EQ(a.dy, -127);
    const Step& b = p.seen[1];
    EXPECT_EQ(b.x, 266 + VX);
    EXPECT_EQ(b.y, 233 + VY);
    EXPECT_EQ(b.dx, 266 + VX - 251);
    EXPECT_EQ(b.dy, 233 + VY - 202);
    EXPECT_EQ(b.pdx, 266 - 100) << "the target's move since the last frame";
    EXPECT_EQ(b.pdy, 233 - 50);
    const Step& c = p.seen[3];
    EXPECT_EQ(c.x, VX) << "the border clamps to the first column";
    EXPECT_EQ(c.y, (400 - 16) / 3 + VY);
    EXPECT_EQ(c.dx, -127);
    const Step& d = p.seen[5];
    EXPECT_EQ(d.x, VX);
    EXPECT_EQ(d.y, VLAST_Y);
    EXPECT_EQ(d.dx, -1) << "pushed against the left edge";
    EXPECT_EQ(d.dy, 1) << "pushed against the bottom edge";
    const Step& e = p.seen[7];
    EXPECT_EQ(e.x, (551 - 50) * 320 / 1000 + VX);
    EXPECT_EQ(e.y, 401 * 256 / 800 + VY);
    for (auto& [k, s] : p.seen) EXPECT_EQ(s.relative, 0) << "step " << k;
}

TEST(Pointer, CapturedMotionReachesTheCountersAndTheMenuReleasesIt) {
    NEED_DISPLAY();
    PointerRun p("pointer-rel");
    std::ofstream(p.h.pref + "settings.ini") << "mouse_capture=1\n";
    std::map<int, int> relative_before, grabbed_before;
    EXPECT_EQ(p.run([&](WindowLoop* w, int k) {
        // The applied states of the previous iteration.
        relative_before[k] = SDL_GetRelativeMouseMode() ? 1 : 0;
        grabbed_before[k] = SDL_GetWindowFlags(w->window) & SDL_WINDOW_KEYBOARD_GRABBED ? 1 : 0;
        switch (k) {
        case 0: push_motion(w, 0, 0, 30, -15); break;     // 10, -5 Amiga pixels at 3x
        case 1: push_motion(w, 0, 0, 600, 1); break;      // 200: 127 now, the rest next frame
        case 3: push_key(SDL_SCANCODE_F1, true); break;   // the menu opens
        case 4: push_key(SDL_SCANCODE_F1, false); push_motion(w, 0, 0, 90, 90); break;
        case 5: push_key(SDL_SCANCODE_ESCAPE, true); break;
        case 6: push_key(SDL_SCANCODE_ESCAPE, false); break;
        case 8: return false;
        default: break;
        }
        return true;
    }), 0);
    ASSERT_TRUE(p.seen.count(0) && p.seen.count(1) && p.seen.count(2) && p.seen.count(5) && p.seen.count(6));
    EXPECT_EQ(p.seen[0].relative, 1);
    EXPECT_EQ(p.seen[0].grabbed, 1);
    EXPECT_EQ(p.seen[0].valid, 0) << "no absolute mapping while captured";
    EXPECT_EQ(p.seen[0].dx, 10);
    EXPECT_EQ(p.seen[0].dy, -5);
    EXPECT_EQ(p.seen[1].dx, 127);
    EXPECT_EQ(p.seen[1].dy, 0) << "a third of a pixel waits";
    EXPECT_EQ(p.seen[2].dx, 73);
    // F1 in step 3: no frames while the menu is open, capture and grab off.
    EXPECT_EQ(p.seen.count(3) + p.seen.count(4), 0u);
    EXPECT_EQ(relative_before[4], 0);
    EXPECT_EQ(grabbed_before[4], 0);
    EXPECT_EQ(relative_before[5], 0);
    // Esc in step 5 closes it; the motion made while it was open is gone.
    EXPECT_EQ(p.seen[5].relative, 1);
    EXPECT_EQ(p.seen[5].grabbed, 1);
    EXPECT_EQ(p.seen[5].dx, 0);
    EXPECT_EQ(p.seen[5].dy, 0);
}

TEST(Pointer, AScriptRunsWithoutCaptureOrGrab) {
    NEED_DISPLAY();
    PointerRun p("pointer-script");
    std::ofstream(p.h.pref + "settings.ini") << "mouse_capture=1\n";
    std::ofstream(p.h.pref + "long.txt") << "wait 100000\n";
    p.h.args = {"--script", p.h.pref + "long.txt"};
    EXPECT_EQ(p.run([&](WindowLoop* w, int k) {
        if (k == 0) push_motion(w, 300, 150, 30, 30);
        return k < 2;
    }), 0);
    ASSERT_TRUE(p.seen.count(0));
    EXPECT_EQ(p.seen[0].relative, 0);
    EXPECT_EQ(p.seen[0].grabbed, 0);
    EXPECT_EQ(p.seen[0].dx, 0) << "the script alone moves the pointer";
    EXPECT_EQ(p.seen[0].valid, 0);
}

}  // namespace
