// The video presenter: the game's view of the emulated frame drawn into the
// window through OpenGL 3.3, plain and sharp or through the CRT shader, and
// the window-size rules (integer or free scaling, the --scale override).
#pragma once
#include <SDL.h>

struct Machine;

// A view in frame coordinates: low-resolution pixels from beam position 120,
// lines from beam line 25.
struct VideoView {
    int x, y, w, h;
};

// Where the picture lies in the window, in window pixels from the top left.
struct VideoRect {
    int x, y, w, h;
    int window_w, window_h; // the window's size in pixels
    VideoView view;
};

struct VideoShader {
    const char* name;
    const char* text;
    int length;
};
// The CRT fragment text (not const: a test breaks it to see the fallback).
extern VideoShader sdl_video_shaders[1];

// The game definition's view in frame coordinates: 0, or -1 when it does
// not fit the frame buffer.
int sdl_video_view(VideoView* view);
// The picture rectangle for a window of w x h pixels (no GL needed).
int sdl_video_rect_for(int w, int h, VideoRect* rect);
// The picture rectangle of the window: 0, or -1 for an invalid view or a
// window without pixels.
int sdl_video_rect(SDL_Window* window, VideoRect* rect);
// With the window's context current: 0, or -1 after printing why.
int sdl_video_init();
// 1 when the CRT program built (the "crt" setting can take effect).
int sdl_video_crt_ready();
// Draws the view of the machine's frame; the caller draws the menu over it
// and swaps.
void sdl_video_draw(SDL_Window* window, const Machine* m);
void sdl_video_quit();

// Compile and link helpers: the GL object, or 0 after printing the log.
unsigned video_shader(unsigned type, int count, const char* const* texts, const int* lengths, const char* name);
unsigned video_link(unsigned vertex, unsigned fragment, const char* name);
