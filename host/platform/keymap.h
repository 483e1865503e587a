// Host keys to Amiga keys: a game command bound to the key, else the game's
// own key table, else the built-in map of the Amiga keyboard.
#pragma once

// The built-in map: the Amiga raw key code of an SDL scancode, or -1.
int sdl_keymap_builtin(int scancode);
// The Amiga key a key event sends, in that order of lookup, or -1.
int sdl_keymap_code(int scancode);
