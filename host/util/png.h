// Screenshots as 8-bit RGB PNG files: a rectangle of the last finished
// field, one pixel per low-resolution position and line.
#pragma once
#include "host/app/host.h"

// The largest rectangle, in frame coordinates (low-resolution pixels, lines).
constexpr int SDL_PNG_MAX_W = 335;
constexpr int SDL_PNG_MAX_H = 288;

// 0, or -1 when the rectangle lies outside the frame or the file cannot be
// written in full. The file is written to a temporary name in its folder
// and renamed, so a failed write leaves a file of that name as it was.
int sdl_png_write(const char* path, Machine* m, SdlRect rect);

// Any picture of 8-bit RGB (channels 3) or RGBA (4) rows, top row first,
// compressed: window pictures and icons. 0, or -1 (no file is left).
int sdl_png_write_pixels(const char* path, const uint8_t* pixels, int w, int h, int channels);
