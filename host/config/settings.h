// The settings file: key=value lines in the preference folder, held in
// memory in file order and saved on every change. It keeps the host
// settings, hack values, bindings, remembered disk paths and the welcome
// choice. Copies of a game sharing the folder each write only the keys
// they changed into the file as it is at that moment (under a lock), so
// none erases another's change. Headless runs never load or save it.
#pragma once
#include <cstdint>

#include "runtime/game.h"

constexpr int SETTINGS_MAX = 64;
constexpr int SETTINGS_KEY = 64;     // bytes, with the terminator
constexpr int SETTINGS_VALUE = 1024; // bytes, with the terminator

struct SettingsEntry {
    char key[SETTINGS_KEY];
    char value[SETTINGS_VALUE];
};

extern SettingsEntry settings_table[SETTINGS_MAX];
extern int settings_count;
extern char settings_path[1280];

// The host's own rows, in this order.
enum {
    SETTING_MOUSE_CAPTURE,
    SETTING_SCALE,
    SETTING_FULLSCREEN,
    SETTING_CRT,
    SETTING_STEREO,
    SETTING_FRAME_SKIP,  // "off", "auto"
    SETTING_FAST_SPEED,  // "2x", "4x", "8x", "as fast as possible"
    SETTING_VOLUME,      // a level, 0-100 (percent)
    SETTING_REWIND,      // "off", "30 s", "60 s", "120 s"
    SETTING_RUN_AHEAD,   // "off", "1 frame", "2 frames"
    SETTING_COUNT
};
// The seconds of past the rewind choices keep.
extern const int sdl_rewind_seconds[4];
// The fast-forward speeds of the choices, in frames per host frame; 0 for
// "as fast as possible".
extern const int sdl_fast_speeds[4];
extern const GameSetting sdl_settings[SETTING_COUNT];

// Remembers path, empties the table and reads the file. A missing file is
// an empty one (0); an unreadable one is reported and gives -1.
int sdl_settings_load(const char* path);
// The value of key, or nullptr when the table has no such key.
const char* sdl_settings_get(const char* key);
// 1 when the table changed; 0 when it already held that value (as the
// file holds it now, should another copy have written it), is full, or the
// pair could not be read back from the file (a line break, an "=" or a
// leading "#" in the key, an empty key, or a key or value too long).
int sdl_settings_set(const char* key, const char* value);
// Under a lock on the folder: reads the file as it is now, puts in the keys
// this copy changed since its last save, and writes the result through a
// temporary file, so a failed write leaves the old file whole. The table
// then holds the file's keys. -1 on failure (the changes are kept for the
// next save), or when no file was loaded (the run keeps its settings in
// memory only).
int sdl_settings_save();

// The reading rule of a row: the index of the key's value among the row's
// values, or the row's default (reported when the value is there but bad).
uint32_t sdl_settings_read(const GameSetting* row, const char* key);

// Sets a hack's value (index, value): 0, or -1 when it refuses.
using SdlHackSet = int (*)(Machine* m, uint32_t index, uint32_t value);

// After loading: the host rows' current values from the table and, when
// set_hack is given, every hack's value under "hack.<name>".
void sdl_settings_apply(Machine* m, SdlHackSet set_hack);
// Current value of a host row (a choice's index, or a level's number); -1
// for another index.
int sdl_setting(int index);
// Changes a host row for this run only; the file keeps its value.
void sdl_setting_override(int index, int value);
// The menu's choice for host row `row`, or for hack `row` when is_hack.
// Stores the choice's text (a level's number) and saves at once when that
// changed the table.
void sdl_settings_choose(Machine* m, SdlHackSet set_hack, int is_hack, int row, int choice);

// The --scale override (0 none); choosing a "scale" value clears it.
void sdl_scale_force(int n);
int sdl_scale_forced();
