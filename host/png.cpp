// PNG writing is not built yet: every shot fails, and says so.
#include "host/png.h"

int sdl_png_write(const char*, Machine*, SdlRect) { return -1; }
