// The Amiga key codes of host keys. The built-in map covers the keys every
// game may read (letters, digits, Return, Escape, Backspace, Tab, Space,
// F1-F10, Delete, the cursor keys and the modifiers); a game adds others
// through its key table.
#include "host/platform/keymap.h"

#include <SDL.h>

#include "host/config/bindings.h"
#include "runtime/game.h"

static const unsigned char letters[26] = {
    0x20, 0x35, 0x33, 0x22, 0x12, 0x23, 0x24, 0x25, 0x17, 0x26, 0x27, 0x28, 0x37,
    0x36, 0x18, 0x19, 0x10, 0x13, 0x21, 0x14, 0x16, 0x34, 0x11, 0x32, 0x15, 0x31,
};

int sdl_keymap_builtin(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x01 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x50 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_RETURN: return 0x44;
    case SDL_SCANCODE_ESCAPE: return 0x45;
    case SDL_SCANCODE_BACKSPACE: return 0x41;
    case SDL_SCANCODE_TAB: return 0x42;
    case SDL_SCANCODE_SPACE: return 0x40;
    case SDL_SCANCODE_DELETE: return 0x46;
    case SDL_SCANCODE_RIGHT: return 0x4E;
    case SDL_SCANCODE_LEFT: return 0x4F;
    case SDL_SCANCODE_DOWN: return 0x4D;
    case SDL_SCANCODE_UP: return 0x4C;
    case SDL_SCANCODE_LCTRL: return 0x63;
    case SDL_SCANCODE_LSHIFT: return 0x60;
    case SDL_SCANCODE_LALT: return 0x64;
    case SDL_SCANCODE_RSHIFT: return 0x61;
    case SDL_SCANCODE_RALT: return 0x65;
    default: return -1;
    }
}

int sdl_keymap_code(int sc) {
    int code = sdl_bindings_amiga_key(sc);
    if (code >= 0) return code;
    for (uint32_t i = 0; i < game_def.key_count; i++)
        if (game_def.key_table[i].scancode == sc) return game_def.key_table[i].amiga_code;
    return sdl_keymap_builtin(sc);
}
