// Hacks and hooks: the game definition's optional behaviour changes.
#include "runtime/game.h"

#include "runtime/amiga.h"

int game_system_cursor(Machine* m) {
    const GameHack* hack = game_def.system_cursor;
    if (!hack) return 0;
    uint32_t count = game_def.hack_count < GAME_MAX_HACKS ? game_def.hack_count : GAME_MAX_HACKS;
    for (uint32_t i = 0; i < count; i++)
        if (&game_def.hack_table[i] == hack) return m->hack_values[i] != 0;
    return 0;
}
