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
    "sample",               // id
    "Sample",               // title
    sample_disks,
    1,                      // disk_count
    {0, -1, -1, -1},        // drives
    nullptr,                // drives_optional
    1,                      // drive_count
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
