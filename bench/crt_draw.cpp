// The presenter's draw alone under Xvfb: sdl_video_draw followed by
// glFinish, plain and CRT, at 3x. A busy machine only ever slows a draw, so
// the minimum over many draws is the figure to compare between builds; the
// median says what a frame usually pays. Run by hand, never in CI:
//   LP_NUM_THREADS=0 crt_draw [draws]   (one thread: the draw's whole CPU cost)
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "host/config/settings.h"
#include "host/platform/gl.h"
#include "host/platform/video.h"
#include "runtime/amiga.h"
#include "tests/support/xvfb.h"

static Machine bench_machine; // only its frame buffer is drawn

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Vertical colour bands with a busy pattern in them, as a game's picture
// has: every tap of the CRT reads different texels.
static void fill_frame(Machine* m) {
    uint32_t seed = 1;
    for (int y = 0; y < AMIGA_FRAME_H; y++)
        for (int x = 0; x < AMIGA_FRAME_W; x++) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t band = uint32_t(y / 40) * 0x1F3D5Bu;
            m->frame[y][x] = (seed >> 8 & 1 ? band : ~band) & 0xF0F0F0u;
        }
}

int main(int argc, char** argv) {
    int draws = argc > 1 ? std::atoi(argv[1]) : 60;
    if (draws < 1) draws = 1;
    std::string why = xvfb_start();
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    VideoView v;
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || sdl_video_view(&v) < 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("crt_draw", 0, 0, 3 * v.w, 3 * v.h, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context || sdl_video_init() < 0) {
        std::fprintf(stderr, "crt_draw: no GL window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    fill_frame(&bench_machine);
    for (int crt = 0; crt < 2; crt++) {
        sdl_setting_override(SETTING_CRT, crt);
        std::vector<double> draw, swap;
        for (int i = 0; i < draws + 3; i++) {
            double a = now_ms();
            sdl_video_draw(window, &bench_machine);
            gl.Finish();
            double b = now_ms();
            SDL_GL_SwapWindow(window);
            if (i >= 3) { // the first draws compile and warm up
                draw.push_back(b - a);
                swap.push_back(now_ms() - b);
            }
        }
        std::sort(draw.begin(), draw.end());
        std::sort(swap.begin(), swap.end());
        std::printf("%s %dx%d: draw ms min %.2f median %.2f | swap ms min %.2f median %.2f\n",
                    crt ? "crt  " : "plain", 3 * v.w, 3 * v.h, draw[0], draw[draw.size() / 2], swap[0],
                    swap[swap.size() / 2]);
    }
    sdl_video_quit();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
