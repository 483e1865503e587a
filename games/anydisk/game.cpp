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
    .id = "anydisk",
    .title = "Any disk",
    .disk_table = anydisk_disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drive_count = 2,
    .view = {129, 44, 320, 256},
    .joysticks = 1,
    .menu_key = 0,  // F1
};
