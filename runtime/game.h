// The compiled-in game definition: everything that differs from game to game
// is data in one constant record, plus the hacks-and-hooks unit that acts on it.
#pragma once
#include <cstddef>
#include <cstdint>

struct Machine;

// One option row; the host's own settings use the same type.
struct GameSetting {
    const char* name;          // settings key
    const char* label;
    const char* hint;
    uint32_t kind;             // 0 bool, 1 choice, 2 level (a whole number 0-100)
    uint32_t default_index;    // for a level, its default number
    const char* const* choices; // ended by nullptr; used when kind is 1
};

// A stretch of Amiga RAM whose CRC proves the expected game code is there.
struct GameAnchor {
    uint32_t address;
    uint32_t length;
    uint32_t crc;
};

struct GameHook {
    uint32_t pc;                // even chip or slow RAM address of the replaced instruction
    const GameAnchor* anchor;
    int (*run)(Machine* m, uint32_t value); // non-zero: did the instruction's work itself
};

struct GameHack {
    GameSetting setting;
    const GameHook* hooks;
    uint32_t hook_count;
    void (*per_frame)(Machine* m); // after every frame while the hack is on, or nullptr
};

struct GameDisk {
    const char* stem;   // writable copy "<pref><stem>.adf", settings key "disk.<stem>"
    const char* label;  // shown to the user
    int32_t writable;
    bool (*identify)(const uint8_t* bytes, size_t size); // or nullptr
};

struct GameKey {
    uint16_t scancode;   // SDL scancode
    uint8_t amiga_code;  // Amiga raw key code
};

struct GameCommand {
    const char* name;
    const char* label;
    uint8_t amiga_code;
    uint16_t default_keys[2]; // SDL scancodes, 0 for none
};

struct GameView {
    int32_t x, y, width, height;
};

constexpr int GAME_MAX_ROLES = 8;
constexpr int GAME_MAX_HACKS = 16;

// Designated initializers name the fields a game sets; the rest keep these.
struct GameDef {
    const char* id = nullptr;
    const char* title = nullptr;
    const GameDisk* disk_table = nullptr;
    uint32_t disk_count = 0;
    int32_t drives[4] = {};
    const int32_t* drives_optional = nullptr; // four entries, or nullptr
    int32_t drive_count = 0;
    uint8_t pointer_sprites = 0;
    GameView view = {};
    int32_t joysticks = 0;
    const GameHack* hack_table = nullptr;
    uint32_t hack_count = 0;
    const GameHack* system_cursor = nullptr;
    uint16_t menu_key = 0;   // SDL scancode; 0 means F1
    int32_t game_fkeys = 0;
    const GameKey* key_table = nullptr;
    uint32_t key_count = 0;
    const GameCommand* command_table = nullptr;
    uint32_t command_count = 0;
    int32_t grab_keyboard = 0;
    // 1: drives_optional is taken drive by drive, each of its drives whose
    // role has an image, instead of only when all of them have one.
    int32_t drives_each = 0;
    // The file name of a disk image the build makes for this game (the
    // sample's own disk): looked for beside the program and in the
    // installed data folder "<program's folder>/../share/nuvaris/".
    const char* shipped_disk = nullptr;
    // 1: the game's disks are built with the program from its own sources
    // (the sample game), so the program does carry game code and data.
    int32_t ships_disks = 0;
};

// Supplied by the game's own folder: each program links exactly one.
extern const GameDef game_def;

// 1 when the definition names a system-cursor hack whose value is non-zero.
int game_system_cursor(Machine* m);
// Sets hack index to value and rebuilds the hook map: 0, or -1 (nothing
// changes) for an index or value the hack does not have. A hook outside even
// RAM makes the run fatal and is left out of the map.
int game_hack_set(Machine* m, int index, uint32_t value);
// 1 when the anchor's stretch lies wholly in chip or wholly in slow RAM and
// its CRC matches; ram is chip RAM followed by slow RAM.
int game_anchor_ok(const uint8_t* ram, const GameAnchor* anchor);
// The boot's check of the hack table: at most GAME_MAX_HACKS. 0, or -1 with
// the run made fatal.
int game_hacks_check(Machine* m);
