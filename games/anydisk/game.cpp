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
    .id = "anydisk",
    .title = "Any disk",
    .disk_table = anydisk_disks,
    .disk_count = 4,
    .drives = {0, -1, -1, -1},
    .drives_optional = anydisk_drives_optional,
    .drive_count = 4,
    .view = {129, 44, 320, 256},
    .joysticks = 1,
    .menu_key = 0,  // F1
    .drives_each = 1,
};
