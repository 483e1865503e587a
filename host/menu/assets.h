// The menu's embedded files: the fonts and the framework's documents
// (sdl_menu_shared), and the game's own documents (sdl_menu_game, made
// beside each game definition). A game replaces a shared file by shipping
// one of the same name.
#pragma once
#include <cstdint>

struct MenuAsset {
    const char* name;           // nullptr ends a table
    const unsigned char* data;  // followed by a zero byte, so texts end
    uint32_t size;
};

extern const MenuAsset sdl_menu_shared[];
extern const MenuAsset sdl_menu_game[];

// The asset named by the last component of path ("/" or "\\"), from the
// game's table first; nullptr when neither has it.
const MenuAsset* menu_asset(const char* path);
