// Hooks and per-frame hacks as the frame loop calls them.
#include "runtime/hook.h"

#include "runtime/amiga.h"
#include "runtime/game.h"

// Only reached at addresses marked in hook_map, so the anchor's CRC is paid
// when a hooked instruction is about to run, never per instruction.
int game_hook_run(Machine* m, uint32_t pc) {
    uint32_t count = game_def.hack_count < GAME_MAX_HACKS ? game_def.hack_count : GAME_MAX_HACKS;
    const uint8_t* ram = m->chip;  // chip RAM, then slow RAM
    for (uint32_t i = 0; i < count; i++) {
        uint32_t value = m->hack_values[i];
        if (!value) continue;
        const GameHack& hack = game_def.hack_table[i];
        for (uint32_t k = 0; k < hack.hook_count; k++) {
            const GameHook& hook = hack.hooks[k];
            if (hook.pc != pc) continue;
            if (!game_anchor_ok(ram, hook.anchor)) {
                // Once a hook of the hack proved its code, the hack stays active.
                if (m->hack_status[i] != 1) m->hack_status[i] = 2;
                continue;
            }
            m->hack_status[i] = 1;
            if (hook.run(m, value)) {
                m->insns++;  // the hook stands for the instruction it replaced
                return 1;
            }
        }
    }
    return 0;
}

void game_hacks_frame(Machine* m) {
    uint32_t count = game_def.hack_count < GAME_MAX_HACKS ? game_def.hack_count : GAME_MAX_HACKS;
    for (uint32_t i = 0; i < count; i++)
        if (m->hack_values[i] && game_def.hack_table[i].per_frame) game_def.hack_table[i].per_frame(m);
}
