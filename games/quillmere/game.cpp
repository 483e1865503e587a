// Quillmere's definition: its disks and their roles, drives, view and keys.
#include "host/media/catalogue.h"
#include "runtime/game.h"

bool quillmere_identify_disk1(const uint8_t* bytes, size_t size) {
    return sdl_catalogue_track_match("disk1", bytes, size);
}

bool quillmere_identify_disk2(const uint8_t* bytes, size_t size) {
    return sdl_catalogue_track_match("disk2", bytes, size);
}

bool quillmere_identify_disk3(const uint8_t* bytes, size_t size) {
    return sdl_catalogue_track_match("disk3", bytes, size);
}

static const GameDisk quillmere_disks[] = {
    {"disk1", "Disk 1", 0, quillmere_identify_disk1},
    {"disk2", "Disk 2 (Saltmarsh, Lantern Reach)", 0, quillmere_identify_disk2},
    {"disk3", "Disk 3 (Hollow Deep, The Spire)", 0, quillmere_identify_disk3},
};

// Insert and Home both send the Amiga's Help key, used on the game's menu screen.
static const GameKey quillmere_keys[] = {
    {73, 0x5F},
    {74, 0x5F},
};

const GameDef game_def = {
    .id = "quillmere",
    .title = "Quillmere",
    .disk_table = quillmere_disks,
    .disk_count = 3,
    .drives = {0, -1, -1, -1},
    .drive_count = 2,
    .view = {129, 40, 320, 262},
    .menu_key = 68,  // F11
    .game_fkeys = 1,
    .key_table = quillmere_keys,
    .key_count = 2,
    .grab_keyboard = 1,
};
