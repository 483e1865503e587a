// Finding an embedded file by name: the game's table, then the shared one.
#include "host/menu/assets.h"

#include <cstring>

static const MenuAsset* find(const MenuAsset* table, const char* name) {
    for (; table->name; table++)
        if (std::strcmp(table->name, name) == 0) return table;
    return nullptr;
}

const MenuAsset* menu_asset(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    const MenuAsset* a = find(sdl_menu_game, name);
    return a ? a : find(sdl_menu_shared, name);
}
