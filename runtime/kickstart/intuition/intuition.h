// intuition.library's internals shared by its source files: the field
// offsets of IntuitionBase, Screen, Window, NewScreen, NewWindow and
// IntuiMessage, and the routines the call table uses.
#pragma once
#include <cstdint>

struct Machine;

// IntuitionBase: ViewLord embedded, then the active window and screens.
constexpr uint32_t IB_VIEWLORD = 0x22, IB_ACTIVEWINDOW = 0x34, IB_ACTIVESCREEN = 0x38, IB_FIRSTSCREEN = 0x3C;
constexpr uint32_t INT_HANDLER_NODE = 0xC03A60;

// Screen (346 bytes).
constexpr uint32_t SC_NEXT = 0, SC_FIRSTWINDOW = 4, SC_LEFT = 8, SC_TOP = 10, SC_WIDTH = 12, SC_HEIGHT = 14,
                   SC_MOUSEY = 16, SC_MOUSEX = 18, SC_FLAGS = 20, SC_TITLE = 22, SC_DEFAULTTITLE = 26, SC_FONT = 40,
                   SC_VIEWPORT = 44, SC_RASTPORT = 84, SC_BITMAP = 184, SC_LAYERINFO = 224, SC_DETAILPEN = 330,
                   SC_BLOCKPEN = 331;
constexpr uint32_t SC_SIZE = 346;
constexpr uint32_t SHOWTITLE = 0x10, CUSTOMBITMAP = 0x40, CUSTOMSCREEN = 0xF;
// NewScreen.
constexpr uint32_t NS_LEFT = 0, NS_TOP = 2, NS_WIDTH = 4, NS_HEIGHT = 6, NS_DEPTH = 8, NS_DETAILPEN = 10,
                   NS_BLOCKPEN = 11, NS_VIEWMODES = 12, NS_TYPE = 14, NS_FONT = 16, NS_DEFAULTTITLE = 20,
                   NS_GADGETS = 24, NS_CUSTOMBITMAP = 28;

// Window (136 bytes).
constexpr uint32_t WD_NEXT = 0, WD_LEFT = 4, WD_TOP = 6, WD_WIDTH = 8, WD_HEIGHT = 10, WD_MOUSEY = 12,
                   WD_MOUSEX = 14, WD_MINWIDTH = 16, WD_MINHEIGHT = 18, WD_MAXWIDTH = 20, WD_MAXHEIGHT = 22,
                   WD_FLAGS = 24, WD_TITLE = 32, WD_SCREEN = 46, WD_RPORT = 50, WD_POINTER = 74, WD_PTRHEIGHT = 78,
                   WD_PTRWIDTH = 79, WD_XOFFSET = 80, WD_YOFFSET = 81, WD_IDCMPFLAGS = 82, WD_USERPORT = 86,
                   WD_WINDOWPORT = 90, WD_DETAILPEN = 98, WD_BLOCKPEN = 99, WD_GZZWIDTH = 112, WD_GZZHEIGHT = 114,
                   WD_LAYER = 124;
constexpr uint32_t WD_SIZE = 136;
constexpr uint32_t REPORTMOUSE = 0x200, BORDERLESS = 0x800, ACTIVATE = 0x1000, WINDOWACTIVE = 0x2000;
// NewWindow.
constexpr uint32_t NW_LEFT = 0, NW_TOP = 2, NW_WIDTH = 4, NW_HEIGHT = 6, NW_DETAILPEN = 8, NW_BLOCKPEN = 9,
                   NW_IDCMPFLAGS = 10, NW_FLAGS = 14, NW_GADGETS = 18, NW_TITLE = 26, NW_SCREEN = 30,
                   NW_MINWIDTH = 38, NW_MINHEIGHT = 40, NW_MAXWIDTH = 42, NW_MAXHEIGHT = 44, NW_TYPE = 46;

// IntuiMessage (52 bytes) and MsgPort (34 bytes).
constexpr uint32_t IM_CLASS = 20, IM_CODE = 24, IM_QUALIFIER = 26, IM_MOUSEX = 32, IM_MOUSEY = 34,
                   IM_WINDOW = 44;
constexpr uint32_t IM_SIZE = 52, PORT_SIZE = 34;
// IDCMP classes.
constexpr uint32_t MOUSEBUTTONS = 0x08, MOUSEMOVE = 0x10, RAWKEY = 0x400, INTUITICKS = 0x400000;

// A fatal "intuition: no memory for <what>" unless a is not 0.
bool int_got(Machine* m, uint32_t a, const char* what);
// Sets IDCMPFlags and makes or drops the UserPort: 0, or -1 after a fatal.
int int_set_idcmp(Machine* m, uint32_t window, uint32_t flags);
// Sends one IntuiMessage to the window's UserPort; the message or 0.
uint32_t int_message(Machine* m, uint32_t window, uint32_t cls, uint32_t code, uint32_t qualifier);
// Frees every message queued on a port (forgetting the outstanding tick).
void int_free_messages(Machine* m, uint32_t port);
// Stacks the screens' ViewPorts into ViewLord and shows it.
void int_rethink(Machine* m);

uint32_t int_open_screen(Machine* m, uint32_t ns);
void int_close_screen(Machine* m, uint32_t screen);
// Moves the screen to the front (true) or the back of the list.
void int_screen_depth(Machine* m, uint32_t screen, bool front);
uint32_t int_open_window(Machine* m, uint32_t nw);
void int_close_window(Machine* m, uint32_t window);
