// A definition that takes any floppy image as its one boot disk, with two
// drives and the default view: how tests and users run disks that no game
// definition knows.
#include "runtime/game.h"

// Every image of a floppy's size is this disk, as an unknown dump.
bool anydisk_identify_disk1(const uint8_t*, size_t size) {
    return size == 901120;
}

static const GameDisk anydisk_disks[] = {
    {"disk1", "Boot disk", 0, anydisk_identify_disk1},
};

const GameDef game_def = {
    "anydisk",              // id
    "Any disk",             // title
    anydisk_disks,
    1,                      // disk_count
    {0, -1, -1, -1},        // drives
    nullptr,                // drives_optional
    2,                      // drive_count
    0,                      // pointer_sprites
    {129, 44, 320, 256},    // view
    1,                      // joysticks
    nullptr,                // hack_table
    0,
    nullptr,                // system_cursor
    0,                      // menu_key: F1
    0,                      // game_fkeys
    nullptr,                // key_table
    0,
    nullptr,                // command_table
    0,
    0,                      // grab_keyboard
};
