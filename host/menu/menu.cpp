// The menu's life and the calls the window loop makes: opening and closing,
// the binding capture, banner, notes and messages.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/config/bindings.h"
#include "host/menu/assets.h"
#include "host/menu/desktop.h"
#include "host/menu/menu_draw.h"
#include "host/menu/menu_state.h"
#include "host/app/host.h"
#include "host/config/settings.h"
#include "runtime/game.h"

// Holds the one menu object and changes it for the window loop. sdl_menu_init creates it and
// sdl_menu_quit frees it; the other calls test the pointer first, so without a menu they do
// nothing or return 0. The calls mostly set fields and have the menu's other modules refresh their
// lists.
MenuState* menu;
Uint32 sdl_menu_action_event = Uint32(-1);

static uint32_t ticks() { return SDL_GetTicks(); }

static std::string asset_text(const char* name) {
    const MenuAsset* a = menu_asset(name);
    return a ? std::string(reinterpret_cast<const char*>(a->data), a->size) : std::string();
}

// "panel=#rrggbbaa" in the game's style.txt; the shared dark grey otherwise.
static uint32_t panel_colour() {
    uint32_t rgba = 0x202020f0;
    std::string style = asset_text("style.txt");
    size_t at = style.find("panel=#");
    if (at != std::string::npos) {
        unsigned v = 0;
        // "panel=#" is 7 characters long. "panel=#11223344" reads as 0x11223344 and is returned as
        // 0x44332211. All eight digits are needed: "#112233" would read as 0x00112233, with 0x33
        // as its alpha.
        if (std::sscanf(style.c_str() + at + 7, "%8x", &v) == 1) rgba = v;
    }
    // ImGui packs colours as 0xAABBGGRR.
    return (rgba & 0xff) << 24 | (rgba >> 8 & 0xff) << 16 | (rgba >> 16 & 0xff) << 8 | rgba >> 24;
}

int sdl_menu_init(SDL_Window* window, Machine* m) {
    if (menu) sdl_menu_quit();
    sdl_menu_action_event = SDL_RegisterEvents(1);
    // SDL returns this value when it has no event numbers left. The menu is not yet created here,
    // so there is nothing to free.
    if (sdl_menu_action_event == Uint32(-1)) {
        std::fprintf(stderr, "menu: cannot load %s\n", "the event type");
        return -1;
    }
    // The global is set at once so that sdl_menu_quit can free the state if drawing fails to
    // start. menu_draw_quit must therefore cope with a state whose menu_draw_init failed.
    MenuState* s = menu = new MenuState{};
    s->window = window;
    s->machine = m;
    s->clock = ticks;
    s->page = "about";
    // -1 means no capture, since 0 is the first command.
    s->binding = -1;
    s->browser.cursor = -1;
    s->title = game_def.title;
    s->menu_key = SDL_GetScancodeName(SDL_Scancode(sdl_menu_key()));
    s->state_keys = game_def.game_fkeys == 0;
    s->desktop_offered = sdl_desktop_offered();
    s->desktop_installed = sdl_desktop_installed();
    s->desktop_system = sdl_desktop_system_entry();
    s->controls = sdl_commands_end() > sdl_commands_first();
    s->joystick = game_def.joysticks != 0;
    s->two_joysticks = game_def.joysticks > 1;
    s->about = asset_text("about.txt");
    s->welcome = asset_text("welcome.txt");
    s->panel_colour = panel_colour();
    const char* w = sdl_settings_get("welcome");
    // The welcome shows unless the setting is exactly "0"; a missing setting counts as on.
    s->welcome_on = !(w && std::strcmp(w, "0") == 0);
    s->light_count = m ? m->access_count : 0;
    if (menu_draw_init(s) < 0) {
        sdl_menu_quit();
        return -1;
    }
    menu_options_refresh(s);
    menu_controls_refresh(s);
    menu_disks_refresh(s);
    return 0;
}

void sdl_menu_quit() {
    if (!menu) return;
    // Both calls come before the delete, as menu_draw_quit still needs the state.
    menu_states_forget();
    menu_draw_quit(menu);
    delete menu;
    menu = nullptr;
}

int sdl_menu_is_open() { return menu && menu->open ? 1 : 0; }

void sdl_menu_show(int open) {
    if (!menu) return;
    menu->open = open != 0;
    // Opening and closing alike end a waiting key capture and close the file browser without
    // posting anything.
    menu->binding = -1;
    menu->browser.mode = BROWSE_NONE;
    if (open) {
        menu_options_refresh(menu);
        menu_disks_refresh(menu);
        menu_controls_refresh(menu);
        menu_states_refresh(menu);
        menu->desktop_installed = sdl_desktop_installed();
    }
}

void sdl_menu_refresh(int booted) {
    if (!menu) return;
    menu->booted = booted != 0;
    menu_options_refresh(menu);
    menu_disks_refresh(menu);
    if (menu->open) menu_states_refresh(menu);  // a state saved from the menu shows at once
}

void sdl_menu_page(const char* page) {
    if (menu) menu_show_page(menu, page);
}

int sdl_menu_binding() { return menu && menu->open && menu->binding >= 0 ? 1 : 0; }

void sdl_menu_bind(int input) {
    if (!menu) return;
    // binding counts from the first command: with a first command of 10, binding 2 adds the input
    // to command 12. A negative input adds nothing but still ends the capture.
    if (input >= 0 && menu->binding >= 0) sdl_bindings_add(input, sdl_commands_first() + menu->binding);
    menu->binding = -1;
    menu_controls_refresh(menu);
}

int sdl_menu_welcome_hover() { return menu && menu->welcome_on && !menu->open && menu_welcome_under_mouse(menu); }

// Returns 1 only when it closed the welcome; with the menu open the welcome is left alone.
int sdl_menu_welcome_escape() {
    if (!menu || !menu->welcome_on || menu->open) return 0;
    menu_welcome_close(menu);
    return 1;
}

void sdl_menu_played() {
    // Zero means not played yet, so the lowest bit is set to keep a clock of 0 from looking like
    // that; 4000 is stored as 4001. Only the first call counts.
    if (menu && menu->welcome_on && !menu->welcome_played) menu->welcome_played = menu->clock() | 1;
}

void sdl_menu_banner(const char* text) {
    if (!menu) return;
    menu->banner = text;
    menu->banner_on = true;
    menu->banner_time = menu->clock();
}

void sdl_menu_notify(const char* text, int error) {
    if (!menu) return;
    menu->notes.push_back({text, error != 0, 0.0f, menu->clock()});
    // At most four notes are kept: a fifth pushes out the oldest.
    if (menu->notes.size() > 4) menu->notes.erase(menu->notes.begin());
}

void sdl_menu_speed(const char* text, int x, int y) {
    if (!menu) return;
    menu->speed = text ? text : "";
    menu->speed_at[0] = float(x);
    menu->speed_at[1] = float(y);
}

void sdl_menu_message(const char* text) {
    if (!menu) return;
    menu->messages.push_back(text);
    if (menu->messages.size() > 6) menu->messages.erase(menu->messages.begin());
}

void sdl_menu_clear_messages(const char* name) {
    if (!menu) return;
    // The colon and space are part of the match, so clearing "a1" removes "a1: x" but leaves "a10:
    // x". The remaining messages keep their order.
    std::string prefix = std::string(name) + ": ";
    auto& m = menu->messages;
    m.erase(std::remove_if(m.begin(), m.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }), m.end());
}
