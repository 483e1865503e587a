// The display tests' game: any disk, as the anydisk program takes it, with
// sprite 0 as the game's pointer, so pointer hiding can be seen.
#include "runtime/game.h"

static bool display_identify(const uint8_t*, size_t size) { return size == 901120; }

static const GameDisk display_disks[] = {
    {"disk1", "Boot disk", 0, display_identify},
};

const GameDef game_def = {
    "displaytest", "Display test", display_disks, 1, {0, -1, -1, -1}, nullptr, 2,
    0x01,                   // pointer_sprites: sprite 0
    {129, 44, 320, 256}, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0,
};
