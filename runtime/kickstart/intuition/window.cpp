// intuition's windows: one borderless window per custom screen, drawn
// straight into the screen's bitmap through a RastPort clipped by the
// window's layer, with its ports for IDCMP messages and their replies.
#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/intuition/intuition.h"

namespace {

// Opens and closes the one window a screen may have. int_open_window checks the request, allocates
// Window, RastPort, Layer and WindowPort, links them to each other and to the screen, and lets
// int_set_idcmp make the UserPort. Drawing goes to the screen's bitmap, so the window has no image
// memory of its own. A window opened with ACTIVATE becomes the one that receives input.
// int_close_window empties both ports before it unlinks and frees.
constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr uint32_t SYSTEM_GADGETS = 0x00F;  // sizing, drag, depth and close gadgets
constexpr uint32_t SUPER_BITMAP = 0x80;
constexpr uint32_t PA_IGNORE = 2;

int32_t sw(Machine* m, uint32_t a) { return gfx_sext16(hle_r16(m, a)); }

// Returns cleared memory, so fields not set afterwards are 0; on failure the fatal is raised and
// the result is 0.
uint32_t alloc(Machine* m, uint32_t size, const char* what) {
    uint32_t a = hle_alloc(m, size, MEMF_PUBLIC | MEMF_CLEAR, 0);
    return int_got(m, a, what) ? a : 0;
}

// The flags that need borders, a title bar or gadgets, all drawn in the
// ROM font. SIMPLE_REFRESH is accepted: a window alone on its screen's
// bitmap never needs refreshing.
bool refused_flags(Machine* m, uint32_t nw, uint32_t flags) {
    uint32_t title = hle_r32(m, nw + NW_TITLE);
    // A title pointer to an empty string is accepted, since there is nothing to draw.
    if (!(flags & BORDERLESS) || (flags & SYSTEM_GADGETS) || hle_r32(m, nw + NW_FIRSTGADGET) || (title && hle_r8(m, title))) {
        amiga_fatal(m,
                    "OpenWindow: borders, a title or gadgets (flags 0x%08X) are not implemented; they need Kickstart's "
                    "ROM font (topaz)",
                    flags);
        return true;
    }
    if (flags & SUPER_BITMAP) {
        amiga_fatal(m, "OpenWindow: a SUPER_BITMAP window is not implemented");
        return true;
    }
    return false;
}

}  // namespace

