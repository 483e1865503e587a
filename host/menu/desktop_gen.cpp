// Build-time tool, one per game: writes the launcher and icon that an
// installed copy brings, from the same code as the menu's own launcher.
//   <game>_desktop FOLDER
#include <cstdio>

#include "host/menu/desktop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (sdl_desktop_write_system(argv[1]) != 0) {
        std::fprintf(stderr, "%s: cannot write the launcher into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
