// Run-time lookup of the OpenGL entry points through SDL, so the program
// links against no GL library and runs where only a driver provides them.
#include "host/platform/gl.h"

#include <SDL.h>

#include <cstdio>

GlApi gl;

int gl_load() {
#define GL_LOOKUP(type, name)                                                          \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
    if (!gl.name) {                                                                  \
        std::fprintf(stderr, "video: no OpenGL function gl%s\n", #name);             \
        return -1;                                                                   \
    }
    GL_FUNCTIONS(GL_LOOKUP)
#undef GL_LOOKUP
    return 0;
}
