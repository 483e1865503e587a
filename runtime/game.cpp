// Hacks and hooks: the game definition's optional behaviour changes, the
// map of hooked addresses that the CPU stops at, and the anchors that keep a
// hook off code it was not written for.
#include "runtime/game.h"

#include "runtime/amiga.h"

namespace {

// The entries of hack_table the machine has room for; boot refuses more.
uint32_t hacks_held() { return game_def.hack_count < GAME_MAX_HACKS ? game_def.hack_count : GAME_MAX_HACKS; }

// The hook_map bit of an even RAM address, or -1 outside RAM.
int64_t hook_bit(uint32_t pc) {
    if (pc & 1) return -1;
    if (pc < AMIGA_CHIP_SIZE) return pc >> 1;
    if (pc - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) return int64_t(pc >> 1) - 0x5C0000;
    return -1;
}

int bad_hook(Machine* m, const GameHack& hack, const GameHook& hook) {
    return amiga_fatal(m, "hack %s: hook pc 0x%06X is not an even RAM address", hack.setting.name, hook.pc);
}

void rebuild_map(Machine* m) {
    for (uint8_t& byte : m->hook_map) byte = 0;
    m->hook_count = 0;
    for (uint32_t i = 0; i < hacks_held(); i++) {
        if (!m->hack_values[i]) continue;
        const GameHack& hack = game_def.hack_table[i];
        for (uint32_t k = 0; k < hack.hook_count; k++) {
            int64_t bit = hook_bit(hack.hooks[k].pc);
            if (bit < 0) {
                bad_hook(m, hack, hack.hooks[k]);
                continue;
            }
            m->hook_map[bit >> 3] |= uint8_t(1 << (bit & 7));
            m->hook_count++;
        }
    }
}

}  // namespace

int game_hack_set(Machine* m, int index, uint32_t value) {
    if (index < 0 || uint32_t(index) >= hacks_held()) return -1;
    const GameSetting& s = game_def.hack_table[index].setting;
    if (s.kind == 0) {
        if (value > 1) return -1;
    } else if (s.kind == 1) {
        uint32_t choices = 0;
        while (s.choices && s.choices[choices]) choices++;
        if (value >= choices) return -1;
    } else {
        return -1;  // a kind this runtime cannot show or store
    }
    m->hack_values[index] = value;
    rebuild_map(m);
    return 0;
}

int game_anchor_ok(const uint8_t* ram, const GameAnchor* anchor) {
    if (!anchor || !anchor->length) return 0;
    uint64_t start = anchor->address, end = start + anchor->length;
    const uint8_t* bytes;
    if (end <= AMIGA_CHIP_SIZE) bytes = ram + start;
    else if (start >= AMIGA_SLOW_BASE && end <= AMIGA_SLOW_BASE + AMIGA_SLOW_SIZE)
        bytes = ram + AMIGA_CHIP_SIZE + (start - AMIGA_SLOW_BASE);
    else return 0;
    return amiga_crc32(bytes, anchor->length) == anchor->crc;
}

int game_hacks_check(Machine* m) {
    // Hook addresses are checked as a hack is switched on: a bad hook in a
    // hack the user leaves off never stops the game.
    if (game_def.hack_count > GAME_MAX_HACKS)
        return amiga_fatal(m, "game_def has %u hacks; the runtime holds %d", game_def.hack_count, GAME_MAX_HACKS);
    return 0;
}

int game_system_cursor(Machine* m) {
    const GameHack* hack = game_def.system_cursor;
    if (!hack) return 0;
    for (uint32_t i = 0; i < hacks_held(); i++)
        if (&game_def.hack_table[i] == hack) return m->hack_values[i] != 0;
    return 0;
}
