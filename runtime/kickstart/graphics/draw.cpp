// graphics.library's drawing half: pens, pixels, lines, rectangles, text,
// blits, regions and the user copper list builders.
#include "runtime/kickstart/graphics/gfx.h"

// The drawing functions fill this in; until then every offset is refused by name.
HleResult hle_draw_call(Machine*, uint32_t) { return HLE_NOT_IMPLEMENTED; }