uint32_t int_open_window(Machine* m, uint32_t nw) {
    uint32_t screen = hle_r32(m, nw + NW_SCREEN), flags = hle_r32(m, nw + NW_FLAGS);
    if (hle_r16(m, nw + NW_TYPE) != CUSTOMSCREEN || !screen) {
        amiga_fatal(m, "OpenWindow: only windows on a custom screen are implemented");
        return 0;
    }
    if (refused_flags(m, nw, flags)) return 0;
    int32_t left = sw(m, nw + NW_LEFTEDGE), top = sw(m, nw + NW_TOPEDGE), width = sw(m, nw + NW_WIDTH),
            height = sw(m, nw + NW_HEIGHT);
    // Touching the edge is allowed: left 0 and width 320 fit a 320-pixel screen, left 1 does not.
    if (left < 0 || top < 0 || left + width > sw(m, screen + SC_WIDTH) || top + height > sw(m, screen + SC_HEIGHT)) {
        amiga_fatal(m, "OpenWindow: a %d x %d window at %d,%d does not fit its screen", width, height, left, top);
        return 0;
    }
    if (hle_r32(m, screen + SC_FIRSTWINDOW)) {
        amiga_fatal(m, "OpenWindow: a second window on one screen is not implemented");
        return 0;
    }
    // Each allocation depends on the one before, so a failure anywhere leaves port 0 and a single
    // test is enough.
    uint32_t w = alloc(m, WD_SIZE, "a Window");
    uint32_t rp = w ? alloc(m, RP_SIZE, "a RastPort") : 0;
    uint32_t layer = rp ? alloc(m, LR_SIZE, "a Layer") : 0;
    uint32_t port = layer ? alloc(m, MP_SIZE, "a WindowPort") : 0;
    if (!port) return 0;

    hle_w16(m, w + WD_LEFTEDGE, uint32_t(left));
    hle_w16(m, w + WD_TOPEDGE, uint32_t(top));
    hle_w16(m, w + WD_WIDTH, uint32_t(width));
    hle_w16(m, w + WD_HEIGHT, uint32_t(height));
    hle_w16(m, w + WD_GZZWIDTH, uint32_t(width));
    hle_w16(m, w + WD_GZZHEIGHT, uint32_t(height));
    hle_w16(m, w + WD_MINWIDTH, hle_r16(m, nw + NW_MINWIDTH));
    hle_w16(m, w + WD_MINHEIGHT, hle_r16(m, nw + NW_MINHEIGHT));
    hle_w16(m, w + WD_MAXWIDTH, hle_r16(m, nw + NW_MAXWIDTH));
    hle_w16(m, w + WD_MAXHEIGHT, hle_r16(m, nw + NW_MAXHEIGHT));
    hle_w32(m, w + WD_FLAGS, flags);
    hle_w32(m, w + WD_TITLE, hle_r32(m, nw + NW_TITLE));
    hle_w32(m, w + WD_WSCREEN, screen);
    hle_w32(m, w + WD_RPORT, rp);
    hle_w32(m, w + WD_WLAYER, layer);
    hle_w8(m, w + WD_DETAILPEN, hle_r8(m, nw + NW_DETAILPEN));
    hle_w8(m, w + WD_BLOCKPEN, hle_r8(m, nw + NW_BLOCKPEN));
    hle_w32(m, w + WD_WINDOWPORT, port);
    // The pointer may already be somewhere on the screen, so the window starts with its position
    // relative to its own corner.
    hle_w16(m, w + WD_MOUSEX, uint32_t(sw(m, screen + SC_MOUSEX) - left));
    hle_w16(m, w + WD_MOUSEY, uint32_t(sw(m, screen + SC_MOUSEY) - top));

    hle_w8(m, port + LN_TYPE, NT_MSGPORT);
    // A reply arriving here signals nobody, so the port needs no signal bit or task; the input and
    // tick code empties it before sending more.
    hle_w8(m, port + MP_FLAGS, PA_IGNORE);
    hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);

    hle_w32(m, layer + LR_RP, rp);
    hle_w16(m, layer + LR_MINX, uint32_t(left));
    hle_w16(m, layer + LR_MINY, uint32_t(top));
    // The bounds include the last pixel: left 0 and width 320 end at 319.
    hle_w16(m, layer + LR_MAXX, uint32_t(left + width - 1));
    hle_w16(m, layer + LR_MAXY, uint32_t(top + height - 1));
    hle_w32(m, layer + LR_LAYERINFO, screen + SC_LAYERINFO);
    hle_w32(m, layer + LR_WINDOW, w);

    // A game finds its window's RastPort ready to draw with: pens, mask and
    // line pattern as InitRastPort leaves them.
    hle_gfx_init_rastport(m, rp);
    // Points at the BitMap inside the Screen, so the screen must outlive the window;
    // int_close_screen refuses while one is open.
    hle_w32(m, rp + RP_BITMAP, screen + SC_BITMAP);
    hle_w32(m, rp + RP_LAYER, layer);

    hle_w32(m, screen + SC_FIRSTWINDOW, w);
    if (int_set_idcmp(m, w, hle_r32(m, nw + NW_IDCMPFLAGS)) < 0) return 0;
    // Without ACTIVATE the window gets no input messages or ticks, because those go to
    // IB_ACTIVEWINDOW.
    if (flags & ACTIVATE) {
        hle_w32(m, w + WD_FLAGS, flags | WINDOWACTIVE);
        hle_w32(m, IB + IB_ACTIVEWINDOW, w);
    }
    return w;
}

void int_close_window(Machine* m, uint32_t w) {
    uint32_t screen = w ? hle_r32(m, w + WD_WSCREEN) : 0;
    // The screen must name this window as its own, so closing one that its screen no longer lists
    // ends in the fatal.
    if (!screen || hle_r32(m, screen + SC_FIRSTWINDOW) != w) {
        amiga_fatal(m, "CloseWindow(0x%06X): not an open window", w);
        return;
    }
    if (uint32_t port = hle_r32(m, w + WD_USERPORT)) {
        // Must come first: int_set_idcmp refuses to drop a port that still has messages queued.
        int_free_messages(m, port);
        if (int_set_idcmp(m, w, 0) < 0) return;
    }
    // Replies that nobody has collected yet would be lost with the port.
    int_free_messages(m, hle_r32(m, w + WD_WINDOWPORT));
    hle_w32(m, screen + SC_FIRSTWINDOW, hle_r32(m, w + WD_NEXTWINDOW));
    // Otherwise the next input event or tick would read the freed Window.
    if (hle_r32(m, IB + IB_ACTIVEWINDOW) == w) hle_w32(m, IB + IB_ACTIVEWINDOW, 0);
    hle_free(m, hle_r32(m, w + WD_RPORT), RP_SIZE);
    hle_free(m, hle_r32(m, w + WD_WLAYER), LR_SIZE);
    hle_free(m, hle_r32(m, w + WD_WINDOWPORT), MP_SIZE);
    // Freed last, because the lines above read the other addresses from it.
    hle_free(m, w, WD_SIZE);
}
