// intuition's custom screens: each with its own bitmap, ViewPort, colour
// map and RastPort, kept in a front-to-back list whose ViewPorts are
// stacked into ViewLord, the View intuition shows.
#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/intuition/intuition.h"

namespace {

// Opens, closes and reorders screens, and turns their list into a display. int_open_screen
// allocates a Screen with its bitmap and ViewPort and puts it in front; closing and depth changes
// first take a screen out through unlink. Each of these ends its change of the list with
// int_rethink, which rebuilds ViewLord's chain of ViewPorts from the list, makes their copper
// lists, merges them and loads the View. The list in IntuitionBase is the state they share, and
// ViewLord is derived from it.
constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr uint32_t VIEWLORD = IB + IB_VIEWLORD;
constexpr uint32_t INPUT_HANDLERS = 0xC02E70;
constexpr uint32_t RASINFO_SIZE = 12;

int32_t sw(Machine* m, uint32_t a) { return gfx_sext16(hle_r16(m, a)); }

// The link that points at screen in the front-to-back list, or 0.
uint32_t link_to(Machine* m, uint32_t screen) {
    // Walks the addresses of the links rather than the screens, so the list head and a NextScreen
    // field can be rewritten in the same way.
    uint32_t steps = 0;
    for (uint32_t link = IB + IB_FIRSTSCREEN; hle_walk(m, &steps, IB + IB_FIRSTSCREEN);) {
        uint32_t s = hle_r32(m, link);
        if (!s) return 0;
        if (s == screen) return link;
        link = s + SC_NEXTSCREEN;
    }
    return 0;
}

bool unlink(Machine* m, const char* call, uint32_t screen) {
    uint32_t link = screen ? link_to(m, screen) : 0;
    if (!link) {
        // A walk that failed has already raised its own fatal, which this one must not cover.
        if (!m->fatal) amiga_fatal(m, "%s(0x%06X): not an open screen", call, screen);
        return false;
    }
    hle_w32(m, link, hle_r32(m, screen + SC_NEXTSCREEN));
    return true;
}

// The handler goes on input.device's chain with the first screen, and the
// device counts as opened, so that the mouse and keys turn into events.
void install_handler(Machine* m) {
    // The node's first longword is its successor, which is not 0 once the node is queued, so later
    // screens leave the chain as it is.
    if (hle_r32(m, INT_HANDLER_NODE)) return;
    hle_enqueue(m, INPUT_HANDLERS, INT_HANDLER_NODE);
    hle_input_open(m);
    hle_w16(m, HLE_INPUT_BASE + LIB_OPENCNT, hle_r16(m, HLE_INPUT_BASE + LIB_OPENCNT) + 1);
}

}  // namespace

