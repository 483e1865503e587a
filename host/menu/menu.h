// The in-window menu: the panel with its pages (About, Disks, Hacks,
// Controls, Settings), and over the running game a banner, a welcome box,
// timed notes, a disk light and the fast-forward indicator. Work that replaces the machine's state or
// touches disk images and state files is posted to the window loop as an
// action event and done there between frames.
#pragma once
#include <SDL.h>

#include "runtime/amiga.h"

// The code of an action event. data1 is a path the loop frees with SDL_free
// (nullptr for the default state file); data2 is an index (the disk row for
// MENU_IMPORT_DISK, -1 otherwise) as a signed integer.
enum SdlMenuAction {
    MENU_OPEN_DISKS = 0,
    MENU_IMPORT_DISK = 1,
    MENU_SAVE_STATE = 2,
    MENU_LOAD_STATE = 3,
    MENU_RESET = 4,
    // data2: index * GAME_MAX_ROLES + role: the kept image to use as a disk.
    MENU_USE_DISK = 5,
    // data2: the role whose chosen rows to forget.
    MENU_FORGET_DISK = 6,
};

// The SDL user event type of the actions; registered by sdl_menu_init.
extern Uint32 sdl_menu_action_event;

// After the window and its OpenGL 3.3 context exist: 0, or -1 after
// printing "menu: cannot load %s".
int sdl_menu_init(SDL_Window* window, Machine* m);
// Safe when the menu was never made.
void sdl_menu_quit();
int sdl_menu_is_open();
// Opening cancels a pending binding and refreshes every list.
void sdl_menu_show(int open);
void sdl_menu_refresh(int booted);
// Shows a page of the panel: "about", "disks", "hacks", "controls" or
// "settings".
void sdl_menu_page(const char* page);
// 1 while the menu is open and a Controls row waits for a key.
int sdl_menu_binding();
// Binds input (a scancode, or 512 + pad button) to the waiting row; -1
// cancels. The row stops waiting in every case.
void sdl_menu_bind(int input);
// 1 when the welcome box is shown and the mouse is over it.
int sdl_menu_welcome_hover();
// Esc over the running game: closes the welcome box when it is shown
// (1, the key is used up), else 0.
int sdl_menu_welcome_escape();
// A key or button reached the running game: play has started, and the
// welcome box leaves by itself a few seconds later.
void sdl_menu_played();
// Gives the event to the menu; 1 when it should go on to the game too.
int sdl_menu_event(const SDL_Event* event);
void sdl_menu_banner(const char* text);
// error non-zero: an error note (red border).
void sdl_menu_notify(const char* text, int error);
void sdl_menu_message(const char* text);
// The fast-forward indicator in the picture's bottom-left corner (x, y in
// window pixels): the speed's text, or nullptr or "" to hide it.
void sdl_menu_speed(const char* text, int x, int y);
// Drops the messages about one image ("<name>: ..."), once it is in use.
void sdl_menu_clear_messages(const char* name);
// Once per host frame after the game picture: timers, then drawing into the
// bound framebuffer.
void sdl_menu_render(SDL_Window* window);
