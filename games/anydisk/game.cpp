// A definition that takes any floppy image, with four drives and the
// default view: how tests and users run disks that no game definition
// knows. The first image given boots in DF0; a second, third and fourth go
// into DF1-DF3, and a script's `disk` can swap them.
#include "runtime/game.h"

// Every image of a floppy's size is this disk, as an unknown dump.
bool anydisk_identify_disk1(const uint8_t*, size_t size) {
    return size == 901120;
}

static const GameDisk anydisk_disks[] = {
    {"disk1", "Boot disk", 0, anydisk_identify_disk1},
    {"disk2", "Disk 2", 0, anydisk_identify_disk1},
    {"disk3", "Disk 3", 0, anydisk_identify_disk1},
    {"disk4", "Disk 4", 0, anydisk_identify_disk1},
};

// Each further disk goes in when it is given; only the boot disk is needed.
static const int32_t anydisk_drives_optional[4] = {0, 1, 2, 3};

const GameDef game_def = {
    "anydisk",              // id
    "Any disk",             // title
    anydisk_disks,
    4,                      // disk_count
    {0, -1, -1, -1},        // drives
    anydisk_drives_optional,
    4,                      // drive_count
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
    1,                      // drives_each
};
