// Screenshots as 8-bit RGB PNG files.
#pragma once
#include "host/host.h"

// 0, or -1 when the file cannot be written.
int sdl_png_write(const char* path, Machine* m, SdlRect rect);
