// The process entry of every game's program.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "host/app/host.h"

int main(int argc, char** argv) {
    SDL_SetMainReady();
    return sdl_main(argc, argv);
}
