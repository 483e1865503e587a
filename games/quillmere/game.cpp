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
    "quillmere",
    "Quillmere",
    quillmere_disks,
    3,
    {0, -1, -1, -1},
    nullptr,
    2,
    0,
    {129, 40, 320, 262},
    0,
    nullptr,
    0,
    nullptr,
    68,
    1,
    quillmere_keys,
    2,
    nullptr,
    0,
    1,
};
