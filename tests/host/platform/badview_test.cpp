// A game whose view does not fit the frame buffer stops before any window.
#include <gtest/gtest.h>

#include "host/media/catalogue.h"
#include "host/menu/assets.h"
#include "runtime/game.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

// Runs the host with a view that reaches past the frame buffer, and checks that it ends with
// status 1 and a message giving the view, before the window loop handles any event. The disk check
// accepts any image of 901120 bytes, so that the view is what stops the run.
static bool any_disk(const uint8_t*, size_t size) { return size == 901120; }
static const GameDisk disks[] = {{"disk1", "Disk 1", 0, any_disk}};

// 9 + 330 > 335 low-resolution positions.
const GameDef game_def = {
    "badview", "Bad view", disks, 1, {0, -1, -1, -1}, nullptr, 1, 0, {129, 44, 330, 256}, 0, nullptr, 0,
    nullptr, 0, 0, nullptr, 0, nullptr, 0, 0,
};
// A placeholder row, since C++ has no empty arrays; the count of 0 keeps it out of use.
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;
const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};

TEST(BadView, StopsBeforeAnyWindow) {
    NEED_DISPLAY();
    Harness h("badview");
    h.args = {JOYPROBE};
    bool looped = false;
    h.before_events = [&](WindowLoop*, int) { looped = true; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(h.run(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("video: game_def.view 129,44 330x256 lies outside the frame buffer"), std::string::npos) << err;
    EXPECT_FALSE(looped);
    // Rules out a failed window creation as the reason for status 1.
    EXPECT_EQ(err.find("SDL_CreateWindow"), std::string::npos);
}
