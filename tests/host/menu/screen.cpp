// The test window: its own Xvfb, SDL video, a GL 3.3 core context.
#include "tests/host/menu/screen.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

pid_t xvfb_pid;
TestScreen screen;
using ClearColor = void (*)(float, float, float, float);
using Clear = void (*)(unsigned);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
using Finish = void (*)();

void stop_xvfb() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = 0;
    }
}

bool start_xvfb() {
    for (int n = 90 + getpid() % 400, tries = 0; tries < 20; n++, tries++) {
        char lock[64], sock[64];
        std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
        std::snprintf(sock, sizeof sock, "/tmp/.X11-unix/X%d", n);
        struct stat st;
        if (stat(lock, &st) == 0 || stat(sock, &st) == 0) continue;
        char display[16];
        std::snprintf(display, sizeof display, ":%d", n);
        pid_t pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", 1);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", display, "-screen", "0", "1600x1200x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        if (pid < 0) return false;
        for (int wait = 0; wait < 100; wait++) {
            usleep(50000);
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) break; // it failed on this number
            if (stat(sock, &st) == 0) {
                xvfb_pid = pid;
                setenv("DISPLAY", display, 1);
                std::atexit(stop_xvfb);
                return true;
            }
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return false;
}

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
    if (!screen.skip.empty()) return &screen;
    if (!start_xvfb()) {
        screen.skip = "no X server could be started (is Xvfb installed?)";
        return &screen;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        screen.skip = std::string("SDL_Init: ") + SDL_GetError();
        return &screen;
    }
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
    stop_xvfb();
}

void screen_resize(int w, int h) {
    SDL_SetWindowSize(screen.window, w, h);
    // The X server answers asynchronously: wait until SDL sees the size.
    for (int i = 0; i < 100; i++) {
        SDL_PumpEvents();
        int cw, ch;
        SDL_GetWindowSize(screen.window, &cw, &ch);
        if (cw == w && ch == h) break;
        SDL_Delay(10);
    }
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
    gl<void (*)(unsigned, int)>("glPixelStorei")(0x0D05, 1); // GL_PACK_ALIGNMENT
    gl<ReadPixels>("glReadPixels")(0, 0, *w, *h, 0x1907, 0x1401, px.data()); // GL_RGB, GL_UNSIGNED_BYTE
    size_t row = size_t(*w) * 3;
    for (int y = 0; y < *h; y++) std::memcpy(&flipped[size_t(y) * row], &px[size_t(*h - 1 - y) * row], row);
    return flipped;
}

uint32_t screen_pixel(const std::vector<uint8_t>& rgb, int w, int x, int y) {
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
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void screen_text(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(screen.window);
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}