// Refuses unsupported requests before allocating anything. A failed allocation raises a fatal and
// returns 0 without giving back the earlier blocks.
uint32_t int_open_screen(Machine* m, uint32_t ns) {
    uint32_t type = hle_r16(m, ns + NS_TYPE);
    int32_t left = sw(m, ns + NS_LEFTEDGE), top = sw(m, ns + NS_TOPEDGE), width = sw(m, ns + NS_WIDTH),
            height = sw(m, ns + NS_HEIGHT), depth = sw(m, ns + NS_DEPTH);
    uint32_t modes = hle_r16(m, ns + NS_VIEWMODES), title = hle_r32(m, ns + NS_DEFAULTTITLE);
    if ((type & 0xF) != CUSTOMSCREEN) {
        amiga_fatal(m, "OpenScreen: screen type 0x%04X is not implemented (only CUSTOMSCREEN)", type);
        return 0;
    }
    if (title && hle_r8(m, title)) {
        amiga_fatal(m, "OpenScreen: a screen title needs Kickstart's ROM font (topaz), which this runtime does not have");
        return 0;
    }
    if (hle_r32(m, ns + NS_GADGETS)) {
        amiga_fatal(m, "OpenScreen: screen gadgets are not implemented");
        return 0;
    }
    // A zero width or height gives no bitmap to draw into and no display.
    if (width <= 0 || height <= 0 || depth < 1 || depth > 6) {
        amiga_fatal(m, "OpenScreen: a %d x %d screen of depth %d is not implemented", width, height, depth);
        return 0;
    }
    amiga_logf(m, "intuition: OpenScreen %d x %d x %d at %d,%d, type 0x%04X, modes 0x%04X", width, height, depth,
               left, top, type, modes);
    uint32_t s = hle_alloc(m, SC_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!int_got(m, s, "a Screen")) return 0;
    uint32_t ri = hle_alloc(m, RASINFO_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!int_got(m, ri, "a RasInfo")) return 0;
    uint32_t cm = hle_gfx_color_map(m, 32);
    if (!int_got(m, cm, "a ColorMap")) return 0;
    uint32_t bm = s + SC_BITMAP;
    if (type & CUSTOMBITMAP) {
        uint32_t custom = hle_r32(m, ns + NS_CUSTOMBITMAP);
        // Copies the BitMap structure but not its planes: the screen draws into the caller's
        // memory.
        for (uint32_t i = 0; i < BM_SIZE; i += 2) hle_w16(m, bm + i, hle_r16(m, custom + i));
    } else {
        // Rounds up to whole 16-bit words: width 320 gives 40 bytes, 321 gives 42.
        hle_w16(m, bm + BM_BYTESPERROW, ((uint32_t(width) + 15) >> 3) & 0xFFFE);
        hle_w16(m, bm + BM_ROWS, uint32_t(height));
        hle_w8(m, bm + BM_DEPTH, uint32_t(depth));
        for (int32_t i = 0; i < depth; i++) {
            uint32_t plane = hle_gfx_alloc_raster(m, uint32_t(width), uint32_t(height));
            if (!plane) {
                amiga_fatal(m, "OpenScreen: no chip memory for the bitplanes");
                return 0;
            }
            hle_w32(m, bm + BM_PLANES + 4 * uint32_t(i), plane);
        }
    }
    hle_w16(m, s + SC_LEFTEDGE, uint32_t(left));
    hle_w16(m, s + SC_TOPEDGE, uint32_t(top));
    hle_w16(m, s + SC_WIDTH, uint32_t(width));
    hle_w16(m, s + SC_HEIGHT, uint32_t(height));
    // Keeps the CUSTOMBITMAP bit of the type, which int_close_screen reads to learn who owns the
    // planes.
    hle_w16(m, s + SC_FLAGS, type | SHOWTITLE);
    hle_w32(m, s + SC_TITLE, title);
    hle_w32(m, s + SC_DEFAULTTITLE, title);
    hle_w32(m, s + SC_FONT, hle_r32(m, ns + NS_FONT));
    hle_w8(m, s + SC_DETAILPEN, hle_r8(m, ns + NS_DETAILPEN));
    hle_w8(m, s + SC_BLOCKPEN, hle_r8(m, ns + NS_BLOCKPEN));

    uint32_t vp = s + SC_VIEWPORT;
    hle_gfx_init_vport(m, vp);
    hle_w16(m, vp + VP_DWIDTH, uint32_t(width));
    hle_w16(m, vp + VP_DHEIGHT, uint32_t(height));
    hle_w16(m, vp + VP_MODES, modes);
    hle_w32(m, ri + RI_BITMAP, bm);
    hle_w32(m, vp + VP_RASINFO, ri);
    hle_w32(m, vp + VP_COLORMAP, cm);
    hle_gfx_init_rastport(m, s + SC_RASTPORT);
    hle_w32(m, s + SC_RASTPORT + RP_BITMAP, bm);

    // The new screen has to point at the old first one before the list head is replaced.
    hle_w32(m, s + SC_NEXTSCREEN, hle_r32(m, IB + IB_FIRSTSCREEN));
    hle_w32(m, IB + IB_FIRSTSCREEN, s);
    hle_w32(m, IB + IB_ACTIVESCREEN, s);
    install_handler(m);
    int_rethink(m);
    return s;
}

