// The window of a game that claims F5 and F9, takes two joysticks, opens
// its menu with F11 and has a command of its own bound to a key.
#include <gtest/gtest.h>

#include "host/media/catalogue.h"
#include "host/menu/assets.h"
#include "runtime/amiga.h"
#include "runtime/game.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

#include <filesystem>
#include <map>

static bool any_disk(const uint8_t*, size_t size) { return size == 901120; }
static const GameDisk disks[] = {{"disk1", "Disk 1", 0, any_disk}};
static const GameKey keys[] = {{SDL_SCANCODE_M, 0x11}};
static const GameCommand commands[] = {{"map", "Show the map", 0x37, {SDL_SCANCODE_M, 0}}};

const GameDef game_def = {
    "twopads", "Two pads", disks, 1, {0, -1, -1, -1}, nullptr, 1, 0, {129, 44, 320, 256}, 2, nullptr, 0,
    nullptr, SDL_SCANCODE_F11, 1, keys, 1, commands, 1, 0,
};
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;
const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};

namespace {

// The Amiga key events the host queued during this iteration's events.
std::vector<int> queued_since(int tail) {
    std::vector<int> out;
    for (int i = tail; i != machine.key_tail; i = (i + 1) & 63) out.push_back(machine.keys[i]);
    return out;
}

TEST(GameWindow, ClaimedKeysCommandsAndTwoControllers) {
    NEED_DISPLAY();
    Harness h("game");
    h.args = {JOYPROBE};
    SDL_Joystick* pad[2] = {};
    auto attach = [&](int i) {
        int dev = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        pad[i] = SDL_JoystickOpen(dev);
    };
    int started = -1, tail = 0;
    std::map<int, std::vector<int>> keys_at;
    std::map<int, ProbeRecord> seen;
    uint32_t count_before = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (started < 0 && probe_count() > 2) started = n;
        if (started < 0) {
            if (n > 400) push_quit();
            return;
        }
        int k = n - started;
        tail = machine.key_tail;
        count_before = probe_count();
        switch (k) {
        case 0: push_key(SDL_SCANCODE_F5, true); break;   // the game's own F5
        case 1: push_key(SDL_SCANCODE_F5, false); push_key(SDL_SCANCODE_M, true); break;
        case 2: push_key(SDL_SCANCODE_M, false); attach(0); break;
        case 3: SDL_JoystickSetVirtualButton(pad[0], SDL_CONTROLLER_BUTTON_A, 1); attach(1); break;
        case 4: SDL_JoystickSetVirtualButton(pad[1], SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1); break;
        case 5: push_key(SDL_SCANCODE_F11, true); break;    // the menu opens
        case 6: push_key(SDL_SCANCODE_F11, false);
                SDL_JoystickClose(pad[0]); SDL_JoystickDetachVirtual(0); attach(0);   // replugged meanwhile
                SDL_JoystickSetVirtualButton(pad[1], SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0); break;
        case 7: SDL_JoystickSetVirtualAxis(pad[0], SDL_CONTROLLER_AXIS_LEFTY, 32767); break;
        case 8: push_key(SDL_SCANCODE_ESCAPE, true); break; // closes it
        case 9: push_key(SDL_SCANCODE_ESCAPE, false); break;
        case 11: push_quit(); break;
        }
    };
    h.before_frame = [&](WindowLoop*, int n) {
        if (started >= 0) keys_at[n - started] = queued_since(tail);
    };
    h.after_frame = [&](WindowLoop*, int n) {
        if (started >= 0 && probe_count() > count_before) seen[n - started] = probe_record(count_before);
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(keys_at[0], std::vector<int>{0x54}) << "F5 reaches the game";
    EXPECT_EQ(keys_at[1], (std::vector<int>{0x54 | 0x80, 0x37})) << "M is the game's map command, not key 0x11";
    EXPECT_EQ(keys_at[2], std::vector<int>{0x37 | 0x80});
    // The first pad is player 1 in port 2; the second player 2 in port 1.
    ASSERT_TRUE(seen.count(4));
    EXPECT_FALSE(seen[4].pra & 0x80) << "port 2 fires";
    EXPECT_EQ(seen[4].joy0dat, joy_word(0x04)) << "port 1 goes left";
    EXPECT_EQ(seen[4].joy1dat, 0);
    EXPECT_EQ(seen.count(6) + seen.count(7), 0u) << "no frame while the menu is open";
    // Esc closed it in the events of step 8, whose frame ran.
    ASSERT_TRUE(seen.count(8));
    EXPECT_EQ(seen[8].joy1dat, joy_word(0x02)) << "a pad plugged in while the menu was open drives port 2";
    EXPECT_EQ(seen[8].joy0dat, 0);
    EXPECT_FALSE(std::filesystem::exists(h.pref + "state.sav"));
}

}  // namespace
