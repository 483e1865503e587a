// The test window: a private Xvfb, SDL video, a GL 3.3 core context.
#include "tests/host/menu/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/xvfb.h"

namespace {

// One process-wide window and GL context, shared by all the functions below. screen_open builds
// them when there is no window and otherwise only resizes; a non-empty skip tells the caller that
// there is no screen. A test then clears, draws and reads back the picture. The input functions
// only queue SDL events for this window, so nothing reacts until the queue is polled. Apart from
// opening and closing, no function checks the window, so a successful screen_open must come first.
TestScreen screen;
using ClearColor = void (*)(float, float, float, float);
using Clear = void (*)(unsigned);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
using Finish = void (*)();

// Looks the function up on each call, which needs a current context; F must match the GL
// function's real signature, as the cast checks nothing.
template <class F>
F gl(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

} // namespace

TestScreen* screen_open(int w, int h) {
    if (screen.window) {
        screen_resize(w, h);
        return &screen;
    }
    // A failure sticks: later calls return the same reason instead of trying again.
    if (!screen.skip.empty()) return &screen;
    screen.skip = xvfb_start();
    if (!screen.skip.empty()) return &screen;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        screen.skip = std::string("SDL_Init: ") + SDL_GetError();
        return &screen;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    screen.window = SDL_CreateWindow("menu test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!screen.window) {
        screen.skip = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return &screen;
    }
    screen.gl = SDL_GL_CreateContext(screen.window);
    if (!screen.gl || SDL_GL_MakeCurrent(screen.window, screen.gl) != 0) {
        screen.skip = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        // The window goes too, so that a non-null window always comes with a context; the early
        // return at the top relies on that.
        SDL_DestroyWindow(screen.window);
        screen.window = nullptr;
        return &screen;
    }
    SDL_GL_SetSwapInterval(0);
    return &screen;
}

void screen_close() {
    if (screen.gl) SDL_GL_DeleteContext(screen.gl);
    if (screen.window) SDL_DestroyWindow(screen.window);
    screen.gl = nullptr;
    screen.window = nullptr;
    SDL_Quit();
}

void screen_resize(int w, int h) {
    SDL_SetWindowSize(screen.window, w, h);
    // The X server answers asynchronously: wait until SDL sees the size.
    for (int i = 0; i < 100; i++) {
        // Up to 100 rounds of 10 ms, about a second; after that the test goes on with whatever
        // size it has.
        SDL_PumpEvents();
        int cw, ch;
        SDL_GetWindowSize(screen.window, &cw, &ch);
        if (cw == w && ch == h) break;
        SDL_Delay(10);
    }
    // Empties the whole queue, including input pushed before the resize, so push events
    // afterwards.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void screen_clear(uint32_t rgb) {
    int w, h;
    SDL_GL_GetDrawableSize(screen.window, &w, &h);
    gl<void (*)(int, int, int, int)>("glViewport")(0, 0, w, h);
    gl<ClearColor>("glClearColor")(float(rgb >> 16 & 255) / 255, float(rgb >> 8 & 255) / 255, float(rgb & 255) / 255, 1);
    gl<Clear>("glClear")(0x4000); // GL_COLOR_BUFFER_BIT
}

std::vector<uint8_t> screen_read(int* w, int* h) {
    SDL_GL_GetDrawableSize(screen.window, w, h);
    std::vector<uint8_t> px(size_t(*w) * size_t(*h) * 3), flipped(px.size());
    gl<Finish>("glFinish")();
    // The default alignment of 4 pads rows: at width 321 a row of 963 bytes would take 964 and
    // overrun px.
    gl<void (*)(unsigned, int)>("glPixelStorei")(0x0D05, 1); // GL_PACK_ALIGNMENT
    gl<ReadPixels>("glReadPixels")(0, 0, *w, *h, 0x1907, 0x1401, px.data()); // GL_RGB, GL_UNSIGNED_BYTE
    size_t row = size_t(*w) * 3;
    // GL returns the bottom row first, so output row 0 comes from row h - 1.
    for (int y = 0; y < *h; y++) std::memcpy(&flipped[size_t(y) * row], &px[size_t(*h - 1 - y) * row], row);
    return flipped;
}

uint32_t screen_pixel(const std::vector<uint8_t>& rgb, int w, int x, int y) {
    // Three bytes per pixel: with w = 320, pixel (2, 1) starts at byte 966. The caller keeps x and
    // y inside the picture.
    const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void screen_swap() { SDL_GL_SwapWindow(screen.window); }

static void push_button(Uint32 type, float x, float y, int clicks) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.windowID = SDL_GetWindowID(screen.window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = Uint8(clicks);
    e.button.x = int(x);
    e.button.y = int(y);
    SDL_PushEvent(&e);
}

void screen_click(float x, float y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(screen.window);
    e.motion.x = int(x);
    e.motion.y = int(y);
    SDL_PushEvent(&e);
    push_button(SDL_MOUSEBUTTONDOWN, x, y, 1);
    push_button(SDL_MOUSEBUTTONUP, x, y, 1);
}

void screen_key(SDL_Scancode code) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(screen.window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
    // The same event serves as the release; only type and state change.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void screen_text(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(screen.window);
    // Text longer than the event's fixed array is cut to fit, with its terminating zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}
