// The binding table against its own game definition (one joystick, one
// game command with two default keys, a key table entry): defaults, the
// "bind" and "bind_pad" values read and written, refusals, held keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/config/bindings.h"
#include "host/config/settings.h"
#include "host/platform/keymap.h"
#include "runtime/game.h"
#include "tests/support/run_program.h"

static bool any_disk(const uint8_t*, size_t size) { return size == 901120; }
static const GameDisk disks[] = {{"disk1", "Disk 1", 0, any_disk}};
// M sits both here, as 0x11, and in the command below, as 0x37, so that a test can tell which
// table a key code came from.
static const GameKey keys[] = {{SDL_SCANCODE_H, 0x5F}, {SDL_SCANCODE_M, 0x11}};
static const GameCommand commands[] = {{"map", "Show the map", 0x37, {SDL_SCANCODE_M, SDL_SCANCODE_TAB}}};

// The initialisers go by position, so a new member in GameDef shifts whatever follows it. The
// numbers after disks, keys and commands are the lengths of those arrays and must change with
// them.
const GameDef game_def = {
    "bindtest", "Bind test", disks, 1, {0, -1, -1, -1}, nullptr, 1, 0, {129, 44, 320, 256}, 1, nullptr, 0,
    nullptr, 0, 0, keys, 2, commands, 1, 0,
};

