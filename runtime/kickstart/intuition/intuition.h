// intuition.library's internals shared by its source files: the flags it
// reads and the routines the call table uses (the structures' field
// offsets are in os/fields.h).
#pragma once
#include <cstdint>

#include "runtime/kickstart/os/fields.h"

struct Machine;

constexpr uint32_t INT_HANDLER_NODE = 0xC03A60;

// Screen types and flags, window flags, IDCMP classes.
constexpr uint32_t SHOWTITLE = 0x10, CUSTOMBITMAP = 0x40, CUSTOMSCREEN = 0xF;
constexpr uint32_t REPORTMOUSE = 0x200, BORDERLESS = 0x800, ACTIVATE = 0x1000, WINDOWACTIVE = 0x2000;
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
