// The window mode. Not built yet: it says so and ends with status 1.
#include <cstdio>

#include "host/app/host.h"

int sdl_window(const RunOptions*, int, char**) {
    std::fprintf(stderr, "the window is not available yet; run with --headless\n");
    return 1;
}
