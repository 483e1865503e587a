// The sample game's definition: one disk, built from source with the
// project's tools, so the program runs on a fresh machine with no one
// else's disks. Its catalogue row is generated from that disk at build time.
#include "host/media/catalogue.h"
#include "runtime/game.h"

// Other builds of the disk are recognised by the track rows a user adds to
// the catalogue; the disk built here is known by its whole-image CRC.
bool sample_identify_disk1(const uint8_t* bytes, size_t size) {
    return sdl_catalogue_track_match("disk1", bytes, size);
}

static const GameDisk sample_disks[] = {
    {"disk1", "Disk 1", 0, sample_identify_disk1},
};

const GameDef game_def = {
    .id = "sample",
    .title = "Lumen Drift",
    .disk_table = sample_disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drive_count = 1,
    .view = {129, 44, 320, 256},
    .joysticks = 1,
    .menu_key = 0,  // F1
    .shipped_disk = "sample-disk1.adf",
    .ships_disks = 1,
};
