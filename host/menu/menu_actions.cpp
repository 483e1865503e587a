// What the pages' buttons do. Changes of settings, hacks, drives and
// bindings go to the parts that own them; work on the machine's state, disk
// images or state files is posted to the window loop as an action event.
#include <cstdio>
#include <cstring>

#include "host/config/bindings.h"
#include "host/media/disks.h"
#include "host/menu/desktop.h"
#include "host/menu/menu_state.h"
#include "host/config/settings.h"
#include "runtime/game.h"

#include "host/menu/browser.h"

void menu_post(int action, const char* path, int index) {
    SDL_Event e;
    SDL_zero(e);
    e.type = sdl_menu_action_event;
    e.user.code = action;
    e.user.data1 = path ? SDL_strdup(path) : nullptr;
    e.user.data2 = reinterpret_cast<void*>(intptr_t(index));
    if (path && !e.user.data1) return;
    // A path that cannot be posted is dropped with its copy.
    if (SDL_PushEvent(&e) != 1) SDL_free(e.user.data1);
}

void menu_desktop(MenuState* s, bool add) {
    char text[1200] = "";
    if (add) sdl_desktop_install(text, sizeof text);
    else sdl_desktop_remove(text, sizeof text);
    s->desktop_installed = sdl_desktop_installed();
    s->desktop_note = text;
}

void menu_open_disk(MenuState* s) { menu_browse(s, BROWSE_OPEN_DISKS, -1); }
void menu_import_disk(MenuState* s, int row) { menu_browse(s, BROWSE_IMPORT_DISK, row); }
void menu_state_save(MenuState*) { menu_post(MENU_SAVE_STATE, nullptr, -1); }
void menu_state_load(MenuState*) { menu_post(MENU_LOAD_STATE, nullptr, -1); }
void menu_state_save_as(MenuState* s) { menu_browse(s, BROWSE_SAVE_STATE, -1); }
void menu_state_load_from(MenuState* s) { menu_browse(s, BROWSE_LOAD_STATE, -1); }
void menu_reset(MenuState*) { menu_post(MENU_RESET, nullptr, -1); }

void menu_quit_program(MenuState*) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void menu_show_page(MenuState* s, const char* name) {
    s->page = name;
    s->binding = -1;
    s->browser.mode = BROWSE_NONE;
    s->scroll_top = true;
}

void menu_close(MenuState* s) {
    s->open = false;
    s->binding = -1;
    s->browser.mode = BROWSE_NONE;
}

void menu_welcome_close(MenuState* s) {
    s->welcome_on = false;
    if (s->welcome_remember && sdl_settings_set("welcome", "0")) sdl_settings_save();
}

static int set_hack(Machine* m, uint32_t index, uint32_t value) { return game_hack_set(m, int(index), value); }

void menu_choose(MenuState* s, const char* kind, int row, int value) {
    sdl_settings_choose(s->machine, set_hack, std::strcmp(kind, "hack") == 0, row, value);
    menu_options_refresh(s);
}

// "DF1: Disk 2": printed and shown as a note, so the change is seen.
static void menu_drive_report(const char* text) {
    std::printf("%s\n", text);
    sdl_menu_notify(text, 0);
}

void menu_insert(MenuState* s, int drive, int role) {
    sdl_disks_insert(s->machine, drive, role, menu_drive_report);
    menu_disks_refresh(s);
}

void menu_use_disk(MenuState*, int index, int role) { menu_post(MENU_USE_DISK, nullptr, index * GAME_MAX_ROLES + role); }
void menu_forget_disk(MenuState*, int role) { menu_post(MENU_FORGET_DISK, nullptr, role); }

void menu_bind_key(MenuState* s, int row) { s->binding = row; }

void menu_unbind_key(MenuState* s, int input) {
    sdl_bindings_remove(input);
    menu_controls_refresh(s);
}

void menu_bind_defaults(MenuState* s) {
    sdl_bindings_reset();
    s->binding = -1;
    menu_controls_refresh(s);
}
