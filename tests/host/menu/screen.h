// A real window for the menu's tests: an Xvfb server of the test's own, an
// SDL window with an OpenGL 3.3 core context on it (Mesa's software GL),
// pictures read back with glReadPixels, and input pushed as SDL events.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

struct TestScreen {
    SDL_Window* window;
    SDL_GLContext gl;
    std::string skip;  // why there is no screen, when there is none
};

// Starts Xvfb and SDL's video once per process, and makes the window.
TestScreen* screen_open(int w, int h);
void screen_close();
void screen_resize(int w, int h);
// Clears to 0x00RRGGBB, as the game picture under the menu.
void screen_clear(uint32_t rgb);
// The picture after drawing, top row first, RGB.
std::vector<uint8_t> screen_read(int* w, int* h);
uint32_t screen_pixel(const std::vector<uint8_t>& rgb, int w, int x, int y);
void screen_swap();
// Pushes a click (motion, press, release) at window position x, y.
void screen_click(float x, float y);
void screen_key(SDL_Scancode code);
void screen_text(const char* text);