namespace {

// Commands are numbered joystick first, then the game's own from CMD_GAME, then the host's. With
// one game command the host's begin at CMD_GAME + 1: fast forward, its toggle, mute and rewind. A
// second entry in commands would move FAST up by one.
const int FAST = CMD_GAME + 1;

// Joins the table as "name=command" in table order, so a comparison with it checks the order of
// the bindings as well as their content.
std::string table() {
    std::string s;
    for (int i = 0; i < sdl_bindings_count(); i++) {
        char name[64];
        sdl_bindings_name(sdl_bindings_get(i)->key, name, sizeof name);
        s += std::string(s.empty() ? "" : ", ") + name + "=" + sdl_command_id(sdl_bindings_get(i)->command);
    }
    return s;
}

// A fresh settings file with the given text; the bindings read from it.
std::string load(const std::string& text) {
    std::string dir = scratch_dir("bind");
    std::filesystem::create_directories(dir);
    std::string path = dir + "/settings.ini";
    // The scratch folder may still hold the file of an earlier call. With empty text none is
    // written, so the bindings are then read with no settings file at all.
    std::filesystem::remove(path);
    if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
    sdl_settings_load(path.c_str());
    // The capture starts after the settings are loaded, so the returned text holds what applying
    // the bindings reported and nothing from parsing the file.
    testing::internal::CaptureStderr();
    sdl_bindings_apply();
    return testing::internal::GetCapturedStderr();
}

// Default order: the joystick's directions and buttons, the game's command, then the host's. A
// command with two keys, such as map, takes two neighbouring entries. Keys come before pad
// buttons.
const char* const DEFAULT_KEYS = "Up=joy_up, Down=joy_down, Left=joy_left, Right=joy_right, Right Ctrl=joy_fire, "
                                 "Left Ctrl=joy_fire, Space=joy_fire2, M=map, Tab=map, `=fast_forward, Backspace=rewind";
const char* const DEFAULT_PADS = "Pad A=joy_fire, Pad B=joy_fire2, Pad X=joy_fire, Pad Y=joy_fire";

TEST(Bindings, CommandsOfAOneJoystickGame) {
    EXPECT_EQ(sdl_commands_first(), 0);
    // The end is one past the last command: one game command and four of the host's after
    // CMD_GAME.
    EXPECT_EQ(sdl_commands_end(), CMD_GAME + 5);
    EXPECT_STREQ(sdl_command_label(CMD_JOY_FIRE2), "Joystick button 2");
    EXPECT_STREQ(sdl_command_label(CMD_GAME), "Show the map");
    EXPECT_STREQ(sdl_command_id(FAST), "fast_forward");
    EXPECT_STREQ(sdl_command_label(FAST + 1), "Fast forward (toggle)");
    EXPECT_STREQ(sdl_command_id(FAST + 2), "mute");
    EXPECT_STREQ(sdl_command_label(FAST + 3), "Rewind (hold)");
    EXPECT_STREQ(sdl_command_id(FAST + 3), "rewind");
    // Pad buttons may drive joystick commands; the game's and the host's are for keys.
    EXPECT_TRUE(sdl_command_pad(CMD_JOY_UP));
    EXPECT_FALSE(sdl_command_pad(CMD_GAME));
    EXPECT_FALSE(sdl_command_pad(FAST));
}

// The number before the colon is an SDL scancode. In the third row 81 is Down, so Down=joy_up
// comes first, 999 ends the value, and the defaults fill in behind it without Down, which is
// taken. A missing line gives the defaults, while an empty value such as "bind=" means no
// bindings. The two lines are judged apart: a bad bind_pad brings back the pad defaults and leaves
// an empty bind empty. A key given twice counts as a bad token, so 4 keeps joy_up.
TEST(Bindings, ValuesReadFromSettings) {
    struct Case {
        const char* file;
        std::string table;
        bool reported;
    } cases[] = {
        {"", std::string(DEFAULT_KEYS) + ", " + DEFAULT_PADS, false},
        // The first bad token ends the value; the defaults follow, 82 (Up) skipped.
        {"bind=82:joy_up 999:joy_fire 80:joy_right\n", std::string(DEFAULT_KEYS) + ", " + DEFAULT_PADS, true},
        {"bind=81:joy_up 999:joy_fire\n",
         "Down=joy_up, Up=joy_up, Left=joy_left, Right=joy_right, Right Ctrl=joy_fire, Left Ctrl=joy_fire, "
         "Space=joy_fire2, M=map, Tab=map, `=fast_forward, Backspace=rewind, " + std::string(DEFAULT_PADS),
         true},
        {"bind=\nbind_pad=\n", "", false},
        {"bind=4:map  5:joy_fire\nbind_pad=back:joy_up\n", "A=map, B=joy_fire, Pad back=joy_up", false},
        // A pad button may not drive a game command, nor may the D-pad be bound.
        {"bind=\nbind_pad=b:map\n", DEFAULT_PADS, true},
        {"bind=\nbind_pad=dpup:joy_up\n", DEFAULT_PADS, true},
        {"bind=4:nothing\nbind_pad=\n", DEFAULT_KEYS, true},
        {"bind=4:joy_up 4:joy_down\nbind_pad=\n", "A=joy_up, " + std::string(DEFAULT_KEYS), true},
        // The host's toggles have no key by default and take keys only.
        {"bind=9:fast_forward_toggle 16:mute\nbind_pad=\n", "F=fast_forward_toggle, M=mute", false},
        {"bind=\nbind_pad=a:mute\n", DEFAULT_PADS, true},
    };
    for (const Case& c : cases) {
        std::string err = load(c.file);
        EXPECT_EQ(table(), c.table) << c.file;
        EXPECT_EQ(err.find("settings.ini: ignoring") != std::string::npos, c.reported) << c.file << err;
        // The second search starts one character past the first hit, so it finds a message only if
        // the load reported twice.
        if (c.reported) { EXPECT_EQ(err.find("ignoring", err.find("ignoring") + 1), std::string::npos) << "once"; }
    }
}

TEST(Bindings, AddRemoveRefuseAndStore) {
    // Two empty values, not a missing file: the table must start with no bindings, or the counts
    // and indexes below would include the defaults.
    load("bind=\nbind_pad=\n");
    EXPECT_EQ(sdl_bindings_add(SDL_SCANCODE_W, CMD_JOY_UP), 0);
    EXPECT_EQ(sdl_bindings_add(BIND_PAD + SDL_CONTROLLER_BUTTON_A, CMD_JOY_FIRE), 0);
    // Adding a binding updates the settings text at once. Keys are stored by scancode number, W
    // being 26, and pad buttons by name under a setting of their own.
    EXPECT_STREQ(sdl_settings_get("bind"), "26:joy_up");
    EXPECT_STREQ(sdl_settings_get("bind_pad"), "a:joy_fire");
    // Rebinding a key replaces its command in place.
    EXPECT_EQ(sdl_bindings_add(SDL_SCANCODE_W, FAST), 0);
    EXPECT_STREQ(sdl_settings_get("bind"), "26:fast_forward");

    // Scancode 0 is SDL's unknown key. FAST + 4 equals sdl_commands_end(), the first number that
    // is no command, and -1 lies below the first.
    struct Refused {
        int key, command;
    } refused[] = {
        {BIND_PAD + SDL_CONTROLLER_BUTTON_B, CMD_GAME},        // pad to a game command
        {BIND_PAD + SDL_CONTROLLER_BUTTON_B, FAST},            // pad to fast-forward
        {BIND_PAD + SDL_CONTROLLER_BUTTON_B, FAST + 2},        // pad to mute
        {BIND_PAD + SDL_CONTROLLER_BUTTON_DPAD_LEFT, CMD_JOY_LEFT},
        {BIND_PAD + SDL_CONTROLLER_BUTTON_GUIDE, CMD_JOY_FIRE},
        {BIND_PAD + 30, CMD_JOY_FIRE},
        {0, CMD_JOY_UP},
        {BIND_PAD + SDL_CONTROLLER_BUTTON_B, FAST + 3},        // pad to rewind
        {SDL_SCANCODE_A, FAST + 4},
        {SDL_SCANCODE_A, -1},
    };
    for (const Refused& r : refused) EXPECT_EQ(sdl_bindings_add(r.key, r.command), -1) << r.key << " " << r.command;
    // W and pad A are still the whole table: a refusal adds nothing and replaces nothing.
    EXPECT_EQ(sdl_bindings_count(), 2);

    // The scancodes must differ, since binding a key again replaces its entry and would not fill
    // the table. Two entries exist already, so scancode 100 lands at index 2 and 101 at index 3;
    // removing 100 moves 101 down to index 2.
    for (int k = 0; sdl_bindings_count() < BIND_MAX; k++) ASSERT_EQ(sdl_bindings_add(100 + k, CMD_JOY_DOWN), 0);
    EXPECT_EQ(sdl_bindings_add(SDL_SCANCODE_Q, CMD_JOY_DOWN), -1) << "the 33rd";
    sdl_bindings_remove(100);
    EXPECT_EQ(sdl_bindings_count(), BIND_MAX - 1);
    EXPECT_EQ(sdl_bindings_get(2)->key, 101) << "the order of the rest is kept";

    sdl_bindings_reset();
    EXPECT_EQ(table(), std::string(DEFAULT_KEYS) + ", " + DEFAULT_PADS);
    // Stored and read back: the same table.
    std::string bind = sdl_settings_get("bind"), pads = sdl_settings_get("bind_pad");
    // The two values were copied into strings first, because loading replaces the settings they
    // were read from.
    load("bind=" + bind + "\nbind_pad=" + pads + "\n");
    EXPECT_EQ(table(), std::string(DEFAULT_KEYS) + ", " + DEFAULT_PADS);
}

TEST(Bindings, AnUnchangedTableWritesNothing) {
    load("");
    // settings_path is the file that load() just named. It is removed so that its existence
    // afterwards proves that the reset wrote it.
    std::filesystem::remove(settings_path);
    sdl_bindings_reset();  // the defaults are not in the file yet: written
    ASSERT_TRUE(std::filesystem::exists(settings_path));
    const auto written = std::filesystem::last_write_time(settings_path);
    // The table and its stored text already match the defaults, so the unchanged modification time
    // shows that no second save took place.
    sdl_bindings_reset();
    EXPECT_EQ(std::filesystem::last_write_time(settings_path), written);
}

// The return value of sdl_bindings_key tells whether the bindings used the key up. In the joystick
// value Left is 0x04, Right 0x08 and fire 0x10, so the three together make 0x1C. A press stays in
// the value until sdl_bindings_frame_done, even when the key is let go earlier, so that a short
// tap is not lost between two frames.
TEST(Bindings, HeldKeysAndWhereOtherKeysGo) {
    load("");
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LEFT, 1), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_RIGHT, 1), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 1), 1);
    EXPECT_EQ(sdl_bindings_joystick(), 0x1C) << "the port byte cancels Left+Right later";
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LEFT, 0), 1);
    EXPECT_EQ(sdl_bindings_joystick(), 0x1C) << "released before any frame read it: a tap";
    sdl_bindings_frame_done();
    // The frame has seen Left, which is up by now, so Right and fire remain: 0x08 + 0x10.
    EXPECT_EQ(sdl_bindings_joystick(), 0x18);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 0), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 1), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 0), 1);
    EXPECT_EQ(sdl_bindings_joystick(), 0x18) << "fire tapped between two frames";
    sdl_bindings_frame_done();
    // Fire was already up when the frame ended, which leaves Right alone.
    EXPECT_EQ(sdl_bindings_joystick(), 0x08);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 1), 1);
    EXPECT_EQ(sdl_bindings_fast(), 0);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_GRAVE, 1), 1);
    EXPECT_EQ(sdl_bindings_fast(), 1);
    // Right, Left Ctrl and the fast-forward key are still down here; releasing drops them without
    // any key-up events.
    sdl_bindings_release();
    EXPECT_EQ(sdl_bindings_joystick(), 0);
    EXPECT_EQ(sdl_bindings_fast(), 0);

    // The host's toggles are consumed, and named for the window to act on.
    EXPECT_EQ(sdl_bindings_add(SDL_SCANCODE_F, FAST + 1), 0);
    EXPECT_EQ(sdl_bindings_command(SDL_SCANCODE_F), FAST + 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_F, 1), 1);
    EXPECT_EQ(sdl_bindings_fast(), 0) << "a toggle is not the held key";
    EXPECT_EQ(sdl_bindings_command(SDL_SCANCODE_Q), -1);

    // A game command's key sends its Amiga key, never the key table's.
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_M, 1), 0);
    // A code is looked up in three places in turn: the bound game command, the game's key table,
    // then the built-in map. M and Tab give the command's 0x37, H the table's 0x5F, Q the built-in
    // 0x10, and F12 is in none of them.
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_M), 0x37);
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_TAB), 0x37);
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_H), 0x5F) << "the key table before the built-in map";
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_Q), 0x10);
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_F12), -1);
    sdl_bindings_remove(SDL_SCANCODE_M);
    EXPECT_EQ(sdl_keymap_code(SDL_SCANCODE_M), 0x11) << "unbound, the key table has it";
}

TEST(Bindings, DisplayNames) {
    char name[16];
    sdl_bindings_name(SDL_SCANCODE_UP, name, sizeof name);
    EXPECT_STREQ(name, "Up");
    sdl_bindings_name(BIND_PAD + SDL_CONTROLLER_BUTTON_X, name, sizeof name);
    EXPECT_STREQ(name, "Pad X");
    sdl_bindings_name(BIND_PAD + SDL_CONTROLLER_BUTTON_BACK, name, sizeof name);
    EXPECT_STREQ(name, "Pad back");
    sdl_bindings_name(BIND_PAD + 25, name, sizeof name);
    EXPECT_STREQ(name, "Pad ?");
    sdl_bindings_name(500, name, sizeof name);
    EXPECT_STREQ(name, "Key 500");
}

}  // namespace