// The order matters: the screen leaves the list, the display is rebuilt without it, and then its
// memory is freed. After the last screen the merged list holds just its end marker.
void int_close_screen(Machine* m, uint32_t s) {
    if (s && hle_r32(m, s + SC_FIRSTWINDOW)) {
        amiga_fatal(m, "CloseScreen with windows still open");
        return;
    }
    if (!unlink(m, "CloseScreen", s)) return;
    if (hle_r32(m, IB + IB_ACTIVESCREEN) == s) hle_w32(m, IB + IB_ACTIVESCREEN, hle_r32(m, IB + IB_FIRSTSCREEN));
    int_rethink(m);
    uint32_t vp = s + SC_VIEWPORT;
    hle_gfx_free_vport_coplists(m, vp);
    hle_gfx_free_color_map(m, hle_r32(m, vp + VP_COLORMAP));
    if (uint32_t ri = hle_r32(m, vp + VP_RASINFO)) hle_free(m, ri, RASINFO_SIZE);
    // Planes of a custom bitmap belong to the caller and are left to it. The others are freed with
    // the width and height they were allocated with.
    if (!(hle_r16(m, s + SC_FLAGS) & CUSTOMBITMAP)) {
        uint32_t bm = s + SC_BITMAP, w = hle_r16(m, s + SC_WIDTH), h = hle_r16(m, s + SC_HEIGHT);
        for (uint32_t i = 0; i < hle_r8(m, bm + BM_DEPTH) && i < 8; i++)
            hle_gfx_free_raster(m, hle_r32(m, bm + BM_PLANES + 4 * i), w, h);
    }
    hle_free(m, s, SC_SIZE);
}

void int_screen_depth(Machine* m, uint32_t s, bool front) {
    if (!unlink(m, front ? "ScreenToFront" : "ScreenToBack", s)) return;
    uint32_t link = IB + IB_FIRSTSCREEN, steps = 0;
    // Follows the links to the one holding 0, behind the last screen. For the front, the list head
    // itself is the link.
    if (!front)
        while (hle_r32(m, link) && hle_walk(m, &steps, IB + IB_FIRSTSCREEN)) link = hle_r32(m, link) + SC_NEXTSCREEN;
    hle_w32(m, s + SC_NEXTSCREEN, hle_r32(m, link));
    hle_w32(m, link, s);
    int_rethink(m);
}

// Goes from the front screen to the back, letting a screen show only above the ones before it.
// Heights are worked out afresh from the Screen, so a screen that was cut gets its full height
// back once nothing covers it.
void int_rethink(Machine* m) {
    hle_w32(m, VIEWLORD + VIEW_VIEWPORT, 0);
    int32_t limit = 0x7FFD, prev_top = 0x7FFF;
    uint32_t steps = 0;
    for (uint32_t s = hle_r32(m, IB + IB_FIRSTSCREEN); s && hle_walk(m, &steps, IB); s = hle_r32(m, s + SC_NEXTSCREEN)) {
        int32_t top = sw(m, s + SC_TOPEDGE), height = sw(m, s + SC_HEIGHT);
        // Leaves three lines free above the next screen for its colours and setup. With a front
        // screen at 100, limit is 98; one behind it at 0 and 200 high is cut to 100 - 0 - 3 = 97
        // lines.
        if (top + height >= limit) height = prev_top - top - 3;
        // Nothing is left to show, so the ViewPort stays out of the chain and the limits keep
        // their values.
        if (height <= 0) continue;
        uint32_t vp = s + SC_VIEWPORT;
        hle_w16(m, vp + VP_DHEIGHT, uint32_t(height));
        hle_w16(m, vp + VP_DYOFFSET, uint32_t(top));
        hle_w16(m, vp + VP_DXOFFSET, hle_r16(m, s + SC_LEFTEDGE));
        // Put at the head: each screen taken here lies higher than the one before, so the chain
        // runs from top to bottom as the copper needs it.
        hle_w32(m, vp + VP_NEXT, hle_r32(m, VIEWLORD + VIEW_VIEWPORT));
        hle_w32(m, VIEWLORD + VIEW_VIEWPORT, vp);
        prev_top = top;
        limit = top - 2;
    }
    if (m->fatal) return;
    // The lists must be finished before merging, and merging must come before loading because it
    // may move the merged list to a new address.
    for (uint32_t vp = hle_r32(m, VIEWLORD + VIEW_VIEWPORT); vp && !m->fatal; vp = hle_r32(m, vp + VP_NEXT))
        hle_gfx_make_vport(m, VIEWLORD, vp);
    if (m->fatal) return;
    hle_gfx_mrgcop(m, VIEWLORD);
    if (!m->fatal) hle_gfx_load_view(m, VIEWLORD);
}
