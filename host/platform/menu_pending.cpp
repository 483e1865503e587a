// Until the menu is built: the window runs without one.
#include "host/menu/desktop.h"
#include "host/menu/menu.h"

// Answers the menu's calls with empty bodies and zeros, apart from an event type registered at
// init and an open flag that sdl_menu_show stores and sdl_menu_is_open reads back.
Uint32 sdl_menu_action_event;
int sdl_menu_init(SDL_Window*, Machine*) {
    // Reserves one number in SDL's user event range; the variable is 0 until then.
    sdl_menu_action_event = SDL_RegisterEvents(1);
    return 0;
}
void sdl_menu_quit() {}
static int open_flag;
int sdl_menu_is_open() { return open_flag; }
void sdl_menu_show(int open) { open_flag = open; }
void sdl_menu_refresh(int) {}
int sdl_menu_binding() { return 0; }
void sdl_menu_bind(int) {}
int sdl_menu_welcome_hover() { return 0; }
int sdl_menu_event(const SDL_Event*) { return 0; }
void sdl_menu_banner(const char*) {}
void sdl_menu_notify(const char*, int) {}
void sdl_menu_message(const char*) {}
void sdl_menu_render(SDL_Window*) {}
void sdl_desktop_window_icon(SDL_Window*) {}
