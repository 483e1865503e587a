// The display tests' game: any disk, as the anydisk program takes it, with
// sprite 0 as the game's pointer, so pointer hiding can be seen.
#include "runtime/amiga.h"
#include "runtime/game.h"

static bool display_identify(const uint8_t*, size_t size) { return size == AMIGA_DISK_SIZE; }

static const GameDisk display_disks[] = {
    {"disk1", "Boot disk", 0, display_identify},
};

const GameDef game_def = {
    .id = "displaytest",
    .title = "Display test",
    .disk_table = display_disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drive_count = 2,
    .pointer_sprites = 0x01,  // sprite 0
    .view = {129, 44, 320, 256},
    .joysticks = 1,
};
